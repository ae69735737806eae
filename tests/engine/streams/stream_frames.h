// Frames of TCP and UDP conversations for the stream tests: Ethernet, IPv4 or IPv6, then
// TCP or UDP with the given payload, every length field filled in (checksums left 0).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/packets/packet_list.h"
#include "tests/support/analysis_helpers.h"

namespace zv::test::streams {

// The address length decides the IP version: 4 bytes give IPv4 and 16 give IPv6, both in IpPacket
// and in EthernetType.
struct Host {
  Bytes address;  // 4 or 16 bytes
  uint16_t port;
};

inline const Host kClient{{10, 0, 0, 1}, 40000};
inline const Host kServer{{10, 0, 0, 2}, 80};
inline const Host kClient6{{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 40001};
inline const Host kServer6{{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 443};

// These are the TCP flag bits as they sit in the header's flags byte, so they combine with |; for
// example SYN | ACK is 0x12.
enum Flags : uint8_t { FIN = 0x01, SYN = 0x02, RST = 0x04, PSH = 0x08, ACK = 0x10 };

// Keeps the low 16 bits, high byte first; 0x1F90 gives {0x1F, 0x90}, and any higher bits are
// dropped.
inline Bytes Be16(uint32_t value) { return {static_cast<BYTE>(value >> 8), static_cast<BYTE>(value)}; }
// Four bytes, high byte first: 0xFFFFFFF0 gives FF FF FF F0.
inline Bytes Be32(uint32_t value) { return Concat({Be16(value >> 16), Be16(value)}); }
inline Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline Bytes TcpHeader(const Host& from, const Host& to, uint32_t seq, uint32_t ack, uint8_t flags) {
  // 0x50 is a data offset of 5 words, which makes a 20-byte header with no options. It is followed
  // by a window of 65535, then a zero checksum and a zero urgent pointer.
  return Concat({Be16(from.port), Be16(to.port), Be32(seq), Be32(ack), {0x50, flags}, Be16(65535), {0, 0, 0, 0}});
}

inline Bytes UdpHeader(const Host& from, const Host& to, size_t payload) {
  // The UDP length counts its own 8-byte header; a payload of "ab" gives 10.
  return Concat({Be16(from.port), Be16(to.port), Be16(static_cast<uint32_t>(8 + payload)), {0, 0}});
}

// The IP packet around a transport header and payload; IPv4 or IPv6 by the address length.
inline Bytes IpPacket(const Host& from, const Host& to, uint8_t protocol, const Bytes& transport) {
  // Only the sender's address is checked, so both hosts of a frame must use the same address
  // length.
  if (from.address.size() == 16) {
    // This is the fixed 40-byte IPv6 header. The payload length counts only the transport bytes,
    // the next header is the protocol, and the hop limit is 64.
    return Concat({{0x60, 0, 0, 0}, Be16(static_cast<uint32_t>(transport.size())), {protocol, 64}, from.address,
                   to.address, transport});
  }
  // 0x45 is version 4 with a 20-byte header, and the total length includes that header. The
  // identification is 1, 0x40 sets don't-fragment, the TTL is 64 and the checksum stays 0.
  return Concat({{0x45, 0}, Be16(static_cast<uint32_t>(20 + transport.size())), {0, 1, 0x40, 0, 64, protocol, 0, 0},
                 from.address, to.address, transport});
}

inline uint16_t EthernetType(const Host& from) { return from.address.size() == 16 ? 0x86DD : 0x0800; }

inline Bytes TcpFrame(const Host& from, const Host& to, uint32_t seq, uint32_t ack, uint8_t flags,
                      const std::string& payload = "") {
  // Protocol 6 is TCP.
  Bytes ip = IpPacket(from, to, 6, Concat({TcpHeader(from, to, seq, ack, flags), Text(payload)}));
  // Both directions use the same link addresses, so only the IP addresses and ports tell the two
  // sides of a conversation apart.
  return EthernetFrame(kStationB, kStationA, EthernetType(from), ip);
}

inline Bytes UdpFrame(const Host& from, const Host& to, const std::string& payload) {
  // Protocol 17 is UDP.
  Bytes ip = IpPacket(from, to, 17, Concat({UdpHeader(from, to, payload.size()), Text(payload)}));
  return EthernetFrame(kStationB, kStationA, EthernetType(from), ip);
}

// A packet list owning its packets.
class Capture {
 public:
  Capture() = default;
  // Copying is disabled so that the packets are released exactly once, by the one owner.
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture() { ReleasePacketList(packets_); }
  // Returns *this so that calls can be chained.
  Capture& Add(const Bytes& frame, DWORD medium = ZV_MEDIUM_802_3) {
    // release() hands the packet to the list, and the destructor frees it through
    // ReleasePacketList.
    packets_.push_back(MakePacket(frame, medium).release());
    return *this;
  }
  const PacketList& Packets() const { return packets_; }

 private:
  PacketList packets_;
};

}  // namespace zv::test::streams
