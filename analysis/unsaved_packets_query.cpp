/*
 * Asks whether to save the unsaved packets before closing and maps the button chosen to an answer.
 */
#include "analysis/unsaved_packets_query.h"

#include <QMessageBox>

UnsavedPacketsAnswer AskAboutUnsavedPackets(QWidget* parent, size_t packets) {
  // The count picks the wording, e.g. 1 gives "1 captured packet was never saved" and 3 gives "3
  // captured packets were never saved".
  QMessageBox box(QMessageBox::Question, "Query",
                  QString("%1 captured packet%2 never saved. Save before closing?")
                      .arg(packets)
                      .arg(packets == 1 ? " was" : "s were"),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box.setObjectName("UnsavedPacketsQuery");
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save:
      return UnsavedPacketsAnswer::Save;
    case QMessageBox::Discard:
      return UnsavedPacketsAnswer::Discard;
    // Cancel, or closing the box another way, returns Cancel.
    default:
      return UnsavedPacketsAnswer::Cancel;
  }
}
