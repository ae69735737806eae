#include "app/analysis_packet_source.h"

#include "analysis/packet_list_model.h"

long long AnalysisPacketSource::PacketCount() const {
  if (window_ == nullptr) return 0;
  const PacketListModel& packets = window_->Packets();
  // An empty list still shows one empty row.
  return packets.PacketAt(0) == nullptr ? 0 : packets.rowCount();
}

long long AnalysisPacketSource::SelectedPacket() const { return window_ == nullptr ? -1 : window_->SelectedPacket(); }

ZV_CATPURE_DATA_PACKET* AnalysisPacketSource::PacketAt(long long index) const {
  return window_ == nullptr ? nullptr : window_->Packets().PacketAt(index);
}
