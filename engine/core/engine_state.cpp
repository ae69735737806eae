/*
 * Keeps the process-wide engine facts in one function-local static. InitializeEngineFacts fills
 * them once, and MarkEngineReady is meant to run last. The OS family and version come from uname.
 * The main path comes from the settings store, or the default directory is stored there. The two
 * shared locks are also function-local statics.
 */
#include "engine/core/engine_state.h"

#include <sys/utsname.h>

#include <cstdlib>

#include "engine/core/settings_keys.h"
#include "platform/program_files.h"
#include "platform/settings_store.h"
#include "sdk/text_copy.h"

namespace {

struct EngineFacts {
  bool ready = false;
  BYTE osFamily = 0;
  DWORD osMajorVersion = 0;
  DWORD osMinorVersion = 0;
  std::string mainPath;
  char statusText[kStatusTextBufferSize] = {};
};

EngineFacts& Facts() {
  static EngineFacts facts;
  return facts;
}

void ReadOperatingSystemVersion(EngineFacts& facts) {
  // The family is set before uname, so it holds even when uname fails; the versions then stay 0.
  facts.osFamily = 1;
  utsname name{};
  if (uname(&name) != 0) return;
  char* rest = nullptr;
  // Takes the leading digits of the release as the major version and the digits after the first
  // dot as the minor. For example, "6.8.0" gives 6 and 8.
  facts.osMajorVersion = static_cast<DWORD>(std::strtoul(name.release, &rest, 10));
  if (rest != nullptr && *rest == '.') facts.osMinorVersion = static_cast<DWORD>(std::strtoul(rest + 1, nullptr, 10));
}

// The stored MainPath, or the default data directory, which is then stored.
std::string ResolveMainPath() {
  // If the key neither exists nor can be created, nothing is read or stored and the default
  // directory is simply returned.
  bool keyReady = zv::settings::KeyExists(kZelvoranKey) || zv::settings::CreateKey(kZelvoranKey);
  if (keyReady) {
    if (auto stored = zv::settings::ReadString(kZelvoranKey, kMainPathValue)) {
      // The stored value is cut to the prefix length Utf8PrefixLength gives for kMainPathCapacity
      // - 1, leaving room for the NUL.
      return stored->substr(0, Utf8PrefixLength(*stored, kMainPathCapacity - 1));
    }
  }
  std::string directory = zv::platform::DefaultDataDirectory();
  // An empty default is returned but not stored, so the next start tries again.
  if (keyReady && !directory.empty()) zv::settings::WriteString(kZelvoranKey, kMainPathValue, directory);
  return directory;
}

}  // namespace

void InitializeEngineFacts() {
  EngineFacts& facts = Facts();
  ReadOperatingSystemVersion(facts);
  // These calls construct both lock objects during initialisation.
  InstanceLock();
  ListenerLock();
  facts.mainPath = ResolveMainPath();
}

void MarkEngineReady() { Facts().ready = true; }

bool EngineReady() { return Facts().ready; }
BYTE EngineOsFamily() { return Facts().osFamily; }
DWORD EngineOsMajorVersion() { return Facts().osMajorVersion; }
DWORD EngineOsMinorVersion() { return Facts().osMinorVersion; }
const std::string& MainPath() { return Facts().mainPath; }
char* EngineStatusTextBuffer() { return Facts().statusText; }

std::mutex& InstanceLock() {
  static std::mutex lock;
  return lock;
}

std::mutex& ListenerLock() {
  static std::mutex lock;
  return lock;
}
