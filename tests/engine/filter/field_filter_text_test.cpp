// Filter texts from selected fields: each kind of value written so that the filter
// compiles and keeps the frame it came from; and the joins of "Prepare as Filter".
#include <gtest/gtest.h>

#include <map>

#include "engine/dissection/field_keys.h"
#include "engine/dissection/field_tree_walk.h"
#include "engine/filter/display_filter.h"
#include "engine/filter/field_filter_text.h"
#include "engine/filter/filter_matcher.h"
#include "tests/engine/filter/filter_frames.h"

using namespace zv::test;

namespace {

// The fixture turns a frame's field tree into selected-field filter texts and checks that each
// text compiles and keeps the frame it came from.
class SelectedFieldFilter : public TcpIpDecoders {
 protected:
  // key -> the filter text of the first node with that key.
  std::map<std::string, std::string> TextsOf(const Bytes& frame) {
    PacketPtr packet = MakePacket(frame);
    ZV_PACKET_FIELD_NODE* first = nullptr;
    // The tree is built for the packet here and released at the end of TextsOf, so node pointers
    // must not outlive this call.
    EXPECT_EQ(PsGetPacketFieldTree(packet.get(), &first), PS_SUCCESS);
    std::map<std::string, std::string> texts;
    WalkFieldTree(first, [&](const ZV_PACKET_FIELD_NODE* node, size_t) {
      // The filter text is built from the node together with the frame bytes and their captured
      // length.
      std::string text = FieldFilterText(node, packet->Frame, packet->Header.CapturedLength);
      const ZV_FIELD_KEY* key = PsGetFieldNodeKey(node).Key;
      // emplace leaves an existing entry in place, so when a key occurs on several nodes the first
      // node in walk order wins.
      if (key != nullptr) texts.emplace(key->Key, text);
      else EXPECT_EQ(text, "") << node->FieldText.Data;
    });
    // The tree is freed only when the call produced one.
    if (first != nullptr) PsFreeFieldNodes(first, 1, 1);
    return texts;
  }

  bool Keeps(const std::string& text, const Bytes& frame) {
    std::unique_ptr<FilterProgram> program;
    FilterError error;
    // A filter that fails to compile is reported here, and Keeps then returns false instead of
    // dereferencing a null program.
    EXPECT_EQ(CompileDisplayFilter(text, &program, &error), PS_SUCCESS) << text << ": " << error.message;
    if (program == nullptr) return false;
    PacketPtr packet = MakePacket(frame);
    return FilterMatcher().Matches(*program, packet.get(), 1);
  }
};

TEST_F(SelectedFieldFilter, EachKindOfValueGivesAFilterThatKeepsItsFrame) {
  struct Expected {
    Bytes frame;
    std::string key;
    std::string text;
  } const cases[] = {
      {filter::TcpSynFrame(), "tcp", "tcp"},
      {filter::TcpSynFrame(), "ip.src", "ip.src == 192.0.2.10"},
      {filter::TcpSynFrame(), "tcp.dstport", "tcp.dstport == 443"},
      {filter::TcpSynFrame(), "eth.src", "eth.src == 00:11:22:33:44:55"},
      {filter::DnsQueryFrame(), "dns.qry.name", "dns.qry.name == \"www.example.com\""},
      {filter::HttpRequestFrame(), "tcp.payload", "tcp.payload == 47:45:54:20:2f:20:48:54:54:50:2f:31:2e:31:0d:0a:0d:0a"},
      {filter::Icmpv6EchoFrame(), "ipv6.src", "ipv6.src == 2001:db8::1"},
  };
  for (const Expected& test : cases) {
    // operator[] inserts an empty text for a key the tree lacks, so a missing field shows up as a
    // mismatch against the expected text rather than a crash.
    std::string text = TextsOf(test.frame)[test.key];
    EXPECT_EQ(text, test.text) << test.key;
    EXPECT_TRUE(Keeps(text, test.frame)) << text;
  }
}

TEST(FilterJoin, PreparedFiltersJoinTheSelectedTest) {
  struct JoinCase {
    std::string current;
    FilterJoin join;
    std::string expected;
  } const cases[] = {
      {"tcp", FilterJoin::kReplace, "ip.ttl == 64"},
      {"tcp", FilterJoin::kNot, "!(ip.ttl == 64)"},
      {"tcp", FilterJoin::kAnd, "(tcp) && (ip.ttl == 64)"},
      {"tcp", FilterJoin::kOr, "(tcp) || (ip.ttl == 64)"},
      {"tcp", FilterJoin::kAndNot, "(tcp) && !(ip.ttl == 64)"},
      {"tcp", FilterJoin::kOrNot, "(tcp) || !(ip.ttl == 64)"},
      {"  ", FilterJoin::kAnd, "ip.ttl == 64"},
      {"", FilterJoin::kOrNot, "!(ip.ttl == 64)"},
  };
  for (const JoinCase& test : cases) {
    // The current filter is wrapped in parentheses before joining. When it is empty or only
    // blanks, the selected test stands alone, negated for the "not" joins, as "" with kOrNot gives
    // "!(ip.ttl == 64)".
    EXPECT_EQ(JoinFilterTexts(test.current, "ip.ttl == 64", test.join), test.expected) << test.current;
  }
}

}  // namespace
