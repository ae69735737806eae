/*
 * Gives each link type that has no decoder a fallback protocol, created on first request and kept
 * in a lock-guarded map keyed by link type. Its analyse handler finds its own protocol from the
 * medium of the frame under analysis, adds a path entry and keeps the frame length in a small
 * context. The query handler answers summary and field-tree queries from that context and the
 * start offset passed in.
 */
#include "engine/dissection/link_type_data.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "engine/dissection/analysis_host.h"
#include "engine/dissection/field_nodes.h"
#include "engine/dissection/protocol_registry.h"
#include "platform/driver/link_type_medium.h"
#include "sdk/text_copy.h"

namespace {

// The per-frame context made by AnalyzeData and deleted by FreeData; self and length are all the
// queries need.
struct LinkDataContext {
  ZV_CONTEXT_HEAD head;  // never a child: the frame ends here
  PROTOCOL_HANDLE self;
  DWORD length;
};

std::mutex& RecordsLock() {
  static std::mutex lock;
  return lock;
}

// Map entries are never erased, so each record, and the handle pointing into it, stays put once
// made.
std::map<DWORD, std::unique_ptr<ZV_PROTOCOL_RECORD>>& Records() {
  static std::map<DWORD, std::unique_ptr<ZV_PROTOCOL_RECORD>> records;
  return records;
}

// The data protocol of the frame being analysed, told by its medium.
PROTOCOL_HANDLE ProtocolOfCurrentFrame() {
  // Null when no analysis is running, it has no packet, or its medium maps to no link type.
  const PACKET_ANALYST_CONTEXT* analysis = CurrentAnalysis();
  DWORD linkType = 0;
  if (analysis == nullptr || analysis->Packet == nullptr ||
      !LinkTypeOfMedium(analysis->Packet->Header.MediumType, &linkType)) {
    return nullptr;
  }
  return LinkTypeDataProtocol(linkType);
}

int AnalyzeData(PROTOCOL_HANDLE, void*, const BYTE*, DWORD length, void** context) {
  if (context == nullptr) return PS_INVALID_PARAMETER;
  *context = nullptr;
  PROTOCOL_HANDLE self = ProtocolOfCurrentFrame();
  if (self == nullptr) return PS_FAILURE;
  // The handle passed in is ignored; the protocol comes from the current frame's medium. The
  // context is made before the path entry, so running out of memory adds no entry.
  auto* own = new (std::nothrow) LinkDataContext{{nullptr, nullptr}, self, length};
  if (own == nullptr) return PS_INSUFFICIENT_MEMORY;
  const int status = PsAddProtocolPath(self, length);
  if (status != PS_SUCCESS) {
    delete own;
    return status;
  }
  *context = own;
  return PS_SUCCESS;
}

int FreeData(void* context) {
  delete static_cast<LinkDataContext*>(context);
  return PS_SUCCESS;
}

DWORD StartOffset(const void* in, DWORD inLength) {
  DWORD start = 0;
  // A query input at least a DWORD long carries the layer's start offset, and memcpy copes with an
  // unaligned input; anything shorter means offset 0.
  if (in != nullptr && inLength >= sizeof start) std::memcpy(&start, in, sizeof start);
  return start;
}

// Link type names are short ("IEEE802_11_RADIOTAP" is among the longest): the bound keeps
// the whole line inside any summary text.
void FrameText(char* text, size_t size, const LinkDataContext& data) {
  std::snprintf(text, size, "Frame of link type %.64s, %u bytes", data.self->ProtocolName, data.length);
}

int AnswerSummary(const LinkDataContext& data, DWORD start, void* out, DWORD outLength, DWORD* used) {
  if (out == nullptr || outLength < sizeof(ZV_PACKET_SUMMARY)) return PS_BUFFER_TOO_SMALL;
  auto& summary = *static_cast<ZV_PACKET_SUMMARY*>(out);
  CopyTextField(summary.Protocol, data.self->ProtocolName);
  FrameText(summary.Summary, sizeof summary.Summary, data);
  // When the path list is already full, the summary keeps its text but gains no entry for this
  // layer.
  if (summary.PathCount < ZV_MAX_PATH_ENTRIES) {
    summary.PathHandles[summary.PathCount] = data.self;
    summary.PathOffsets[summary.PathCount] = start;
    ++summary.PathCount;
  }
  if (used != nullptr) *used = sizeof summary;
  return PS_SUCCESS;
}

ZV_PACKET_FIELD_NODE* DataNode(const LinkDataContext& data, DWORD start, const char* name) {
  ZV_PACKET_FIELD_NODE* node = nullptr;
  if (PsAllocateProtocolFieldNode(data.self, &node) != PS_SUCCESS) return nullptr;
  // Both nodes span the same bits: start 14 and length 100 give BitOffset 112 and BitLength 800.
  node->BitOffset = start * 8;
  node->BitLength = data.length * 8;
  CopyTextField(node->FieldProtocol.Data, node->FieldProtocol.Size, data.self->ProtocolName);
  CopyTextField(node->FieldName.Data, node->FieldName.Size, name);
  return node;
}

int AnswerFieldTree(const LinkDataContext& data, DWORD start, void* out, DWORD outLength, DWORD* used) {
  if (out == nullptr || outLength < sizeof(ZV_PACKET_FIELD_NODE*)) return PS_INVALID_PARAMETER;
  auto** first = static_cast<ZV_PACKET_FIELD_NODE**>(out);
  *first = nullptr;
  ZV_PACKET_FIELD_NODE* top = DataNode(data, start, data.self->ProtocolName);
  ZV_PACKET_FIELD_NODE* bytes = top != nullptr ? DataNode(data, start, "Data") : nullptr;
  if (bytes == nullptr) {
    // Only top exists here, with no children or siblings yet, so freeing it with both flags frees
    // just that node.
    if (top != nullptr) PsFreeFieldNodes(top, 1, 1);
    return PS_INSUFFICIENT_MEMORY;
  }
  FrameText(top->FieldText.Data, top->FieldText.Size, data);
  std::snprintf(bytes->FieldText.Data, bytes->FieldText.Size, "Data (%u bytes)", data.length);
  top->FirstChild = bytes;
  *first = top;
  if (used != nullptr) *used = sizeof top;
  return PS_SUCCESS;
}

int QueryData(void* context, DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength, DWORD* used) {
  const auto* data = static_cast<const LinkDataContext*>(context);
  // Protocol-level queries made through QueryProtocol pass no context, so all of them are
  // unsupported here.
  if (data == nullptr) return PS_UNSUPPORTED_QUERY;
  switch (code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(*data, StartOffset(in, inLength), out, outLength, used);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(*data, StartOffset(in, inLength), out, outLength, used);
    // Accepted without any test.
    case PA_QUERY_FILTER_PACKET: return PS_SUCCESS;
    default: return PS_UNSUPPORTED_QUERY;
  }
}

std::unique_ptr<ZV_PROTOCOL_RECORD> MakeRecord(DWORD linkType) {
  auto record = std::unique_ptr<ZV_PROTOCOL_RECORD>(new (std::nothrow) ZV_PROTOCOL_RECORD{});
  if (record == nullptr) return nullptr;
  PROTOCOL_ANALYST_CHARACTERISTICS& characteristics = record->Characteristics;
  CopyTextField(characteristics.ProtocolName, LinkTypeName(linkType));
  characteristics.MajorVersion = 1;
  // Version 1.1 keeps the record from being treated as a 1.0 one; its Description stays null from
  // the zeroed record, so the display name falls back to the link type name.
  characteristics.MinorVersion = 1;
  characteristics.AnalyzeHandler = AnalyzeData;
  characteristics.FreeContextHandler = FreeData;
  characteristics.QueryHandler = QueryData;
  record->RegistryIndex = kOutsideRegistry;
  return record;
}

}  // namespace

PROTOCOL_HANDLE LinkTypeDataProtocol(DWORD linkType) {
  if (linkType > kLargestLinkType) return nullptr;
  std::lock_guard<std::mutex> hold(RecordsLock());
  std::unique_ptr<ZV_PROTOCOL_RECORD>& record = Records()[linkType];
  // operator[] inserts an empty entry first; if MakeRecord fails the entry stays empty and the
  // next call tries again.
  if (record == nullptr) record = MakeRecord(linkType);
  return record == nullptr ? nullptr : &record->Characteristics;
}
