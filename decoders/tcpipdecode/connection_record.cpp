// The connection monitor's record, read for TCP and UDP (the format connection_record.h
// describes; this program's own).
#include "decoders/tcpipdecode/connection_record.h"

#include "decoders/tcpipdecode/tcpipdecode.h"

namespace zv::tcpipdecode {

using namespace zv::decoder;

// The out-parameter is written only on success; when the host returns an error or no packet,
// `connection` keeps whatever value the caller gave it.
int IsConnectionPacket(bool& connection) {
  ZV_CATPURE_DATA_PACKET* packet = nullptr;
  int status = Host()->PsGetCurrentPacket(&packet);
  if (status != PS_SUCCESS) return status;
  if (packet == nullptr) return PS_FAILURE;
  DWORD medium = packet->Header.MediumType;
  connection = medium == ZV_MEDIUM_CONNECTION_IP || medium == ZV_MEDIUM_CONNECTION_TCP ||
               medium == ZV_MEDIUM_CONNECTION_UDP;
  return PS_SUCCESS;
}

// Addresses and ports are read with the plain readers, while direction and path length use the
// little-endian reader. `payload` is set only when true is returned.
bool ReadConnectionRecord(const FrameView& data, ConnectionRecord& record, FrameView& payload) {
  if (!data.Has(kConnectionRecordLength)) return false;
  record.localAddress = data.U32(4);
  record.remoteAddress = data.U32(8);
  record.localPort = data.U16(12);
  record.remotePort = data.U16(14);
  record.direction = data.U32LittleEndian(20);
  record.pathLength = data.U32LittleEndian(28);
  if (record.pathLength > data.Length() - kConnectionRecordLength) return false;
  payload = data.From(kConnectionRecordLength + record.pathLength);
  return true;
}

ConnectionEnds OrderedEnds(const ConnectionRecord& record) {
  auto local = IpAddressText(record.localAddress);
  auto remote = IpAddressText(record.remoteAddress);
  // Only direction 2 puts the local end first; 1 and any other value fall through to the
  // remote-first order.
  if (record.direction == kDirectionOutgoing) return {local, record.localPort, remote, record.remotePort};
  return {remote, record.remotePort, local, record.localPort};
}

}  // namespace zv::tcpipdecode
