/*
 * Builds a 14-byte Ethernet header for Linux cooked (SLL, SLL2) and raw IP frames so they can be
 * passed on as Ethernet. FrameAsEthernet chooses by LINKTYPE_ value. Cooked frames go through
 * FromCooked with the field offsets of their variant, and raw frames go through FromRawIp, which
 * reads the IP version nibble. payloadOffset tells the caller how many leading bytes the
 * synthesized header replaces. An AsIs result leaves the frame unchanged, and that is also the
 * outcome for short, empty or unrecognized input.
 */
#include "engine/files/ethernet_framing.h"

#include <cstring>

namespace {

// Linux cooked header (SLL): packet type, ARPHRD type, address length, 8 address bytes, protocol.
constexpr size_t kSllLength = 16;
constexpr size_t kSllAddressLengthAt = 4;
constexpr size_t kSllAddressAt = 6;
constexpr size_t kSllProtocolAt = 14;
// SLL2: protocol, reserved, interface index, ARPHRD type, packet type, address length, 8 address bytes.
constexpr size_t kSll2Length = 20;
constexpr size_t kSll2ProtocolAt = 0;
// SLL2 stores the address length in a single byte, while SLL uses a 16-bit field at offset 4;
// FrameAsEthernet reads each one accordingly.
constexpr size_t kSll2AddressLengthAt = 11;
constexpr size_t kSll2AddressAt = 12;

constexpr size_t kHardwareAddressLength = 6;
constexpr unsigned kCookedNovell8023 = 0x0001;
constexpr unsigned kCookedLlc = 0x0004;
constexpr unsigned kLargest8023Length = 1500;
constexpr unsigned kEthertypeIPv4 = 0x0800;
constexpr unsigned kEthertypeIPv6 = 0x86DD;

constexpr int kLinkTypeRaw = 101;
constexpr int kLinkTypeLinuxCooked = 113;
constexpr int kLinkTypeIpv6 = 229;
constexpr int kLinkTypeLinuxCooked2 = 276;

// Network byte order: the first byte is the high one, so bytes 0x86 0xDD give 0x86DD.
unsigned ReadBigEndian16(const BYTE* data) { return static_cast<unsigned>(data[0] << 8 | data[1]); }

// Bytes 12 and 13 of an Ethernet header are the type or length field. The destination (bytes 0 to
// 5) stays zero, and the source (bytes 6 to 11) stays zero unless it is filled in.
void PutTypeOrLength(EthernetFrame& frame, unsigned value) {
  frame.header[12] = static_cast<BYTE>(value >> 8);
  frame.header[13] = static_cast<BYTE>(value);
}

EthernetFrame Synthesized(size_t payloadOffset) {
  EthernetFrame frame;
  frame.framing = EthernetFraming::Synthesized;
  frame.payloadOffset = payloadOffset;
  return frame;
}

// A cooked frame of at least headerLength bytes.
EthernetFrame FromCooked(const BYTE* data, size_t length, size_t headerLength, unsigned addressLength,
                         size_t addressAt, size_t protocolAt) {
  EthernetFrame frame = Synthesized(headerLength);
  // Only a 6-byte hardware address fits the Ethernet source field; with any other length the
  // source stays zero.
  if (addressLength == kHardwareAddressLength) std::memcpy(frame.header + 6, data + addressAt, kHardwareAddressLength);
  unsigned protocol = ReadBigEndian16(data + protocolAt);
  if (protocol == kCookedLlc || protocol == kCookedNovell8023) {
    size_t payload = length - headerLength;
    // The payload length goes in place of a type. For a 60-byte SLL frame the payload is 44, so
    // the field reads 44, a value that marks an 802.3 length. A 2000-byte payload is capped at
    // 1500.
    PutTypeOrLength(frame, payload < kLargest8023Length ? static_cast<unsigned>(payload) : kLargest8023Length);
  } else {
    PutTypeOrLength(frame, protocol);
  }
  return frame;
}

EthernetFrame FromRawIp(const BYTE* data, size_t length) {
  // An empty frame has no version nibble to read, so it is kept as it is.
  if (length == 0) return EthernetFrame{};
  // The top nibble of the first byte is the IP version: 0x45 gives 4 and therefore type 0x0800.
  unsigned version = data[0] >> 4;
  if (version != 4 && version != 6) return EthernetFrame{};
  EthernetFrame frame = Synthesized(0);
  PutTypeOrLength(frame, version == 4 ? kEthertypeIPv4 : kEthertypeIPv6);
  return frame;
}

}  // namespace

EthernetFrame FrameAsEthernet(int linkType, const BYTE* data, size_t length) {
  EthernetFrame frame;
  switch (linkType) {
    case kLinkTypeLinuxCooked:
      // Frames shorter than the cooked header are kept as they are. This also guarantees
      // FromCooked's precondition, so length - headerLength cannot wrap.
      if (length < kSllLength) return EthernetFrame{};
      return FromCooked(data, length, kSllLength, ReadBigEndian16(data + kSllAddressLengthAt), kSllAddressAt,
                        kSllProtocolAt);
    case kLinkTypeLinuxCooked2:
      if (length < kSll2Length) return EthernetFrame{};
      return FromCooked(data, length, kSll2Length, data[kSll2AddressLengthAt], kSll2AddressAt, kSll2ProtocolAt);
    case kLinkTypeRaw:
      return FromRawIp(data, length);
    case kLinkTypeIpv6:
      // The IPV6 link type always carries IPv6, so no byte is inspected. The whole frame follows
      // the synthesized header.
      frame = Synthesized(0);
      PutTypeOrLength(frame, kEthertypeIPv6);
      return frame;
    default:
      // The default result is AsIs with a zero offset, which keeps every other link type
      // unchanged.
      return frame;
  }
}
