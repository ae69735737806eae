/*
 * Maps each AnalysisImageIndex to an icon. Indexes kFirstFieldImage up to but not including
 * kFirstFieldImage + kFieldImageCount get a painted coloured dot. The other listed indexes get a
 * standard icon of the application's current style, and any unlisted index gets an empty QIcon.
 */
#include "widgets/analysis_images.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {

// The side of the square pixmap each field dot is painted on, in pixels.
constexpr int kImageSize = 16;

// A filled dot in a colour of its own for each image of the field level.
QIcon FieldDot(int index) {
  // Four colours, one for each field image, picked by the index relative to kFirstFieldImage. For
  // example, image index 5 becomes 5 - 2 = 3 and takes the fourth colour; the modulo keeps a
  // larger index inside the table.
  static const QColor kColours[kFieldImageCount] = {QColor(0, 90, 200), QColor(0, 150, 60), QColor(220, 120, 0),
                                                     QColor(150, 40, 160)};
  QPixmap pixmap(kImageSize, kImageSize);
  // The pixmap is cleared to transparent first, so only the dot shows and the corners take the
  // background of the tree or button.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kColours[index % kFieldImageCount]);
  // An 8-pixel dot with 4 pixels of room on every side sits in the middle of the 16-pixel square.
  painter.drawEllipse(QRectF(4, 4, 8, 8));
  return QIcon(pixmap);
}

}  // namespace

QIcon AnalysisImage(int index) {
  QStyle* style = QApplication::style();
  // The field range is checked before the switch because it covers four indexes, which have no
  // case labels of their own.
  if (index >= kFirstFieldImage && index < kFirstFieldImage + kFieldImageCount) {
    return FieldDot(index - kFirstFieldImage);
  }
  switch (index) {
    case kEthernetNodeImage: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case kProtocolNodeImage: return style->standardIcon(QStyle::SP_FileDialogListView);
    // The running image shows the pause symbol and the paused image shows the play symbol, so the
    // button pictures the action a click would take.
    case kRunningImage: return style->standardIcon(QStyle::SP_MediaPause);
    case kPausedImage: return style->standardIcon(QStyle::SP_MediaPlay);
    case kTopDownImage: return style->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton);
    case kTreeLeftImage: return style->standardIcon(QStyle::SP_ArrowLeft);
    case kTreeRightImage: return style->standardIcon(QStyle::SP_ArrowRight);
    case kSaveImage: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case kExportImage: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case kFindImage: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    default: return {};
  }
}
