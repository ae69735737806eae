// The IP layer: header checks, fragments, type of service, the protocol table, options,
// the datagram's extent and the IP-address filter table.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/decoders/tcpip_fixture.h"

using namespace zv::test;

namespace {

// Runs with the IP handle from TcpIpDecoders, which Ask uses below for the protocol queries and
// the filter settings.
class IpDecoder : public TcpIpDecoders {};

// 14 Ethernet header bytes times 8 gives 112; every expected bitOffset in this file is measured
// from the frame's first bit.
constexpr DWORD kIpStart = 14 * 8;  // bit offset of the IP header in an Ethernet frame

// Decodes the whole frame into its field tree, records a failed decode without stopping the test,
// and keeps the rows LayerRows assigns to IP.
std::vector<FieldRow> IpRows(const Bytes& frame) {
  TreeResult tree = FieldTree(frame);
  EXPECT_EQ(tree.status, PS_SUCCESS);
  return LayerRows(tree.rows, "IP");
}

// The option nodes and their children: the rows after "Destination Address".
std::vector<FieldRow> OptionRows(const Bytes& frame) {
  std::vector<FieldRow> rows = IpRows(frame);
  // Destination Address is the last fixed header row, so whatever follows it is options; when
  // there is no such row, as when IP is refused, the result is empty.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].name == "Destination Address") return {rows.begin() + i + 1, rows.end()};
  }
  return {};
}

}  // namespace

TEST_F(IpDecoder, HeaderFieldsWithBitPositions) {
  Ipv4 ip;
  ip.protocol = 200;
  ip.payload = {1, 2, 3, 4};
  // Protocol 200 has no child and is named Unassigned, and the length is 20 header bytes plus 4
  // payload bytes, which gives 24. Bit offsets count from the least significant bit of each byte:
  // the header-length nibble sits at +0 and the version at +4, and Precedence, the top three bits
  // of the second byte, sits at 8 + 5 = 13.
  const std::vector<FieldRow> expected = {
      {0, "IP", "IP", "IP: 192.0.2.10 --> 198.51.100.20 ID = 0x1234, Protocol = Unassigned, Length = 24(0x0018)",
       kIpStart, 160, "IP"},
      {1, "IP", "Header Length", "Header Length = 20(0x14)", kIpStart, 4, "IP"},
      {1, "IP", "Version", "Version = 0x04", kIpStart + 4, 4, "IP"},
      {1, "IP", "Type of Service", "Type of Service = Normal Service", kIpStart + 8, 8, "IP"},
      {2, "IP", "Precedence", "Precedence = .....000:0x00(Routine)", kIpStart + 13, 3, "IP"},
      {2, "IP", "TOS", "TOS        = .0000...:0x00(Normal Service)", kIpStart + 9, 4, "IP"},
      {1, "IP", "Length", "Length = 24(0x0018)", kIpStart + 16, 16, "IP"},
      {1, "IP", "Identification", "Identification = 4660(0x1234)", kIpStart + 32, 16, "IP"},
      {1, "IP", "Flags", "Flags = 2(0x02)", kIpStart + 53, 3, "IP"},
      {2, "IP", "MF", "MF = .....0.. :Last Fragment in datagram", kIpStart + 53, 1, "IP"},
      {2, "IP", "DF", "DF = ......1. :Don't Fragment", kIpStart + 54, 1, "IP"},
      {1, "IP", "Fragment", "Fragment = 0(0x00)", kIpStart + 48, 13, "IP"},
      {1, "IP", "Time to Live", "Time to Live = 64(0x40)", kIpStart + 64, 8, "IP"},
      {1, "IP", "Protocol", "Protocol = Unassigned", kIpStart + 72, 8, "IP"},
      {1, "IP", "Checksum", "Checksum = 0xBEEF", kIpStart + 80, 16, "IP"},
      {2, "IP", "Checksum Status", "[Checksum: incorrect, should be 0x3B98]", kIpStart + 80, 16, "IP"},
      {1, "IP", "Source Address", "Source Address = 192.0.2.10", kIpStart + 96, 32, "IP"},
      {1, "IP", "Destination Address", "Destination Address = 198.51.100.20", kIpStart + 128, 32, "IP"},
  };
  // Build always writes checksum 0xBEEF, so the expected status row is the mismatch text carrying
  // the value the decoder computes.
  EXPECT_EQ(IpRows(ip.Frame()), expected);

  SummaryResult summary = Summarize(ip.Frame());
  ASSERT_EQ(summary.status, PS_SUCCESS);
  EXPECT_STREQ(summary.record->Source, "192.0.2.10");
  EXPECT_STREQ(summary.record->Destination, "198.51.100.20");
  EXPECT_STREQ(summary.record->Summary, "IP: ID = 0x1234, Protocol = Unassigned, Length = 24(0x0018)");
  EXPECT_STREQ(summary.record->Protocol, "IP");
  EXPECT_EQ(summary.path, (std::vector<std::string>{"ETHERNET", "IP"}));
  // IP starts 14 bytes in, after the Ethernet header; the path stops at IP because protocol 200
  // has no child.
  EXPECT_EQ(summary.offsets, (std::vector<DWORD>{0, 14}));
}

TEST_F(IpDecoder, InconsistentHeadersAreRefusedAndTheFrameEndsAtEthernet) {
  struct Case {
    const char* label;
    Bytes datagram;
  };
  Ipv4 nibble4;
  nibble4.headerWords = 4;
  Ipv4 optionsNotCaptured;  // header length 24, 22 bytes captured
  optionsNotCaptured.headerWords = 6;
  optionsNotCaptured.options = {1, 1};
  Ipv4 totalBelowHeader;
  totalBelowHeader.totalLength = 19;
  Ipv4 totalZero;
  totalZero.totalLength = 0;
  Bytes short19 = Ipv4{}.Build();
  short19.resize(19);
  // Each header is impossible or cut short. Nibble 4 means 16 header bytes, under the 20-byte
  // minimum, and 19 bytes are one short of it. Nibble 6 means 24 bytes while only 20 plus 2 option
  // bytes are there. A total length of 19 or 0 is below the 20-byte header.
  const Case cases[] = {
      {"header-length nibble 4", nibble4.Build()},
      {"19 bytes", short19},
      {"options beyond the captured bytes", optionsNotCaptured.Build()},
      {"total length below the header length", totalBelowHeader.Build()},
      {"total length 0", totalZero.Build()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes frame = EthernetFrame(kStationB, kStationA, 0x0800, c.datagram);
    SummaryResult summary = Summarize(frame);
    // Ethernet still decodes successfully: only the IP layer is dropped, leaving Ethernet's own
    // summary text and no IP rows.
    ASSERT_EQ(summary.status, PS_SUCCESS);
    EXPECT_EQ(summary.path, std::vector<std::string>{"ETHERNET"});
    EXPECT_STREQ(summary.record->Summary, "Internet Protocol");
    TreeResult tree = FieldTree(frame);
    EXPECT_TRUE(LayerRows(tree.rows, "IP").empty());
  }
}

TEST_F(IpDecoder, OnlyFirstFragmentsAreHandedOn) {
  struct Case {
    WORD flagsAndFragment;
    std::vector<std::string> path;
    const char* fragmentText;
    const char* mfText;
  };
  // 185 with MF clear is a last fragment and 0x2000|185 a middle one; both have a non-zero offset,
  // so UDP is not decoded. 0x2000 alone is the first fragment, offset 0 with more to come, and its
  // UDP header is handed on. Fragment shows the 13-bit field as stored, 185.
  const Case cases[] = {
      {185, {"ETHERNET", "IP"}, "Fragment = 185(0xB9)", "MF = .....0.. :Last Fragment in datagram"},
      {0x2000 | 185, {"ETHERNET", "IP"}, "Fragment = 185(0xB9)", "MF = .....1.. :More Fragment in datagram"},
      {0x2000, {"ETHERNET", "IP", "UDP"}, "Fragment = 0(0x00)", "MF = .....1.. :More Fragment in datagram"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flagsAndFragment);
    Ipv4 ip;
    ip.flagsAndFragment = c.flagsAndFragment;
    ip.payload = Udp{}.Build();
    EXPECT_EQ(Summarize(ip.Frame()).path, c.path);
    std::vector<FieldRow> rows = IpRows(ip.Frame());
    EXPECT_EQ(Row(rows, "Fragment").text, c.fragmentText);
    EXPECT_EQ(Row(rows, "MF").text, c.mfText);
    // None of the values include 0x4000, so DF reads 0 in every case.
    EXPECT_EQ(Row(rows, "DF").text, "DF = ......0. :May Fragment");
  }
}

TEST_F(IpDecoder, TypeOfServiceNamesPrecedenceAndTheFirstBitSet) {
  struct Case {
    BYTE tos;
    const char* service;
    const char* precedence;
    const char* bits;
  };
  // Precedence is the top three bits and TOS the four bits below them. For 0xB8, precedence = 0xB8
  // >> 5 = 5 and TOS = (0xB8 >> 1) & 0x0F = 0x0C, which sets both 0x08 and 0x04; the name shown is
  // Minimize Delay, the one for 0x08, the first of the two.
  const Case cases[] = {
      {0x10, "Type of Service = Minimize Delay", "Precedence = .....000:0x00(Routine)",
       "TOS        = .0001...:0x08(Minimize Delay)"},
      {0xA0, "Type of Service = Normal Service", "Precedence = .....101:0x05(CRITIC/ECP)",
       "TOS        = .0000...:0x00(Normal Service)"},
      {0xB8, "Type of Service = Minimize Delay", "Precedence = .....101:0x05(CRITIC/ECP)",
       "TOS        = .0011...:0x0C(Minimize Delay)"},
      {0x08, "Type of Service = Maximize Throughput", "Precedence = .....000:0x00(Routine)",
       "TOS        = .0010...:0x04(Maximize Throughput)"},
      {0xE4, "Type of Service = Maximize Reliability", "Precedence = .....111:0x07(Network Control)",
       "TOS        = .0100...:0x02(Maximize Reliability)"},
      {0x22, "Type of Service =  Minimize Monetary Cost", "Precedence = .....100:0x01(Priority)",
       "TOS        = .1000...:0x01( Minimize Monetary Cost)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tos);
    Ipv4 ip;
    ip.tos = c.tos;
    std::vector<FieldRow> rows = IpRows(ip.Frame());
    EXPECT_EQ(Row(rows, "Type of Service").text, c.service);
    EXPECT_EQ(Row(rows, "Precedence").text, c.precedence);
    EXPECT_EQ(Row(rows, "TOS").text, c.bits);
  }
}

TEST_F(IpDecoder, ProtocolNumbersNameTheProtocolAndChooseTheChild) {
  struct Case {
    BYTE protocol;
    const char* name;
    std::vector<std::string> path;
  };
  // Only 6, 17, 1 and 2 get a child. Other numbers are only named from the protocol table: 135
  // falls in the Unassigned range 135–254, 255 is Reserved, and 41 is named IPv6 yet not decoded
  // further.
  const Case cases[] = {
      {200, "Unassigned", {"ETHERNET", "IP"}}, {255, "Reserved", {"ETHERNET", "IP"}},
      {41, "IPv6", {"ETHERNET", "IP"}},        {135, "Unassigned", {"ETHERNET", "IP"}},
      {0, "HOPOPT", {"ETHERNET", "IP"}},       {134, "RSVP-E2E-IGNORE", {"ETHERNET", "IP"}},
      {6, "TCP", {"ETHERNET", "IP", "TCP"}},   {17, "UDP", {"ETHERNET", "IP", "UDP"}},
      {1, "ICMP", {"ETHERNET", "IP", "ICMP"}}, {2, "IGMP", {"ETHERNET", "IP", "IGMP"}},
  };
  Bytes transport = Tcp{}.Build();  // long enough for every transport's header
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.protocol});
    Ipv4 datagram;
    datagram.protocol = c.protocol;
    datagram.payload = transport;
    datagram.payload[0] = 0x11;  // an IGMP version 1 query, a TCP source port 0x1101
    SummaryResult summary = Summarize(datagram.Frame());
    EXPECT_EQ(summary.path, c.path);
    EXPECT_EQ(Row(IpRows(datagram.Frame()), "Protocol").text, std::string("Protocol = ") + c.name);

    const char* name = nullptr;
    DWORD used = 0;
    // The name query takes the number as a one-byte input and writes a pointer to the name into an
    // output the size of a pointer.
    ASSERT_EQ(Ask(ip, nullptr, PA_QUERY_IP_PROTOCOL_NAME, &c.protocol, 1, &name, sizeof name, &used), PS_SUCCESS);
    EXPECT_STREQ(name, c.name);
  }
}

TEST_F(IpDecoder, ProtocolTableQueriesAndChildList) {
  const ZV_IP_PROTOCOL_ENTRY* table = nullptr;
  DWORD used = 0;
  // The table comes back as a pointer, so used equals the size of a pointer, not of the table.
  ASSERT_EQ(Ask(ip, nullptr, PA_QUERY_IP_PROTOCOL_TABLE, nullptr, 0, &table, sizeof table, &used), PS_SUCCESS);
  EXPECT_EQ(used, sizeof table);
  size_t rows = 0;
  while (table[rows].Keyword[0] != '\0') ++rows;
  // The table ends at the first entry with an empty Keyword, after 137 entries. Entries 1, 6, 17
  // and 125 sit at their protocol numbers, entry 135 covers the range 135–254, and entry 136 is
  // Reserved.
  EXPECT_EQ(rows, 137u);
  EXPECT_STREQ(table[1].Description, "Internet Control Message");
  EXPECT_STREQ(table[6].Description, "Transmission Control");
  EXPECT_STREQ(table[17].Description, "User Datagram");
  EXPECT_STREQ(table[125].Keyword, "FIRE");
  // Entry 125 has a keyword but an empty description.
  EXPECT_STREQ(table[125].Description, "");
  EXPECT_EQ(table[135].First, 135);
  EXPECT_EQ(table[135].Last, 254);
  EXPECT_STREQ(table[136].Keyword, "Reserved");

  BYTE number = 6;
  const char* name = nullptr;
  // An input of 0 bytes, or an output of 2 bytes, which is too small for a pointer, is refused
  // with PS_INVALID_PARAMETER; the table query checks its output size the same way.
  EXPECT_EQ(Ask(ip, nullptr, PA_QUERY_IP_PROTOCOL_NAME, &number, 0, &name, sizeof name, &used), PS_INVALID_PARAMETER);
  EXPECT_EQ(Ask(ip, nullptr, PA_QUERY_IP_PROTOCOL_NAME, &number, 1, &name, 2, &used), PS_INVALID_PARAMETER);
  EXPECT_EQ(Ask(ip, nullptr, PA_QUERY_IP_PROTOCOL_TABLE, nullptr, 0, &table, 2, &used), PS_INVALID_PARAMETER);
  // The reserved query succeeds with no buffers, filter-packet refuses to run without them, and an
  // unknown code such as 0xF0 is reported unsupported.
  EXPECT_EQ(Ask(ip, nullptr, PA_QUERY_RESERVED, nullptr, 0, nullptr, 0, &used), PS_SUCCESS);
  EXPECT_EQ(Ask(ip, nullptr, PA_QUERY_FILTER_PACKET, nullptr, 0, nullptr, 0, &used), PS_INVALID_PARAMETER);
  EXPECT_EQ(Ask(ip, nullptr, 0xF0, nullptr, 0, nullptr, 0, &used), PS_UNSUPPORTED_QUERY);

  PROTOCOL_HANDLE children[8] = {};
  ASSERT_EQ(Ask(ip, nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, children, sizeof children, &used), PS_SUCCESS);
  // used comes back in bytes, so dividing it by a handle's size gives the count; eight slots hold
  // the four children listed.
  EXPECT_EQ(PathNames(children, used / sizeof children[0]),
            (std::vector<std::string>{"TCP", "UDP", "ICMP", "IGMP"}));
}

TEST_F(IpDecoder, OptionsWalkStopsAtTheEndOfListAndTheChildStartsAfterTheHeader) {
  Ipv4 ip;
  ip.protocol = 6;
  // Two NOPs, then End of Option List at the third byte; the fourth byte gets no row because the
  // walk stops at End.
  ip.options = {1, 1, 0, 0};
  ip.payload = Tcp{}.Build();
  TreeResult tree = FieldTree(ip.Frame());
  ASSERT_EQ(tree.status, PS_SUCCESS);
  const DWORD options = kIpStart + 160;
  const std::vector<FieldRow> expected = {
      {1, "IP", "Option", "Option - Nop", options, 8, "IP"},
      {1, "IP", "Option", "Option - Nop", options + 8, 8, "IP"},
      {1, "IP", "Option", "Option - End of Option List", options + 16, 8, "IP"},
  };
  EXPECT_EQ(OptionRows(ip.Frame()), expected);
  // The nibble is 5 + 4 / 4 = 6, so the header is 24 bytes or 192 bits; TCP begins at kIpStart +
  // 192 and at byte 14 + 24 = 38.
  EXPECT_EQ(LayerRows(tree.rows, "IP")[0].bitLength, 192u);
  std::vector<FieldRow> tcp = LayerRows(tree.rows, "TCP");
  ASSERT_FALSE(tcp.empty());
  EXPECT_EQ(tcp[0].bitOffset, kIpStart + 192);
  EXPECT_EQ(Summarize(ip.Frame()).offsets, (std::vector<DWORD>{0, 14, 38}));
}

TEST_F(IpDecoder, OptionFieldsByNumber) {
  // o is the first option bit, 160 bits after the IP header's start.
  const DWORD o = kIpStart + 160;
  struct Case {
    const char* label;
    Bytes options;
    std::vector<FieldRow> expected;
  };
  // Each option's first byte splits into Copied (bit 7), Class (bits 6–5) and Number (bits 4–0),
  // shown at +7, +5 and +0; the Length byte follows. 0x82 gives copied 1, class 0 and number 2,
  // Security, which shows its levels only at length 11. Data spans length − 2 bytes: Record
  // Route's 7 gives 40 bits. 0x3E gives class 1 and number 30, which has no name, and its length 2
  // leaves no Data row.
  const Case cases[] = {
      {"security, top secret",
       {0x82, 11, 0x6B, 0xC5, 0x00, 0x01, 0x02, 0x03, 'A', 'B', 'C', 0x01},
       {{1, "IP", "Option", "Option - Security", o, 88, "IP"},
        {2, "IP", "Copied", "Copied: .......1:copied", o + 7, 1, "IP"},
        {2, "IP", "Class", "Class: .....00.:control", o + 5, 2, "IP"},
        {2, "IP", "Number", "Number: Security", o, 5, "IP"},
        {2, "IP", "Length", "Length: 11", o + 8, 8, "IP"},
        {2, "IP", "Security ", "Security: 0x6BC5(Top Secret)", o + 16, 16, "IP"},
        {2, "IP", "Compartments  ", "Compartments: 0x0001", o + 32, 16, "IP"},
        {2, "IP", "Handling Restrictions", "Handling Restrictions: 0x0203", o + 48, 16, "IP"},
        {2, "IP", "Transmission Control Code", "Transmission Control Code: 41 42 43", o + 64, 16, "IP"},
        {1, "IP", "Option", "Option - Nop", o + 88, 8, "IP"}}},
      {"security shorter than 11 bytes shows no levels",
       {0x82, 4, 0xD7, 0x88},
       {{1, "IP", "Option", "Option - Security", o, 32, "IP"},
        {2, "IP", "Copied", "Copied: .......1:copied", o + 7, 1, "IP"},
        {2, "IP", "Class", "Class: .....00.:control", o + 5, 2, "IP"},
        {2, "IP", "Number", "Number: Security", o, 5, "IP"},
        {2, "IP", "Length", "Length: 4", o + 8, 8, "IP"}}},
      {"record route, stream id",
       {0x07, 7, 4, 192, 0, 2, 1, 0x88, 4, 0x42, 0x42, 0},
       {{1, "IP", "Option", "Option - Record Route", o, 56, "IP"},
        {2, "IP", "Copied", "Copied: .......0:no copied", o + 7, 1, "IP"},
        {2, "IP", "Class", "Class: .....00.:control", o + 5, 2, "IP"},
        {2, "IP", "Number", "Number: Record Route", o, 5, "IP"},
        {2, "IP", "Length", "Length: 7", o + 8, 8, "IP"},
        {2, "IP", "Data", "Option Data", o + 16, 40, "IP"},
        {1, "IP", "Option", "Option - Stream Id", o + 56, 32, "IP"},
        {2, "IP", "Copied", "Copied: .......1:copied", o + 63, 1, "IP"},
        {2, "IP", "Class", "Class: .....00.:control", o + 61, 2, "IP"},
        {2, "IP", "Number", "Number: Stream Id", o + 56, 5, "IP"},
        {2, "IP", "Length", "Length: 4", o + 64, 8, "IP"},
        {2, "IP", "Stream ID", "Stream ID = 16962(0x4242)", o + 72, 16, "IP"},
        {1, "IP", "Option", "Option - End of Option List", o + 88, 8, "IP"}}},
      {"timestamp class, unknown number",
       {0x44, 4, 0, 0, 0x3E, 2, 0, 0},
       {{1, "IP", "Option", "Option - Internet Timestamp", o, 32, "IP"},
        {2, "IP", "Copied", "Copied: .......0:no copied", o + 7, 1, "IP"},
        {2, "IP", "Class", "Class: .....01.:debugging and measurement", o + 5, 2, "IP"},
        {2, "IP", "Number", "Number: Internet Timestamp", o, 5, "IP"},
        {2, "IP", "Length", "Length: 4", o + 8, 8, "IP"},
        {2, "IP", "Data", "Option Data", o + 16, 16, "IP"},
        {1, "IP", "Option", "Option - Unknown", o + 32, 16, "IP"},
        {2, "IP", "Copied", "Copied: .......0:no copied", o + 39, 1, "IP"},
        {2, "IP", "Class", "Class: .....10.:reserved for future use", o + 37, 2, "IP"},
        {2, "IP", "Number", "Number: Unknown", o + 32, 5, "IP"},
        {2, "IP", "Length", "Length: 2", o + 40, 8, "IP"},
        {1, "IP", "Option", "Option - End of Option List", o + 48, 8, "IP"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Ipv4 ip;
    ip.options = c.options;
    // The option lengths here are 12, 4, 12 and 8 bytes, multiples of 4, so each header-length
    // nibble comes out consistent.
    EXPECT_EQ(OptionRows(ip.Frame()), c.expected);
  }
}

// Broken options never make the walk read beyond the options: an option whose length
// byte is missing or below 2 shows its head and ends the walk; one whose length runs
// beyond the options covers the bytes that are there.
TEST_F(IpDecoder, BrokenOptionsShowTheirHeadAndEndTheWalk) {
  const DWORD o = kIpStart + 160;
  struct Case {
    const char* label;
    Bytes options;
    std::vector<FieldRow> expected;
  };
  // The Record Route in the last byte has no length byte, so its node is 8 bits with Copied, Class
  // and Number only. Stream Id with length 1 shows its Length row, and its node spans all 4 option
  // bytes. The length of 40 with 7 bytes left gives a 56-bit node whose Data covers the last 5
  // bytes. Security claiming 11 bytes shows no levels.
  const Case cases[] = {
      {"length byte missing",
       {1, 1, 1, 0x07},
       {{1, "IP", "Option", "Option - Nop", o, 8, "IP"},
        {1, "IP", "Option", "Option - Nop", o + 8, 8, "IP"},
        {1, "IP", "Option", "Option - Nop", o + 16, 8, "IP"},
        {1, "IP", "Option", "Option - Record Route", o + 24, 8, "IP"},
        {2, "IP", "Copied", "Copied: .......0:no copied", o + 31, 1, "IP"},
        {2, "IP", "Class", "Class: .....00.:control", o + 29, 2, "IP"},
        {2, "IP", "Number", "Number: Record Route", o + 24, 5, "IP"}}},
      {"length below 2",
       {0x88, 1, 0x42, 0x42},
       {{1, "IP", "Option", "Option - Stream Id", o, 32, "IP"},
        {2, "IP", "Copied", "Copied: .......1:copied", o + 7, 1, "IP"},
        {2, "IP", "Class", "Class: .....00.:control", o + 5, 2, "IP"},
        {2, "IP", "Number", "Number: Stream Id", o, 5, "IP"},
        {2, "IP", "Length", "Length: 1", o + 8, 8, "IP"}}},
      {"length beyond the options",
       {1, 0x83, 40, 4, 1, 2, 3, 4},
       {{1, "IP", "Option", "Option - Nop", o, 8, "IP"},
        {1, "IP", "Option", "Option - Loose Source and Record Route", o + 8, 56, "IP"},
        {2, "IP", "Copied", "Copied: .......1:copied", o + 15, 1, "IP"},
        {2, "IP", "Class", "Class: .....00.:control", o + 13, 2, "IP"},
        {2, "IP", "Number", "Number: Loose Source and Record Route", o + 8, 5, "IP"},
        {2, "IP", "Length", "Length: 40", o + 16, 8, "IP"},
        {2, "IP", "Data", "Option Data", o + 24, 40, "IP"}}},
      {"security claiming 11 bytes with 4 present",
       {0x82, 11, 0x6B, 0xC5},
       {{1, "IP", "Option", "Option - Security", o, 32, "IP"},
        {2, "IP", "Copied", "Copied: .......1:copied", o + 7, 1, "IP"},
        {2, "IP", "Class", "Class: .....00.:control", o + 5, 2, "IP"},
        {2, "IP", "Number", "Number: Security", o, 5, "IP"},
        {2, "IP", "Length", "Length: 11", o + 8, 8, "IP"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Ipv4 ip;
    // Every case has 4 or 8 option bytes, so the header itself stays valid and only the option
    // walk is exercised.
    ip.options = c.options;
    EXPECT_EQ(OptionRows(ip.Frame()), c.expected);
  }
}

// The child gets the datagram's payload: Ethernet padding after the total length is not
// part of it, and a total length beyond the capture is cut to the captured bytes.
TEST_F(IpDecoder, PayloadEndsAtTheTotalLengthOrTheCapture) {
  Tcp tcp;
  tcp.payload = Text("abc");
  // tcp.Frame wraps 20 TCP bytes plus "abc" in a 20-byte IP header, for a total length of 43.
  Bytes padded = tcp.Frame();
  // The frame becomes 60 bytes after the 14-byte Ethernet header, so 17 padding bytes follow the
  // 43-byte datagram.
  padded.resize(60 + 14, 0);
  Ipv4 longer;
  longer.protocol = 6;
  longer.payload = tcp.Build();
  // The header claims 1500 bytes while only 43 datagram bytes are captured.
  longer.totalLength = 1500;
  struct Case {
    const char* label;
    Bytes frame;
    const char* ipLength;
  };
  const Case cases[] = {
      {"padded frame", padded, "Length = 43(0x002B)"},
      {"total length beyond the capture", longer.Frame(), "Length = 1500(0x05DC)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TreeResult tree = FieldTree(c.frame);
    ASSERT_EQ(tree.status, PS_SUCCESS);
    EXPECT_EQ(Row(LayerRows(tree.rows, "IP"), "Length").text, c.ipLength);
    FieldRow data = Row(LayerRows(tree.rows, "TCP"), "TCP Data");
    // In both cases TCP sees exactly 3 data bytes, or 24 bits: the padding is not counted and no
    // bytes past the capture are assumed.
    EXPECT_EQ(data.text, "TCP Data length = 3(0x0003)");
    EXPECT_EQ(data.bitLength, 24u);
  }
}

TEST_F(IpDecoder, FilterTableDiscardsByAddressesAndProtocol) {
  auto station = [](const Bytes& address, DWORD type = ZV_ADDRESS_IP) {
    ZV_NETWORK_ADDRESS result;
    std::memset(&result, 0, sizeof result);
    result.AddressType = type;
    std::memcpy(result.Address, address.data(), address.size());
    return result;
  };
  // Entry 0 discards TCP (FilterType 6) between kHostA and kHostB; Direction 0 matches either
  // order, as the first two checks below show.
  ZV_IP_FILTER entries[2];
  std::memset(entries, 0, sizeof entries);
  entries[0].Mode = 0;  // discards what matches
  entries[0].Station1 = station(kHostA);
  entries[0].Station2 = station(kHostB);
  entries[0].Direction = 0;
  entries[0].FilterType = 6;
  entries[1] = entries[0];  // a hardware-address entry: the IP table skips it
  entries[1].Station1 = station(Bytes(6, 0), ZV_ADDRESS_MAC);
  entries[1].FilterType = 0;
  DWORD used = 0;
  // The table goes in as raw bytes with its total size, two entries.
  ASSERT_EQ(Ask(ip, nullptr, PA_QUERY_SET_FILTER_TABLE, entries, sizeof entries, nullptr, 0, &used), PS_SUCCESS);
  DWORD on = 1;
  ASSERT_EQ(Ask(ip, nullptr, PA_QUERY_SET_FILTER_ENABLE, &on, sizeof on, nullptr, 0, &used), PS_SUCCESS);

  // Puts a TCP-sized payload under the chosen protocol number and classifies the whole frame; a
  // discarded frame returns PS_PACKET_DROPPED.
  auto classify = [](const Bytes& source, const Bytes& destination, BYTE protocol) {
    Ipv4 datagram;
    datagram.source = source;
    datagram.destination = destination;
    datagram.protocol = protocol;
    datagram.payload = Tcp{}.Build();
    PacketPtr packet = MakePacket(datagram.Frame());
    return PsClassifyPacket(packet.get(), nullptr, false, nullptr);
  };
  const Bytes other = {203, 0, 113, 5};
  EXPECT_EQ(classify(kHostA, kHostB, 6), PS_PACKET_DROPPED);
  EXPECT_EQ(classify(kHostB, kHostA, 6), PS_PACKET_DROPPED);
  // UDP between the same stations, and TCP to a third address, both pass because entry 0 needs
  // both stations and protocol 6.
  EXPECT_EQ(classify(kHostA, kHostB, 17), PS_SUCCESS);
  EXPECT_EQ(classify(kHostA, other, 6), PS_SUCCESS);

  DWORD off = 0;
  ASSERT_EQ(Ask(ip, nullptr, PA_QUERY_SET_FILTER_ENABLE, &off, sizeof off, nullptr, 0, &used), PS_SUCCESS);
  // With the flag off, the table is kept but no longer applied.
  EXPECT_EQ(classify(kHostA, kHostB, 6), PS_SUCCESS);
  // The 7 is overwritten, so reading 0 shows the query wrote the flag.
  DWORD enabled = 7;
  ASSERT_EQ(Ask(ip, nullptr, PA_QUERY_GET_FILTER_ENABLE, nullptr, 0, &enabled, sizeof enabled, &used), PS_SUCCESS);
  EXPECT_EQ(enabled, 0u);
  // With no output buffer the query still succeeds and reports the size of the table set above,
  // two entries.
  ASSERT_EQ(Ask(ip, nullptr, PA_QUERY_GET_FILTER_TABLE, nullptr, 0, nullptr, 0, &used), PS_SUCCESS);
  EXPECT_EQ(used, sizeof entries);
}
