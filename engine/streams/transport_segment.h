// Reading a packet's frame as one TCP segment or UDP datagram: the endpoints, the TCP
// sequence numbers and flags, and where the payload lies. Ethernet frames (media 0 and 3,
// with any number of 802.1Q and 802.1ad tags up to kMaxVlanTags, and PPPoE sessions) and
// raw IP frames (medium 15) are read; IPv4 and IPv6 (with its hop-by-hop, routing,
// destination options and fragment headers) carry the transport. IP fragments other than
// an unfragmented packet are not read: their transport header is incomplete or absent.
// Every read is bounded by the captured bytes.
#pragma once

#include <cstdint>

#include "sdk/zvsdk.h"

enum class TransportKind : uint8_t { Tcp, Udp };

struct TransportEndpoint {
  uint8_t address[16] = {};  // network order; the first 4 bytes for IPv4
  uint8_t addressLength = 0;  // 4 or 16
  uint16_t port = 0;          // host order

  bool operator==(const TransportEndpoint& other) const;
  bool operator<(const TransportEndpoint& other) const;
};

enum TcpFlag : uint8_t { kTcpFin = 0x01, kTcpSyn = 0x02, kTcpRst = 0x04, kTcpAck = 0x10 };

struct TransportSegment {
  TransportKind kind = TransportKind::Tcp;
  TransportEndpoint source, destination;
  uint32_t sequence = 0;         // TCP, host order
  uint32_t acknowledgement = 0;  // TCP, host order; meaningful with kTcpAck
  uint8_t tcpFlags = 0;
  // The payload as the headers declare it; the frame may hold fewer of its bytes (a
  // capture cut at its snapshot length): `captured` of them, at `payload`.
  uint32_t payloadLength = 0;
  uint32_t captured = 0;
  const uint8_t* payload = nullptr;
};

constexpr int kMaxVlanTags = 8;

// True when the packet's frame holds a TCP segment or UDP datagram; `segment` then points
// into the packet's frame.
bool ReadTransportSegment(const ZV_CATPURE_DATA_PACKET* packet, TransportSegment* segment);
