// Frames for the TCP/IP decoder tests: IPv4 datagrams, TCP segments and UDP datagrams
// with every field settable, connection monitor packets, and a test process with the
// built decoder libraries loaded.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/decoders/ethdecode_fixture.h"

namespace zv::test {

inline Bytes Word(WORD value) { return {static_cast<BYTE>(value >> 8), static_cast<BYTE>(value)}; }
inline Bytes Dword(DWORD value) {
  return {static_cast<BYTE>(value >> 24), static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8),
          static_cast<BYTE>(value)};
}
inline Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline const Bytes kHostA = {192, 0, 2, 10};
inline const Bytes kHostB = {198, 51, 100, 20};

struct Ipv4 {
  BYTE tos = 0;
  WORD identification = 0x1234;
  WORD flagsAndFragment = 0x4000;  // DF
  BYTE ttl = 64;
  BYTE protocol = 17;
  Bytes source = kHostA;
  Bytes destination = kHostB;
  Bytes options;  // a multiple of 4 bytes, unless headerWords says otherwise
  std::optional<BYTE> headerWords;   // the header-length nibble; from the options when empty
  std::optional<WORD> totalLength;   // from the payload when empty
  Bytes payload;

  Bytes Build() const {
    BYTE words = headerWords.value_or(static_cast<BYTE>(5 + options.size() / 4));
    WORD total = totalLength.value_or(static_cast<WORD>(20 + options.size() + payload.size()));
    return Concat({{static_cast<BYTE>(0x40 | (words & 0x0F)), tos}, Word(total), Word(identification),
                   Word(flagsAndFragment), {ttl, protocol}, Word(0xBEEF), source, destination, options, payload});
  }
  Bytes Frame() const { return EthernetFrame(kStationB, kStationA, 0x0800, Build()); }
};

struct Tcp {
  WORD sourcePort = 1025;
  WORD destinationPort = 80;
  DWORD sequence = 0x01020304;
  DWORD acknowledgment = 0;
  BYTE flags = 0x02;
  WORD window = 8192;
  WORD urgent = 0;
  Bytes options;
  std::optional<BYTE> dataOffsetWords;
  Bytes payload;

  Bytes Build() const {
    BYTE words = dataOffsetWords.value_or(static_cast<BYTE>(5 + options.size() / 4));
    return Concat({Word(sourcePort), Word(destinationPort), Dword(sequence), Dword(acknowledgment),
                   {static_cast<BYTE>(words << 4), flags}, Word(window), Word(0xC0DE), Word(urgent), options,
                   payload});
  }
  Bytes Frame() const {
    Ipv4 ip;
    ip.protocol = 6;
    ip.payload = Build();
    return ip.Frame();
  }
};

struct Udp {
  WORD sourcePort = 5000;
  WORD destinationPort = 9999;
  std::optional<WORD> length;  // from the payload when empty
  Bytes payload;

  Bytes Build() const {
    return Concat({Word(sourcePort), Word(destinationPort), Word(length.value_or(8 + payload.size())), Word(0x1111),
                   payload});
  }
  Bytes Frame() const {
    Ipv4 ip;
    ip.payload = Build();
    return ip.Frame();
  }
};

// A UDP datagram (5000 -> 9999) carrying `text`, inside IPv4 or inside IPv6 from fe80::1
// to fe80::2: the payload the link-layer roots hand on.
inline Bytes Ipv4UdpDatagram(const std::string& text) {
  Ipv4 ip;
  ip.payload = Udp{5000, 9999, {}, Text(text)}.Build();
  return ip.Build();
}

inline Bytes Ipv6UdpDatagram(const std::string& text) {
  Bytes udp = Udp{5000, 9999, {}, Text(text)}.Build();
  Bytes source(16, 0), destination(16, 0);
  source[0] = destination[0] = 0xFE;
  source[1] = destination[1] = 0x80;
  source[15] = 1;
  destination[15] = 2;
  return Concat({{0x60, 0, 0, 0}, Word(static_cast<WORD>(udp.size())), {17, 64}, source, destination, udp});
}

inline Bytes IpFrame(BYTE protocol, const Bytes& payload) {
  Ipv4 ip;
  ip.protocol = protocol;
  ip.payload = payload;
  return ip.Frame();
}

// The data area of a connection monitor packet: the 32-byte connection record (counts
// and direction little-endian, addresses and ports in network order), the owner's path
// and the payload.
struct ConnectionPacket {
  Bytes local = kHostA;
  Bytes remote = kHostB;
  WORD localPort = 1026;
  WORD remotePort = 110;
  DWORD direction = 2;
  std::string path = "/usr/bin/mail-client";
  std::optional<DWORD> pathLength;  // from the path (with its NUL) when empty
  Bytes payload;

  Bytes Build() const {
    Bytes pathBytes = Concat({Text(path), {0}});
    DWORD length = pathLength.value_or(static_cast<DWORD>(pathBytes.size()));
    auto little = [](DWORD value) {
      return Bytes{static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                   static_cast<BYTE>(value >> 24)};
    };
    return Concat({little(0), local, remote, Word(localPort), Word(remotePort), little(4242), little(direction),
                   little(7), little(length), pathBytes, payload});
  }
};

// The rows of one protocol's layer and of everything below it.
inline std::vector<FieldRow> RowsFrom(const std::vector<FieldRow>& rows, const std::string& fieldProtocol) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].protocol == fieldProtocol && rows[i].depth == 0) return {rows.begin() + i, rows.end()};
  }
  return {};
}

// The texts of a layer's rows, in order.
inline std::vector<std::string> Texts(const std::vector<FieldRow>& rows) {
  std::vector<std::string> texts;
  for (const FieldRow& row : rows) texts.push_back(row.text);
  return texts;
}

// The first row with that name within a layer; a row with an empty text when none.
inline FieldRow Row(const std::vector<FieldRow>& rows, const std::string& name) {
  for (const FieldRow& row : rows) {
    if (row.name == name) return row;
  }
  return FieldRow{-1, "", name, "", 0, 0, ""};
}

// The one's-complement sum the checksums use, written here independently of the decoders.
inline WORD OnesComplementSum(const Bytes& bytes) {
  DWORD sum = 0;
  for (size_t i = 0; i < bytes.size(); i += 2) sum += (bytes[i] << 8) | (i + 1 < bytes.size() ? bytes[i + 1] : 0);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<WORD>(~sum);
}

// The text of the first "Checksum Status" node of a protocol's layer; "(none)" without one.
inline std::string ChecksumText(const std::vector<FieldRow>& rows, const std::string& protocol) {
  for (const FieldRow& row : rows) {
    if (row.protocol == protocol && row.name == "Checksum Status") return row.text;
  }
  return "(none)";
}

// "[Checksum: incorrect, should be 0x....]" with the two bytes at `offset` of a message
// that holds its correct checksum.
inline std::string ChecksumShouldBe(const Bytes& message, size_t offset) {
  char text[64];
  std::snprintf(text, sizeof text, "[Checksum: incorrect, should be 0x%02X%02X]", message[offset],
                message[offset + 1]);
  return text;
}

class TcpIpDecoders : public DeliveredDecoders {
 protected:
  void SetUp() override {
    DeliveredDecoders::SetUp();
    ip = FindHandle("IP");
    ASSERT_NE(ip, nullptr) << "tcpipdecode must be built into ../plugin/TCPIPdecode/";
  }

  PROTOCOL_HANDLE ip = nullptr;
};

}  // namespace zv::test
