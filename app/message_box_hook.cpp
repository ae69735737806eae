/*
 * Shows engine messages as modal Qt message boxes. InstallMessageBoxHook registers ShowMessageBox
 * with SetMessageHook. ShowMessageBox picks the icon and buttons from the message kind and returns
 * whether OK was pressed.
 */
#include "app/message_box_hook.h"

#include <QApplication>
#include <QMessageBox>

#include "engine/core/status.h"

namespace {

QMessageBox::Icon IconFor(MessageKind kind) {
  switch (kind) {
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Question: return QMessageBox::Question;
  }
  // Reached only for a kind value outside the four listed.
  return QMessageBox::NoIcon;
}

bool ShowMessageBox(MessageKind kind, const std::string& caption, const std::string& text) {
  QMessageBox::StandardButtons buttons =
      kind == MessageKind::Question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok;
  QMessageBox box(IconFor(kind), QString::fromStdString(caption), QString::fromStdString(text), buttons,
                  QApplication::activeWindow());
  box.setObjectName("EngineMessageBox");
  // Cancel, or closing the box, gives false.
  return box.exec() == QMessageBox::Ok;
}

}  // namespace

void InstallMessageBoxHook() { SetMessageHook(ShowMessageBox); }
