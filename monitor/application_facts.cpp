/*
 * Turns an application's owner text into a caption and an icon; only texts starting with '/' are
 * treated as file paths.
 */
#include "monitor/application_facts.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

QString ApplicationCaption(const QString& ownerText) {
  if (!ownerText.startsWith('/')) return ownerText;
  QString name = QFileInfo(ownerText).fileName();
  // A path ending in '/' has an empty file name, so the whole text is kept.
  return name.isEmpty() ? ownerText : name;
}

QIcon ApplicationIcon(const QString& ownerText) {
  QString name = QFileInfo(ownerText).fileName();
  QIcon themed = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
  if (!themed.isNull()) return themed;
  return QApplication::style()->standardIcon(ownerText.startsWith('/') ? QStyle::SP_FileIcon
                                                                        : QStyle::SP_MessageBoxQuestion);
}
