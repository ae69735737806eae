// Which backend the driver runs on: the emulated one when ZELVORAN_DRIVER names it,
// otherwise the live interfaces.
#include <cstring>
#include <string>

#include "platform/driver/driver_backend.h"
#include "platform/driver/driver_reports.h"
#include "platform/program_files.h"

namespace zv::driver {

namespace {

constexpr const char* kDriverVariable = "ZELVORAN_DRIVER";
constexpr const char* kEmulatedPrefix = "emulated:";

}  // namespace

std::shared_ptr<Backend> CreateBackend() {
  const char* choice = zv::platform::EnvironmentOverride(kDriverVariable);
  if (choice == nullptr || *choice == '\0') return CreateLiveBackend();
  size_t prefixLength = std::strlen(kEmulatedPrefix);
  if (std::strncmp(choice, kEmulatedPrefix, prefixLength) == 0 && choice[prefixLength] != '\0') {
    return CreateEmulatedBackend(choice + prefixLength);
  }
  std::string text = std::string(kDriverVariable) + "=\"" + choice + "\" names no driver (use emulated:<file>)";
  Report(text);
  Fail(DriverError::NotReady, text);
  return nullptr;
}

}  // namespace zv::driver
