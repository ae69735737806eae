#include "engine/statistics/traffic_statistics.h"

#include <cstring>

namespace {

void CountDirection(TRAFFIC_STATISTICS& statistics, TrafficDirection direction, int sizeClass, DWORD length) {
  statistics.Directions[direction].Packets++;
  statistics.Directions[direction].Bytes += length;
  statistics.SizeClasses[sizeClass].Packets[direction]++;
}

void CountLive(TRAFFIC_STATISTICS& statistics, const PACKET_ANALYST_CONTEXT& context,
               const LocalHardwareAddresses& local, DWORD length) {
  const int sizeClass = SizeClassOf(length);
  const bool outbound = IsLocalHardwareAddress(local, context.LinkSource);
  const bool inbound = IsLocalHardwareAddress(local, context.LinkDestination);
  if (outbound) CountDirection(statistics, kOutbound, sizeClass, length);
  if (inbound) CountDirection(statistics, kInbound, sizeClass, length);
  if (!outbound && !inbound) CountDirection(statistics, kPassThrough, sizeClass, length);
  statistics.SizeClassTouched[sizeClass] = true;
  statistics.Rates.SecondPackets++;
  statistics.Rates.SecondBytes += length;
}

void CountProtocols(std::vector<ZV_PROTOCOL_STATISTICS>& protocols, const PACKET_ANALYST_CONTEXT& context,
                    DWORD length) {
  for (PROTOCOL_HANDLE protocol : context.PathProtocols) {
    if (protocol == nullptr) continue;
    const DWORD index = ProtocolRecord(protocol)->RegistryIndex;
    if (index >= protocols.size()) continue;
    protocols[index].ByteCount += length;
    protocols[index].PacketCount++;
    protocols[index].Changed = 1;
  }
}

HardwareAddress ToHardwareAddress(const BYTE (&bytes)[6]) {
  HardwareAddress address;
  std::memcpy(address.data(), bytes, address.size());
  return address;
}

}  // namespace

void CountPacket(TRAFFIC_STATISTICS& statistics, const PACKET_ANALYST_CONTEXT& context,
                 const LocalHardwareAddresses* live) {
  const DWORD length = context.Packet != nullptr ? context.Packet->Header.CapturedLength : 0;
  if (live != nullptr && context.LinkAddressesSet) CountLive(statistics, context, *live, length);
  CountProtocols(statistics.Protocols, context, length);
  if (context.LinkAddressesSet) {
    statistics.Mac.Count(ToHardwareAddress(context.LinkSource), ToHardwareAddress(context.LinkDestination),
                         context.LinkPayloadLength);
  }
  if (context.NetworkAddressesSet) {
    statistics.Ip.Count(context.NetworkSource, context.NetworkDestination, context.NetworkPayloadLength);
  }
}
