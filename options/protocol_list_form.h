// "Protocol List": one registered protocol chosen from the list of all of them.
#pragma once

#include "sdk/zvsdk.h"
#include "widgets/centred_dialog.h"

class QPushButton;
class QTreeWidget;

class TProtocolListForm : public CentredDialog {
  Q_OBJECT

 public:
  explicit TProtocolListForm(QWidget* parent = nullptr);

  // The selected protocol; empty when none is.
  PROTOCOL_HANDLE Protocol() const;

 private:
  QTreeWidget* ProtocolListView;
  QPushButton* OKBtn;
};
