// The options window over the delivered decoders, a "Default" profile made from the
// factory profile and this test's own settings store; messages recorded and questions
// answered as the test says.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "options/option_form.h"
#include "options/packet_source.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "tests/support/analysis_helpers.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace zv::test {

// Packets held by the test, as an analysis window would hold them.
class HeldPackets : public PacketSource {
 public:
  void Add(const Bytes& frame) { packets_.push_back(MakePacket(frame)); }
  long long PacketCount() const override { return static_cast<long long>(packets_.size()); }
  long long SelectedPacket() const override { return selected; }
  ZV_CATPURE_DATA_PACKET* PacketAt(long long index) const override { return packets_.at(index).get(); }

  long long selected = -1;

 private:
  std::vector<PacketPtr> packets_;
};

class OptionsWindowTest : public testing::Test {
 protected:
  OptionsWindowTest();
  ~OptionsWindowTest() override;

  // Opens the window (shown, not modal, so the test can work it).
  void OpenWindow();
  // Presses a button of the window by object name.
  void Press(const char* name);
  bool Asked(const std::string& text) const;
  bool Shown(const std::string& caption, const std::string& text) const;

  // The Data Pattern page's items as "text" lines, children indented by two spaces.
  std::vector<std::string> RuleLines();
  QTreeWidgetItem* RuleItem(std::initializer_list<int> childPath);
  // The protocol tree item of a display name; fails the test when missing.
  QTreeWidgetItem* ProtocolItem(const QString& name);
  // A test node that tests the path \ETHERNET\IP, with PASS and FILTER branches.
  static ZV_RULE_TREE* IpPathRule();
  static std::string DefaultProfilePath();
  // Puts a directory where the "Default" profile's file is, so saving it fails; the
  // fixture takes the directory away again.
  static void BlockDefaultProfileFile();

  QApplication& application_;
  std::vector<RecordedMessage> messages_;
  bool answer_ = true;
  int profileBoxRefreshes_ = 0;
  HeldPackets packets_;
  std::unique_ptr<TOptionForm> form_;
};

}  // namespace zv::test
