// The address book: named hardware and IP addresses, kept in book order (first match
// wins), stored in "AddrBox.dat" without its system entries.
#pragma once

#include <string>
#include <vector>

#include "sdk/zvsdk.h"

constexpr const char* kAddressBookFileName = "AddrBox.dat";

// Where the address book file of the program's data directory is.
std::string AddressBookFilePath();

// Reads the file into the book (which becomes exactly its entries): PS_SUCCESS, or PS_FAILURE
// when the file is missing, short, foreign or damaged (the book is then left unchanged). An
// empty directory means the program data directory.
int LoadAddressBook(const std::string& fileName, const std::string& directory);
// Puts the system entries in front: local IP addresses (the last one first),
// "Any IP Address", "Any MAC Address".
void AddSystemAddresses();
// Writes every entry that is not a system entry: PS_SUCCESS, or PS_FAILURE when the file
// cannot be written (the previous file then stays as it was).
int SaveAddressBook(const std::string& fileName, const std::string& directory);

const std::vector<ZV_NETWORK_ADDRESS>& AddressBook();
void CopyAddressBook(std::vector<ZV_NETWORK_ADDRESS>& list);
// The book becomes a copy of the list, then is saved to "AddrBox.dat"; returns the save's status.
int ReplaceAddressBook(const std::vector<ZV_NETWORK_ADDRESS>& list);
// Appends an entry at the end (the "Local Address" of an opened adapter).
void AppendAddressBookEntry(const ZV_NETWORK_ADDRESS& entry);
void ClearAddressBook();

// Serialised file contents for a book, and the parse of such contents (false when damaged).
std::vector<BYTE> EncodeAddressBookFile(const std::vector<ZV_NETWORK_ADDRESS>& book);
bool DecodeAddressBookFile(const std::vector<BYTE>& bytes, std::vector<ZV_NETWORK_ADDRESS>& entries);

// "Any MAC Address" / "Any IP Address" for any entries, else the address text; empty for
// other address types.
std::string FormatAddress(const ZV_NETWORK_ADDRESS& entry);
std::string FormatHardwareAddress(const BYTE* address);  // "%02X:%02X:%02X:%02X:%02X:%02X"
std::string FormatIpAddress(const BYTE* address);        // "%d.%d.%d.%d", first octet first

// Name of the first entry of that type, not an "any" entry, with those address bytes
// (6 for hardware, 4 for IP); null when none.
const char* FindAddressName(DWORD addressType, const BYTE* address);

// A filled entry (name and description cut to their fields at a character boundary).
ZV_NETWORK_ADDRESS MakeNetworkAddress(DWORD type, DWORD flags, const BYTE* address,
                                      const std::string& name, const std::string& description);
