// The options window's dialogs open centred on the screen, not over the window.
#include <QDialog>
#include <QScreen>
#include <functional>
#include <memory>

#include "options/data_pattern_form.h"
#include "options/new_opt_form.h"
#include "options/protocol_list_form.h"
#include "options/protocol_path_form.h"
#include "options/ren_opt_form.h"
#include "options/rule_type_form.h"
#include "tests/options/options_fixture.h"

namespace zv::test {
namespace {

using OptionDialogs = OptionsWindowTest;

TEST_F(OptionDialogs, EveryDialogOpensCentredOnTheScreen) {
  OpenWindow();
  form_->setGeometry(10, 10, 560, 480);  // the window away from the screen's centre
  ProcessEvents();
  struct Case {
    const char* name;
    // Each dialog is built with the options form as parent, so the check shows that it centres on
    // the screen rather than on its parent.
    std::function<QDialog*(QWidget*)> make;
  };
  const Case cases[] = {
      {"TRuleTypeForm", [](QWidget* parent) { return new TRuleTypeForm(ZV_MATCH_PROTOCOL_PATH, parent); }},
      {"TProtocolPathForm", [](QWidget* parent) { return new TProtocolPathForm(nullptr, parent); }},
      {"TDataPatternForm", [this](QWidget* parent) { return new TDataPatternForm(&packets_, nullptr, parent); }},
      {"TProtocolListForm", [](QWidget* parent) { return new TProtocolListForm(parent); }},
      {"TZVNewOptForm", [](QWidget* parent) { return new TZVNewOptForm(parent); }},
      {"TZVRenOptForm", [](QWidget* parent) { return new TZVRenOptForm(parent); }},
  };
  for (const Case& c : cases) {
    // unique_ptr deletes each dialog before the next one is made; otherwise Qt parentage would
    // keep it alive until the form goes.
    std::unique_ptr<QDialog> dialog(c.make(form_.get()));
    dialog->show();
    ProcessEvents();
    ASSERT_NE(dialog->screen(), nullptr);
    // The comparison uses the centre of the available area of the screen that the dialog is on.
    EXPECT_EQ(dialog->frameGeometry().center(), dialog->screen()->availableGeometry().center()) << c.name;
  }
}

}  // namespace
}  // namespace zv::test
