/*
 * Sets up each options test on a fresh engine: the delivered decoders are loaded and the Default
 * profile is written from the factory profile before the profiles are read. Every engine message
 * goes through a hook into messages_, and answer_ is what each question gets back. The window is
 * created with the test's packet holder and a callback that counts profile-box refreshes. The
 * helpers then find widgets in it by object name. The destructor destroys the window before
 * clearing the installed rule tree and unhooking messages.
 */
#include "tests/options/options_fixture.h"

#include <QAbstractButton>
#include <QTreeWidget>
#include <filesystem>

#include "engine/core/engine_state.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/profiles/factory_profile.h"
#include "engine/profiles/profile_list.h"
#include "engine/profiles/profile_startup.h"
#include "engine/profiles/rule_tree.h"
#include "engine/startup/engine_startup.h"
#include "platform/program_files.h"
#include "tests/gui_support/qt_test_application.h"
#include "tests/support/test_files.h"

namespace zv::test {

namespace {

// Indents each item by two spaces per level of depth, so a child of a top-level item starts with
// two spaces.
void AddLines(QTreeWidgetItem* item, int depth, std::vector<std::string>& lines) {
  lines.push_back(std::string(2 * depth, ' ') + item->text(0).toStdString());
  for (int i = 0; i < item->childCount(); ++i) AddLines(item->child(i), depth + 1, lines);
}

}  // namespace

OptionsWindowTest::OptionsWindowTest() : application_(QtTestApplication()) {
  // Every message is recorded whatever its kind, and each one returns answer_, so a test sets
  // answer_ before the action that asks.
  SetMessageHook([this](MessageKind kind, const std::string& caption, const std::string& text) {
    messages_.push_back({kind, caption, text});
    return answer_;
  });
  EXPECT_EQ(PsInitialize(), PS_SUCCESS);
  EXPECT_EQ(PsLoadProtocolAnalysts(), PS_SUCCESS);
  // The factory bytes go into the default file before PsLoadProfiles reads it, so each test starts
  // from factory settings.
  WriteBytes(DefaultProfilePath(), FactoryProfile());
  EXPECT_EQ(PsLoadProfiles(), PS_SUCCESS);
}

OptionsWindowTest::~OptionsWindowTest() {
  // The window is destroyed first, while the engine state it was built on is still in place.
  form_.reset();
  InstallRuleTree(nullptr);
  SetMessageHook(nullptr);
  // Only the directory left by BlockDefaultProfileFile is removed here. An ordinary profile file
  // stays.
  if (std::filesystem::is_directory(DefaultProfilePath())) std::filesystem::remove(DefaultProfilePath());
}

std::string OptionsWindowTest::DefaultProfilePath() { return platform::JoinPath(MainPath(), "default.zvo"); }

void OptionsWindowTest::BlockDefaultProfileFile() {
  std::filesystem::remove(DefaultProfilePath());
  // An empty directory now sits at the file's path, so writing the profile there fails until the
  // directory is removed.
  std::filesystem::create_directory(DefaultProfilePath());
}

void OptionsWindowTest::OpenWindow() {
  // A new window replaces any earlier one. The callback counts each refresh of the profile box.
  form_ = std::make_unique<TOptionForm>(&packets_, [this] { ++profileBoxRefreshes_; });
  form_->show();
  // Lets the show events run before the test starts working the widgets.
  ProcessEvents();
}

// Fails when no button has the name, and the ASSERT then leaves only this helper.
void OptionsWindowTest::Press(const char* name) {
  auto* button = Find<QAbstractButton>(form_.get(), name);
  ASSERT_NE(button, nullptr);
  button->click();
}

// Counts only Question messages with the caption "Query" and exactly the given text.
bool OptionsWindowTest::Asked(const std::string& text) const {
  for (const RecordedMessage& message : messages_) {
    if (message.kind == MessageKind::Question && message.caption == "Query" && message.text == text) return true;
  }
  return false;
}

bool OptionsWindowTest::Shown(const std::string& caption, const std::string& text) const {
  for (const RecordedMessage& message : messages_) {
    if (message.caption == caption && message.text == text) return true;
  }
  return false;
}

std::vector<std::string> OptionsWindowTest::RuleLines() {
  auto* view = Find<QTreeWidget>(form_.get(), "RuleTreeView");
  std::vector<std::string> lines;
  for (int i = 0; i < view->topLevelItemCount(); ++i) AddLines(view->topLevelItem(i), 0, lines);
  return lines;
}

QTreeWidgetItem* OptionsWindowTest::RuleItem(std::initializer_list<int> childPath) {
  auto* view = Find<QTreeWidget>(form_.get(), "RuleTreeView");
  QTreeWidgetItem* item = view->topLevelItem(0);
  // Follows child indices from the first top-level item. Once an index is missing the result stays
  // null, and the EXPECT fails the test.
  for (int child : childPath) item = item == nullptr ? nullptr : item->child(child);
  EXPECT_NE(item, nullptr);
  return item;
}

// Searches the whole tree for an exact text match. Where several items share a name, the first
// found is returned.
QTreeWidgetItem* OptionsWindowTest::ProtocolItem(const QString& name) {
  auto* view = Find<QTreeWidget>(form_.get(), "ProtocolTreeView");
  QList<QTreeWidgetItem*> found = view->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
  EXPECT_FALSE(found.isEmpty()) << "no protocol tree item " << name.toStdString();
  return found.isEmpty() ? nullptr : found.first();
}

// Makes a node with NewRuleNode and marks it as a protocol-path match on the Ethernet and IP
// handles. The caller installs or owns it.
ZV_RULE_TREE* OptionsWindowTest::IpPathRule() {
  ZV_RULE_TREE* node = NewRuleNode();
  node->NodeType = ZV_RULE_MATCH;
  node->MatchType = ZV_MATCH_PROTOCOL_PATH;
  node->ProtocolPath = {FindHandle("ETHERNET"), FindHandle("IP")};
  return node;
}

}  // namespace zv::test
