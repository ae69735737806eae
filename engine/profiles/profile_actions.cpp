/*
 * Carries out the options window's whole-profile actions. Each action gets its bytes from the
 * factory profile, a listed profile's file, an imported file or the engine's settings. It sets the
 * name block and writes the file through WriteFileAtomically. Creating a profile then appends a
 * list entry and stores the list. Restoring reloads the current profile. Failures are shown to the
 * user as error messages.
 */
#include "engine/profiles/profile_actions.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/status.h"
#include "engine/io/file_failure_text.h"
#include "engine/io/file_reader.h"
#include "engine/profiles/factory_profile.h"
#include "engine/profiles/profile_file.h"
#include "engine/profiles/profile_format.h"
#include "engine/profiles/profile_list.h"
#include "engine/profiles/profile_name.h"
#include "platform/file_replacement.h"
#include "platform/program_files.h"
#include "platform/time_utils.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<BYTE>& bytes) {
  return zv::platform::WriteFileAtomically(path, bytes.data(), bytes.size());
}

void ReportError(const std::string& text) { ShowMessage(MessageKind::Error, "ERROR", text); }

// The current list entry; empty before the list is built.
const ZELVORAN_OPTION_LIST* CurrentEntry() {
  // CurrentProfile is only an index, and it can be 0 while the list is still empty, hence the
  // bounds check.
  return CurrentProfile() < ProfileList().size() ? &ProfileList()[CurrentProfile()] : nullptr;
}

// A path for a new profile; a time whose name is taken moves on by one tick, so an
// existing profile is never overwritten.
std::string NewProfilePath() {
  // Starts from the current time. Each taken name moves the tick on by one, so two profiles made
  // within one tick get different files.
  uint64_t fileTime = zv::platform::CurrentFileTime();
  for (;;) {
    std::string path = zv::platform::JoinPath(MainPath(), GeneratedProfileFileName(fileTime++));
    std::error_code error;
    // symlink_status is used so that a link, even one whose target is gone, also counts as a taken
    // name.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return path;
  }
}

// The bytes the new profile starts from; false after reporting why there are none.
bool SourceBytes(ProfileSource source, int existingIndex, const std::string& importPath, std::vector<BYTE>* bytes) {
  switch (source) {
    case ProfileSource::NewProfile:
      *bytes = FactoryProfile();
      return true;
    case ProfileSource::ExistingProfile:
      if (existingIndex < 0 || static_cast<size_t>(existingIndex) >= ProfileList().size()) {
        ReportError("Please select existing profile!");
        return false;
      }
      // An unreadable file falls through to the common copy error message.
      if (ReadWholeFile(ProfileList()[existingIndex].ProfilePath, bytes)) return true;
      break;
    case ProfileSource::ImportedFile:
      if (ReadWholeFile(importPath, bytes)) return true;
      break;
  }
  ReportError("Copy template file error!");
  return false;
}

}  // namespace

std::string GeneratedProfileFileName(uint64_t fileTime) {
  char name[64];
  // Both halves are printed as eight lower-case hex digits. Example: 0x01D0000012345678 gives
  // opt_01d0000012345678.zvo.
  std::snprintf(name, sizeof name, "opt_%08x%08x.zvo", static_cast<unsigned>(fileTime >> 32),
                static_cast<unsigned>(fileTime & 0xFFFFFFFFu));
  return name;
}

int CreateProfile(const std::string& name, ProfileSource source, int existingIndex, const std::string& importPath) {
  std::vector<BYTE> bytes;
  if (!SourceBytes(source, existingIndex, importPath, &bytes)) return -1;
  // A copied file that is no profile is kept as it is; the next start-up leaves it out.
  SetProfileNameBlock(bytes, name);
  // The path is chosen only once the bytes are ready, so a source that fails leaves no file
  // behind.
  std::string path = NewProfilePath();
  if (!WriteFile(path, bytes)) {
    ReportError(WithLastWriteFailure(source == ProfileSource::NewProfile
                                         ? "Fail to create new profiles,Maybe caused by incorrect path!"
                                         : "Copy template file error!",
                                     path));
    return -1;
  }
  // The list is stored only after the file exists. A failed store still returns the new index.
  DWORD index = AppendProfileEntry(name, path);
  SaveProfileList();
  return static_cast<int>(index);
}

int RestoreProfile() {
  const ZELVORAN_OPTION_LIST* entry = CurrentEntry();
  std::vector<BYTE> bytes = FactoryProfile();
  // Without a current entry nothing is written, and the failure is reported without a path.
  if (entry != nullptr) SetProfileNameBlock(bytes, entry->ProfileName);
  if (entry == nullptr || !WriteFile(entry->ProfilePath, bytes)) {
    ReportError(entry == nullptr ? "Fail to restore profile!"
                                 : WithLastWriteFailure("Fail to restore profile!", entry->ProfilePath));
    return PS_FAILURE;
  }
  // Reloading the rewritten file makes the factory settings current in the engine.
  return SelectProfile(CurrentProfile());
}

int SaveCurrentProfile() {
  const ZELVORAN_OPTION_LIST* entry = CurrentEntry();
  if (entry == nullptr) return PS_FAILURE;
  // BuildProfileBytes writes no name block, so the entry's name is added to the built bytes before
  // writing.
  std::vector<BYTE> bytes = BuildProfileBytes();
  SetProfileNameBlock(bytes, entry->ProfileName);
  return WriteFile(entry->ProfilePath, bytes) ? PS_SUCCESS : PS_FAILURE;
}

int ExportProfile(const std::string& path) {
  const ZELVORAN_OPTION_LIST* entry = CurrentEntry();
  std::vector<BYTE> bytes;
  // The file is copied as stored on disk, not rebuilt from the engine, so settings that were never
  // saved are not exported.
  if (entry == nullptr || !ReadWholeFile(entry->ProfilePath, &bytes)) return PS_FAILURE;
  return WriteFile(path, bytes) ? PS_SUCCESS : PS_FAILURE;
}
