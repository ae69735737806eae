// The HTML report options dialog: every section offered and checked at first, and the
// packet details box tied to the packet table box both ways.
#include <QCheckBox>

#include "analysis/html_exp_opt_form.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "tests/gui_support/qt_test_application.h"

namespace zv::test {
namespace {

// Each test gets a freshly built form. The application reference is declared before the form, and
// members are initialized in declaration order, so the Qt application exists before the form's
// widgets are created.
class HtmlExportOptions : public testing::Test {
 protected:
  HtmlExportOptions() : application_(QtTestApplication()) {}
  // Looks up a check box among the form's children by object name; the first test asserts the
  // result is not null before using it.
  QCheckBox* Box(const char* name) { return Find<QCheckBox>(&form_, name); }

  QApplication& application_;
  TZVHtmlExpOptForm form_;
};

TEST_F(HtmlExportOptions, OffersEverySectionChecked) {
  EXPECT_EQ(form_.windowTitle(), "Html Export Option");
  struct Case {
    const char* name;
    const char* caption;
  } cases[] = {
      {"MTSCheckBox", "Export Mac Traffic Statistics"}, {"MSCheckBox", "Export Mac Statistics"},
      {"MCCheckBox", "Export Mac Chart"},              {"PRSCheckBox", "Export Protocol Statistics"},
      {"PRCCheckBox", "Export Protocol Chart"},        {"SDSCheckBox", "Size Distribution Statistics"},
      {"SDCCheckBox", "Size Distribution Chart"},      {"IPSCheckBox", "Export IP Traffic Statistics"},
      {"ISCheckBox", "Export IP Statistics"},          {"ICCheckBox", "Export IP Chart"},
      {"PSCheckBox", "Export Packet Summary"},         {"PACheckBox", "Export Packet Analyzer"},
      {"NSCheckBox", "Network Statistics"},            {"NCCheckBox", "Network Chart"},
  };
  // ASSERT_NE stops the test at the first missing box, so no later line dereferences a null
  // pointer; the name streamed after EXPECT_TRUE tells which box failed.
  for (const Case& c : cases) {
    QCheckBox* box = Box(c.name);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), c.caption);
    EXPECT_TRUE(box->isChecked()) << c.name;
  }
}

// The four boxes here are the size and network ones: each must end unchecked, disabled and with a
// non-empty tooltip, and Choices must report only those four sections as off.
TEST_F(HtmlExportOptions, LiveOnlySectionsLeftOutAreUncheckedAndCannotBeChecked) {
  form_.LeaveOutLiveOnlySections();
  for (const char* name : {"SDSCheckBox", "SDCCheckBox", "NSCheckBox", "NCCheckBox"}) {
    EXPECT_FALSE(Box(name)->isChecked()) << name;
    EXPECT_FALSE(Box(name)->isEnabled()) << name;
    EXPECT_FALSE(Box(name)->toolTip().isEmpty()) << name;
  }
  const HtmlExportChoices choices = form_.Choices();
  EXPECT_FALSE(choices.sizeTable || choices.sizeChart || choices.generalTable || choices.generalChart);
  EXPECT_TRUE(choices.protocolTable && choices.protocolChart && choices.macTable && choices.ipChart);
}

TEST_F(HtmlExportOptions, PacketDetailsNeedThePacketTable) {
  // Every box starts checked, so this click unchecks the table and clears details. Clicking
  // details checks the table again, and a second click on details leaves the table on. Unchecking
  // the network chart leaves its table on, so the coupling holds only between these two boxes.
  Box("PSCheckBox")->click();
  EXPECT_FALSE(Box("PACheckBox")->isChecked()) << "no details without the table";
  Box("PACheckBox")->click();
  EXPECT_TRUE(Box("PSCheckBox")->isChecked()) << "details bring the table back";
  Box("PACheckBox")->click();
  EXPECT_TRUE(Box("PSCheckBox")->isChecked()) << "the table may stand alone";
  Box("NCCheckBox")->click();
  HtmlExportChoices choices = form_.Choices();
  EXPECT_TRUE(choices.packetSummary);
  EXPECT_FALSE(choices.packetDetails);
  EXPECT_FALSE(choices.generalChart);
  EXPECT_TRUE(choices.generalTable);
}

}  // namespace
}  // namespace zv::test
