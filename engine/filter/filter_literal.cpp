/*
 * Turns the words and quoted texts of a display filter into FilterLiteral values, choosing the
 * reading by the compared field's type in ParseLiteral. Numbers, IPv4 addresses and times fill
 * number and last, and last equals number except for ranges in a set. IPv6, hardware addresses,
 * byte strings and texts fill bytes, and address prefixes set prefixBits. Parsers report failure
 * with nullopt rather than throwing, so the caller can show LiteralExpectation for the type.
 */
#include "engine/filter/filter_literal.h"

#include <arpa/inet.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/time_utils.h"

namespace {

// The whole text must be consumed, so 12ab, a bare 0x and the empty text give nothing. A 0x text
// of exactly two characters falls to decimal, which stops at the x.
std::optional<uint64_t> ParseNumber(const std::string& text) {
  if (text == "true") return 1;
  if (text == "false") return 0;
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* first = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  uint64_t value = 0;
  auto [stop, error] = std::from_chars(first, end, value, hex ? 16 : 10);
  if (error != std::errc() || stop != end || first == end) return std::nullopt;
  return value;
}

std::optional<FilterLiteral> ParseUnsigned(const std::string& text, bool inSet) {
  // Only inside a set is '..' a range: 8000..8080 gives number 8000 and last 8080. Outside a set
  // the dots stay in the text and ParseNumber rejects them. A reversed range such as 8080..8000 is
  // rejected.
  size_t range = inSet ? text.find("..") : std::string::npos;
  auto first = ParseNumber(text.substr(0, range));
  auto last = range == std::string::npos ? first : ParseNumber(text.substr(range + 2));
  if (!first || !last || *last < *first) return std::nullopt;
  FilterLiteral literal;
  literal.number = *first;
  literal.last = *last;
  return literal;
}

// "a/n": the address part and the prefix length, n at most `bits`; `bits` without "/n".
std::optional<std::pair<std::string, unsigned>> SplitPrefix(const std::string& text, unsigned bits) {
  size_t slash = text.find('/');
  if (slash == std::string::npos) return std::make_pair(text, bits);
  auto prefix = ParseNumber(text.substr(slash + 1));
  // The length may not exceed the address width. An 'x' after the slash rules out a hex length
  // such as /0x18, which ParseNumber would otherwise accept.
  if (!prefix || *prefix > bits || text.find('x', slash) != std::string::npos) return std::nullopt;
  return std::make_pair(text.substr(0, slash), static_cast<unsigned>(*prefix));
}

std::optional<FilterLiteral> ParseIpv4(const std::string& text) {
  auto parts = SplitPrefix(text, 32);
  in_addr address{};
  if (!parts || inet_pton(AF_INET, parts->first.c_str(), &address) != 1) return std::nullopt;
  FilterLiteral literal;
  // Kept in host order so that Compare can mask and order it as a plain integer.
  literal.number = ntohl(address.s_addr);
  literal.last = literal.number;
  literal.prefixBits = parts->second;
  return literal;
}

std::optional<FilterLiteral> ParseIpv6(const std::string& text) {
  auto parts = SplitPrefix(text, 128);
  BYTE address[16] = {};
  if (!parts || inet_pton(AF_INET6, parts->first.c_str(), address) != 1) return std::nullopt;
  FilterLiteral literal;
  literal.bytes.assign(address, address + sizeof address);
  literal.prefixBits = parts->second;
  return literal;
}

// "YYYY-MM-DD HH:MM:SS" with an optional fraction of a second, UTC.
std::optional<FilterLiteral> ParseTime(const std::string& text) {
  std::tm calendar{};
  int fractionStart = 0;
  int parsed = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &calendar.tm_year, &calendar.tm_mon,
                           &calendar.tm_mday, &calendar.tm_hour, &calendar.tm_min, &calendar.tm_sec, &fractionStart);
  // The year and month are checked before tm's 1900 and 0-based offsets are applied.
  if (parsed != 6 || calendar.tm_year < 1601 || calendar.tm_mon < 1 || calendar.tm_mon > 12) return std::nullopt;
  calendar.tm_year -= 1900;
  calendar.tm_mon -= 1;
  uint32_t nanoseconds = 0;
  // Each fraction digit is worth a tenth of the one before, starting at 100000000 ns. For example,
  // .25 gives 2*100000000 + 5*10000000 = 250000000 ns. Digits after the ninth add nothing, because
  // scale has reached 0.
  uint32_t scale = 100000000;
  const char* fraction = text.c_str() + fractionStart;
  if (*fraction == '.') {
    for (++fraction; std::isdigit(static_cast<unsigned char>(*fraction)) != 0; ++fraction, scale /= 10) {
      nanoseconds += static_cast<uint32_t>(*fraction - '0') * scale;
    }
  }
  // Any trailing text other than a fraction makes the time invalid.
  if (*fraction != 0) return std::nullopt;
  FilterLiteral literal;
  // The result is compared directly with the packet header's FILETIME count read by FrameValue.
  literal.number = zv::platform::FileTimeFromUnix(timegm(&calendar), nanoseconds);
  literal.last = literal.number;
  return literal;
}

FilterLiteral TextLiteral(const std::string& text) {
  FilterLiteral literal;
  literal.bytes.assign(text.begin(), text.end());
  return literal;
}

}  // namespace

std::optional<std::vector<BYTE>> ParseHexBytes(const std::string& text) {
  std::vector<BYTE> bytes;
  size_t at = 0;
  while (at < text.size()) {
    // Each byte needs two hex digits, so an odd digit count or a text such as 1:2 fails.
    if (at + 1 >= text.size() || std::isxdigit(static_cast<unsigned char>(text[at])) == 0 ||
        std::isxdigit(static_cast<unsigned char>(text[at + 1])) == 0) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<BYTE>(std::stoi(text.substr(at, 2), nullptr, 16)));
    at += 2;
    // One separator may follow each pair, and separators may be mixed. A separator at the very end
    // is rejected.
    if (at < text.size() && (text[at] == ':' || text[at] == '-' || text[at] == '.')) {
      if (++at == text.size()) return std::nullopt;
    }
  }
  // An empty text gives nothing rather than an empty byte string.
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

std::optional<FilterLiteral> ParseLiteral(DWORD type, const std::string& value, bool quoted, bool inSet) {
  // Quoted text is refused for numbers, addresses and hardware addresses. A time reads the same
  // whether quoted or not, and bytes read a quoted text as its raw characters.
  switch (type) {
    case ZV_FIELD_UNSIGNED: return quoted ? std::nullopt : ParseUnsigned(value, inSet);
    case ZV_FIELD_IPV4: return quoted ? std::nullopt : ParseIpv4(value);
    case ZV_FIELD_IPV6: return quoted ? std::nullopt : ParseIpv6(value);
    case ZV_FIELD_TIME: return ParseTime(value);
    case ZV_FIELD_HARDWARE: {
      auto bytes = quoted ? std::nullopt : ParseHexBytes(value);
      // A hardware address must be exactly six bytes.
      if (!bytes || bytes->size() != 6) return std::nullopt;
      FilterLiteral literal;
      literal.bytes = *bytes;
      return literal;
    }
    case ZV_FIELD_BYTES: {
      if (quoted) return TextLiteral(value);
      auto bytes = ParseHexBytes(value);
      if (!bytes) return std::nullopt;
      FilterLiteral literal;
      literal.bytes = *bytes;
      return literal;
    }
    case ZV_FIELD_TEXT: return TextLiteral(value);
    default: return std::nullopt;
  }
}

const char* LiteralExpectation(DWORD type) {
  switch (type) {
    case ZV_FIELD_UNSIGNED: return "a number (decimal or 0x hex)";
    case ZV_FIELD_IPV4: return "an IPv4 address (a.b.c.d or a.b.c.d/n)";
    case ZV_FIELD_IPV6: return "an IPv6 address (with an optional /n)";
    case ZV_FIELD_TIME: return "a time in quotes (\"YYYY-MM-DD HH:MM:SS\", UTC)";
    case ZV_FIELD_HARDWARE: return "a hardware address (six hex pairs such as 00:11:22:33:44:55)";
    case ZV_FIELD_BYTES: return "bytes (hex pairs such as 16:03:01) or a quoted text";
    case ZV_FIELD_TEXT: return "a text";
    default: return "a value";
  }
}
