/*
 * Counts one packet into a window's statistics from what the decoders left in its analysis
 * context. CountPacket passes every packet to protocol counting and hardware station counting, and
 * passes it to the IPv4 station table when network addresses are set. Direction, size class and
 * per-second counts are added only when live local addresses are given and link addresses are set.
 * Protocol entries are found by registry index, and protocols outside the registry get entries
 * appended after the registry's.
 */
#include "engine/statistics/traffic_statistics.h"

#include <cstring>

namespace {

// Adds the frame to one direction's totals and to that direction's column in its size class.
void CountDirection(TRAFFIC_STATISTICS& statistics, TrafficDirection direction, int sizeClass, DWORD length) {
  statistics.Directions[direction].Packets++;
  statistics.Directions[direction].Bytes += length;
  statistics.SizeClasses[sizeClass].Packets[direction]++;
}

void CountLive(TRAFFIC_STATISTICS& statistics, const PACKET_ANALYST_CONTEXT& context,
               const LocalHardwareAddresses& local, DWORD length) {
  const int sizeClass = SizeClassOf(length);
  // An address is compared with the local ones only when the frame holds it, so a missing source
  // or destination never counts as local.
  const bool outbound =
      (context.LinkAddressesMissing & kLinkSourceMissing) == 0 && IsLocalHardwareAddress(local, context.LinkSource);
  const bool inbound = (context.LinkAddressesMissing & kLinkDestinationMissing) == 0 &&
                       IsLocalHardwareAddress(local, context.LinkDestination);
  // A frame with both addresses local counts as outbound and as inbound. A frame with neither
  // local counts once as pass-through.
  if (outbound) CountDirection(statistics, kOutbound, sizeClass, length);
  if (inbound) CountDirection(statistics, kInbound, sizeClass, length);
  if (!outbound && !inbound) CountDirection(statistics, kPassThrough, sizeClass, length);
  // Marks the class as having had a frame, apart from its counters.
  statistics.SizeClassTouched[sizeClass] = true;
  statistics.Rates.SecondPackets++;
  statistics.Rates.SecondBytes += length;
}

// The entry of a protocol outside the registry (a link type's data protocol): appended
// after the registry's entries when the protocol is first counted.
ZV_PROTOCOL_STATISTICS* OutsideEntry(std::vector<ZV_PROTOCOL_STATISTICS>& protocols, PROTOCOL_HANDLE protocol) {
  // Walks from the back because outside entries only ever sit after the registry's. Reaching a
  // registry entry means this protocol has no entry yet.
  for (auto entry = protocols.rbegin(); entry != protocols.rend(); ++entry) {
    if (entry->Protocol == protocol) return &*entry;
    if (ProtocolRecord(entry->Protocol)->RegistryIndex != kOutsideRegistry) break;
  }
  // The new entry starts with kNoPieSlice and every other field zero.
  protocols.push_back(ZV_PROTOCOL_STATISTICS{protocol, 0, 0, kNoPieSlice, 0, 0, 0});
  return &protocols.back();
}

void CountProtocols(std::vector<ZV_PROTOCOL_STATISTICS>& protocols, const PACKET_ANALYST_CONTEXT& context,
                    DWORD length) {
  for (PROTOCOL_HANDLE protocol : context.PathProtocols) {
    // Empty slots in the protocol path are skipped.
    if (protocol == nullptr) continue;
    const DWORD index = ProtocolRecord(protocol)->RegistryIndex;
    ZV_PROTOCOL_STATISTICS* entry = nullptr;
    if (index == kOutsideRegistry) {
      entry = OutsideEntry(protocols, protocol);
    } else if (index < protocols.size()) {
      entry = &protocols[index];
    } else {
      // A registry index with no entry in the vector is not counted.
      continue;
    }
    entry->ByteCount += length;
    entry->PacketCount++;
    entry->Changed = 1;
  }
}

HardwareAddress ToHardwareAddress(const BYTE (&bytes)[6]) {
  HardwareAddress address;
  std::memcpy(address.data(), bytes, address.size());
  return address;
}

// Only the addresses the frame holds are counted: both make a pair, one alone counts
// for its station only.
void CountHardwareStations(MacStatistics& stations, const PACKET_ANALYST_CONTEXT& context) {
  const HardwareAddress source = ToHardwareAddress(context.LinkSource);
  const HardwareAddress destination = ToHardwareAddress(context.LinkDestination);
  const DWORD length = context.LinkPayloadLength;
  // Nothing is counted for a frame whose decoders set no link addresses.
  if (!context.LinkAddressesSet) return;
  // Both missing bits together fall to the default case and count nothing.
  switch (context.LinkAddressesMissing) {
    case 0: stations.Count(source, destination, length); break;
    case kLinkDestinationMissing: stations.CountSent(source, length); break;
    case kLinkSourceMissing: stations.CountReceived(destination, length); break;
    default: break;
  }
}

}  // namespace

void CountPacket(TRAFFIC_STATISTICS& statistics, const PACKET_ANALYST_CONTEXT& context,
                 const LocalHardwareAddresses* live) {
  // A context without a packet counts with length 0.
  const DWORD length = context.Packet != nullptr ? context.Packet->Header.CapturedLength : 0;
  if (live != nullptr && context.LinkAddressesSet) CountLive(statistics, context, *live, length);
  CountProtocols(statistics.Protocols, context, length);
  CountHardwareStations(statistics.Mac, context);
  // The IPv4 tables count the network payload length, not the captured length.
  if (context.NetworkAddressesSet) {
    statistics.Ip.Count(context.NetworkSource, context.NetworkDestination, context.NetworkPayloadLength);
  }
}
