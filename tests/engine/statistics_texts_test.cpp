// The statistics pages' address texts with address book aliases, and the orders of their
// sortable columns.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/address_book.h"
#include "engine/station_address_text.h"
#include "engine/statistics_sort.h"

namespace {

// kRouter has two book entries, "Router" and then "Local Address". kZero and kBroadcast have none
// that name their bytes.
const HardwareAddress kRouter = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const HardwareAddress kUnnamed = {0x02, 0xAB, 0xCD, 0x00, 0x01, 0x0F};
const HardwareAddress kZero = {};
const HardwareAddress kBroadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// inet_addr returns network byte order, the form that the address book entries and the lookups
// use.
Ipv4Address Ip(const char* text) { return inet_addr(text); }

class AddressTexts : public testing::Test {
 protected:
  // Entries are appended in this order, and a lookup takes the first match, so kRouter resolves to
  // "Router" and not "Local Address". The type-7 entries carry no address bytes. The IP entry made
  // from kUnnamed's bytes, and the MAC entry for kRouter, check that a lookup never matches across
  // address types.
  void SetUp() override {
    const BYTE printer[4] = {192, 168, 1, 20};
    AppendAddressBookEntry(MakeNetworkAddress(ZV_ADDRESS_MAC, 7, nullptr, "Any MAC Address", "Any MAC Address"));
    AppendAddressBookEntry(MakeNetworkAddress(ZV_ADDRESS_IP, 7, nullptr, "Any IP Address", "Any IP Address"));
    AppendAddressBookEntry(MakeNetworkAddress(ZV_ADDRESS_IP, 0, kUnnamed.data(), "NotAMac", ""));
    AppendAddressBookEntry(MakeNetworkAddress(ZV_ADDRESS_MAC, 0, kRouter.data(), "Router", ""));
    AppendAddressBookEntry(MakeNetworkAddress(ZV_ADDRESS_MAC, 3, kRouter.data(), "Local Address", ""));
    AppendAddressBookEntry(MakeNetworkAddress(ZV_ADDRESS_IP, 0, printer, "Printer", ""));
  }
  // The address book is shared state, so it is cleared to keep entries from reaching the next
  // test.
  void TearDown() override { ClearAddressBook(); }
};

// A named address shows the alias in parentheses before the colon-separated uppercase hex text.
// Broadcast gets its own fixed text and alias without any book entry.
TEST_F(AddressTexts, HardwareAddressesShowTheFirstMatchingName) {
  const struct {
    HardwareAddress address;
    const char* text;
    std::optional<std::string> alias;
  } cases[] = {
      {kBroadcast, "*BROADCAST", "*BROADCAST"},
      {kRouter, "(Router)00:11:22:33:44:55", "Router"},
      {kUnnamed, "02:AB:CD:00:01:0F", std::nullopt},  // only an IP entry has its first bytes
      {kZero, "00:00:00:00:00:00", std::nullopt},  // the "any" entry names no address
  };
  for (const auto& c : cases) {
    STATION_ADDRESS_TEXT text = HardwareAddressWithAlias(c.address);
    EXPECT_EQ(text.Text, c.text);
    EXPECT_EQ(text.Alias, c.alias) << c.text;
  }
  EXPECT_EQ(PlainHardwareAddressText(kRouter), "00:11:22:33:44:55");
  EXPECT_EQ(PlainHardwareAddressText(kBroadcast), "FF:FF:FF:FF:FF:FF");
}

TEST_F(AddressTexts, IpAddressesShowTheirNameBeforeTheDottedText) {
  STATION_ADDRESS_TEXT named = IpAddressWithAlias(Ip("192.168.1.20"));
  EXPECT_EQ(named.Text, "(Printer)192.168.1.20");
  EXPECT_EQ(named.Alias, "Printer");
  STATION_ADDRESS_TEXT plain = IpAddressWithAlias(Ip("0.17.34.51"));  // the first bytes of "Router"
  EXPECT_EQ(plain.Text, "0.17.34.51");
  EXPECT_EQ(plain.Alias, std::nullopt);
  EXPECT_EQ(IpAddressWithAlias(Ip("0.0.0.0")).Alias, std::nullopt);
  EXPECT_EQ(PlainIpAddressText(Ip("192.168.1.20")), "192.168.1.20");
}

// The key reads bytes 4 and 5 as a signed 16-bit value, low byte first, and then bytes 0 to 3 as
// an unsigned 32-bit value, low byte first. So 00 80 (-32768) sorts before FF FF (-1). When the
// last two bytes are both zero, 1 < 256 < 0x80000000 decides.
TEST(StatisticsSort, HardwareAddressesOrderByTheirLastTwoBytesSignedThenTheFirstFour) {
  const HardwareAddress inOrder[] = {
      {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80},  // 0x8000: the lowest signed value
      {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF},  // -1
      {0x01, 0x00, 0x00, 0x00, 0x00, 0x00},  // 0, then 1
      {0x00, 0x01, 0x00, 0x00, 0x00, 0x00},  // 0, then 256
      {0x00, 0x00, 0x00, 0x80, 0x00, 0x00},  // 0, then 0x80000000, unsigned
      {0x00, 0x00, 0x00, 0x00, 0x01, 0x00},  // 1
      {0x00, 0x00, 0x00, 0x00, 0xFF, 0x7F},  // 0x7FFF
  };
  for (size_t i = 0; i + 1 < std::size(inOrder); ++i) {
    EXPECT_LT(HardwareAddressSortKey(inOrder[i]), HardwareAddressSortKey(inOrder[i + 1])) << i;
  }
}

// Numeric order compares the addresses as host-order numbers. That puts 9.x before 10.x, which a
// text comparison would reverse.
TEST(StatisticsSort, IpAddressesOrderByNumericValue) {
  std::vector<IP_STATISTICS_ITEM> items(4);
  const char* addresses[] = {"10.0.0.2", "9.0.0.3", "10.0.0.1", "9.0.0.1"};
  for (size_t i = 0; i < items.size(); ++i) items[i].Address = Ip(addresses[i]);
  std::sort(items.begin(), items.end(), [](const IP_STATISTICS_ITEM& a, const IP_STATISTICS_ITEM& b) {
    return CompareStations(a, b, StationColumn::Address) < 0;
  });
  std::vector<std::string> sorted;
  for (const IP_STATISTICS_ITEM& item : items) sorted.push_back(PlainIpAddressText(item.Address));
  EXPECT_EQ(sorted, (std::vector<std::string>{"9.0.0.1", "9.0.0.3", "10.0.0.1", "10.0.0.2"}));
}

// Counts are compared at their full 64-bit width, so 5,000,000,000 beats 4,000,000,000. Equal
// counts compare as 0.
TEST(StatisticsSort, CountColumnsCompareTheirFullValues) {
  MAC_STATISTICS_ITEM a;
  MAC_STATISTICS_ITEM b;
  a.BytesSent = 5000000000ull;  // beyond 32 bits
  b.BytesSent = 4000000000ull;
  a.PacketsReceived = 1;
  b.PacketsReceived = 2;
  EXPECT_GT(CompareStations(a, b, StationColumn::BytesSent), 0);
  EXPECT_LT(CompareStations(a, b, StationColumn::PacketsReceived), 0);
  EXPECT_EQ(CompareStations(a, b, StationColumn::PacketsSent), 0);

  // first has a (0x0F01) as Station1, and second has b (0x5544), so first sorts lower by Station1
  // and higher by Station2. Bytes2To1 is set only on first. The Gap column compares equal because
  // nothing differs in it.
  MAC_RELATION_ITEM first;
  MAC_RELATION_ITEM second;
  first.Station1 = second.Station2 = &a;
  first.Station2 = second.Station1 = &b;
  a.Address = kUnnamed;  // ends 01:0F: 0x0F01
  b.Address = kRouter;   // ends 44:55: 0x5544
  first.Bytes2To1 = 7;
  EXPECT_LT(CompareRelations(first, second, RelationColumn::Station1), 0);
  EXPECT_GT(CompareRelations(first, second, RelationColumn::Station2), 0);
  EXPECT_GT(CompareRelations(first, second, RelationColumn::Bytes2To1), 0);
  EXPECT_EQ(CompareRelations(first, second, RelationColumn::Gap), 0);
}

// By the expectations, the second aggregate field is compared as Bytes (10 < 20) and the third as
// Packets (1 = 1). Names compare as text, so "IP" sorts after "ETHERNET".
TEST(StatisticsSort, ProtocolNamesCompareAsText) {
  PROTOCOL_ANALYST_CHARACTERISTICS ip{};
  PROTOCOL_ANALYST_CHARACTERISTICS ethernet{};
  std::strcpy(ip.ProtocolName, "IP");
  std::strcpy(ethernet.ProtocolName, "ETHERNET");
  ZV_PROTOCOL_STATISTICS a{&ip, 10, 1, -1, 0, 0, 0};
  ZV_PROTOCOL_STATISTICS b{&ethernet, 20, 1, -1, 0, 0, 0};
  EXPECT_GT(CompareProtocols(a, b, ProtocolColumn::Name), 0);
  EXPECT_LT(CompareProtocols(a, b, ProtocolColumn::Bytes), 0);
  EXPECT_EQ(CompareProtocols(a, b, ProtocolColumn::Packets), 0);
}

}  // namespace
