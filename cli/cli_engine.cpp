/*
 * Starts the engine for zvcli with every message written to stderr. The steps run in order:
 * initialize, then load the decoders, then load the profiles, each only if the step before it
 * succeeded.
 */
#include "cli/cli_engine.h"

#include <cstdio>

#include "engine/core/engine_state.h"
#include "engine/core/status.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/profiles/profile_startup.h"
#include "engine/startup/engine_startup.h"

namespace {

bool WriteMessageToStderr(MessageKind kind, const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "zvcli: %s: %s\n", caption.c_str(), text.c_str());
  // Only MessageKind::Question yields false; every other kind yields true.
  return kind != MessageKind::Question;
}

}  // namespace

int StartCommandLineEngine() {
  // The hook is installed before initialization, so the PsShowError below prints as a "zvcli:
  // caption: text" line.
  SetMessageHook(WriteMessageToStderr);
  int status = PsInitialize();
  if (status != PS_SUCCESS) {
    PsShowError(status);
    return status;
  }
  status = PsLoadProtocolAnalysts();
  // A missing "default.zvo" leaves the engine's empty settings in force.
  if (status == PS_SUCCESS) PsLoadProfiles();
  // The status is that of loading the decoders; the result of PsLoadProfiles is not part of it.
  return status;
}
