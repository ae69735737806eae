// The export dialog: each filter's label names its pattern once, and an extension the
// user types decides the format whichever filter was left selected.
#include <QDialog>
#include <QFileDialog>

#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

// Index 0 is the first name filter, "Html Files (*.htm)"; every case leaves it selected.
constexpr int kHtmlFilter = 0;

// Two plain frames give each export something to write.
class ExportNamesTest : public AnalysisWindowTest {
 protected:
  void SetUp() override {
    window_ = OpenWindow();
    Deliver(window_, {ProbeFrame(kPlainType, 60), ProbeFrame(kPlainType, 61)});
  }
  TZVDataAnalystForm* window_ = nullptr;
  MessageRecorder messages_;
};

TEST_F(ExportNamesTest, FilterLabelsNameTheirPatternOnce) {
  QStringList filters;
  OnNextModalDialog("ExportDialog", [&](QWidget* dialog) {
    filters = qobject_cast<QFileDialog*>(dialog)->nameFilters();
    qobject_cast<QFileDialog*>(dialog)->reject();
  });
  window_->ExportBtnClick();
  EXPECT_EQ(filters, QStringList({"Html Files (*.htm)", "Comma delimited files (*.csv)", "Text Files (*.txt)"}));
}

TEST_F(ExportNamesTest, TheTypedExtensionDecidesTheFormat) {
  // Accepts any ZVHtmlExpOptForm dialog the export opens, so no case waits on it.
  EveryModalDialog reportOptions("ZVHtmlExpOptForm", [](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
  struct Case { const char* name; const char* begins; };
  for (Case c : {Case{"typed.csv", "No,Source Address,"}, Case{"typed.TXT", "========================= Packet 0 "},
                 Case{"typed.htm", "<"}}) {
    const std::string path = ScratchPath(c.name);
    // The Html filter stays selected while the typed name carries another extension, upper-case
    // TXT included, and the file must still come out in the typed extension's format.
    AnswerNextFileDialog("ExportDialog", QString::fromStdString(path), kHtmlFilter);
    window_->ExportBtnClick();
    ProcessEvents();
    // The expected prefixes differ by format: the csv header row, the text packet banner, or a
    // leading "<" for html.
    EXPECT_EQ(ReadText(path).rfind(c.begins, 0), 0u) << c.name;
  }
}

}  // namespace
}  // namespace zv::test
