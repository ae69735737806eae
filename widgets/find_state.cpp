/*
 * Keeps the program's single find state: the history of searched texts, the current index into it,
 * and the settings and parsed bytes of the last search. A request from the find dialog is checked
 * first (hexadecimal text must parse) and only then written into the shared block, so a refused
 * request leaves the block as it was.
 */
#include "widgets/find_state.h"

#include <algorithm>

#include "platform/hex_digits.h"

namespace {

// The lowest byte of a token of hexadecimal digits; false for any other character.
bool ReadHexToken(std::string_view token, BYTE& value) {
  unsigned lowest = 0;
  for (char c : token) {
    const int digit = zv::platform::HexDigitValue(c);
    if (digit < 0) return false;
    // Only the last two digits survive the mask: "1FF" goes 0x1, 0x1F, 0xFF.
    lowest = ((lowest << 4) | static_cast<unsigned>(digit)) & 0xFF;
  }
  value = static_cast<BYTE>(lowest);
  return true;
}

bool IsHexSeparator(char c) { return c == ' ' || c == '\t'; }

}  // namespace

FIND_INFO_BLOCK& FindInfo() {
  // A function-local static, so it is built on first use and every caller shares the same block.
  static FIND_INFO_BLOCK info;
  return info;
}

bool HasCurrentText(const FIND_INFO_BLOCK& info) {
  return info.CurrentText >= 0 && static_cast<size_t>(info.CurrentText) < info.History.size();
}

const std::string& CurrentFindText(const FIND_INFO_BLOCK& info) {
  // Gives callers a reference that stays valid when there is no current text.
  static const std::string none;
  return HasCurrentText(info) ? info.History[static_cast<size_t>(info.CurrentText)] : none;
}

bool ParseHexBytes(std::string_view text, std::vector<BYTE>& bytes) {
  std::vector<BYTE> parsed;
  size_t position = 0;
  while (position < text.size()) {
    if (IsHexSeparator(text[position])) {
      ++position;
      continue;
    }
    size_t end = position;
    while (end < text.size() && !IsHexSeparator(text[end])) ++end;
    BYTE value = 0;
    // The token is never empty here, because separators are skipped before a token starts.
    if (!ReadHexToken(text.substr(position, end - position), value)) return false;
    parsed.push_back(value);
    position = end;
  }
  if (parsed.empty()) return false;
  // The caller's vector is written only on success, so a failed parse leaves it untouched.
  bytes = std::move(parsed);
  return true;
}

int ApplyFindRequest(FIND_INFO_BLOCK& info, const FindRequest& request) {
  std::vector<BYTE> hexBytes;
  // The hex text is parsed before anything else is touched, so a refused request leaves the
  // history and the settings as they were.
  if (request.Kind == kFindDataHex && !ParseHexBytes(request.Text, hexBytes)) return PS_INVALID_PARAMETER;
  auto known = std::find(info.History.begin(), info.History.end(), request.Text);
  // Texts are matched exactly, so each distinct text is stored once and a repeated one just
  // becomes current again.
  if (known == info.History.end()) known = info.History.insert(info.History.end(), request.Text);
  info.CurrentText = static_cast<int>(known - info.History.begin());
  // Other kinds leave SearchBytes holding the bytes of the last hexadecimal search.
  if (request.Kind == kFindDataHex) info.SearchBytes = std::move(hexBytes);
  info.Kind = request.Kind;
  info.Direction = request.Direction;
  info.MatchCase = request.MatchCase ? 1 : 0;
  return PS_SUCCESS;
}
