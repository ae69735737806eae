// The capture profile file (".zvo"): its header, checks and checksum.
//
// Header (64 bytes, little-endian): WORD version 1, WORD format revision, "G_ZV",
// DWORD checksum, DWORD header size 64, then the offsets of the protocol section (never
// 0), the protocol tree section, the Ethernet and IP filter sections, the rule tree
// section and the name block (0 = none), and 24 zero bytes. The checksum (FileChecksum)
// covers the whole file with bytes 0 to 11 taken as zero.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sdk/zvsdk.h"

constexpr WORD kProfileVersion = 1;
constexpr WORD kProfileRevision = 5;        // written
constexpr WORD kProfileRevisionLimit = 6;   // revisions below this are loaded
constexpr size_t kProfileHeaderSize = 64;
constexpr size_t kProfileNameBlockSize = 64;
constexpr size_t kProfileChecksummedFrom = 12;  // bytes before this count as zero
constexpr const char* kDefaultProfileFileName = "default.zvo";
constexpr const char* kDefaultProfileName = "Default";
constexpr const char* kUnnamedProfileName = "no name";

// Status of the profile name operations: the file is not a profile.
constexpr int PS_NOT_A_PROFILE = 25;

struct PROFILE_HEADER {
  WORD Version = kProfileVersion;
  WORD Revision = kProfileRevision;
  DWORD Checksum = 0;
  DWORD HeaderSize = kProfileHeaderSize;
  DWORD ProtocolOffset = 0;
  DWORD TreeOffset = 0;
  DWORD EthernetOffset = 0;
  DWORD IpOffset = 0;
  DWORD RuleTreeOffset = 0;
  DWORD NameOffset = 0;
};

// True when the bytes hold a whole header with the magic; then fills header.
bool ReadProfileHeader(const std::vector<BYTE>& file, PROFILE_HEADER* header);
// Writes the header into the first 64 bytes (the file must have them), magic included.
void PutProfileHeader(std::vector<BYTE>& file, const PROFILE_HEADER& header);

// FileChecksum of the file with bytes 0 to 11 taken as zero.
DWORD ProfileChecksum(const std::vector<BYTE>& file);
// Computes the checksum of the file and writes the header with it.
void SealProfile(std::vector<BYTE>& file, PROFILE_HEADER header);

// The checks made before a profile is listed: header and magic, checksum, protocol
// section offset. The version fields are not examined.
bool IsProfileFile(const std::vector<BYTE>& file, PROFILE_HEADER* header);
// The checks made before a profile is loaded: the above, version 1 and a revision below 6.
bool IsLoadableProfileFile(const std::vector<BYTE>& file, PROFILE_HEADER* header);

// directory + "/" + fileName; an empty directory means the program data directory.
std::string ProfileFilePath(const std::string& fileName, const std::string& directory);
