// The PPP link roots: PPP with and without its address and control bytes, PPP in
// HDLC-like framing (Cisco's too) and Cisco HDLC hand their payload on by protocol, name
// the control protocols (LCP, PAP, IPCP, CHAP) in the summary, key their fields, and
// survive every cut of their frames.
#include <gtest/gtest.h>

#include "tests/decoders/every_cut.h"
#include "tests/decoders/tcpip_fixture.h"

using namespace zv::test;

namespace {

// Fixture that adds one check to the TcpIpDecoders setup: each root this file starts from must be
// found by name. A failed ASSERT in SetUp stops the test with the decoder's name, so no later test
// passes a null handle to DecodeExact.
class PppRoots : public TcpIpDecoders {
 protected:
  void SetUp() override {
    TcpIpDecoders::SetUp();
    for (const char* name : {"PPP", "PPP-HDLC", "CHDLC", "CHAP"}) {
      ASSERT_NE(FindHandle(name), nullptr) << name << ": pppdecode and pppoedecode must be built into ../plugin/";
    }
  }
};

// Address 0xFF and control 0x03 bytes that come before the protocol field in framed cases.
// Unframed and compressed cases leave them out.
const Bytes kFraming = {0xFF, 0x03};

// Code, identifier and length (the body's size plus the 4-byte header), then the body.
Bytes ControlMessage(BYTE code, BYTE identifier, const Bytes& body) {
  // For example, a 6-byte body gives a length of 10 (0x000A), which is the Length row the IPCP
  // summary shows below.
  return Concat({{code, identifier}, Word(static_cast<WORD>(body.size() + 4)), body});
}

}  // namespace

// Each case names the root handle to start from, the bytes, and the expected layer path. An
// unknown protocol (0x0031) and SLARP (0x8035) stop at the root, so the payload is not handed on.
TEST_F(PppRoots, ThePayloadIsHandedOnByProtocol) {
  struct Case {
    const char* label;
    const char* root;
    Bytes frame;
    std::vector<std::string> path;
  };
  const Bytes lcp = ControlMessage(1, 1, {0x05, 0x06, 0x12, 0x34, 0x56, 0x78});
  const Case cases[] = {
      {"framed IPv4", "PPP", Concat({kFraming, Word(0x0021), Ipv4UdpDatagram("ppp")}), {"PPP", "IP", "UDP"}},
      {"unframed IPv6", "PPP", Concat({Word(0x0057), Ipv6UdpDatagram("ppp")}), {"PPP", "IPv6", "UDP"}},
      {"a compressed protocol field", "PPP", Concat({{0x21}, Ipv4UdpDatagram("ppp")}), {"PPP", "IP", "UDP"}},
      {"LCP", "PPP", Concat({kFraming, Word(0xC021), lcp}), {"PPP", "LCP"}},
      {"PAP", "PPP", Concat({kFraming, Word(0xC023), ControlMessage(1, 2, {4, 'u', 's', 'e', 'r', 0})}),
       {"PPP", "PAP"}},
      {"IPCP", "PPP", Concat({kFraming, Word(0x8021), ControlMessage(1, 3, {3, 6, 10, 0, 0, 1})}), {"PPP", "IPCP"}},
      {"CHAP", "PPP", Concat({kFraming, Word(0xC223), ControlMessage(3, 4, Text("Welcome"))}), {"PPP", "CHAP"}},
      {"an unknown protocol", "PPP", Concat({kFraming, Word(0x0031), Text("bridged")}), {"PPP"}},
      {"HDLC framing", "PPP-HDLC", Concat({kFraming, Word(0x0021), Ipv4UdpDatagram("ppp")}), {"PPP-HDLC", "IP", "UDP"}},
      {"Cisco PPP", "PPP-HDLC", Concat({{0x0F, 0x00}, Word(0x0800), Ipv4UdpDatagram("ppp")}),
       {"PPP-HDLC", "CHDLC", "IP", "UDP"}},
      {"Cisco HDLC IPv4", "CHDLC", Concat({{0x0F, 0x00}, Word(0x0800), Ipv4UdpDatagram("ppp")}), {"CHDLC", "IP", "UDP"}},
      {"Cisco HDLC IPv6", "CHDLC", Concat({{0x8F, 0x00}, Word(0x86DD), Ipv6UdpDatagram("ppp")}), {"CHDLC", "IPv6", "UDP"}},
      {"Cisco SLARP is not RARP", "CHDLC", Concat({{0x8F, 0x00}, Word(0x8035), Bytes(18, 0)}), {"CHDLC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Besides the path, each decode must have no Malformed row, and UnlistedKeys must come back
    // empty.
    ExactResult result = DecodeExact(FindHandle(c.root), c.frame);
    ASSERT_EQ(result.status, PS_SUCCESS);
    EXPECT_EQ(result.path, c.path);
    // The row texts are printed on failure, so the offending row can be seen.
    EXPECT_FALSE(HasMalformedRow(result)) << testing::PrintToString(result.Texts());
    EXPECT_EQ(UnlistedKeys(result), std::vector<std::string>{});
  }
}

TEST_F(PppRoots, HeaderFieldsAreNamedAndKeyed) {
  // Keys hold the field values in decimal: 0xFF gives "255", 0x03 gives "3" and 0x0021 gives "33".
  // The first text is the summary row, then one row per header field.
  ExactResult framed = DecodeExact(FindHandle("PPP"), Concat({kFraming, Word(0x0021), Ipv4UdpDatagram("ppp")}));
  EXPECT_EQ(framed.LayerTexts("PPP"),
            (std::vector<std::string>{"PPP: Protocol = 0x0021(Internet Protocol)", "Address = 0xFF(All stations)",
                                      "Control = 0x03(Unnumbered Information)",
                                      "Protocol = 0x0021(Internet Protocol)"}));
  EXPECT_EQ(framed.KeyValue("ppp.address"), "255");
  EXPECT_EQ(framed.KeyValue("ppp.control"), "3");
  EXPECT_EQ(framed.KeyValue("ppp.protocol"), "33");

  // A lone 0x21 is read as protocol 0x0021, and its row adds ", compressed".
  ExactResult compressed = DecodeExact(FindHandle("PPP"), Concat({{0x21}, Ipv4UdpDatagram("ppp")}));
  EXPECT_EQ(compressed.LayerTexts("PPP"),
            (std::vector<std::string>{"PPP: Protocol = 0x0021(Internet Protocol)",
                                      "Protocol = 0x0021(Internet Protocol), compressed"}));
  // PPP starts at 0, IP at 1 after the one-byte protocol field, and UDP 20 bytes later at 21.
  EXPECT_EQ(compressed.pathOffsets, (std::vector<DWORD>{0, 1, 21}));

  // Address 0x8F is named Broadcast and leads the summary. Keys are 143 and 32821, and the 18
  // bytes that are not handed on show as a CHDLC Data row.
  ExactResult cisco = DecodeExact(FindHandle("CHDLC"), Concat({{0x8F, 0x00}, Word(0x8035), Bytes(18, 0)}));
  EXPECT_EQ(cisco.LayerTexts("CHDLC"),
            (std::vector<std::string>{"CHDLC: Broadcast, Protocol = 0x8035(Cisco SLARP)", "Address = 0x8F(Broadcast)",
                                      "Control = 0x00", "Protocol = 0x8035(Cisco SLARP)", "CHDLC Data: Length = 18"}));
  EXPECT_EQ(cisco.KeyValue("chdlc.address"), "143");
  EXPECT_EQ(cisco.KeyValue("chdlc.protocol"), "32821");
  EXPECT_STREQ(cisco.summary->Summary, "CHDLC: Broadcast, Protocol = 0x8035(Cisco SLARP)");
}

// The PPPoE session stage and PPP decode the same protocol field: one listed key serves
// both, so a filter on ppp.protocol finds either.
TEST_F(PppRoots, ThePppProtocolKeyIsTheOneThePppoeSessionStageLists) {
  std::vector<FieldKeyEntry> listed = PsGetFieldKeys();
  // Exactly one listed entry may carry the key string ppp.protocol.
  auto named = std::count_if(listed.begin(), listed.end(),
                             [](const FieldKeyEntry& entry) { return std::string(entry.key->Key) == "ppp.protocol"; });
  EXPECT_EQ(named, 1);
  ExactResult ppp = DecodeExact(FindHandle("PPP"), Concat({kFraming, Word(0x0021), Ipv4UdpDatagram("ppp")}));
  auto key = std::find_if(listed.begin(), listed.end(),
                          [](const FieldKeyEntry& entry) { return std::string(entry.key->Key) == "ppp.protocol"; });
  ASSERT_NE(key, listed.end());
  // The listed entry's key is looked up among the records of a plain PPP decode. Finding it shows
  // that PPP fills the same listed key.
  EXPECT_NE(std::find(ppp.keyRecords.begin(), ppp.keyRecords.end(), key->key), ppp.keyRecords.end());
}

// The message rows begin at text index 4, after the PPP summary and its Address, Control and
// Protocol rows, as HeaderFieldsAreNamedAndKeyed shows for framed frames.
TEST_F(PppRoots, ControlProtocolsAreNamedInTheSummaryWithCodeIdentifierAndLength) {
  struct Case {
    WORD protocol;
    Bytes message;
    std::string summary;
    std::vector<std::string> firstRows;  // the message's top node, code, identifier, length
  };
  // Lengths are the body plus 4: LCP 4→8, PAP 3→7, IPCP 6→10, CHAP challenge 5+6=11→15, CHAP
  // failure 6→10.
  const Case cases[] = {
      {0xC021, ControlMessage(9, 7, {0x12, 0x34, 0x56, 0x78}),
       "Link Control Protocol: Length = 8(0x0008), LCP Code = 9(Echo-Request)",
       {"Link Control Protocol: Length = 8(0x0008), LCP Code = 9(Echo-Request)", "Code = 9(Echo-Request)",
        "Identifier = 7(0x07)", "Length = 8(0x0008)"}},
      {0xC023, ControlMessage(2, 1, {2, 'o', 'k'}),
       "Password Authentication Protocol: Length = 7(0x0007), PAP Code = 2(Authenticate-Ack)",
       {"Password Authentication Protocol: Length = 7(0x0007), PAP Code = 2(Authenticate-Ack)",
        "Code = 2(Authenticate-Ack)", "Identifier = 1(0x01)", "Length = 7(0x0007)"}},
      {0x8021, ControlMessage(2, 5, {3, 6, 10, 0, 0, 1}),
       "Internet Protocol Control Protocol: Length = 10(0x000A), IPCP Code = 2(Configure-Ack)",
       {"Internet Protocol Control Protocol: Length = 10(0x000A), IPCP Code = 2(Configure-Ack)",
        "Code = 2(Configure-Ack)", "Identifier = 5(0x05)", "Length = 10(0x000A)"}},
      {0xC223, ControlMessage(1, 9, Concat({{4, 0xDE, 0xAD, 0xBE, 0xEF}, Text("router")})),
       "Challenge Handshake Authentication Protocol: Length = 15(0x000F), CHAP Code = 1(Challenge)",
       {"Challenge Handshake Authentication Protocol: Length = 15(0x000F), CHAP Code = 1(Challenge)",
        "Code = 1(Challenge)", "Identifier = 9(0x09)", "Length = 15(0x000F)", "Value Size = 4", "Value = 4 bytes",
        "Name = \"router\""}},
      {0xC223, ControlMessage(4, 9, Text("denied")),
       "Challenge Handshake Authentication Protocol: Length = 10(0x000A), CHAP Code = 4(Failure)",
       {"Challenge Handshake Authentication Protocol: Length = 10(0x000A), CHAP Code = 4(Failure)",
        "Code = 4(Failure)", "Identifier = 9(0x09)", "Length = 10(0x000A)", "Message = \"denied\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    ExactResult result = DecodeExact(FindHandle("PPP"), Concat({kFraming, Word(c.protocol), c.message}));
    ASSERT_EQ(result.status, PS_SUCCESS);
    EXPECT_EQ(result.summary->Summary, c.summary);
    std::vector<std::string> texts = result.Texts();
    // Checked first, so that the slice below stays inside the text list.
    ASSERT_GE(texts.size(), 4 + c.firstRows.size());
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 4, texts.begin() + 4 + c.firstRows.size()), c.firstRows);
  }
}

// Each case gives a root, a frame and a header size, and all three go to ExpectEveryCutMarked. The
// CHAP case carries a value-size byte of 2 with two value bytes, then a name.
TEST_F(PppRoots, EveryCutOfEveryRootsFrame) {
  struct Case {
    const char* root;
    Bytes frame;
    size_t header;
  };
  const Case cases[] = {
      {"PPP", Concat({kFraming, Word(0x0021), Ipv4UdpDatagram("ppp")}), 4},
      {"PPP", Concat({Word(0x0057), Ipv6UdpDatagram("ppp")}), 2},
      {"PPP", Concat({{0x21}, Ipv4UdpDatagram("ppp")}), 1},
      {"PPP-HDLC", Concat({kFraming, Word(0x0021), Ipv4UdpDatagram("ppp")}), 4},
      {"PPP-HDLC", Concat({{0x0F, 0x00}, Word(0x0800), Ipv4UdpDatagram("ppp")}), 1},
      {"CHDLC", Concat({{0x0F, 0x00}, Word(0x86DD), Ipv6UdpDatagram("ppp")}), 4},
      {"PPP", Concat({kFraming, Word(0xC021), ControlMessage(1, 1, {0x05, 0x06, 0x12, 0x34, 0x56, 0x78})}), 4},
      {"PPP", Concat({kFraming, Word(0xC223), ControlMessage(2, 9, Concat({{2, 0xAB, 0xCD}, Text("me")}))}), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    ExpectEveryCutMarked(FindHandle(c.root), c.frame, c.header);
  }
}

TEST_F(PppRoots, AHeaderCutShortIsRefused) {
  // The address alone, address and control, then one even byte: the protocol field is
  // not all there. 0xFF is always the address, never a compressed protocol.
  for (const Bytes& frame : {Bytes{0xFF}, Bytes{0xFF, 0x03}, Bytes{0xFF, 0x03, 0x00}, Bytes{0x00}}) {
    // Each of these frames ends before the protocol field is whole. A single 0x00 is even, so it
    // cannot be a compressed protocol and starts a two-byte field that has only one byte.
    EXPECT_EQ(DecodeExact(FindHandle("PPP"), frame).status, PS_INVALID_PACKET) << testing::PrintToString(frame);
  }
  // A control byte other than 0x03 still hands the payload on to IP and UDP. Its row shows the raw
  // value with no name.
  ExactResult otherControl = DecodeExact(FindHandle("PPP"), Concat({{0xFF, 0x13}, Word(0x0021), Ipv4UdpDatagram("ppp")}));
  EXPECT_EQ(otherControl.path, (std::vector<std::string>{"PPP", "IP", "UDP"}));
  EXPECT_EQ(Row(otherControl.rows, "Control").text, "Control = 0x13");
}
