// The frame size dialog of the frame editor: the current size and the size to set.
#pragma once

#include <QDialog>

class QLabel;
class QSpinBox;

class TDataSizeForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kLargestSize = 65535;

  // Shows the current size ("%d bytes") and offers it as the new size.
  explicit TDataSizeForm(int currentSize, QWidget* parent = nullptr);

  int NewSize() const;

 private:
  QLabel* CurrentSizeLabel = nullptr;
  QSpinBox* DataSizeEdit = nullptr;
};
