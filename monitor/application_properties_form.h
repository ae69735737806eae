// "Property...": the facts of an application's file and of the process that owns its
// connections: path, size, owner, modified time, process id and command line.
#pragma once

#include "sdk/zvsdk.h"
#include "widgets/centred_dialog.h"

class TApplicationPropertiesForm : public CentredDialog {
  Q_OBJECT

 public:
  TApplicationPropertiesForm(const QString& ownerText, DWORD processId, QWidget* parent = nullptr);
};
