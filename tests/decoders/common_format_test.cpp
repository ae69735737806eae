// The framework's own formatting of the common conversions, with vsnprintf as the oracle:
// the same bytes in the buffer (past the NUL too) and the same full length, at every
// buffer size from one byte up, and vsnprintf's result for everything it leaves alone.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/common_format.h"
#include "sdk/decoder_text.h"

using namespace zv::decoder;

namespace {

// Checks FormatCommonConversions against vsnprintf as the oracle, then checks FormatText,
// IpAddressText, HardwareAddressText and CopyPlainText. Ours and Oracle each fill a kBufferSize
// stack buffer with 'Z', format into its first size bytes, and return all of it, so bytes written
// past the NUL are compared too. ExpectSameAsVsnprintf first asks Oracle for the full length, then
// runs both at each chosen size. kBufferSize must be at least every size passed in, including 256
// and the 280-byte text.
constexpr size_t kBufferSize = 300;

// handled is set only by Ours, so it stays false for Oracle. length is the length the whole text
// needs, not the count of bytes that fit.
struct Outcome {
  bool handled = false;
  size_t length = 0;
  std::string bytes;  // the whole buffer
};

// The format attribute makes the compiler check each call's arguments against its literal format:
// parameter 2 is the format and the variable arguments start at 3.
Outcome Ours(size_t size, const char* format, ...) __attribute__((format(printf, 2, 3)));
Outcome Ours(size_t size, const char* format, ...) {
  char buffer[kBufferSize];
  // The 'Z' fill shows any byte written beyond where vsnprintf stops, and any place where the NUL
  // is missing.
  std::memset(buffer, 'Z', sizeof buffer);
  Outcome outcome;
  va_list arguments;
  va_start(arguments, format);
  // The formatter reports through its return value whether it took the format. The text's full
  // length comes back through the last argument.
  outcome.handled = FormatCommonConversions(buffer, size, format, arguments, &outcome.length);
  va_end(arguments);
  // All kBufferSize bytes are kept, whatever size was passed, so the tail past the NUL is compared
  // as well.
  outcome.bytes.assign(buffer, sizeof buffer);
  return outcome;
}

Outcome Oracle(size_t size, const char* format, ...) __attribute__((format(printf, 2, 3)));
Outcome Oracle(size_t size, const char* format, ...) {
  char buffer[kBufferSize];
  std::memset(buffer, 'Z', sizeof buffer);
  Outcome outcome;
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf returns the length the whole text needs, whatever the size. ExpectSameAsVsnprintf
  // relies on this when it calls Oracle at kBufferSize to learn the full length.
  outcome.length = static_cast<size_t>(std::vsnprintf(buffer, size, format, arguments));
  va_end(arguments);
  outcome.bytes.assign(buffer, sizeof buffer);
  return outcome;
}

// Both formatters at buffer sizes 1 to the whole text plus two, and 256.
template <typename... Arguments>
void ExpectSameAsVsnprintf(const char* format, Arguments... arguments) {
  // For example, "%04x" with 0xFF gives "00ff", so full is 4.
  size_t full = Oracle(kBufferSize, format, arguments...).length;
  std::vector<size_t> sizes = {256};
  // Sizes run from 1 to two past the full length, which covers every cut point, the exact fit and
  // one spare byte. For "%04x" with 0xFF that is 256 and then 1 to 6. The kBufferSize bound keeps
  // long results, such as "%s%s" at 560 bytes, inside the buffer. Size 0 is never tried.
  for (size_t size = 1; size <= full + 2 && size <= kBufferSize; ++size) sizes.push_back(size);
  for (size_t size : sizes) {
    Outcome ours = Ours(size, format, arguments...);
    Outcome oracle = Oracle(size, format, arguments...);
    // ASSERT ends the test at the first size whose format was not handled, since comparing the
    // buffers would mean nothing then.
    ASSERT_TRUE(ours.handled) << format;
    EXPECT_EQ(ours.length, oracle.length) << format << " in " << size;
    EXPECT_EQ(ours.bytes, oracle.bytes) << format << " in " << size;
  }
}

}  // namespace

TEST(CommonConversions, UnsignedNumbersInDecimalAndHexWithWidthsAndPadding) {
  // "%0-8u|" sets both flags, where printf's '-' wins and pads on the right with spaces. The bar
  // after left-aligned formats makes the trailing padding visible.
  const char* formats[] = {"%u", "%x", "%X", "%02X", "%04x", "%08X", "%03X", "%0u", "%1u", "%12u", "%-6X|",
                           "%-08x|", "%0-8u|", "[%10x]"};
  // The values reach each hex digit-count boundary and both sides of the top bit.
  const unsigned values[] = {0, 1, 9, 10, 15, 16, 0xFF, 0x100, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  for (const char* format : formats) {
    for (unsigned value : values) ExpectSameAsVsnprintf(format, value);
  }
}

TEST(CommonConversions, SignedNumbersKeepTheirSignBeforeTheZeros) {
  const char* formats[] = {"%d", "%i", "%5d", "%05d", "%-5d|", "%02d", "%012i", "%1d"};
  // INT_MIN and the negative values check that the sign comes before the zero padding, as "%05d"
  // with -42 gives "-0042".
  const int values[] = {0, 1, -1, 42, -42, 99999, -99999, INT_MAX, INT_MIN};
  for (const char* format : formats) {
    for (int value : values) ExpectSameAsVsnprintf(format, value);
  }
  // A DWORD above INT_MAX given to %d shows as negative, as printf shows it.
  ExpectSameAsVsnprintf("Length = %d", static_cast<int>(0xFFFFFFFFu));
}

TEST(CommonConversions, TextsAndCharactersPadWithSpacesOnly) {
  const char* formats[] = {"%s", "%8s", "%-8s|", "%05s", "<%s>", "%s%s"};
  const std::string longText(280, 'q');
  const char* texts[] = {"", "abc", "\xC3\xA9t\xC3\xA9", "exactly8", longText.c_str()};
  for (const char* format : formats) {
    // Each text is passed twice so that "%s%s" has a second argument. The formats with one %s
    // ignore the extra one. The 280-byte text with "%s%s" needs 560 bytes and is only ever cut.
    for (const char* text : texts) ExpectSameAsVsnprintf(format, text, text);
  }
  for (const char* format : {"%c", "%3c", "%-3c|", "%03c", "a%cb"}) {
    // %c converts its int to unsigned char, so 0x141 writes 0x41. A 0 writes a NUL byte inside the
    // text, and that byte still counts in the length.
    for (int c : {int{'x'}, int{' '}, 0, 0xE9, 0x141}) ExpectSameAsVsnprintf(format, c);
  }
}

TEST(CommonConversions, FormatsOfTheDecodersAndPercentSigns) {
  // These are format strings of the shape the decoders use, mixing handled conversions with
  // literal text.
  ExpectSameAsVsnprintf("TCP: src = %u, dst = %u, ack = 0X%08X %s", 16620u, 22u, 0x9E93D067u, "PSH ACK");
  ExpectSameAsVsnprintf("IP: ID = 0x%04X, Protocol = %s, Length = %u(0x%04X)", 0xBEEFu, "TCP", 1500u, 1500u);
  ExpectSameAsVsnprintf("%s:%u", "255.255.255.255", 65535u);
  ExpectSameAsVsnprintf("BPDU: S:Pri=0x%04X Port=0x%04X Cost=%u", 0x8000u, 0x8002u, 4u);
  // Each "%%" writes one '%', giving "100% of 7%".
  ExpectSameAsVsnprintf("100%% of %u%%", 7u);
  ExpectSameAsVsnprintf("%%");
  ExpectSameAsVsnprintf("no conversion at all");
  // An empty format has length 0 and writes only a NUL at byte 0.
  ExpectSameAsVsnprintf("");
}

TEST(CommonConversions, LeavesEverythingElseToVsnprintf) {
  // Each case below uses a precision, a length modifier, a '+' or '#' flag, a '*' width, a very
  // large width, %p, or a null %s. For every one of these the formatter must report false and
  // leave the work to vsnprintf.
  EXPECT_FALSE(Ours(64, "%.3f", 1.5).handled);
  EXPECT_FALSE(Ours(64, "%ld", 5L).handled);
  EXPECT_FALSE(Ours(64, "%hu", 5).handled);
  EXPECT_FALSE(Ours(64, "%+d", 5).handled);
  EXPECT_FALSE(Ours(64, "%#x", 5u).handled);
  EXPECT_FALSE(Ours(64, "%*d", 3, 5).handled);
  EXPECT_FALSE(Ours(64, "%.2s", "abc").handled);
  EXPECT_FALSE(Ours(64, "%99999u", 5u).handled);
  EXPECT_FALSE(Ours(64, "%p", static_cast<void*>(nullptr)).handled);
  // volatile keeps the null pointer from being a constant the compiler can see at the call.
  const char* volatile missing = nullptr;
  EXPECT_FALSE(Ours(64, "%s", missing).handled);

  // FormatText gives vsnprintf's text for those.
  char buffer[64];
  // Handled and unhandled conversions are mixed in one format. "%#06x" with 0x1F gives "0x001f"
  // because the width 6 includes the "0x" prefix.
  FormatText(buffer, sizeof buffer, "%u: %.3f %+d %#06x", 7u, 1.25, 3, 0x1Fu);
  EXPECT_STREQ(buffer, "7: 1.250 +3 0x001f");
}

TEST(CommonConversions, FormatTextCutsAtACharacterBoundaryAtTheTextSizes) {
  // A two-byte character whose lead byte lands on the last place of the buffer.
  for (size_t size : {size_t{256}, size_t{1024}}) {
    // head fills size-5 bytes, so with "123" the text reaches size-2. The é lead byte then falls
    // on size-2 and its continuation on size-1, where the NUL must go, so the whole character is
    // dropped.
    std::string head(size - 5, 'a');
    // The buffer is 8 bytes longer than the size given, and those bytes stay 'Z'.
    std::vector<char> buffer(size + 8, 'Z');
    FormatText(buffer.data(), size, "%s%u\xC3\xA9tail", head.c_str(), 123u);  // "é" at size-2..size-1
    EXPECT_EQ(std::string(buffer.data()), head + "123") << size;
    // head plus "1" is size-4 bytes, so € takes size-4 through size-2 and the NUL fits at size-1.
    FormatText(buffer.data(), size, "%s%u\xE2\x82\xAC", head.c_str(), 1u);  // "€" ends just before the NUL
    EXPECT_EQ(std::string(buffer.data()), head + "1\xE2\x82\xAC") << size;
    // "FFFFFFFF" is cut to its first four digits, which fill up to size-2 and leave size-1 for the
    // NUL.
    FormatText(buffer.data(), size, "%s%X", head.c_str(), 0xFFFFFFFFu);
    EXPECT_EQ(std::string(buffer.data()), head + "FFFF") << size;
  }
}

TEST(IpAddressText, EveryOctetValueInEveryPlace) {
  char expected[16];
  for (unsigned value = 0; value < 256; ++value) {
    for (unsigned shift : {0u, 8u, 16u, 24u}) {
      DWORD address = (value << shift) | (0x01020304u & ~(0xFFu << shift));
      // The expected text is built most significant byte first.
      std::snprintf(expected, sizeof expected, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                    (address >> 8) & 0xFF, address & 0xFF);
      ASSERT_STREQ(IpAddressText(address).c_str(), expected);
    }
  }
}

TEST(HardwareAddressText, EveryByteValueInEveryPlace) {
  // The 17 characters of six two-digit groups and five colons, plus the NUL, make 18.
  char expected[18];
  for (unsigned value = 0; value < 255; ++value) {  // 0xFF everywhere is the broadcast text
    for (size_t place = 0; place < 6; ++place) {
      BYTE address[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
      address[place] = static_cast<BYTE>(value);
      // The expected text uses upper-case hex with two digits for every byte.
      std::snprintf(expected, sizeof expected, "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1], address[2],
                    address[3], address[4], address[5]);
      ASSERT_STREQ(HardwareAddressText(address).c_str(), expected);
    }
  }
}

TEST(CopyPlainText, WritesWhatFormatTextWritesForPercentS) {
  // The texts of 255 and 256 bytes, and the multi-byte characters ending at byte 255 or 256, sit
  // on the boundary of the 256 size. For example, 254 'a' plus é puts é at bytes 254 and 255, but
  // only bytes 0 to 254 can hold text. "100% plain" goes through FormatText as an argument, so its
  // '%' is never read as a conversion.
  const std::string texts[] = {"",
                               "Ethernet",
                               "100% plain",
                               std::string(255, 'a'),
                               std::string(256, 'a'),
                               std::string(254, 'a') + "\xC3\xA9",
                               std::string(253, 'a') + "\xE2\x82\xAC",
                               std::string(254, 'a') + "\xE2\x82\xAC",
                               std::string(252, 'a') + "\xF0\x9F\x98\x80",
                               std::string(254, 'a') + "\x80\x80",    // stray continuation bytes
                               std::string(254, 'a') + "\xC3\xC3"};  // a lead byte without its continuation
  for (const std::string& text : texts) {
    for (size_t size : {size_t{1}, size_t{2}, size_t{8}, size_t{256}}) {
      // Both vectors carry 4 extra 'Z' bytes beyond size. Comparing the whole vectors also checks
      // that neither function writes past size.
      std::vector<char> expected(size + 4, 'Z');
      std::vector<char> copied(size + 4, 'Z');
      FormatText(expected.data(), size, "%s", text.c_str());
      CopyPlainText(copied.data(), size, text.c_str());
      EXPECT_EQ(copied, expected) << text.size() << " bytes into " << size;
    }
  }
}
