// Helpers for tests that run packets through the decoders: frames, packet records, the
// summary and the field tree flattened into rows that compare as text.
#pragma once

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/field_nodes.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/packets/packet.h"
#include "engine/profiles/packet_classification.h"
#include "sdk/zvsdk.h"

namespace zv::test {

using Bytes = std::vector<BYTE>;

// Drops the packet's reference through PsDereferencePacket, so a PacketPtr releases it on scope
// exit.
struct PacketDeleter {
  void operator()(ZV_CATPURE_DATA_PACKET* packet) const { PsDereferencePacket(packet); }
};
using PacketPtr = std::unique_ptr<ZV_CATPURE_DATA_PACKET, PacketDeleter>;

// Sets the medium only when creation succeeded; otherwise the returned pointer is null.
inline PacketPtr MakePacket(const Bytes& frame, DWORD medium = ZV_MEDIUM_802_3) {
  PacketPtr packet(PsCreateSendPacket(nullptr, frame.data(), static_cast<DWORD>(frame.size())));
  if (packet) packet->Header.MediumType = medium;
  return packet;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline const Bytes kBroadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline const Bytes kStationA = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
inline const Bytes kStationB = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};

// destination, source, type/length (network order), payload.
inline Bytes EthernetFrame(const Bytes& destination, const Bytes& source, WORD typeLength, const Bytes& payload) {
  // High byte first: 0x0806 becomes 08 06.
  return Concat({destination, source, {static_cast<BYTE>(typeLength >> 8), static_cast<BYTE>(typeLength)}, payload});
}

// Returns null when the name is not registered.
inline PROTOCOL_HANDLE FindHandle(const char* name) {
  PROTOCOL_HANDLE handle = nullptr;
  return PsFindProtocol(&handle, name) == PS_SUCCESS ? handle : nullptr;
}

inline std::vector<std::string> PathNames(const PROTOCOL_HANDLE* path, size_t count) {
  std::vector<std::string> names;
  // Null handles in a path show as "(empty)" instead of being dereferenced.
  for (size_t i = 0; i < count; ++i) names.push_back(path[i] == nullptr ? "(empty)" : path[i]->ProtocolName);
  return names;
}

struct SummaryResult {
  int status;
  std::unique_ptr<ZV_PACKET_SUMMARY> record;
  std::vector<std::string> path;
  std::vector<DWORD> offsets;
};

inline SummaryResult Summarize(const Bytes& frame, DWORD medium = ZV_MEDIUM_802_3) {
  // make_unique value-initialises the record, so PathCount starts at 0 before the call fills it.
  SummaryResult result{0, std::make_unique<ZV_PACKET_SUMMARY>(), {}, {}};
  PacketPtr packet = MakePacket(frame, medium);
  result.status = PsGetPacketSummary(packet.get(), result.record.get());
  const ZV_PACKET_SUMMARY& summary = *result.record;
  result.path = PathNames(summary.PathHandles, summary.PathCount);
  // Only the first PathCount entries are copied; the path names and offsets line up index by
  // index.
  result.offsets.assign(summary.PathOffsets, summary.PathOffsets + summary.PathCount);
  return result;
}

// One node of a field tree: its depth below the first level, texts and extent.
struct FieldRow {
  int depth;
  std::string protocol;  // FieldProtocol
  std::string name;      // FieldName
  std::string text;      // FieldText
  DWORD bitOffset;
  DWORD bitLength;
  std::string owner;  // name of the owning protocol handle

  // Defaulted equality compares every field; with operator<< gtest can print the rows that differ.
  bool operator==(const FieldRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FieldRow& row) {
  return out << "{" << row.depth << ", \"" << row.protocol << "\", \"" << row.name << "\", \"" << row.text << "\", "
             << row.bitOffset << ", " << row.bitLength << ", " << row.owner << "}";
}

inline void FlattenNodes(const ZV_PACKET_FIELD_NODE* node, int depth, std::vector<FieldRow>& rows) {
  // Walks siblings through Next and descends into FirstChild at depth + 1, so rows come out in
  // pre-order.
  for (; node != nullptr; node = node->Next) {
    rows.push_back(FieldRow{depth, node->FieldProtocol.Data, node->FieldName.Data, node->FieldText.Data,
                            node->BitOffset, node->BitLength,
                            node->Protocol == nullptr ? "" : node->Protocol->ProtocolName});
    FlattenNodes(node->FirstChild, depth + 1, rows);
  }
}

struct TreeResult {
  int status;
  std::vector<FieldRow> rows;
  std::vector<std::string> topTexts;  // the first level: one line per protocol
};

inline TreeResult FieldTree(const Bytes& frame, DWORD medium = ZV_MEDIUM_802_3) {
  TreeResult result{0, {}, {}};
  PacketPtr packet = MakePacket(frame, medium);
  ZV_PACKET_FIELD_NODE* first = nullptr;
  result.status = PsGetPacketFieldTree(packet.get(), &first);
  FlattenNodes(first, 0, result.rows);
  for (const ZV_PACKET_FIELD_NODE* top = first; top != nullptr; top = top->Next) {
    result.topTexts.push_back(top->FieldText.Data);
  }
  // Freed only after every FieldText and name has been copied into std::string, because the rows
  // must not point into freed nodes.
  if (first != nullptr) PsFreeFieldNodes(first, 1, 1);
  return result;
}

// The rows of one protocol's layer (top node and fields), picked by FieldProtocol.
inline std::vector<FieldRow> LayerRows(const std::vector<FieldRow>& rows, const std::string& fieldProtocol) {
  std::vector<FieldRow> layer;
  for (const FieldRow& row : rows) {
    // Keeps the original order, so the top node comes before its fields.
    if (row.protocol == fieldProtocol) layer.push_back(row);
  }
  return layer;
}

}  // namespace zv::test
