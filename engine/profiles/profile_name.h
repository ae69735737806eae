// The name block of a capture profile file: 64 bytes holding the profile's name,
// NUL-terminated, placed last in the file; a file without one reads as "no name".
#pragma once

#include <string>
#include <vector>

#include "sdk/zvsdk.h"

// Writes the name into the file's name block (a new block at the end when it has none)
// and seals the file again: PS_SUCCESS, or PS_NOT_A_PROFILE when the bytes are not a profile
// or the block would lie outside the file.
int SetProfileNameBlock(std::vector<BYTE>& file, const std::string& name);
// The name a profile file carries: PS_SUCCESS, or PS_NOT_A_PROFILE when the file is not a
// profile (header, checksum, protocol section offset) or its name block is cut short.
int GetProfileNameBlock(const std::vector<BYTE>& file, std::string* name);

// The same on a file: PS_SUCCESS, PS_CANNOT_OPEN_DATA_FILE when it cannot be read or written
// (a failed write leaves the previous file), PS_NOT_A_PROFILE when it is not a profile.
int WriteProfileName(const std::string& path, const std::string& name);
int ReadProfileName(const std::string& path, std::string* name);
