// "Save chart": the file type chosen in the dialog decides the format written; cancelling
// writes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImageReader>

#include "analysis/statistics/chart_save_dialog.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "tests/gui_support/qt_test_application.h"
#include "tests/support/test_files.h"
#include "widgets/charts/zv_chart.h"

namespace {

// Sizing and showing the chart before saving gives it a fixed widget size; the jpg check after the
// filter cases compares the saved image's size with chart_.size().
class ChartSaveDialogTest : public testing::Test {
 protected:
  ChartSaveDialogTest() {
    chart_.resize(300, 200);
    chart_.show();
    chart_.AddPoint("IP", 2);
  }
  // Members are built in declaration order, so the QApplication exists before the TZVChart widget
  // is constructed.
  QApplication& application_ = zv::test::QtTestApplication();
  TZVChart chart_;
};

TEST_F(ChartSaveDialogTest, OffersTheThreePictureTypes) {
  QStringList filters;
  // The callback runs once the dialog named SaveChartDialog is open: it copies the name filters
  // and rejects, so the save reports false.
  zv::test::OnNextModalDialog("SaveChartDialog", [&filters](QWidget* dialog) {
    filters = qobject_cast<QFileDialog*>(dialog)->nameFilters();
    qobject_cast<QFileDialog*>(dialog)->reject();
  });
  EXPECT_FALSE(SaveChartWithDialog(&chart_, chart_));
  EXPECT_EQ(filters, QStringList({"JPEG (*.jpg)", "PDF (*.pdf)", "BITMAP (*.bmp)"}));
}

TEST_F(ChartSaveDialogTest, TheChosenFilterDecidesTheFormat) {
  struct Case { int filter; const char* name; const char* head; };
  // Each filter index is the position in the list checked by OffersTheThreePictureTypes (0 JPEG, 1
  // PDF, 2 BITMAP), and head is the prefix the written file must begin with.
  const Case cases[] = {{0, "chart.jpg", "\xFF\xD8\xFF"}, {1, "chart.pdf", "%PDF-"}, {2, "chart.bmp", "BM"}};
  for (const Case& c : cases) {
    std::string path = zv::test::ScratchPath(c.name);
    zv::test::AnswerNextFileDialog("SaveChartDialog", QString::fromStdString(path), c.filter);
    ASSERT_TRUE(SaveChartWithDialog(&chart_, chart_)) << c.name;
    // rfind(head, 0) can only match at position 0, so a result of 0 means the file starts with
    // head.
    EXPECT_EQ(zv::test::ReadText(path).rfind(c.head, 0), 0u) << c.name;
  }
  EXPECT_EQ(QImageReader(QString::fromStdString(zv::test::ScratchPath("chart.jpg"))).size(), chart_.size());
}

TEST_F(ChartSaveDialogTest, CancellingWritesNothing) {
  zv::test::AnswerNextFileDialog("SaveChartDialog", QString());
  EXPECT_FALSE(SaveChartWithDialog(&chart_, chart_));
  // The empty path stands for a cancelled dialog; none of the three extensions may then appear in
  // the scratch directory.
  EXPECT_TRUE(QDir(QString::fromStdString(zv::test::ScratchDirectory())).entryList({"*.jpg", "*.pdf", "*.bmp"}).isEmpty());
}

}  // namespace
