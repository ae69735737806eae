/*
 * Starts the command-line engine and then opens the capture driver. It also checks the right to
 * capture, printing how to grant it when that right is missing.
 */
#include "cli/cli_driver.h"

#include <cstdio>

#include "cli/cli_engine.h"
#include "engine/capture/driver_connection.h"
#include "engine/core/status.h"
#include "platform/driver/capture_driver.h"
#include "platform/program_files.h"

int StartEngineWithDriver() {
  int status = StartCommandLineEngine();
  // Engine failures were already reported by StartCommandLineEngine, so only the driver's failure
  // is shown here.
  if (status != PS_SUCCESS) return status;
  status = PsOpenDriver();
  if (status != PS_SUCCESS) PsShowError(status);
  return status;
}

bool ReportMissingCaptureRight(const std::string& context) {
  // Prints nothing when capture is permitted.
  if (zv::driver::CapturePermitted()) return false;
  std::fprintf(stderr,
               "zvcli: no right to capture %s: run as root, or grant it once with: "
               "sudo setcap cap_net_raw,cap_net_admin=eip %s\n",
               context.c_str(), zv::platform::ProgramFilePath().c_str());
  return true;
}
