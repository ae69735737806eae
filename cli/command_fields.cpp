// zvcli fields --list: every field key the loaded decoders and the host define.
#include <cstdio>
#include <string>

#include "cli/cli_engine.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/text_table.h"
#include "engine/dissection/field_keys.h"

namespace {

// Starts the engine first so the loaded decoders' keys are listed; if it does not start,
// kExitFailure is returned with nothing printed here. Each entry becomes one row, and a null
// Description becomes an empty cell.
int PrintFieldKeys() {
  if (StartCommandLineEngine() != PS_SUCCESS) return kExitFailure;
  TextTable table("Field keys:", {{"Key"}, {"Protocol"}, {"Type"}, {"Description"}});
  for (const FieldKeyEntry& entry : PsGetFieldKeys()) {
    const ZV_FIELD_KEY& key = *entry.key;
    table.AddRow({key.Key, entry.protocol, std::string(FieldKeyTypeName(key.Type)),
                  key.Description != nullptr ? key.Description : ""});
  }
  std::fputs(table.Format().c_str(), stdout);
  return kExitOk;
}

}  // namespace

int RunFieldsCommand(const Arguments& arguments) {
  // Only exactly one argument, "--list", is accepted; no arguments, extra ones or anything else
  // give the usage message.
  if (arguments.size() == 1 && arguments[0] == "--list") return PrintFieldKeys();
  std::fprintf(stderr, "zvcli fields: give --list (see zvcli fields --help)\n");
  return kExitUsage;
}
