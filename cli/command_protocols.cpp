// zvcli protocols: the protocol registry in order, then the protocol tree.
#include <cstdio>

#include "cli/cli_engine.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "engine/dissection/protocol_registry.h"

namespace {

// Siblings are walked in the loop and children by recursion. Each level adds two spaces to the two
// that the registry lines use, so a node at depth 1 gets 4 spaces.
void PrintTree(const ZV_PROTOCOL_NODE* node, int depth) {
  for (; node != nullptr; node = node->NextSibling) {
    std::printf("%*s%s\n", depth * 2 + 2, "", node->Protocol->ProtocolName);
    PrintTree(node->FirstChild, depth + 1);
  }
}

}  // namespace

int RunProtocolsCommand(const Arguments& arguments) {
  if (!arguments.empty()) {
    std::fprintf(stderr, "zvcli: protocols takes no arguments\n");
    return kExitUsage;
  }
  // If the engine fails to start, nothing is printed and the exit code is kExitFailure.
  if (StartCommandLineEngine() != PS_SUCCESS) return kExitFailure;
  std::printf("Registered protocols:\n");
  for (PROTOCOL_HANDLE protocol : ProtocolRegistry()) {
    std::printf("  %-10s %s\n", protocol->ProtocolName, PsGetProtocolDisplayName(protocol));
  }
  std::printf("Protocol tree:\n");
  PrintTree(PsGetProtocolTree(), 0);
  return kExitOk;
}
