/*
 * A modal dialog that shows the current frame size and offers a spin box preset to it, limited to
 * 0 through kLargestSize; the caller reads NewSize only after exec returns Accepted.
 */
#include "generator/data_size_form.h"
#include "widgets/dialog_buttons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

TDataSizeForm::TDataSizeForm(int currentSize, QWidget* parent) : QDialog(parent) {
  setObjectName("TDataSizeForm");
  setWindowTitle("Data Size");
  setFont(QFont("Courier New"));
  setModal(true);

  CurrentSizeLabel = new QLabel(QString::asprintf("%d bytes", currentSize), this);
  CurrentSizeLabel->setObjectName("CurrentSizeLabel");
  DataSizeEdit = new QSpinBox(this);
  DataSizeEdit->setObjectName("DataSizeEdit");
  // QSpinBox clamps the value set on the next line into this range.
  DataSizeEdit->setRange(0, kLargestSize);
  DataSizeEdit->setValue(currentSize);

  QDialogButtonBox* buttons = OkCancelButtons(this);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Data frame current size: ", this), 0, 0);
  grid->addWidget(CurrentSizeLabel, 0, 1);
  grid->addWidget(new QLabel("Set data frame size to:  ", this), 1, 0);
  grid->addWidget(DataSizeEdit, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
}

// Returns the spin box value even after Cancel, so callers check the exec result first.
int TDataSizeForm::NewSize() const { return DataSizeEdit->value(); }
