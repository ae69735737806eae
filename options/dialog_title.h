// The heading of the address dialogs: a picture and a purple bold title.
#pragma once

#include <QString>

class QWidget;
class QLayout;

QLayout* MakeDialogTitle(QWidget* dialog, const QString& title);
