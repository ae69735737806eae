// Pieces of one analysis shared by the passes built on it: the analysis record of a
// caller that keeps none, and clearing and asking for a packet's summary.
#pragma once

#include "engine/dissection/analysis_context.h"
#include "sdk/zvsdk.h"

// This thread's spare analysis record, whose path arrays keep their room from one packet
// to the next, or a fresh one while the spare is in use further up the stack.
class ScratchAnalysis {
 public:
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
  static inline thread_local PACKET_ANALYST_CONTEXT spare_;
  static inline thread_local bool spareInUse_ = false;
  bool borrowed_;
  PACKET_ANALYST_CONTEXT own_;
};

// Empties the summary texts and path count; the path blocks too when asked.
void ClearSummary(ZV_PACKET_SUMMARY& summary, bool clearPathBlocks);

// Asks the root decoder of an analysed packet for its summary.
int QuerySummary(PROTOCOL_HANDLE root, void* rootContext, ZV_PACKET_SUMMARY& summary);
