// The address book: start-up order, the file format with its checksum, and lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/addressbook/address_book.h"
#include "engine/core/engine_state.h"
#include "engine/startup/engine_startup.h"
#include "platform/network_info.h"
#include "tests/support/test_files.h"

namespace {

// Fixed address bytes shared by the tests; the lookup test also expects kIpA to resolve to the
// local IP entry.
const BYTE kMacA[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const BYTE kIpA[4] = {192, 168, 1, 20};

// Two user entries in file order: a MAC entry with flags 0 and an IP entry with flags 2. The save
// test expects both to reach the file.
std::vector<ZV_NETWORK_ADDRESS> TwoUserEntries() {
  return {MakeNetworkAddress(ZV_ADDRESS_MAC, 0, kMacA, "Router", "The router"),
          MakeNetworkAddress(ZV_ADDRESS_IP, 2, kIpA, "Printer", "Read-only printer")};
}

// Every file the engine reads or writes in these tests lives under the test scratch directory.
std::string DataDirectory() { return zv::test::ScratchDirectory() + "/data/zelvoran"; }

// Creates the directory first because the file is written straight into it; AddrBox.dat is the
// name start-up reads.
void WriteAddressBookFile(const std::vector<BYTE>& bytes) {
  std::filesystem::create_directories(DataDirectory());
  zv::test::WriteBytes(DataDirectory() + "/AddrBox.dat", bytes);
}

}  // namespace

// Expected order after PsInitialize: one entry per local IPv4 address, then Any IP, then Any MAC,
// then the file's entries in file order. With two file entries the book holds the local count plus
// 4.
TEST(AddressBookStartup, SystemEntriesComeBeforeTheFileEntries) {
  WriteAddressBookFile(EncodeAddressBookFile(TwoUserEntries()));
  ASSERT_EQ(PsInitialize(), PS_SUCCESS);

  std::vector<uint32_t> local = zv::platform::LocalIPv4Addresses();
  const std::vector<ZV_NETWORK_ADDRESS>& book = AddressBook();
  ASSERT_EQ(book.size(), local.size() + 4);
  for (size_t i = 0; i < local.size(); ++i) {
    const ZV_NETWORK_ADDRESS& entry = book[i];
    EXPECT_STREQ(entry.Name, "Local IP Address");
    EXPECT_STREQ(entry.AddressDescription, "Local IP Address");
    // The unary + promotes the byte-sized field, so a failure prints a number rather than a
    // character.
    EXPECT_EQ(+entry.Flags, 3u);
    // Local addresses appear in reverse: entry i holds local[size-1-i]. With local addresses X, Y,
    // Z the book starts Z, Y, X.
    EXPECT_EQ(std::memcmp(entry.Address, &local[local.size() - 1 - i], 4), 0) << "last address first";
  }
  const ZV_NETWORK_ADDRESS& anyIp = book[local.size()];
  const ZV_NETWORK_ADDRESS& anyMac = book[local.size() + 1];
  EXPECT_STREQ(anyIp.Name, "Any IP Address");
  EXPECT_EQ(+anyIp.AddressType, ZV_ADDRESS_IP);
  EXPECT_EQ(+anyIp.Flags, 7u);
  EXPECT_STREQ(anyMac.Name, "Any MAC Address");
  EXPECT_EQ(+anyMac.AddressType, ZV_ADDRESS_MAC);
  EXPECT_STREQ(book[local.size() + 2].Name, "Router");
  EXPECT_STREQ(book[local.size() + 3].Name, "Printer");
}

// Having no file is not an error: start-up still succeeds, and only the local entries and the two
// any entries exist.
TEST(AddressBookStartup, NoFileGivesOnlySystemEntries) {
  ASSERT_EQ(PsInitialize(), PS_SUCCESS);
  EXPECT_EQ(AddressBook().size(), zv::platform::LocalIPv4Addresses().size() + 2);
}

// The book is built as the engine holds it, with system entries ahead of user ones, and
// ReplaceAddressBook writes it to disk. Only the two entries with flags 0 and 2 reach the file.
TEST(AddressBookFile, SavesOnlyUserEntries) {
  std::vector<ZV_NETWORK_ADDRESS> book = TwoUserEntries();
  book.insert(book.begin(), MakeNetworkAddress(ZV_ADDRESS_MAC, 7, nullptr, "Any MAC Address", "Any MAC Address"));
  book.insert(book.begin(), MakeNetworkAddress(ZV_ADDRESS_IP, 7, nullptr, "Any IP Address", "Any IP Address"));
  book.insert(book.begin(), MakeNetworkAddress(ZV_ADDRESS_IP, 3, kIpA, "Local IP Address", "Local IP Address"));
  ASSERT_EQ(PsInitialize(), PS_SUCCESS);
  ASSERT_EQ(ReplaceAddressBook(book), PS_SUCCESS);

  std::vector<BYTE> bytes = zv::test::ReadBytes(DataDirectory() + "/AddrBox.dat");
  // The header as checked here has version 1 at byte 0, revision 5 at byte 2, the magic text at
  // bytes 4–7, zero bytes 12–31 and the record count 2 at byte 32.
  ASSERT_EQ(bytes.size(), 418u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[2], 5);
  EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 8), "G_AD");
  EXPECT_EQ(bytes[32], 2);
  for (int i = 12; i < 32; ++i) EXPECT_EQ(bytes[i], 0) << i;

  std::vector<ZV_NETWORK_ADDRESS> read;
  ASSERT_TRUE(DecodeAddressBookFile(bytes, read));
  ASSERT_EQ(read.size(), 2u);
  // Decoded records are compared byte for byte with the saved ones, including unused text bytes
  // and padding.
  EXPECT_EQ(std::memcmp(&read[0], &book[3], sizeof read[0]), 0);
  EXPECT_EQ(std::memcmp(&read[1], &book[4], sizeof read[1]), 0);
}

// Each case changes one byte of a valid file, and the table pins which parts are checked. Bytes
// 12–31 may hold anything, and revision 0 is still accepted. The magic, the version, a revision
// above 5, the count, record bytes, the final byte and the checksum at byte 8 all cause refusal.
TEST(AddressBookFile, DamagedOrForeignFilesAreRefused) {
  const std::vector<BYTE> good = EncodeAddressBookFile(TwoUserEntries());
  struct Case {
    const char* what;
    size_t offset;
    BYTE value;
    bool accepted;
  } cases[] = {
      {"wrong magic", 4, 'X', false},
      {"version 2", 0, 2, false},
      {"revision 6", 2, 6, false},
      {"revision 0", 2, 0, true},
      {"byte 12 changed", 12, 0x5A, true},
      {"byte 31 changed", 31, 0xFF, true},
      {"count changed", 32, 1, false},
      {"record byte changed", 40, 0x77, false},
      {"last byte changed", good.size() - 1, 0x01, false},
      {"checksum changed", 8, 0x00, false},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> bytes = good;
    // If the case's value already equals the byte, value+1 is written instead, so every case
    // really alters the file. For example, a checksum byte that is already 0 becomes 1.
    bytes[c.offset] = c.value == bytes[c.offset] ? static_cast<BYTE>(c.value + 1) : c.value;
    std::vector<ZV_NETWORK_ADDRESS> entries;
    EXPECT_EQ(DecodeAddressBookFile(bytes, entries), c.accepted) << c.what;
  }
}

// Sizes 0 and 31 end inside the header, 35 drops the count's last byte, and size-1 loses the final
// record byte. Each must be refused rather than read past its end.
TEST(AddressBookFile, TruncatedAndOversizedCountsAreRefused) {
  const std::vector<BYTE> good = EncodeAddressBookFile(TwoUserEntries());
  std::vector<ZV_NETWORK_ADDRESS> entries;
  for (size_t size : {size_t{0}, size_t{31}, size_t{35}, good.size() - 1}) {
    std::vector<BYTE> bytes(good.begin(), good.begin() + static_cast<long>(size));
    EXPECT_FALSE(DecodeAddressBookFile(bytes, entries)) << size;
  }
  std::vector<BYTE> huge = good;
  huge[35] = 0xFF;  // count near 4 billion: refused without allocating
  EXPECT_FALSE(DecodeAddressBookFile(huge, entries));
}

// Flipping every bit of byte 100 damages a record. Start-up then falls back to the system entries
// and leaves the file exactly as it was.
TEST(AddressBookFile, DamagedFileAtStartupLeavesOnlySystemEntries) {
  std::vector<BYTE> bytes = EncodeAddressBookFile(TwoUserEntries());
  bytes[100] ^= 0xFF;
  WriteAddressBookFile(bytes);
  ASSERT_EQ(PsInitialize(), PS_SUCCESS);
  EXPECT_EQ(AddressBook().size(), zv::platform::LocalIPv4Addresses().size() + 2);
  EXPECT_EQ(zv::test::ReadBytes(DataDirectory() + "/AddrBox.dat"), bytes) << "the damaged file is not touched";
}

// A directory with the file's name counts as no file at start-up, but a direct LoadAddressBook on
// it returns PS_FAILURE.
TEST(AddressBookFile, ADirectoryInPlaceOfTheFileIsTreatedAsNoFile) {
  std::filesystem::create_directories(DataDirectory() + "/AddrBox.dat");
  ASSERT_EQ(PsInitialize(), PS_SUCCESS);
  EXPECT_EQ(AddressBook().size(), zv::platform::LocalIPv4Addresses().size() + 2);
  EXPECT_EQ(LoadAddressBook("AddrBox.dat", ""), PS_FAILURE);
}

// Texts with no terminating NUL in their fields still encode. Decoding terminates each text inside
// its field, leaving 63 name characters and 104 description characters.
TEST(AddressBookFile, UnterminatedNamesAreCutInsideTheirFields) {
  std::vector<ZV_NETWORK_ADDRESS> book = TwoUserEntries();
  std::memset(book[0].Name, 'N', sizeof book[0].Name);
  std::memset(book[0].AddressDescription, 'D', sizeof book[0].AddressDescription);
  std::vector<ZV_NETWORK_ADDRESS> read;
  ASSERT_TRUE(DecodeAddressBookFile(EncodeAddressBookFile(book), read));
  EXPECT_EQ(std::strlen(read[0].Name), 63u);
  EXPECT_EQ(std::strlen(read[0].AddressDescription), 104u);
}

// Saving into a directory that does not exist returns PS_FAILURE; the directory is not created.
TEST(AddressBookFile, SaveIntoMissingDirectoryFails) {
  ASSERT_EQ(PsInitialize(), PS_SUCCESS);
  EXPECT_EQ(SaveAddressBook("AddrBox.dat", zv::test::ScratchPath("no/such/dir")), PS_FAILURE);
}

// Lookup passes over the any entries (flags 7) and returns the name of the first entry of the same
// type with equal address bytes. Here the local entry ahead of Shadowed wins.
TEST(AddressBookLookup, FirstNonAnyEntryOfTheTypeWins) {
  ASSERT_EQ(PsInitialize(), PS_SUCCESS);
  const BYTE zero[6] = {};
  // A MAC entry whose first four bytes equal kIpA.
  const BYTE kMacWithIpBytes[6] = {192, 168, 1, 20, 0, 0};
  std::vector<ZV_NETWORK_ADDRESS> book = {
      MakeNetworkAddress(ZV_ADDRESS_IP, 7, nullptr, "Any IP Address", "Any IP Address"),
      MakeNetworkAddress(ZV_ADDRESS_MAC, 7, nullptr, "Any MAC Address", "Any MAC Address"),
      MakeNetworkAddress(ZV_ADDRESS_IP, 3, kIpA, "Local IP Address", "Local IP Address"),
      MakeNetworkAddress(ZV_ADDRESS_IP, 0, kIpA, "Shadowed", ""),
      MakeNetworkAddress(ZV_ADDRESS_MAC, 0, kMacWithIpBytes, "Mac with ip bytes", ""),
  };
  ReplaceAddressBook(book);
  EXPECT_STREQ(FindAddressName(ZV_ADDRESS_IP, kIpA), "Local IP Address");
  EXPECT_EQ(FindAddressName(ZV_ADDRESS_IP, zero), nullptr) << "any entries never name an address";
  EXPECT_EQ(FindAddressName(ZV_ADDRESS_MAC, zero), nullptr);
  // kMacA has no entry yet, since the only MAC user entry holds other bytes.
  EXPECT_EQ(FindAddressName(ZV_ADDRESS_MAC, kMacA), nullptr);

  // Appended entries are searched too: once a local MAC entry for kMacA is added at the end, the
  // lookup returns its name.
  AppendAddressBookEntry(MakeNetworkAddress(ZV_ADDRESS_MAC, 3, kMacA, "Local Address", "eth0"));
  EXPECT_STREQ(FindAddressName(ZV_ADDRESS_MAC, kMacA), "Local Address");
}

// MAC text is six upper-case hex pairs joined by colons, and IP text is dotted decimal. Flags 4
// and 7 both give the any text whatever the bytes hold, and ZV_ADDRESS_NONE gives an empty string.
TEST(AddressBookFormat, AddressTexts) {
  const BYTE mac[6] = {0x00, 0x0A, 0xBC, 0xDE, 0xF0, 0xFF};
  const BYTE ip[4] = {10, 0, 255, 1};
  EXPECT_EQ(FormatAddress(MakeNetworkAddress(ZV_ADDRESS_MAC, 0, mac, "", "")), "00:0A:BC:DE:F0:FF");
  EXPECT_EQ(FormatAddress(MakeNetworkAddress(ZV_ADDRESS_IP, 0, ip, "", "")), "10.0.255.1");
  EXPECT_EQ(FormatAddress(MakeNetworkAddress(ZV_ADDRESS_MAC, 4, mac, "", "")), "Any MAC Address");
  EXPECT_EQ(FormatAddress(MakeNetworkAddress(ZV_ADDRESS_IP, 7, ip, "", "")), "Any IP Address");
  EXPECT_EQ(FormatAddress(MakeNetworkAddress(ZV_ADDRESS_NONE, 0, ip, "", "")), "");
}

// The name field keeps at most 63 bytes. 62 'a' plus the two-byte character would end
// mid-character, so the whole character is dropped and 62 bytes remain; the description stops at
// 104 bytes.
TEST(AddressBookFormat, LongTextsAreCutAtTheFieldAndACharacterBoundary) {
  std::string name(62, 'a');
  name += "\xC3\xA9";  // a two-byte character that would straddle the end of the field
  ZV_NETWORK_ADDRESS entry = MakeNetworkAddress(ZV_ADDRESS_IP, 0, kIpA, name, std::string(200, 'd'));
  EXPECT_EQ(std::strlen(entry.Name), 62u);
  EXPECT_EQ(std::strlen(entry.AddressDescription), 104u);
}
