// Comparing what `zvcli decode` prints for a capture with what tshark reads from the same
// frames: per packet, the values one pattern picks from our field lines against the values
// of one tshark field.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zv::test::crosscheck {

// The field lines `zvcli decode` printed for each packet, by packet number (from 1). Each line is
// trimmed of its indentation and prefixed with its layer (the text of its top-level line
// up to the first colon) and ": "; below a line that ends in "ZONE Section" that line and
// " > " come next, so a record's fields can be told from a question's:
//   "DNS Response Packet: Answer ZONE Section > TTL = 0x00000e10"
using DecodedPackets = std::map<int, std::vector<std::string>>;
DecodedPackets ParseDecodeOutput(const std::string& output);

// Every value of every field, per packet (in capture order); values of one field are
// listed in the order tshark found them.
using TsharkPacket = std::map<std::string, std::vector<std::string>>;
std::vector<TsharkPacket> ReadTsharkFields(const std::string& capture, const std::vector<std::string>& fields);

// Runs a program (found on PATH when not given by path) with its output collected; empty when it cannot be started.
struct ProgramOutput {
  int exitCode;
  std::string out;
};
std::optional<ProgramOutput> RunProgram(const std::vector<std::string>& arguments);
bool TsharkInstalled();

// How the two sides' values are made comparable.
enum class Values {
  Text,      // as they are
  Number,    // integers, decimal or 0x-hexadecimal on either side
  Boolean,   // 1/0, True/False
  Binary,    // binary digits on our side (spaces ignored), a number on tshark's
  Presence,  // only how many values each side has
};

struct Comparison {
  const char* tsharkField;
  const char* pattern;  // a regular expression over our lines; group 1 is the value
  Values values;
  bool whereTsharkHasValues = false;  // compare only packets for which tshark has some value
  bool dropEmpty = false;             // leave out empty values on both sides
};

// The values `pattern` picks from the lines, in order.
std::vector<std::string> PickValues(const std::vector<std::string>& lines, const std::string& pattern);
// Both sides normalised for comparison; values of ours that hold a compression pointer
// ("<pointer to") are dropped together with tshark's value at the same place, and with
// dropEmpty the empty values of both sides.
void Normalise(const Comparison& comparison, std::vector<std::string>& ours, std::vector<std::string>& theirs);

// Runs zvcli decode and tshark over the capture and expects every comparison to agree on
// every packet tshark lists, except the packets in `apart` (numbered from 0), which the
// caller checks on its own.
void ExpectSameValues(const std::string& capture, const std::vector<Comparison>& comparisons,
                      const std::vector<int>& apart = {});

}  // namespace zv::test::crosscheck
