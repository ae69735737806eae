/*
 * Turns a dissected field into display filter text. GetFieldValue gives the field's key and bytes.
 * A protocol key, or a bytes, hardware or IPv6 field with nothing captured, gives just the key
 * name. Any other field gives "key == value": text is quoted and escaped, bytes are written as
 * colon-separated hex, times are quoted, and other types use AppendFieldValueText. JoinFilterTexts
 * then joins that test with the current filter.
 */
#include "engine/filter/field_filter_text.h"

#include <cstdio>

#include "engine/dissection/field_value.h"

namespace {

void AppendQuoted(const FieldValue& value, std::string& out) {
  out += '"';
  for (size_t i = 0; i < value.length; ++i) {
    auto c = static_cast<unsigned char>(value.bytes[i]);
    // Quotes and backslashes get a backslash; control bytes become \xNN, so tab becomes \x09.
    // Bytes from 0x80 up are copied unchanged.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

void AppendHexPairs(const FieldValue& value, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < value.length; ++i) {
    // Two hex digits per byte with colons between them: 0x0A, 0xFF gives "0a:ff".
    if (i != 0) out += ':';
    out += kDigits[value.bytes[i] >> 4];
    out += kDigits[value.bytes[i] & 0x0F];
  }
}

// True when the text holds anything but spaces and tabs; a blank current filter is treated as
// absent.
bool Stands(const std::string& text) { return text.find_first_not_of(" \t") != std::string::npos; }

}  // namespace

std::string FieldFilterText(const ZV_PACKET_FIELD_NODE* node, const BYTE* frame, DWORD frameLength) {
  FieldValue value = GetFieldValue(node, frame, frameLength);
  if (value.key == nullptr) return {};
  std::string text = value.key->Key;
  DWORD type = value.key->Type;
  if (type == ZV_FIELD_PROTOCOL) return text;
  if ((type == ZV_FIELD_BYTES || type == ZV_FIELD_HARDWARE || type == ZV_FIELD_IPV6) && value.length == 0) {
    return text;  // nothing of it was captured: its presence is all there is to test
  }
  text += " == ";
  switch (type) {
    case ZV_FIELD_TEXT: AppendQuoted(value, text); break;
    case ZV_FIELD_BYTES: AppendHexPairs(value, text); break;
    case ZV_FIELD_TIME:
      text += '"';
      AppendFieldValueText(value, text);
      text += '"';
      break;
    default: AppendFieldValueText(value, text); break;
  }
  return text;
}

std::string JoinFilterTexts(const std::string& current, const std::string& selected, FilterJoin join) {
  bool negated = join == FilterJoin::kNot || join == FilterJoin::kAndNot || join == FilterJoin::kOrNot;
  // kNot always drops the current filter, as kReplace does.
  if (join == FilterJoin::kReplace || join == FilterJoin::kNot || !Stands(current)) {
    return negated ? "!(" + selected + ")" : selected;
  }
  const char* joiner = join == FilterJoin::kAnd || join == FilterJoin::kAndNot ? " && " : " || ";
  return "(" + current + ")" + joiner + (negated ? "!(" : "(") + selected + ")";
}
