// The packets of an analysis window as the options window's data pattern dialog reads
// them; nothing once the window is gone.
#pragma once

#include <QPointer>

#include "analysis/zv_data_analyst_form.h"
#include "options/packet_source.h"

class AnalysisPacketSource : public PacketSource {
 public:
  explicit AnalysisPacketSource(TZVDataAnalystForm* window) : window_(window) {}

  long long PacketCount() const override;
  long long SelectedPacket() const override;
  ZV_CATPURE_DATA_PACKET* PacketAt(long long index) const override;

 private:
  QPointer<TZVDataAnalystForm> window_;
};
