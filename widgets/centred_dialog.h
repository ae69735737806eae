// A dialog that opens centred on its screen rather than over its parent window.
#pragma once

#include <QDialog>

class CentredDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CentredDialog(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
};
