// What the connection windows show of an application: its caption and icon, and the facts
// of its properties dialog. An owner text that is not a file path (a process name,
// "System", "Unknown") has only its text.
#pragma once

#include <QIcon>
#include <QString>

// The executable's file name, or the owner text itself when it is not a path.
QString ApplicationCaption(const QString& ownerText);
// The desktop theme's icon named like the program, else a generic one.
QIcon ApplicationIcon(const QString& ownerText);
