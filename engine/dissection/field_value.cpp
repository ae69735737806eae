/*
 * Reads a keyed node's value where it lies, in the frame or in the node's own text, and prints it
 * the way field exports show it, choosing both the source and the format by the key's type.
 */
#include "engine/dissection/field_value.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "engine/dissection/field_keys.h"
#include "engine/packets/packet_time_text.h"

namespace {

// The whole bytes of the node's extent that lie within the frame.
void FrameBytes(const ZV_PACKET_FIELD_NODE* node, const BYTE* frame, DWORD frameLength, FieldValue& value) {
  // Takes the whole bytes the extent touches: BitOffset 12 and BitLength 20 give start 1 and end
  // 4, so bytes 1 to 3; with a 3-byte frame the length is clipped to 2. A zero length at a byte
  // boundary makes end equal start and yields no bytes.
  DWORD start = node->BitOffset / 8;
  DWORD end = (node->BitOffset + node->BitLength + 7) / 8;
  if (frame == nullptr || start >= frameLength || end <= start) return;
  value.bytes = frame + start;
  value.length = std::min(end, frameLength) - start;
}

void TextBytes(const ZV_PACKET_FIELD_NODE* node, const ZV_FIELD_NODE_KEY& stored, FieldValue& value) {
  const bufferPtr<char>& text = node->FieldText;
  if (text.Data == nullptr) return;
  size_t available = strnlen(text.Data, text.Size);
  // The value's place is clipped to the text's NUL: with text "abcdef", offset 4 and length 5
  // yield "ef".
  if (stored.TextOffset >= available) return;
  value.bytes = reinterpret_cast<const BYTE*>(text.Data) + stored.TextOffset;
  value.length = std::min<size_t>(stored.TextLength, available - stored.TextOffset);
}

void AppendHex(const BYTE* bytes, size_t length, const char* separator, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < length; ++i) {
    if (i != 0) out += separator;
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
}

void AppendAddress(int family, const BYTE* bytes, std::string& out) {
  char text[INET6_ADDRSTRLEN] = {};
  if (inet_ntop(family, bytes, text, sizeof text) != nullptr) out += text;
}

}  // namespace

FieldValue GetFieldValue(const ZV_PACKET_FIELD_NODE* node, const BYTE* frame, DWORD frameLength) {
  ZV_FIELD_NODE_KEY stored = PsGetFieldNodeKey(node);
  FieldValue value;
  value.key = stored.Key;
  if (stored.Key == nullptr) return value;
  value.number = stored.Number;
  switch (stored.Key->Type) {
    case ZV_FIELD_HARDWARE:
    case ZV_FIELD_IPV6:
    case ZV_FIELD_BYTES: FrameBytes(node, frame, frameLength, value); break;
    case ZV_FIELD_TEXT: TextBytes(node, stored, value); break;
    default: break;
  }
  return value;
}

void AppendFieldValueText(const FieldValue& value, std::string& out) {
  if (value.key == nullptr) return;
  switch (value.key->Type) {
    case ZV_FIELD_UNSIGNED: out += std::to_string(value.number); break;
    case ZV_FIELD_IPV4: {
      // The number holds the address with its first octet in the top byte: 0x0A000001 prints
      // 10.0.0.1.
      BYTE address[4] = {static_cast<BYTE>(value.number >> 24), static_cast<BYTE>(value.number >> 16),
                         static_cast<BYTE>(value.number >> 8), static_cast<BYTE>(value.number)};
      AppendAddress(AF_INET, address, out);
      break;
    }
    case ZV_FIELD_HARDWARE: AppendHex(value.bytes, value.length, ":", out); break;
    case ZV_FIELD_IPV6:
      // An extent cut short by the frame's end prints nothing rather than a partial address.
      if (value.length == 16) AppendAddress(AF_INET6, value.bytes, out);
      break;
    case ZV_FIELD_BYTES: AppendHex(value.bytes, value.length, "", out); break;
    case ZV_FIELD_TEXT: out.append(reinterpret_cast<const char*>(value.bytes), value.length); break;
    case ZV_FIELD_TIME: {
      char text[kPacketTimeTextSize];
      // The low 32 bits fill the first FILETIME half and the high 32 bits the second;
      // FormatPacketTime's result is taken as the number of characters to append.
      FILETIME time{static_cast<DWORD>(value.number), static_cast<DWORD>(value.number >> 32)};
      out.append(text, static_cast<size_t>(FormatPacketTime(time, text)));
      break;
    }
    default: break;
  }
}
