// "Protocol List": one registered protocol chosen from the list of all of them.
#pragma once

#include <QDialog>

#include "sdk/zvsdk.h"

class QPushButton;
class QTreeWidget;

class TProtocolListForm : public QDialog {
  Q_OBJECT

 public:
  explicit TProtocolListForm(QWidget* parent = nullptr);

  // The selected protocol; empty when none is.
  PROTOCOL_HANDLE Protocol() const;

 private:
  QTreeWidget* ProtocolListView;
  QPushButton* OKBtn;
};
