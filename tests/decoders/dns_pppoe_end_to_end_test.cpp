// DNS and IP reached the way captured frames reach them: DNS over UDP port 53 inside
// Ethernet and IP, and IP inside a PPPoE session. Needs the TCP/IP decoder library; the
// tests skip with a message while it is not built.
#include <gtest/gtest.h>

#include "engine/packets/adapter_block.h"
#include "tests/decoders/dns_message.h"
#include "tests/decoders/ethdecode_fixture.h"
#include "tests/decoders/pppoe_frames.h"

using namespace zv::test;
using namespace zv::test::dns;

namespace {

// Sends DNS through the full decoder chain. Frames are built as Ethernet, IPv4 and UDP, or as a
// PPPoE session carrying IPv4. Each frame becomes a packet of a test adapter, and the tests check
// the protocol path, layer offsets, summary and DNS field rows. The fixture's SetUp must first run
// the base setup, then find UDP, then create the adapter that Captured hands to
// PsCreateSendPacket. SummaryOf and DnsRowsOf each capture the frame afresh. 17 is the IPv4
// protocol number for UDP.
constexpr WORD kUdpProtocolBytes = 17;

// An IPv4 header of 20 bytes (no options, checksum left 0) for 192.0.2.10 -> 198.51.100.53.
Bytes Ipv4(const Bytes& payload, bool towardServer = true) {
  Bytes client = {192, 0, 2, 10};
  Bytes server = {198, 51, 100, 53};
  // 0x45 means version 4 with a 5-word, 20-byte header. The total length counts the header. The
  // header also carries id 0x2001, no fragment bits, TTL 64 and a zero checksum. When towardServer
  // is false the source and destination addresses are swapped.
  return Concat({{0x45, 0x00}, U16(static_cast<WORD>(20 + payload.size())), U16(0x2001), {0x00, 0x00, 64,
                  kUdpProtocolBytes, 0x00, 0x00},
                 towardServer ? client : server, towardServer ? server : client, payload});
}

Bytes Udp(WORD source, WORD destination, const Bytes& payload) {
  // The UDP length counts the 8-byte header, and the checksum is left 0.
  return Concat({U16(source), U16(destination), U16(static_cast<WORD>(8 + payload.size())), U16(0), payload});
}

// Id 0x1001 appears as 4097 in the summaries. The first flag byte 0x01 sets only recursion
// desired.
const Bytes kQuery = Concat({Header(0x1001, 0x01, 0x00, {.questions = 1}), Question(Name("www.example.com"), 1, 1)});

class ReachedOverIp : public DeliveredDecoders {
 protected:
  void SetUp() override {
    DeliveredDecoders::SetUp();
    // When the skip happens, adapter_ stays null, so TearDown releases nothing.
    if (FindHandle("UDP") == nullptr) {
      GTEST_SKIP() << "the TCP/IP decoder library is not built: DNS and IP cannot be reached; skipped";
    }
    adapter_ = CreateAdapterBlock("test adapter", "eth0");
    ASSERT_NE(adapter_, nullptr);
  }
  void TearDown() override {
    if (adapter_ != nullptr) ReleaseAdapterBlock(adapter_);
  }

  // A captured packet: IP decodes only frames that came from an adapter.
  PacketPtr Captured(const Bytes& frame) const {
    return PacketPtr(PsCreateSendPacket(adapter_, frame.data(), static_cast<DWORD>(frame.size())));
  }
  SummaryResult SummaryOf(const Bytes& frame) const {
    // status comes from PsGetPacketSummary. The path names and the offsets are both read for
    // PathCount entries of the filled record.
    SummaryResult result{0, std::make_unique<ZV_PACKET_SUMMARY>(), {}, {}};
    PacketPtr packet = Captured(frame);
    result.status = PsGetPacketSummary(packet.get(), result.record.get());
    result.path = PathNames(result.record->PathHandles, result.record->PathCount);
    result.offsets.assign(result.record->PathOffsets, result.record->PathOffsets + result.record->PathCount);
    return result;
  }
  std::vector<FieldRow> DnsRowsOf(const Bytes& frame) const {
    PacketPtr packet = Captured(frame);
    ZV_PACKET_FIELD_NODE* first = nullptr;
    EXPECT_EQ(PsGetPacketFieldTree(packet.get(), &first), PS_SUCCESS);
    std::vector<FieldRow> rows;
    FlattenNodes(first, 0, rows);
    // The tree is freed only after FlattenNodes has copied it into rows. Only the DNS layer's rows
    // are returned.
    if (first != nullptr) PsFreeFieldNodes(first, 1, 1);
    return LayerRows(rows, "DNS");
  }

  ZV_ADAPTER_OPEN_BLOCK* adapter_ = nullptr;
};

}  // namespace

TEST_F(ReachedOverIp, UdpPort53HandsTheMessageToDnsInEitherDirection) {
  struct Case {
    const char* label;
    Bytes frame;
    const char* summary;
  };
  // 0x81 marks a response with recursion desired. 0x83 sets recursion available and response code
  // 3, the name error that is looked for below.
  const Bytes response = Concat({Header(0x1001, 0x81, 0x83, {.questions = 1}), Question(Name("nothere.example"), 1, 1)});
  const Case cases[] = {
      {"query to port 53", EthernetFrame(kStationB, kStationA, 0x0800, Ipv4(Udp(33000, 53, kQuery))),
       "DNS Query Packet: ID=4097 OP=Query NAME=www.example.com"},
      {"response from port 53", EthernetFrame(kStationA, kStationB, 0x0800, Ipv4(Udp(53, 33000, response), false)),
       "DNS Response Packet: ID=4097 OP=Query NAME=nothere.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SummaryResult summary = SummaryOf(c.frame);
    ASSERT_EQ(summary.status, PS_SUCCESS);
    EXPECT_EQ(summary.path, (std::vector<std::string>{"ETHERNET", "IP", "UDP", "DNS"}));
    // Ethernet is 14 bytes, IP 20 bytes and UDP 8 bytes, so DNS starts at byte 42.
    EXPECT_EQ(summary.offsets, (std::vector<DWORD>{0, 14, 34, 42}));
    EXPECT_STREQ(summary.record->Summary, c.summary);
    EXPECT_STREQ(summary.record->Protocol, "DNS");
    std::vector<FieldRow> rows = DnsRowsOf(c.frame);
    ASSERT_FALSE(rows.empty());
    // The DNS top row runs from bit 336 to the end of the frame.
    EXPECT_EQ(rows[0].bitOffset, 8u * 42);
    EXPECT_EQ(rows[0].bitLength, 8u * (c.frame.size() - 42));
  }
  std::vector<FieldRow> rows = DnsRowsOf(cases[1].frame);
  bool nameError = false;
  for (const FieldRow& row : rows) nameError = nameError || row.text == ".... .011 = Name error";
  EXPECT_TRUE(nameError);
}

TEST_F(ReachedOverIp, ElevenByteMessageLeavesUdpWithoutChild) {
  // The 11 bytes are one short of the 12-byte DNS header, so UDP gets no DNS child and the field
  // tree holds no DNS rows.
  Bytes frame = EthernetFrame(kStationB, kStationA, 0x0800, Ipv4(Udp(33000, 53, Bytes(kQuery.begin(), kQuery.begin() + 11))));
  SummaryResult summary = SummaryOf(frame);
  ASSERT_EQ(summary.status, PS_SUCCESS);
  EXPECT_EQ(summary.path, (std::vector<std::string>{"ETHERNET", "IP", "UDP"}));
  EXPECT_TRUE(DnsRowsOf(frame).empty());
}

TEST_F(ReachedOverIp, PppoeSessionHandsItsPayloadToIp) {
  // 0x0021 is the PPP protocol number for IPv4.
  Bytes frame = pppoe::SessionFrame(0x0021, Ipv4(Udp(33000, 53, kQuery)));
  SummaryResult summary = SummaryOf(frame);
  ASSERT_EQ(summary.status, PS_SUCCESS);
  EXPECT_EQ(summary.path, (std::vector<std::string>{"ETHERNET", "PPPoE SS", "IP", "UDP", "DNS"}));
  // The session layer starts at 14 and IP eight bytes later at 22. UDP then starts at 42 and DNS
  // at 50.
  EXPECT_EQ(summary.offsets, (std::vector<DWORD>{0, 14, 22, 42, 50}));
  EXPECT_STREQ(summary.record->Summary, "DNS Query Packet: ID=4097 OP=Query NAME=www.example.com");
  std::vector<FieldRow> rows = DnsRowsOf(frame);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].bitOffset, 8u * 50);

  PROTOCOL_HANDLE session = FindHandle("PPPoE SS");
  PROTOCOL_HANDLE children[4] = {};
  DWORD used = 0;
  // The child list is asked for with no context, and IP is expected in the fourth slot.
  ASSERT_EQ(Ask(session, nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, children, sizeof children, &used), PS_SUCCESS);
  EXPECT_EQ(children[3], FindHandle("IP"));
}
