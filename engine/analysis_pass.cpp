/*
 * Runs a captured packet through the protocol decoders and turns the result into a keep-or-drop
 * decision, a summary row, a field tree or a colour. The root protocol comes from the packet's
 * medium; PsAnalyzePacket resets an analysis record, makes it current with AnalysisSlotGuard while
 * the root's AnalyzeHandler runs, and hands back a root context. Each caller here that gets
 * PS_SUCCESS from it frees that context with the root's FreeContextHandler after its queries.
 * PsClassifyPacket chains the decoder filter, the rule tree, the summary, the protocol-enable
 * check and the colour; the summary and field-tree calls analyse the packet again each time.
 */
#include "engine/analysis_pass.h"

#include <cstring>

#include "engine/analysis_host.h"
#include "engine/protocol_enable.h"
#include "engine/protocol_registry.h"
#include "engine/rule_tree.h"

namespace {

// 802.3 and WAN both start at ETHERNET; a medium not listed has no root, which makes classifying
// drop the packet and the summary and tree calls fail.
const char* RootProtocolName(DWORD medium) {
  switch (medium) {
    case ZV_MEDIUM_802_3:
    case ZV_MEDIUM_WAN: return "ETHERNET";
    case ZV_MEDIUM_CONNECTION_IP: return "IP";
    case ZV_MEDIUM_CONNECTION_TCP: return "TCP";
    case ZV_MEDIUM_CONNECTION_UDP: return "UDP";
    default: return nullptr;
  }
}

// clear() keeps the path arrays' room, which is what makes reusing the thread's spare record
// cheap.
void ResetContext(PACKET_ANALYST_CONTEXT& context, ZV_CATPURE_DATA_PACKET* packet) {
  context.Packet = packet;
  context.Flags = 0;
  context.Offset = 0;
  context.PathProtocols.clear();
  context.PathOffsets.clear();
  context.LinkAddressesSet = 0;
  context.NetworkAddressesSet = 0;
  context.PortsSet = 0;
  context.Spare = 0;
}

// The analysis record of a caller that keeps none: this thread's spare record, whose path
// arrays keep their room from one packet to the next, or a fresh one while the spare is
// in use further up the stack.
class ScratchAnalysis {
 public:
  // Only the outermost ScratchAnalysis on a thread takes the spare; one built while it is held
  // uses own_, so a nested analysis never overwrites the record of the one above it.
  ScratchAnalysis() : borrowed_(!spareInUse_) {
    if (borrowed_) spareInUse_ = true;
  }
  ~ScratchAnalysis() {
    if (borrowed_) spareInUse_ = false;
  }
  ScratchAnalysis(const ScratchAnalysis&) = delete;
  ScratchAnalysis& operator=(const ScratchAnalysis&) = delete;
  PACKET_ANALYST_CONTEXT& Record() { return borrowed_ ? spare_ : own_; }

 private:
  static thread_local PACKET_ANALYST_CONTEXT spare_;
  static thread_local bool spareInUse_;
  bool borrowed_;
  PACKET_ANALYST_CONTEXT own_;
};

thread_local PACKET_ANALYST_CONTEXT ScratchAnalysis::spare_;
thread_local bool ScratchAnalysis::spareInUse_ = false;

// With clearPathBlocks false the path handle and offset arrays keep what they held; only the texts
// and PathCount are reset.
void ClearSummary(ZV_PACKET_SUMMARY& summary, bool clearPathBlocks) {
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
  return root->QueryHandler(rootContext, PA_QUERY_SUMMARY, nullptr, 0, &summary, sizeof summary, &used);
}

// Steps of the capture-time pass that need the root context: the decoders' address
// tables, the rule tree, then the summary when one is wanted.
int DecideOnDecodedPacket(PROTOCOL_HANDLE root, void* rootContext, PACKET_ANALYST_CONTEXT& context,
                          ZV_PACKET_SUMMARY* summary) {
  DWORD used = 0;
  // A packet the decoder filter drops never reaches the rule tree, and the summary is filled only
  // for packets both keep.
  if (root->QueryHandler(rootContext, PA_QUERY_FILTER_PACKET, nullptr, 0, nullptr, 0, &used) == PS_PACKET_DROPPED) {
    return PS_PACKET_DROPPED;
  }
  if (MatchRuleTree(context.Packet, &context) == PS_PACKET_DROPPED) return PS_PACKET_DROPPED;
  if (summary == nullptr) return PS_SUCCESS;
  int status = QuerySummary(root, rootContext, *summary);
  // FillCounter goes up once per summary query, whether or not the query succeeded.
  ++context.Packet->FillCounter;
  return status;
}

}  // namespace

PROTOCOL_HANDLE PsGetRootProtocol(const ZV_CATPURE_DATA_PACKET* packet) {
  if (packet == nullptr) return nullptr;
  const char* name = RootProtocolName(packet->Header.MediumType);
  PROTOCOL_HANDLE root = nullptr;
  if (name == nullptr || PsFindProtocol(&root, name) != PS_SUCCESS) return nullptr;
  return root;
}

int PsAnalyzePacket(PROTOCOL_HANDLE root, PROTOCOL_HANDLE parent, void* parentContext,
                    ZV_CATPURE_DATA_PACKET* packet, void** rootContext, PACKET_ANALYST_CONTEXT* context) {
  if (root == nullptr || packet == nullptr || rootContext == nullptr) return PS_INVALID_PARAMETER;
  *rootContext = nullptr;
  ScratchAnalysis scratch;
  // A caller's record is used as given; otherwise the scratch one, so the path is still collected
  // for this call.
  PACKET_ANALYST_CONTEXT& analysis = context != nullptr ? *context : scratch.Record();
  ResetContext(analysis, packet);
  int status;
  {
    // The guard lives only for the AnalyzeHandler call.
    AnalysisSlotGuard slot(&analysis);
    status = root->AnalyzeHandler(parent, parentContext, packet->Frame, packet->Header.CapturedLength, rootContext);
  }
  if (status != PS_SUCCESS) {
    *rootContext = nullptr;
    return status;
  }
  // A Flags value of 1 left on the record after analysis means drop: the context is freed here and
  // the caller gets PS_PACKET_DROPPED with a null context.
  if (analysis.Flags == 1) {
    root->FreeContextHandler(*rootContext);
    *rootContext = nullptr;
    return PS_PACKET_DROPPED;
  }
  return PS_SUCCESS;
}

int PsClassifyPacket(ZV_CATPURE_DATA_PACKET* packet, PACKET_ANALYST_CONTEXT* context, bool wantSummary,
                     ZV_PACKET_SUMMARY* summary) {
  PROTOCOL_HANDLE root = PsGetRootProtocol(packet);
  if (root == nullptr) return PS_PACKET_DROPPED;
  ScratchAnalysis scratch;
  PACKET_ANALYST_CONTEXT& analysis = context != nullptr ? *context : scratch.Record();
  void* rootContext = nullptr;
  // Any analysis failure, not only a drop, counts as dropped here.
  if (PsAnalyzePacket(root, nullptr, nullptr, packet, &rootContext, &analysis) != PS_SUCCESS) {
    return PS_PACKET_DROPPED;
  }
  // The summary's texts are cleared even when no summary is wanted; its path arrays only when one
  // is.
  if (summary != nullptr) ClearSummary(*summary, wantSummary);
  int result = DecideOnDecodedPacket(root, rootContext, analysis, wantSummary ? summary : nullptr);
  root->FreeContextHandler(rootContext);
  if (result == PS_PACKET_DROPPED) return PS_PACKET_DROPPED;
  // Every packet that would be kept passes the enable check, also one whose summary
  // failed: whether a packet is kept must not depend on whether its row was visible.
  const DWORD count = static_cast<DWORD>(analysis.PathProtocols.size());
  if (CheckProtocolEnable(packet, analysis.PathProtocols.data(), count) == 1) return PS_PACKET_DROPPED;
  // A kept packet whose summary query failed gets colour 0 and a zero FillCounter, and the
  // summary's status is returned instead of PS_SUCCESS.
  if (result != PS_SUCCESS) {
    packet->Color = 0;
    packet->FillCounter = 0;
    return result;
  }
  PsGetPacketColor(&packet->Color, analysis.PathProtocols.data(), count);
  return PS_SUCCESS;
}

int PsGetPacketSummary(ZV_CATPURE_DATA_PACKET* packet, ZV_PACKET_SUMMARY* summary) {
  if (summary == nullptr) return PS_INVALID_PARAMETER;
  // Cleared first so a failing call leaves an empty summary rather than stale text.
  ClearSummary(*summary, true);
  PROTOCOL_HANDLE root = PsGetRootProtocol(packet);
  if (root == nullptr) return PS_FAILURE;
  void* rootContext = nullptr;
  int status = PsAnalyzePacket(root, nullptr, nullptr, packet, &rootContext, nullptr);
  if (status != PS_SUCCESS) return status;
  status = QuerySummary(root, rootContext, *summary);
  root->FreeContextHandler(rootContext);
  return status;
}

int PsGetPacketFieldTree(ZV_CATPURE_DATA_PACKET* packet, ZV_PACKET_FIELD_NODE** firstNode) {
  if (firstNode == nullptr) return PS_INVALID_PARAMETER;
  *firstNode = nullptr;
  PROTOCOL_HANDLE root = PsGetRootProtocol(packet);
  if (root == nullptr) return PS_FAILURE;
  void* rootContext = nullptr;
  int status = PsAnalyzePacket(root, nullptr, nullptr, packet, &rootContext, nullptr);
  if (status != PS_SUCCESS) return status;
  DWORD start = 0;
  DWORD used = 0;
  // start = 0 goes in as the query's input; the tree's first node comes back in *firstNode.
  status = root->QueryHandler(rootContext, PA_QUERY_FIELD_TREE, &start, sizeof start, firstNode, sizeof *firstNode,
                              &used);
  root->FreeContextHandler(rootContext);
  return status;
}

// The last non-null protocol sets the colour unless one with MarkSubProtocols equal to 1 comes
// first, which ends the walk with its own colour: ETHERNET, a marked IP, then TCP gives the colour
// of IP. A null path or a count of 0 gives 0.
int PsGetPacketColor(DWORD* colour, const PROTOCOL_HANDLE* path, DWORD count) {
  if (colour == nullptr) return PS_INVALID_PARAMETER;
  *colour = 0;
  for (DWORD i = 0; path != nullptr && i < count; ++i) {
    if (path[i] == nullptr) continue;
    const ZV_PROTOCOL_ATTRIBUTE& attributes = ProtocolRecord(path[i])->Attributes;
    *colour = attributes.TextColor;
    if (attributes.MarkSubProtocols == 1) break;
  }
  return PS_SUCCESS;
}

int PsGetProtocolColor(PROTOCOL_HANDLE protocol, DWORD* colour) {
  if (colour == nullptr) return PS_INVALID_PARAMETER;
  *colour = protocol == nullptr ? 0 : ProtocolRecord(protocol)->Attributes.TextColor;
  return PS_SUCCESS;
}
