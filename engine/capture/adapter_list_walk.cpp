/*
 * Parses the driver's adapter list into ZV_ADAPTER_INFO records. WalkAdapterList reads each
 * entry's three strings with ReadListString, which also gives the offset where the next slot
 * starts. It converts each string from UTF-16 with Utf16ToUtf8 and AppendUtf8 and copies it into
 * the fixed text fields.
 */
#include "engine/capture/adapter_list_walk.h"

#include <optional>
#include <string>

#include "sdk/text_copy.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Encodes one code point as UTF-8 in one to four bytes, chosen by range; for example 0xE9 becomes
// C3 A9 (0xC0 | 3, then 0x80 | 0x29).
void AppendUtf8(std::string& out, char32_t value) {
  if (value < 0x80) {
    out.push_back(static_cast<char>(value));
  } else if (value < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (value >> 6)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else if (value < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (value >> 12)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (value >> 18)));
    out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  }
}

std::string Utf16ToUtf8(const std::u16string& units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t unit = units[i];
    // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. Any surrogate left unpaired becomes U+FFFD.
    bool high = unit >= 0xD800 && unit <= 0xDBFF;
    bool lowNext = i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
    if (high && lowNext) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00));
    } else {
      AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
  }
  return out;
}

// The string at `offset`, and the offset of the slot after it; nullopt when the string
// has no NUL before the end of the list.
struct ListString {
  std::u16string text;
  size_t next;
};

std::optional<ListString> ReadListString(const BYTE* list, size_t size, size_t offset) {
  ListString string{{}, 0};
  // Units are read little-endian, two bytes at a time, so an odd byte at the end of the list is
  // never read.
  for (size_t at = offset; at + 1 < size; at += 2) {
    char16_t unit = static_cast<char16_t>(list[at] | list[at + 1] << 8);
    if (unit == 0) {
      // The slot takes four bytes per character including the NUL, so "AB" at offset 0 ends its
      // slot at 12.
      string.next = offset + 4 * (string.text.size() + 1);
      return string;
    }
    string.text.push_back(unit);
  }
  return std::nullopt;
}

}  // namespace

int WalkAdapterList(const BYTE* list, size_t size, std::vector<ZV_ADAPTER_INFO>& adapters) {
  size_t offset = 0;
  for (;;) {
    if (offset + 2 > size) return PS_SUCCESS;  // the buffer ends where an entry would start
    std::optional<ListString> description = ReadListString(list, size, offset);
    // An empty first string whose NUL was found ends the list with success. A first string with no
    // NUL before the end of the list is a failure.
    if (!description || description->text.empty()) return description ? PS_SUCCESS : PS_ENUMERATE_ADAPTERS_FAILED;
    std::optional<ListString> driver = ReadListString(list, size, description->next);
    if (!driver || driver->text.empty()) return PS_ENUMERATE_ADAPTERS_FAILED;
    std::optional<ListString> device = ReadListString(list, size, driver->next);
    if (!device || device->text.empty()) return PS_ENUMERATE_ADAPTERS_FAILED;
    ZV_ADAPTER_INFO info{};
    CopyTextField(info.AdapterDescription, Utf16ToUtf8(description->text));
    CopyTextField(info.AdapterDriverName, Utf16ToUtf8(driver->text));
    CopyTextField(info.AdapterDeviceName, Utf16ToUtf8(device->text));
    adapters.push_back(info);
    offset = device->next;
  }
}
