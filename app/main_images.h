// The main window's image list: the pictures of its menu items and tool buttons.
#pragma once

#include <QIcon>

// Index as the menus use it: 0 Stop, 1 Start, 2 Stop and View, 3 options, 4 address
// book, 5 adapter selection, 8 open, 9 connections. An empty icon for -1 or others.
QIcon MainImage(int index);
