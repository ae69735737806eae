#include "engine/profiles/packet_classification.h"

#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/analysis_steps.h"
#include "engine/profiles/protocol_enable.h"
#include "engine/profiles/rule_tree.h"

namespace {

// Steps of the capture-time pass that need the root context: the decoders' address
// tables, the rule tree, then the summary when one is wanted.
int DecideOnDecodedPacket(PROTOCOL_HANDLE root, void* rootContext, PACKET_ANALYST_CONTEXT& context,
                          ZV_PACKET_SUMMARY* summary) {
  DWORD used = 0;
  if (root->QueryHandler(rootContext, PA_QUERY_FILTER_PACKET, nullptr, 0, nullptr, 0, &used) == PS_PACKET_DROPPED) {
    return PS_PACKET_DROPPED;
  }
  if (MatchRuleTree(context.Packet, &context) == PS_PACKET_DROPPED) return PS_PACKET_DROPPED;
  if (summary == nullptr) return PS_SUCCESS;
  int status = QuerySummary(root, rootContext, *summary);
  ++context.Packet->FillCounter;
  return status;
}

// A frame its root decoder cannot take (too short for any header, say) is still a frame of
// the capture: the rule tree judges it by its bytes and an empty protocol path, and when
// kept it is unknown (no colour, no summary), so that every frame keeps its number.
int KeepUndecodable(ZV_CATPURE_DATA_PACKET* packet, PACKET_ANALYST_CONTEXT& context, int status) {
  if (MatchRuleTree(packet, &context) == PS_PACKET_DROPPED) return PS_PACKET_DROPPED;
  packet->Color = 0;
  packet->FillCounter = 0;
  return status;
}

}  // namespace

int PsClassifyPacket(ZV_CATPURE_DATA_PACKET* packet, PACKET_ANALYST_CONTEXT* context, bool wantSummary,
                     ZV_PACKET_SUMMARY* summary) {
  PROTOCOL_HANDLE root = PsGetRootProtocol(packet);
  if (root == nullptr) return PS_PACKET_DROPPED;
  ScratchAnalysis scratch;
  PACKET_ANALYST_CONTEXT& analysis = context != nullptr ? *context : scratch.Record();
  void* rootContext = nullptr;
  int analysed = PsAnalyzePacket(root, nullptr, nullptr, packet, &rootContext, &analysis);
  if (analysed == PS_PACKET_DROPPED) return PS_PACKET_DROPPED;  // a decoder's address table
  if (analysed != PS_SUCCESS) return KeepUndecodable(packet, analysis, analysed);
  if (summary != nullptr) ClearSummary(*summary, wantSummary);
  int result = DecideOnDecodedPacket(root, rootContext, analysis, wantSummary ? summary : nullptr);
  root->FreeContextHandler(rootContext);
  if (result == PS_PACKET_DROPPED) return PS_PACKET_DROPPED;
  // Every packet that would be kept passes the enable check, also one whose summary
  // failed: whether a packet is kept must not depend on whether its row was visible.
  const DWORD count = static_cast<DWORD>(analysis.PathProtocols.size());
  if (CheckProtocolEnable(packet, analysis.PathProtocols.data(), count) == 1) return PS_PACKET_DROPPED;
  if (result != PS_SUCCESS) {
    packet->Color = 0;
    packet->FillCounter = 0;
    return result;
  }
  PsGetPacketColor(&packet->Color, analysis.PathProtocols.data(), count);
  return PS_SUCCESS;
}
