// The statistics pages' address texts with address book aliases, and the orders of their
// sortable columns.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/addressbook/address_book.h"
#include "engine/statistics/station_address_text.h"
#include "engine/statistics/statistics_sort.h"

namespace {

const HardwareAddress kRouter = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const HardwareAddress kUnnamed = {0x02, 0xAB, 0xCD, 0x00, 0x01, 0x0F};
const HardwareAddress kZero = {};
const HardwareAddress kBroadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// inet_addr gives the address in network byte order.
Ipv4Address Ip(const char* text) { return inet_addr(text); }

class AddressTexts : public testing::Test {
 protected:
  void SetUp() override {
    const BYTE printer[4] = {192, 168, 1, 20};
    // The book holds two "any" entries without an address bytes pointer, an IP entry whose bytes
    // start with kUnnamed's bytes, two MAC entries for kRouter (Router first), and the printer's
    // IP.
    AppendAddressBookEntry(MakeNetworkAddress(ZV_ADDRESS_MAC, 7, nullptr, "Any MAC Address", "Any MAC Address"));
    AppendAddressBookEntry(MakeNetworkAddress(ZV_ADDRESS_IP, 7, nullptr, "Any IP Address", "Any IP Address"));
    AppendAddressBookEntry(MakeNetworkAddress(ZV_ADDRESS_IP, 0, kUnnamed.data(), "NotAMac", ""));
    AppendAddressBookEntry(MakeNetworkAddress(ZV_ADDRESS_MAC, 0, kRouter.data(), "Router", ""));
    AppendAddressBookEntry(MakeNetworkAddress(ZV_ADDRESS_MAC, 3, kRouter.data(), "Local Address", ""));
    AppendAddressBookEntry(MakeNetworkAddress(ZV_ADDRESS_IP, 0, printer, "Printer", ""));
  }
  // Clearing the book keeps one test's entries from reaching the next.
  void TearDown() override { ClearAddressBook(); }
};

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
  // The plain texts never show a name, so broadcast prints as its digits.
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
  // The "Any IP Address" entry does not name 0.0.0.0.
  EXPECT_EQ(IpAddressWithAlias(Ip("0.0.0.0")).Alias, std::nullopt);
  EXPECT_EQ(PlainIpAddressText(Ip("192.168.1.20")), "192.168.1.20");
}

// The last two bytes are read low byte first as a signed 16-bit value. Ties are broken by the
// first four bytes, read low byte first as unsigned 32 bits, so 00 80 gives -32768 and 00 00 00 80
// gives 0x80000000.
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

TEST(StatisticsSort, IpAddressesOrderByNumericValue) {
  std::vector<Ipv4Address> addresses = {Ip("10.0.0.2"), Ip("9.0.0.3"), Ip("10.0.0.1"), Ip("9.0.0.1")};
  std::sort(addresses.begin(), addresses.end(),
            [](Ipv4Address a, Ipv4Address b) { return IpAddressSortKey(a) < IpAddressSortKey(b); });
  std::vector<std::string> sorted;
  for (Ipv4Address address : addresses) sorted.push_back(PlainIpAddressText(address));
  EXPECT_EQ(sorted, (std::vector<std::string>{"9.0.0.1", "9.0.0.3", "10.0.0.1", "10.0.0.2"}));
}

}  // namespace
