/*
 * Cross-checks the program's decoders against tshark: both decode the same capture file, and their
 * values are compared field by field with gtest expectations. RunProgram spawns either tool with
 * standard output sent to one scratch file, so calls must not overlap. ParseDecodeOutput turns
 * zvcli's text into a list of "layer: field" lines per packet number. ReadTsharkFields turns
 * tshark's field output into a map from field name to values. ExpectSameValues picks our values
 * with each Comparison's pattern, normalises both sides with Normalise and compares them.
 */
#include "tests/cli/crosscheck.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/test_files.h"

// The process environment is passed to posix_spawnp, so the spawned tools see the same environment
// as the tests.
extern char** environ;

namespace zv::test::crosscheck {

namespace {

// A packet's number follows this banner. The Length line marks where its field lines start, and a
// line ending in "ZONE Section" opens a section.
const std::string kPacketBanner = "========================= Packet ";
const std::string kLengthLine = "Length             : ";
const std::string kSectionEnd = "ZONE Section";

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // A trailing carriage return is dropped so CRLF output splits into the same lines as LF
    // output.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Empty parts are kept, so columns stay in place. For example, "a\t\tb" splits into {"a", "",
// "b"}, and an empty text gives {""}.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

size_t Indentation(const std::string& line) {
  size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? line.size() : first;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Binary values are ours as bit groups, e.g. "0100 0101" gives 69, while tshark's side is read as
// a number. Number parsing uses base 0, so "0x45" also gives 69, and non-numeric text gives 0.
// Presence turns any value into "present".
std::string NormaliseOne(Values values, const std::string& value, bool ours) {
  switch (values) {
    case Values::Text: return value;
    case Values::Presence: return "present";
    case Values::Binary: {
      if (!ours) return NormaliseOne(Values::Number, value, ours);
      std::string digits;
      for (char c : value) {
        if (c != ' ') digits += c;
      }
      return std::to_string(std::strtoull(digits.c_str(), nullptr, 2));
    }
    case Values::Number: return value.empty() ? value : std::to_string(std::strtoull(value.c_str(), nullptr, 0));
    case Values::Boolean: return value == "True" || value == "1" ? "1" : value == "False" || value == "0" ? "0" : value;
  }
  return value;
}

}  // namespace

// Walks the output as a state machine. Text before the first banner is skipped. After each banner,
// lines are skipped up to the Length line. Field lines then follow until an empty line.
DecodedPackets ParseDecodeOutput(const std::string& output) {
  DecodedPackets packets;
  std::vector<std::string>* current = nullptr;
  bool inFields = false;
  std::string layer;
  std::string section;
  size_t sectionIndentation = 0;
  for (const std::string& line : SplitLines(output)) {
    if (line.rfind(kPacketBanner, 0) == 0) {
      // The number after the banner selects the packet's list. A repeated number appends to the
      // list already there.
      current = &packets[std::atoi(line.c_str() + kPacketBanner.size())];
      inFields = false;
      continue;
    }
    if (current == nullptr) continue;
    if (!inFields) {
      inFields = line.rfind(kLengthLine, 0) == 0;
      section.clear();
      continue;
    }
    if (line.empty()) {  // the hex dump follows
      current = nullptr;
      continue;
    }
    size_t indentation = Indentation(line);
    std::string text = line.substr(indentation);
    // An unindented line starts a layer. The layer's name is its text up to the first colon, or
    // the whole text if there is none.
    if (indentation == 0) {  // a layer's top-level line
      layer = text.substr(0, text.find(':'));
      section.clear();
      current->push_back(text);
      continue;
    }
    // A line indented no deeper than the section header ends that section. A new header replaces
    // the old one, so sections do not nest. For example, "Flags ZONE Section" under layer IPv4,
    // then a deeper "More: 0", gives "IPv4: Flags ZONE Section > More: 0".
    if (!section.empty() && indentation <= sectionIndentation) section.clear();
    if (EndsWith(text, kSectionEnd)) {
      section = text;
      sectionIndentation = indentation;
      current->push_back(layer + ": " + text);
      continue;
    }
    current->push_back(layer + ": " + (section.empty() ? text : section + " > " + text));
  }
  return packets;
}

// posix_spawnp searches PATH for argv[0]. The arguments are copied because argv needs non-const
// char pointers. Input comes from /dev/null, output overwrites program.out, and errors are
// discarded.
std::optional<ProgramOutput> RunProgram(const std::vector<std::string>& arguments) {
  std::string outPath = ScratchPath("program.out");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> all = arguments;
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  // A normal exit gives its status. Death by a signal gives 128 plus the signal, so SIGKILL (9)
  // reads as 137.
  return ProgramOutput{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadText(outPath)};
}

bool TsharkInstalled() {
  std::optional<ProgramOutput> version = RunProgram({"tshark", "--version"});
  return version.has_value() && version->exitCode == 0;
}

// Tabs separate fields and the 0x1F byte separates a field's occurrences; occurrence=a keeps them
// all. An empty column leaves the field out of the packet's map. A failed run yields no packets.
std::vector<TsharkPacket> ReadTsharkFields(const std::string& capture, const std::vector<std::string>& fields) {
  std::vector<std::string> arguments = {"tshark", "-r", capture, "-T", "fields", "-E", "separator=\t",
                                        "-E", "aggregator=\x1F", "-E", "occurrence=a"};
  for (const std::string& field : fields) {
    arguments.push_back("-e");
    arguments.push_back(field);
  }
  std::vector<TsharkPacket> packets;
  std::optional<ProgramOutput> output = RunProgram(arguments);
  if (!output.has_value() || output->exitCode != 0) return packets;
  for (const std::string& line : SplitLines(output->out)) {
    std::vector<std::string> columns = Split(line, '\t');
    TsharkPacket packet;
    for (size_t i = 0; i < fields.size() && i < columns.size(); ++i) {
      if (!columns[i].empty()) packet[fields[i]] = Split(columns[i], '\x1F');
    }
    packets.push_back(packet);
  }
  return packets;
}

std::vector<std::string> PickValues(const std::vector<std::string>& lines, const std::string& pattern) {
  const std::regex expression(pattern);
  std::vector<std::string> values;
  std::smatch match;
  for (const std::string& line : lines) {
    // regex_match must match the whole line, and capture group 1 is the value taken.
    if (std::regex_match(line, match, expression)) values.push_back(match[1].str());
  }
  return values;
}

void Normalise(const Comparison& comparison, std::vector<std::string>& ours, std::vector<std::string>& theirs) {
  std::vector<std::string> keptOurs;
  std::vector<std::string> keptTheirs;
  // When our value at index i points elsewhere ("<pointer to"), both index-i values are skipped so
  // the remaining pairs stay aligned. Empty values are dropped separately on each side when
  // dropEmpty is set.
  for (size_t i = 0; i < std::max(ours.size(), theirs.size()); ++i) {
    bool pointer = i < ours.size() && ours[i].find("<pointer to") != std::string::npos;
    if (pointer) continue;
    if (i < ours.size() && !(comparison.dropEmpty && ours[i].empty())) {
      keptOurs.push_back(NormaliseOne(comparison.values, ours[i], true));
    }
    if (i < theirs.size() && !(comparison.dropEmpty && theirs[i].empty())) {
      keptTheirs.push_back(NormaliseOne(comparison.values, theirs[i], false));
    }
  }
  ours = keptOurs;
  theirs = keptTheirs;
}

void ExpectSameValues(const std::string& capture, const std::vector<Comparison>& comparisons,
                      const std::vector<int>& apart) {
  std::optional<ProgramOutput> decoded = RunProgram({ZV_ZVCLI_PATH, "decode", capture});
  ASSERT_TRUE(decoded.has_value() && decoded->exitCode == 0) << "zvcli decode " << capture;
  DecodedPackets ours = ParseDecodeOutput(decoded->out);
  std::vector<std::string> fields;
  for (const Comparison& comparison : comparisons) fields.push_back(comparison.tsharkField);
  std::vector<TsharkPacket> theirs = ReadTsharkFields(capture, fields);
  ASSERT_FALSE(theirs.empty()) << "tshark read nothing from " << capture;
  for (size_t packet = 0; packet < theirs.size(); ++packet) {
    // apart lists 0-based packet indexes to leave out of the comparison.
    if (std::find(apart.begin(), apart.end(), static_cast<int>(packet)) != apart.end()) continue;
    for (const Comparison& comparison : comparisons) {
      auto found = theirs[packet].find(comparison.tsharkField);
      std::vector<std::string> theirValues = found == theirs[packet].end() ? std::vector<std::string>{} : found->second;
      // With whereTsharkHasValues set, a field tshark gave no value for is not compared at all.
      if (comparison.whereTsharkHasValues && theirValues.empty()) continue;
      // decode numbers the packets from 1, as tshark's frame numbers
      std::vector<std::string> ourValues = PickValues(ours[static_cast<int>(packet) + 1], comparison.pattern);
      Normalise(comparison, ourValues, theirValues);
      EXPECT_EQ(ourValues, theirValues) << capture << ", packet " << packet << ", " << comparison.tsharkField;
    }
  }
}

}  // namespace zv::test::crosscheck
