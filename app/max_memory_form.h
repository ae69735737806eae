// The memory limit dialog: the limit in KiB, between the smallest limit and the largest
// value a 32-bit byte count can hold.
#pragma once

#include <QDialog>

class QSpinBox;

class TMaxMemoryForm : public QDialog {
  Q_OBJECT

 public:
  explicit TMaxMemoryForm(QWidget* parent = nullptr);

  QSpinBox* valueEdit() const { return ValueEdit; }

 private:
  QSpinBox* ValueEdit;
};
