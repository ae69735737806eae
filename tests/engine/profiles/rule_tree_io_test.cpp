// The rule tree section: how the writer lays records out, and how the reader treats
// records the writer never produces.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/profiles/profile_file.h"
#include "engine/profiles/profile_format.h"
#include "engine/profiles/rule_tree_io.h"
#include "tests/engine/profiles/rule_builders.h"
#include "tests/engine/profiles/stored_rules.h"

namespace zv::test {
namespace {

// Each test starts the engine with the delivered protocols. TearDown installs a null tree so that
// the tree a test installed or loaded does not reach the next test.
class RuleTreeSection : public testing::Test {
 protected:
  void SetUp() override { StartEngineWithProtocols(DeliveredProtocolTraits()); }
  void TearDown() override { InstallRuleTree(nullptr); }
};

// Registry indexes of the fixture's protocols.
constexpr DWORD kEthernet = 0;
// These are positions in DeliveredProtocolTraits: IP is its tenth entry and TCP its eleventh, so
// reordering that list means changing these constants.
constexpr DWORD kIp = 9;
constexpr DWORD kTcp = 10;

// Nodes as "<type>/<match>:<last protocol>" with their branches; leaves P and F.
std::string Shape(const ZV_RULE_TREE* node) {
  // A branch the reader dropped, or a missing root, prints as "-". The two shared leaves are
  // recognised by address, not by their fields.
  if (node == nullptr) return "-";
  if (node == RulePassLeaf()) return "P";
  if (node == RuleFilterLeaf()) return "F";
  // "?" covers a node whose path is empty or ends in a null handle. The reader's output for an
  // unknown path index shows this, as in the "2/1:?" expectation below.
  std::string name = node->ProtocolPath.empty() || node->ProtocolPath.back() == nullptr
                         ? "?"
                         : node->ProtocolPath.back()->ProtocolName;
  // Type and match are printed as numbers. For example, a record of node type 2 and match 0 ending
  // at ETHERNET, with both branches gone, prints "2/0:ETHERNET(-,-)".
  return std::to_string(node->NodeType) + "/" + std::to_string(node->MatchType) + ":" + name + "(" +
         Shape(node->TrueBranch) + "," + Shape(node->FalseBranch) + ")";
}

// Keeps every StoredRule default (node type 2, match type 0, sub-protocols included, no pattern, a
// description of a single terminating zero, both offsets 0) and sets only the path indexes.
StoredRule PathTest(std::vector<DWORD> path) {
  StoredRule rule;
  rule.path = std::move(path);
  return rule;
}

// Size of a stored record.
DWORD RecordSize(const StoredRule& rule) { return static_cast<DWORD>(EncodeRule(rule).size()); }

// The writer stores each test record, then its whole true subtree, then its false subtree. In this
// layout Leaf(0) is the PASS record and Leaf(1) the FILTER record.
TEST_F(RuleTreeSection, RecordsFollowTheirParentsTrueSubtreeFirst) {
  // \ETHERNET ? (\ETHERNET\IP ? PASS : FILTER) : PASS
  InstallRuleTree(PathRule({"ETHERNET"}, 1, PathRule({"ETHERNET", "IP"}, 0), RulePassLeaf()));
  std::vector<BYTE> file = BuildProfileBytes();
  PROFILE_HEADER header;
  ASSERT_TRUE(ReadProfileHeader(file, &header));
  // Every expected offset is absolute in the file, counted from where the header says the section
  // starts.
  DWORD root = header.RuleTreeOffset;

  StoredRule expectedRoot = PathTest({kEthernet});
  StoredRule expectedChild = PathTest({kEthernet, kIp});
  expectedChild.includeSubProtocols = 0;
  // Records are packed with no gaps, so each starts where the previous one ends: child at root
  // plus the root record's size.
  DWORD child = root + RecordSize(expectedRoot);
  DWORD childPass = child + RecordSize(expectedChild);
  DWORD childFilter = childPass + RecordSize(Leaf(0));
  // The root's false leaf comes only after the child's entire subtree, which is what puts it last.
  DWORD rootPass = childFilter + RecordSize(Leaf(1));
  expectedRoot.trueOffset = child;
  expectedRoot.falseOffset = rootPass;
  expectedChild.trueOffset = childPass;
  expectedChild.falseOffset = childFilter;
  std::vector<BYTE> expected;
  for (const StoredRule& rule : {expectedRoot, expectedChild, Leaf(0), Leaf(1), Leaf(0)}) {
    std::vector<BYTE> bytes = EncodeRule(rule);
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  // Comparing from the root to the end of the file also proves that nothing follows the rule tree
  // section.
  EXPECT_EQ(std::vector<BYTE>(file.begin() + root, file.end()), expected);
  // A leaf has no path, pattern or description: 4+4+1+4 + 1+4+4+4 + 4 + 4+4 = 38 bytes of fixed
  // fields.
  EXPECT_EQ(RecordSize(Leaf(0)), 38u);
}

TEST_F(RuleTreeSection, ADataPatternRecordKeepsEveryField) {
  // Builds a pattern test anchored at TCP with offset 2 and three pattern bytes.
  ZV_RULE_TREE* rule = PatternRule("TCP", 2, {0x00, 0x50, 0xFF});
  rule->RuleDescription = "(TCP)--Destination Port";
  InstallRuleTree(rule);
  std::vector<BYTE> file = BuildProfileBytes();
  PROFILE_HEADER header;
  ASSERT_TRUE(ReadProfileHeader(file, &header));
  StoredRule expected;
  expected.matchType = 1;
  expected.includeSubProtocols = 0;
  // An anchored pattern is stored as fromProtocol 1 plus TCP's registry index. The path stays
  // empty.
  expected.fromProtocol = 1;
  expected.patternProtocol = static_cast<LONG>(kTcp);
  expected.patternOffset = 2;
  expected.pattern = {0x00, 0x50, 0xFF};
  std::string text = "(TCP)--Destination Port";
  expected.description.assign(text.begin(), text.end());
  // The stored description carries its terminating zero, and the stored length counts it.
  expected.description.push_back('\0');
  // The two leaves follow the record directly, true branch first.
  expected.trueOffset = header.RuleTreeOffset + RecordSize(expected);
  expected.falseOffset = expected.trueOffset + RecordSize(Leaf(0));
  std::vector<BYTE> bytes = EncodeRule(expected);
  // Only the root record is compared, from the section start for the length of the expected
  // encoding.
  EXPECT_EQ(std::vector<BYTE>(file.begin() + header.RuleTreeOffset, file.begin() + header.RuleTreeOffset + bytes.size()),
            bytes);
}

// `what` labels a failing case, and `shape` is the Shape text expected once the file is loaded.
struct ReadCase {
  const char* what;
  // Adds records to the section and returns the root offset.
  std::function<DWORD(RuleSectionBuilder&)> build;
  std::string shape;
};

// Each case appends hand-made records to a writer-built profile and seals it with the chosen root
// offset. Loading must still succeed, and the shape shows what survives: a refused branch becomes
// "-", and a refused root leaves no tree at all.
TEST_F(RuleTreeSection, ReaderRefusesWhatTheWriterNeverProduces) {
  const ReadCase cases[] = {
      {"a leaf as first record", [](RuleSectionBuilder& s) { return s.Add(Leaf(1)); }, "-"},
      {"a branch back to its own record",
       [](RuleSectionBuilder& s) {
         StoredRule root = PathTest({kEthernet});
         // The true branch points at the record itself. The expected shape shows that branch
         // dropped and the node kept.
         root.trueOffset = s.NextOffset();
         return s.Add(root);
       },
       "2/0:ETHERNET(-,-)"},
      {"a branch back to the root from below",
       [](RuleSectionBuilder& s) {
         DWORD rootOffset = s.NextOffset();
         StoredRule root = PathTest({kEthernet});
         root.trueOffset = rootOffset + RecordSize(root);
         StoredRule child = PathTest({kEthernet, kIp});
         // The child's false branch leads back up to the root. The reader keeps the child but
         // drops that link.
         child.falseOffset = rootOffset;
         s.Add(root);
         s.Add(child);
         return rootOffset;
       },
       "2/0:ETHERNET(2/0:IP(-,-),-)"},
      {"two branches sharing one record",
       [](RuleSectionBuilder& s) {
         DWORD rootOffset = s.NextOffset();
         StoredRule root = PathTest({kEthernet});
         // Both branches name the leaf record that follows. Only the true branch gets it; the
         // false one is dropped.
         root.trueOffset = root.falseOffset = rootOffset + RecordSize(root);
         s.Add(root);
         s.Add(Leaf(0));
         return rootOffset;
       },
       "2/0:ETHERNET(P,-)"},
      {"branches beyond the file",
       [](RuleSectionBuilder& s) {
         StoredRule root = PathTest({kEthernet});
         // Both offsets lie past the end of the file, the second at the largest DWORD. Only the
         // branches are lost.
         root.trueOffset = s.NextOffset() + 5000;
         root.falseOffset = 0xFFFFFFFFu;
         return s.Add(root);
       },
       "2/0:ETHERNET(-,-)"},
      {"a root beyond the file", [](RuleSectionBuilder& s) { return s.NextOffset() + 1; }, "-"},
      {"a root at the very end", [](RuleSectionBuilder& s) { return s.NextOffset(); }, "-"},
      {"a path count beyond the file",
       [](RuleSectionBuilder& s) {
         StoredRule root = PathTest({kEthernet});
         // A path count of 0x40000000 DWORDs is 2^32 bytes, which is 0 in 32-bit arithmetic. The
         // whole record must still be refused.
         root.pathLength = 0x40000000;
         return s.Add(root);
       },
       "-"},
      {"a pattern length beyond the file",
       [](RuleSectionBuilder& s) {
         StoredRule root = PathTest({kEthernet});
         // The largest positive LONG as a pattern length, with no pattern bytes after it.
         root.patternLength = 0x7FFFFFFF;
         return s.Add(root);
       },
       "-"},
      {"a negative pattern length",
       [](RuleSectionBuilder& s) {
         StoredRule root = PathTest({kEthernet});
         // The length is negative even though four real pattern bytes follow.
         root.patternLength = -1;
         root.pattern = {1, 2, 3, 4};
         return s.Add(root);
       },
       "-"},
      {"a description length beyond the file",
       [](RuleSectionBuilder& s) {
         StoredRule root = PathTest({kEthernet});
         // The largest DWORD as a description length.
         root.descriptionLength = 0xFFFFFFFFu;
         return s.Add(root);
       },
       "-"},
      {"a child cut short by the end of the file",
       [](RuleSectionBuilder& s) {
         DWORD rootOffset = s.NextOffset();
         StoredRule root = PathTest({kEthernet});
         root.trueOffset = rootOffset + RecordSize(root);
         // The false offset starts 4 bytes before the end of the leaf, so a record read there runs
         // off the end of the file. The true branch still reads as P.
         root.falseOffset = root.trueOffset + RecordSize(Leaf(0)) - 4;  // last 4 bytes of that leaf
         s.Add(root);
         s.Add(Leaf(0));
         return rootOffset;
       },
       "2/0:ETHERNET(P,-)"},
      {"a node type beyond the known ones",
       [](RuleSectionBuilder& s) {
         DWORD rootOffset = s.NextOffset();
         StoredRule root = PathTest({kEthernet});
         // Node type 9 is none of the known ones. The expected shape shows the record kept with
         // its stored type and its true leaf read.
         root.nodeType = 9;
         root.trueOffset = rootOffset + RecordSize(root);
         s.Add(root);
         s.Add(Leaf(1));
         return rootOffset;
       },
       "9/0:ETHERNET(F,-)"},
  };
  for (const ReadCase& c : cases) {
    // Each case starts from a fresh writer-built profile, so records from earlier cases never
    // remain.
    RuleSectionBuilder section(BuildProfileBytes());
    DWORD root = c.build(section);
    std::vector<BYTE> file = section.Finish(root);
    // A TCP tree is installed first, so an expected "-" proves the load replaced the old tree
    // rather than leaving it.
    InstallRuleTree(PathRule({"TCP"}, 1));
    ASSERT_EQ(LoadProfileBytes(file), PS_SUCCESS) << c.what;
    EXPECT_EQ(Shape(GetRuleTree()), c.shape) << c.what;
  }
}

// An unknown index removes a node only where the test needs that protocol. A path test, or a
// pattern anchored on the protocol, is dropped. A pattern test with an unknown path index, or a
// packet-relative pattern with an unknown pattern index, is kept.
TEST_F(RuleTreeSection, ProtocolIndexesOutsideTheFilesListFailOnlyTheTestsThatNeedThem) {
  const ReadCase cases[] = {
      {"a path test through an unknown index",
       [](RuleSectionBuilder& s) { return s.Add(PathTest({kEthernet, 500})); }, "-"},
      {"a data-pattern test carrying an unknown path index",
       [](RuleSectionBuilder& s) {
         StoredRule rule = PathTest({kEthernet, 500});
         // Match type 1 turns the same unknown path into a data-pattern test, which keeps its node
         // and shows "?" for the path.
         rule.matchType = 1;
         return s.Add(rule);
       },
       "2/1:?(-,-)"},
      {"a pattern anchored on an unknown index",
       [](RuleSectionBuilder& s) {
         StoredRule rule = PathTest({});
         rule.matchType = 1;
         // fromProtocol 1 anchors the pattern on index 77, which is unknown, so the node goes.
         rule.fromProtocol = 1;
         rule.patternProtocol = 77;
         return s.Add(rule);
       },
       "-"},
      {"an unknown pattern index on a pattern counted from the packet",
       [](RuleSectionBuilder& s) {
         StoredRule rule = PathTest({kTcp});
         rule.matchType = 1;
         // With fromProtocol 0 the pattern is counted from the packet, so the unknown index -5
         // costs the node nothing.
         rule.patternProtocol = -5;
         return s.Add(rule);
       },
       "2/1:TCP(-,-)"},
  };
  for (const ReadCase& c : cases) {
    RuleSectionBuilder section(BuildProfileBytes());
    std::vector<BYTE> file = section.Finish(c.build(section));
    ASSERT_EQ(LoadProfileBytes(file), PS_SUCCESS) << c.what;
    EXPECT_EQ(Shape(GetRuleTree()), c.shape) << c.what;
    // Any kept root must have no pattern protocol, because every case stores an unknown or unused
    // pattern index.
    if (GetRuleTree() != nullptr) {
      EXPECT_EQ(GetRuleTree()->PatternProtocol, nullptr) << c.what;
    }
  }
}

TEST_F(RuleTreeSection, AStoredTreeIsReadToABoundedDepth) {
  RuleSectionBuilder section(BuildProfileBytes());
  DWORD rootOffset = section.NextOffset();
  // Stores 100 more chained records than the reader will follow.
  const int stored = kMaxStoredRuleDepth + 100;
  StoredRule link = PathTest({kEthernet});
  for (int i = 0; i < stored; ++i) {
    // Only the offsets change between links, and they are fixed-size fields, so the record size
    // never changes and NextOffset plus that size is where the next link starts. The last link
    // stores 0.
    link.trueOffset = i + 1 < stored ? section.NextOffset() + RecordSize(link) : 0;
    section.Add(link);
  }
  ASSERT_EQ(LoadProfileBytes(section.Finish(rootOffset)), PS_SUCCESS);
  int depth = 0;
  const ZV_RULE_TREE* node = GetRuleTree();
  // Counts nodes down the true branches until a null. Exactly kMaxStoredRuleDepth nodes means the
  // records below that depth were cut off.
  for (; node != nullptr; node = node->TrueBranch) ++depth;
  EXPECT_EQ(depth, kMaxStoredRuleDepth);
}

}  // namespace
}  // namespace zv::test
