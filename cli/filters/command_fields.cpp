// zvcli fields FILE -e KEY ... : one line per packet with the values of the fields named,
// as tshark -T fields prints them (-E separator=, header=y, aggregator=, occurrence=);
// zvcli fields --list: every field key the loaded decoders and the host define.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/capture_input.h"
#include "cli/cli_engine.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/file_command.h"
#include "cli/progress_line.h"
#include "cli/stdout_buffer.h"
#include "cli/terminal_text.h"
#include "cli/text_table.h"
#include "engine/dissection/field_keys.h"
#include "engine/filter/display_filter.h"
#include "engine/filter/filter_matcher.h"

namespace {

// Printed as the synopsis on a usage error; the --profile, -Y and -f usage is printed after it.
constexpr const char* kUsage = "zvcli fields FILE -e KEY [-e KEY ...] [-E separator=C] [-E header=y] "
                               "[-E aggregator=C] [-E occurrence=f|l|a]";

// Filled by ParseOptions. The defaults give tab-separated cells, ',' between occurrences, every
// occurrence and no header line.
struct FieldsOptions {
  std::string path;
  std::vector<std::string> keys;
  std::string separator = "\t";
  std::string aggregator = ",";
  char occurrence = 'a';  // f first, l last, a all
  bool header = false;
};

// "/t" and "/s" stand for a tab and a space, as tshark reads them.
std::string SeparatorText(const std::string& value) {
  if (value == "/t") return "\t";
  if (value == "/s") return " ";
  return value;
}

// Reads one -E value of the form NAME=VALUE. It rejects a missing '=', an unknown name, an empty
// separator or aggregator, and any value outside the allowed set. Example: "separator=/s" sets the
// separator to a space.
bool TakeFormatOption(const std::string& option, FieldsOptions* options) {
  size_t equals = option.find('=');
  if (equals == std::string::npos) return false;
  std::string name = option.substr(0, equals);
  std::string value = option.substr(equals + 1);
  if (name == "separator" && !value.empty()) options->separator = SeparatorText(value);
  else if (name == "aggregator" && !value.empty()) options->aggregator = SeparatorText(value);
  else if (name == "header" && (value == "y" || value == "n")) options->header = value == "y";
  else if (name == "occurrence" && (value == "f" || value == "l" || value == "a")) options->occurrence = value[0];
  else return false;
  return true;
}

bool ParseOptions(const Arguments& arguments, FieldsOptions* options) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A -e or -E in last place has no value to take, so the command line is rejected instead of
    // reading past the end.
    if ((argument == "-e" || argument == "-E") && i + 1 == arguments.size()) return false;
    // ++i consumes the value so it is never taken for the path. The first non-option argument
    // becomes the path ("-" counts as one), and any other stray argument is an error.
    if (argument == "-e") options->keys.push_back(arguments[++i]);
    else if (argument == "-E") {
      if (!TakeFormatOption(arguments[++i], options)) return false;
    } else if (options->path.empty() && !IsOption(argument)) options->path = argument;
    else return false;
  }
  // Both a file and at least one -e key are required.
  return !options->keys.empty() && !options->path.empty();
}

// The --list mode starts the engine itself and prints every key in one table; a key without a
// description gets an empty cell.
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

// The columns' fields; false after printing which name is not a field.
bool ResolveColumns(const std::vector<std::string>& keys, std::vector<FilterField>* fields, bool* needsTree,
                    bool* needsStreams) {
  *needsTree = false;
  *needsStreams = false;
  // Keys are resolved in order, and the first unknown key stops the loop after its error is
  // printed. needsTree and needsStreams end up true when any column needs them.
  for (const std::string& key : keys) {
    FilterField field;
    FilterError error;
    if (ResolveFilterField(key, &field, &error) != PS_SUCCESS) {
      std::fprintf(stderr, "zvcli fields: -e %s: %s\n", key.c_str(), error.message.c_str());
      return false;
    }
    *needsTree = *needsTree || field.IsInTree();
    *needsStreams = *needsStreams || field.IsStream();
    fields->push_back(std::move(field));
  }
  return true;
}

// The field's values as one cell, the occurrences joined by the aggregator, control bytes
// shown as ".".
void AppendCell(const PacketFields& packet, const FilterField& field, const FieldsOptions& options,
                std::string& line) {
  // lastStart marks where the latest value begins. The callback returns true only in mode 'f', the
  // one mode that wants nothing after the first value.
  size_t start = line.size();
  size_t lastStart = start;
  bool first = true;
  packet.Any(field, [&](const FieldValue& value) {
    if (!first) line += options.aggregator;
    lastStart = line.size();
    first = false;
    AppendFieldValueText(value, line);
    ReplaceControlBytes(line.data() + lastStart, line.size() - lastStart);  // a tab or line end would split the line
    return options.occurrence == 'f';
  });
  // For 'l', everything before the last value is cut, aggregators included. Values a, b, c give
  // "a,b,c" with lastStart 4, and erasing from start leaves "c". With one value or none, nothing
  // is erased.
  if (options.occurrence == 'l' && lastStart != start) line.erase(start, lastStart - start);
}

void AppendHeader(const FieldsOptions& options, std::string& line) {
  for (size_t i = 0; i < options.keys.size(); ++i) {
    if (i != 0) line += options.separator;
    line += options.keys[i];
  }
  line += '\n';
}

}  // namespace

int RunFieldsCommand(const Arguments& arguments) {
  if (arguments.size() == 1 && arguments[0] == "--list") return PrintFieldKeys();
  FieldsOptions options;
  FileCommandInput input;
  int exitCode = StartFileCommand(arguments, kUsage, ParseOptions, &options, &input);
  if (exitCode != kExitOk) return exitCode;
  std::vector<FilterField> fields;
  bool needsTree = false;
  bool needsStreams = false;
  if (!ResolveColumns(options.keys, &fields, &needsTree, &needsStreams)) return kExitUsage;
  // This must be set before the first packet is placed, because stream numbers count every packet
  // Displays places.
  if (needsStreams) input.filters.NumberStreams();

  CaptureFileReader* reader = input.reader.get();
  StdoutBuffer out;
  ProgressLine progress("reading " + options.path, true);
  std::string line;
  // The header waits in line and goes out together with the first shown packet's line.
  if (options.header) AppendHeader(options, line);
  PacketFields packetFields;
  uint64_t number = 0;
  while (ZV_CATPURE_DATA_PACKET* packet = reader->Next()) {
    // Packets the capture filter or the profile drops are skipped before numbering, so the numbers
    // count only the packets read. The display filter is tested after numbering, so hidden packets
    // keep their numbers.
    if (!input.Reads(packet)) continue;
    progress.Update(++number, *reader);
    if (!input.filters.Displays(packet, number)) continue;
    GatherPacketFields(packetFields, packet, input.filters.Place(), needsTree);
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i != 0) line += options.separator;
      AppendCell(packetFields, fields[i], options, line);
    }
    line += '\n';
    out.Write(line);
    line.clear();
  }
  // line is non-empty here only when no packet was shown, so the header is still written.
  if (!line.empty()) out.Write(line);
  if (!out.Finish()) {
    std::fprintf(stderr, "zvcli: cannot write the fields: %s\n", std::strerror(out.Error()));
    return kExitWriteFailed;
  }
  return ReportInputProblems(options.path, reader->Report());
}
