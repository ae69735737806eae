// The protocol enable check: the Disabled byte of the deepest protocol tree node along
// the packet's path.
#include <gtest/gtest.h>

#include "engine/profiles/protocol_enable.h"
#include "tests/engine/profiles/protocol_fixture.h"

namespace zv::test {
namespace {

class ProtocolEnable : public testing::Test {
 protected:
  void SetUp() override { StartEngineWithProtocols(DeliveredProtocolTraits()); }

  static void Disable(std::initializer_list<const char*> names) {
    std::vector<PROTOCOL_HANDLE> path = Path(names);
    ZV_PROTOCOL_NODE* node = FindProtocolNode(path.data(), path.size());
    ASSERT_NE(node, nullptr);
    node->Attributes.Disabled = 1;
  }
  static int Check(std::initializer_list<const char*> names) {
    std::vector<PROTOCOL_HANDLE> path = Path(names);
    return CheckProtocolEnable(nullptr, path.data(), static_cast<DWORD>(path.size()));
  }
};

TEST_F(ProtocolEnable, EverythingIsKeptWhileNothingIsDisabled) {
  EXPECT_EQ(Check({"ETHERNET", "IP", "UDP", "DNS"}), 0);
  EXPECT_EQ(Check({}), 0);
}

TEST_F(ProtocolEnable, UncheckedIpDiscardsWhatGoesThroughItsNodeOnly) {
  // Unchecking IP under ETHERNET unchecks its whole subtree in the options window.
  for (auto path : {std::initializer_list<const char*>{"ETHERNET", "IP"}, {"ETHERNET", "IP", "UDP"},
                    {"ETHERNET", "IP", "UDP", "DNS"}, {"ETHERNET", "IP", "TCP"}}) {
    Disable(path);
  }
  struct Case {
    std::initializer_list<const char*> path;
    int verdict;
  };
  const Case cases[] = {
      {{"ETHERNET", "IP", "UDP", "DNS"}, 1},
      {{"ETHERNET", "IP", "TCP"}, 1},
      {{"ETHERNET", "IP"}, 1},
      {{"ETHERNET"}, 0},
      {{"ETHERNET", "PPPoE SS", "IP", "UDP", "DNS"}, 0},  // the same protocols at another place
      {{"ETHERNET", "LLC", "SNAP", "IP", "TCP"}, 0},
  };
  for (const Case& c : cases) {
    std::vector<PROTOCOL_HANDLE> path = Path(c.path);
    EXPECT_EQ(CheckProtocolEnable(nullptr, path.data(), static_cast<DWORD>(path.size())), c.verdict)
        << "path of " << path.size();
  }
}

TEST_F(ProtocolEnable, APathBelowTheDeepestNodeTakesThatNodesFlag) {
  Disable({"ETHERNET", "IP", "UDP"});
  EXPECT_EQ(Check({"ETHERNET", "IP", "UDP", "TCP"}), 1);  // TCP is no child of UDP
  EXPECT_EQ(Check({"ETHERNET", "IP", "TCP", "UDP"}), 0);
  // The deepest node decides alone: DNS keeps its own (enabled) flag. The options window
  // never leaves a child checked below an unchecked node.
  EXPECT_EQ(Check({"ETHERNET", "IP", "UDP", "DNS"}), 0);
}

TEST_F(ProtocolEnable, PathsThatDoNotStartAtTheRootAreKept) {
  Disable({"ETHERNET"});
  EXPECT_EQ(Check({"ETHERNET"}), 1);
  EXPECT_EQ(Check({"IP", "TCP"}), 0);  // a connection-monitor packet rooted at IP
  EXPECT_EQ(Check({"TCP"}), 0);
  std::vector<PROTOCOL_HANDLE> path = Path({"ETHERNET"});
  EXPECT_EQ(CheckProtocolEnable(nullptr, path.data(), 0), 0);
}

TEST_F(ProtocolEnable, FindProtocolNodeNeedsTheWholePath) {
  std::vector<PROTOCOL_HANDLE> whole = Path({"ETHERNET", "LLC", "SNAP", "IP"});
  ZV_PROTOCOL_NODE* node = FindProtocolNode(whole.data(), whole.size());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Protocol, Protocol("IP"));
  EXPECT_EQ(node->Parent->Protocol, Protocol("SNAP"));
  std::vector<PROTOCOL_HANDLE> broken = Path({"ETHERNET", "SNAP"});
  EXPECT_EQ(FindProtocolNode(broken.data(), broken.size()), nullptr);
  EXPECT_EQ(FindProtocolNode(whole.data(), 0), nullptr);
}

}  // namespace
}  // namespace zv::test
