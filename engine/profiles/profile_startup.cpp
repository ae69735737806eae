/*
 * Runs the start-up profile step: it builds the list, loads entry 0, and warns only when that file
 * exists but fails to load.
 */
#include "engine/profiles/profile_startup.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/status.h"
#include "engine/profiles/profile_list.h"

int PsLoadProfiles() {
  BuildProfileList();
  int status = SelectProfile(0);
  const std::string& path = ProfileList()[0].ProfilePath;
  std::error_code error;
  // A missing file stays silent; exists reports its own failure through error instead of throwing.
  if (status != PS_SUCCESS && std::filesystem::exists(path, error)) {
    ShowMessage(MessageKind::Warning, "Warning",
                "The profile \"" + path + "\" is damaged or cannot be read; the empty settings are used.");
  }
  return status;
}
