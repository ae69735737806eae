// The application decoders on TCP and UDP: what each binds to, what it leaves to TCP, the
// texts of messages tshark cannot tell apart from ours (cut, split or inconsistent ones),
// and every cut of their frames staying inside the bytes, marked.
#include <gtest/gtest.h>

#include "engine/dissection/malformed_mark.h"
#include "tests/decoders/tcpip_fixture.h"

using namespace zv::test;

namespace {

class AppDecoders : public TcpIpDecoders {
 protected:
  void SetUp() override {
    TcpIpDecoders::SetUp();
    // An ASSERT in SetUp stops the test before its body runs, so a missing application decoder
    // shows as one clear failure instead of wrong paths.
    for (const char* name : {"HTTP", "FTP", "DNS-TCP", "MDNS", "DHCP", "NTP", "TLS"}) {
      ASSERT_NE(FindHandle(name), nullptr) << name << " must be built into ../plugin/";
    }
  }
};

// Flags 0x18 are PSH and ACK, so the segment carries data and nothing about connection setup
// steers the decode.
Bytes TcpFrame(WORD source, WORD destination, const Bytes& payload) {
  Tcp segment;
  segment.sourcePort = source;
  segment.destinationPort = destination;
  segment.flags = 0x18;
  segment.payload = payload;
  return segment.Frame();
}

// The empty third member leaves the Udp builder's remaining field at its default; only the ports
// and payload vary.
Bytes UdpFrame(WORD source, WORD destination, const Bytes& payload) {
  return Udp{source, destination, {}, payload}.Frame();
}

// Gives the texts of just the rows of one protocol's layer, in tree order, for comparison with an
// expected list.
std::vector<std::string> LayerTexts(const Bytes& frame, const char* protocol) {
  return Texts(LayerRows(FieldTree(frame).rows, protocol));
}

// Asks the packet itself for its malformed flag; only a value of exactly 1 counts as marked.
bool Marked(const Bytes& frame) {
  BYTE malformed = 0;
  PsIsPacketMalformed(MakePacket(frame).get(), &malformed);
  return malformed == 1;
}

// Builds a record header of content type, version bytes 3,3 and a two-byte length. A given
// `length` replaces the body's real size, so a test can make a record whose length disagrees with
// its bytes.
Bytes TlsRecord(BYTE type, const Bytes& body, std::optional<WORD> length = std::nullopt) {
  return Concat({{type, 3, 3}, Word(length.value_or(static_cast<WORD>(body.size()))), body});
}

// The 24-bit handshake length is written high byte first; for a 69-byte body the header is {type,
// 0, 0, 69}.
Bytes Handshake(BYTE type, const Bytes& body) {
  DWORD length = static_cast<DWORD>(body.size());
  return Concat({{type, static_cast<BYTE>(length >> 16), static_cast<BYTE>(length >> 8), static_cast<BYTE>(length)},
                 body});
}

// A Client Hello offering two suites with a server_name extension for `name`.
Bytes ClientHello(const std::string& name) {
  // The server_name list: list length (name + 3), name type 0, name length, name. For
  // "example.org" (11 bytes) the list length is 14 and the whole block is 16 bytes.
  Bytes sni = Concat({Word(static_cast<WORD>(name.size() + 3)), {0}, Word(static_cast<WORD>(name.size())), Text(name)});
  // Extension type 0 (server_name), its two-byte length, then the list; with "example.org" this is
  // 20 bytes.
  Bytes extensions = Concat({Word(0), Word(static_cast<WORD>(sni.size())), sni});
  // Version 0x0303, a 32-byte random of 7s, an empty session id, a 4-byte suite list holding two
  // suites, one compression method (0), then the extensions with their length. With "example.org"
  // the hello body is 65 bytes.
  return Concat({Word(0x0303), Bytes(32, 7), {0}, Word(4), Word(0x1301), Word(0xC02F), {1, 0},
                 Word(static_cast<WORD>(extensions.size())), extensions});
}

// A 236-byte fixed part with op 1 (request), hardware type 1 and hardware length 6. Every other
// field is zero, hence "Transaction ID 0x00000000" in the summaries.
Bytes DhcpMessage(const Bytes& options) {
  Bytes fixed(236, 0);
  fixed[0] = 1;
  fixed[1] = 1;
  fixed[2] = 6;
  // The magic cookie is added only with options; without it the message stays plain BOOTP, as the
  // "BOOTP without the cookie" case expects.
  return Concat({fixed, options.empty() ? Bytes{} : Dword(0x63825363), options});
}

}  // namespace

TEST_F(AppDecoders, EachProtocolIsReachedThroughItsPortsAndNamesItsRow) {
  // Id 0x1234 (4660 in the summary), flags 0x0100, one question "www" of type 1 and class 1; the
  // TCP case puts a two-byte length in front.
  Bytes dnsQuery = {0x12, 0x34, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0, 3, 'w', 'w', 'w', 0, 0, 1, 0, 1};
  // First byte 0x23 holds version 4 and mode 3 (client); the 44 zeros fill the 48-byte header.
  Bytes ntp = Concat({{0x23, 0, 6, 0xEC}, Bytes(44, 0)});
  struct Case {
    const char* label;
    Bytes frame;
    std::vector<std::string> path;
    const char* summary;
    const char* protocol;
  };
  const Case cases[] = {
      {"HTTP on 80", TcpFrame(40000, 80, Text("GET / HTTP/1.1\r\nHost: a\r\n\r\n")),
       {"ETHERNET", "IP", "TCP", "HTTP"}, "HTTP: GET / HTTP/1.1", "HTTP"},
      {"HTTP on 8080, asked of TCP", TcpFrame(8080, 40000, Text("HTTP/1.1 204 No Content\r\n\r\n")),
       {"ETHERNET", "IP", "TCP", "HTTP"}, "HTTP: HTTP/1.1 204 No Content", "HTTP"},
      {"FTP on 21", TcpFrame(21, 40000, Text("220 ready\r\n")), {"ETHERNET", "IP", "TCP", "FTP"}, "FTP: 220 ready",
       "FTP"},
      {"FTP data on 20", TcpFrame(20, 40000, Text("file")), {"ETHERNET", "IP", "TCP", "FTP-DATA"},
       "FTP-DATA: 4 bytes", "FTP-DATA"},
      {"DNS over TCP on 53", TcpFrame(40000, 53, Concat({Word(static_cast<WORD>(dnsQuery.size())), dnsQuery})),
       {"ETHERNET", "IP", "TCP", "DNS-TCP", "DNS"}, "DNS Query Packet: ID=4660 OP=Query NAME=www", "DNS"},
      {"mDNS on 5353", UdpFrame(5353, 5353, dnsQuery), {"ETHERNET", "IP", "UDP", "MDNS"},
       "DNS Query Packet: ID=4660 OP=Query NAME=www", "MDNS"},
      {"DHCP on 67", UdpFrame(68, 67, DhcpMessage({53, 1, 3, 255})), {"ETHERNET", "IP", "UDP", "DHCP"},
       "DHCP: Request - Transaction ID 0x00000000", "DHCP"},
      {"BOOTP without the cookie", UdpFrame(68, 67, DhcpMessage({})), {"ETHERNET", "IP", "UDP", "DHCP"},
       "BOOTP: Boot Request - Transaction ID 0x00000000", "BOOTP"},
      {"NTP on 123", UdpFrame(123, 123, ntp), {"ETHERNET", "IP", "UDP", "NTP"}, "NTP: Version 4, client", "NTP"},
      {"TLS on 443", TcpFrame(40000, 443, TlsRecord(22, Handshake(1, ClientHello("example.org")))),
       {"ETHERNET", "IP", "TCP", "TLS"}, "TLS: Client Hello (SNI=example.org)", "TLS"},
  };
  // Each case checks the layer path, the list summary and protocol columns, and that a well-formed
  // message is not marked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SummaryResult summary = Summarize(c.frame);
    ASSERT_EQ(summary.status, PS_SUCCESS);
    EXPECT_EQ(summary.path, c.path);
    EXPECT_STREQ(summary.record->Summary, c.summary);
    EXPECT_STREQ(summary.record->Protocol, c.protocol);
    // The source column must start with the fixture's IPv4 address followed by a port, as printed
    // in the list.
    EXPECT_EQ(std::string(summary.record->Source).rfind("192.0.2.10:", 0), 0u) << "the address and port of the list";
    EXPECT_FALSE(Marked(c.frame));
  }
}

// A page continued mid-body, a lowercase method, and 40 bytes of 0x5A on the TLS port: none starts
// a message. The payload must remain a "TCP Data" row directly under TCP.
TEST_F(AppDecoders, SegmentsThatStartNoMessageAreLeftToTcp) {
  for (const Bytes& frame : {TcpFrame(80, 40000, Text("<html><body>the rest of a page")),
                             TcpFrame(40000, 80, Text("get / HTTP/1.1\r\n")),
                             TcpFrame(443, 40000, Bytes(40, 0x5A))}) {
    SummaryResult summary = Summarize(frame);
    EXPECT_EQ(summary.path, (std::vector<std::string>{"ETHERNET", "IP", "TCP"}));
    EXPECT_EQ(Row(FieldTree(frame).rows, "TCP Data").depth, 1);
    EXPECT_FALSE(Marked(frame)) << "data that is no message of the port's protocol is not malformed";
  }
}

// The colon-less line is marked in place, but decoding goes on; the body row then counts the 5
// bytes "hello" that Content-Length announces.
TEST_F(AppDecoders, HttpHeadersBodyAndLinesCutBySegments) {
  Bytes response = Text("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nbroken line\r\n\r\nhello");
  EXPECT_EQ(LayerTexts(TcpFrame(80, 40000, response), "HTTP"),
            (std::vector<std::string>{"HTTP: HTTP/1.1 200 OK", "Status Line: HTTP/1.1 200 OK",
                                      "Response Version = HTTP/1.1", "Status Code = 200", "Response Phrase = OK",
                                      "Content-Length: 5", "broken line",
                                      "[Malformed or truncated: a header line without a colon]", "Body: 5 bytes"}));
  // The request stops inside a header with no closing blank line, so the last header is shown as
  // it stands, followed by a note rather than a mark.
  Bytes split = Text("GET /long HTTP/1.1\r\nHost: example.org\r\nAccept: te");
  EXPECT_EQ(LayerTexts(TcpFrame(40000, 80, split), "HTTP"),
            (std::vector<std::string>{"HTTP: GET /long HTTP/1.1", "Request Line: GET /long HTTP/1.1",
                                      "Request Method = GET", "Request URI = /long", "Request Version = HTTP/1.1",
                                      "Host: example.org", "Accept: te",
                                      "[The header continues in the next segment]"}));
  EXPECT_FALSE(Marked(TcpFrame(40000, 80, split))) << "a message split across segments is not malformed";
  // A request line with no CRLF on port 8080 is still summarized from the bytes present.
  Bytes cutRequestLine = Text("DELETE /items/1");
  EXPECT_STREQ(Summarize(TcpFrame(40000, 8080, cutRequestLine)).record->Summary, "HTTP: DELETE /items/1");
}

TEST_F(AppDecoders, FtpRequestsAndRepliesOfSeveralLines) {
  // "230-" opens a multi-line reply; the indented line that follows gets no code or argument rows,
  // and "230 " ends the reply.
  EXPECT_EQ(LayerTexts(TcpFrame(21, 40000, Text("230-Welcome\r\n to the archive\r\n230 Logged in\r\n")), "FTP"),
            (std::vector<std::string>{"FTP: 230-Welcome", "230-Welcome", "Response Code = 230",
                                      "Response Argument = Welcome", " to the archive", "230 Logged in",
                                      "Response Code = 230", "Response Argument = Logged in"}));
  EXPECT_EQ(LayerTexts(TcpFrame(40000, 21, Text("RETR notes.txt\r\nQUIT\r\n")), "FTP"),
            (std::vector<std::string>{"FTP: RETR notes.txt", "RETR notes.txt", "Request Command = RETR",
                                      "Request Argument = notes.txt", "QUIT", "Request Command = QUIT"}));
}

TEST_F(AppDecoders, MessagesThatDoNotFitTheirLengthsAreMarked) {
  struct Case {
    const char* label;
    Bytes frame;
    const char* protocol;
    const char* mark;
  };
  Bytes hello = Handshake(1, ClientHello("example.org"));
  Bytes badSuites = hello;
  // Index 40 is the low byte of the two-byte suite length, after the 4-byte handshake header,
  // version, random and session id length; 0x00F0 means 240 bytes.
  badSuites[4 + 2 + 32 + 1 + 1] = 0xF0;  // the cipher suites' length runs past the hello
  const Case cases[] = {
      {"a DHCP option past the message", UdpFrame(68, 67, DhcpMessage({53, 1, 1, 12, 9, 'a'})), "DHCP",
       "[Malformed or truncated: an option runs past the message]"},
      {"a second handshake message past its record",
       TcpFrame(40000, 443, TlsRecord(22, Concat({Handshake(14, {}), Bytes(hello.begin(), hello.begin() + 10)}))),
       "TLS", "[Malformed or truncated: the message runs past its record]"},
      {"a Client Hello length past the hello", TcpFrame(40000, 443, TlsRecord(22, badSuites)), "TLS",
       "[Malformed or truncated: a length in the Client Hello runs past it]"},
      {"an NTP header of 47 bytes", UdpFrame(123, 123, Concat({{0x23}, Bytes(46, 0)})), "UDP",
       "[Malformed or truncated: NTP cannot decode the 47 bytes after this header]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Row(LayerRows(FieldTree(c.frame).rows, c.protocol), "Malformed").text, c.mark);
    EXPECT_TRUE(Marked(c.frame));
  }
}

TEST_F(AppDecoders, RecordsAndMessagesSplitAcrossSegmentsSaySo) {
  Bytes hello = TlsRecord(22, Handshake(1, ClientHello("example.org")));
  // The whole record is 74 bytes (5 header + 69 handshake). Cutting at 60 leaves 55 of the 69 body
  // bytes, the numbers in the expected note.
  Bytes firstPart(hello.begin(), hello.begin() + 60);
  std::vector<std::string> texts = LayerTexts(TcpFrame(40000, 443, firstPart), "TLS");
  EXPECT_EQ(texts.back(), "[The record continues in the next segment: 55 of 69 bytes here]");
  EXPECT_FALSE(Marked(TcpFrame(40000, 443, firstPart)));
  // A change cipher spec (20), application data (23) and alert (21) record in one segment are
  // named in order in a single summary.
  Bytes records = Concat({TlsRecord(20, {1}), TlsRecord(23, Bytes(30, 1)), TlsRecord(21, {2, 40})});
  EXPECT_STREQ(Summarize(TcpFrame(443, 40000, records)).record->Summary,
               "TLS: Change Cipher, Application Data, Alert");
  // Only the 12-byte DNS header follows a length of 40, so the segment holds 12 of the message's
  // 40 bytes.
  Bytes dnsQuery = {0x12, 0x34, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0};
  Bytes dnsFirstPart = Concat({Word(40), dnsQuery});
  EXPECT_EQ(LayerTexts(TcpFrame(40000, 53, dnsFirstPart), "DNS-TCP"),
            (std::vector<std::string>{"DNS-TCP: Length = 40", "Length = 40",
                                      "[12 of the message's 40 bytes are in this segment]"}));
}

TEST_F(AppDecoders, EveryCutOfTheirFramesStaysInsideTheBytesAndIsMarked) {
  const Bytes frames[] = {
      TcpFrame(40000, 80, Text("GET / HTTP/1.1\r\nHost: a\r\n\r\n")),
      TcpFrame(40000, 443, TlsRecord(22, Handshake(1, ClientHello("example.org")))),
      UdpFrame(68, 67, DhcpMessage({53, 1, 1, 55, 2, 1, 3, 255})),
      UdpFrame(123, 123, Concat({{0x24, 2, 6, 0xE9}, Bytes(44, 1)})),
  };
  for (const Bytes& whole : frames) {
    EXPECT_FALSE(Marked(whole));
    // Every cut from the end of the 14-byte Ethernet header up to one byte short must decode
    // successfully, be marked, and give no row whose bit range ends past the cut.
    for (size_t length = 14; length < whole.size(); ++length) {
      SCOPED_TRACE(length);
      Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
      TreeResult tree = FieldTree(cut);
      ASSERT_EQ(tree.status, PS_SUCCESS);
      EXPECT_TRUE(Marked(cut));
      for (const FieldRow& row : tree.rows) EXPECT_LE(row.bitOffset + row.bitLength, 8 * length) << row;
    }
  }
}
