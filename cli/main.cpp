// zvcli: the engine and decoders of Zelvoran without a window.
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/option_check.h"

namespace {

// One entry of the command table. main matches its name, RunCommand checks the arguments against
// options and then calls run, and usage is the text both help screens print.
struct Command {
  const char* name;
  int (*run)(const Arguments&);
  const char* usage;
  const CommandOption* options;
  bool readsCaptureFile;  // takes --profile; input of any capture file kind
};

// Each option table ends with a {nullptr, false} entry, where TakesOption stops. The flag is true
// for options the usage shows followed by a value, such as -i DEVICE, and false for switches such
// as --csv.
constexpr CommandOption kCaptureOptions[] = {{"-i", true}, {"-c", true}, {"-w", true}, {"-f", true}, {nullptr, false}};
constexpr CommandOption kListOptions[] = {{"--csv", false}, {"--marks", false}, {"--profile", true},
                                       {"-Y", true},     {"-f", true},        {nullptr, false}};
constexpr CommandOption kDecodeOptions[] = {{"-p", true}, {"--profile", true}, {"-Y", true}, {"-f", true},
                                         {nullptr, false}};
constexpr CommandOption kExportOptions[] = {{"--text", true}, {"--csv", true}, {"--profile", true},
                                         {"-Y", true},     {"-f", true},    {nullptr, false}};
constexpr CommandOption kStatsOptions[] = {{"--profile", true}, {"-Y", true}, {"-f", true}, {nullptr, false}};
constexpr CommandOption kConvertOptions[] = {{"-f", true}, {nullptr, false}};
// --factory is the only option profile lists; RunProfileCommand tells its two forms apart by
// argument count.
constexpr CommandOption kProfileOptions[] = {{"--factory", true}, {nullptr, false}};
constexpr CommandOption kFollowOptions[] = {{"-c", true}, {nullptr, false}};
// follow-stream takes --profile but neither -Y nor -f, so its help shows only the --profile line
// of the shared block.
constexpr CommandOption kFollowStreamOptions[] = {
    {"--udp", false}, {"--hex", false}, {"--raw", false}, {"--profile", true}, {nullptr, false}};
// --list is listed as a switch. RunFieldsCommand serves it only when it is the sole argument;
// otherwise ParseOptions rejects it as a stray option.
constexpr CommandOption kFieldsOptions[] = {{"--list", false}, {"-e", true},        {"-E", true},
                                         {"-Y", true},      {"-f", true},        {"--profile", true},
                                         {nullptr, false}};

// This table's order is the order of the usage listing, and main searches it by exact name. Each
// usage pads its synopsis to a fixed column for the description, and later lines are padded to
// meet it. A line starting with two spaces is a second form, aligned with the two spaces
// PrintUsage puts before the first.
constexpr Command kCommands[] = {
    {"protocols", RunProtocolsCommand, "protocols                 the registered protocols and the protocol tree",
     nullptr, false},
    {"adapters", RunAdaptersCommand,
     "adapters                  the network adapters: device name, medium, addresses, description", nullptr,
     false},
    {"capture", RunCaptureCommand,
     "capture -i DEVICE [-c N] [-w FILE] [-f EXPR]\n"
     "                          capture on an adapter and print each packet as it arrives (ID,\n"
     "                            time, source, destination, protocol, length, summary);\n"
     "                            stops after N packets or on Ctrl-C; -w also writes them to\n"
     "                            FILE, in the format its extension names (.pcapng, .pcap or .cap,\n"
     "                            .zvd); -f: only the frames a capture filter in libpcap's\n"
     "                            language keeps",
     kCaptureOptions, false},
    {"list", RunListCommand,
     "list FILE [--csv] [--marks]\n"
     "                          one line per packet: ID (from 1), addresses, length, summary,\n"
     "                            protocol, time (UTC) and adapter; --csv for comma-separated values;\n"
     "                            --marks adds a column \"Mark\": \"Malformed\" for a packet whose\n"
     "                            decode is malformed or cut short",
     kListOptions, true},
    {"decode", RunDecodeCommand,
     "decode FILE [-p N]        every packet's header lines, decoded fields and hex dump;\n"
     "                            -p N: only packet N, numbered from 1 as list shows it",
     kDecodeOptions, true},
    {"export", RunExportCommand,
     "export FILE --text OUT    write the packets as a text export to OUT\n"
     "  export FILE --csv OUT     write the packets as a CSV export to OUT (both files number the\n"
     "                            packets from 0 and end their lines in CR LF, as the window's export)",
     kExportOptions, true},
    {"stats", RunStatsCommand,
     "stats FILE                the traffic statistics of an analysis window: packets and bytes\n"
     "                            per protocol, per MAC and IP address and per pair of addresses;\n"
     "                            a file is not a live capture, so no directions, sizes or rates",
     kStatsOptions, true},
    {"follow-stream", RunFollowStreamCommand,
     "follow-stream FILE N [--udp] [--hex|--raw]\n"
     "                          the payload of TCP stream N (UDP with --udp) in order, both\n"
     "                            directions, as tshark -z follow,tcp,ascii,N prints it: streams\n"
     "                            numbered from 0 as tcp.stream and udp.stream count them,\n"
     "                            retransmissions given once, gaps as \"[N bytes missing]\";\n"
     "                            --hex: hex dump, --raw: hex digits per chunk",
     kFollowStreamOptions, true},
    {"fields", RunFieldsCommand,
     "fields FILE -e KEY [-e KEY ...] [-E separator=C] [-E header=y]\n"
     "                          one line per packet with the values of the fields named (several\n"
     "                            occurrences joined by ','), separated by a tab or C\n"
     "  fields --list             the field keys filters and field exports name: key, protocol,\n"
     "                            type, description",
     kFieldsOptions, true},
    {"convert", RunConvertCommand,
     "convert IN OUT [-f EXPR]  copy the packets of IN into OUT, in the format OUT's extension\n"
     "                            names: .pcapng, .pcap or .cap, .zvd (capture data file); -f: only\n"
     "                            those the capture filter keeps",
     kConvertOptions, false},
    {"connections", RunConnectionsCommand,
     "connections               the machine's connections: kind, local and remote endpoint, TCP\n"
     "                            state, process id, owner, bytes sent and received",
     nullptr, false},
    {"follow", RunFollowCommand,
     "follow APP [-c N]         monitor the application APP (its path, or a name found in PATH)\n"
     "                            and print each packet of its connections as it arrives;\n"
     "                            stops after N packets or on Ctrl-C",
     kFollowOptions, false},
    {"profile", RunProfileCommand,
     "profile FILE              a capture profile: colours, disabled protocols, address filters, rules\n"
     "  profile --factory OUT     write the factory capture profile to OUT",
     kProfileOptions, false},
};

// The general help lists every command's usage in table order, then notes on input kinds,
// --profile, filters, options and exit codes. main sends it to stderr when no command is given and
// to stdout for --help.
void PrintUsage(FILE* out) {
  std::fprintf(out, "Usage: zvcli COMMAND [ARGUMENTS]\n\nCommands:\n");
  for (const Command& command : kCommands) std::fprintf(out, "  %s\n", command.usage);
  std::fprintf(out, "\nInput files may be capture data files (.zvd), pcap or pcapng files; the kind is\n"
                   "told by the file's first bytes, not its name.\n");
  std::fprintf(out, "\nlist, decode, export, stats and follow-stream take --profile PROFILE: the capture\n"
                   "profile's address filters, rules and protocol switches decide which packets are kept,\n"
                   "as in a capture; the packets it discards are left out and the others numbered without\n"
                   "them.\n");
  std::fprintf(out, "\nlist, decode, export, stats and fields take -Y FILTER, a display filter (\"tcp.port == 443\n"
                   "&& ip.addr == 10.0.0.0/8\"; zvcli fields --list names the fields): only the packets it\n"
                   "keeps are shown, with the numbers they have without it; and -f EXPR, a capture filter in\n"
                   "libpcap's language (\"tcp port 443\"), as if the file had been captured with it.\n");
  std::fprintf(out, "\nOptions:\n  --help     this text (zvcli COMMAND --help: that command's)\n"
                   "  --version  the program version\n");
  // These numbers repeat the ExitCode values and must be kept in step with them.
  std::fprintf(out, "\nExit codes:\n  0 success, 1 failure, 2 bad command line, 3 input file missing,\n"
                   "  4 input file unreadable or malformed, 5 output cannot be written, 6 no right to capture\n");
}

// Walks a command's option table up to its terminating entry. A command with a null table takes no
// option here.
bool TakesOption(const Command& command, const char* name) {
  for (const CommandOption* option = command.options; option != nullptr && option->name != nullptr; ++option) {
    if (std::strcmp(option->name, name) == 0) return true;
  }
  return false;
}

// zvcli COMMAND --help: the command's lines of the usage, on stdout.
void PrintCommandHelp(const Command& command) {
  // For a usage with several forms, the extra lines are printed here too, since they are part of
  // the same string.
  std::printf("Usage: zvcli %s\n", command.usage);
  // Only commands that read capture files get the shared block. capture and convert take -f but
  // describe it in their own usage.
  if (command.readsCaptureFile) {
    std::printf("\n  --profile PROFILE       keep only the packets the capture profile keeps, numbered\n"
                "                            without the others\n");
    // -Y stands for the filter pair: every command in the table that lists -Y also lists -f, so
    // both lines are printed together.
    if (TakesOption(command, "-Y")) {
      std::printf("  -Y FILTER               show only the packets the display filter keeps, with their\n"
                  "                            numbers as without it (zvcli fields --list: the fields)\n"
                  "  -f EXPR                 keep only the packets the capture filter (libpcap's\n"
                  "                            language) keeps, numbered without the others\n");
    }
    std::printf("\nFILE may be a capture data file (.zvd), a pcap or a pcapng file.\n");
  }
}

// Runs one command: help first, then the option check, then the command itself, whose return value
// becomes the process exit code.
int RunCommand(const Command& command, const Arguments& arguments) {
  // Help is checked before CheckOptions, so a help request is answered without the rest of the
  // line being validated.
  if (AsksForHelp(arguments)) {
    PrintCommandHelp(command);
    return kExitOk;
  }
  // A rejected option ends with kExitUsage before the command runs.
  if (!CheckOptions(command.name, arguments, command.options)) return kExitUsage;
  return command.run(arguments);
}

}  // namespace

int main(int argc, char** argv) {
  // With no command given, the general usage goes to stderr and the exit code is kExitUsage.
  if (argc < 2) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  // --help, -h and --version are recognised only as the first argument, in place of a command.
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage(stdout);
    return kExitOk;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("zvcli %s\n", ZV_VERSION);
    return kExitOk;
  }
  for (const Command& command : kCommands) {
    // The command receives only the arguments after its name. Example: "zvcli list a.pcap --csv"
    // gives list the arguments a.pcap and --csv.
    if (std::strcmp(argv[1], command.name) == 0) return RunCommand(command, Arguments(argv + 2, argv + argc));
  }
  // An unknown command is named on stderr, and the exit code is kExitUsage.
  std::fprintf(stderr, "zvcli: unknown command '%s' (see zvcli --help)\n", argv[1]);
  return kExitUsage;
}
