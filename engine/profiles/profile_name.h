// The name block of a capture profile file: 64 bytes holding the profile's name,
// NUL-terminated, placed last in the file; a file without one reads as "no name".
#pragma once

#include <string>
#include <vector>

#include "sdk/zvsdk.h"

// Writes the name into the file's name block (a new block at the end when it has none)
// and seals the file again: 0, or 25 when the bytes are not a profile or the block would
// lie outside the file.
int SetProfileNameBlock(std::vector<BYTE>& file, const std::string& name);
// The name a profile file carries: 0, or 25 when the file is not a profile (header,
// checksum, protocol section offset) or its name block is cut short.
int GetProfileNameBlock(const std::vector<BYTE>& file, std::string* name);

// The same on a file: 0, 24 when it cannot be read or written (a failed write leaves the
// previous file), 25 when it is not a profile.
int WriteProfileName(const std::string& path, const std::string& name);
int ReadProfileName(const std::string& path, std::string* name);
