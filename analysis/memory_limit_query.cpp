/*
 * Asks, in a modal message box, whether to raise the memory limit for a file, load only what fits,
 * or cancel, and maps the pressed button to a FileMemoryChoice. The proposed new limit is the
 * memory in use plus what the file needs.
 */
#include "analysis/memory_limit_query.h"

#include <QMessageBox>
#include <QPushButton>

#include "engine/core/number_format.h"

namespace {

// Rounds up to whole KB, so 1 byte shows as 1 KB and 1025 bytes as 2 KB.
QString KiB(uint64_t bytes) { return QString::fromStdString(FormatGroupedNumber((bytes + 1023) / 1024)); }

}  // namespace

FileMemoryChoice AskAboutMemoryForFile(QWidget* parent, uint64_t neededBytes, uint64_t usedBytes,
                                       uint64_t limitBytes) {
  // Clamped at zero, so use already past the limit shows 0 KB free instead of wrapping round to a
  // huge unsigned value.
  const uint64_t available = limitBytes > usedBytes ? limitBytes - usedBytes : 0;
  QMessageBox box(QMessageBox::Question, "Query",
                  QString("The packets of this file need up to %1 KB of memory, but only %2 KB of the %3 KB "
                          "memory limit are free. Raise the limit to %4 KB?")
                      .arg(KiB(neededBytes), KiB(available), KiB(limitBytes), KiB(usedBytes + neededBytes)),
                  QMessageBox::Cancel, parent);
  box.setObjectName("MemoryLimitQuery");
  QPushButton* raise = box.addButton("Raise", QMessageBox::AcceptRole);
  raise->setObjectName("RaiseLimitButton");
  QPushButton* fits = box.addButton("Load what fits", QMessageBox::ActionRole);
  fits->setObjectName("LoadWhatFitsButton");
  box.setDefaultButton(raise);
  box.exec();
  // Any way out other than the two added buttons, such as Cancel or closing the box, ends in
  // Cancel.
  if (box.clickedButton() == raise) return FileMemoryChoice::Raise;
  if (box.clickedButton() == fits) return FileMemoryChoice::LoadWhatFits;
  return FileMemoryChoice::Cancel;
}
