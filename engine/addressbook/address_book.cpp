/*
 * Keeps the address book in one process-wide vector and moves it to and from a binary file. The
 * file has a 32-byte header with the version word at 0, the revision word at 2, four magic bytes
 * at 4 and a checksum at 8, then a 4-byte entry count at 32, then each entry as a raw copy of its
 * ZV_NETWORK_ADDRESS bytes; every integer is little-endian. LoadAddressBook replaces the vector
 * only when the whole file checks out. AddSystemAddresses puts generated entries in front, and
 * saving leaves out each entry flagged ZV_ADDRESS_SYSTEM. Lookups walk the vector in order, so the
 * first matching entry gives the name.
 */
#include "engine/addressbook/address_book.h"

#include <cstdio>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/io/file_checksum.h"
#include "engine/io/file_reader.h"
#include "platform/network_info.h"
#include "platform/file_replacement.h"
#include "platform/program_files.h"
#include "sdk/text_copy.h"

namespace {

constexpr WORD kFileVersion = 1;
constexpr WORD kFileRevision = 5;
constexpr char kFileMagic[4] = {'G', '_', 'A', 'D'};
constexpr size_t kHeaderSize = 32;
constexpr size_t kCountSize = 4;

// Created on first use and shared by every function below.
std::vector<ZV_NETWORK_ADDRESS>& Book() {
  static std::vector<ZV_NETWORK_ADDRESS> book;
  return book;
}

// An empty directory falls back to MainPath().
std::string FilePath(const std::string& fileName, const std::string& directory) {
  return zv::platform::JoinPath(directory.empty() ? MainPath() : directory, fileName);
}

uint16_t ReadWord(const std::vector<BYTE>& bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

uint32_t ReadDword(const std::vector<BYTE>& bytes, size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

void PutDword(std::vector<BYTE>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

// Entries flagged ZV_ADDRESS_ANY never match; MAC addresses compare 6 bytes and every other type
// 4.
bool MatchesAddress(const ZV_NETWORK_ADDRESS& entry, DWORD type, const BYTE* address) {
  if (entry.AddressType != type || (entry.Flags & ZV_ADDRESS_ANY) != 0) return false;
  size_t length = type == ZV_ADDRESS_MAC ? 6 : 4;
  return std::memcmp(entry.Address, address, length) == 0;
}

}  // namespace

ZV_NETWORK_ADDRESS MakeNetworkAddress(DWORD type, DWORD flags, const BYTE* address,
                                      const std::string& name, const std::string& description) {
  ZV_NETWORK_ADDRESS entry{};
  entry.AddressType = type;
  entry.Flags = flags;
  // A null address leaves the address bytes zero, as for the any entries made by
  // AddSystemAddresses.
  if (address != nullptr) std::memcpy(entry.Address, address, type == ZV_ADDRESS_MAC ? 6 : 4);
  CopyTextField(entry.Name, name);
  CopyTextField(entry.AddressDescription, description);
  return entry;
}

std::vector<BYTE> EncodeAddressBookFile(const std::vector<ZV_NETWORK_ADDRESS>& book) {
  // Only the low bytes of version and revision are set; the high bytes stay 0, so the words read
  // back as 1 and 5.
  std::vector<BYTE> bytes(kHeaderSize + kCountSize, 0);
  bytes[0] = kFileVersion & 0xFF;
  bytes[2] = kFileRevision & 0xFF;
  std::memcpy(&bytes[4], kFileMagic, sizeof kFileMagic);
  uint32_t count = 0;
  for (const ZV_NETWORK_ADDRESS& entry : book) {
    if ((entry.Flags & ZV_ADDRESS_SYSTEM) != 0) continue;
    const auto* raw = reinterpret_cast<const BYTE*>(&entry);
    bytes.insert(bytes.end(), raw, raw + sizeof entry);
    ++count;
  }
  // The count is written before the checksum because the checksum covers every byte from offset 32
  // on, count included; two entries checksum 4 + 2 * sizeof(ZV_NETWORK_ADDRESS) bytes.
  PutDword(bytes, kHeaderSize, count);
  PutDword(bytes, 8, FileChecksum(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize));
  return bytes;
}

bool DecodeAddressBookFile(const std::vector<BYTE>& bytes, std::vector<ZV_NETWORK_ADDRESS>& entries) {
  if (bytes.size() < kHeaderSize + kCountSize) return false;
  if (std::memcmp(&bytes[4], kFileMagic, sizeof kFileMagic) != 0) return false;
  // The version must be exactly 1; any revision up to 5 is accepted.
  if (ReadWord(bytes, 0) != kFileVersion || ReadWord(bytes, 2) > kFileRevision) return false;
  // Widened to 64 bits so count times the entry size cannot wrap before it is compared with the
  // file size; bytes past the last entry are ignored, by the checksum too.
  uint64_t count = ReadDword(bytes, kHeaderSize);
  uint64_t needed = kHeaderSize + kCountSize + count * sizeof(ZV_NETWORK_ADDRESS);
  if (bytes.size() < needed) return false;
  if (FileChecksum(bytes.data() + kHeaderSize, needed - kHeaderSize) != ReadDword(bytes, 8)) return false;
  entries.resize(count);
  std::memcpy(entries.data(), bytes.data() + kHeaderSize + kCountSize, count * sizeof(ZV_NETWORK_ADDRESS));
  // Forcing a terminator into each text field's last byte keeps later C-string reads inside the
  // field whatever the file held.
  for (ZV_NETWORK_ADDRESS& entry : entries) {
    entry.Name[sizeof entry.Name - 1] = '\0';
    entry.AddressDescription[sizeof entry.AddressDescription - 1] = '\0';
  }
  return true;
}

int LoadAddressBook(const std::string& fileName, const std::string& directory) {
  std::vector<BYTE> bytes;
  std::vector<ZV_NETWORK_ADDRESS> entries;
  if (!ReadWholeFile(FilePath(fileName, directory), &bytes) || !DecodeAddressBookFile(bytes, entries)) {
    return PS_FAILURE;
  }
  // The book changes only here, after a full decode; system entries are not added, so a caller
  // that wants them calls AddSystemAddresses after loading.
  Book() = std::move(entries);
  return PS_SUCCESS;
}

// Each insert goes to the front, so the final order is the local IP addresses in reverse of their
// listing, then Any IP, then Any MAC, then the earlier entries. Nothing removes older copies, so a
// second call adds the entries again.
void AddSystemAddresses() {
  std::vector<ZV_NETWORK_ADDRESS>& book = Book();
  book.insert(book.begin(), MakeNetworkAddress(ZV_ADDRESS_MAC, 7, nullptr, "Any MAC Address", "Any MAC Address"));
  book.insert(book.begin(), MakeNetworkAddress(ZV_ADDRESS_IP, 7, nullptr, "Any IP Address", "Any IP Address"));
  for (uint32_t address : zv::platform::LocalIPv4Addresses()) {
    book.insert(book.begin(), MakeNetworkAddress(ZV_ADDRESS_IP, 3, reinterpret_cast<const BYTE*>(&address),
                                                 "Local IP Address", "Local IP Address"));
  }
}

int SaveAddressBook(const std::string& fileName, const std::string& directory) {
  std::vector<BYTE> bytes = EncodeAddressBookFile(Book());
  bool written = zv::platform::WriteFileAtomically(FilePath(fileName, directory), bytes.data(), bytes.size());
  return written ? PS_SUCCESS : PS_FAILURE;
}

const std::vector<ZV_NETWORK_ADDRESS>& AddressBook() { return Book(); }

void CopyAddressBook(std::vector<ZV_NETWORK_ADDRESS>& list) { list = Book(); }

std::string AddressBookFilePath() { return FilePath(kAddressBookFileName, ""); }

int ReplaceAddressBook(const std::vector<ZV_NETWORK_ADDRESS>& list) {
  // The book is replaced even when the save that follows fails.
  Book() = list;
  return SaveAddressBook(kAddressBookFileName, "");
}

void AppendAddressBookEntry(const ZV_NETWORK_ADDRESS& entry) { Book().push_back(entry); }

void ClearAddressBook() { Book().clear(); }

std::string FormatHardwareAddress(const BYTE* a) {
  char text[32];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
  return text;
}

std::string FormatIpAddress(const BYTE* a) {
  char text[20];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
  return text;
}

std::string FormatAddress(const ZV_NETWORK_ADDRESS& entry) {
  bool any = (entry.Flags & ZV_ADDRESS_ANY) != 0;
  if (entry.AddressType == ZV_ADDRESS_MAC) return any ? "Any MAC Address" : FormatHardwareAddress(entry.Address);
  if (entry.AddressType == ZV_ADDRESS_IP) return any ? "Any IP Address" : FormatIpAddress(entry.Address);
  return "";
}

// The pointer refers to the entry inside the book, so it stays valid only until the book is next
// changed, replaced or cleared.
const char* FindAddressName(DWORD addressType, const BYTE* address) {
  for (const ZV_NETWORK_ADDRESS& entry : Book()) {
    if (MatchesAddress(entry, addressType, address)) return entry.Name;
  }
  return nullptr;
}
