/*
 * Draws each picture of the options window when asked, with QPainter on a transparent pixmap 16
 * pixels high, so no image files are involved. OptionImage maps an OptionImageIndex to one of
 * three painters: a bordered square for the branch legend, a filled triangle marker, or a
 * double-width arrow. DirectionImage turns a Direction of 0, 1 or 2 into an offset from
 * kDirectionBothImage.
 */
#include "options/option_images.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace {

constexpr int kImageSize = 16;

QIcon Square(const QColor& colour) {
  QPixmap pixmap(kImageSize, kImageSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.setBrush(colour);
  // Inset by 3 pixels, so the black outline and the fill sit inside the 16×16 picture with a
  // transparent margin.
  painter.drawRect(3, 3, 9, 9);
  return QIcon(pixmap);
}

QIcon Marker() {
  QPixmap pixmap(kImageSize, kImageSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 160));
  painter.drawPolygon(QPolygonF({QPointF(4, 3), QPointF(13, 8), QPointF(4, 13)}));
  return QIcon(pixmap);
}

// A horizontal arrow with heads at the left, the right or both ends.
QIcon Arrow(bool left, bool right) {
  // Twice as wide (32×16), so the shaft from x=3 to x=29 leaves room for a head at each end.
  QPixmap pixmap(2 * kImageSize, kImageSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1.5));
  painter.drawLine(QPointF(3, 8), QPointF(29, 8));
  painter.setBrush(Qt::black);
  if (left) painter.drawPolygon(QPolygonF({QPointF(2, 8), QPointF(8, 4), QPointF(8, 12)}));
  if (right) painter.drawPolygon(QPolygonF({QPointF(30, 8), QPointF(24, 4), QPointF(24, 12)}));
  return QIcon(pixmap);
}

}  // namespace

QIcon OptionImage(int index) {
  switch (index) {
    case kTrueBranchImage: return Square(Qt::green);
    case kFalseBranchImage: return Square(QColor(128, 0, 0));
    case kSelectedProtocolImage: return Marker();
    case kDirectionBothImage: return Arrow(true, true);
    // Direction 1 gets a head only at the right, and Direction 2 only at the left.
    case kDirectionBothImage + 1: return Arrow(false, true);
    case kDirectionBothImage + 2: return Arrow(true, false);
    default: return {};
  }
}

QIcon DirectionImage(long direction) {
  // Out-of-range values return here instead of reaching another OptionImage index. For example,
  // direction 1 maps to index 4, the right-headed arrow.
  if (direction < 0 || direction > 2) return {};
  return OptionImage(kDirectionBothImage + static_cast<int>(direction));
}
