// Chart pictures on disk: JPEG, PDF and BMP files that other programs read back at the
// asked size, written whole or not at all.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImageReader>

#include "tests/gui_support/qt_test_application.h"
#include "tests/support/test_files.h"
#include "widgets/charts/chart_pictures.h"
#include "widgets/charts/zv_chart.h"

namespace {

// Colours survive JPEG only approximately.
bool Near(const QColor& a, const QColor& b) {
  // Each channel may differ by at most 11, to allow for JPEG compression error.
  return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
}

// Every picture has something to draw: a shown 420x260 chart with two points, 75 and 25.
class ChartPicturesTest : public testing::Test {
 protected:
  ChartPicturesTest() {
    chart_.resize(420, 260);
    chart_.show();
    chart_.AddPoint("TCP", 75);
    chart_.AddPoint("UDP", 25);
  }
  static QString Scratch(const char* name) { return QString::fromStdString(zv::test::ScratchPath(name)); }
  // Declared before chart_, so the application exists before the widget is constructed.
  QApplication& application_ = zv::test::QtTestApplication();
  TZVChart chart_;
};

TEST_F(ChartPicturesTest, JpegIsReadBackAtTheAskedSize) {
  for (ChartKind kind : {ChartKind::Pie, ChartKind::Bar, ChartKind::Pyramid}) {
    chart_.SetKind(kind);
    chart_.SetBackgroundColor(Qt::white);
    QString path = Scratch("chart.jpg");
    // 700x300 differs from the widget's 420x260, so the size read back proves the picture was
    // drawn at the asked size. The pixel at (3, 3) must still be the white background.
    ASSERT_TRUE(SaveChartJpeg(chart_, path, 700, 300));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "jpeg");
    QImage picture = reader.read();
    ASSERT_EQ(picture.size(), QSize(700, 300));
    EXPECT_TRUE(Near(picture.pixelColor(3, 3), Qt::white));
  }
}

TEST_F(ChartPicturesTest, PdfAndBitmapHoldTheChartAtItsOwnSize) {
  QString bitmap = Scratch("chart.bmp");
  ASSERT_TRUE(SaveChartBmp(chart_, bitmap));
  QImageReader reader(bitmap);
  EXPECT_EQ(reader.format(), "bmp");
  EXPECT_EQ(reader.read().size(), chart_.size());

  QString pdf = Scratch("chart.pdf");
  ASSERT_TRUE(SaveChartPdf(chart_, pdf));
  std::string text = zv::test::ReadText(pdf.toStdString());
  // rfind with position 0 can only match at the start, so this checks that the file begins with
  // the PDF header.
  EXPECT_EQ(text.rfind("%PDF-", 0), 0u);
  EXPECT_NE(text.find("%%EOF"), std::string::npos);
  EXPECT_NE(text.find("/Image"), std::string::npos);
}

TEST_F(ChartPicturesTest, EachFileTypeWritesItsOwnFormat) {
  struct Case { ChartFileType type; const char* name; const char* format; };
  const Case cases[] = {{ChartFileType::Jpeg, "as.jpg", "jpeg"}, {ChartFileType::Bitmap, "as.bmp", "bmp"}};
  for (const Case& c : cases) {
    QString path = Scratch(c.name);
    ASSERT_TRUE(SaveChartAs(chart_, path, c.type));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), c.format);
    EXPECT_EQ(reader.size(), chart_.size());
  }
  ASSERT_TRUE(SaveChartAs(chart_, Scratch("as.pdf"), ChartFileType::Pdf));
  EXPECT_EQ(zv::test::ReadText(zv::test::ScratchPath("as.pdf")).rfind("%PDF-", 0), 0u);
}

// Two bad paths are tried: one whose parent directory does not exist, and one naming an existing
// directory. Each format must return false for both, and a zero width must also fail. The listing
// taken before is compared afterwards, so no partial or temporary file may remain.
TEST_F(ChartPicturesTest, FailedWritesReportFalseAndLeaveNoFile) {
  QDir scratch(Scratch(""));
  ASSERT_TRUE(scratch.mkdir("taken"));
  QStringList before = scratch.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const char* name : {"missing/chart", "taken"}) {
    QString path = scratch.filePath(name);
    EXPECT_FALSE(SaveChartJpeg(chart_, path, 700, 300)) << name;
    EXPECT_FALSE(SaveChartPdf(chart_, path)) << name;
    EXPECT_FALSE(SaveChartBmp(chart_, path)) << name;
  }
  EXPECT_FALSE(SaveChartJpeg(chart_, scratch.filePath("empty.jpg"), 0, 300));
  EXPECT_EQ(scratch.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
  EXPECT_TRUE(QDir(scratch.filePath("taken")).isEmpty());
}

TEST_F(ChartPicturesTest, ANewPictureReplacesTheOldFileWhole) {
  QString path = Scratch("replaced.bmp");
  // A 1 MiB file of 'x' bytes already sits at the path. Reading a valid image of the chart's size
  // back shows that the new file fully replaced it.
  zv::test::WriteText(path.toStdString(), std::string(1 << 20, 'x'));
  ASSERT_TRUE(SaveChartBmp(chart_, path));
  EXPECT_EQ(QImage(path).size(), chart_.size());
  // The same path is then overwritten with a 70x30 JPEG, so replacing also works across formats.
  ASSERT_TRUE(SaveChartJpeg(chart_, path, 70, 30));
  EXPECT_EQ(QImage(path).size(), QSize(70, 30));
}

}  // namespace
