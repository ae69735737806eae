// The sections of a capture profile file as records, independent of the engine's state:
// the protocol section (names and attribute blocks), the protocol tree section (index
// paths and attribute blocks) and the address filter sections (entries and switch).
#pragma once

#include <string>
#include <vector>

#include "engine/io/byte_stream.h"
#include "sdk/zvsdk.h"

struct PROFILE_PROTOCOL_RECORD {
  std::string Name;
  ZV_PROTOCOL_ATTRIBUTE Attributes{};
};

struct PROFILE_TREE_RECORD {
  std::vector<DWORD> Path;  // protocol indexes from the root of the tree down to the node
  ZV_PROTOCOL_ATTRIBUTE Attributes{};
};

struct PROFILE_FILTER_SECTION {
  std::vector<ZV_ETHERNET_FILTER> Entries;
  DWORD Enabled = 0;  // non-zero = on
};

// Protocol section: DWORD count, then per protocol DWORD name length (NUL included), the
// name and its 44-byte block. False on a short read.
bool ReadProtocolRecords(ByteReader& reader, std::vector<PROFILE_PROTOCOL_RECORD>& records);
void WriteProtocolRecord(ByteWriter& writer, const char* name, const ZV_PROTOCOL_ATTRIBUTE& attributes);

// Protocol tree section: records of DWORD n, n DWORD indexes and the block, ended by a
// DWORD 0. Reading stops at the 0 or at a short read, keeping the records before it.
void ReadTreeRecords(ByteReader& reader, std::vector<PROFILE_TREE_RECORD>& records);
void WriteTreeRecord(ByteWriter& writer, const std::vector<DWORD>& path, const ZV_PROTOCOL_ATTRIBUTE& attributes);
void WriteTreeSectionEnd(ByteWriter& writer);

// Filter section: DWORD count, count 389-byte entries, DWORD switch. False unless all of
// it was read.
bool ReadFilterSection(ByteReader& reader, PROFILE_FILTER_SECTION& section);
void WriteFilterSection(ByteWriter& writer, const PROFILE_FILTER_SECTION& section);
