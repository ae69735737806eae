/*
 * Parses a captured frame down to a TCP or UDP segment: its endpoints and ports, the TCP sequence,
 * acknowledgement and flags, and where its payload lies in the frame. ReadTransportSegment chooses
 * the link reading by medium type, either Ethernet framing with VLAN tags and PPPoE or raw IP. It
 * then reads an IPv4 or IPv6 header, skipping IPv6 extension headers, and finally the TCP or UDP
 * header. A frame it cannot take, IP fragments included, gives false. The payload length is the
 * one the headers declare, and the captured count can be smaller when the capture cut the frame.
 */
#include "engine/streams/transport_segment.h"

#include <algorithm>
#include <cstring>

#include "sdk/frame_view.h"

using zv::decoder::FrameView;

namespace {

constexpr uint16_t kEthertypeIpv4 = 0x0800;
constexpr uint16_t kEthertypeIpv6 = 0x86DD;
constexpr uint16_t kEthertypePppoeSession = 0x8864;
constexpr uint16_t kPppIpv4 = 0x0021;
constexpr uint16_t kPppIpv6 = 0x0057;
constexpr uint8_t kProtocolTcp = 6;
constexpr uint8_t kProtocolUdp = 17;
constexpr int kMaxIpv6ExtensionHeaders = 16;

// Each of these tags is four bytes, with the next type in its last two.
bool IsVlanTag(uint16_t type) { return type == 0x8100 || type == 0x88A8 || type == 0x9100; }

// The network layer's bytes: where they start in the frame and their kind, as an Ethernet type.
struct NetworkLayer {
  FrameView bytes;
  uint16_t type = 0;
};

bool EthernetPayload(const FrameView& frame, NetworkLayer* network) {
  // Two six-byte addresses, then the type at offset 12.
  if (!frame.Has(14)) return false;
  uint16_t type = frame.U16(12);
  DWORD offset = 14;
  // At most kMaxVlanTags tags are skipped. A type that is still a tag after that fails the final
  // check.
  for (int tags = 0; IsVlanTag(type) && tags < kMaxVlanTags; ++tags) {
    if (!frame.Has(offset + 4)) return false;
    type = frame.U16(offset + 2);
    offset += 4;
  }
  if (type == kEthertypePppoeSession) {
    if (!frame.Has(offset + 8)) return false;
    // The PPP protocol follows the six-byte PPPoE header. Only IPv4 and IPv6 are mapped; any other
    // value becomes 0 and fails.
    uint16_t ppp = frame.U16(offset + 6);
    type = ppp == kPppIpv4 ? kEthertypeIpv4 : ppp == kPppIpv6 ? kEthertypeIpv6 : 0;
    offset += 8;
  }
  network->bytes = frame.From(offset);
  network->type = type;
  return type == kEthertypeIpv4 || type == kEthertypeIpv6;
}

bool RawIpPayload(const FrameView& frame, NetworkLayer* network) {
  if (!frame.Has(1)) return false;
  // The version nibble alone picks the kind; the IP reader checks the header afterwards.
  uint8_t version = frame.U8(0) >> 4;
  network->bytes = frame;
  network->type = version == 4 ? kEthertypeIpv4 : version == 6 ? kEthertypeIpv6 : 0;
  return network->type != 0;
}

// The transport layer: its protocol, its bytes in the frame and the length the IP header declares.
struct TransportLayer {
  uint8_t protocol = 0;
  FrameView bytes;
  uint32_t declaredLength = 0;
};

bool Ipv4Payload(const FrameView& ip, TransportSegment* segment, TransportLayer* transport) {
  if (!ip.Has(20) || ip.U8(0) >> 4 != 4) return false;
  // The header length counts 32-bit words: 5 gives 20 bytes and 15 gives 60.
  DWORD headerLength = (ip.U8(0) & 0x0F) * 4u;
  DWORD totalLength = ip.U16(2);
  bool fragment = (ip.U16(6) & 0x3FFF) != 0;  // more fragments, or an offset
  if (headerLength < 20 || totalLength < headerLength || fragment) return false;
  segment->source.addressLength = segment->destination.addressLength = 4;
  ip.Copy(12, segment->source.address, 4);
  ip.Copy(16, segment->destination.address, 4);
  transport->protocol = ip.U8(9);
  // The transport bytes end at the IP total length rather than at the frame's end, so trailing
  // link padding is left out.
  transport->bytes = ip.Slice(headerLength, totalLength - headerLength);
  transport->declaredLength = totalLength - headerLength;
  return true;
}

// Walks the extension headers to the upper layer; false for a fragment or a header that
// does not fit the declared payload.
bool SkipIpv6Extensions(const FrameView& ip, uint8_t* next, DWORD* offset, DWORD end) {
  for (int count = 0; count < kMaxIpv6ExtensionHeaders; ++count) {
    DWORD length = 0;
    switch (*next) {
      case 0:
      case 43:
      // These headers count 8-byte units after the first 8 bytes: a length byte of 2 gives 24.
      case 60: length = (ip.U8(*offset + 1) + 1u) * 8; break;
      // The authentication header counts 4-byte units after the first 8 bytes: a length byte of 4
      // gives 24.
      case 51: length = (ip.U8(*offset + 1) + 2u) * 4; break;
      case 44:
        if ((ip.U16(*offset + 2) & 0xFFF9) != 0) return false;  // an offset, or more fragments
        // A fragment header with offset 0 and no more fragments is skipped as 8 bytes.
        length = 8;
        break;
      // Any other next header is taken as the upper layer; the caller keeps only TCP and UDP.
      default: return true;
    }
    // offset never passes end, because each step adds at most end minus offset, so the subtraction
    // cannot wrap.
    if (!ip.Has(*offset + 2) || length > end - *offset) return false;
    *next = ip.U8(*offset);
    *offset += length;
  }
  // A chain longer than kMaxIpv6ExtensionHeaders is refused.
  return false;
}

bool Ipv6Payload(const FrameView& ip, TransportSegment* segment, TransportLayer* transport) {
  if (!ip.Has(40) || ip.U8(0) >> 4 != 6) return false;
  // The payload length field counts the bytes after the fixed 40-byte header.
  DWORD end = 40 + DWORD{ip.U16(4)};
  uint8_t next = ip.U8(6);
  DWORD offset = 40;
  if (!SkipIpv6Extensions(ip, &next, &offset, end)) return false;
  segment->source.addressLength = segment->destination.addressLength = 16;
  ip.Copy(8, segment->source.address, 16);
  ip.Copy(24, segment->destination.address, 16);
  transport->protocol = next;
  transport->bytes = ip.Slice(offset, end - offset);
  transport->declaredLength = end - offset;
  return true;
}

void SetPayload(const FrameView& bytes, DWORD headerLength, uint32_t declared, TransportSegment* segment) {
  // Both callers make declared at least headerLength, so this cannot wrap.
  segment->payloadLength = declared - headerLength;
  FrameView payload = bytes.Slice(headerLength, segment->payloadLength);
  // captured is the length the slice holds. The follower compares it with payloadLength to find
  // bytes the capture cut.
  segment->captured = payload.Length();
  segment->payload = payload.Data();
}

bool ReadTcp(const TransportLayer& transport, TransportSegment* segment) {
  const FrameView& tcp = transport.bytes;
  if (!tcp.Has(20)) return false;
  // The data offset is the top nibble of byte 12, counted in 32-bit words.
  DWORD headerLength = (tcp.U8(12) >> 4) * 4u;
  if (headerLength < 20 || headerLength > transport.declaredLength) return false;
  segment->kind = TransportKind::Tcp;
  segment->source.port = tcp.U16(0);
  segment->destination.port = tcp.U16(2);
  segment->sequence = tcp.U32(4);
  segment->acknowledgement = tcp.U32(8);
  segment->tcpFlags = tcp.U8(13);
  SetPayload(tcp, headerLength, transport.declaredLength, segment);
  return true;
}

bool ReadUdp(const TransportLayer& transport, TransportSegment* segment) {
  const FrameView& udp = transport.bytes;
  if (!udp.Has(8) || transport.declaredLength < 8) return false;
  uint32_t length = udp.U16(4);
  if (length < 8) return false;
  segment->kind = TransportKind::Udp;
  segment->source.port = udp.U16(0);
  segment->destination.port = udp.U16(2);
  // The payload runs to the lesser of the UDP length and the IP-declared length: a UDP length of
  // 100 in 60 declared bytes gives 52 payload bytes.
  SetPayload(udp, 8, std::min(length, transport.declaredLength), segment);
  return true;
}

}  // namespace

bool TransportEndpoint::operator==(const TransportEndpoint& other) const {
  return addressLength == other.addressLength && port == other.port &&
         std::memcmp(address, other.address, sizeof address) == 0;
}

bool TransportEndpoint::operator<(const TransportEndpoint& other) const {
  // Orders by address length, then address bytes, then port. StreamIndex relies on this order to
  // put the lesser endpoint first in its keys.
  if (addressLength != other.addressLength) return addressLength < other.addressLength;
  int order = std::memcmp(address, other.address, sizeof address);
  if (order != 0) return order < 0;
  return port < other.port;
}

bool ReadTransportSegment(const ZV_CATPURE_DATA_PACKET* packet, TransportSegment* segment) {
  *segment = TransportSegment();
  FrameView frame(packet->Frame, packet->Header.CapturedLength);
  NetworkLayer network;
  DWORD medium = packet->Header.MediumType;
  bool hasNetwork = false;
  // Ethernet and WAN media share the Ethernet reading; any medium other than these and raw IP
  // gives false.
  if (medium == ZV_MEDIUM_802_3 || medium == ZV_MEDIUM_WAN) hasNetwork = EthernetPayload(frame, &network);
  else if (medium == ZV_MEDIUM_CONNECTION_IP) hasNetwork = RawIpPayload(frame, &network);
  if (!hasNetwork) return false;
  TransportLayer transport;
  // The network type here is only IPv4 or IPv6, so anything not IPv4 is read as IPv6.
  bool hasTransport = network.type == kEthertypeIpv4 ? Ipv4Payload(network.bytes, segment, &transport)
                                                     : Ipv6Payload(network.bytes, segment, &transport);
  if (!hasTransport) return false;
  if (transport.protocol == kProtocolTcp) return ReadTcp(transport, segment);
  if (transport.protocol == kProtocolUdp) return ReadUdp(transport, segment);
  return false;
}
