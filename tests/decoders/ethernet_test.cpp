// The Ethernet root: type/length rule, dispatch, address texts, summary and field tree.
#include <gtest/gtest.h>

#include "tests/decoders/ethdecode_fixture.h"

using namespace zv::test;

namespace {

// Five payload bytes that LLC decodes; the cases that reach LLC expect the summary "LLC: DSAP =
// 0x06, SSAP=0x06, Command = 0x003" from them.
const Bytes kLlcPayload = {0x06, 0x06, 0x03, 0x01, 0x02};

// Uses the inherited SetUp, which starts the engine, loads the decoders and asserts that the
// ETHERNET handle exists, so every test can use `ethernet`.
class EthernetDecoder : public DeliveredDecoders {};

}  // namespace

// The boundary is 1518. Values from 0 to 1518 are read as an 802.3 length and hand the payload to
// LLC at byte 14, and the top text shows "Length = N". 1519 and above are ethertypes, shown as
// "ETYPE = 0x....,Protocol = name". An ethertype with no decoded child leaves the path at
// ETHERNET, with the ethertype name as the summary.
TEST_F(EthernetDecoder, TypeLengthUpTo1518IsAn8023LengthAndAboveIsAnEthertype) {
  struct Case {
    WORD typeLength;
    std::vector<std::string> path;
    std::vector<DWORD> offsets;
    const char* summary;
    const char* protocol;
    const char* topText;
  };
  // 1518 is the last length and 1519 (0x05ef) the first ethertype. 0x0806 is named ARP, but the
  // path stays at ETHERNET with the record's Protocol "Ethernet". A length of 0 still hands all
  // five payload bytes to LLC.
  const Case cases[] = {
      {1518, {"ETHERNET", "LLC"}, {0, 14}, "LLC: DSAP = 0x06, SSAP=0x06, Command = 0x003", "LLC",
       "ETHERNET: 00:11:22:33:44:55 --> 02:AA:BB:CC:DD:EE Length = 1518"},
      {1519, {"ETHERNET"}, {0}, "Unknown", "Ethernet",
       "ETHERNET: 00:11:22:33:44:55 --> 02:AA:BB:CC:DD:EE ETYPE = 0x05ef,Protocol = Unknown"},
      {0x0806, {"ETHERNET"}, {0}, "ARP", "Ethernet",
       "ETHERNET: 00:11:22:33:44:55 --> 02:AA:BB:CC:DD:EE ETYPE = 0x0806,Protocol = ARP"},
      {0, {"ETHERNET", "LLC"}, {0, 14}, "LLC: DSAP = 0x06, SSAP=0x06, Command = 0x003", "LLC",
       "ETHERNET: 00:11:22:33:44:55 --> 02:AA:BB:CC:DD:EE Length = 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeLength);
    // The destination comes before the source, so kStationB becomes Destination 02:AA:BB:CC:DD:EE
    // and kStationA becomes Source 00:11:22:33:44:55.
    Bytes frame = EthernetFrame(kStationB, kStationA, c.typeLength, kLlcPayload);
    SummaryResult summary = Summarize(frame);
    ASSERT_EQ(summary.status, PS_SUCCESS);
    EXPECT_EQ(summary.path, c.path);
    // The offset for LLC is 14, that is 6 bytes destination + 6 bytes source + 2 bytes
    // type/length.
    EXPECT_EQ(summary.offsets, c.offsets);
    EXPECT_STREQ(summary.record->Summary, c.summary);
    EXPECT_STREQ(summary.record->Protocol, c.protocol);
    EXPECT_STREQ(summary.record->Source, "00:11:22:33:44:55");
    EXPECT_STREQ(summary.record->Destination, "02:AA:BB:CC:DD:EE");
    // The Length/ETYPE wording appears only in the tree's top text, not in the summary record, so
    // it is checked here.
    TreeResult tree = FieldTree(frame);
    ASSERT_EQ(tree.status, PS_SUCCESS);
    ASSERT_FALSE(tree.topTexts.empty());
    EXPECT_EQ(tree.topTexts[0], c.topText);
  }
}

// An all-ones destination is shown as "*BROADCAST" rather than as hex. 0x88B5 is not in the table,
// so the Protocol row reads "Unknown" and the 46 payload bytes stay undecoded in a data row.
TEST_F(EthernetDecoder, EthernetIIFieldsWithUndecodedPayloadAndBroadcastDestination) {
  Bytes frame = EthernetFrame(kBroadcast, kStationA, 0x88B5, Bytes(46, 0xEE));
  SummaryResult summary = Summarize(frame);
  EXPECT_STREQ(summary.record->Destination, "*BROADCAST");
  EXPECT_STREQ(summary.record->Source, "00:11:22:33:44:55");

  TreeResult tree = FieldTree(frame);
  ASSERT_EQ(tree.status, PS_SUCCESS);
  // Offsets and lengths are in bits. The header is 0..112 (14 bytes), destination 0/48, source
  // 48/48, type 96/16, and the data starts at 112 with 46*8 = 368 bits.
  const std::vector<FieldRow> expected = {
      {0, "Ethernet", "Ethernet", "ETHERNET: 00:11:22:33:44:55 --> *BROADCAST ETYPE = 0x88b5,Protocol = Unknown", 0,
       112, "ETHERNET"},
      {1, "Ethernet", "Destination Address", "Destination Address = *BROADCAST", 0, 48, "ETHERNET"},
      {1, "Ethernet", "Source Address", "Source Address = 00:11:22:33:44:55", 48, 48, "ETHERNET"},
      {1, "Ethernet", "Protocol", "Protocol = Unknown", 96, 16, "ETHERNET"},
      {1, "Ethernet", "Ehternet Data", "Ehternet Data. Length = 46(0x2e)", 112, 368, "ETHERNET"},
  };
  EXPECT_EQ(tree.rows, expected);
}

TEST_F(EthernetDecoder, Ieee8023FieldsShowTheLength) {
  // With a length of 2, the row prints the value as four hex digits (0x0002) while the data row
  // prints 0x2. LLC cannot decode 2 bytes, so a Malformed row covers the same 16 bits, yet the
  // tree still succeeds.
  Bytes frame = EthernetFrame(kStationB, kStationA, 2, {0x01, 0x02});  // too short for LLC
  TreeResult tree = FieldTree(frame);
  ASSERT_EQ(tree.status, PS_SUCCESS);
  const std::vector<FieldRow> expected = {
      {0, "Ethernet", "Ethernet", "ETHERNET: 00:11:22:33:44:55 --> 02:AA:BB:CC:DD:EE Length = 2", 0, 112,
       "ETHERNET"},
      {1, "Ethernet", "Destination Address", "Destination Address = 02:AA:BB:CC:DD:EE", 0, 48, "ETHERNET"},
      {1, "Ethernet", "Source Address", "Source Address = 00:11:22:33:44:55", 48, 48, "ETHERNET"},
      {1, "Ethernet", "Length", "Length = 2(0x0002)", 96, 16, "ETHERNET"},
      {1, "Ethernet", "Ehternet Data", "Ehternet Data. Length = 2(0x2)", 112, 16, "ETHERNET"},
      {1, "Ethernet", "Malformed", "[Malformed or truncated: LLC cannot decode the 2 bytes after this header]", 112,
       16, "ETHERNET"},
  };
  EXPECT_EQ(tree.rows, expected);
}

// 0x0800 with an empty payload names IP but adds no IP layer. The summary keeps the path at
// ETHERNET and uses the ethertype name as its text.
TEST_F(EthernetDecoder, HeaderOnlyIpv4FrameEndsAfterTheEthernetFields) {
  Bytes frame = EthernetFrame(kStationB, kStationA, 0x0800, {});
  TreeResult tree = FieldTree(frame);
  ASSERT_EQ(tree.status, PS_SUCCESS);
  ASSERT_EQ(tree.topTexts.size(), 1u) << "no IP layer on an empty payload";
  EXPECT_EQ(tree.topTexts[0], "ETHERNET: 00:11:22:33:44:55 --> 02:AA:BB:CC:DD:EE ETYPE = 0x0800,Protocol = Internet Protocol");
  // The five rows are top, destination, source, protocol and Malformed; there is no data row
  // because zero bytes follow.
  ASSERT_EQ(tree.rows.size(), 5u);
  EXPECT_EQ(tree.rows[3].text, "Protocol = Internet Protocol");
  EXPECT_EQ(tree.rows[4].text, "[Malformed or truncated: no bytes follow this header for IP]");
  SummaryResult summary = Summarize(frame);
  EXPECT_EQ(summary.path, std::vector<std::string>{"ETHERNET"});
  EXPECT_STREQ(summary.record->Summary, "Internet Protocol");
}

// Anything under the 14-byte header is refused by both the summary and the tree, and no rows are
// produced. The lengths 0, 1 and 13 cover empty, minimal and one byte short.
TEST_F(EthernetDecoder, FramesShorterThanTheHeaderAreRefused) {
  for (size_t length : {0, 1, 13}) {
    SCOPED_TRACE(length);
    Bytes frame(length, 0x11);
    EXPECT_EQ(Summarize(frame).status, PS_INVALID_PACKET);
    TreeResult tree = FieldTree(frame);
    EXPECT_EQ(tree.status, PS_INVALID_PACKET);
    EXPECT_TRUE(tree.rows.empty());
  }
}

// The name query takes exactly the two ethertype bytes in network order and writes a const char*
// into the output buffer, setting `used` to the pointer's size. An ethertype that is absent from
// the table, including 0, yields "Unknown".
TEST_F(EthernetDecoder, EthertypeNameAndTableQueries) {
  struct Case {
    Bytes networkOrder;
    const char* name;
  };
  const Case cases[] = {
      {{0x08, 0x00}, "Internet Protocol"}, {{0x00, 0x60}, "LOOKBACK"},
      {{0x80, 0x21}, "Internet Protocol Control Protocol(IPCP)"}, {{0x88, 0x63}, "PPPoE Discovery Stage"},
      {{0x12, 0x34}, "Unknown"}, {{0x00, 0x00}, "Unknown"},
  };
  for (const Case& c : cases) {
    const char* name = nullptr;
    DWORD used = 0;
    ASSERT_EQ(Ask(ethernet, nullptr, PA_QUERY_ETHERTYPE_NAME, c.networkOrder.data(), 2, &name, sizeof name, &used),
              PS_SUCCESS);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(used, sizeof name);
  }
  const char* name = nullptr;
  DWORD used = 0;
  const BYTE type[2] = {0x08, 0x00};
  // An input of 1 byte, or output room one byte short of a pointer, gives PS_INVALID_PARAMETER.
  EXPECT_EQ(Ask(ethernet, nullptr, PA_QUERY_ETHERTYPE_NAME, type, 1, &name, sizeof name, &used), PS_INVALID_PARAMETER);
  EXPECT_EQ(Ask(ethernet, nullptr, PA_QUERY_ETHERTYPE_NAME, type, 2, &name, sizeof name - 1, &used),
            PS_INVALID_PARAMETER);

  // The table query writes a pointer to ZV_ETHERTYPE_ENTRY rows that end at the first row with an
  // empty Name.
  const ZV_ETHERTYPE_ENTRY* table = nullptr;
  ASSERT_EQ(Ask(ethernet, nullptr, PA_QUERY_ETHERTYPE_TABLE, nullptr, 0, &table, sizeof table, &used), PS_SUCCESS);
  ASSERT_NE(table, nullptr);
  std::vector<std::pair<WORD, std::string>> rows;
  for (const ZV_ETHERTYPE_ENTRY* row = table; row->Name[0] != '\0'; ++row) rows.emplace_back(row->Ethertype, row->Name);
  // There are 25 rows kept in table order, not sorted by value: 0x0060 is first, 0x8864 is at
  // index 20 and 0x8021 is last.
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows.front(), (std::pair<WORD, std::string>{0x0060, "LOOKBACK"}));
  EXPECT_EQ(rows[20], (std::pair<WORD, std::string>{0x8864, "PPPoE Session Stage"}));
  EXPECT_EQ(rows.back(), (std::pair<WORD, std::string>{0x8021, "Internet Protocol Control Protocol(IPCP)"}));
  EXPECT_EQ(Ask(ethernet, nullptr, PA_QUERY_ETHERTYPE_TABLE, nullptr, 0, &table, sizeof table - 1, &used),
            PS_INVALID_PARAMETER);
}

// The child query fills PROTOCOL_HANDLE slots in a fixed order of 12. Each slot is compared with
// FindHandle of its name, so a slot keeps its position whatever that lookup returns.
TEST_F(EthernetDecoder, ChildListKeepsEmptyHandlesInItsOrderAndRespectsRoom) {
  PROTOCOL_HANDLE children[16] = {};
  DWORD used = 0;
  ASSERT_EQ(Ask(ethernet, nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, children, sizeof children, &used), PS_SUCCESS);
  ASSERT_EQ(used, 12 * sizeof(PROTOCOL_HANDLE));
  const char* order[] = {"IP", "PPPoE SS", "PPPoE DS", "ARP", "RARP", "LLC", "LCP", "PAP", "IPCP", "IPX", "VLAN", "IPv6"};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(children[i], FindHandle(order[i])) << order[i];

  PROTOCOL_HANDLE room[3] = {};
  // With room for 3 handles plus 2 spare bytes, only whole handles are written, so `used` is 3
  // handles.
  ASSERT_EQ(Ask(ethernet, nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, room, sizeof room + 2, &used), PS_SUCCESS);
  EXPECT_EQ(used, 3 * sizeof(PROTOCOL_HANDLE));
  EXPECT_EQ(Ask(ethernet, nullptr, PA_QUERY_RESERVED, nullptr, 0, nullptr, 0, &used), PS_SUCCESS);
}

// A length of 5 makes LLC the child. 0xC8 has bit 7 (0x80) set, so it is never forwarded, while
// code 4 is forwarded to LLC, which does not answer it.
TEST_F(EthernetDecoder, QueriesItDoesNotAnswerFollowTheForwardingRule) {
  Bytes frame = EthernetFrame(kStationB, kStationA, 5, kLlcPayload);
  PacketPtr packet = MakePacket(frame);
  void* context = nullptr;
  // Per-packet queries need the context that analysis returns, and each context is released with
  // FreeContextHandler.
  ASSERT_EQ(PsAnalyzePacket(ethernet, nullptr, nullptr, packet.get(), &context, nullptr), PS_SUCCESS);
  DWORD used = 0;
  // Bit 7 codes are never forwarded; others reach LLC, which has no child here.
  EXPECT_EQ(Ask(ethernet, context, 0xC8, nullptr, 0, nullptr, 0, &used), PS_UNSUPPORTED_QUERY);
  EXPECT_EQ(Ask(ethernet, context, 4, nullptr, 0, nullptr, 0, &used), PS_UNSUPPORTED_QUERY);
  // Code 3 with the filter off goes on to LLC, which keeps no filters.
  EXPECT_EQ(Ask(ethernet, context, PA_QUERY_FILTER_PACKET, nullptr, 0, nullptr, 0, &used), PS_UNSUPPORTED_QUERY);
  // Per-packet queries need a context and room.
  ZV_PACKET_SUMMARY summary{};
  EXPECT_EQ(Ask(ethernet, nullptr, PA_QUERY_SUMMARY, nullptr, 0, &summary, sizeof summary, &used), PS_INVALID_PARAMETER);
  ZV_PACKET_FIELD_NODE* node = nullptr;
  EXPECT_EQ(Ask(ethernet, context, PA_QUERY_FIELD_TREE, nullptr, 0, &node, sizeof node - 1, &used),
            PS_INVALID_PARAMETER);
  ethernet->FreeContextHandler(context);

  // Without a child, code 3 ends at Ethernet with 0.
  PacketPtr alone = MakePacket(EthernetFrame(kStationB, kStationA, 0x88B5, {}));
  ASSERT_EQ(PsAnalyzePacket(ethernet, nullptr, nullptr, alone.get(), &context, nullptr), PS_SUCCESS);
  EXPECT_EQ(Ask(ethernet, context, PA_QUERY_FILTER_PACKET, nullptr, 0, nullptr, 0, &used), PS_SUCCESS);
  ethernet->FreeContextHandler(context);
}

// The input DWORD is the frame's starting byte, so every bit offset shifts by 10*8 = 80: the top
// is at 80, the source at (10+6)*8 = 128, and the 1-byte data at (10+14)*8 = 192.
TEST_F(EthernetDecoder, SummaryAndTreeStartAtTheGivenOffset) {
  Bytes frame = EthernetFrame(kStationB, kStationA, 0x88B5, {0x01});
  PacketPtr packet = MakePacket(frame);
  void* context = nullptr;
  ASSERT_EQ(PsAnalyzePacket(ethernet, nullptr, nullptr, packet.get(), &context, nullptr), PS_SUCCESS);
  const DWORD start = 10;
  ZV_PACKET_FIELD_NODE* top = nullptr;
  DWORD used = 0;
  ASSERT_EQ(Ask(ethernet, context, PA_QUERY_FIELD_TREE, &start, sizeof start, &top, sizeof top, &used), PS_SUCCESS);
  EXPECT_EQ(used, sizeof top);
  std::vector<FieldRow> rows;
  FlattenNodes(top, 0, rows);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].bitOffset, 80u);
  EXPECT_EQ(rows[2].bitOffset, 128u);
  EXPECT_EQ(rows[4].bitOffset, 192u);
  PsFreeFieldNodes(top, 1, 1);

  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();
  // PathCount starts at 0, so a result of 1 means the query added exactly one path entry, recorded
  // at `start`.
  summary->PathCount = 0;
  ASSERT_EQ(Ask(ethernet, context, PA_QUERY_SUMMARY, &start, sizeof start, summary.get(), sizeof *summary, &used),
            PS_SUCCESS);
  EXPECT_EQ(used, sizeof *summary);
  ASSERT_EQ(summary->PathCount, 1u);
  EXPECT_EQ(summary->PathOffsets[0], start);
  ethernet->FreeContextHandler(context);
}
