#include "app/application_icon.h"

#include <QApplication>

QIcon ApplicationIcon() {
  Q_INIT_RESOURCE(zelvoran);  // the icon is compiled into this library
  return QIcon(":/icons/zelvoran.svg");
}

void InstallApplicationIcon() { QApplication::setWindowIcon(ApplicationIcon()); }
