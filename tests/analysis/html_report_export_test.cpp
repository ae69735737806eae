// The HTML report through the window's "Export ..." command: the save dialog's HTML
// filter, the options dialog, then the report with the chosen sections and the chart
// pictures beside it.
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

constexpr int kHtmlFilter = 0;
const char* const kChartSuffixes[] = {"_netchart.jpg", "_protchart.jpg", "_MacChart.jpg", "_IPChart.jpg",
                                      "_SizeChart.jpg"};

class HtmlReportExportTest : public AnalysisWindowTest {
 protected:
  HtmlReportExportTest() { window_ = OpenWindow(); }
  // Two packets, captured live or (as from a file) not.
  void Fill(bool live) {
    if (live) {
      ASSERT_TRUE(window_->StartLiveCapture());
    }
    Deliver(window_, {ProbeFrame(kPayloadType, 80, 1), ProbeFrame(kPlainType, 60, 2)});
    if (live) window_->StopLiveCapture();
  }
  // Export through the tool button: the report path in the HTML filter, then the options
  // dialog with the named boxes unchecked.
  void Export(const std::string& path, std::vector<const char*> unchecked) {
    AnswerNextFileDialog("ExportDialog", QString::fromStdString(path), kHtmlFilter);
    OnNextModalDialog("ZVHtmlExpOptForm", [unchecked](QWidget* dialog) {
      for (const char* name : unchecked) {
        if (QCheckBox* box = Find<QCheckBox>(dialog, name)) QTest::mouseClick(box, Qt::LeftButton);
      }
      static_cast<QDialog*>(dialog)->accept();
    });
    QTest::mouseClick(Find<QToolButton>(window_, "ExportBtn"), Qt::LeftButton);
    ProcessEvents();
  }

  TZVDataAnalystForm* window_;
};

TEST_F(HtmlReportExportTest, TheReportHoldsEverySectionAndTheChartPicturesLieBesideIt) {
  Fill(true);
  const std::string path = ScratchPath("rep.htm");
  Export(path, {});
  const std::string html = ReadText(path);
  for (const char* heading : {"Network Statistics Report", "Protocol Statistics Chart", "Mac Traffic Statistics Report",
                              "IP Statistics Report", "Size Distribution Chart", "Packet Analyzer Report"}) {
    EXPECT_NE(html.find(heading), std::string::npos) << heading;
  }
  EXPECT_NE(html.find("<IMG SRC=\"rep_MacChart.jpg\" border=0 width=700 height=300>"), std::string::npos);
  EXPECT_NE(html.find("ETHERNET</td><td BGCOLOR=\"#F0F0F0\">2</td>"), std::string::npos);  // the protocol list
  for (const char* suffix : kChartSuffixes) {
    QImage picture(QString::fromStdString(ScratchPath(std::string("rep") + suffix)));
    EXPECT_EQ(picture.size(), QSize(700, 300)) << suffix;
  }
  EXPECT_TRUE(FileExists(ScratchPath("plus.gif")));
  EXPECT_TRUE(FileExists(ScratchPath("minus.gif")));
}

TEST_F(HtmlReportExportTest, SectionsLeftOutAreNeitherWrittenNorPictured) {
  Fill(true);
  const std::string path = ScratchPath("part.htm");
  Export(path, {"PACheckBox", "MCCheckBox", "NSCheckBox"});
  const std::string html = ReadText(path);
  EXPECT_EQ(html.find("Mac Statistics Chart"), std::string::npos);
  EXPECT_EQ(html.find("Network Statistics Report"), std::string::npos);
  EXPECT_NE(html.find("Network Statistics Chart"), std::string::npos);
  EXPECT_NE(html.find("Packet Analyzer Report"), std::string::npos);
  EXPECT_EQ(html.find("plus.gif\" onclick"), std::string::npos);
  EXPECT_FALSE(FileExists(ScratchPath("part_MacChart.jpg")));
  EXPECT_TRUE(FileExists(ScratchPath("part_netchart.jpg")));
  EXPECT_FALSE(FileExists(ScratchPath("plus.gif")));
  EXPECT_FALSE(FileExists(ScratchPath("minus.gif")));
}

// Direction and size counts are made only while capturing live: a report of packets
// read from a file leaves out their all-zero sections and keeps the others.
TEST_F(HtmlReportExportTest, AReportOfPacketsNotCapturedLiveLeavesOutTheDirectionAndSizeSections) {
  Fill(false);
  const std::string path = ScratchPath("file.htm");
  Export(path, {});
  const std::string html = ReadText(path);
  for (const char* heading : {"Network Statistics Report", "Network Statistics Chart", "Size Distribution Report",
                              "Size Distribution Chart"}) {
    EXPECT_EQ(html.find(heading), std::string::npos) << heading;
  }
  for (const char* heading : {"Protocol Statistics Report", "Protocol Statistics Chart", "Mac Statistics Report",
                              "IP Statistics Chart", "Packet Analyzer Report"}) {
    EXPECT_NE(html.find(heading), std::string::npos) << heading;
  }
  EXPECT_FALSE(FileExists(ScratchPath("file_netchart.jpg")));
  EXPECT_FALSE(FileExists(ScratchPath("file_SizeChart.jpg")));
  EXPECT_TRUE(FileExists(ScratchPath("file_protchart.jpg")));
}

TEST_F(HtmlReportExportTest, CancellingTheOptionsWritesNothing) {
  Fill(true);
  const std::string path = ScratchPath("none.htm");
  AnswerNextFileDialog("ExportDialog", QString::fromStdString(path), kHtmlFilter);
  OnNextModalDialog("ZVHtmlExpOptForm", [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  QTest::mouseClick(Find<QToolButton>(window_, "ExportBtn"), Qt::LeftButton);
  ProcessEvents();
  EXPECT_FALSE(FileExists(path));
  EXPECT_FALSE(FileExists(ScratchPath("none_netchart.jpg")));
}

}  // namespace
}  // namespace zv::test
