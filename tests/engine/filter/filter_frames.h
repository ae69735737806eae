// Five small frames the filter tests judge: TCP SYN to 443, a DNS query, an ARP request,
// an HTTP request segment to port 8001 (no decoder takes it) in 10/8, and an ICMPv6 echo
// request.
#pragma once

#include "tests/decoders/dns_message.h"
#include "tests/decoders/tcpip_fixture.h"

namespace zv::test::filter {

inline Bytes TcpSynFrame() {
  Tcp syn;
  syn.sourcePort = 1025;
  syn.destinationPort = 443;
  syn.flags = 0x02;
  return syn.Frame();
}

inline Bytes DnsQueryFrame() {
  Udp udp;
  udp.sourcePort = 40000;
  udp.destinationPort = 53;
  udp.payload = Concat({dns::Header(0xABCD, 0x01, 0x00, {1, 0, 0, 0}), dns::Name("www.example.com"), dns::U16(1),
                        dns::U16(1)});
  return udp.Frame();
}

inline Bytes ArpRequestFrame() {
  Bytes message = Concat({Word(1), Word(0x0800), {6, 4}, Word(1), kStationA, kHostA, Bytes(6, 0), kHostB});
  return EthernetFrame(kBroadcast, kStationA, 0x0806, message);
}

inline Bytes HttpRequestFrame() {
  Tcp segment;
  segment.sourcePort = 5000;
  segment.destinationPort = 8001;
  segment.flags = 0x18;  // ACK, PSH
  segment.sequence = 0x90000000;
  segment.payload = Text("GET / HTTP/1.1\r\n\r\n");
  Ipv4 ip;
  ip.protocol = 6;
  ip.ttl = 128;
  ip.source = {10, 1, 2, 3};
  ip.destination = {10, 9, 9, 9};
  ip.payload = segment.Build();
  return ip.Frame();
}

inline Bytes Icmpv6EchoFrame() {
  Bytes echo = {128, 0, 0, 0, 0x12, 0x34, 0, 1};
  Bytes source = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  Bytes destination = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  Bytes header = Concat({{0x60, 0, 0, 0}, Word(static_cast<WORD>(echo.size())), {58, 64}, source, destination});
  return EthernetFrame(kStationB, kStationA, 0x86DD, Concat({header, echo}));
}

inline std::vector<Bytes> AllFrames() {
  return {TcpSynFrame(), DnsQueryFrame(), ArpRequestFrame(), HttpRequestFrame(), Icmpv6EchoFrame()};
}

}  // namespace zv::test::filter
