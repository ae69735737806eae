// POP3 and SMTP text lines, and WINS name service messages with their names.
#include <gtest/gtest.h>

#include "tests/decoders/tcpip_fixture.h"

using namespace zv::test;

namespace {

class LineProtocols : public TcpIpDecoders {};
class WinsDecoder : public TcpIpDecoders {};

// Field rows measure offsets in bits, so for a 20-byte TCP header the payload starts at (14
// Ethernet + 20 IP + 20 TCP) bytes × 8 = 432.
constexpr DWORD kPayloadStart = (34 + 20) * 8;  // after Ethernet, IP and TCP
// The UDP header is 8 bytes, so a WINS message starts after 42 bytes, at bit 336.
constexpr DWORD kWinsStart = (34 + 8) * 8;      // after Ethernet, IP and UDP

// Wraps a payload in a full Ethernet/IP/TCP frame sent to port 110, the port that the tests below
// expect to select POP3.
Bytes Pop3Frame(const Bytes& payload) {
  Tcp segment;
  segment.sourcePort = 1026;
  segment.destinationPort = 110;
  segment.payload = payload;
  return segment.Frame();
}

// The first-level encoding of a 16-byte NetBIOS name as one label.
Bytes NameLabel(const std::string& name, BYTE suffix) {
  // Names longer than 15 characters are cut and shorter ones padded with spaces, so the suffix
  // always lands in byte 16.
  std::string padded = name;
  padded.resize(15, ' ');
  padded.push_back(static_cast<char>(suffix));
  // The leading 32 is the label length: 16 bytes, each written as two letters, give a 33-byte
  // label.
  Bytes label = {32};
  for (char c : padded) {
    auto byte = static_cast<BYTE>(c);
    // Each byte becomes two letters from 'A' to 'P', high nibble first: 'W' (0x57) becomes "FH"
    // and a padding space (0x20) becomes "CA".
    label.push_back(static_cast<BYTE>('A' + (byte >> 4)));
    label.push_back(static_cast<BYTE>('A' + (byte & 0x0F)));
  }
  return label;
}

// Six 16-bit fields make a 12-byte header, which is why the question section starts 96 bits after
// the message start.
Bytes WinsHeader(WORD id, WORD flags, WORD questions, WORD answers, WORD authority = 0, WORD additional = 0) {
  return Concat({Word(id), Word(flags), Word(questions), Word(answers), Word(authority), Word(additional)});
}

Bytes NameQuery(const std::string& name, BYTE suffix) {
  // Transaction ID 0x7A01 shows as 31233 in the expected texts, and type 0x20 with class 1 is what
  // the decoder names NetBIOS General Name Service and Internet class. The message is 12 + 33 + 1
  // + 2 + 2 = 50 bytes, and its name is 34 bytes including the closing zero byte.
  return Concat({WinsHeader(0x7A01, 0x0110, 1, 0), NameLabel(name, suffix), {0}, Word(0x20), Word(1)});
}

// Both UDP ports are 137, the port at which WINS is bound.
Bytes WinsFrame(const Bytes& message) { return Udp{137, 137, {}, message}.Frame(); }

std::vector<FieldRow> WinsRows(const Bytes& message) {
  TreeResult tree = FieldTree(WinsFrame(message));
  // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
  // void.
  EXPECT_EQ(tree.status, PS_SUCCESS);
  return LayerRows(tree.rows, "WINS");
}

// The texts of the rows after the counts: the sections.
std::vector<std::string> SectionTexts(const Bytes& message) {
  // Returns an empty list when no Additional record count row exists, for example when the WINS
  // layer was not decoded, so a case that expects sections fails instead of crashing.
  std::vector<FieldRow> rows = WinsRows(message);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The additional record count is the last header row, so every row after it belongs to the
    // question or resource sections.
    if (rows[i].name == "Additional record count") return Texts({rows.begin() + i + 1, rows.end()});
  }
  return {};
}

}  // namespace

TEST_F(LineProtocols, SummaryIsTheFirstLineOfAtMost64Bytes) {
  struct Case {
    const char* label;
    std::string payload;
    std::string summary;
  };
  // The summary cuts at the first CR when the text has one anywhere, otherwise at the first LF, so
  // in "a\nb\rc" the CR decides and the LF stays in the text. At most 64 bytes follow "POP3: ".
  // Bytes that are not valid UTF-8, the lone 0xFF and the C3 left without a continuation byte,
  // each become U+FFFD (EF BF BD), while the valid C3 A9 pair is kept.
  const Case cases[] = {
      {"cut at CR", "+OK POP3 ready\r\nmore", "POP3: +OK POP3 ready"},
      {"cut at LF without CR", "line one\nline two", "POP3: line one"},
      {"a CR anywhere wins over an earlier LF", "a\nb\rc", "POP3: a\nb"},
      {"no line end", "RETR 1", "POP3: RETR 1"},
      {"64 bytes at most", std::string(70, 'x').append("\r\n"), std::string("POP3: ").append(64, 'x')},
      {"invalid UTF-8 is replaced", "+OK \xFF\xC3\xA9t\xC3\r\n", "POP3: +OK \xEF\xBF\xBD\xC3\xA9t\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SummaryResult summary = Summarize(Pop3Frame(Text(c.payload)));
    ASSERT_EQ(summary.status, PS_SUCCESS);
    EXPECT_EQ(summary.path, (std::vector<std::string>{"ETHERNET", "IP", "TCP", "POP3"}));
    // Summary offsets are byte offsets of each layer, unlike the bit offsets in field rows: POP3
    // starts at 54, after a 20-byte TCP header.
    EXPECT_EQ(summary.offsets, (std::vector<DWORD>{0, 14, 34, 54}));
    EXPECT_EQ(summary.record->Summary, c.summary);
    EXPECT_STREQ(summary.record->Protocol, "POP3");
  }
}

TEST_F(LineProtocols, OneNodePerLineCoveringItsLineEnd) {
  const DWORD b = kPayloadStart;
  // A line node covers its text and its line end: "a" with two end bytes spans 3 bytes, 24 bits,
  // and "b" starts right after.
  const std::vector<FieldRow> aThenB = {{1, "POP3", "Line:", "a", b, 24, "POP3"},
                                        {1, "POP3", "Line:", "b", b + 24, 8, "POP3"}};
  struct Case {
    const char* label;
    std::string payload;
    std::vector<FieldRow> lines;
  };
  // A line ends at CR or LF and takes at most one more CR or LF with it, in either order. So LF
  // CR, CR CR and LF LF each close a single line, while CR LF CR LF closes one line and then an
  // empty one. Tabs show as spaces, and the text is cut at 128 characters while the node still
  // covers all 200 bytes (1600 bits).
  const Case cases[] = {
      {"CR LF, then a last line without line end",
       "abc\r\nsecond",
       {{1, "POP3", "Line:", "abc", b, 40, "POP3"}, {1, "POP3", "Line:", "second", b + 40, 48, "POP3"}}},
      {"LF CR ends one line", "a\n\rb", aThenB},
      {"CR CR ends one line", "a\r\rb", aThenB},
      {"LF LF ends one line", "a\n\nb", aThenB},
      {"an empty line",
       "a\r\n\r\nb\n",
       {{1, "POP3", "Line:", "a", b, 24, "POP3"},
        {1, "POP3", "Line:", "", b + 24, 16, "POP3"},
        {1, "POP3", "Line:", "b", b + 40, 16, "POP3"}}},
      {"tabs become spaces", "a\tb\r\n", {{1, "POP3", "Line:", "a b", b, 40, "POP3"}}},
      {"128 characters shown", std::string(200, 'y'), {{1, "POP3", "Line:", std::string(128, 'y'), b, 1600, "POP3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TreeResult tree = FieldTree(Pop3Frame(Text(c.payload)));
    ASSERT_EQ(tree.status, PS_SUCCESS);
    std::vector<FieldRow> rows = LayerRows(tree.rows, "POP3");
    ASSERT_FALSE(rows.empty());
    // The layer's header row spans the whole payload, 8 bits per byte.
    EXPECT_EQ(rows[0], (FieldRow{0, "POP3", "POP3", "----- Post Office Protocol Ver 3.0(POP3) -----", b,
                                 static_cast<DWORD>(8 * c.payload.size()), "POP3"}));
    EXPECT_EQ(std::vector<FieldRow>(rows.begin() + 1, rows.end()), c.lines);
  }
}

// Source port 25 is enough to select SMTP here. The summary drops the CR LF, and the tree holds
// the header row and one line row.
TEST_F(LineProtocols, SmtpShowsItsBannerAndLines) {
  Tcp segment;
  segment.sourcePort = 25;
  segment.destinationPort = 1027;
  segment.payload = Text("220 mail.example.net ESMTP\r\n");
  SummaryResult summary = Summarize(segment.Frame());
  EXPECT_STREQ(summary.record->Summary, "SMTP: 220 mail.example.net ESMTP");
  EXPECT_STREQ(summary.record->Protocol, "SMTP");
  // The source joins the frame's IP source address with the TCP port.
  EXPECT_STREQ(summary.record->Source, "192.0.2.10:25");
  TreeResult tree = FieldTree(segment.Frame());
  EXPECT_EQ(Texts(LayerRows(tree.rows, "SMTP")),
            (std::vector<std::string>{"----- Simple Mail Transfer -----", "220 mail.example.net ESMTP"}));
}

TEST_F(WinsDecoder, NameQueryHeaderFlagsAndQuestion) {
  Bytes query = NameQuery("WORKSTATION", 0x00);
  SummaryResult summary = Summarize(WinsFrame(query));
  ASSERT_EQ(summary.status, PS_SUCCESS);
  EXPECT_EQ(summary.path, (std::vector<std::string>{"ETHERNET", "IP", "UDP", "WINS"}));
  // ID 31233 is 0x7A01, and the name shows padded to 15 characters, with the suffix byte 0x00
  // shown as <00>.
  EXPECT_STREQ(summary.record->Summary, "WINS: REQ. ID = 31233 OP = QUERY Name = WORKSTATION    <00>");
  EXPECT_STREQ(summary.record->Protocol, "WINS");

  const DWORD b = kWinsStart;
  // The question section starts after the 12-byte header, 96 bits in.
  const DWORD q = b + 96;
  // The header row covers all 50 bytes. The question spans 38 bytes: the 34-byte name (length
  // byte, 32 letters, closing zero), then a 2-byte type and a 2-byte class.
  const std::vector<FieldRow> expected = {
      {0, "WINS", "WINS", "----- Windows Internet Name Service (WINS) -----", b, 8 * 50, "WINS"},
      {1, "WINS", "Transaction ID", "Transaction ID = 31233(0x7A01)", b, 16, "WINS"},
      {1, "WINS", "Flags", "Flags = 0x0110; REQ.;QUERYSuccess", b + 16, 16, "WINS"},
      {2, "WINS", "RESPONSE flag", "Flags: ...............0 = Request", b + 16, 1, "WINS"},
      {2, "WINS", "OPCODE", "Flags: ...........0000. = QUERY", b + 17, 4, "WINS"},
      {2, "WINS", "AA", "Flags: ..........0..... = Non-authoritative Answer", b + 21, 1, "WINS"},
      {2, "WINS", "TC", "Flags: .........0...... = Datagram not truncated", b + 22, 1, "WINS"},
      {2, "WINS", "RD", "Flags: ........1....... = Recursion desired", b + 23, 1, "WINS"},
      {2, "WINS", "RA", "Flags: .......0........ = Recursion not available", b + 24, 1, "WINS"},
      {2, "WINS", "Reserved", "Flags: .....00......... = Reserved", b + 25, 2, "WINS"},
      {2, "WINS", "Broadcast", "Flags: ....1........... = Broadcast packet", b + 27, 1, "WINS"},
      {2, "WINS", "RCODE", "Flags: 0000............ = Success", b + 28, 4, "WINS"},
      {1, "WINS", "Question count", "Question count = 1(0x1) ", b + 32, 16, "WINS"},
      {1, "WINS", "Answer count", "Answer count = 0(0x0) ", b + 48, 16, "WINS"},
      {1, "WINS", "Name service count", "Name service count = 0(0x0) ", b + 64, 16, "WINS"},
      {1, "WINS", "Additional record count", "Additional record count = 0(0x0) ", b + 80, 16, "WINS"},
      {1, "WINS", "Question Section", "Question Section - WORKSTATION    <00>", q, 8 * 38, "WINS"},
      {2, "WINS", "Question name", "Question name = WORKSTATION    <00>", q, 8 * 34, "WINS"},
      {2, "WINS", "Question type", "Question type = NetBIOS General Name Service", q + 8 * 34, 16, "WINS"},
      {2, "WINS", "Question class", "Question class = Internet class", q + 8 * 36, 16, "WINS"},
  };
  EXPECT_EQ(WinsRows(query), expected);
}

// Bytes below 0x20 show as <hh>, both as the suffix and inside the name itself. Suffix 0x20 shows
// as a plain space, so FILESERVER with that suffix ends in 5 padding spaces plus the suffix space.
TEST_F(WinsDecoder, NameSuffixesBelow0x20ShowInHexAndOthersAsCharacters) {
  struct Case {
    std::string name;
    BYTE suffix;
    const char* shown;
  };
  const Case cases[] = {
      {"FILESERVER", 0x03, "FILESERVER     <03>"},
      {"FILESERVER", 0x20, "FILESERVER      "},
      {"DOMAIN", 0x1B, "DOMAIN         <1B>"},
      {"\x01\x02MSBROWSE\x02", 0x01, "<01><02>MSBROWSE<02>    <01>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Summarize(WinsFrame(NameQuery(c.name, c.suffix))).record->Summary,
              std::string("WINS: REQ. ID = 31233 OP = QUERY Name = ") + c.shown);
  }
}

TEST_F(WinsDecoder, ResponseWithNameEntriesAndAPointerToTheQuestion) {
  // Flags 0x8500 mark a response with an authoritative answer, as the rows checked below show. The
  // answer's name is the compression pointer C0 0C, offset 12, which is the question name right
  // after the header. RDATA length 12 holds two 6-byte entries, each a 2-byte flags word and a
  // 4-byte owner address.
  Bytes response = Concat({WinsHeader(0x7A01, 0x8500, 1, 1), NameLabel("WORKSTATION", 0), {0}, Word(0x20), Word(1),
                           {0xC0, 0x0C}, Word(0x20), Word(1), Dword(300000), Word(12), Word(0x2000),
                           {198, 51, 100, 20}, Word(0x8000), {192, 0, 2, 7}});
  EXPECT_STREQ(Summarize(WinsFrame(response)).record->Summary,
               "WINS: RESP. ID = 31233 OP = QUERY Name = WORKSTATION    <00>");
  const std::vector<std::string> expected = {
      "Question Section - WORKSTATION    <00>",
      "Question name = WORKSTATION    <00>",
      "Question type = NetBIOS General Name Service",
      "Question class = Internet class",
      "Resource Section - WORKSTATION    <00>",
      "Resource record = WORKSTATION    <00>",
      "Resource record type = NetBIOS General Name Service",
      "Resource record class = Internet class",
      "Time To Live(Milliseconds) = 300000(493E0)",
      "RDATA length = 12(C)",
      "Resource Record Flags = 8192(0x2000)",
      "Flags: ...............0 = Unique NetBIOS name",
      "Flags: .............10. = P node",
      "Flags: 0000000000000... = Reserved",
      "Owner IP Address = 198.51.100.20",
      "Resource Record Flags = 32768(0x8000)",
      "Flags: ...............1 = Group NetBIOS name",
      "Flags: .............00. = B node",
      "Flags: 0000000000000... = Reserved",
      "Owner IP Address = 192.0.2.7",
  };
  EXPECT_EQ(SectionTexts(response), expected);
  std::vector<FieldRow> rows = WinsRows(response);
  // The answer record starts after the 12-byte header and the 38-byte question.
  const DWORD record = kWinsStart + 8 * (12 + 38);
  EXPECT_EQ(Row(rows, "Resource Section").bitOffset, record);
  // 2 bytes of pointer, 10 of type, class, TTL and RDATA length, and 12 of RDATA; the name row
  // covers only the 16-bit pointer.
  EXPECT_EQ(Row(rows, "Resource Section").bitLength, 8u * (2 + 10 + 12));
  EXPECT_EQ(Row(rows, "Resource record name").bitLength, 16u);
  EXPECT_EQ(Row(rows, "Flags").text, "Flags = 0x8500; RESP.;QUERYSuccess");
  EXPECT_EQ(Row(rows, "AA").text, "Flags: ..........1..... = Authoritative Answer");
}

TEST_F(WinsDecoder, PointersLeadOnlyBackwards) {
  struct Case {
    const char* label;
    Bytes message;
    std::vector<std::string> sections;
  };
  // A record whose name is a pointer at `target`, with an empty RDATA.
  auto record = [](BYTE target) { return Concat({{0xC0, target}, Word(0x0A), Word(1), Dword(0), Word(0)}); };
  const std::vector<std::string> unnamed = {"Resource Section - ",
                                            "Resource record = ",
                                            "Resource record type = NULL",
                                            "Resource record class = Internet class",
                                            "Time To Live(Milliseconds) = 0(0)",
                                            "RDATA length = 0(0)",
                                            "RDATA"};
  std::vector<std::string> twoUnnamed = unnamed;
  twoUnnamed.insert(twoUnnamed.end(), unnamed.begin(), unnamed.end());
  // A pointer that does not lead to an earlier offset gives an empty name, and decoding still goes
  // on with the rest of the record. In the forward case the first record, at 12, points ahead to
  // 26. The second record, at 24, points back to 12 but finds the first record's forward pointer
  // there, so both names stay empty. Offset 0xFF lies past the 24-byte message.
  const Case cases[] = {
      {"pointer to itself", Concat({WinsHeader(1, 0x8000, 0, 1), record(12)}), unnamed},
      {"pointer forwards", Concat({WinsHeader(1, 0x8000, 0, 2), record(26), record(12)}), twoUnnamed},
      {"pointer beyond the message", Concat({WinsHeader(1, 0x8000, 0, 1), record(0xFF)}), unnamed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(SectionTexts(c.message), c.sections);
  }
}

TEST_F(WinsDecoder, SectionsStopWhereTheMessageEnds) {
  struct Case {
    const char* label;
    Bytes message;
    std::vector<std::string> sections;
  };
  // Type 0x21 shows as NetBIOS Node Status and class 3 as Unknown. The suffix 0x20 shows as a
  // space, which pads HOST out to 16 characters.
  Bytes question = Concat({NameLabel("HOST", 0x20), {0}, Word(0x21), Word(3)});
  // Counts are upper limits: missing sections just end the output without an error row, and a
  // question cut inside its name shows nothing. A record cut in its RDATA shows its fixed fields
  // and then one malformed row. Its 28 bytes are 12 header + 11 fixed record bytes + 5 of the 12
  // announced RDATA bytes. In the last case the 9 RDATA bytes hold two addresses plus one leftover
  // byte that shows nothing. TTL 0xFFFFFFFF prints unsigned, and the name-server name points to
  // offset 12, the first record's empty name.
  const Case cases[] = {
      {"five questions announced, one present", Concat({WinsHeader(1, 0, 5, 0), question}),
       {"Question Section - HOST            ", "Question name = HOST            ",
        "Question type = NetBIOS Node Status", "Question class = Unknown"}},
      {"question cut inside its name", Concat({WinsHeader(1, 0, 1, 0), Bytes(question.begin(), question.begin() + 20)}),
       {}},
      {"record cut inside its RDATA",
       Concat({WinsHeader(1, 0x8000, 0, 1), {0}, Word(0x20), Word(1), Dword(1), Word(12), Word(0), {10, 0, 0}}),
       {"Resource Section - ", "Resource record = ", "Resource record type = NetBIOS General Name Service",
        "Resource record class = Internet class", "Time To Live(Milliseconds) = 1(1)", "RDATA length = 12(C)",
        "[Malformed or truncated: a field runs past the 28 bytes of this layer]"}},
      {"address and name server records",
       Concat({WinsHeader(1, 0x8000, 0, 2), {0}, Word(1), Word(1), Dword(0xFFFFFFFF), Word(9), {10, 0, 0, 1},
               {10, 0, 0, 2}, {9}, {0}, Word(2), Word(7), Dword(0), Word(2), {0xC0, 0x0C}}),
       {"Resource Section - ", "Resource record = ", "Resource record type = IP Address",
        "Resource record class = Internet class", "Time To Live(Milliseconds) = 4294967295(FFFFFFFF)",
        "RDATA length = 9(9)", "NSD IP Address = 10.0.0.1", "NSD IP Address = 10.0.0.2", "Resource Section - ",
        "Resource record = ", "Resource record type = Name Server", "Resource record class = Unknown",
        "Time To Live(Milliseconds) = 0(0)", "RDATA length = 2(2)", "NSD Name = "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(SectionTexts(c.message), c.sections);
  }
}

// The opcode sits in bits 11 to 14 of the flags and RCODE in bits 0 to 3. So 0xA80B has opcode 5
// (REGISTRATION) and rcode 11, which has no name, and 0x4800 has opcode 9, which also has none.
// With all counts zero, only the 12-byte header is decoded.
TEST_F(WinsDecoder, OpcodesAndResponseCodes) {
  struct Case {
    WORD flags;
    const char* flagsText;
    const char* rcodeText;
  };
  const Case cases[] = {
      {0x8583, "Flags = 0x8583; RESP.;QUERYName Error",
       "Flags: 1100............ = Name Error.  The name requested does not exist."},
      {0xA80B, "Flags = 0xA80B; RESP.;REGISTRATIONUnknown error", "Flags: 1101............ = Unknown error"},
      {0x4007, "Flags = 0x4007; REQ.;REFRESHName in conflict error",
       "Flags: 1110............ = Name in conflict error.  A UNIQUE name is owned by more than one node."},
      {0x4002, "Flags = 0x4002; REQ.;REFRESHServer failure",
       "Flags: 0100............ = Server failure.  Problem with NBNS, cannot process name."},
      {0x3800, "Flags = 0x3800; REQ.;WACKSuccess", "Flags: 0000............ = Success"},
      {0x3001, "Flags = 0x3001; REQ.;RELEASEFormat Error",
       "Flags: 1000............ = Format Error.  Request was invalidly formatted."},
      {0x4800, "Flags = 0x4800; REQ.;UnknownSuccess", "Flags: 0000............ = Success"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flagsText);
    std::vector<FieldRow> rows = WinsRows(WinsHeader(9, c.flags, 0, 0));
    EXPECT_EQ(Row(rows, "Flags").text, c.flagsText);
    EXPECT_EQ(Row(rows, "RCODE").text, c.rcodeText);
  }
  // A message one byte shorter than the 12-byte header is not taken as WINS, so the path ends at
  // UDP.
  Bytes eleven = WinsHeader(9, 0, 0, 0);
  eleven.resize(11);
  EXPECT_EQ(Summarize(WinsFrame(eleven)).path, (std::vector<std::string>{"ETHERNET", "IP", "UDP"}));
}
