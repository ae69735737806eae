// The find dialog's OK on the program's find state: the history of texts, hexadecimal
// texts read into search bytes, and refused texts that leave the state as it was.
#include <gtest/gtest.h>

#include "widgets/find_state.h"

namespace {

// By default the request searches summary text, downwards and ignoring case, the same settings the
// program's state starts with.
FindRequest Request(const std::string& text, DWORD kind = kFindSummaryText, DWORD direction = kFindDown,
                    bool matchCase = false) {
  return FindRequest{text, kind, direction, matchCase};
}

TEST(FindState, StartsWithoutTextSearchingSummariesDownwardsIgnoringCase) {
  // FindInfo returns a reference to one shared state. Having no current text means index -1 and an
  // empty text.
  const FIND_INFO_BLOCK& info = FindInfo();
  EXPECT_FALSE(HasCurrentText(info));
  EXPECT_EQ(info.CurrentText, -1);
  EXPECT_EQ(CurrentFindText(info), "");
  EXPECT_EQ(info.Kind, kFindSummaryText);
  EXPECT_EQ(info.Direction, kFindDown);
  EXPECT_EQ(info.MatchCase, 0);
  EXPECT_EQ(&FindInfo(), &info) << "one state for the whole program";
}

// Each number separated by spaces or tabs gives its lowest byte. "1FF" gives 0xFF.
// "123456789abcdef01" needs more than 64 bits, yet still gives its last two digits, 0x01.
TEST(FindState, HexTextsGiveTheLowestByteOfEachNumber) {
  struct Case {
    const char* text;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"ff 0a", {0xFF, 0x0A}},
      {"1FF", {0xFF}},
      {"\t 1 \t02  3\t", {0x01, 0x02, 0x03}},
      {"123456789abcdef01", {0x01}},
      {"0", {0x00}},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> bytes;
    EXPECT_TRUE(ParseHexBytes(c.text, bytes)) << c.text;
    EXPECT_EQ(bytes, c.bytes) << c.text;
  }
}

// Refused texts are empty or blank text, non-hex letters, a 0x prefix, comma or dash separators
// and a non-ASCII character. The output is preset to 0x42 to show that a refusal leaves it
// untouched.
TEST(FindState, HexTextsWithoutANumberOrWithOtherCharactersAreRefused) {
  for (const char* text : {"", "   ", "\t \t", "zz", "ff gg", "0x1F", "1,2", "ff-0a", "é"}) {
    std::vector<BYTE> bytes = {0x42};
    EXPECT_FALSE(ParseHexBytes(text, bytes)) << text;
    EXPECT_EQ(bytes, std::vector<BYTE>{0x42}) << "left as it was: " << text;
  }
}

TEST(FindState, OkStoresTheSettingsAndTheHexBytes) {
  // A local block, separate from the program's shared state. MatchCase is stored as 1 or 0.
  FIND_INFO_BLOCK info;
  ASSERT_EQ(ApplyFindRequest(info, Request("ff 0a", kFindDataHex, kFindAll, true)), PS_SUCCESS);
  EXPECT_EQ(CurrentFindText(info), "ff 0a");
  EXPECT_EQ(info.SearchBytes, (std::vector<BYTE>{0xFF, 0x0A}));
  EXPECT_EQ(info.Kind, kFindDataHex);
  EXPECT_EQ(info.Direction, kFindAll);
  EXPECT_EQ(info.MatchCase, 1);

  ASSERT_EQ(ApplyFindRequest(info, Request("Tcp", kFindDataAscii, kFindUp, false)), PS_SUCCESS);
  EXPECT_EQ(CurrentFindText(info), "Tcp");
  EXPECT_EQ(info.Kind, kFindDataAscii);
  EXPECT_EQ(info.Direction, kFindUp);
  EXPECT_EQ(info.MatchCase, 0);
  EXPECT_EQ(info.SearchBytes, (std::vector<BYTE>{0xFF, 0x0A})) << "only a hex search replaces the bytes";
}

// Duplicates are found by exact, case-sensitive match, so "TCP" is new. A repeated text becomes
// current without moving, so the last "udp" leaves index 1 current.
TEST(FindState, TheHistoryKeepsEachTextOnceInOrderOfFirstUse) {
  FIND_INFO_BLOCK info;
  for (const char* text : {"tcp", "udp", "tcp", "TCP", "udp"}) ASSERT_EQ(ApplyFindRequest(info, Request(text)), PS_SUCCESS);
  EXPECT_EQ(info.History, (std::vector<std::string>{"tcp", "udp", "TCP"}));
  EXPECT_EQ(info.CurrentText, 1);
  EXPECT_EQ(CurrentFindText(info), "udp");
}

// A hex request is refused with PS_INVALID_PARAMETER. Even though it asks for upwards and match
// case, the history, current text, bytes, direction and case must all stay as they were.
TEST(FindState, ARefusedHexTextChangesNothing) {
  FIND_INFO_BLOCK info;
  ASSERT_EQ(ApplyFindRequest(info, Request("0a", kFindDataHex)), PS_SUCCESS);
  for (const char* text : {"   ", "zz"}) {
    EXPECT_EQ(ApplyFindRequest(info, Request(text, kFindDataHex, kFindUp, true)), PS_INVALID_PARAMETER) << text;
    EXPECT_EQ(info.History, std::vector<std::string>{"0a"});
    EXPECT_EQ(CurrentFindText(info), "0a");
    EXPECT_EQ(info.SearchBytes, std::vector<BYTE>{0x0A});
    EXPECT_EQ(info.Direction, kFindDown);
    EXPECT_EQ(info.MatchCase, 0);
  }
  EXPECT_EQ(ApplyFindRequest(info, Request("   ", kFindDataAscii)), PS_SUCCESS) << "spaces are a text to look for";
}

}  // namespace
