// The factory profile, read back as a file: its bytes, and what loading it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/dissection/protocol_registry.h"
#include "engine/io/byte_stream.h"
#include "engine/io/file_checksum.h"
#include "engine/profiles/factory_profile.h"
#include "engine/profiles/filter_tables.h"
#include "engine/profiles/profile_file.h"
#include "engine/profiles/profile_name.h"
#include "engine/profiles/protocol_enable.h"
#include "engine/profiles/rule_tree.h"
#include "tests/engine/profiles/protocol_fixture.h"

namespace zv::test {
namespace {

// Reads one DWORD at a byte offset of the file; a seek or read past the end fails the expectation
// and yields 0.
DWORD Dword(const std::vector<BYTE>& file, size_t offset) {
  DWORD value = 0;
  ByteReader reader(file.data(), file.size());
  EXPECT_TRUE(reader.Seek(offset) && reader.ReadDword(&value)) << offset;
  return value;
}

// The protocol section's order: tree records refer to protocols by index into this list, and the
// number is the TextColor each one is stored with.
const std::pair<const char*, DWORD> kExpectedProtocols[] = {
    {"ETHERNET", 0x008000}, {"LLC", 0},        {"SNAP", 0},         {"BPDU", 0},         {"PPPoE SS", 0},
    {"PPPoE DS", 0},        {"LCP", 0},        {"PAP", 0},          {"IPCP", 0},         {"IP", 0x800000},
    {"TCP", 0x800080},      {"UDP", 0x008080}, {"ICMP", 0xFF0000},  {"IGMP", 0xFF0000},  {"ARP", 0x0000FF},
    {"RARP", 0x0000FF},     {"DNS", 0},        {"HTTP", 0xFF00FF},  {"FTP", 0xFF00FF},   {"FTP-DATA", 0xFF00FF},
    {"IPX", 0},
};

// The IP branch with its children, repeated under each parent that carries IP: 10 paths.
std::vector<std::string> IpSubtree(const std::string& prefix) {
  std::string ip = prefix + "/IP";
  return {ip,
          ip + "/TCP",
          ip + "/TCP/HTTP",
          ip + "/TCP/FTP",
          ip + "/TCP/FTP-DATA",
          ip + "/UDP",
          ip + "/UDP/HTTP",
          ip + "/UDP/DNS",
          ip + "/ICMP",
          ip + "/IGMP"};
}

// Pre-order paths of the tree section: 1 + 10 + 4 + 10 + 5 + 10 + 6 = 46 records.
std::vector<std::string> ExpectedTree() {
  std::vector<std::string> tree = {"ETHERNET"};
  auto append = [&tree](const std::vector<std::string>& more) { tree.insert(tree.end(), more.begin(), more.end()); };
  append(IpSubtree("ETHERNET"));
  append({"ETHERNET/PPPoE SS", "ETHERNET/PPPoE SS/LCP", "ETHERNET/PPPoE SS/PAP", "ETHERNET/PPPoE SS/IPCP"});
  append(IpSubtree("ETHERNET/PPPoE SS"));
  append({"ETHERNET/PPPoE DS", "ETHERNET/ARP", "ETHERNET/RARP", "ETHERNET/LLC", "ETHERNET/LLC/SNAP"});
  append(IpSubtree("ETHERNET/LLC/SNAP"));
  append({"ETHERNET/LLC/IPX", "ETHERNET/LLC/BPDU", "ETHERNET/LCP", "ETHERNET/PAP", "ETHERNET/IPCP", "ETHERNET/IPX"});
  return tree;
}

TEST(FactoryProfile, HeaderAndChecksum) {
  const std::vector<BYTE>& file = FactoryProfile();
  ASSERT_EQ(file.size(), 4090u);
  EXPECT_EQ(file[0] | file[1] << 8, 1);  // version
  EXPECT_EQ(file[2] | file[3] << 8, 4);  // revision
  EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 8), "G_ZV");
  std::vector<BYTE> zeroed = file;
  std::memset(zeroed.data(), 0, 12);
  // The checksum at offset 8 covers the whole file with its first 12 bytes, the checksum included,
  // set to zero.
  EXPECT_EQ(Dword(file, 8), FileChecksum(zeroed.data(), zeroed.size()));
  const DWORD expectedHeader[] = {64, 64, 1186, 4074, 4082, 0, 0};  // size, sections, rules, name
  // Seven DWORDs from offset 12 follow the section layout the other tests walk: protocols start at
  // 64, the tree at 1186, the filter sections at 4074 and 4082, and the file ends at 4090.
  for (size_t i = 0; i < std::size(expectedHeader); ++i) EXPECT_EQ(Dword(file, 12 + 4 * i), expectedHeader[i]) << i;
  for (size_t i = 40; i < 64; ++i) EXPECT_EQ(file[i], 0) << i;
}

TEST(FactoryProfile, ProtocolSectionListsTheProtocolsWithTheirColours) {
  const std::vector<BYTE>& file = FactoryProfile();
  ByteReader reader(file.data(), file.size());
  reader.Seek(64);
  DWORD count = 0;
  reader.ReadDword(&count);
  ASSERT_EQ(count, std::size(kExpectedProtocols));
  for (const auto& [name, colour] : kExpectedProtocols) {
    DWORD nameLength = 0;
    ASSERT_TRUE(reader.ReadDword(&nameLength));
    // Each name length counts the terminating zero, and the name is followed by an attribute block
    // that is all zero apart from TextColor.
    ASSERT_EQ(nameLength, std::strlen(name) + 1);
    const BYTE* stored = reader.Take(nameLength);
    EXPECT_EQ(std::memcmp(stored, name, nameLength), 0) << name;
    ZV_PROTOCOL_ATTRIBUTE expected{};
    expected.TextColor = colour;
    const BYTE* block = reader.Take(sizeof expected);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, &expected, sizeof expected), 0) << name;
  }
  // 21 protocols end exactly where the tree section starts.
  EXPECT_EQ(reader.Position(), 1186u);
}

TEST(FactoryProfile, TreeSectionHoldsFortySixZeroRecordsInPreOrder) {
  const std::vector<BYTE>& file = FactoryProfile();
  ByteReader reader(file.data(), file.size());
  reader.Seek(1186);
  std::vector<std::string> paths;
  // Each record is a count n, then n protocol indices forming a path, then a zero attribute block;
  // a count of 0 ends the section.
  for (DWORD n = 0; reader.ReadDword(&n) && n != 0;) {
    std::string path;
    for (DWORD i = 0; i < n; ++i) {
      DWORD index = 0;
      ASSERT_TRUE(reader.ReadDword(&index));
      ASSERT_LT(index, std::size(kExpectedProtocols));
      if (i != 0) path += '/';
      path += kExpectedProtocols[index].first;
    }
    const BYTE* block = reader.Take(sizeof(ZV_PROTOCOL_ATTRIBUTE));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(std::all_of(block, block + sizeof(ZV_PROTOCOL_ATTRIBUTE), [](BYTE b) { return b == 0; })) << path;
    paths.push_back(path);
  }
  EXPECT_EQ(paths, ExpectedTree());
  EXPECT_EQ(reader.Position(), 4074u);
  // Both filter sections: no entries, switch off; then the file ends.
  for (DWORD offset : {4074u, 4078u, 4082u, 4086u}) EXPECT_EQ(Dword(file, offset), 0u) << offset;
}

// The engine state is first changed on purpose: a filter table with two entries, filters switched
// on, a DNS colour, a disabled node and a rule tree. Loading the factory profile must undo each
// change.
TEST(FactoryProfile, LoadsAsTheDefaultSettingsAndListsWithoutName) {
  StartEngineWithProtocols(DeliveredProtocolTraits());
  FilterState("ETHERNET").table.resize(2);
  FilterState("ETHERNET").enabled = 1;
  FilterState("IP").enabled = 1;
  ProtocolRecord(Protocol("DNS"))->Attributes.TextColor = 0x111111;
  PsGetProtocolTree()->FirstChild->Attributes.Disabled = 1;
  InstallRuleTree(NewRuleNode());

  ASSERT_EQ(LoadProfileBytes(FactoryProfile()), PS_SUCCESS);
  for (const auto& [name, colour] : kExpectedProtocols) {
    PROTOCOL_HANDLE protocol = nullptr;
    if (PsFindProtocol(&protocol, name) != PS_SUCCESS) continue;  // ARP, RARP, HTTP, FTP, FTP-DATA, IPX
    EXPECT_EQ(DWORD{ProtocolRecord(protocol)->Attributes.TextColor}, colour) << name;
  }
  // A registered protocol missing from the profile's list has its colour set back to 0.
  EXPECT_EQ(DWORD{ProtocolRecord(Protocol("WINS"))->Attributes.TextColor}, 0u) << "not listed: cleared";
  ForEachProtocolNode(PsGetProtocolTree(), [](ZV_PROTOCOL_NODE* node) { EXPECT_EQ(node->Attributes.Disabled, 0); });
  EXPECT_TRUE(FilterState("ETHERNET").table.empty());
  EXPECT_EQ(FilterState("ETHERNET").enabled, 0u);
  EXPECT_EQ(FilterState("IP").enabled, 0u);
  EXPECT_EQ(GetRuleTree(), nullptr);
  std::string name;
  // The factory profile carries no name of its own, and reading the name gives "no name".
  EXPECT_EQ(GetProfileNameBlock(FactoryProfile(), &name), PS_SUCCESS);
  EXPECT_EQ(name, "no name");
}

}  // namespace
}  // namespace zv::test
