// Loading and saving capture profiles: the file on one side, the engine's protocol
// colours, protocol tree flags, decoder filter tables and rule tree on the other.
#pragma once

#include <string>
#include <vector>

#include "sdk/zvsdk.h"

// Reads directory/fileName (an empty directory means the program data directory) and
// makes it the engine's settings: PS_SUCCESS, or PS_FAILURE when the file cannot be read or
// fails a check (then nothing has changed).
int LoadProfile(const std::string& fileName, const std::string& directory);
// The same for a full path.
int LoadProfileFile(const std::string& path);
// The same for the bytes of a profile file already read.
int LoadProfileBytes(const std::vector<BYTE>& file);

// Writes the engine's settings to directory/fileName, without a name block: PS_SUCCESS, or
// PS_FAILURE when the file cannot be written (a previous file then stays as it was).
int SaveProfile(const std::string& fileName, const std::string& directory);
// The bytes SaveProfile writes.
std::vector<BYTE> BuildProfileBytes();
