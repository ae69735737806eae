// UDP datagrams, ICMP messages by type and IGMP messages by version.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/decoders/tcpip_fixture.h"

using namespace zv::test;

namespace {

// Adds nothing to TcpIpDecoders, so these tests share its decoders and setup under their own suite
// name.
class UdpIcmpIgmp : public TcpIpDecoders {};

// Bit offset where the transport header begins: the 14-byte Ethernet header plus the 20-byte IPv4
// header make 34 bytes, or 272 bits. The ICMP offsets {0, 14, 34} below confirm it.
constexpr DWORD kTransportStart = 34 * 8;

// The checksum is always 0xABCD, so every case shows "CheckSum = 0xabcd(43981)" and reports it as
// incorrect. Word puts its value in network order, high byte first.
Bytes IcmpMessage(BYTE type, BYTE code, const Bytes& rest) { return Concat({{type, code}, Word(0xABCD), rest}); }

// EXPECT_EQ rather than ASSERT_EQ, so a failed decode is recorded and the rows found so far are
// still returned. Only the rows tagged with the given protocol are kept.
std::vector<FieldRow> RowsOf(const Bytes& frame, const char* protocol) {
  TreeResult tree = FieldTree(frame);
  EXPECT_EQ(tree.status, PS_SUCCESS);
  return LayerRows(tree.rows, protocol);
}

}  // namespace

// The default Udp carries ports 5000 and 9999 and checksum 0x1111. With three payload bytes its
// length is 8 + 3 = 11.
TEST_F(UdpIcmpIgmp, UdpFieldsAndSummary) {
  Udp datagram;
  datagram.payload = Text("abc");
  const DWORD b = kTransportStart;
  // The depth-0 node spans only the 8-byte header (64 bits). The data node starts right after it
  // at b + 64 and spans 24 bits, the three payload bytes. Texts are compared exactly, including
  // the trailing space after the source port's text.
  const std::vector<FieldRow> expected = {
      {0, "UDP", "UDP", "UDP: src = 5000, dst = 9999, len = 11(0x000B)", b, 64, "UDP"},
      {1, "UDP", "Source Port", "Source Port = 5000(Unknown) ", b, 16, "UDP"},
      {1, "UDP", "Destination Port", "Destination Port = 9999(Unknown)", b + 16, 16, "UDP"},
      {1, "UDP", "Length", "Length = 11(0x000B)", b + 32, 16, "UDP"},
      {1, "UDP", "Checksum", "Checksum = 4369(0x1111)", b + 48, 16, "UDP"},
      {2, "UDP", "Checksum Status", "[Checksum: incorrect, should be 0x148C]", b + 48, 16, "UDP"},
      {1, "UDP", "UDP Data", "UDP Data length = 3(0x0003)", b + 64, 24, "UDP"},
  };
  EXPECT_EQ(RowsOf(datagram.Frame(), "UDP"), expected);
  // Source and destination join each IPv4 address with its port, and the record's summary equals
  // the top node's text.
  SummaryResult summary = Summarize(datagram.Frame());
  EXPECT_STREQ(summary.record->Source, "192.0.2.10:5000");
  EXPECT_STREQ(summary.record->Destination, "198.51.100.20:9999");
  EXPECT_STREQ(summary.record->Summary, "UDP: src = 5000, dst = 9999, len = 11(0x000B)");
  EXPECT_STREQ(summary.record->Protocol, "UDP");
}

TEST_F(UdpIcmpIgmp, UdpDataNodeFollowsTheLengthFieldAndBoundPortsChooseTheChild) {
  struct Case {
    const char* label;
    Udp datagram;
    std::vector<std::string> path;
    // dataBits is the data node's span in bits. A missing node is expected to come back from Row
    // with an empty text and zero bits.
    const char* dataText;  // empty: no data node
    DWORD dataBits;
  };
  // The 12-byte payload of the 137-to-137 case. Only its length and the WINS child it leads to
  // matter here.
  Bytes nameQuery = {0x00, 0x09, 0x01, 0x10, 0, 0, 0, 0, 0, 0, 0, 0};
  // The data node's text takes its size from the length field, minus the 8-byte header, while its
  // bits count only captured bytes. Length 100 reads as 92 but spans 24 bits, the three captured
  // bytes. A length of 8 gives no data node even when "pad" follows. A bound port hands the
  // payload to a child, so WINS and POP3 leave no data node. Port 53 with no DNS decoder keeps all
  // 5 payload bytes (40 bits) as UDP data.
  const Case cases[] = {
      {"length 8 without payload", Udp{}, {"ETHERNET", "IP", "UDP"}, "", 0},
      {"length 8 with captured bytes after it", Udp{5000, 9999, 8, Text("pad")}, {"ETHERNET", "IP", "UDP"}, "", 0},
      {"length beyond the capture", Udp{5000, 9999, 100, Text("abc")}, {"ETHERNET", "IP", "UDP"},
       "UDP Data length = 92(0x005C)", 24},
      {"port 53 without a DNS decoder", Udp{5353, 53, {}, Text("query")}, {"ETHERNET", "IP", "UDP"},
       "UDP Data length = 5(0x0005)", 40},
      {"137 to 137 is WINS", Udp{137, 137, {}, nameQuery}, {"ETHERNET", "IP", "UDP", "WINS"}, "", 0},
      {"110 is POP3 on UDP too", Udp{110, 4000, {}, Text("+OK\r\n")}, {"ETHERNET", "IP", "UDP", "POP3"}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Summarize(c.datagram.Frame()).path, c.path);
    FieldRow data = Row(RowsOf(c.datagram.Frame(), "UDP"), "UDP Data");
    EXPECT_EQ(data.text, c.dataText);
    EXPECT_EQ(data.bitLength, c.dataBits);
  }
  // Seven bytes are one short of the UDP header, so IP (protocol 17) hands nothing on and the path
  // stops at IP.
  Bytes seven = Udp{}.Build();
  seven.resize(7);
  EXPECT_EQ(Summarize(IpFrame(17, seven)).path, (std::vector<std::string>{"ETHERNET", "IP"}));
}

TEST_F(UdpIcmpIgmp, IcmpEchoRequestFields) {
  // The top node spans 40 bytes (320 bits): a 4-byte header, identifier and sequence (4 bytes),
  // and 32 bytes of echo data. ICMP prints hex first and decimal second, the reverse of UDP.
  Bytes message = IcmpMessage(8, 0, Concat({Word(0x0BAD), Word(1), Bytes(32, 0x61)}));
  const DWORD b = kTransportStart;
  const std::vector<FieldRow> expected = {
      {0, "ICMP", "ICMP", "ICMP: Echo Request", b, 320, "ICMP"},
      {1, "ICMP", "Type", "Type = 8(Echo Request)", b, 8, "ICMP"},
      {1, "ICMP", "Code", "Code = 0", b + 8, 8, "ICMP"},
      {1, "ICMP", "CheckSum", "CheckSum = 0xabcd(43981)", b + 16, 16, "ICMP"},
      {2, "ICMP", "Checksum Status", "[Checksum: incorrect, should be 0xD63B]", b + 16, 16, "ICMP"},
      {1, "ICMP", "Identifier", "Identifier = 0xbad(2989)", b + 32, 16, "ICMP"},
      {1, "ICMP", "Sequence Number", "Sequence Number = 0x1(1)", b + 48, 16, "ICMP"},
      {1, "ICMP", "Echo Data", "Echo Data(Length 32(0x20))", b + 64, 256, "ICMP"},
  };
  EXPECT_EQ(RowsOf(IpFrame(1, message), "ICMP"), expected);
  SummaryResult summary = Summarize(IpFrame(1, message));
  EXPECT_EQ(summary.path, (std::vector<std::string>{"ETHERNET", "IP", "ICMP"}));
  // Byte offsets of each layer: Ethernet at 0, IP after its 14-byte header, ICMP after the 20-byte
  // IP header.
  EXPECT_EQ(summary.offsets, (std::vector<DWORD>{0, 14, 34}));
  EXPECT_STREQ(summary.record->Summary, "ICMP: Echo Request");
  EXPECT_STREQ(summary.record->Protocol, "ICMP");
}

TEST_F(UdpIcmpIgmp, IcmpTypesAndCodes) {
  Bytes quoted = Ipv4{}.Build();  // a quoted IP header of 20 bytes
  struct Case {
    const char* label;
    Bytes message;
    const char* summary;
    std::vector<std::string> texts;  // the rows after the top node
  };
  // Each case traces one layout. Fragmentation needed reads a zero word, then the MTU 1400
  // (0x578). A code without a name, such as 20, prints bare and falls back to the type's name in
  // the summary. For parameter problem code 0, the pointer 9 takes the first byte before the
  // unused bytes. The seven-byte echo reply has only three bytes after the header, so no
  // identifier or sequence rows appear. The timestamps print unsigned, so 0x80000001 reads as
  // 2147483649. The router preference prints signed, so 0x80000000 reads as -2147483648. When two
  // entries are announced but only 4 bytes follow, the rest is shown as unsupported data. The
  // unknown type 42 still gets an Unused row.
  const Case cases[] = {
      {"port unreachable", IcmpMessage(3, 3, Concat({Bytes(4, 0), quoted, Bytes(12, 0)})), "ICMP: Port Unreachable",
       {"Type = 3(Destination Unreachable)", "Code = 3(Port Unreachable)", "CheckSum = 0xabcd(43981)", "Unused",
        "IP Headr & Data(Length 28)"}},
      {"unreachable code without a name", IcmpMessage(3, 20, Bytes(4, 0)), "ICMP: Destination Unreachable",
       {"Type = 3(Destination Unreachable)", "Code = 20", "CheckSum = 0xabcd(43981)", "Unused"}},
      {"fragmentation needed", IcmpMessage(3, 4, Concat({Word(0), Word(1400), quoted})),
       "ICMP: Fragmentation Needed and Don't Fragment was Set",
       {"Type = 3(Destination Unreachable)", "Code = 4(Fragmentation Needed and Don't Fragment was Set)",
        "CheckSum = 0xabcd(43981)", "Unused", "Path MTU = 1400(0x578)", "IP Headr & Data(Length 20)"}},
      {"parameter problem code 1", IcmpMessage(12, 1, Concat({Bytes(4, 0), {0x46, 0, 0, 0}})),
       "ICMP: Parameter Problem(Missing a Required Option)",
       {"Type = 12(Parameter Problem)", "Code = 1(Parameter Problem(Missing a Required Option))",
        "CheckSum = 0xabcd(43981)", "Unused", "IP Headr & Data(Length 4)"}},
      {"parameter problem pointer", IcmpMessage(12, 0, {9, 0, 0, 0}),
       "ICMP: Parameter Problem(Pointer indicates the error)",
       {"Type = 12(Parameter Problem)", "Code = 0(Parameter Problem(Pointer indicates the error))",
        "CheckSum = 0xabcd(43981)", "Pointer = 9(0x9)", "Unused"}},
      {"time exceeded", IcmpMessage(11, 0, Concat({Bytes(4, 0), quoted})), "ICMP: Time to Live exceeded in Transit",
       {"Type = 11(Time Exceeded)", "Code = 0(Time to Live exceeded in Transit)", "CheckSum = 0xabcd(43981)",
        "Unused", "IP Headr & Data(Length 20)"}},
      {"redirect", IcmpMessage(5, 1, Concat({{192, 0, 2, 1}, quoted})), "ICMP: Redirect Datagram for the Host",
       {"Type = 5(Redirect (change route))", "Code = 1(Redirect Datagram for the Host)", "CheckSum = 0xabcd(43981)",
        "Gateway = 192.0.2.1", "IP Headr & Data(Length 20)"}},
      {"seven-byte echo reply", IcmpMessage(0, 0, {0, 1, 0}), "ICMP: Echo Reply",
       {"Type = 0(Echo Reply)", "Code = 0", "CheckSum = 0xabcd(43981)"}},
      {"timestamp reply above 2^31",
       IcmpMessage(14, 0, Concat({Word(7), Word(8), Dword(0x80000001), Dword(2), Dword(0xFFFFFFFF)})),
       "ICMP: Timestamp Reply",
       {"Type = 14(Timestamp Reply)", "Code = 0", "CheckSum = 0xabcd(43981)", "Identifier = 0x7(7)",
        "Sequence Number = 0x8(8)", "Originate Timestamp = 2147483649(0x80000001)", "Receive Timestamp = 2(0x2)",
        "Transmit Timestamp = 4294967295(0xffffffff)"}},
      {"address mask reply", IcmpMessage(18, 0, Concat({Word(1), Word(2), {255, 255, 255, 0}})),
       "ICMP: Address Mask Reply",
       {"Type = 18(Address Mask Reply)", "Code = 0", "CheckSum = 0xabcd(43981)", "Identifier = 0x1(1)",
        "Sequence Number = 0x2(2)", "Address Mask = 255.255.255.0"}},
      {"router advertisement",
       IcmpMessage(9, 0, Concat({{1, 2}, Word(1800), {192, 0, 2, 1}, Dword(0x80000000)})), "ICMP: Rounter Request",
       {"Type = 9(Rounter Request)", "Code = 0", "CheckSum = 0xabcd(43981)", "Number Addresses = 1(0x1)",
        "Address Entry Size = 2(0x2)", "Life Time = 1800(0x708) Second(s)", "Router Address = 192.0.2.1",
        "Preference Level = -2147483648(0x80000000)"}},
      {"router advertisement with entries missing",
       IcmpMessage(9, 0, Concat({{2, 2}, Word(30), {192, 0, 2, 1}})), "ICMP: Rounter Request",
       {"Type = 9(Rounter Request)", "Code = 0", "CheckSum = 0xabcd(43981)", "Number Addresses = 2(0x2)",
        "Address Entry Size = 2(0x2)", "Life Time = 30(0x1e) Second(s)",
        "Unsupported router notify message data(Length 4(0x4))"}},
      {"router solicitation has no fields", IcmpMessage(10, 0, Bytes(4, 0)), "ICMP: Rounter Reply",
       {"Type = 10(Rounter Reply)", "Code = 0", "CheckSum = 0xabcd(43981)"}},
      {"traceroute", IcmpMessage(30, 1, Concat({Word(0x42), Word(0), Word(3), Word(4), Dword(10), Dword(1500)})),
       "ICMP: Traceroute(No route for Outbound Packet; packet discarded)",
       {"Type = 30(Traceroute)", "Code = 1(Traceroute(No route for Outbound Packet; packet discarded))",
        "CheckSum = 0xabcd(43981)", "Identifier = 0x0042(66)", "Unused", "Outbound Hop Count = 3(0x3)",
        "Return Hop Count = 4(0x4)", "Output Link Speed = 10(0xa)", "Output Link MTU = 1500(0x5dc)"}},
      {"conversion error", IcmpMessage(31, 11, Dword(0x90000000)),
       "ICMP: Datagram Conversion Error(Unknown mandatory transport option present)",
       {"Type = 31(Datagram Conversion Error)",
        "Code = 11(Datagram Conversion Error(Unknown mandatory transport option present))",
        "CheckSum = 0xabcd(43981)", "Pointer = 2415919104(0x90000000)"}},
      {"unknown type", IcmpMessage(42, 0, Bytes(4, 0)), "ICMP: Unknown Message",
       {"Type = 42(Unknown Message)", "Code = 0", "CheckSum = 0xabcd(43981)", "Unused"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<FieldRow> rows = RowsOf(IpFrame(1, c.message), "ICMP");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].text, c.summary);
    // Drops the top node so that only the field texts are compared.
    std::vector<FieldRow> fields(rows.begin() + 1, rows.end());
    std::erase_if(fields, [](const FieldRow& row) { return row.name == "Checksum Status"; });  // tested on their own
    EXPECT_EQ(Texts(fields), c.texts);
    EXPECT_STREQ(Summarize(IpFrame(1, c.message)).record->Summary, c.summary);
  }
  // Three bytes cannot hold the 4-byte ICMP header, so IP keeps the frame and the path stops
  // there.
  EXPECT_EQ(Summarize(IpFrame(1, {8, 0, 0})).path, (std::vector<std::string>{"ETHERNET", "IP"}));
}

TEST_F(UdpIcmpIgmp, IgmpVersionOneAndVersionZeroMessages) {
  const DWORD b = kTransportStart;
  // Type byte 0x11 carries version 1 in its high nibble and type 1 in its low one. That is why
  // Version sits at b + 4 with 4 bits, while Type spans the whole byte from b.
  Bytes query = Concat({{0x11, 100}, Word(0x1234), {239, 1, 2, 3}});
  const std::vector<FieldRow> expected = {
      {0, "IGMP", "IGMP", "IGMP: Host Membership Query", b, 64, "IGMP"},
      {1, "IGMP", "Version", "Version = 1", b + 4, 4, "IGMP"},
      {1, "IGMP", "Type", "Type = 1(Host Membership Query)", b, 8, "IGMP"},
      {1, "IGMP", "Code", "Code = 100(Ignored)", b + 8, 8, "IGMP"},
      {2, "IGMP", "Max Response Time", "Max Response Time = 10.0 seconds", b + 8, 8, "IGMP"},  // version 2
      {1, "IGMP", "CheckSum", "CheckSum = 0x1234(4660)", b + 16, 16, "IGMP"},
      {2, "IGMP", "Checksum Status", "[Checksum: incorrect, should be 0xFD96]", b + 16, 16, "IGMP"},
      {1, "IGMP", "Group Address", "Group Address = 239.1.2.3", b + 32, 32, "IGMP"},
  };
  EXPECT_EQ(RowsOf(IpFrame(2, query), "IGMP"), expected);
  SummaryResult summary = Summarize(IpFrame(2, query));
  EXPECT_STREQ(summary.record->Summary, "IGMP: Host Membership Query");
  EXPECT_STREQ(summary.record->Protocol, "IGMP");

  // Type byte 0x02 is version 0, type 2. The identifier and access key are read least significant
  // byte first: bytes 1, 0, 0, 0 give 1, and bytes 1 through 8 give 0x0807060504030201. The whole
  // reply is 20 bytes.
  Bytes reply = Concat({{0x02, 1}, Word(0x0102), {1, 0, 0, 0}, {224, 0, 0, 9}, {1, 2, 3, 4}, {5, 6, 7, 8}});
  EXPECT_EQ(Texts(RowsOf(IpFrame(2, reply), "IGMP")),
            (std::vector<std::string>{"IGMP: Create Group Reply", "Version = 0", "Type = 2(Create Group Reply)",
                                      "Code = 1(request denied, no resources)", "CheckSum = 0x0102(258)",
                                      "[Checksum: incorrect, should be 0x0CE1]",
                                      "Identifier = 0x1(1)", "Group Address = 224.0.0.9",
                                      "Access Key = 0x0807060504030201"}));
  // Only the code byte changes; code 9 selects the retry wording.
  Bytes pending = reply;
  pending[1] = 9;
  EXPECT_EQ(Row(RowsOf(IpFrame(2, pending), "IGMP"), "Code").text,
            "Code = 9(request pending, retry in this many seconds)");
  // Type byte 0x13 is version 1 with type 3, which has no name, so the summary falls back to
  // "Unknown".
  Bytes unknown = Concat({{0x13, 0}, Word(0), {239, 1, 2, 3}});
  EXPECT_STREQ(Summarize(IpFrame(2, unknown)).record->Summary, "IGMP: Unknown");
}

TEST_F(UdpIcmpIgmp, IgmpVersionTwoAndThreeMessages) {
  struct Case {
    const char* label;
    Bytes message;
    const char* summary;
    std::vector<std::string> texts;  // the field texts after the checksum's
  };
  const Bytes group = {239, 1, 2, 3};
  // Messages longer than 8 bytes with type 0x11 are read as version 3 queries. Byte 0x0A gives S =
  // 1 (bit 3) and QRV = 2 (low three bits). QQIC 0x90 = 144 is at least 128, so exponent 1 and
  // mantissa 0 give (0x10 | 0) << (1 + 3) = 256 seconds. In the report, Aux Data Len counts 32-bit
  // words, so 1 shows as 4 bytes. The last case announces two records, but the second one's 4-byte
  // header claims 3 sources and then the message ends, so a malformed row closes the list.
  const Case cases[] = {
      {"version 2 query: a response time in tenths", Concat({{0x11, 100}, Word(0), group}),
       "IGMP: Host Membership Query", {"Group Address = 239.1.2.3"}},
      {"version 2 report", Concat({{0x16, 0}, Word(0), group}), "IGMP: Version 2 Membership Report, Group = 239.1.2.3",
       {"Group Address = 239.1.2.3"}},
      {"leave group", Concat({{0x17, 0}, Word(0), group}), "IGMP: Leave Group, Group = 239.1.2.3",
       {"Group Address = 239.1.2.3"}},
      {"version 3 query with two sources and coded times", Concat({{0x11, 0x8A}, Word(0), group, {0x0A, 0x90},
                                                                   Word(2), {192, 0, 2, 1}, {192, 0, 2, 2}}),
       "IGMP: Host Membership Query",
       {"Group Address = 239.1.2.3", "Suppress Router-Side Processing = 1", "Querier's Robustness Variable = 2",
        "Querier's Query Interval = 256 seconds(QQIC 144)", "Number of Sources = 2", "Source Address = 192.0.2.1",
        "Source Address = 192.0.2.2"}},
      {"version 3 report with two records", Concat({{0x22, 0}, Word(0), Word(0), Word(2),
                                                    {4, 0}, Word(0), group,
                                                    {1, 1}, Word(1), {239, 9, 9, 9}, {198, 51, 100, 7}, Dword(0xA)}),
       "IGMP: Version 3 Membership Report, 2 group record(s)",
       {"Number of Group Records = 2", "Group Record: 239.1.2.3, Change To Exclude Mode",
        "Record Type = 4(Change To Exclude Mode)",
        "Aux Data Len = 0", "Number of Sources = 0", "Multicast Address = 239.1.2.3",
        "Group Record: 239.9.9.9, Mode Is Include", "Record Type = 1(Mode Is Include)", "Aux Data Len = 1",
        "Number of Sources = 1", "Multicast Address = 239.9.9.9", "Source Address = 198.51.100.7",
        "Aux Data: Length = 4"}},
      {"version 3 report whose record runs past the message", Concat({{0x22, 0}, Word(0), Word(0), Word(2),
                                                                      {4, 0}, Word(0), group, {1, 0}, Word(3)}),
       "IGMP: Version 3 Membership Report, 2 group record(s)",
       {"Number of Group Records = 2", "Group Record: 239.1.2.3, Change To Exclude Mode",
        "Record Type = 4(Change To Exclude Mode)", "Aux Data Len = 0", "Number of Sources = 0",
        "Multicast Address = 239.1.2.3", "[Malformed or truncated: group record 2 of 2 does not fit the message]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<FieldRow> rows = RowsOf(IpFrame(2, c.message), "IGMP");
    std::vector<std::string> texts = Texts(rows);
    // rfind with start position 0 only matches at the front, so this is a prefix test. It finds
    // the checksum status row, and the field rows after it are compared.
    auto afterChecksum = std::find_if(texts.begin(), texts.end(), [](const std::string& text) {
      return text.rfind("[Checksum", 0) == 0;
    });
    ASSERT_NE(afterChecksum, texts.end());
    EXPECT_EQ(std::vector<std::string>(afterChecksum + 1, texts.end()), c.texts);
    EXPECT_STREQ(Summarize(IpFrame(2, c.message)).record->Summary, c.summary);
  }
  Bytes version2Query = Concat({{0x11, 100}, Word(0), group});
  FieldRow code = Row(RowsOf(IpFrame(2, version2Query), "IGMP"), "Max Response Time");
  EXPECT_EQ(code.text, "Max Response Time = 10.0 seconds");
  EXPECT_EQ(code.depth, 2);  // below the "Code" field, whose text stays
  // At 12 bytes this is a version 3 query, so code 0x8A is decoded as exponent 0 and mantissa 0xA:
  // (0x10 | 0xA) << 3 = 208 tenths, or 20.8 seconds. Read as plain tenths it would be 13.8.
  Bytes coded = Concat({{0x11, 0x8A}, Word(0), group, {0, 0}, Word(0)});
  EXPECT_EQ(Row(RowsOf(IpFrame(2, coded), "IGMP"), "Max Response Time").text, "Max Response Time = 20.8 seconds");
}

TEST_F(UdpIcmpIgmp, ShortIgmpMessagesAreRefused) {
  // Each message is shorter than its version needs: 8 bytes for version 1, and 20 for version 0 as
  // the reply above shows. IP therefore hands none of them on.
  const Bytes cases[] = {
      {0x11, 0, 0},                                  // three bytes
      Concat({{0x02, 0}, Bytes(10, 0)}),             // version 0 of 12 bytes
      {0x11, 0, 0, 0, 239, 1, 2},                    // version 1 of 7 bytes
  };
  for (const Bytes& message : cases) {
    EXPECT_EQ(Summarize(IpFrame(2, message)).path, (std::vector<std::string>{"ETHERNET", "IP"}));
  }
}
