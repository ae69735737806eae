/*
 * Runs one analysis of a packet and serves queries on the result. PsGetRootProtocol picks the root
 * decoder by the packet's medium. PsAnalyzePacket runs its AnalyzeHandler with the analysis record
 * installed in the thread's slot. Callers then query the root context for a summary or field tree
 * and release it with FreeContextHandler. The colour functions read TextColor and MarkSubProtocols
 * from the protocol registry records.
 */
#include "engine/dissection/analysis_pass.h"

#include <cstring>

#include "engine/dissection/analysis_host.h"
#include "engine/dissection/analysis_steps.h"
#include "engine/dissection/link_type_data.h"
#include "engine/dissection/medium_roots.h"
#include "engine/dissection/protocol_registry.h"
#include "platform/driver/link_type_medium.h"

namespace {

// Only the Set bytes of the address groups are cleared, so readers must check them before trusting
// the address fields. Clearing the vectors keeps their capacity.
void ResetContext(PACKET_ANALYST_CONTEXT& context, ZV_CATPURE_DATA_PACKET* packet) {
  context.Packet = packet;
  context.Flags = 0;
  context.Offset = 0;
  context.PathProtocols.clear();
  context.PathOffsets.clear();
  context.LinkAddressesSet = 0;
  context.LinkAddressesMissing = 0;
  context.NetworkAddressesSet = 0;
  context.PortsSet = 0;
  context.Spare = 0;
}

}  // namespace

void ClearSummary(ZV_PACKET_SUMMARY& summary, bool clearPathBlocks) {
  // Only the first character of each text is zeroed.
  summary.Source[0] = '\0';
  summary.Destination[0] = '\0';
  summary.Summary[0] = '\0';
  summary.Protocol[0] = '\0';
  summary.PathCount = 0;
  if (clearPathBlocks) {
    std::memset(summary.PathHandles, 0, sizeof summary.PathHandles);
    std::memset(summary.PathOffsets, 0, sizeof summary.PathOffsets);
  }
}

int QuerySummary(PROTOCOL_HANDLE root, void* rootContext, ZV_PACKET_SUMMARY& summary) {
  DWORD used = 0;
  // The used-length output is discarded.
  return root->QueryHandler(rootContext, PA_QUERY_SUMMARY, nullptr, 0, &summary, sizeof summary, &used);
}

PROTOCOL_HANDLE PsGetRootProtocol(const ZV_CATPURE_DATA_PACKET* packet) {
  if (packet == nullptr) return nullptr;
  const DWORD medium = packet->Header.MediumType;
  // The lookup by name runs on every call, so a root registered later is still found.
  const char* name = RootProtocolName(medium);
  PROTOCOL_HANDLE root = nullptr;
  if (name != nullptr && PsFindProtocol(&root, name) == PS_SUCCESS) return root;
  DWORD linkType = 0;
  return LinkTypeOfMedium(medium, &linkType) ? LinkTypeDataProtocol(linkType) : nullptr;
}

int PsAnalyzePacket(PROTOCOL_HANDLE root, PROTOCOL_HANDLE parent, void* parentContext,
                    ZV_CATPURE_DATA_PACKET* packet, void** rootContext, PACKET_ANALYST_CONTEXT* context) {
  if (root == nullptr || packet == nullptr || rootContext == nullptr) return PS_INVALID_PARAMETER;
  *rootContext = nullptr;
  ScratchAnalysis scratch;
  // A private record is used when the caller supplies none.
  PACKET_ANALYST_CONTEXT& analysis = context != nullptr ? *context : scratch.Record();
  ResetContext(analysis, packet);
  int status;
  {
    // The scoped guard keeps the record current only while AnalyzeHandler runs; its destructor
    // restores the previous slot even if the handler throws.
    AnalysisSlotGuard slot(&analysis);
    status = root->AnalyzeHandler(parent, parentContext, packet->Frame, packet->Header.CapturedLength, rootContext);
  }
  if (status != PS_SUCCESS) {
    *rootContext = nullptr;
    return status;
  }
  // A flags value of 1 marks the packet dropped. Its context is freed here, so the caller has
  // nothing to free.
  if (analysis.Flags == 1) {
    root->FreeContextHandler(*rootContext);
    *rootContext = nullptr;
    return PS_PACKET_DROPPED;
  }
  return PS_SUCCESS;
}

int PsGetPacketSummary(ZV_CATPURE_DATA_PACKET* packet, ZV_PACKET_SUMMARY* summary) {
  if (summary == nullptr) return PS_INVALID_PARAMETER;
  // Cleared before anything else, so any failure leaves an empty summary.
  ClearSummary(*summary, true);
  PROTOCOL_HANDLE root = PsGetRootProtocol(packet);
  if (root == nullptr) return PS_FAILURE;
  void* rootContext = nullptr;
  int status = PsAnalyzePacket(root, nullptr, nullptr, packet, &rootContext, nullptr);
  if (status != PS_SUCCESS) return status;
  status = QuerySummary(root, rootContext, *summary);
  // The context is freed whether or not the query succeeded.
  root->FreeContextHandler(rootContext);
  return status;
}

namespace {

// The field tree query with the plain start offset, or with a request record when there are flags.
int GetFieldTree(ZV_CATPURE_DATA_PACKET* packet, DWORD flags, ZV_PACKET_FIELD_NODE** firstNode) {
  if (firstNode == nullptr) return PS_INVALID_PARAMETER;
  *firstNode = nullptr;
  PROTOCOL_HANDLE root = PsGetRootProtocol(packet);
  if (root == nullptr) return PS_FAILURE;
  void* rootContext = nullptr;
  int status = PsAnalyzePacket(root, nullptr, nullptr, packet, &rootContext, nullptr);
  if (status != PS_SUCCESS) return status;
  ZV_FIELD_TREE_REQUEST request{0, flags};
  // Without flags only the StartOffset field's bytes are sent, which is the plain form decoders
  // expect. With flags, the whole request record is sent.
  DWORD inLength = flags != 0 ? sizeof request : sizeof request.StartOffset;
  DWORD used = 0;
  // The output buffer is the caller's pointer itself, and the decoder stores the address of the
  // first node there.
  status = root->QueryHandler(rootContext, PA_QUERY_FIELD_TREE, &request, inLength, firstNode, sizeof *firstNode,
                              &used);
  root->FreeContextHandler(rootContext);
  return status;
}

}  // namespace

int PsGetPacketFieldTree(ZV_CATPURE_DATA_PACKET* packet, ZV_PACKET_FIELD_NODE** firstNode) {
  return GetFieldTree(packet, 0, firstNode);
}

int PsGetPacketKeyTree(ZV_CATPURE_DATA_PACKET* packet, ZV_PACKET_FIELD_NODE** firstNode) {
  return GetFieldTree(packet, ZV_FIELD_TREE_KEYS_ONLY, firstNode);
}

int PsGetPacketColor(DWORD* colour, const PROTOCOL_HANDLE* path, DWORD count) {
  if (colour == nullptr) return PS_INVALID_PARAMETER;
  *colour = 0;
  // A null path or a count of 0 leaves the colour at 0.
  for (DWORD i = 0; path != nullptr && i < count; ++i) {
    if (path[i] == nullptr) continue;
    const ZV_PROTOCOL_ATTRIBUTE& attributes = ProtocolRecord(path[i])->Attributes;
    *colour = attributes.TextColor;
    // Each non-null entry overwrites the colour, and the loop stops at the first entry with
    // MarkSubProtocols, after taking its colour. For a path of Eth, IP (marked) and TCP, the
    // result is IP's colour.
    if (attributes.MarkSubProtocols == 1) break;
  }
  return PS_SUCCESS;
}

int PsGetProtocolColor(PROTOCOL_HANDLE protocol, DWORD* colour) {
  if (colour == nullptr) return PS_INVALID_PARAMETER;
  *colour = protocol == nullptr ? 0 : ProtocolRecord(protocol)->Attributes.TextColor;
  return PS_SUCCESS;
}
