/*
 * Encodes the adapter list. Each adapter contributes three slots (description, driver name, device
 * name); each slot is the string's UTF-16LE units plus a NUL, written twice. One NUL unit closes
 * the list. Strings arrive as UTF-8 and are decoded leniently, giving one U+FFFD per bad sequence.
 */
#include "platform/driver/adapter_list_format.h"

namespace zv::driver {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of a UTF-8 sequence from its lead byte; 0 for a byte that cannot lead.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are excluded because they can only start overlong two-byte forms; 0xF5 and above
  // would lead past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Decodes one character at text[*pos] and advances past it.
char32_t DecodeCharacter(std::string_view text, size_t* pos) {
  auto lead = static_cast<unsigned char>(text[*pos]);
  size_t length = SequenceLength(lead);
  // A truncated sequence consumes only its lead byte, so the bytes after it are decoded afresh.
  if (length == 0 || *pos + length > text.size()) {
    ++*pos;
    return kReplacement;
  }
  // Keeps only the lead's payload bits: for length 3, 0xFF >> 4 = 0x0F keeps the low four bits.
  char32_t value = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(text[*pos + i]);
    if ((next & 0xC0) != 0x80) {
      *pos += i;
      return kReplacement;
    }
    value = (value << 6) | (next & 0x3F);
  }
  *pos += length;
  // Two-byte overlongs are already ruled out by the lead-byte range, so only lengths 3 and 4 are
  // checked here.
  bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  return overlong || surrogate || value > 0x10FFFF ? kReplacement : value;
}

void AppendUnit(std::vector<uint8_t>& out, char16_t unit) {
  out.push_back(static_cast<uint8_t>(unit & 0xFF));
  out.push_back(static_cast<uint8_t>(unit >> 8));
}

void AppendSlot(std::vector<uint8_t>& out, const std::string& text) {
  std::u16string units = Utf8ToUtf16(text);
  for (int copy = 0; copy < 2; ++copy) {
    // An embedded NUL becomes '?' so it cannot end the string early or, at the start of an entry,
    // end the list.
    for (char16_t unit : units) AppendUnit(out, unit == 0 ? u'?' : unit);
    AppendUnit(out, 0);
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string units;
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t value = DecodeCharacter(text, &pos);
    // Example: U+1F600 - 0x10000 = 0xF600; the high unit is 0xD800 + 0x3D = 0xD83D and the low
    // unit is 0xDC00 + 0x200 = 0xDE00.
    if (value >= 0x10000) {
      value -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(value));
    }
  }
  return units;
}

std::vector<uint8_t> EncodeAdapterList(const std::vector<AdapterFacts>& adapters) {
  std::vector<uint8_t> out;
  for (const AdapterFacts& adapter : adapters) {
    AppendSlot(out, adapter.description);
    AppendSlot(out, adapter.driverName);
    AppendSlot(out, adapter.deviceName);
  }
  // The terminating NUL unit is written even for an empty list, giving two bytes.
  AppendUnit(out, 0);
  return out;
}

}  // namespace zv::driver
