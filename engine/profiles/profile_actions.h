// What the options window does with whole profiles: create, restore, save and export.
// Every file is written to a temporary name and renamed over its target.
#pragma once

#include <string>

#include "sdk/zvsdk.h"

enum class ProfileSource {
  NewProfile,       // "New capture profiles": the factory profile
  ExistingProfile,  // "Copy from existing profiles": a listed profile's file
  ImportedFile,     // "Import from disk file.": a file the user chose
};

// Creates a profile file "opt_<FILETIME high><FILETIME low>.zvo" (lower-case hex) in the
// program data directory from the source, names it, appends it to the list and stores
// the list. Returns the new index, or -1 after reporting the failure with a message.
// existingIndex is used with ExistingProfile, importPath with ImportedFile.
int CreateProfile(const std::string& name, ProfileSource source, int existingIndex, const std::string& importPath);

// Rewrites the current profile's file with the factory profile under the current name
// and loads it: SelectProfile's status, or PS_FAILURE after "Fail to restore profile!".
int RestoreProfile();

// Saves the engine's settings into the current profile's file with its name: PS_SUCCESS or PS_FAILURE.
int SaveCurrentProfile();

// Copies the current profile's file to path, replacing a file there: PS_SUCCESS or PS_FAILURE.
int ExportProfile(const std::string& path);

// The file name a profile created at that FILETIME gets.
std::string GeneratedProfileFileName(uint64_t fileTime);
