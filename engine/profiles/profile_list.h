// The list of capture profiles and the current one. Entry 0 is always "Default", the file
// "default.zvo" in the program data directory; the paths of the others are kept in the
// settings store under "...\Zelvoran\opt_list" as values "1", "2", ... in list order.
#pragma once

#include <string>
#include <vector>

#include "sdk/zvsdk.h"

struct ZELVORAN_OPTION_LIST {
  std::string ProfileName;  // at most 63 bytes, the size of a file's name block
  std::string ProfilePath;  // full path of the profile file
};

const std::vector<ZELVORAN_OPTION_LIST>& ProfileList();
// Index of the loaded profile; 0 after start-up.
DWORD CurrentProfile();
// The settings store key holding the list.
std::string ProfileListKey();

// Makes the list "Default" followed by every stored path whose file reads as a profile;
// the current profile becomes 0. Reading stops at the first missing value, or one longer
// than 1023 characters.
void BuildProfileList();
// Stores the paths of the entries after "Default"; false when the key cannot be opened or
// created or a value cannot be written.
bool SaveProfileList();
// Appends an entry (its name cut to 63 bytes) and returns its index.
DWORD AppendProfileEntry(const std::string& name, const std::string& path);
// Empties the list (shutdown).
void ClearProfileList();

// Loads the profile of that index and makes it current: LoadProfile's status, or PS_FAILURE
// for an index beyond the list (the current profile then stays as it was).
int SelectProfile(DWORD index);
// Deletes the file and the entry of a profile other than "Default" and stores the list:
// PS_SUCCESS, or PS_FAILURE for index 0 or beyond the list. Deleting the current profile
// selects "Default"; deleting one before it keeps the same profile current.
int DeleteProfile(DWORD index);
// Renames the current profile in the list and in its file's name block: PS_SUCCESS,
// PS_FAILURE when "Default" is current, or WriteProfileName's status.
int RenameProfile(const std::string& name);
