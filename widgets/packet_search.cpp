/*
 * Builds the byte pattern for a find, tests packet bytes for it, and walks list positions in the
 * find direction, stopping at the first match.
 */
#include "widgets/packet_search.h"

#include <algorithm>

namespace {

BYTE AsciiLower(BYTE c) { return c >= 'A' && c <= 'Z' ? static_cast<BYTE>(c - 'A' + 'a') : c; }

}  // namespace

std::vector<BYTE> SearchPattern(const FIND_INFO_BLOCK& info) {
  if (info.Kind == kFindDataHex) return info.SearchBytes;
  const std::string& text = CurrentFindText(info);
  std::vector<BYTE> pattern(text.begin(), text.end());
  // Only ASCII A to Z change; ContainsPattern lowers the data the same way when match case is off.
  if (info.MatchCase == 0) std::transform(pattern.begin(), pattern.end(), pattern.begin(), AsciiLower);
  return pattern;
}

bool ContainsPattern(const BYTE* data, size_t length, const std::vector<BYTE>& pattern, bool matchCase) {
  if (pattern.empty() || pattern.size() > length) return false;
  auto same = [matchCase](BYTE a, BYTE b) { return matchCase ? a == b : AsciiLower(a) == AsciiLower(b); };
  const BYTE* end = data + length;
  return std::search(data, end, pattern.begin(), pattern.end(), same) != end;
}

std::optional<size_t> SearchPacketList(size_t count, int64_t start, DWORD direction, const PacketMatcher& matches) {
  if (start < 0 || static_cast<uint64_t>(start) >= count) return std::nullopt;
  if (direction == kFindUp) {
    // Starts one past start and decrements inside the test, so start is checked first and 0 last
    // without unsigned wraparound: start 2 visits 2, 1, 0.
    for (size_t position = static_cast<size_t>(start) + 1; position-- > 0;) {
      if (matches(position)) return position;
    }
    return std::nullopt;
  }
  // All ignores start apart from the range check above.
  for (size_t position = direction == kFindAll ? 0 : static_cast<size_t>(start); position < count; ++position) {
    if (matches(position)) return position;
  }
  return std::nullopt;
}
