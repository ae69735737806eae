// Field keys on the delivered decoders' nodes: each key found in a frame's tree with the
// value a field export prints, either-side keys pointing at their pair key, texts left
// as they were, and every key a protocol lists unique.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "engine/dissection/field_keys.h"
#include "engine/dissection/field_nodes.h"
#include "engine/dissection/field_tree_walk.h"
#include "engine/dissection/field_value.h"
#include "tests/decoders/dns_message.h"
#include "sdk/field_key.h"
#include "tests/decoders/tcpip_fixture.h"

using namespace zv::test;

namespace {

using KeyValues = std::multimap<std::string, std::string>;

// Every keyed node of the frame's tree: key -> value text.
KeyValues KeysOf(const Bytes& frame) {
  // Builds the whole packet's tree through the engine, reads each keyed node's value from the
  // captured bytes and frees the tree. The multimap keeps every node that shares a key.
  PacketPtr packet = MakePacket(frame);
  ZV_PACKET_FIELD_NODE* first = nullptr;
  EXPECT_EQ(PsGetPacketFieldTree(packet.get(), &first), PS_SUCCESS);
  KeyValues keys;
  WalkFieldTree(first, [&](const ZV_PACKET_FIELD_NODE* node, size_t) {
    FieldValue value = GetFieldValue(node, packet->Frame, packet->Header.CapturedLength);
    if (value.key == nullptr) return;
    std::string text;
    AppendFieldValueText(value, text);
    keys.emplace(value.key->Key, text);
  });
  if (first != nullptr) PsFreeFieldNodes(first, 1, 1);
  return keys;
}

// Returns a value stored under the key, or "(absent)" when no node carries it.
std::string ValueOf(const KeyValues& keys, const std::string& key) {
  auto found = keys.find(key);
  return found == keys.end() ? "(absent)" : found->second;
}

struct KeyCase {
  const char* name;
  Bytes frame;
  std::vector<std::pair<std::string, std::string>> expected;
};

// The DNS header has id 0xABCD (43981) and flag bytes 0x01,0x00, which set recursion desired.
// udp.length 41 = 8 UDP + 12 DNS header + 17 encoded name (3www7example3com0) + 4 for type and
// class.
Bytes DnsQueryFrame() {
  Udp udp;
  udp.sourcePort = 40000;
  udp.destinationPort = 53;
  udp.payload = Concat({dns::Header(0xABCD, 0x01, 0x00, {1, 0, 0, 0}), dns::Name("www.example.com"),
                        dns::U16(1), dns::U16(1)});
  return udp.Frame();
}

// An ARP request with hardware type 1, protocol 0x0800, address sizes 6 and 4, opcode 1, the
// sender's MAC and IP, a zero target MAC and the target IP, sent to broadcast.
Bytes ArpRequestFrame() {
  Bytes message = Concat({Word(1), Word(0x0800), {6, 4}, Word(1), kStationA, kHostA, Bytes(6, 0), kHostB});
  return EthernetFrame(kBroadcast, kStationA, 0x0806, message);
}

class FieldKeys : public TcpIpDecoders {};

// Key values print as decimal: eth.type 2048 is 0x0800, tcp.flags 18 is 0x12, and a sequence above
// 2^31 stays unsigned. Addresses print in lower-case hex, and protocol-only keys such as "eth"
// have an empty value.
TEST_F(FieldKeys, NodesCarryTheirKeyAndValue) {
  Tcp syn;
  syn.sourcePort = 1025;
  syn.destinationPort = 443;
  syn.flags = 0x12;  // SYN, ACK
  syn.sequence = 4000000000u;
  const KeyCase cases[] = {
      {"TCP over IPv4 over Ethernet",
       syn.Frame(),
       {{"eth", ""},
        {"eth.src", "00:11:22:33:44:55"},
        {"eth.dst", "02:aa:bb:cc:dd:ee"},
        {"eth.type", "2048"},
        {"ip", ""},
        {"ip.src", "192.0.2.10"},
        {"ip.dst", "198.51.100.20"},
        {"ip.ttl", "64"},
        {"ip.id", "4660"},
        {"ip.proto", "6"},
        {"ip.flags.df", "1"},
        {"ip.flags.mf", "0"},
        {"ip.hdr_len", "20"},
        {"ip.len", "40"},
        {"tcp.srcport", "1025"},
        {"tcp.dstport", "443"},
        {"tcp.seq", "4000000000"},
        {"tcp.flags", "18"},
        {"tcp.flags.syn", "1"},
        {"tcp.flags.ack", "1"},
        {"tcp.flags.fin", "0"},
        {"tcp.window_size_value", "8192"}}},
      {"DNS query over UDP",
       DnsQueryFrame(),
       {{"udp.srcport", "40000"},
        {"udp.dstport", "53"},
        {"udp.length", "41"},
        {"dns.id", "43981"},
        {"dns.flags.response", "0"},
        {"dns.flags.recdesired", "1"},
        {"dns.count.queries", "1"},
        {"dns.qry.name", "www.example.com"},
        {"dns.qry.type", "1"},
        {"dns.qry.class", "1"}}},
      {"ARP request",
       ArpRequestFrame(),
       {{"arp", ""},
        {"arp.opcode", "1"},
        {"arp.src.hw_mac", "00:11:22:33:44:55"},
        {"arp.src.proto_ipv4", "192.0.2.10"},
        {"arp.dst.proto_ipv4", "198.51.100.20"}}},
  };
  for (const KeyCase& test : cases) {
    KeyValues keys = KeysOf(test.frame);
    for (const auto& [key, value] : test.expected) {
      EXPECT_EQ(ValueOf(keys, key), value) << test.name << ": " << key;
    }
  }
}

TEST_F(FieldKeys, ApplicationDecodersAndIgmpCarryTheirKeys) {
  Tcp http;
  http.destinationPort = 80;
  http.payload = Text("GET /a?b HTTP/1.1\r\nHOST: example.org\r\nContent-Length: 12\r\n\r\n");
  Tcp ftp;
  ftp.sourcePort = 21;
  ftp.destinationPort = 40000;
  ftp.payload = Text("230 Logged in\r\n");
  // The server_name extension is type 0 with its own length, a list length of 0 ... 11, name type
  // 0 and length 11.
  Bytes sni = Concat({Word(14), {0}, Word(11), Text("example.org")});
  Bytes extensions = Concat({Word(0), Word(static_cast<WORD>(sni.size())), sni});
  Bytes hello = Concat({Word(0x0303), Bytes(32, 7), {0}, Word(2), Word(0x1301), {1, 0},
                        Word(static_cast<WORD>(extensions.size())), extensions});
  // The handshake header is type 1 followed by a three-byte length whose high byte is 0. The
  // record is type 22 with version bytes 3,1 (769), and cipher 0x1301 prints as 4865.
  Bytes handshake = Concat({{1, 0}, Word(static_cast<WORD>(hello.size())), hello});
  Tcp tls;
  tls.destinationPort = 443;
  tls.payload = Concat({{22, 3, 1}, Word(static_cast<WORD>(handshake.size())), handshake});
  // BOOTP's fixed 236 bytes carry op 1, hardware length 6 at byte 2 and the client MAC at byte 28.
  // The magic cookie is followed by options 53 (value 1), 12 ("zv1") and the end option 255.
  Bytes bootp(236, 0);
  bootp[0] = 1;
  bootp[2] = 6;
  Bytes mac = {2, 0, 0, 0, 0, 9};
  std::copy(mac.begin(), mac.end(), bootp.begin() + 28);
  Udp dhcp{68, 67, {}, Concat({bootp, Dword(0x63825363), {53, 1, 1, 12, 3, 'z', 'v', '1', 255}})};
  // The first byte 0x24 is 00 100 100 in binary, giving version 4 and mode 4. The root delay
  // 0x00010000 prints raw as 65536.
  Udp ntp{123, 123, {}, Concat({{0x24, 2, 6, 0xE9}, Dword(0x00010000), Dword(0), {192, 0, 2, 1}, Bytes(32, 0)})};
  // An IGMPv3 report of type 0x22 (34) with one record, of type 4, for group 239.1.2.3.
  Bytes report = Concat({{0x22, 0}, Word(0), Word(0), Word(1), {4, 0}, Word(0), {239, 1, 2, 3}});
  const KeyCase cases[] = {
      {"HTTP request",
       http.Frame(),
       {{"http", ""}, {"http.request.method", "GET"}, {"http.request.uri", "/a?b"},
        {"http.request.version", "HTTP/1.1"}, {"http.host", "example.org"}, {"http.content_length_header", "12"}}},
      {"FTP reply", ftp.Frame(), {{"ftp", ""}, {"ftp.response.code", "230"}, {"ftp.response.arg", "Logged in"}}},
      {"TLS Client Hello",
       tls.Frame(),
       {{"tls", ""}, {"tls.record.content_type", "22"}, {"tls.record.version", "769"}, {"tls.handshake.type", "1"},
        {"tls.handshake.ciphersuite", "4865"}, {"tls.handshake.extensions_server_name", "example.org"}}},
      {"DHCP discover",
       dhcp.Frame(),
       {{"dhcp", ""}, {"dhcp.option.dhcp", "1"}, {"dhcp.hw.mac_addr", "02:00:00:00:00:09"},
        {"dhcp.option.hostname", "zv1"}, {"dhcp.ip.your", "0.0.0.0"}}},
      {"NTP server",
       ntp.Frame(),
       {{"ntp", ""}, {"ntp.flags.vn", "4"}, {"ntp.flags.mode", "4"}, {"ntp.stratum", "2"},
        {"ntp.rootdelay", "65536"}}},
      {"IGMPv3 report",
       IpFrame(2, report),
       {{"igmp", ""}, {"igmp.type", "34"}, {"igmp.num_grp_recs", "1"}, {"igmp.record_type", "4"},
        {"igmp.maddr", "239.1.2.3"}}},
  };
  for (const KeyCase& test : cases) {
    KeyValues keys = KeysOf(test.frame);
    for (const auto& [key, value] : test.expected) {
      EXPECT_EQ(ValueOf(keys, key), value) << test.name << ": " << key;
    }
  }
}

// Either links a source or destination key to the key that matches either side. A key without
// Either reads as "" from the map and fails its check.
TEST_F(FieldKeys, EitherSideKeysPointAtTheirPairKey) {
  std::map<std::string, std::string> eitherOf;
  for (const FieldKeyEntry& entry : PsGetFieldKeys()) {
    if (entry.key->Either != nullptr) eitherOf[entry.key->Key] = entry.key->Either->Key;
  }
  const std::map<std::string, std::string> expected = {
      {"eth.src", "eth.addr"}, {"eth.dst", "eth.addr"}, {"ip.src", "ip.addr"},       {"ip.dst", "ip.addr"},
      {"tcp.srcport", "tcp.port"}, {"tcp.dstport", "tcp.port"}, {"udp.srcport", "udp.port"},
      {"udp.dstport", "udp.port"}, {"ipv6.src", "ipv6.addr"}, {"ipv6.dst", "ipv6.addr"},
      {"pppoed", "pppoe"},     {"pppoes", "pppoe"}};
  for (const auto& [key, either] : expected) EXPECT_EQ(eitherOf[key], either) << key;
}

// Every listed key must be unique, use only lower-case letters, digits, dots and underscores, and
// have a type with a known name. The second loop requires a set of core keys to be present.
TEST_F(FieldKeys, EveryListedKeyIsUniqueLowerCaseAndDotted) {
  std::set<std::string> seen;
  for (const FieldKeyEntry& entry : PsGetFieldKeys()) {
    std::string key = entry.key->Key;
    EXPECT_TRUE(seen.insert(key).second) << key << " listed twice";
    EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789._"), std::string::npos) << key;
    EXPECT_NE(FieldKeyTypeName(entry.key->Type), "unknown") << key;
  }
  for (const char* key : {"frame.number", "frame.len", "frame.time", "eth.addr", "ip.addr", "tcp.port", "udp.port",
                          "icmp.type", "dns.qry.name", "pppoe.code", "pppoe.session_id", "ipv6.addr", "arp.opcode"}) {
    EXPECT_TRUE(seen.contains(key)) << key;
  }
}

// Adding a key leaves the node's own text intact: the row still reads "Time to Live = 64(0x40)"
// while ip.ttl gives "64".
TEST_F(FieldKeys, AKeyedNodeKeepsItsText) {
  TreeResult tree = FieldTree(DnsQueryFrame());
  ASSERT_EQ(tree.status, PS_SUCCESS);
  EXPECT_EQ(Row(LayerRows(tree.rows, "DNS"), "Name").text, "Name = www.example.com");
  EXPECT_EQ(Row(LayerRows(tree.rows, "IP"), "Time to Live").text, "Time to Live = 64(0x40)");
}

// The value set by SetTextKey is reported only as far as the node text holds it. A full match
// gives the whole value, text cut short gives its remaining prefix, and a text that does not
// contain the value gives "". The node text itself is unchanged, and a null node returns nullptr.
TEST(FieldKeyFramework, ATextValueIsFoundInTheNodeTextOrWhereTheTextWasCut) {
  static constexpr ZV_FIELD_KEY kName{"test.name", ZV_FIELD_TEXT, "Name", nullptr};
  struct TextCase {
    const char* text;
    const char* value;
    const char* expected;
  } const cases[] = {
      {"Name = www.example.com", "www.example.com", "www.example.com"},
      {"Name = www.exa", "www.example.com", "www.exa"},  // the node text was cut
      {"Name = other", "www.example.com", ""},
      {"Name = ", "", ""},
  };
  for (const TextCase& test : cases) {
    ZV_PACKET_FIELD_NODE* node = nullptr;
    ASSERT_EQ(PsAllocateFieldNode(&node), PS_SUCCESS);
    std::strcpy(node->FieldText.Data, test.text);
    zv::decoder::SetTextKey(node, kName, test.value);
    FieldValue value = GetFieldValue(node, nullptr, 0);
    std::string text;
    AppendFieldValueText(value, text);
    EXPECT_EQ(value.key, &kName) << test.text;
    EXPECT_EQ(text, test.expected) << test.text;
    EXPECT_STREQ(node->FieldText.Data, test.text);
    PsFreeFieldNodes(node, 1, 1);
  }
  EXPECT_EQ(zv::decoder::SetTextKey(nullptr, kName, "x"), nullptr);
}

}  // namespace
