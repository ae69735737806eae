// zvcli list FILE [--csv] [--marks]: one line per packet with the packet list's columns
// (ID from 1, Source Address, Destination Address, Length, Summary, Protocol, Time, Adapter
// Name), aligned for a terminal or as CSV, lines ending in LF. A packet without a summary
// shows "Unknown", as in the packet list. Control characters in the texts are shown as ".".
// --marks adds a last column "Mark": "Malformed" for a packet whose decode is malformed or
// cut short (the rows the packet list marks), empty for the others.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/capture_input.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/file_command.h"
#include "cli/progress_line.h"
#include "cli/stdout_buffer.h"
#include "cli/terminal_text.h"
#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/malformed_mark.h"
#include "engine/export/packet_export.h"
#include "engine/packets/adapter_block.h"
#include "engine/packets/packet_time_text.h"
#include "sdk/text_copy.h"

namespace {

struct Column {
  const char* header;
  size_t width;
  bool rightAligned;
};

constexpr Column kColumns[] = {
    {"ID", 7, true},        {"Source Address", 21, false}, {"Destination Address", 21, false},
    {"Length", 6, true},    {"Summary", 60, false},        {"Protocol", 10, false},
    {"Time", 23, false},    {"Adapter Name", 0, false},
};
constexpr size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];
constexpr char kCsvHeader[] = "ID,Source Address,Destination Address,Length,Summary,Protocol,Time,Adapter Name";
constexpr std::string_view kUnknown = "Unknown";
// With --marks: the last column, and the width the adapter column then keeps.
constexpr Column kMarkColumn = {"Mark", 0, false};
constexpr size_t kAdapterWidthBeforeMark = 16;
constexpr std::string_view kMalformedMark = "Malformed";

struct Row {
  std::string_view cells[kColumnCount + 1];
};

// The columns of one listing: the list's own, and the mark column when asked for.
struct Layout {
  Column columns[kColumnCount + 1];
  size_t count = kColumnCount;

  explicit Layout(bool marks) {
    std::copy(std::begin(kColumns), std::end(kColumns), columns);
    if (!marks) return;
    columns[kColumnCount - 1].width = kAdapterWidthBeforeMark;
    columns[count++] = kMarkColumn;
  }
};

// The decimal digits of value, written to the end of a buffer of at least 20 characters.
std::string_view Decimal(uint64_t value, char* bufferEnd) {
  char* digits = bufferEnd;
  do {
    *--digits = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return std::string_view(digits, static_cast<size_t>(bufferEnd - digits));
}

// A summary text as the list shows it: its control bytes replaced in place.
std::string_view ShownText(char (&text)[ZV_SUMMARY_TEXT]) {
  std::string_view shown = BoundedText(text);
  ReplaceControlBytes(text, shown.size());
  return shown;
}

// Written in place into room made once: one row per packet, so the appends add up.
void AppendAligned(std::string& line, const Row& row, const Layout& layout) {
  const Column* columns = layout.columns;
  size_t room = 1;  // the line end
  for (size_t i = 0; i < layout.count; ++i) room += std::max(row.cells[i].size(), columns[i].width) + 2;
  size_t start = line.size();
  line.resize(start + room);
  char* out = line.data() + start;
  for (size_t i = 0; i < layout.count; ++i) {
    std::string_view cell = row.cells[i];
    size_t padding = cell.size() < columns[i].width ? columns[i].width - cell.size() : 0;
    if (columns[i].rightAligned) out = std::fill_n(out, padding, ' ');
    out = std::copy(cell.begin(), cell.end(), out);
    if (i + 1 == layout.count) break;
    out = std::fill_n(out, (columns[i].rightAligned ? 0 : padding) + 2, ' ');  // the padding and the gap
  }
  while (out != line.data() && out[-1] == ' ') --out;
  *out++ = '\n';
  line.resize(static_cast<size_t>(out - line.data()));
}

void AppendCsv(std::string& line, const Row& row, const Layout& layout) {
  for (size_t i = 0; i < layout.count; ++i) {
    if (i > 0) line += ',';
    bool number = i == 0 || i == 3;
    if (number) line += row.cells[i];
    else AppendQuotedCsvText(line, row.cells[i]);
  }
  line += '\n';
}

struct ListOptions {
  std::string path;
  bool csv = false;
  bool marks = false;
};

bool ParseOptions(const Arguments& arguments, ListOptions* options) {
  for (const std::string& argument : arguments) {
    if (argument == "--csv") options->csv = true;
    else if (argument == "--marks") options->marks = true;
    else if (options->path.empty() && !IsOption(argument)) options->path = argument;
    else return false;
  }
  return !options->path.empty();
}

}  // namespace

int RunListCommand(const Arguments& arguments) {
  ListOptions options;
  FileCommandInput input;
  int exitCode = StartFileCommand(arguments, "zvcli list FILE [--csv] [--marks]", ParseOptions, &options, &input);
  if (exitCode != kExitOk) return exitCode;
  CaptureFileReader* reader = input.reader.get();

  StdoutBuffer out;
  ProgressLine progress("listing " + options.path, true);
  std::string line;
  const Layout layout(options.marks);
  if (options.csv) {
    line = kCsvHeader;
    line += options.marks ? ",Mark\n" : "\n";
  } else {
    Row header;
    for (size_t i = 0; i < layout.count; ++i) header.cells[i] = layout.columns[i].header;
    AppendAligned(line, header, layout);
  }
  out.Write(line);
  ZV_PACKET_SUMMARY summary;
  PacketTimeFormatter time;
  char id[24];
  char length[24];
  const ZV_ADAPTER_OPEN_BLOCK* lastAdapter = nullptr;
  std::string adapterName;
  uint64_t number = 0;
  while (ZV_CATPURE_DATA_PACKET* packet = reader->Next()) {
    if (!input.Reads(packet)) continue;
    if (!input.filters.Displays(packet, ++number)) {
      progress.Update(number, *reader);
      continue;
    }
    Row row;
    row.cells[0] = Decimal(number, id + sizeof id);
    if (PsGetPacketSummary(packet, &summary) == PS_SUCCESS) {
      row.cells[1] = ShownText(summary.Source);
      row.cells[2] = ShownText(summary.Destination);
      row.cells[4] = ShownText(summary.Summary);
      row.cells[5] = ShownText(summary.Protocol);
    } else {
      row.cells[1] = row.cells[2] = row.cells[4] = row.cells[5] = kUnknown;
    }
    row.cells[3] = Decimal(packet->Header.CapturedLength, length + sizeof length);
    row.cells[6] = time.Format(packet->Header.TimeStamp);
    if (packet->Adapter != lastAdapter) {
      lastAdapter = packet->Adapter;
      adapterName = lastAdapter != nullptr ? lastAdapter->Description : "";
      ReplaceControlBytes(adapterName.data(), adapterName.size());
    }
    row.cells[7] = adapterName;
    if (options.marks) {
      BYTE malformed = 0;
      PsIsPacketMalformed(packet, &malformed);
      row.cells[kColumnCount] = malformed != 0 ? kMalformedMark : std::string_view();
    }
    line.clear();
    if (options.csv) AppendCsv(line, row, layout);
    else AppendAligned(line, row, layout);
    out.Write(line);
    progress.Update(number, *reader);
  }
  if (!out.Finish()) {
    std::fprintf(stderr, "zvcli: cannot write the list: %s\n", std::strerror(out.Error()));
    return kExitWriteFailed;
  }
  return ReportInputProblems(options.path, reader->Report());
}
