// The DNS decoder run as the root of an analysis: header and flag pictures, names of
// opcodes, response codes, types and classes, the section walk, the RFC 1035 reference on
// "Unsupported" fields, and names and records that hostile messages make up.
#include <gtest/gtest.h>

#include "tests/decoders/dns_message.h"
#include "tests/decoders/ethdecode_fixture.h"
#include "tests/decoders/exact_layer.h"

using namespace zv::test;
using namespace zv::test::dns;

namespace {

// Runs the DNS decoder as the only layer of an analysis through DecodeExact. It compares
// summaries, field rows with depth, name, text and bit range, and the reference attached to each
// row. The fixture looks up the DNS handle once per test. Row builds expected rows, TextsUnder
// gathers one subtree's texts by depth, and AnswerDesc takes the last Desc row. kRfc1035 is the
// reference expected on rows that name an unsupported value, and an empty reference is expected
// everywhere else.
constexpr const char* kRfc1035 = "RFC 1035: Domain Names";
// This is 4 + 8 + 4 + 1 = 17 bytes, which is the 136-bit Name rows below.
const Bytes kWwwExample = Name("www.example.com");

class DnsDecoder : public DeliveredDecoders {
 protected:
  void SetUp() override {
    DeliveredDecoders::SetUp();
    dns = FindHandle("DNS");
    // An ASSERT in SetUp ends each test when the decoder is missing, before dns can be used as
    // null.
    ASSERT_NE(dns, nullptr) << "dnsdecode must be built into ../plugin/dnsdecode/";
  }
  ExactResult Decode(const Bytes& message) const { return DecodeExact(dns, message); }

  PROTOCOL_HANDLE dns = nullptr;
};

// Both the protocol and layer names are "DNS" because DNS is the only layer here.
FieldRow Row(int depth, const char* name, const std::string& text, DWORD bitOffset, DWORD bitLength) {
  return FieldRow{depth, "DNS", name, text, bitOffset, bitLength, "DNS"};
}

// The rows of the first node whose text is `text` and of everything under it.
std::vector<std::string> TextsUnder(const ExactResult& result, const std::string& text) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < result.rows.size(); ++i) {
    // Only the first row with this text is taken. The rows after it belong to it while their depth
    // is greater, and the result is empty when no row matches.
    if (result.rows[i].text != text) continue;
    texts.push_back(text);
    for (size_t j = i + 1; j < result.rows.size() && result.rows[j].depth > result.rows[i].depth; ++j) {
      texts.push_back(result.rows[j].text);
    }
    break;
  }
  return texts;
}

}  // namespace

TEST_F(DnsDecoder, StandardQueryShowsHeaderFlagsCountsAndOneQuestion) {
  Bytes message = Concat({Header(0x1001, 0x01, 0x00, {.questions = 1}), Question(kWwwExample, 1, 1)});
  ExactResult result = Decode(message);
  ASSERT_EQ(result.status, PS_SUCCESS);
  EXPECT_STREQ(result.summary->Summary, "DNS Query Packet: ID=4097 OP=Query NAME=www.example.com");
  EXPECT_STREQ(result.summary->Protocol, "DNS");
  EXPECT_EQ(result.summary->PathCount, 1u);
  EXPECT_EQ(result.path, std::vector<std::string>{"DNS"});
  ASSERT_EQ(result.treeStatus, PS_SUCCESS);
  // The message is 12 + 17 + 4 = 33 bytes, or 264 bits. The question section covers bits 96 to
  // 264. For this query the second flag byte gets no child rows, while the response tests show
  // them.
  const std::vector<FieldRow> expected = {
      Row(0, "DNS", "DNS Query Packet: ID=4097 OP=Query NAME=www.example.com", 0, 264),
      Row(1, "ID", "ID = 4097", 0, 16),
      Row(1, "Flags", "Flags = 1", 16, 8),
      Row(2, "QR", "0... .... = Query", 16, 8),
      Row(2, "OP Code", ".000 0... = Query", 16, 8),
      Row(2, "Authoritative Answer", ".....0.. = No", 16, 8),
      Row(2, "Truncated", "......0. = Not truncated", 16, 8),
      Row(2, "Recursion desired", ".......1 = Recursion desired", 16, 8),
      Row(1, "Flag", "Flag = 0X", 24, 8),
      Row(1, "Question count", "Question count = 1", 32, 16),
      Row(1, "Answer count", "Answer count = 0", 48, 16),
      Row(1, "Authority count", "Authority count = 0", 64, 16),
      Row(1, "Additional record count", "Additional record count = 0", 80, 16),
      Row(1, "Question ZONE Section", "Question ZONE Section", 96, 168),
      Row(2, "Name", "Name = www.example.com", 96, 136),
      Row(2, "Type", "Type = (0x0001)Host Address", 232, 16),
      Row(2, "Class", "Class = (0x0001)the Internet", 248, 16),
  };
  EXPECT_EQ(result.rows, expected);
  // With only supported values in the message, no row carries a reference.
  for (const std::string& reference : result.references) EXPECT_EQ(reference, "");
}

TEST_F(DnsDecoder, ResponseShowsTheSecondFlagsByteAndEveryRecordField) {
  // 0x85 sets response, authoritative answer and recursion desired. 0x80 sets recursion available.
  Bytes message = Concat({Header(0x1001, 0x85, 0x80, {.questions = 1, .answers = 1}), Question(kWwwExample, 1, 1),
                          Record(kWwwExample, 1, 1, 3600, {'a', 'b', 'c', 0, 'd', 'e'})});
  ExactResult result = Decode(message);
  ASSERT_EQ(result.treeStatus, PS_SUCCESS);
  EXPECT_STREQ(result.summary->Summary, "DNS Response Packet: ID=4097 OP=Query NAME=www.example.com");
  const std::vector<FieldRow> flags = {
      Row(1, "Flags", "Flags = 133", 16, 8),
      Row(2, "QR", "1... .... = Response", 16, 8),
      Row(2, "OP Code", ".000 0... = Query", 16, 8),
      Row(2, "Authoritative Answer", ".....1.. = Yes", 16, 8),
      Row(2, "Truncated", "......0. = Not truncated", 16, 8),
      Row(2, "Recursion desired", ".......1 = Recursion desired", 16, 8),
      Row(1, "Flag", "Flag = 128", 24, 8),
      Row(2, "Recursion Available", "1... .... = Recursion Available", 24, 8),
      Row(2, "Z", ".000 0...", 24, 8),
      Row(2, "Response code", ".... .000 = No error condition", 24, 8),
  };
  ASSERT_GE(result.rows.size(), 12u);
  // Rows 2 to 11 are the flag rows, which follow the top row and the ID row.
  EXPECT_EQ(std::vector<FieldRow>(result.rows.begin() + 2, result.rows.begin() + 12), flags);
  // The answer starts after the 21-byte question (frame byte 33) and covers 17 + 10 + 6 bytes.
  const std::vector<FieldRow> answer = {
      Row(1, "Answer ZONE Section", "Answer ZONE Section", 264, 264),
      Row(2, "Name", "   Name = www.example.com", 264, 136),
      Row(2, "Type", "   Type = (0x0001)Host Address", 400, 16),
      Row(2, "Class", "   Class = (0x0001)the Internet", 416, 16),
      Row(2, "TTL", "   TTL = 0x00000e10", 432, 32),
      Row(2, "Desc", "   Desc = abc", 464, 64),
  };
  // Record rows are indented by three spaces. TTL 3600 appears as 0x00000e10. Desc starts at byte
  // 33 + 17 + 8 = 58 (bit 464) and covers the 2-byte length and 6 data bytes. Its text stops at
  // the zero after "abc".
  EXPECT_EQ(std::vector<FieldRow>(result.rows.end() - 6, result.rows.end()), answer);
}

TEST_F(DnsDecoder, OpcodeNamesAndTheReferenceOnUnsupportedOnes) {
  struct Case {
    BYTE opcode;
    const char* name;
  };
  const Case cases[] = {{0, "Query"}, {1, "IQuery"}, {2, "Status"}, {3, "Unsupported"}, {5, "Unsupported"},
                        {15, "Unsupported"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opcode);
    // The opcode sits in bits 6 to 3 of the first flag byte, so opcode 5 gives 0x28 and the
    // picture ".010 1... = Unsupported".
    BYTE flags = static_cast<BYTE>(c.opcode << 3);
    ExactResult result = Decode(Header(7, flags, 0, {}));
    ASSERT_EQ(result.treeStatus, PS_SUCCESS);
    // With no question present, NAME= is left empty.
    std::string top = std::string("DNS Query Packet: ID=7 OP=") + c.name + " NAME=";
    EXPECT_EQ(result.summary->Summary, top);
    char picture[32];
    std::snprintf(picture, sizeof picture, ".%d%d%d %d... = %s", (c.opcode >> 3) & 1, (c.opcode >> 2) & 1,
                  (c.opcode >> 1) & 1, c.opcode & 1, c.name);
    bool unsupported = std::string(c.name) == "Unsupported";
    // The reference goes on both the opcode picture and the top row when the opcode is
    // unsupported, and never on the ID row.
    EXPECT_EQ(result.ReferenceOf(picture), unsupported ? kRfc1035 : "");
    EXPECT_EQ(result.ReferenceOf(top), unsupported ? kRfc1035 : "");
    EXPECT_EQ(result.ReferenceOf("ID = 7"), "");
  }
}

TEST_F(DnsDecoder, ResponseCodeIsBitsThreeToZeroWhileThePicturesShowTheirOwnBits) {
  struct Case {
    BYTE secondFlags;
    const char* z;
    const char* responseCode;
  };
  // The Z picture shows bits 6 to 3 and is marked Unsupported when they are nonzero. The
  // response-code picture shows bits 2 to 0, but its name comes from bits 3 to 0. So 0xF3 is still
  // "Name error", while 0x0B is code 11.
  const Case cases[] = {
      {0x00, ".000 0...", ".... .000 = No error condition"},
      {0x01, ".000 0...", ".... .001 = Format error"},
      {0x02, ".000 0...", ".... .010 = Server Failure"},
      {0x03, ".000 0...", ".... .011 = Name error"},
      {0x04, ".000 0...", ".... .100 = Not Implemented"},
      {0x05, ".000 0...", ".... .101 = Refused"},
      {0x06, ".000 0...", ".... .110 = Unsupported"},
      {0x0B, ".000 1... = Unsupported", ".... .011 = Unsupported"},  // bit 3 set: value 11
      {0xF3, ".111 0... = Unsupported", ".... .011 = Name error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.responseCode);
    // First flags 0x80 makes this a response, so the second flag byte gets its child rows.
    ExactResult result = Decode(Header(9, 0x80, c.secondFlags, {}));
    ASSERT_EQ(result.treeStatus, PS_SUCCESS);
    // The node text holds the byte in decimal, so 0xF3 gives "Flag = 243". Its four texts are the
    // node, Recursion Available, Z and the response code.
    std::vector<std::string> texts = TextsUnder(result, "Flag = " + std::to_string(c.secondFlags));
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], c.z);
    EXPECT_EQ(texts[3], c.responseCode);
    EXPECT_EQ(result.ReferenceOf(c.z), std::string(c.z).find("Unsupported") != std::string::npos ? kRfc1035 : "");
    EXPECT_EQ(result.ReferenceOf(c.responseCode),
              std::string(c.responseCode).find("Unsupported") != std::string::npos ? kRfc1035 : "");
  }
}

TEST_F(DnsDecoder, TypeAndClassNamesWithTheReferenceOnUnsupportedValues) {
  struct Case {
    WORD type;
    WORD dnsClass;
    const char* typeText;
    const char* classText;
  };
  const Case cases[] = {
      {5, 1, "Type = (0x0005)Canonical Name", "Class = (0x0001)the Internet"},
      {13, 3, "Type = (0x000d)Host Infomation", "Class = (0x0003)the CHAOS Class"},
      {15, 4, "Type = (0x000f)Mail Exchange", "Class = (0x0004)Hesiod"},
      {28, 2, "Type = (0x001c)Unsupported", "Class = (0x0002)the CSNET Class"},
      {255, 255, "Type = (0x00ff)Request for All Records", "Class = (0x00ff)Unsupported"},
      {17, 0, "Type = (0x0011)Unsupported", "Class = (0x0000)Unsupported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeText);
    // Each type and class pair is decoded once in a question and once in a record. The record's
    // texts carry the three-space indent, and the type shows as four lower-case hex digits.
    ExactResult question = Decode(Concat({Header(1, 0, 0, {.questions = 1}), Question(kWwwExample, c.type, c.dnsClass)}));
    ASSERT_EQ(question.treeStatus, PS_SUCCESS);
    const std::string typeText = c.typeText;
    const std::string classText = c.classText;
    EXPECT_EQ(question.ReferenceOf(typeText), typeText.find("Unsupported") != std::string::npos ? kRfc1035 : "");
    EXPECT_EQ(question.ReferenceOf(classText), classText.find("Unsupported") != std::string::npos ? kRfc1035 : "");
    ExactResult record = Decode(Concat({Header(1, 0x80, 0, {.answers = 1}),
                                        Record(kWwwExample, c.type, c.dnsClass, 1, {'x'})}));
    EXPECT_EQ(record.ReferenceOf("   " + typeText),
              typeText.find("Unsupported") != std::string::npos ? kRfc1035 : "");
    EXPECT_EQ(record.ReferenceOf("   " + classText),
              classText.find("Unsupported") != std::string::npos ? kRfc1035 : "");
  }
}

TEST_F(DnsDecoder, MessagesShorterThanTheHeaderAreRefused) {
  // Anything below the 12-byte header is refused, whatever its bytes are.
  for (size_t length : {0, 1, 11}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(Decode(Bytes(length, 0x81)).status, PS_INVALID_PACKET);
  }
  // 0x10 is opcode 2, Status. The 13 rows are the top row, ID, Flags with its 5 children, Flag
  // with none for a query, and the 4 counts.
  ExactResult headerOnly = Decode(Header(3, 0x10, 0, {.questions = 5, .answers = 5}));
  ASSERT_EQ(headerOnly.status, PS_SUCCESS);
  EXPECT_EQ(headerOnly.path, std::vector<std::string>{"DNS"});
  EXPECT_STREQ(headerOnly.summary->Summary, "DNS Query Packet: ID=3 OP=Status NAME=");
  EXPECT_EQ(headerOnly.rows.size(), 13u) << "no record nodes without payload, whatever the counts say";
}

TEST_F(DnsDecoder, SectionsFollowEachOtherAndStopAtTheCountOrTheEndOfThePayload) {
  const Bytes question = Question(Name("a.example"), 1, 1);
  // The question is 11 + 4 = 15 bytes. The three records follow it, so every section walk below
  // reads the same bytes.
  const Bytes records = Concat({Record(Name("b.example"), 5, 1, 60, Name("c.example")),
                                Record(Name("example"), 2, 1, 60, Name("ns.example")),
                                Record(Name("ns.example"), 1, 1, 60, {1, 2, 3, 4})});
  struct Case {
    const char* label;
    Counts counts;
    Bytes payload;
    std::vector<std::string> sections;
  };
  // When the counts exceed the records present, the walk stops at the end of the payload. When the
  // counts are smaller, the remaining bytes go unread. A count of 65535 still yields only the
  // three records present.
  const Case cases[] = {
      {"one of each", {1, 1, 1, 1}, Concat({question, records}),
       {"Question ZONE Section", "Answer ZONE Section", "Authority ZONE Section", "Additional ZONE Section"}},
      {"counts beyond the payload", {1, 0, 0, 9}, Concat({question, records}),
       {"Question ZONE Section", "Additional ZONE Section", "Additional ZONE Section", "Additional ZONE Section"}},
      {"fewer than present", {1, 0, 1, 0}, Concat({question, records}),
       {"Question ZONE Section", "Authority ZONE Section"}},
      {"largest count", {0, 65535, 0, 0}, records,
       {"Answer ZONE Section", "Answer ZONE Section", "Answer ZONE Section"}},
      {"no counts", {0, 0, 0, 0}, records, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExactResult result = Decode(Concat({Header(1, 0x80, 0, c.counts), c.payload}));
    ASSERT_EQ(result.treeStatus, PS_SUCCESS);
    std::vector<std::string> sections;
    // Only depth-1 rows whose name holds "ZONE Section" count as sections.
    for (const FieldRow& row : result.rows) {
      if (row.depth == 1 && row.name.find("ZONE Section") != std::string::npos) sections.push_back(row.name);
    }
    EXPECT_EQ(sections, c.sections);
  }
}

TEST_F(DnsDecoder, RecordDescriptionStopsAtTheFirstZeroOrTheEndOfItsData) {
  struct Case {
    const char* label;
    Bytes data;
    Bytes after;  // bytes that follow the record inside the payload
    const char* desc;
  };
  // after holds bytes beyond the record's data length, which must never appear in Desc. In the
  // invalid UTF-8 case, the lone 0xC0 before the zero becomes one U+FFFD.
  const Case cases[] = {
      {"stops at a zero", {'m', 'x', 0, 'y'}, {}, "   Desc = mx"},
      {"stops at the data's end", {'t', 'x', 't'}, {'n', 'o', 't', ' ', 'm', 'e'}, "   Desc = txt"},
      {"leading zero", {0, 0x0A}, {}, "   Desc = "},
      {"invalid UTF-8 replaced", {0xC0, 0x00, 0x02, 0x50}, {}, "   Desc = \xEF\xBF\xBD"},
      {"valid UTF-8 kept", {0xC3, 0xA9, 't', 0xC3, 0xA9}, {}, "   Desc = \xC3\xA9t\xC3\xA9"},
      {"empty", {}, {'z'}, "   Desc = "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExactResult result = Decode(Concat({Header(1, 0x80, 0, {.answers = 1}), Record(Name("x"), 16, 1, 0, c.data), c.after}));
    ASSERT_EQ(result.treeStatus, PS_SUCCESS);
    ASSERT_EQ(result.rows.back().name, "Desc");
    EXPECT_EQ(result.rows.back().text, c.desc);
    // The field covers the data length field and the data: x is 3 bytes, the record 13 + data.
    EXPECT_EQ(result.rows.back().bitOffset, 8 * (12 + 3 + 8));
    EXPECT_EQ(result.rows.back().bitLength, 8 * (2 + c.data.size()));
  }
}

TEST_F(DnsDecoder, HostileNamesStayInsideThePayloadWithBoundedTexts) {
  Bytes longLabels;
  // Each pass adds a length byte of 63 and 63 'q' bytes. Forty labels make a name of 2561 bytes,
  // longer than a text field.
  for (int i = 0; i < 40; ++i) longLabels.insert(longLabels.end(), {63}), longLabels.insert(longLabels.end(), 63, 'q');
  longLabels.push_back(0);
  Bytes manyLabels;
  // 255 one-letter labels make a 511-byte name whose text is "a.a.…a".
  for (int i = 0; i < 255; ++i) manyLabels.insert(manyLabels.end(), {1, 'a'});
  manyLabels.push_back(0);
  std::string manyText;
  for (int i = 0; i < 255; ++i) manyText += i == 0 ? "a" : ".a";

  struct Case {
    const char* label;
    Bytes payload;
    std::vector<std::string> questionTexts;  // the question node and its fields
  };
  // A label that runs past the payload shows what is present and leaves no type or class rows. A
  // pointer in a question name is shown as "<pointer to N>" and not followed, so even a pointer to
  // its own offset 12 lets the walk go on to the type and class.
  const Case cases[] = {
      {"label running past the payload", {3, 'w', 'w', 'w', 40, 'e', 'x'},
       {"Question ZONE Section", "Name = www.ex"}},
      {"length byte alone at the end", {3, 'w', 'w', 'w', 9}, {"Question ZONE Section", "Name = www."}},
      {"compression pointer", {3, 'w', 'w', 'w', 0xC0, 0x0C, 0, 1, 0, 1},
       {"Question ZONE Section", "Name = www.<pointer to 12>", "Type = (0x0001)Host Address",
        "Class = (0x0001)the Internet"}},
      {"pointer cut in half", {0xC1}, {"Question ZONE Section", "Name = "}},
      {"pointer to itself", {0xC0, 0x0C, 0, 5, 0, 1},
       {"Question ZONE Section", "Name = <pointer to 12>", "Type = (0x0005)Canonical Name",
        "Class = (0x0001)the Internet"}},
      {"255 labels", Concat({manyLabels, U16(1), U16(1)}),
       {"Question ZONE Section", "Name = " + manyText, "Type = (0x0001)Host Address", "Class = (0x0001)the Internet"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExactResult result = Decode(Concat({Header(1, 0, 0, {.questions = 1}), c.payload}));
    ASSERT_EQ(result.treeStatus, PS_SUCCESS);
    std::vector<std::string> texts = TextsUnder(result, "Question ZONE Section");
    EXPECT_EQ(texts, c.questionTexts);
    for (const FieldRow& row : result.rows) {
      // Every row, however hostile the name, stays within the 12 header bytes plus the payload.
      EXPECT_LE(row.bitOffset + row.bitLength, 8 * (12 + c.payload.size())) << row.text;
    }
  }

  // A name longer than a text field: the text is cut, the walk still finds what follows.
  ExactResult result = Decode(Concat({Header(1, 0, 0, {.questions = 1}), longLabels, U16(15), U16(1)}));
  ASSERT_EQ(result.treeStatus, PS_SUCCESS);
  std::vector<std::string> texts = TextsUnder(result, "Question ZONE Section");
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_LT(texts[1].size(), 1024u);
  // 7 + 63 + 2 = 72 characters: the prefix, the first label, and the dot and first letter of the
  // second label. Type 15 showing next proves the walk stepped over all 2561 bytes even though the
  // text was cut.
  EXPECT_EQ(texts[1].substr(0, 72), "Name = " + std::string(63, 'q') + ".q");
  EXPECT_EQ(texts[2], "Type = (0x000f)Mail Exchange");
  EXPECT_LT(std::string(result.summary->Summary).size(), 256u);
}

TEST_F(DnsDecoder, RecordNamesWithPointersKeepTheWalkInStep) {
  // A compressed response: the answers name the question's name by pointer.
  Bytes message = Concat({Header(0x1101, 0x81, 0x80, {.questions = 1, .answers = 2}), Question(kWwwExample, 1, 1),
                          Record({0xC0, 0x0C}, 1, 1, 3600, {'A'}), Record({0xC0, 0x0C}, 5, 1, 60, {0x04, 'h', 'o', 's', 't', 0xC0, 0x10})});
  ExactResult result = Decode(message);
  ASSERT_EQ(result.treeStatus, PS_SUCCESS);
  std::vector<std::string> second;
  int answers = 0;
  for (size_t i = 0; i < result.rows.size(); ++i) {
    // Every row from the second answer onward is collected, which runs to the end because that
    // answer is the last record.
    if (result.rows[i].text == "Answer ZONE Section" && ++answers == 2) {
      for (size_t j = i; j < result.rows.size(); ++j) second.push_back(result.rows[j].text);
    }
  }
  // The record's own name stays an unfollowed pointer, while the name in its data is followed
  // backwards.
  const std::vector<std::string> expected = {"Answer ZONE Section", "   Name = <pointer to 12>",
                                             "   Type = (0x0005)Canonical Name", "   Class = (0x0001)the Internet",
                                             "   TTL = 0x0000003c", "   Desc = host.example.com"};
  EXPECT_EQ(second, expected);
}

TEST_F(DnsDecoder, QueriesBeyondSummaryAndTreeFollowTheForwardingRule) {
  Bytes message = Header(1, 0, 0, {});
  std::unique_ptr<BYTE[]> exact(new BYTE[message.size()]);
  std::copy(message.begin(), message.end(), exact.get());
  PACKET_ANALYST_CONTEXT analysis;
  void* context = nullptr;
  {
    AnalysisSlotGuard slot(&analysis);
    // The analysis is run directly inside an analysis slot. The context it returns is used by the
    // queries below and freed at the end.
    ASSERT_EQ(dns->AnalyzeHandler(nullptr, nullptr, exact.get(), 12, &context), PS_SUCCESS);
  }
  DWORD used = 99;
  PROTOCOL_HANDLE children[4] = {};
  // DNS has no child protocols, so the query succeeds and reports 0 bytes used.
  EXPECT_EQ(Ask(dns, nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, children, sizeof children, &used), PS_SUCCESS);
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(Ask(dns, context, PA_QUERY_FILTER_PACKET, nullptr, 0, nullptr, 0, &used), PS_UNSUPPORTED_QUERY);
  EXPECT_EQ(Ask(dns, context, 0x85, nullptr, 0, nullptr, 0, &used), PS_UNSUPPORTED_QUERY);
  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();
  // A summary buffer one byte short is refused.
  EXPECT_EQ(Ask(dns, context, PA_QUERY_SUMMARY, nullptr, 0, summary.get(), sizeof *summary - 1, &used),
            PS_INVALID_PARAMETER);
  const DWORD start = 42;
  // The 42 passed as input shifts the summary offsets and the tree's bit offsets by 42 bytes.
  ASSERT_EQ(Ask(dns, context, PA_QUERY_SUMMARY, &start, sizeof start, summary.get(), sizeof *summary, &used), PS_SUCCESS);
  EXPECT_EQ(used, sizeof *summary);
  ASSERT_EQ(summary->PathCount, 1u);
  EXPECT_EQ(summary->PathOffsets[0], 42u);
  ZV_PACKET_FIELD_NODE* top = nullptr;
  ASSERT_EQ(Ask(dns, context, PA_QUERY_FIELD_TREE, &start, sizeof start, &top, sizeof top, &used), PS_SUCCESS);
  EXPECT_EQ(top->BitOffset, 8u * 42);
  EXPECT_EQ(top->FirstChild->BitOffset, 8u * 42);
  PsFreeFieldNodes(top, 1, 1);
  dns->FreeContextHandler(context);
}

// The last Desc text of a response whose question is www.example.com (at message offset
// 12) and whose one answer holds `data` of `type`.
std::string AnswerDesc(const ExactResult& result) {
  // The search runs from the last row backwards. When no Desc row exists, "(no Desc)" is returned
  // and shows up in the failed comparison.
  for (auto row = result.rows.rbegin(); row != result.rows.rend(); ++row) {
    if (row->name == "Desc") return row->text;
  }
  return "(no Desc)";
}

TEST_F(DnsDecoder, RecordDataIsDecodedByTypeWithNamesFollowingPointersBackwards) {
  struct Case {
    const char* label;
    WORD type;
    Bytes data;
    const char* desc;
  };
  // The question's name starts at 12, and its "\3www" takes 4 bytes, so 0xC0 0x10 points to offset
  // 16.
  const Bytes exampleByPointer = {0xC0, 0x10};  // "example.com" inside the question's name
  // A name in the data ends where a pointer points at or beyond its own place. For example, 0xC0
  // 0x7F from offset 49 ends "fwd", and 0xC0 0x2D at 45 gives <Root>. Data that does not parse for
  // its type is shown as characters instead.
  const Case cases[] = {
      {"A", 1, {93, 184, 216, 34}, "   Desc = 93.184.216.34"},
      {"AAAA", 28, {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x53}, "   Desc = 2001:db8::53"},
      {"NS", 2, Concat({{3, 'n', 's', '1'}, exampleByPointer}), "   Desc = ns1.example.com"},
      {"CNAME whole", 5, Name("edge.example.net"), "   Desc = edge.example.net"},
      {"PTR", 12, Concat({{4, 'h', 'o', 's', 't'}, exampleByPointer}), "   Desc = host.example.com"},
      {"MX", 15, Concat({U16(10), {4, 'm', 'a', 'i', 'l'}, exampleByPointer}), "   Desc = 10 mail.example.com"},
      {"TXT", 16, Concat({{3, 'o', 'n', 'e'}, {3, 't', 'w', 'o'}}), "   Desc = \"one\" \"two\""},
      {"SOA", 6, Concat({{2, 'n', 's'}, exampleByPointer, {4, 'r', 'o', 'o', 't'}, exampleByPointer, U32(2024010101),
                         U32(7200), U32(3600), U32(1209600), U32(300)}),
       "   Desc = ns.example.com root.example.com 2024010101 7200 3600 1209600 300"},
      {"SRV", 33, Concat({U16(10), U16(60), U16(5060), {3, 's', 'i', 'p'}, exampleByPointer}),
       "   Desc = 10 60 5060 sip.example.com"},
      {"root name", 2, {0}, "   Desc = <Root>"},
      {"A of the wrong length shows characters", 1, {'a', 'b', 'c'}, "   Desc = abc"},
      {"a pointer forwards ends the name", 5, {3, 'f', 'w', 'd', 0xC0, 0x7F}, "   Desc = fwd"},
      {"a pointer to itself ends the name", 5, {0xC0, 0x2D}, "   Desc = <Root>"},
      {"a name running past its data shows characters", 2, {3, 'a', 'b'}, "   Desc = \x03" "ab"},
      {"an SOA without its numbers shows characters", 6, {2, 'n', 's', 0, 0}, "   Desc = \x02ns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The answer's name is 2 bytes (a pointer), so its data starts at 12 + 21 + 12 = 45.
    Bytes message = Concat({Header(0x2001, 0x81, 0x80, {.questions = 1, .answers = 1}), Question(kWwwExample, 1, 1),
                            Record({0xC0, 0x0C}, c.type, 1, 60, c.data)});
    ExactResult result = Decode(message);
    ASSERT_EQ(result.treeStatus, PS_SUCCESS);
    EXPECT_EQ(AnswerDesc(result), c.desc);
  }
}

TEST_F(DnsDecoder, PointerChainsInRecordDataAreBounded) {
  // Eighteen names, each a label and a pointer to the one before, held in the data of a
  // first record (from message offset 23); the second record's data points at the last.
  // The walk stops after sixteen pointers, before it reaches the "z" the chain ends in.
  const WORD base = 23;
  Bytes chain = {1, 'z', 0};
  for (int i = 0; i < 18; ++i) {
    // "\1z\0" takes bytes 23 to 25, and name i sits at 26 + 4i. So name 0 points to 23 and each
    // later name points 4 bytes back. last = 94 is name 17.
    WORD previous = static_cast<WORD>(i == 0 ? base : base + 3 + 4 * (i - 1));
    chain = Concat({chain, {1, 'a'}, U16(static_cast<WORD>(0xC000 | previous))});
  }
  WORD last = static_cast<WORD>(base + 3 + 4 * 17);
  Bytes message = Concat({Header(0x2002, 0x81, 0x80, {.answers = 2}), Record({0}, 99, 1, 60, chain),
                          Record({0}, 5, 1, 60, U16(static_cast<WORD>(0xC000 | last)))});
  ExactResult result = Decode(message);
  ASSERT_EQ(result.treeStatus, PS_SUCCESS);
  std::string desc = AnswerDesc(result);
  // rfind with position 0 matches only at the start, so this checks that Desc begins with "   Desc
  // = a.a.".
  EXPECT_EQ(desc.rfind("   Desc = a.a.", 0), 0u) << desc;
  EXPECT_EQ(desc.find('z'), std::string::npos) << desc;
}
