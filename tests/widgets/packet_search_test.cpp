// Searching packets: the pattern taken from the find state, the byte comparison at every
// position where the pattern fits, and the walk over a list in each direction.
#include <gtest/gtest.h>

#include <string>

#include "widgets/packet_search.h"

namespace {

// One byte per character of the text, with no terminator.
std::vector<BYTE> Bytes(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

bool Contains(const std::vector<BYTE>& data, const std::vector<BYTE>& pattern, bool matchCase) {
  return ContainsPattern(data.data(), data.size(), pattern, matchCase);
}

TEST(SearchPattern, IsTheHexBytesOrTheTextLowerCasedWithoutMatchCase) {
  FIND_INFO_BLOCK info;
  ASSERT_EQ(ApplyFindRequest(info, FindRequest{"41 42", kFindDataHex, kFindDown, false}), PS_SUCCESS);
  // The hex text becomes the bytes it spells and keeps their values whatever the match-case flag.
  EXPECT_EQ(SearchPattern(info), (std::vector<BYTE>{0x41, 0x42})) << "hex bytes are never lower-cased";
  ASSERT_EQ(ApplyFindRequest(info, FindRequest{"TCP Ack", kFindSummaryText, kFindDown, false}), PS_SUCCESS);
  // Without match case, a text pattern is lower-cased, so "TCP Ack" searches as "tcp ack".
  EXPECT_EQ(SearchPattern(info), Bytes("tcp ack"));
  ASSERT_EQ(ApplyFindRequest(info, FindRequest{"TCP Ack", kFindDataAscii, kFindDown, true}), PS_SUCCESS);
  EXPECT_EQ(SearchPattern(info), Bytes("TCP Ack"));
}

TEST(SearchPattern, AnUpperCaseTextFindsALowerCaseSummaryWithoutMatchCase) {
  FIND_INFO_BLOCK info;
  ASSERT_EQ(ApplyFindRequest(info, FindRequest{"TCP", kFindSummaryText, kFindDown, false}), PS_SUCCESS);
  EXPECT_TRUE(Contains(Bytes("ip/tcp 80 > 1024"), SearchPattern(info), info.MatchCase != 0));
  info.MatchCase = 1;
  // SearchPattern is asked again after MatchCase is set, so it returns "TCP" unchanged, which the
  // lower-case summary does not contain.
  EXPECT_FALSE(Contains(Bytes("ip/tcp 80 > 1024"), SearchPattern(info), info.MatchCase != 0));
}

TEST(ContainsPattern, FindsThePatternWhereverItFitsCompletely) {
  const std::vector<BYTE> frame = {0x00, 0x01, 0x02, 0x03, 0xDE, 0xAD, 0xBE, 0xEF};
  struct Case {
    std::vector<BYTE> pattern;
    bool found;
  } cases[] = {
      {{0xDE, 0xAD, 0xBE, 0xEF}, true},  // the last four bytes
      {{0x00}, true},                    // the first byte
      {frame, true},                     // the whole frame
      {{0xAD, 0xBE, 0xEF, 0x00}, false},  // would run past the end
      {{0x00, 0x01, 0x02, 0x03, 0xDE, 0xAD, 0xBE, 0xEF, 0x00}, false},  // longer than the frame
      {{0x03, 0x02}, false},
      {{}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Contains(frame, c.pattern, true), c.found) << ::testing::PrintToString(c.pattern);
  // A null frame of length 0 finds nothing, even a one-byte pattern.
  EXPECT_FALSE(ContainsPattern(nullptr, 0, {0x00}, false)) << "an empty frame holds nothing";
}

TEST(ContainsPattern, WithoutMatchCaseOnlyLettersIgnoreCase) {
  EXPECT_TRUE(Contains(Bytes("GET /Index.HTML"), Bytes("index.html"), false));
  EXPECT_FALSE(Contains(Bytes("GET /Index.HTML"), Bytes("index.html"), true));
  // '@' (0x40) and '`' (0x60) differ by the same bit as 'A' and 'a' but are not letters.
  EXPECT_FALSE(Contains(Bytes("@"), Bytes("`"), false));
  EXPECT_FALSE(Contains({0xC1}, {0xE1}, false)) << "bytes above 0x7F compare exactly";
}

// A list whose matches are at the given positions; records the positions examined.
struct FakeList {
  // One flag per position of the list; true means the packet at that position matches.
  std::vector<bool> matching;
  std::vector<size_t> examined;
  PacketMatcher Matcher() {
    // The matcher captures this, so the FakeList must outlive every call to it.
    return [this](size_t position) {
      examined.push_back(position);
      // at() throws on a position past the list, so a search that strays out of range fails the
      // test rather than reading past the vector.
      return static_cast<bool>(matching.at(position));
    };
  }
};

TEST(SearchPacketList, WalksInTheChosenDirection) {
  //                     0      1     2      3     4      5
  const std::vector<bool> matching = {false, true, false, true, false, false};
  struct Case {
    const char* name;
    int64_t start;
    DWORD direction;
    std::optional<size_t> found;
    std::vector<size_t> examined;
  } cases[] = {
      {"down from a match finds it", 1, kFindDown, 1, {1}},
      {"down after a match finds the next later one", 2, kFindDown, 3, {2, 3}},
      {"down past the last match", 4, kFindDown, std::nullopt, {4, 5}},
      {"up from below the selected row", 3, kFindUp, 3, {3}},
      {"up goes to the first packet", 2, kFindUp, 1, {2, 1}},
      {"up without a match above", 0, kFindUp, std::nullopt, {0}},
      {"all starts at the first packet", 4, kFindAll, 1, {0, 1}},
      {"all from the start", 0, kFindAll, 1, {0, 1}},
  };
  for (const Case& c : cases) {
    FakeList list{matching, {}};
    EXPECT_EQ(SearchPacketList(matching.size(), c.start, c.direction, list.Matcher()), c.found) << c.name;
    EXPECT_EQ(list.examined, c.examined) << c.name;
  }
}

TEST(SearchPacketList, AStartOutsideTheListSearchesNothing) {
  for (DWORD direction : {kFindUp, kFindDown, kFindAll}) {
    for (int64_t start : {int64_t{-1}, int64_t{3}, int64_t{4}}) {
      FakeList list{{true, true, true}, {}};
      // Starts of -1, 3 and 4 are all outside a list of three, so the walk examines nothing in any
      // direction.
      EXPECT_EQ(SearchPacketList(3, start, direction, list.Matcher()), std::nullopt) << direction << " " << start;
      EXPECT_TRUE(list.examined.empty());
    }
    FakeList empty;
    // An empty list finds nothing, even from position 0.
    EXPECT_EQ(SearchPacketList(0, 0, direction, empty.Matcher()), std::nullopt);
  }
}

}  // namespace
