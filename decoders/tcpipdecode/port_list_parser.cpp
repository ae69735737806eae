// Parsing the port list text (ports_list.txt, a format of this program's own).
#include "decoders/tcpipdecode/port_list_parser.h"

#include <strings.h>

namespace zv::tcpipdecode {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads one line's fields from `line` (without its line end).
class LineReader {
 public:
  explicit LineReader(std::string_view line) : line_(line) {}

  bool AtEnd() const { return position_ >= line_.size(); }
  // Returns the bytes from the current position up to the first character `stop` accepts, or to
  // the end of the line, and leaves the position on that stop character; it returns an empty view
  // when the position already stands on one.
  std::string_view Until(bool (*stop)(char)) {
    size_t begin = position_;
    while (!AtEnd() && !stop(line_[position_])) ++position_;
    return line_.substr(begin, position_ - begin);
  }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(line_[position_])) ++position_;
  }
  void Skip() { ++position_; }
  // Gives an empty view once the position has passed the end, so calling it after Skip() at the
  // last character does no out-of-range substr.
  std::string_view Rest() const { return AtEnd() ? std::string_view() : line_.substr(position_); }

 private:
  std::string_view line_;
  size_t position_ = 0;
};

// The decimal number at the start of digits (as far as digits go), kept to 16 bits.
WORD PortNumber(std::string_view digits) {
  // Reading stops at the first non-digit, so "80" gives 80 and an empty string gives 0. The mask
  // keeps the running value below 2^20, so the multiplication cannot overflow, and the cast then
  // keeps the low 16 bits: "70000" gives 70000 - 65536 = 4464.
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    value = (value * 10 + static_cast<unsigned>(c - '0')) & 0xFFFFF;
  }
  return static_cast<WORD>(value);
}

// Example: "http 80/tcp World Wide Web" gives keyword "http", port 80, transport TCP and
// description "World Wide Web". A line starting with a blank gets an empty keyword.
bool ParseLine(std::string_view line, PortListEntry& entry) {
  if (line.empty() || line[0] == '#') return false;
  LineReader reader(line);
  std::string_view keyword = reader.Until(IsBlank);
  reader.SkipBlanks();
  std::string_view port = reader.Until([](char c) { return c == '/'; });
  // No "/" was found, so the line has no transport.
  if (reader.AtEnd()) return false;
  reader.Skip();  // the "/"
  std::string transport(reader.Until(IsBlank));
  if (strcasecmp(transport.c_str(), "tcp") == 0) {
    entry.transport = kTransportTcp;
  } else if (strcasecmp(transport.c_str(), "udp") == 0) {
    entry.transport = kTransportUdp;
  } else {
    return false;
  }
  if (reader.AtEnd()) return false;  // no blank after the transport
  reader.SkipBlanks();
  std::string_view description = reader.Rest();
  if (description.empty()) return false;
  entry.keyword = keyword;
  entry.port = PortNumber(port);
  entry.description = description;
  entry.boundProtocol = nullptr;
  return true;
}

}  // namespace

std::vector<PortListEntry> ParsePortList(std::string_view text) {
  std::vector<PortListEntry> entries;
  size_t begin = 0;
  while (begin < text.size()) {
    // A CR LF line end splits into the line and an empty line between CR and LF. ParseLine refuses
    // the empty one, so CR LF, CR and LF files all give the same entries.
    size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) end = text.size();
    PortListEntry entry{};
    if (ParseLine(text.substr(begin, end - begin), entry)) entries.push_back(std::move(entry));
    begin = end + 1;
  }
  return entries;
}

}  // namespace zv::tcpipdecode
