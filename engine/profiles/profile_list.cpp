/*
 * Keeps the process-wide profile list and the current index. Entry 0 is always the default profile
 * in the program data directory. The other entries' paths are stored in the settings store as
 * values numbered from 1. Building the list reads those values in order until one is missing;
 * saving writes them back and removes higher numbers. Selecting loads a profile's file and moves
 * the current index only on success.
 */
#include "engine/profiles/profile_list.h"

#include <cstdio>
#include <optional>

#include "engine/core/engine_state.h"
#include "engine/core/settings_keys.h"
#include "engine/profiles/profile_file.h"
#include "engine/profiles/profile_format.h"
#include "engine/profiles/profile_name.h"
#include "platform/program_files.h"
#include "platform/settings_store.h"
#include "sdk/text_copy.h"

namespace {

constexpr size_t kStoredPathLimit = 1023;
constexpr size_t kProfileNameLimit = 63;

std::vector<ZELVORAN_OPTION_LIST>& List() {
  static std::vector<ZELVORAN_OPTION_LIST> list;
  return list;
}

DWORD& Current() {
  static DWORD current = 0;
  return current;
}

// A name is cut to the prefix that Utf8PrefixLength allows within 63 bytes.
std::string LimitName(const std::string& name) { return name.substr(0, Utf8PrefixLength(name, kProfileNameLimit)); }

}  // namespace

const std::vector<ZELVORAN_OPTION_LIST>& ProfileList() { return List(); }
DWORD CurrentProfile() { return Current(); }
std::string ProfileListKey() { return std::string(kZelvoranKey) + "\\opt_list"; }

void BuildProfileList() {
  List().clear();
  List().push_back({kDefaultProfileName, zv::platform::JoinPath(MainPath(), kDefaultProfileFileName)});
  Current() = 0;
  // Values are read from 1 upward. The first missing or over-long path ends the list, so numbers
  // after a gap are never read. A file whose name cannot be read is skipped without ending the
  // loop.
  for (DWORD value = 1;; ++value) {
    std::optional<std::string> path = zv::settings::ReadString(ProfileListKey(), std::to_string(value));
    if (!path || path->size() > kStoredPathLimit) break;
    std::string name;
    if (ReadProfileName(*path, &name) == PS_SUCCESS) AppendProfileEntry(name, *path);
  }
}

bool SaveProfileList() {
  std::string key = ProfileListKey();
  if (!zv::settings::KeyExists(key) && !zv::settings::CreateKey(key)) return false;
  // The new values are written first and the left-over ones removed after, so an
  // interrupted save never leaves the stored list emptier than either version.
  bool written = true;
  for (size_t i = 1; i < List().size(); ++i) {
    // Every write is attempted even after one fails. The result reports whether all of them
    // succeeded.
    written = zv::settings::WriteString(key, std::to_string(i), List()[i].ProfilePath) && written;
  }
  // Deletes values from the list size upward until a delete fails. Example: three entries write
  // values 1 and 2, then delete 3, 4 and so on, left over from a longer previous list.
  for (size_t value = List().size(); zv::settings::DeleteValue(key, std::to_string(value)); ++value) {
  }
  return written;
}

DWORD AppendProfileEntry(const std::string& name, const std::string& path) {
  List().push_back({LimitName(name), path});
  return static_cast<DWORD>(List().size() - 1);
}

void ClearProfileList() {
  List().clear();
  Current() = 0;
}

int SelectProfile(DWORD index) {
  if (index >= List().size()) return PS_FAILURE;
  int status = LoadProfileFile(List()[index].ProfilePath);
  if (status == PS_SUCCESS) Current() = index;
  return status;
}

int DeleteProfile(DWORD index) {
  if (index == 0 || index >= List().size()) return PS_FAILURE;
  // The file is removed before the entry, and a failed removal is ignored.
  std::remove(List()[index].ProfilePath.c_str());
  List().erase(List().begin() + index);
  SaveProfileList();
  if (index == Current()) {
    // "Default" becomes current even when its file cannot be loaded, so the index never
    // names another profile or lies beyond the list.
    SelectProfile(0);
    Current() = 0;
  } else if (index < Current()) {
    // Removing an entry before the current one shifts the current one down by one place.
    --Current();
  }
  return PS_SUCCESS;
}

int RenameProfile(const std::string& name) {
  DWORD index = Current();
  if (index == 0 || index >= List().size()) return PS_FAILURE;
  List()[index].ProfileName = LimitName(name);
  // The new name stays in the list even if writing it into the file fails.
  return WriteProfileName(List()[index].ProfilePath, List()[index].ProfileName);
}
