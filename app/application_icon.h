// The program's own icon (app/desktop/zelvoran.svg, the same picture the desktop entry
// shows), given to every window of the program.
#pragma once

#include <QIcon>

QIcon ApplicationIcon();
// Makes it the icon of every window, dialogs included.
void InstallApplicationIcon();
