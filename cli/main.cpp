// zvcli: the engine and decoders of Zelvoran without a window.
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "cli/exit_codes.h"

namespace {

struct Command {
  const char* name;
  int (*run)(const Arguments&);
  const char* usage;
};

constexpr Command kCommands[] = {
    {"protocols", RunProtocolsCommand, "protocols                 the registered protocols and the protocol tree"},
    {"adapters", RunAdaptersCommand,
     "adapters                  the network adapters: device name, medium, addresses, description"},
    {"capture", RunCaptureCommand,
     "capture -i DEVICE [-c N]  capture on an adapter and print each packet as it arrives (ID,\n"
     "                            time, source, destination, protocol, length, summary);\n"
     "                            stops after N packets or on Ctrl-C"},
};

void PrintUsage(FILE* out) {
  std::fprintf(out, "Usage: zvcli COMMAND [ARGUMENTS]\n\nCommands:\n");
  for (const Command& command : kCommands) std::fprintf(out, "  %s\n", command.usage);
  std::fprintf(out, "\nOptions:\n  --help     this text\n  --version  the program version\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage(stdout);
    return kExitOk;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("zvcli %s\n", ZV_VERSION);
    return kExitOk;
  }
  for (const Command& command : kCommands) {
    if (std::strcmp(argv[1], command.name) == 0) return command.run(Arguments(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "zvcli: unknown command '%s' (see zvcli --help)\n", argv[1]);
  return kExitUsage;
}
