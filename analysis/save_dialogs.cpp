#include "analysis/save_dialogs.h"

#include <QFileDialog>

SaveChoice AskSavePath(QWidget* parent, const char* dialogName, const QString& title, const QString& filters,
                       const QString& defaultSuffix) {
  QFileDialog dialog(parent, title, QString(), filters);
  dialog.setObjectName(dialogName);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!defaultSuffix.isEmpty()) dialog.setDefaultSuffix(defaultSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {QString(), 0};
  return {dialog.selectedFiles().first(), static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter()))};
}
