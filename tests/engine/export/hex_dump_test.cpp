// The hex dump text: line layout, padding of the last line, the character column and
// the optional leading blank line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/export/hex_dump.h"

namespace {

// Splits on "\r\n" and records a failure if text remains after the last line end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "every line ends with \\r\\n";
  return lines;
}

}  // namespace

// The second line holds four bytes and is padded so its characters line up with the full line's
// character column.
TEST(HexDump, TwentyByteFrameGivesAFullLineAndAPaddedOne) {
  std::vector<BYTE> frame(20);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<BYTE>(0x41 + i);
  // 0x80 is outside printable ASCII, so it shows as '.' in the character column.
  frame[17] = 0x80;
  std::string text = FormatHexDump(frame.data(), frame.size(), false);
  EXPECT_EQ(text,
            "0000: 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50     ABCDEFGHIJKLMNOP\r\n"
            "0010: 51 80 53 54                                         Q.ST\r\n");
  // A full line is 6 offset characters, 48 for sixteen "XX " groups, 4 spaces and 16 characters:
  // 74, or 76 with the line end.
  for (const std::string& line : Lines(text)) EXPECT_LE(line.size() + 2, 76u);
  // Four bytes take 12 hex characters, and padding brings the body to 52.
  EXPECT_EQ(Lines(text)[1].find("Q.ST"), 6u + 52u) << "characters start at column 52 of the body";
}

TEST(HexDump, CharacterColumnShowsOnlyPrintableAscii) {
  struct Case {
    BYTE value;
    char shown;
  };
  // Only 0x20 to 0x7E appear as themselves; control bytes, 0x7F and every byte from 0x80 up show
  // as '.'.
  const Case cases[] = {{0x00, '.'}, {0x0A, '.'}, {0x1F, '.'}, {0x20, ' '}, {0x41, 'A'}, {0x7E, '~'},
                        {0x7F, '.'}, {0x80, '.'}, {0xC3, '.'}, {0xFF, '.'}};
  for (const Case& c : cases) {
    std::string text = FormatHexDump(&c.value, 1, false);
    // One byte gives the 6-character offset, the body padded to 52, one character and the line
    // end: 61.
    ASSERT_EQ(text.size(), 6u + 52u + 1u + 2u);
    EXPECT_EQ(text[6 + 52], c.shown) << "byte " << int(c.value);
  }
}

TEST(HexDump, LeadingBlankLineAndEmptyFrames) {
  const BYTE bytes[16] = {};
  std::string full = FormatHexDump(bytes, sizeof bytes, true);
  EXPECT_EQ(full.substr(0, 2), "\r\n");
  std::vector<std::string> lines = Lines(full);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1].size() + 2, 76u) << "a full line is 76 characters with its line end";
  EXPECT_EQ(FormatHexDump(bytes, 0, false), "");
  // An empty frame gives no lines at all, only the requested blank line.
  EXPECT_EQ(FormatHexDump(bytes, 0, true), "\r\n");
}

TEST(HexDump, OffsetsCountInSixteensInHex) {
  // 273 bytes make 17 full lines and one line of a single byte.
  std::vector<BYTE> frame(16 * 17 + 1, 0x2E);
  std::vector<std::string> lines = Lines(FormatHexDump(frame.data(), frame.size(), false));
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[10].substr(0, 6), "00A0: ");
  EXPECT_EQ(lines[17].substr(0, 6), "0110: ");
  for (const std::string& line : lines) EXPECT_LE(line.size() + 2, 76u);
}
