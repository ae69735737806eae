/*
 * Maps the image indexes that the menus and tool buttons use to standard icons of the
 * application's style. Indexes 6 and 7, -1 and any other value not listed give an empty icon.
 */
#include "app/main_images.h"

#include <QApplication>
#include <QStyle>

QIcon MainImage(int index) {
  // The style is looked up on each call, so the icons follow whatever style the application has at
  // that moment.
  QStyle* style = QApplication::style();
  switch (index) {
    case 0: return style->standardIcon(QStyle::SP_MediaStop);
    case 1: return style->standardIcon(QStyle::SP_MediaPlay);
    case 2: return style->standardIcon(QStyle::SP_MediaSeekForward);
    case 3: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case 4: return style->standardIcon(QStyle::SP_DirHomeIcon);
    case 5: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case 8: return style->standardIcon(QStyle::SP_DialogOpenButton);
    case 9: return style->standardIcon(QStyle::SP_ComputerIcon);
    default: return {};
  }
}
