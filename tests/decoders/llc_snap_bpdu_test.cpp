// The layers under an 802.3 frame: LLC with its SAP selection, SNAP and the spanning-tree
// BPDU, with their summaries and field trees.
#include <gtest/gtest.h>

#include "tests/decoders/ethdecode_fixture.h"

using namespace zv::test;

namespace {

// The bridge group address is the destination of every 802.3 frame built here.
const Bytes kBridgeGroup = {0x01, 0x80, 0xC2, 0x00, 0x00, 0x00};

// The type field holds the payload's length, so the frame is 802.3 and Ethernet hands the payload
// to LLC.
Bytes Ieee8023Frame(const Bytes& payload) {
  return EthernetFrame(kBridgeGroup, kStationA, static_cast<WORD>(payload.size()), payload);
}

// A configuration BPDU: flags and type as given, root 8000.001122334455 at cost
// 0x80000004, bridge 8001.02AABBCCDDEE port 0x8002, times 1, 20, 2 and 15 seconds.
Bytes Bpdu(BYTE type, BYTE flags) {
  // The BPDU is 35 bytes: protocol identifier (2), version, type and flags, root identifier (8),
  // cost (4), bridge identifier (8) and port (2). Four times of two bytes follow, counted in 1/256
  // seconds, so 0x0100 is 1 second and 0x1400 is 20.
  return {0x00, 0x00, 0x00, type, flags, 0x80, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55,
          0x80, 0x00, 0x00, 0x04, 0x80, 0x01, 0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x80, 0x02,
          0x01, 0x00, 0x14, 0x00, 0x02, 0x00, 0x0F, 0x00};
}

// DSAP 0x42, SSAP 0x42 and control 0x03.
const Bytes kBpduLlc = {0x42, 0x42, 0x03};

class UnderIeee8023 : public DeliveredDecoders {};

}  // namespace

TEST_F(UnderIeee8023, LlcSapPairsSelectTheUpperLayer) {
  struct Case {
    const char* label;
    Bytes payload;
    std::vector<std::string> path;
    const char* dsapText;
  };
  // BPDU becomes the child only when the 42-42 pair is followed by identifier 00-00 and all 35
  // bytes. The DSAP row still names BPDU for 34 bytes, but then no child decodes.
  const Case cases[] = {
      {"42-42 then 00-00 is a BPDU", Concat({kBpduLlc, Bpdu(0, 0)}), {"ETHERNET", "LLC", "BPDU"}, "DSAP = 0x42, BPDU"},
      {"42-42 then 00-01 has no child", Concat({kBpduLlc, {0x00, 0x01}, Bytes(33, 0)}), {"ETHERNET", "LLC"},
       "DSAP = 0x42"},
      {"42-42 with a short BPDU", Concat({kBpduLlc, Bytes(34, 0)}), {"ETHERNET", "LLC"}, "DSAP = 0x42, BPDU"},
      {"42-42 without the two bytes", kBpduLlc, {"ETHERNET", "LLC"}, "DSAP = 0x42"},
      {"AA-AA is SNAP", {0xAA, 0xAA, 0x03, 0x00, 0x00, 0x00, 0x12, 0x34}, {"ETHERNET", "LLC", "SNAP"},
       "DSAP = 0xAA, Sub-Network Access Protocol(SNAP)"},
      {"E0-E0 names IPX, which is not delivered", {0xE0, 0xE0, 0x03, 0xFF, 0xFF}, {"ETHERNET", "LLC"},
       "DSAP = 0xE0, IPX"},
      {"AA-E0 is no pair", {0xAA, 0xE0, 0x03, 0x00}, {"ETHERNET", "LLC"}, "DSAP = 0xAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes frame = Ieee8023Frame(c.payload);
    SummaryResult summary = Summarize(frame);
    ASSERT_EQ(summary.status, PS_SUCCESS);
    EXPECT_EQ(summary.path, c.path);
    TreeResult tree = FieldTree(frame);
    ASSERT_EQ(tree.status, PS_SUCCESS);
    std::vector<FieldRow> llc = LayerRows(tree.rows, "LLC");
    // Row 0 is the LLC layer's summary, so the DSAP row is the second.
    ASSERT_GE(llc.size(), 4u);
    EXPECT_EQ(llc[1].text, c.dsapText);
  }
}

TEST_F(UnderIeee8023, LlcWithoutChildShowsItsFieldsAndData) {
  // Three LLC bytes, identifier 00-01 and 8 zero bytes leave 10 bytes after the LLC header, 80
  // bits from bit 136.
  Bytes frame = Ieee8023Frame(Concat({kBpduLlc, {0x00, 0x01}, Bytes(8, 0)}));
  SummaryResult summary = Summarize(frame);
  EXPECT_STREQ(summary.record->Summary, "LLC: DSAP = 0x42, SSAP=0x42, Command = 0x003");
  EXPECT_STREQ(summary.record->Protocol, "LLC");
  EXPECT_STREQ(summary.record->Source, "00:11:22:33:44:55");
  EXPECT_STREQ(summary.record->Destination, "01:80:C2:00:00:00");
  // Ethernet takes 14 bytes, so LLC starts at byte 14, which is bit 112.
  EXPECT_EQ(summary.offsets, (std::vector<DWORD>{0, 14}));

  const std::vector<FieldRow> expected = {
      {0, "LLC", "LLC", "LLC: DSAP = 0x42, SSAP = 0x42, Command = 0x003", 112, 24, "LLC"},
      {1, "LLC", "DSAP", "DSAP = 0x42", 112, 8, "LLC"},
      {1, "LLC", "SSAP", "SSAP = 0x42", 120, 8, "LLC"},
      {1, "LLC", "Command", "Command = 0x03", 128, 8, "LLC"},
      {1, "LLC", "LLC Data", "LLC Data: Length = 10(0xA);", 136, 80, "LLC"},
  };
  EXPECT_EQ(LayerRows(FieldTree(frame).rows, "LLC"), expected);
}

TEST_F(UnderIeee8023, SnapOrganisationDecidesTheChild) {
  struct Case {
    const char* label;
    Bytes snap;
    std::vector<FieldRow> rows;
  };
  // The SNAP header is 5 bytes, 40 bits from bit 136 = 17 * 8. Organisation 00-00-0C reads the
  // type as unknown and hands nothing on. 00-00-00 names the Ethernet type and offers the rest to
  // it. Only 2 bytes follow for ARP, so a malformed row covers them.
  const Case cases[] = {
      {"organisation 00-00-0C: TYPE with (Unknown), no child even for IP",
       {0x00, 0x00, 0x0C, 0x08, 0x00, 0xDE, 0xAD, 0xBE, 0xEF},
       {{0, "SNAP", "SNAP", "SNAP: etype = 0x0800(Internet Protocol)", 136, 40, "SNAP"},
        {1, "SNAP", "Organization code", "Organization code = 00 00 0C", 136, 24, "SNAP"},
        {1, "SNAP", "TYPE", "TYPE = 0x800(Unknown)", 160, 16, "SNAP"},
        {1, "SNAP", "SNAP Data", "SNAP Data: Length = 4(0x4)", 176, 32, "SNAP"}}},
      {"organisation 00-00-00: ETYPE with the type's name",
       {0x00, 0x00, 0x00, 0x08, 0x06, 0x01, 0x02},
       {{0, "SNAP", "SNAP", "SNAP: etype = 0x0806(ARP)", 136, 40, "SNAP"},
        {1, "SNAP", "Organization code", "Organization code = 00 00 00", 136, 24, "SNAP"},
        {1, "SNAP", "ETYPE", "ETYPE = 0x806(ARP)", 160, 16, "SNAP"},
        {1, "SNAP", "SNAP Data", "SNAP Data: Length = 2(0x2)", 176, 16, "SNAP"},
        {1, "SNAP", "Malformed", "[Malformed or truncated: ARP cannot decode the 2 bytes after this header]", 176,
         16, "SNAP"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes frame = Ieee8023Frame(Concat({{0xAA, 0xAA, 0x03}, c.snap}));
    SummaryResult summary = Summarize(frame);
    EXPECT_EQ(summary.path, (std::vector<std::string>{"ETHERNET", "LLC", "SNAP"}));
    // LLC's 3 bytes put SNAP at byte 17.
    EXPECT_EQ(summary.offsets, (std::vector<DWORD>{0, 14, 17}));
    // The summary line is the SNAP layer's top row.
    EXPECT_STREQ(summary.record->Summary, c.rows[0].text.c_str());
    EXPECT_STREQ(summary.record->Protocol, "SNAP");
    EXPECT_EQ(LayerRows(FieldTree(frame).rows, "SNAP"), c.rows);
  }
}

TEST_F(UnderIeee8023, BpduSummaryAndFieldTree) {
  // Flags 0x81 set bit 7 and bit 0, the topology change and its acknowledgement.
  Bytes frame = Ieee8023Frame(Concat({kBpduLlc, Bpdu(0, 0x81)}));
  SummaryResult summary = Summarize(frame);
  ASSERT_EQ(summary.status, PS_SUCCESS);
  EXPECT_EQ(summary.offsets, (std::vector<DWORD>{0, 14, 17}));
  // The cost bytes 0x80000004 are 2147483652 in decimal.
  EXPECT_STREQ(summary.record->Summary,
               "BPDU: S:Pri=0x8001 Port=0x8002 Root:Pri=0x8000 Addr=00:11:22:33:44:55 Cost=2147483652");
  EXPECT_STREQ(summary.record->Protocol, "BPDU");

  TreeResult tree = FieldTree(frame);
  ASSERT_EQ(tree.status, PS_SUCCESS);
  // One top-level row for each of the three layers on the path.
  EXPECT_EQ(tree.topTexts.size(), 3u);
  // The layer spans 280 bits, its 35 bytes. The sending bridge row takes 80 bits, for priority,
  // address and port together.
  const std::vector<FieldRow> expected = {
      {0, "BPDU", "BPDU", "BPDU: S:Pri=0x8001 Port=0x8002 Root:Pri=0x8000 Addr=00:11:22:33:44:55 Cose=2147483652",
       136, 280, "BPDU"},
      {1, "BPDU", "Protocol Identifier", "Protocol Identifier = 0x0000", 136, 16, "BPDU"},
      {1, "BPDU", "Protocol Version", "Protocol Version = 0x00", 152, 8, "BPDU"},
      {1, "BPDU", "BPDU Type", "BPDU Type = 0x00(Configuration)", 160, 8, "BPDU"},
      {1, "BPDU", "BPDU Flags", "BPDU Flags = 0x81", 168, 8, "BPDU"},
      {2, "BPDU", "", "1....... = Topology Change Notification", 168, 1, "BPDU"},
      {2, "BPDU", "", ".......1 = Topology Change Notification Acknowledgement", 175, 1, "BPDU"},
      {1, "BPDU", "Root Identifier", "Root Identifier = 8000.001122334455", 176, 64, "BPDU"},
      {2, "BPDU", "BPDU Priority", "Priority = 0x8000", 176, 16, "BPDU"},
      {2, "BPDU", "Mac Address", "Mac Address = 001122334455", 192, 48, "BPDU"},
      {1, "BPDU", "Root Path Cost", "Root Path Cost = 2147483652", 240, 32, "BPDU"},
      {1, "BPDU", "Sending Bridge Id", "Sending Bridge Id = 8001.02AABBCCDDEE.8002", 272, 80, "BPDU"},
      {2, "BPDU", "Priority", "Priority = 0x8001", 272, 16, "BPDU"},
      {2, "BPDU", "Mac Address", "Mac Address = 02AABBCCDDEE", 288, 48, "BPDU"},
      {2, "BPDU", "Port", "Port = 0x8002", 336, 16, "BPDU"},
      {1, "BPDU", "Message Age", "Message Age = 1.000 seconds", 352, 16, "BPDU"},
      {1, "BPDU", "Information Lifetime", "Information Lifetime = 20.000 seconds", 368, 16, "BPDU"},
      {1, "BPDU", "Root Hello Time", "Root Hello Time = 2.000 seconds", 384, 16, "BPDU"},
      {1, "BPDU", "Forward Delay", "Forward Delay = 15.000 seconds", 400, 16, "BPDU"},
  };
  EXPECT_EQ(LayerRows(tree.rows, "BPDU"), expected);
}

TEST_F(UnderIeee8023, BpduTypeAndFlagTexts) {
  struct Case {
    BYTE type;
    BYTE flags;
    const char* typeText;
    const char* change;
    const char* acknowledgement;
  };
  // Only bit 7 and bit 0 are shown: 0x7E sets neither. Types 2 and 0x80 get no name.
  const Case cases[] = {
      {0, 0x00, "BPDU Type = 0x00(Configuration)", "0....... =  Not Topology Change Notification",
       ".......0 =  Not Topology Change Notification Acknowledgement"},
      {1, 0x01, "BPDU Type = 0x01(Topology Change Notification)", "1....... = Topology Change Notification",
       ".......0 =  Not Topology Change Notification Acknowledgement"},
      {2, 0x80, "BPDU Type = 0x02", "0....... =  Not Topology Change Notification",
       ".......1 = Topology Change Notification Acknowledgement"},
      {0x80, 0x7E, "BPDU Type = 0x80", "0....... =  Not Topology Change Notification",
       ".......0 =  Not Topology Change Notification Acknowledgement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeText);
    std::vector<FieldRow> rows = LayerRows(FieldTree(Ieee8023Frame(Concat({kBpduLlc, Bpdu(c.type, c.flags)}))).rows, "BPDU");
    // Rows run summary, identifier, version, type, flags and then the two flag bits, so type is
    // row 3 and the bits are rows 5 and 6.
    ASSERT_GE(rows.size(), 7u);
    EXPECT_EQ(rows[3].text, c.typeText);
    EXPECT_EQ(rows[5].text, c.change);
    EXPECT_EQ(rows[6].text, c.acknowledgement);
  }
}

TEST_F(UnderIeee8023, UpperLayersListTheirChildren) {
  // There is room for eight handles. used is given in bytes and divided by the handle size to
  // count the children.
  PROTOCOL_HANDLE children[8] = {};
  DWORD used = 0;
  PROTOCOL_HANDLE llc = FindHandle("LLC");
  ASSERT_EQ(Ask(llc, nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, children, sizeof children, &used), PS_SUCCESS);
  std::vector<std::string> names = PathNames(children, used / sizeof(PROTOCOL_HANDLE));
  std::vector<std::string> expected = {"SNAP"};
  // IPX is listed only when its decoder is registered, between SNAP and BPDU.
  if (FindHandle("IPX") != nullptr) expected.push_back("IPX");
  expected.push_back("BPDU");
  EXPECT_EQ(names, expected) << "found children only, in order";

  ASSERT_EQ(Ask(FindHandle("SNAP"), nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, children, sizeof children, &used),
            PS_SUCCESS);
  // SNAP has exactly one child, IP.
  ASSERT_EQ(used, sizeof(PROTOCOL_HANDLE));
  EXPECT_EQ(children[0], FindHandle("IP"));

  ASSERT_EQ(Ask(FindHandle("BPDU"), nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, children, sizeof children, &used),
            PS_SUCCESS);
  // BPDU lists no children.
  EXPECT_EQ(used, 0u);
}

TEST_F(UnderIeee8023, RegisteredWithTheirDescriptions) {
  const std::pair<const char*, const char*> protocols[] = {
      {"ETHERNET", "Ethernet"},
      {"LLC", "Logical Link Control(LLC)"},
      {"SNAP", "Sub-Network Access Protocol(SNAP)"},
      {"BPDU", "Bridge Protocol Data Unit Header"},
  };
  for (const auto& [name, description] : protocols) {
    PROTOCOL_HANDLE handle = FindHandle(name);
    ASSERT_NE(handle, nullptr) << name;
    EXPECT_STREQ(handle->Description, description);
    // Each of the four reports version 1.1. The reserved handlers give 0, and 1 when called with
    // null arguments.
    EXPECT_EQ(handle->MajorVersion, 1);
    EXPECT_EQ(handle->MinorVersion, 1);
    EXPECT_EQ(handle->ReservedHandler1(), 0);
    EXPECT_EQ(handle->ReservedHandler2(nullptr, nullptr, nullptr), 1);
  }
}
