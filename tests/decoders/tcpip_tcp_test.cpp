// The TCP layer: header fields and texts, refused headers, options, the protocols bound
// to ports, the port binding query and the address and port reports.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/dissection/analysis_context.h"
#include "tests/decoders/tcpip_fixture.h"

using namespace zv::test;

namespace {

// Adds the TCP protocol handle that the query tests need. If it is missing, the fatal failure in
// SetUp keeps the test body from running.
class TcpDecoder : public TcpIpDecoders {
 protected:
  void SetUp() override {
    TcpIpDecoders::SetUp();
    tcp = FindHandle("TCP");
    ASSERT_NE(tcp, nullptr);
  }
  PROTOCOL_HANDLE tcp = nullptr;
};

// Field-row offsets are in bits; TCP starts after 14 Ethernet and 20 IP bytes, at bit 272.
constexpr DWORD kTcpStart = 34 * 8;              // bit offset of TCP after Ethernet and IP
// The fixed TCP header is 20 bytes, 160 bits, and options begin right after it.
constexpr DWORD kTcpOptions = kTcpStart + 160;   // of its first option

std::vector<FieldRow> TcpRows(const Bytes& frame) {
  TreeResult tree = FieldTree(frame);
  EXPECT_EQ(tree.status, PS_SUCCESS);
  return LayerRows(tree.rows, "TCP");
}

// Returns the rows after Urgent Pointer, the last fixed header field, which is where the option
// rows appear. Returns an empty list when the TCP layer was not decoded.
std::vector<FieldRow> OptionRows(const Bytes& options) {
  Tcp segment;
  segment.options = options;
  std::vector<FieldRow> rows = TcpRows(segment.Frame());
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].name == "Urgent Pointer") return {rows.begin() + i + 1, rows.end()};
  }
  return {};
}

// The Reference text of the first node whose FieldText is `text`; null when none.
const char* ReferenceOf(const ZV_PACKET_FIELD_NODE* node, const std::string& text) {
  for (; node != nullptr; node = node->Next) {
    if (text == node->FieldText.Data) return node->Reference == nullptr ? "" : node->Reference;
    if (const char* found = ReferenceOf(node->FirstChild, text)) return found;
  }
  return nullptr;
}

}  // namespace

TEST_F(TcpDecoder, SegmentFieldsPrintUnsignedNumbersAndFlagTexts) {
  Tcp segment;
  // 0xF0000001 is above 2^31 and must print as 4026531841, not as a negative number.
  segment.sequence = 0xF0000001;
  segment.acknowledgment = 0x89ABCDEF;
  // 0x18 is ACK (0x10) plus PSH (0x08).
  segment.flags = 0x18;
  segment.window = 502;
  segment.payload = Text("hello");
  const DWORD b = kTcpStart;
  // Data Offset shows the header length in bytes (5 words × 4 = 20) from its 4-bit field at bit
  // 100. The checksum in the frame, 0xC0DE, is reported as incorrect together with the computed
  // value. TCP Data covers the 5 payload bytes as 40 bits, and port 1025 shows as Unknown because
  // the port list does not name it.
  const std::vector<FieldRow> expected = {
      {0, "TCP", "TCP", "TCP: src = 1025, dst = 80, ack = 0x89ABCDEF, PSH ACK ", b, 160, "TCP"},
      {1, "TCP", "Source Port", "Source Port = 1025(Unknown) ", b, 16, "TCP"},
      {1, "TCP", "Destination Port", "Destination Port = 80(http)", b + 16, 16, "TCP"},
      {1, "TCP", "Sequence Number", "Sequence Number = 4026531841(0xF0000001)", b + 32, 32, "TCP"},
      {1, "TCP", "Acknowledgment Number", "Acknowledgment Number = 2309737967(0x89ABCDEF)", b + 64, 32, "TCP"},
      {1, "TCP", "Data Offset", "Data Offset = 20(0x14)", b + 100, 4, "TCP"},
      {1, "TCP", "Flags", "Flags = 0x18 PSH ACK ", b + 104, 6, "TCP"},
      {2, "TCP", "URG", ".....0.. : Urgent Pointer field no significant", b + 109, 1, "TCP"},
      {2, "TCP", "ACK", "....1... : Acknowledgment field significant", b + 108, 1, "TCP"},
      {2, "TCP", "PUSH", "...1.... : Push Function", b + 107, 1, "TCP"},
      {2, "TCP", "RESET", "..0..... : No Reset", b + 106, 1, "TCP"},
      {2, "TCP", "SYN", ".0...... : No Synchronize", b + 105, 1, "TCP"},
      {2, "TCP", "FIN", "0....... : No Fin", b + 104, 1, "TCP"},
      {1, "TCP", "Window", "Window               = 502(0x01F6)", b + 112, 16, "TCP"},
      {1, "TCP", "Checksum", "Checksum             = 0xC0DE", b + 128, 16, "TCP"},
      {2, "TCP", "Checksum Status", "[Checksum: incorrect, should be 0x31BF]", b + 128, 16, "TCP"},
      {1, "TCP", "Urgent Pointer", "Urgent Pointer       = 0x0000", b + 144, 16, "TCP"},
      {1, "TCP", "TCP Data", "TCP Data length = 5(0x0005)", b + 160, 40, "TCP"},
  };
  EXPECT_EQ(TcpRows(segment.Frame()), expected);

  SummaryResult summary = Summarize(segment.Frame());
  ASSERT_EQ(summary.status, PS_SUCCESS);
  EXPECT_STREQ(summary.record->Source, "192.0.2.10:1025");
  EXPECT_STREQ(summary.record->Destination, "198.51.100.20:80");
  // The summary is formatted differently from the header row: it writes 0X with a capital X and
  // puts no comma before the flags.
  EXPECT_STREQ(summary.record->Summary, "TCP: src = 1025, dst = 80, ack = 0X89ABCDEF PSH ACK ");
  EXPECT_STREQ(summary.record->Protocol, "TCP");
  EXPECT_EQ(summary.path, (std::vector<std::string>{"ETHERNET", "IP", "TCP"}));
  EXPECT_EQ(summary.offsets, (std::vector<DWORD>{0, 14, 34}));
}

TEST_F(TcpDecoder, FlagsTextNamesTheSetBitsLowestFirst) {
  struct Case {
    BYTE flags;
    const char* text;
  };
  // Set flags are named from FIN upward. 0xC1 names only FIN because its two high bits lie outside
  // the six flag bits, while the hex value still shows them.
  const Case cases[] = {{0x12, "Flags = 0x12 SYN ACK "},
                        {0x18, "Flags = 0x18 PSH ACK "},
                        {0x3F, "Flags = 0x3F FIN SYN RST PSH ACK URG "},
                        {0x00, "Flags = 0x00 "},
                        {0xC1, "Flags = 0xC1 FIN "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.flags});
    Tcp segment;
    segment.flags = c.flags;
    EXPECT_EQ(Row(TcpRows(segment.Frame()), "Flags").text, c.text);
  }
}

TEST_F(TcpDecoder, HeadersTooShortOrLongerThanCapturedAreRefused) {
  // A data offset of 4 words means a 16-byte header, below the 20-byte minimum.
  Tcp offset4;
  offset4.dataOffsetWords = 4;
  Tcp beyondCapture;  // 32-byte header, 24 bytes captured
  beyondCapture.dataOffsetWords = 8;
  beyondCapture.options = {1, 1, 1, 1};
  // 19 bytes cannot hold even the fixed header.
  Bytes short19 = Tcp{}.Build();
  short19.resize(19);
  for (const Bytes& segment : {offset4.Build(), beyondCapture.Build(), short19}) {
    // IP protocol 6 is TCP; in each case the TCP layer is refused and IP ends the path.
    SummaryResult summary = Summarize(IpFrame(6, segment));
    ASSERT_EQ(summary.status, PS_SUCCESS);
    EXPECT_EQ(summary.path, (std::vector<std::string>{"ETHERNET", "IP"}));
    EXPECT_STREQ(summary.record->Protocol, "IP");
  }
}

TEST_F(TcpDecoder, PortsChooseTheBoundProtocol) {
  struct Case {
    const char* label;
    WORD source;
    WORD destination;
    Bytes payload;
    std::vector<std::string> path;
    const char* summary;
  };
  // A 12-byte WINS header with ID 0x1234 (4660) that announces one question but carries no
  // question bytes, so the summary name is empty.
  Bytes nameQuery = {0x12, 0x34, 0x01, 0x10, 0, 1, 0, 0, 0, 0, 0, 0};
  // The first bound child that matches either port wins, whatever the direction, so 110 to 25 is
  // SMTP, which comes before POP3 in the child list. HTTP also needs the start of an HTTP message,
  // and an empty segment gets no child. On port 53 the first two payload bytes are a length: "xx"
  // is 0x7878, 30840.
  const Case cases[] = {
      {"1025 to 80 is HTTP", 1025, 80, Text("GET / HTTP/1.0\r\n"), {"ETHERNET", "IP", "TCP", "HTTP"},
       "HTTP: GET / HTTP/1.0"},
      {"80 without the start of an HTTP message stays TCP data", 80, 1025, Text("<html>"), {"ETHERNET", "IP", "TCP"},
       "TCP: src = 80, dst = 1025, ack = 0X00000000 SYN "},
      {"110 to 25 takes the first entry for either port: SMTP", 110, 25, Text("QUIT\r\n"),
       {"ETHERNET", "IP", "TCP", "SMTP"}, "SMTP: QUIT"},
      {"1026 to 110", 1026, 110, Text("USER alice\r\n"), {"ETHERNET", "IP", "TCP", "POP3"}, "POP3: USER alice"},
      {"an empty segment to 25 keeps no child", 1027, 25, {}, {"ETHERNET", "IP", "TCP"},
       "TCP: src = 1027, dst = 25, ack = 0X00000000 SYN "},
      {"an empty segment from 110 keeps no child", 110, 2000, {}, {"ETHERNET", "IP", "TCP"},
       "TCP: src = 110, dst = 2000, ack = 0X00000000 SYN "},
      {"137 is bound to WINS on TCP too", 137, 137, nameQuery, {"ETHERNET", "IP", "TCP", "WINS"},
       "WINS: REQ. ID = 4660 OP = QUERY Name = "},
      {"53 on TCP is DNS with a length before it", 53, 1024, Text("xx"), {"ETHERNET", "IP", "TCP", "DNS-TCP"},
       "DNS-TCP: Length = 30840"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Tcp segment;
    segment.sourcePort = c.source;
    segment.destinationPort = c.destination;
    segment.payload = c.payload;
    SummaryResult summary = Summarize(segment.Frame());
    ASSERT_EQ(summary.status, PS_SUCCESS);
    EXPECT_EQ(summary.path, c.path);
    EXPECT_STREQ(summary.record->Summary, c.summary);
    std::vector<FieldRow> rows = TcpRows(segment.Frame());
    bool child = c.path.size() == 4;
    // A TCP Data row is expected only when no child took the payload and there is payload to show.
    EXPECT_EQ(Row(rows, "TCP Data").depth, !child && !c.payload.empty() ? 1 : -1);
  }
}

TEST_F(TcpDecoder, OptionKindsAndTheirFields) {
  const DWORD o = kTcpOptions;
  struct Case {
    const char* label;
    Bytes options;
    std::vector<FieldRow> expected;
  };
  // Values wider than a byte print unsigned, as TSval 0xB2D05E01 = 3000000001 shows. The walk
  // stops at End of Option List, so the second case's last zero byte gets no row. SACK and Echo
  // print the byte count of their data (10 − 2 = 8, 6 − 2 = 4) rather than its content. An unknown
  // kind's node covers its full stated length, here 3 bytes, and has no data row.
  const Case cases[] = {
      {"MSS 1460, NOP, NOP, SACK permitted",
       {2, 4, 0x05, 0xB4, 1, 1, 4, 2},
       {{1, "TCP", "Option", "Option: Maximum Segment Size", o, 32, "TCP"},
        {2, "TCP", "Number", "Number: Maximum Segment Size", o, 8, "TCP"},
        {2, "TCP", "Length", "Length: 4", o + 8, 8, "TCP"},
        {2, "TCP", "Maximum Segment Size", "Maximum Segment Size: 1460(0x05B4)", o + 16, 16, "TCP"},
        {1, "TCP", "Option", "Option: Nop", o + 32, 8, "TCP"},
        {1, "TCP", "Option", "Option: Nop", o + 40, 8, "TCP"},
        {1, "TCP", "Option", "Option: Sack-Permitted Option", o + 48, 16, "TCP"},
        {2, "TCP", "Number", "Number: Sack-Permitted Option", o + 48, 8, "TCP"},
        {2, "TCP", "Length", "Length: 2", o + 56, 8, "TCP"}}},
      {"window scale, timestamps above 2^31, end of list",
       {3, 3, 7, 1, 8, 10, 0xB2, 0xD0, 0x5E, 0x01, 0, 0, 0, 0, 0, 0},
       {{1, "TCP", "Option", "Option: Window Scale Option (WSopt)", o, 24, "TCP"},
        {2, "TCP", "Number", "Number: Window Scale Option (WSopt)", o, 8, "TCP"},
        {2, "TCP", "Length", "Length: 3", o + 8, 8, "TCP"},
        {2, "TCP", "SHIFT.CNT", "SHIFT.CNT: 7(0x07)", o + 16, 8, "TCP"},
        {1, "TCP", "Option", "Option: Nop", o + 24, 8, "TCP"},
        {1, "TCP", "Option", "Option: Timestamps Option (TSopt)", o + 32, 80, "TCP"},
        {2, "TCP", "Number", "Number: Timestamps Option (TSopt)", o + 32, 8, "TCP"},
        {2, "TCP", "Length", "Length: 10", o + 40, 8, "TCP"},
        {2, "TCP", "TS Value (TSval)", "TS Value (TSval): 3000000001(0xB2D05E01)", o + 48, 32, "TCP"},
        {2, "TCP", "TS Echo Reply (TSecr)", "TS Echo Reply (TSecr): 0(0x00000000)", o + 80, 32, "TCP"},
        {1, "TCP", "Option", "Option: End of Option List", o + 112, 8, "TCP"}}},
      {"SACK block",
       {1, 1, 5, 10, 0x12, 0x34, 0x57, 0x00, 0x12, 0x34, 0x58, 0x00},
       {{1, "TCP", "Option", "Option: Nop", o, 8, "TCP"},
        {1, "TCP", "Option", "Option: Nop", o + 8, 8, "TCP"},
        {1, "TCP", "Option", "Option: Sack Option Format", o + 16, 80, "TCP"},
        {2, "TCP", "Number", "Number: Sack Option Format", o + 16, 8, "TCP"},
        {2, "TCP", "Length", "Length: 10", o + 24, 8, "TCP"},
        {2, "TCP", "Sack Option Format", "Sack Option Format Data: 8(0x00000008)", o + 32, 64, "TCP"}}},
      {"echo, alternate checksum, unknown kind",
       {6, 6, 1, 2, 3, 4, 14, 3, 1, 99, 3, 0xAA},
       {{1, "TCP", "Option", "Option: Echo", o, 48, "TCP"},
        {2, "TCP", "Number", "Number: Echo", o, 8, "TCP"},
        {2, "TCP", "Length", "Length: 6", o + 8, 8, "TCP"},
        {2, "TCP", "Echo", "Echo Data: 4(0x00000004)", o + 16, 32, "TCP"},
        {1, "TCP", "Option", "Option: Alternate Checksum Option", o + 48, 24, "TCP"},
        {2, "TCP", "Number", "Number: Alternate Checksum Option", o + 48, 8, "TCP"},
        {2, "TCP", "Length", "Length: 3", o + 56, 8, "TCP"},
        {2, "TCP", "Checksum", "Checksum: 1(8-bit  Fletcher's algorithm)", o + 64, 8, "TCP"},
        {1, "TCP", "Option", "Option: 99 = Unknown", o + 72, 24, "TCP"},
        {2, "TCP", "Number", "Number: 99 = Unknown", o + 72, 8, "TCP"},
        {2, "TCP", "Length", "Length: 3", o + 80, 8, "TCP"}}},
      {"connection count, partial order profile",
       {11, 6, 0, 0, 0, 9, 10, 3, 0x02, 0, 0, 0},
       {{1, "TCP", "Option", "Option: Connection Count", o, 48, "TCP"},
        {2, "TCP", "Number", "Number: Connection Count", o, 8, "TCP"},
        {2, "TCP", "Length", "Length: 6", o + 8, 8, "TCP"},
        {2, "TCP", "Connection Count", "Connection Count 9(0x00000009)", o + 16, 32, "TCP"},
        {1, "TCP", "Option", "Option: POC service profile Option", o + 48, 24, "TCP"},
        {2, "TCP", "Number", "Number: POC service profile Option", o + 48, 8, "TCP"},
        {2, "TCP", "Length", "Length: 3", o + 56, 8, "TCP"},
        {2, "TCP", "Start_flag", "Start Flag 0.......", o + 64, 1, "TCP"},
        {2, "TCP", "End_flag", "End Flag .1......", o + 65, 1, "TCP"},
        {1, "TCP", "Option", "Option: End of Option List", o + 72, 8, "TCP"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(OptionRows(c.options), c.expected);
  }
}

TEST_F(TcpDecoder, BrokenOptionsShowTheirHeadAndEndTheWalk) {
  const DWORD o = kTcpOptions;
  struct Case {
    const char* label;
    Bytes options;
    std::vector<FieldRow> expected;
  };
  // A broken option shows its kind and whatever length byte it has, then ends the walk. Without a
  // length byte only the kind is shown. A length below 2 makes the node cover the rest of the
  // options (8 bytes, 64 bits) and hides the NOPs after it. A length running past the end is cut
  // to the bytes present: timestamps keep the TSval that fits in 7 bytes and drop TSecr, and an
  // MSS with one value byte shows no value.
  const Case cases[] = {
      {"length byte missing",
       {1, 1, 1, 2},
       {{1, "TCP", "Option", "Option: Nop", o, 8, "TCP"},
        {1, "TCP", "Option", "Option: Nop", o + 8, 8, "TCP"},
        {1, "TCP", "Option", "Option: Nop", o + 16, 8, "TCP"},
        {1, "TCP", "Option", "Option: Maximum Segment Size", o + 24, 8, "TCP"},
        {2, "TCP", "Number", "Number: Maximum Segment Size", o + 24, 8, "TCP"}}},
      {"length below 2",
       {2, 1, 0x05, 0xB4, 1, 1, 1, 1},
       {{1, "TCP", "Option", "Option: Maximum Segment Size", o, 64, "TCP"},
        {2, "TCP", "Number", "Number: Maximum Segment Size", o, 8, "TCP"},
        {2, "TCP", "Length", "Length: 1", o + 8, 8, "TCP"}}},
      {"timestamps claiming 10 bytes with 7 present",
       {1, 8, 10, 1, 2, 3, 4, 5},
       {{1, "TCP", "Option", "Option: Nop", o, 8, "TCP"},
        {1, "TCP", "Option", "Option: Timestamps Option (TSopt)", o + 8, 56, "TCP"},
        {2, "TCP", "Number", "Number: Timestamps Option (TSopt)", o + 8, 8, "TCP"},
        {2, "TCP", "Length", "Length: 10", o + 16, 8, "TCP"},
        {2, "TCP", "TS Value (TSval)", "TS Value (TSval): 16909060(0x01020304)", o + 24, 32, "TCP"}}},
      {"maximum segment size claiming 40 bytes with 3 present",
       {1, 2, 40, 5},
       {{1, "TCP", "Option", "Option: Nop", o, 8, "TCP"},
        {1, "TCP", "Option", "Option: Maximum Segment Size", o + 8, 24, "TCP"},
        {2, "TCP", "Number", "Number: Maximum Segment Size", o + 8, 8, "TCP"},
        {2, "TCP", "Length", "Length: 40", o + 16, 8, "TCP"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(OptionRows(c.options), c.expected);
  }
}

TEST_F(TcpDecoder, OptionNodesNameTheirDocuments) {
  Tcp segment;
  // Options must fill whole 4-byte words because the data offset counts words, so the 18 bytes are
  // padded to 20 with zeros (End of Option List). Kind 99 has length 2, and kind 14 carries
  // checksum 7, which has no name.
  segment.options = {1, 1, 5, 10, 0, 0, 0, 1, 0, 0, 0, 2, 99, 2, 14, 3, 7, 0};
  segment.options.resize(20, 0);
  PacketPtr packet = MakePacket(segment.Frame());
  ZV_PACKET_FIELD_NODE* first = nullptr;
  ASSERT_EQ(PsGetPacketFieldTree(packet.get(), &first), PS_SUCCESS);
  // A known kind's reference must contain the number checked, and an unknown kind still gets a
  // non-empty reference. NOP has none.
  EXPECT_NE(std::string(ReferenceOf(first, "Sack Option Format Data: 8(0x00000008)")).find("2018"),
            std::string::npos);
  EXPECT_NE(std::string(ReferenceOf(first, "Option: 99 = Unknown")), "");
  EXPECT_NE(std::string(ReferenceOf(first, "Checksum: 7(Unknown)")).find("1146"), std::string::npos);
  EXPECT_STREQ(ReferenceOf(first, "Option: Nop"), "");
  PsFreeFieldNodes(first, 1, 1);
}

TEST_F(TcpDecoder, ReportsAddressesAndPortsAsInTheFrame) {
  Tcp segment;
  segment.payload = Text("hello");
  PacketPtr packet = MakePacket(segment.Frame());
  PACKET_ANALYST_CONTEXT context;
  void* root = nullptr;
  // Decoding starts at the Ethernet root and fills the analysis context; the returned root context
  // is released through the Ethernet handle's FreeContextHandler.
  ASSERT_EQ(PsAnalyzePacket(ethernet, nullptr, nullptr, packet.get(), &root, &context), PS_SUCCESS);
  ethernet->FreeContextHandler(root);
  ASSERT_EQ(context.NetworkAddressesSet, 1);
  EXPECT_EQ(std::memcmp(&context.NetworkSource, kHostA.data(), 4), 0);
  EXPECT_EQ(std::memcmp(&context.NetworkDestination, kHostB.data(), 4), 0);
  // 25 is the 20-byte TCP header plus 5 payload bytes, while the transport payload length is the 5
  // bytes alone.
  EXPECT_EQ(context.NetworkPayloadLength, 25u);
  ASSERT_EQ(context.PortsSet, 1);
  // Ports are compared with the bytes Word writes into the frame, so the context keeps them in
  // frame byte order.
  EXPECT_EQ(std::memcmp(&context.SourcePort, Word(1025).data(), 2), 0);
  EXPECT_EQ(std::memcmp(&context.DestinationPort, Word(80).data(), 2), 0);
  EXPECT_EQ(context.TransportPayloadLength, 5u);
}

TEST_F(TcpDecoder, BindPortQueryBindsAPortAndAddsTheChild) {
  // Asks TCP for its children into room for 16 handles; the size it reports is in bytes, hence the
  // division.
  auto children = [&] {
    PROTOCOL_HANDLE handles[16] = {};
    DWORD used = 0;
    EXPECT_EQ(Ask(tcp, nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, handles, sizeof handles, &used), PS_SUCCESS);
    return PathNames(handles, used / sizeof handles[0]);
  };
  // By name at TCP's bind, then by the bind query of DNS-TCP (53), HTTP (8080) and TLS (443).
  EXPECT_EQ(children(), (std::vector<std::string>{"HTTP", "FTP", "FTP-DATA", "SMTP", "POP3", "WINS", "DNS-TCP", "HTTP",
                                                  "TLS"}));

  DWORD used = 0;
  // The lowercase name still selects the POP3 protocol. The new binding is appended at the end of
  // the child list even though POP3 is already a child.
  ZV_BIND_PORT_REQUEST echo{7, 0, "pop3"};
  ASSERT_EQ(Ask(tcp, nullptr, PA_QUERY_BIND_PORT, &echo, sizeof echo, nullptr, 0, &used), PS_SUCCESS);
  EXPECT_EQ(children().back(), "POP3");
  Tcp segment;
  segment.destinationPort = 7;
  segment.payload = Text("+OK\r\n");
  EXPECT_STREQ(Summarize(segment.Frame()).record->Summary, "POP3: +OK");

  ZV_BIND_PORT_REQUEST unknown{7, 0, "GOPHER"};
  // An unknown protocol name, and a request buffer one byte too short, both fail with
  // PS_INVALID_PARAMETER.
  EXPECT_EQ(Ask(tcp, nullptr, PA_QUERY_BIND_PORT, &unknown, sizeof unknown, nullptr, 0, &used), PS_INVALID_PARAMETER);
  EXPECT_EQ(Ask(tcp, nullptr, PA_QUERY_BIND_PORT, &echo, sizeof echo - 1, nullptr, 0, &used), PS_INVALID_PARAMETER);
  ZV_BIND_PORT_REQUEST unlisted{40000, 0, "SMTP"};  // a port the list does not name is bound too
  ASSERT_EQ(Ask(tcp, nullptr, PA_QUERY_BIND_PORT, &unlisted, sizeof unlisted, nullptr, 0, &used), PS_SUCCESS);
  segment.destinationPort = 40000;
  EXPECT_EQ(Summarize(segment.Frame()).path, (std::vector<std::string>{"ETHERNET", "IP", "TCP", "SMTP"}));
  // The binding changes which child is chosen but not the port's display name, which still comes
  // from the port list.
  EXPECT_EQ(Row(TcpRows(segment.Frame()), "Destination Port").text, "Destination Port = 40000(Unknown)")
      << "and keeps its name";
}
