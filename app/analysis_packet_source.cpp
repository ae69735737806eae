/*
 * Reads packets through a guarded pointer that becomes null once the analysis window is destroyed,
 * so the count is then 0, the selection -1 and every PacketAt null.
 */
#include "app/analysis_packet_source.h"

#include "analysis/packet_list_model.h"

long long AnalysisPacketSource::PacketCount() const {
  return window_ == nullptr ? 0 : static_cast<long long>(window_->Packets().Packets().size());
}

long long AnalysisPacketSource::SelectedPacket() const { return window_ == nullptr ? -1 : window_->SelectedPacket(); }

ZV_CATPURE_DATA_PACKET* AnalysisPacketSource::PacketAt(long long index) const {
  // Indices outside 0..count-1 give null rather than indexing the list.
  if (index < 0 || index >= PacketCount()) return nullptr;
  return window_->Packets().Packets()[static_cast<size_t>(index)];
}
