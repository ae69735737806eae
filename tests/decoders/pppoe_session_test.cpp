// The PPPoE session stage under Ethernet and the LCP, PAP and IPCP messages it carries:
// the PPP protocol dispatch, summaries, the message fields, options and their walk.
#include <gtest/gtest.h>

#include "tests/decoders/ethdecode_fixture.h"
#include "tests/decoders/exact_layer.h"
#include "tests/decoders/pppoe_frames.h"

using namespace zv::test;
using namespace zv::test::pppoe;

namespace {

constexpr WORD kLcp = 0xC021;
constexpr WORD kPap = 0xC023;
constexpr WORD kIpcp = 0x8021;

// Every frame is decoded from the Ethernet handle that the DeliveredDecoders fixture provides.
class SessionStage : public DeliveredDecoders {
 protected:
  ExactResult Decode(const Bytes& frame) const { return DecodeExact(ethernet, frame); }
};

// The last member is the name of the protocol that owns the row: "PPPoE SS" here and "LCP" in
// LcpRow.
FieldRow SessionRow(int depth, const char* name, const std::string& text, DWORD bitOffset, DWORD bitLength) {
  return FieldRow{depth, "PPPoE Session Stage", name, text, bitOffset, bitLength, "PPPoE SS"};
}
FieldRow LcpRow(int depth, const char* name, const std::string& text, DWORD bitOffset, DWORD bitLength) {
  return FieldRow{depth, "PPPoE Link Control Protocol", name, text, bitOffset, bitLength, "LCP"};
}

// The texts of the rows below the message's top node, indented one space per level.
std::vector<std::string> MessageTexts(const ExactResult& result, const std::string& fieldProtocol) {
  std::vector<std::string> texts;
  for (const FieldRow& row : LayerRows(result.rows, fieldProtocol)) {
    if (row.depth > 0) texts.push_back(std::string(row.depth - 1, ' ') + row.text);
  }
  return texts;
}

// These are LCP options of 4 bytes (type 1, length 4, 16-bit value) and 6 bytes (type 5, length 6,
// 32-bit value).
const Bytes kMru1492 = Option(1, U16(1492));
const Bytes kMagic = Option(5, U32(0x1A2B3C4D));

}  // namespace

TEST_F(SessionStage, LcpConfigureRequestWithMruAndMagicNumber) {
  Bytes frame = SessionFrame(kLcp, Message(1, 1, Concat({kMru1492, kMagic})));
  ExactResult result = Decode(frame);
  ASSERT_EQ(result.status, PS_SUCCESS);
  // The offsets follow from the layer sizes. LCP starts at 14 + 6 + 2 = 22, after the Ethernet
  // header, the PPPoE header and the PPP protocol number.
  EXPECT_EQ(result.path, (std::vector<std::string>{"ETHERNET", "PPPoE SS", "LCP"}));
  EXPECT_EQ(result.pathOffsets, (std::vector<DWORD>{0, 14, 22}));
  // The message Length is 4 + 4 + 6 = 14, and the session Length is 14 + 2 = 16.
  EXPECT_STREQ(result.summary->Summary, "Link Control Protocol: Length = 14(0x000E), LCP Code = 1(Configure-Request)");
  EXPECT_STREQ(result.summary->Protocol, "LCP");
  ASSERT_EQ(result.summary->PathCount, 3u);
  EXPECT_EQ(result.summary->PathOffsets[2], 22u);
  ASSERT_EQ(result.treeStatus, PS_SUCCESS);
  const std::vector<FieldRow> expected = {
      SessionRow(0, "PPPoE Session Stage",
                 "PPPoE Session Stage: Length = 16(0x0010), Protocol = 0xC021(Link Control Protocol)", 112, 64),
      SessionRow(1, "Version", "Version = 0x01", 116, 4),
      SessionRow(1, "Type", "Type = 0x01", 112, 4),
      SessionRow(1, "Code", "Code = 0x00", 120, 8),
      SessionRow(1, "Session Id", "Session Id = 0x2A11", 128, 16),
      SessionRow(1, "Length", "Length = 16(0x0010)", 144, 16),
      SessionRow(1, "Protocol", "Protocol = 0xC021(Link Control Protocol)", 160, 16),
      LcpRow(0, "PPPoE Link Control Protocol",
             "Link Control Protocol: Length = 14(0x000E), LCP Code = 1(Configure-Request)", 176, 112),
      LcpRow(1, "Code", "Code = 1(Configure-Request)", 176, 8),
      LcpRow(1, "Identifier", "Identifier = 1(0x01)", 184, 8),
      LcpRow(1, "Length", "Length = 14(0x000E)", 192, 16),
      LcpRow(1, "LCP Option", "LCP Option, Length = 4(0x0004), Option type = 1(Maximum Receive Unit)", 208, 32),
      LcpRow(2, "Option type", "Option type: 1(Maximum Receive Unit)", 208, 8),
      LcpRow(2, "Option length", "Option length: 4(0x04)", 216, 8),
      LcpRow(2, "Maximum Receive Unit", "Maximum Receive Unit: 1492(0x000005D4)", 224, 16),
      LcpRow(1, "LCP Option", "LCP Option, Length = 6(0x0006), Option type = 5(Magic Number)", 240, 48),
      LcpRow(2, "Option type", "Option type: 5(Magic Number)", 240, 8),
      LcpRow(2, "Option length", "Option length: 6(0x06)", 248, 8),
      LcpRow(2, "Magic Number", "Magic Number: 439041101(0x1A2B3C4D)", 256, 32),
  };
  // Index 4 skips the Ethernet layer's four rows. The comparison then covers the session stage and
  // LCP layers in full.
  std::vector<FieldRow> rows(result.rows.begin() + 4, result.rows.end());  // after the Ethernet layer
  EXPECT_EQ(rows, expected);
}

// Each option is checked alone inside a message, so the texts describe how its value is rendered.
// Examples: a CHAP algorithm byte of 5 renders as MD5 and 0x80 as Unknown. The data length is the
// option length minus 4 (7 − 4 = 3 for 0xC227). An MRU option of length 3 holds one byte, too
// short for its 16-bit value, so no value row appears.
TEST_F(SessionStage, LcpOptionsShowTheirValues) {
  struct Case {
    Bytes option;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {Option(2, U32(0x000A0000)),
       {"LCP Option, Length = 6(0x0006), Option type = 2(Async Control Character Map)",
        " Option type: 2(Async Control Character Map)", " Option length: 6(0x06)",
        " Async Control Character Map: 655360(0x000A0000)"}},
      {Option(3, U16(0xC023)),
       {"LCP Option, Length = 4(0x0004), Option type = 3(Authentication Protocol)",
        " Option type: 3(Authentication Protocol)", " Option length: 4(0x04)",
        " Authentication Protocol: 0xC023(Password Authentication Protocol)",
        " Authentication Protocol Data: Length = 0(0x0)"}},
      {Option(3, Concat({U16(0xC223), {5}})),
       {"LCP Option, Length = 5(0x0005), Option type = 3(Authentication Protocol)",
        " Option type: 3(Authentication Protocol)", " Option length: 5(0x05)",
        " Authentication Protocol: 0xC223(Challenge Handshake Authentication Protocol)",
        " Authentication Protocol Algorithm: MD5"}},
      {Option(3, Concat({U16(0xC223), {0x80}})),
       {"LCP Option, Length = 5(0x0005), Option type = 3(Authentication Protocol)",
        " Option type: 3(Authentication Protocol)", " Option length: 5(0x05)",
        " Authentication Protocol: 0xC223(Challenge Handshake Authentication Protocol)",
        " Authentication Protocol Algorithm: Unknown"}},
      {Option(3, Concat({U16(0xC227), {1, 2, 3}})),
       {"LCP Option, Length = 7(0x0007), Option type = 3(Authentication Protocol)",
        " Option type: 3(Authentication Protocol)", " Option length: 7(0x07)",
        " Authentication Protocol: 0xC227(Customize Authentication Protocol)",
        " Authentication Protocol Data: Length = 3(0x3)"}},
      {Option(4, Concat({U16(0xC025), U32(3000)})),
       {"LCP Option, Length = 8(0x0008), Option type = 4(Quality Protocol)", " Option type: 4(Quality Protocol)",
        " Option length: 8(0x08)", " Quality Protocol: 0xC025(Link Quality Report)",
        " Quality Protocol Data: Length = 4(0x4)"}},
      {Option(4, U16(0x1234)),
       {"LCP Option, Length = 4(0x0004), Option type = 4(Quality Protocol)", " Option type: 4(Quality Protocol)",
        " Option length: 4(0x04)", " Quality Protocol: 0x1234(Unknown)", " Quality Protocol Data: Length = 0(0x0)"}},
      {Option(5, U32(0xFFFFFFFE)),
       {"LCP Option, Length = 6(0x0006), Option type = 5(Magic Number)", " Option type: 5(Magic Number)",
        " Option length: 6(0x06)", " Magic Number: 4294967294(0xFFFFFFFE)"}},
      {Option(6, {}),
       {"LCP Option, Length = 2(0x0002), Option type = 6(RESERVED)", " Option type: 6(RESERVED)",
        " Option length: 2(0x02)"}},
      {Option(7, {}),
       {"LCP Option, Length = 2(0x0002), Option type = 7(Protocol Field Compression)",
        " Option type: 7(Protocol Field Compression)", " Option length: 2(0x02)"}},
      {Option(8, {}),
       {"LCP Option, Length = 2(0x0002), Option type = 8(Address and Control Field Compression)",
        " Option type: 8(Address and Control Field Compression)", " Option length: 2(0x02)"}},
      {Option(13, {6}),
       {"LCP Option, Length = 3(0x0003), Option type = 13(Unknown LCP Option)",
        " Option type: 13(Unknown LCP Option)", " Option length: 3(0x03)"}},
      {Option(1, {0x05}),
       {"LCP Option, Length = 3(0x0003), Option type = 1(Maximum Receive Unit)",
        " Option type: 1(Maximum Receive Unit)", " Option length: 3(0x03)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts[0]);
    // Codes 1 to 4 all carry an option list, and the expected texts must be the same under each
    // code.
    for (BYTE code : {1, 2, 3, 4}) {
      ExactResult result = Decode(SessionFrame(kLcp, Message(code, 9, c.option)));
      ASSERT_EQ(result.treeStatus, PS_SUCCESS);
      std::vector<std::string> texts = MessageTexts(result, "PPPoE Link Control Protocol");
      // This guard keeps begin() + 3 (past Code, Identifier and Length) from running beyond end().
      ASSERT_GE(texts.size(), 3u);
      EXPECT_EQ(std::vector<std::string>(texts.begin() + 3, texts.end()), c.texts);
    }
  }
}

// For codes 5 to 11, the body after the header is shown as Data, a Rejected Protocol or a Magic
// Number. Data counts the bytes left after that field: for the Echo-Request case, 4 + 4 bytes of
// "ping" leave Data = 4. A body of 2 bytes is too short for a magic number and yields no rows at
// all. Codes 12 and 0 are unknown and also get none.
TEST_F(SessionStage, LcpCodesCarryDataRejectedProtocolsAndMagicNumbers) {
  struct Case {
    BYTE code;
    Bytes body;
    std::vector<std::string> texts;  // after Code, Identifier and Length
    const char* summary;
  };
  const Case cases[] = {
      {5, Text("bye"), {"Data = 3(0x0003)"}, "LCP Code = 5(Terminate-Request)"},
      {6, {}, {"Data = 0(0x0000)"}, "LCP Code = 6(Terminate-Ack)"},
      {7, {0x0C, 0x01, 0x00, 0x04}, {"Data = 4(0x0004)"}, "LCP Code = 7(Code-Reject)"},
      {8, Concat({U16(0x8057), {1, 2}}), {"Rejected Protocol = 0x8057(Unknown)", "Data = 2(0x0002)"},
       "LCP Code = 8(Protocol-Reject)"},
      {8, Concat({U16(0x8021)}), {"Rejected Protocol = 0x8021(Internet Protocol Control Protocol)", "Data = 0(0x0000)"},
       "LCP Code = 8(Protocol-Reject)"},
      {9, Concat({U32(0x1A2B3C4D), Text("ping")}), {"Echo Request Magic = 0x1A2B3C4D", "Data = 4(0x0004)"},
       "LCP Code = 9(Echo-Request)"},
      {10, U32(0x0BAD), {"Echo Reply Magic = 0x0BAD", "Data = 0(0x0000)"}, "LCP Code = 10(Echo-Reply)"},
      {11, Concat({U32(7), {0}}), {"Discard Request Magic = 0x0007", "Data = 1(0x0001)"},
       "LCP Code = 11(Discard-Request)"},
      {9, {1, 2}, {}, "LCP Code = 9(Echo-Request)"},
      {12, {1, 2, 3}, {}, "LCP Code = 12(Unknown LCP)"},
      {0, {}, {}, "LCP Code = 0(Unknown LCP)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    Bytes message = Message(c.code, 3, c.body);
    ExactResult result = Decode(SessionFrame(kLcp, message));
    ASSERT_EQ(result.treeStatus, PS_SUCCESS);
    // The expected summary uses the built message's size. For example, code 5 with "bye" gives 4 +
    // 3 = 7, rendered as "Length = 7(0x0007)".
    char summary[128];
    std::snprintf(summary, sizeof summary, "Link Control Protocol: Length = %zu(0x%04zX), %s", message.size(),
                  message.size(), c.summary);
    EXPECT_STREQ(result.summary->Summary, summary);
    std::vector<std::string> texts = MessageTexts(result, "PPPoE Link Control Protocol");
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 3, texts.end()), c.texts);
  }
}

// PAP fields are length-prefixed strings. When a prefix claims more than remains, as with 40 for
// "bob", the string shows the bytes present and no later field follows. A Nak whose message length
// is 0 still shows an empty quoted Message. Code 4 shows only the three header rows.
TEST_F(SessionStage, PapMessagesShowPeerIdPasswordAndMessageAsText) {
  struct Case {
    Bytes message;
    const char* summary;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {Message(1, 7, Concat({{5}, Text("alice"), {6}, Text("s3cret")})),
       "Password Authentication Protocol: Length = 17(0x0011), PAP Code = 1(Authenticate-Request)",
       {"Code = 1(Authenticate-Request)", "Identifier = 7(0x07)", "Length = 17(0x0011)", "Peer Id Length = 5(0x05)",
        "Peer Id = \"alice\"", "Password Length = 6(0x06)", "Password = \"s3cret\""}},
      {Message(2, 7, Concat({{8}, Text("Login ok")})),
       "Password Authentication Protocol: Length = 13(0x000D), PAP Code = 2(Authenticate-Ack)",
       {"Code = 2(Authenticate-Ack)", "Identifier = 7(0x07)", "Length = 13(0x000D)", "Message Length = 8(0x08)",
        "Message = \"Login ok\""}},
      {Message(3, 8, Concat({{0}})),
       "Password Authentication Protocol: Length = 5(0x0005), PAP Code = 3(Authenticate-Nak)",
       {"Code = 3(Authenticate-Nak)", "Identifier = 8(0x08)", "Length = 5(0x0005)", "Message Length = 0(0x00)",
        "Message = \"\""}},
      {Message(1, 9, Concat({{40}, Text("bob")})),
       "Password Authentication Protocol: Length = 8(0x0008), PAP Code = 1(Authenticate-Request)",
       {"Code = 1(Authenticate-Request)", "Identifier = 9(0x09)", "Length = 8(0x0008)", "Peer Id Length = 40(0x28)",
        "Peer Id = \"bob\""}},
      {Message(4, 1, {}), "Password Authentication Protocol: Length = 4(0x0004), PAP Code = 4(Unknown PAP)",
       {"Code = 4(Unknown PAP)", "Identifier = 1(0x01)", "Length = 4(0x0004)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    ExactResult result = Decode(SessionFrame(kPap, c.message));
    ASSERT_EQ(result.treeStatus, PS_SUCCESS);
    EXPECT_EQ(result.path, (std::vector<std::string>{"ETHERNET", "PPPoE SS", "PAP"}));
    EXPECT_STREQ(result.summary->Summary, c.summary);
    EXPECT_STREQ(result.summary->Protocol, "PAP");
    // This compares every row below the top node, header rows included.
    EXPECT_EQ(MessageTexts(result, "PPPoE Password Authentication Protocol"), c.texts);
  }
}

// The IPCP option header joins its parts with semicolons. Types 3 and 129 to 132 show a dotted
// address. Type 1 shows only a data length of 8. For compression 0x002D, slot ids follow and any
// extra bytes are counted as data: 8 − 6 = 2. An unnamed compression protocol gets no slot rows.
// Its remaining byte is counted as data: 5 − 4 = 1.
TEST_F(SessionStage, IpcpOptionsShowAddressesAndCompression) {
  struct Case {
    Bytes option;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {Option(3, {203, 0, 113, 45}),
       {"IPCP Option;Length = 6(0x0006);Option: Local Address = 203.0.113.45", " Option type: Local Address",
        " Option length: 6(0x06)", " Local Address: 203.0.113.45"}},
      {Option(129, {203, 0, 113, 1}),
       {"IPCP Option;Length = 6(0x0006);Option: Primary DNS = 203.0.113.1", " Option type: Primary DNS",
        " Option length: 6(0x06)", " Primary DNS: 203.0.113.1"}},
      {Option(130, {10, 0, 0, 3}),
       {"IPCP Option;Length = 6(0x0006);Option: Primary Netbios DNS = 10.0.0.3", " Option type: Primary Netbios DNS",
        " Option length: 6(0x06)", " Primary Netbios DNS: 10.0.0.3"}},
      {Option(131, {203, 0, 113, 2}),
       {"IPCP Option;Length = 6(0x0006);Option: Secondary DNS = 203.0.113.2", " Option type: Secondary DNS",
        " Option length: 6(0x06)", " Secondary DNS: 203.0.113.2"}},
      {Option(132, {255, 255, 255, 255}),
       {"IPCP Option;Length = 6(0x0006);Option: Secondary Netbios DNS = 255.255.255.255",
        " Option type: Secondary Netbios DNS", " Option length: 6(0x06)", " Secondary Netbios DNS: 255.255.255.255"}},
      {Option(1, {192, 0, 2, 1, 192, 0, 2, 2}),
       {"IPCP Option;Length = 10(0x000A);Option type = 1(IP Addresses)", " Option type: 1(IP Addresses)",
        " Option length: 10(0x0A)", " IP Addresses Data: Length=8(0X08)"}},
      {Option(2, {0x00, 0x2D, 0x0F, 0x01}),
       {"IPCP Option;Length = 6(0x0006);Option type = 2(IP Compression Protocol)",
        " Option type: 2(IP Compression Protocol)", " Option length: 6(0x06)",
        " IP Compression Protocol: 0X2D(Van Jacobson Compressed TCP/IP)", " Max Slot Id: 15(0X0F)",
        " Comp Slot Id: 1(0X01)"}},
      {Option(2, {0x00, 0x2D, 0x0F, 0x00, 0xAA, 0xBB}),
       {"IPCP Option;Length = 8(0x0008);Option type = 2(IP Compression Protocol)",
        " Option type: 2(IP Compression Protocol)", " Option length: 8(0x08)",
        " IP Compression Protocol: 0X2D(Van Jacobson Compressed TCP/IP)", " Max Slot Id: 15(0X0F)",
        " Comp Slot Id: 0(0X00)", " IP Compression Protocol Data: Length=2(0X02)"}},
      {Option(2, {0x00, 0x61, 0x01}),
       {"IPCP Option;Length = 5(0x0005);Option type = 2(IP Compression Protocol)",
        " Option type: 2(IP Compression Protocol)", " Option length: 5(0x05)", " IP Compression Protocol: 0X61",
        " IP Compression Protocol Data: Length=1(0X01)"}},
      {Option(4, {1}),
       {"IPCP Option;Length = 3(0x0003);Option type = 4(Unknown)", " Option type: 4(Unknown)",
        " Option length: 3(0x03)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts[0]);
    ExactResult result = Decode(SessionFrame(kIpcp, Message(1, 3, c.option)));
    ASSERT_EQ(result.treeStatus, PS_SUCCESS);
    EXPECT_EQ(result.path, (std::vector<std::string>{"ETHERNET", "PPPoE SS", "IPCP"}));
    std::vector<std::string> texts = MessageTexts(result, "PPPoE Internet Protocol Control Protocol");
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 3, texts.end()), c.texts);
  }
  // Non-option codes render as with LCP. Terminate-Request ends with a Data count of its 2 body
  // bytes, and code 9 is named Unknown IPCP.
  ExactResult terminate = Decode(SessionFrame(kIpcp, Message(5, 4, {1, 2})));
  EXPECT_STREQ(terminate.summary->Summary,
               "Internet Protocol Control Protocol: Length = 6(0x0006), IPCP Code = 5(Terminate-Request)");
  EXPECT_EQ(MessageTexts(terminate, "PPPoE Internet Protocol Control Protocol").back(), "Data = 2(0x0002)");
  ExactResult unknown = Decode(SessionFrame(kIpcp, Message(9, 4, {})));
  EXPECT_STREQ(unknown.summary->Summary,
               "Internet Protocol Control Protocol: Length = 4(0x0004), IPCP Code = 9(Unknown IPCP)");
}

// The walk stops at the first option whose length is below 2, at one that runs past the message,
// and at the message's Length field. Bytes beyond that field are never walked. With U16(8) only
// the MRU option fits (4 + 4). With U16(2), below the 4-byte header, no option is walked.
TEST_F(SessionStage, OptionWalkEndsAtABrokenOptionOrTheMessagesLength) {
  struct Case {
    const char* label;
    Bytes message;
    size_t options;
  };
  const Case cases[] = {
      {"two whole options", Message(1, 1, Concat({kMru1492, kMagic})), 2},
      {"length below two", Message(1, 1, Concat({kMru1492, {5, 1}, kMagic})), 1},
      {"length zero", Message(1, 1, Concat({{5, 0}, kMagic})), 0},
      {"option running past the message", Message(1, 1, Concat({kMru1492, {5, 9, 1, 2}})), 1},
      {"type without length", Message(1, 1, Concat({kMru1492, {5}})), 1},
      {"padding after the Length field", Concat({Message(1, 1, kMru1492), Bytes(30, 0)}), 1},
      {"Length field shorter than the options", Concat({{1, 1}, U16(8), kMru1492, kMagic}), 1},
      {"Length field below the header", Concat({{1, 1}, U16(2), kMru1492}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes frame = SessionFrame(kLcp, c.message);
    ExactResult result = Decode(frame);
    ASSERT_EQ(result.treeStatus, PS_SUCCESS);
    size_t options = 0;
    // Each option is counted by its top row, named "LCP Option".
    for (const FieldRow& row : result.rows) options += row.name == "LCP Option" ? 1 : 0;
    EXPECT_EQ(options, c.options);
    // Each row's bit range must end within the captured frame, even for broken options.
    for (const FieldRow& row : result.rows) EXPECT_LE(row.bitOffset + row.bitLength, 8 * frame.size()) << row.text;
  }
}

// CHAP and link quality report have no child layer, so the session stage counts their payload as
// Data Length. An unnamed protocol gets no data row. An empty LCP, PAP or IPCP payload gets no
// child either. The summary is then the session stage's own rendering of an empty message, with
// code 0 and Length 0.
TEST_F(SessionStage, ProtocolsWithoutAChildShowTheSessionStageOrItsData) {
  struct Case {
    const char* label;
    WORD protocol;
    Bytes payload;
    const char* summary;
    const char* protocolText;
    std::vector<std::string> lastTexts;  // the session stage's fields after Protocol
  };
  const Case cases[] = {
      {"CHAP", 0xC223, {1, 1, 0, 5, 0},
       "PPPoE Session Stage: Protocol = 0xc223(Challenge Handshake Authentication Protocol)", "PPPoE Session Stage",
       {"Data Length = 5(0x0005)"}},
      {"link quality report", 0xC025, {1, 2, 3},
       "PPPoE Session Stage: Protocol = 0xc025(Link Quality Report)", "PPPoE Session Stage", {"Data Length = 3(0x0003)"}},
      {"unnamed protocol", 0x0057, {0x60, 0, 0, 0}, "PPPoE Session Stage: Protocol = 0x0057(Unknown)",
       "PPPoE Session Stage", {}},
      {"empty LCP payload", kLcp, {},
       "PPPoE Link Control Protocol: Length = 0(0x0000), LCP Code = 0(Unknown LCP)", "PPPoE LCP", {}},
      {"empty PAP payload", kPap, {},
       "PPPoE Password Authentication Protocol: Length = 0(0x0000), PAP Code = 0(Unknown PAP)", "PPPoE PAP", {}},
      {"empty IPCP payload", kIpcp, {},
       "PPPoE Internet Protocol Control Protocol: Length = 0(0x0000), IPCP Code = 0(Unknown IPCP)", "PPPoE IPCP", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExactResult result = Decode(SessionFrame(c.protocol, c.payload));
    ASSERT_EQ(result.status, PS_SUCCESS);
    EXPECT_EQ(result.path, (std::vector<std::string>{"ETHERNET", "PPPoE SS"}));
    EXPECT_STREQ(result.summary->Summary, c.summary);
    EXPECT_STREQ(result.summary->Protocol, c.protocolText);
    ASSERT_EQ(result.treeStatus, PS_SUCCESS);
    std::vector<FieldRow> rows = LayerRows(result.rows, "PPPoE Session Stage");
    // The first seven rows are the top row and six header fields. Any rows after them come from
    // the payload.
    ASSERT_GE(rows.size(), 7u);
    std::vector<std::string> lastTexts;
    for (size_t i = 7; i < rows.size(); ++i) lastTexts.push_back(rows[i].text);
    EXPECT_EQ(lastTexts, c.lastTexts);
    // Subtracting the 4 Ethernet rows shows that no further layer added rows.
    EXPECT_EQ(rows.size(), result.rows.size() - 4) << "nothing but Ethernet and the session stage";
  }
}

TEST_F(SessionStage, HeaderShorterThanEightBytesLeavesEthernetWithoutChild) {
  // The session stage needs 8 bytes, the 6-byte header plus the PPP protocol number. Payloads of 0
  // and 7 bytes each leave Ethernet as the last layer.
  for (size_t length : {0, 7}) {
    SCOPED_TRACE(length);
    ExactResult result = Decode(EthernetFrame(kStationB, kStationA, kSession, Bytes(length, 0x11)));
    ASSERT_EQ(result.status, PS_SUCCESS);
    EXPECT_EQ(result.path, std::vector<std::string>{"ETHERNET"});
  }
}

TEST_F(SessionStage, ChildListAndQueriesTheProtocolsDoNotAnswer) {
  PROTOCOL_HANDLE session = FindHandle("PPPoE SS");
  ASSERT_NE(session, nullptr);
  PROTOCOL_HANDLE children[8] = {};
  DWORD used = 0;
  // The size reported back is in bytes. Four handles fill the first four slots of the eight-slot
  // array.
  ASSERT_EQ(Ask(session, nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, children, sizeof children, &used), PS_SUCCESS);
  ASSERT_EQ(used, 4 * sizeof(PROTOCOL_HANDLE));
  EXPECT_EQ(children[0], FindHandle("LCP"));
  EXPECT_EQ(children[1], FindHandle("PAP"));
  EXPECT_EQ(children[2], FindHandle("IPCP"));
  // The expected value is FindHandle("IP"), so the check holds whether or not an IP protocol is
  // registered.
  EXPECT_EQ(children[3], FindHandle("IP")) << "empty while no library registers IP";
  for (const char* name : {"LCP", "PAP", "IPCP"}) {
    SCOPED_TRACE(name);
    PROTOCOL_HANDLE control = FindHandle(name);
    // The control protocols answer the child query with PS_UNSUPPORTED_QUERY.
    EXPECT_EQ(Ask(control, nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, children, sizeof children, &used),
              PS_UNSUPPORTED_QUERY);
  }
}

TEST_F(SessionStage, LcpStraightUnderEthernet) {
  // The EtherType 0xC021 carries an LCP message with no PPPoE header. The message is a 4-byte
  // header plus a 4-byte magic number, so its Length is 8.
  Bytes frame = EthernetFrame(kStationB, kStationA, kLcp, Message(9, 2, Concat({U32(0x11223344)})));
  ExactResult result = Decode(frame);
  ASSERT_EQ(result.status, PS_SUCCESS);
  EXPECT_EQ(result.path, (std::vector<std::string>{"ETHERNET", "LCP"}));
  EXPECT_STREQ(result.summary->Summary, "Link Control Protocol: Length = 8(0x0008), LCP Code = 9(Echo-Request)");
  EXPECT_EQ(MessageTexts(result, "PPPoE Link Control Protocol"),
            (std::vector<std::string>{"Code = 9(Echo-Request)", "Identifier = 2(0x02)", "Length = 8(0x0008)",
                                      "Echo Request Magic = 0x11223344", "Data = 0(0x0000)"}));
  // A message shorter than its header has no tree; the layer stays on the path.
  ExactResult tiny = Decode(EthernetFrame(kStationB, kStationA, kLcp, {1, 2, 0}));
  // Under Ethernet the too-short LCP layer stays on the path, though it produces no rows.
  ASSERT_EQ(tiny.status, PS_SUCCESS);
  EXPECT_EQ(tiny.path, (std::vector<std::string>{"ETHERNET", "LCP"}));
  EXPECT_TRUE(LayerRows(tiny.rows, "PPPoE Link Control Protocol").empty());
}
