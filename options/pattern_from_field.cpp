/*
 * Builds the data pattern that "Set Data" takes from a decoded field. PatternFromPacket counts the
 * offset from the frame's first byte. PatternFromProtocol reruns PsGetPacketSummary and counts
 * from the first byte of the field's protocol on the packet's path. Both fetch the field's bytes
 * through FieldBytes, which rounds the bit extent out to whole bytes and cuts it at the captured
 * length.
 */
#include "options/pattern_from_field.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/dissection/analysis_pass.h"

namespace {

// The bytes of the field's extent, cut at the end of the frame.
std::vector<BYTE> FieldBytes(const ZV_CATPURE_DATA_PACKET& packet, DWORD bitOffset, DWORD bitLength) {
  DWORD captured = packet.Header.CapturedLength;
  DWORD first = bitOffset / 8;
  // Partial bits round up for the length and down for the start. For example, bitOffset 20 with
  // bitLength 12 starts at byte 2 and takes 2 bytes.
  DWORD length = bitLength / 8 + (bitLength % 8 != 0 ? 1 : 0);
  if (first >= captured) return {};
  // The count is cut at the captured length. For example, with 60 bytes captured, first 58 and
  // length 4 give 2 bytes.
  DWORD count = std::min(length, captured - first);
  return std::vector<BYTE>(packet.Frame + first, packet.Frame + first + count);
}

std::string FieldTextOf(const ZV_PACKET_FIELD_NODE& field) {
  const bufferPtr<char>& text = field.FieldText;
  if (text.Data == nullptr) return {};
  // strnlen stops at Size, so text without a terminator stays bounded.
  return std::string(text.Data, strnlen(text.Data, text.Size));
}

}  // namespace

DataPatternChoice PatternFromPacket(const ZV_CATPURE_DATA_PACKET& packet, DWORD bitOffset, DWORD bitLength) {
  DataPatternChoice choice;
  choice.offset = bitOffset / 8;
  choice.bytes = FieldBytes(packet, bitOffset, bitLength);
  char text[80];
  std::snprintf(text, sizeof text, "From Packet, offset = %u, Length %zu", choice.offset, choice.bytes.size());
  choice.description = text;
  return choice;
}

bool PatternFromProtocol(ZV_CATPURE_DATA_PACKET& packet, const ZV_PACKET_FIELD_NODE& field, DataPatternChoice* choice) {
  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();
  if (field.Protocol == nullptr || PsGetPacketSummary(&packet, summary.get()) != PS_SUCCESS) return false;
  // PathCount is capped at the array size before PathHandles and PathOffsets are indexed.
  DWORD count = std::min<DWORD>(summary->PathCount, ZV_MAX_PATH_ENTRIES);
  DWORD first = field.BitOffset / 8;
  for (DWORD i = 0; i < count; ++i) {
    if (summary->PathHandles[i] != field.Protocol) continue;
    // Only the first occurrence of the protocol on the path counts, and a field starting before it
    // gives false. For example, bit offset 320 (byte 40) in a protocol starting at byte 34 gives
    // offset 6.
    if (first < summary->PathOffsets[i]) return false;
    choice->offset = first - summary->PathOffsets[i];
    choice->bytes = FieldBytes(packet, field.BitOffset, field.BitLength);
    choice->protocol = field.Protocol;
    const char* name = field.Protocol->ProtocolName;
    // The name is bounded by its array size in case it fills the array without a terminator.
    std::string protocolName(name, strnlen(name, sizeof field.Protocol->ProtocolName));
    choice->description = "(" + protocolName + ")--" + FieldTextOf(field);
    return true;
  }
  return false;
}
