// The packets of an analysis window as the data pattern dialog reads them, so that the
// dialog does not depend on the window itself.
#pragma once

#include "sdk/zvsdk.h"

class PacketSource {
 public:
  virtual ~PacketSource() = default;
  virtual long long PacketCount() const = 0;
  // The index of the packet selected in the window; -1 when none is.
  virtual long long SelectedPacket() const = 0;
  // The packet at an index below PacketCount(), borrowed for as long as the dialog is open.
  virtual ZV_CATPURE_DATA_PACKET* PacketAt(long long index) const = 0;
};
