/*
 * Builds the modal memory limit dialog: a labelled spin box in KiB and OK and Cancel buttons that
 * accept or reject it. The dialog sets only the range, and the caller reads and writes the value
 * through valueEdit.
 */
#include "app/max_memory_form.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "engine/packets/memory_limit.h"

TMaxMemoryForm::TMaxMemoryForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TMaxMemoryForm");
  setWindowTitle("Set limition of memory usage");
  setModal(true);

  auto* label = new QLabel("Maximal Memory Usage(KB):", this);
  ValueEdit = new QSpinBox(this);
  ValueEdit->setObjectName("ValueEdit");
  // The lower bound turns the smallest limit from bytes into KiB, rounding down. The upper bound
  // is already in KiB, so it is not divided.
  ValueEdit->setRange(kSmallestMemoryLimit / 1024, kLargestMemoryLimitKiB);
  ValueEdit->setMinimumWidth(120);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(ValueEdit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}
