/*
 * Builds the heading row of an address dialog: a picture beside a bold purple caption.
 */
#include "options/dialog_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace {

constexpr int kPictureSize = 32;

}  // namespace

QLayout* MakeDialogTitle(QWidget* dialog, const QString& title) {
  auto* picture = new QLabel(dialog);
  // The picture comes from the dialog's style, so it follows the current platform theme.
  picture->setPixmap(dialog->style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(kPictureSize));
  auto* caption = new QLabel(title, dialog);
  caption->setObjectName("TitleLabel");
  QFont font = caption->font();
  font.setBold(true);
  caption->setFont(font);
  caption->setStyleSheet("color: purple;");
  auto* row = new QHBoxLayout;
  row->addWidget(picture);
  // Stretch 1 gives the caption all the spare width.
  row->addWidget(caption, 1);
  return row;
}
