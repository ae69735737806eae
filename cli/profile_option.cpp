/*
 * Holds the --profile path taken out of the arguments, where an empty path means the option was
 * not given. With an empty path, Load does nothing and Keeps keeps every packet. Take runs on the
 * raw arguments, Load once the engine is up, and then a verdict method is called for each packet.
 */
#include "cli/profile_option.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/exit_codes.h"
#include "engine/dissection/analysis_pass.h"
#include "engine/profiles/packet_classification.h"
#include "engine/profiles/profile_file.h"

bool ProfileOption::Take(Arguments& arguments) {
  auto option = std::find(arguments.begin(), arguments.end(), "--profile");
  if (option == arguments.end()) return true;
  // An empty value is refused like a missing one, because an empty path_ stands for "no option".
  if (option + 1 == arguments.end() || option[1].empty()) return false;
  path_ = option[1];
  arguments.erase(option, option + 2);
  // Only the first occurrence is removed, so a second "--profile" left in the arguments makes Take
  // fail.
  return std::find(arguments.begin(), arguments.end(), "--profile") == arguments.end();
}

int ProfileOption::Load() const {
  if (path_.empty()) return kExitOk;
  std::error_code error;
  if (!std::filesystem::exists(path_, error)) {
    std::fprintf(stderr, "zvcli: '%s' does not exist\n", path_.c_str());
    return kExitMissingFile;
  }
  if (LoadProfileFile(path_) != PS_SUCCESS) {
    std::fprintf(stderr, "zvcli: '%s' is not a capture profile that can be loaded\n", path_.c_str());
    return kExitBadFile;
  }
  return kExitOk;
}

bool ProfileOption::Keeps(ZV_CATPURE_DATA_PACKET* packet) const {
  return path_.empty() || PsClassifyPacket(packet, nullptr, false, nullptr) != PS_PACKET_DROPPED;
}

bool ProfileOption::KeepsAnalyzed(ZV_CATPURE_DATA_PACKET* packet, PACKET_ANALYST_CONTEXT* context) const {
  // Unlike Keeps, the classification runs even without a profile, so the context is filled in
  // either way.
  const int status = PsClassifyPacket(packet, context, false, nullptr);
  return path_.empty() || status != PS_PACKET_DROPPED;
}
