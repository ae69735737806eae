/*
 * Renders the chart to an image through RenderPicture and writes that image to a file. JPEG goes
 * through WriteJpegFile from RGB rows. PDF and BMP are first encoded into an in-memory buffer,
 * then written through WriteFileAtomically. SaveChartAs picks one of the three writers by type and
 * always uses the chart's current size.
 */
#include "widgets/charts/chart_pictures.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include "platform/file_replacement.h"
#include "widgets/charts/jpeg_file.h"
#include "widgets/charts/zv_chart.h"

namespace {

constexpr int kJpegQuality = 90;
constexpr int kPdfResolution = 72;  // a pixel of the chart is a point of the page

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  return zv::platform::WriteFileAtomically(path.toStdString(), bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace

bool SaveChartJpeg(TZVChart& chart, const QString& path, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // Converting to RGB888 gives three bytes per pixel, the layout handed to the JPEG writer.
  QImage picture = chart.RenderPicture(QSize(width, height)).convertToFormat(QImage::Format_RGB888);
  // The row stride comes from bytesPerLine rather than width * 3, because a QImage row can be
  // padded past its pixels.
  RgbPicture rgb{picture.constBits(), picture.width(), picture.height(), static_cast<size_t>(picture.bytesPerLine())};
  return WriteJpegFile(path.toStdString(), rgb, kJpegQuality);
}

bool SaveChartPdf(TZVChart& chart, const QString& path) {
  QImage picture = chart.RenderPicture(chart.size());
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&buffer);
    pdf.setResolution(kPdfResolution);
    // At 72 dots per inch, one pixel equals one point, so a 600 x 400 picture gives a 600 x 400 pt
    // page with no margins.
    pdf.setPageSize(QPageSize(QSizeF(picture.size()), QPageSize::Point));
    pdf.setPageMargins(QMarginsF());
    QPainter painter;
    // If painting cannot start, the function returns false before anything reaches the file.
    if (!painter.begin(&pdf)) return false;
    painter.drawImage(QPoint(0, 0), picture);
  }
  return WriteBytes(path, bytes);
}

bool SaveChartBmp(TZVChart& chart, const QString& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The BMP is encoded into the buffer first, so a failed encoding returns false without touching
  // the file at path.
  if (!chart.RenderPicture(chart.size()).save(&buffer, "BMP")) return false;
  return WriteBytes(path, bytes);
}

bool SaveChartAs(TZVChart& chart, const QString& path, ChartFileType type) {
  switch (type) {
    case ChartFileType::Jpeg: return SaveChartJpeg(chart, path, chart.width(), chart.height());
    case ChartFileType::Pdf: return SaveChartPdf(chart, path);
    case ChartFileType::Bitmap: return SaveChartBmp(chart, path);
  }
  // Reached only for a value outside the three enumerators.
  return false;
}
