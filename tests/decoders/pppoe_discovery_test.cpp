// The PPPoE discovery stage under Ethernet: packet names, header fields, the tags and the
// bounds of the tag walk.
#include <gtest/gtest.h>

#include "tests/decoders/ethdecode_fixture.h"
#include "tests/decoders/exact_layer.h"
#include "tests/decoders/pppoe_frames.h"

using namespace zv::test;
using namespace zv::test::pppoe;

namespace {

// The full PADI name, which appears both in the summary and in the top row's text.
constexpr const char* kPadi = "The PPPoE Active Discovery Initiation (PADI) packet";
// Four bytes used as the Host-Uniq tag's value.
const Bytes kHostUniq = {0x5A, 0x56, 0x00, 0x01};

// Every decode starts from the Ethernet handle, so the discovery stage is reached through the
// Ethernet type field.
class DiscoveryStage : public DeliveredDecoders {
 protected:
  ExactResult Decode(const Bytes& frame) const { return DecodeExact(ethernet, frame); }
};

// Header rows use the protocol "PPPoE Discovery Stage" and tag rows use "PPPoE Discovery stage",
// with a lower-case s. TagTexts tells them apart by that spelling alone.
FieldRow StageRow(int depth, const char* name, const std::string& text, DWORD bitOffset, DWORD bitLength) {
  return FieldRow{depth, "PPPoE Discovery Stage", name, text, bitOffset, bitLength, "PPPoE DS"};
}
FieldRow TagRow(int depth, const char* name, const std::string& text, DWORD bitOffset, DWORD bitLength) {
  return FieldRow{depth, "PPPoE Discovery stage", name, text, bitOffset, bitLength, "PPPoE DS"};
}

// Keeps only rows owned by "PPPoE DS", which drops the Ethernet rows.
std::vector<FieldRow> DiscoveryRows(const ExactResult& result) {
  std::vector<FieldRow> rows;
  for (const FieldRow& row : result.rows) {
    if (row.owner == "PPPoE DS") rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> TagTexts(const ExactResult& result) {
  std::vector<std::string> texts;
  for (const FieldRow& row : DiscoveryRows(result)) {
    // Depth 1 rows get no indent and depth 2 rows get one space, which is why the expected texts
    // in EveryTagKindWithItsValue start with a space.
    if (row.protocol == "PPPoE Discovery stage") texts.push_back(std::string(row.depth - 1, ' ') + row.text);
  }
  return texts;
}

}  // namespace

TEST_F(DiscoveryStage, InitiationWithAnEmptyServiceNameAndAHostUniq) {
  // Code 0x09 with session 0. The tags are an empty Service-Name (4 bytes) and a Host-Uniq (4+4),
  // so the Length field is 12.
  Bytes frame = DiscoveryFrame(0x09, 0, Concat({Tag(0x0101, {}), Tag(0x0103, kHostUniq)}));
  ExactResult result = Decode(frame);
  ASSERT_EQ(result.status, PS_SUCCESS);
  EXPECT_EQ(result.path, (std::vector<std::string>{"ETHERNET", "PPPoE DS"}));
  EXPECT_EQ(result.pathOffsets, (std::vector<DWORD>{0, 14}));
  // The summary ends with a trailing space after the packet name.
  EXPECT_EQ(result.summary->Summary, std::string("PPPoE Discovery Stage: ") + kPadi + " ");
  EXPECT_STREQ(result.summary->Protocol, "PPPoE Discovery Stage");
  EXPECT_EQ(result.summary->PathCount, 2u);
  EXPECT_EQ(result.summary->PathOffsets[1], 14u);
  // The 14-byte Ethernet header puts the stage at bit 112. Its top row spans 144 bits, the 6-byte
  // header plus 12 tag bytes, and the tags start at 160. Version and Type are 4-bit rows inside
  // the first byte.
  const std::vector<FieldRow> expected = {
      StageRow(0, "PPPoE Discovery Stage", std::string("PPPoE Discover Stage: Length = 12(0x000C), ") + kPadi, 112, 144),
      StageRow(1, "Version", "Version = 0x01", 116, 4),
      StageRow(1, "Type", "Type = 0x01", 112, 4),
      StageRow(1, "Code", "Code = 0x09", 120, 8),
      StageRow(1, "Session Id", "Session Id = 0x0000", 128, 16),
      StageRow(1, "Length", "Length = 12(0x000C)", 144, 16),
      TagRow(1, "Tag", "Tag type = Service-Name", 160, 32),
      TagRow(2, "Tag", "Tag type = Service-Name", 160, 16),
      TagRow(2, "Tag", "Tag length = 0(0x0000)", 176, 16),
      TagRow(1, "Tag", "Tag type = Host-Uniq", 192, 64),
      TagRow(2, "Tag", "Tag type = Host-Uniq", 192, 16),
      TagRow(2, "Tag", "Tag length = 4(0x0004)", 208, 16),
      TagRow(2, "Tag Host-Uniq", "Tag Host-Uniq", 224, 32),
  };
  EXPECT_EQ(DiscoveryRows(result), expected);
}

// PADI, PADO and PADR keep their names only with session 0, and nonzero sessions give "Unknown
// packet type". PADS is shown with a nonzero session, PADT with either, and code 0x00 is unknown.
TEST_F(DiscoveryStage, PacketNamesByCodeAndSessionId) {
  struct Case {
    BYTE code;
    WORD session;
    const char* name;
  };
  const Case cases[] = {
      {0x09, 0, kPadi},
      {0x09, 1, "Unknown packet type"},
      {0x07, 0, "The PPPoE Active Discovery Offer (PADO) packet"},
      {0x07, 0x2A11, "Unknown packet type"},
      {0x19, 0, "The PPPoE Active Discovery Request (PADR) packet"},
      {0x19, 5, "Unknown packet type"},
      {0x65, 0x2A11, "The PPPoE Active Discovery Session-confirmation (PADS) packet"},
      {0xA7, 0x2A11, "The PPPoE Active Discovery Terminate (PADT) packet"},
      {0xA7, 0, "The PPPoE Active Discovery Terminate (PADT) packet"},
      {0x00, 0, "Unknown packet type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExactResult result = Decode(DiscoveryFrame(c.code, c.session, {}));
    ASSERT_EQ(result.status, PS_SUCCESS);
    EXPECT_EQ(result.summary->Summary, std::string("PPPoE Discovery Stage: ") + c.name + " ");
    ASSERT_FALSE(DiscoveryRows(result).empty());
    // The top row reads "Discover Stage", not "Discovery Stage".
    EXPECT_EQ(DiscoveryRows(result)[0].text, std::string("PPPoE Discover Stage: Length = 0(0x0000), ") + c.name);
  }
}

// Each case is one tag in a PADO. A null valueReference skips the reference check. An embedded
// zero cuts AC-Name at "ac". Vendor-Specific shows its first four bytes as 3561 only when at least
// four are present. Type 0x0000 and an empty Host-Uniq add no value row, while 0x0B0B adds "Tag
// Data".
TEST_F(DiscoveryStage, EveryTagKindWithItsValue) {
  struct Case {
    WORD type;
    Bytes value;
    std::vector<std::string> texts;
    const char* valueReference;
  };
  const Case cases[] = {
      {0x0101, Text("internet"),
       {"Tag type = Service-Name", " Tag type = Service-Name", " Tag length = 8(0x0008)",
        " Tag Service-Name = \"internet\""}, ""},
      {0x0102, Text("zelvoran-ac"),
       {"Tag type = AC-Name", " Tag type = AC-Name", " Tag length = 11(0x000B)", " Tag AC-Name = \"zelvoran-ac\""}, ""},
      {0x0102, {'a', 'c', 0, 'x'},
       {"Tag type = AC-Name", " Tag type = AC-Name", " Tag length = 4(0x0004)", " Tag AC-Name = \"ac\""}, ""},
      {0x0104, Bytes(16, 0xAB),
       {"Tag type = AC-Cookie", " Tag type = AC-Cookie", " Tag length = 16(0x0010)", " Tag AC-Cookie"}, ""},
      {0x0105, {0x00, 0x00, 0x0D, 0xE9, 0x01, 0x02, 'x', 'y'},
       {"Tag type = Vendor-Specific", " Tag type = Vendor-Specific", " Tag length = 8(0x0008)",
        " Tag Vendor-Specific = 3561(0x00000DE9)"}, "IANA: Private Enterprise Numbers"},
      {0x0105, {0x00, 0x0D, 0xE9},
       {"Tag type = Vendor-Specific", " Tag type = Vendor-Specific", " Tag length = 3(0x0003)",
        " Tag Vendor-Specific"}, "IANA: Private Enterprise Numbers"},
      {0x0110, {1, 2, 3, 4, 5, 6},
       {"Tag type = Relay-Session-Id", " Tag type = Relay-Session-Id", " Tag length = 6(0x0006)",
        " Tag Relay-Session-Id"}, ""},
      {0x0201, Text("no such service"),
       {"Tag type = Service-Name-Error", " Tag type = Service-Name-Error", " Tag length = 15(0x000F)",
        " Tag Service-Name-Error = \"no such service\""}, ""},
      {0x0202, Text("busy"),
       {"Tag type = AC-System-Error", " Tag type = AC-System-Error", " Tag length = 4(0x0004)",
        " Tag AC-System-Error = \"busy\""}, ""},
      {0x0203, Text("closed"),
       {"Tag type = Generic-Error", " Tag type = Generic-Error", " Tag length = 6(0x0006)",
        " Tag Generic-Error = \"closed\""}, ""},
      {0x0000, {9, 9},
       {"Tag type = Unknown", " Tag type = Unknown", " Tag length = 2(0x0002)"}, nullptr},
      {0x0B0B, {9, 9}, {"Tag type = Unknown", " Tag type = Unknown", " Tag length = 2(0x0002)", " Tag Data"}, ""},
      {0x0103, {}, {"Tag type = Host-Uniq", " Tag type = Host-Uniq", " Tag length = 0(0x0000)"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts[0] + " " + std::to_string(c.value.size()));
    ExactResult result = Decode(DiscoveryFrame(0x07, 0, Tag(c.type, c.value)));
    ASSERT_EQ(result.treeStatus, PS_SUCCESS);
    EXPECT_EQ(TagTexts(result), c.texts);
    if (c.valueReference != nullptr) {
      EXPECT_EQ(result.references.back(), c.valueReference);
    }
    const std::vector<FieldRow> rows = DiscoveryRows(result);
    // rows[6] is the first tag node, after the top row and five header rows. It spans the 4-byte
    // tag header plus the value, so "internet" gives 96 bits.
    ASSERT_GE(rows.size(), 7u);
    EXPECT_EQ(rows[6].bitOffset, 160u);
    EXPECT_EQ(rows[6].bitLength, 8 * (4 + c.value.size()));
  }
}

TEST_F(DiscoveryStage, TagWalkEndsAtTheLengthFieldTheBytesOrATagRunningPastThem) {
  // Service-Name "a" is 5 bytes and Host-Uniq is 8, so the Length field 9 covers only the first
  // tag. A Length of 400 is cut short by the bytes. A tag claiming 50 bytes with 3 present, or a
  // 3-byte tag header, adds no node.
  const Bytes tags = Concat({Tag(0x0101, Text("a")), Tag(0x0103, kHostUniq)});
  const std::vector<std::string> both = {"Tag type = Service-Name", "Tag type = Host-Uniq"};
  struct Case {
    const char* label;
    WORD lengthField;
    Bytes payload;
    std::vector<std::string> tagNodes;
  };
  const Case cases[] = {
      {"exact", static_cast<WORD>(tags.size()), tags, both},
      {"padding after the Length field", static_cast<WORD>(tags.size()), Concat({tags, Bytes(20, 0)}), both},
      {"Length field shorter than the second tag", 9, tags, {"Tag type = Service-Name"}},
      {"Length field beyond the bytes", 400, tags, both},
      {"tag running past the bytes", 400, Concat({tags, U16(0x0102), U16(50), Text("cut")}), both},
      {"tag header cut", 400, Concat({tags, {0x01, 0x02, 0x00}}), both},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Header byte 0x11 and code 0x09 (PADI) with session 0. Only the Length field and the bytes
    // after it change between cases.
    Bytes frame = EthernetFrame(kBroadcast, kStationA, kDiscovery, Concat({Header(0x11, 0x09, 0, c.lengthField), c.payload}));
    ExactResult result = Decode(frame);
    ASSERT_EQ(result.treeStatus, PS_SUCCESS);
    std::vector<std::string> tagNodes;
    for (const FieldRow& row : DiscoveryRows(result)) {
      if (row.depth == 1 && row.name == "Tag") tagNodes.push_back(row.text);
    }
    EXPECT_EQ(tagNodes, c.tagNodes);
    // Whatever the walk does, no row of the whole frame may end past its last bit.
    for (const FieldRow& row : result.rows) EXPECT_LE(row.bitOffset + row.bitLength, 8 * frame.size()) << row.text;
  }
}

TEST_F(DiscoveryStage, HeaderShorterThanSixBytesLeavesEthernetWithoutChild) {
  for (size_t length : {0, 5}) {
    SCOPED_TRACE(length);
    // With 0 or 5 bytes after Ethernet there is no full 6-byte header. The decode still succeeds,
    // but the path and the summary's protocol stay at Ethernet.
    ExactResult result = Decode(EthernetFrame(kBroadcast, kStationA, kDiscovery, Bytes(length, 0x11)));
    ASSERT_EQ(result.status, PS_SUCCESS);
    EXPECT_EQ(result.path, std::vector<std::string>{"ETHERNET"});
    EXPECT_STREQ(result.summary->Protocol, "Ethernet");
  }
}

TEST_F(DiscoveryStage, VersionAndTypeNibblesAndNoChildren) {
  // Byte 0x2B is shown as Version 0x02 and Type 0x0B, and session 0x0102 is shown as such.
  Bytes frame = EthernetFrame(kBroadcast, kStationA, kDiscovery, Concat({Header(0x2B, 0x65, 0x0102, 8), Tag(0x0101, Text("isp"))}));
  ExactResult result = Decode(frame);
  ASSERT_EQ(result.status, PS_SUCCESS);
  std::vector<FieldRow> rows = DiscoveryRows(result);
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ(rows[1], StageRow(1, "Version", "Version = 0x02", 116, 4));
  EXPECT_EQ(rows[2], StageRow(1, "Type", "Type = 0x0B", 112, 4));
  EXPECT_EQ(rows[4], StageRow(1, "Session Id", "Session Id = 0x0102", 128, 16));
  PROTOCOL_HANDLE discovery = FindHandle("PPPoE DS");
  PROTOCOL_HANDLE children[4] = {};
  // Preset to 99, so a result of 0 shows that the query wrote it: the discovery stage reports no
  // child protocols.
  DWORD used = 99;
  EXPECT_EQ(Ask(discovery, nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, children, sizeof children, &used), PS_SUCCESS);
  EXPECT_EQ(used, 0u);
}
