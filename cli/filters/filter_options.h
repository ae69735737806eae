// -Y FILTER (a display filter) and -f EXPR (a capture filter in libpcap's language) of the
// commands that read capture files. A capture filter acts as if the file had been captured
// with it: the packets it drops are left out before packets are numbered. A display filter
// only hides packets: the packets it keeps keep the numbers they have without it.
#pragma once

#include <memory>
#include <string>

#include "cli/commands.h"
#include "engine/filter/bpf_filter.h"
#include "engine/filter/filter_matcher.h"
#include "engine/filter/filter_program.h"
#include "engine/filter/packet_place.h"
#include "engine/streams/stream_index.h"

class FilterOptions {
 public:
  // Takes "-Y FILTER" (when displayFilter is allowed) and "-f EXPR" out of the arguments.
  // False when a value is missing or an option is given twice.
  bool Take(Arguments& arguments, bool displayFilter = true);
  // Compiles the filters (the display filter once the engine is up). kExitOk, or
  // kExitUsage after printing libpcap's message or the display filter's error.
  int Compile();

  // The capture filter's verdict (always true without -f).
  bool Captures(const ZV_CATPURE_DATA_PACKET* packet) const { return capture_ == nullptr || capture_->Matches(packet); }
  // Numbers the TCP and UDP conversations of the packets given to Displays, so that their
  // places hold tcp.stream and udp.stream (a display filter naming them asks for it itself).
  void NumberStreams() { numbersStreams_ = true; }
  // Gives the packet numbered `number` its place. Every packet read must be placed, once
  // and in order, through this or Displays: stream numbers count them all.
  void Locate(const ZV_CATPURE_DATA_PACKET* packet, uint64_t number);
  // Places the packet, then gives the display filter's verdict (always true without -Y).
  bool Displays(ZV_CATPURE_DATA_PACKET* packet, uint64_t number);
  // The place of the packet placed last.
  const PacketPlace& Place() const { return place_; }

  static constexpr const char* kUsage = "[-Y FILTER] [-f EXPR]";

 private:
  std::string displayText_;
  std::string captureText_;
  bool hasDisplay_ = false;
  bool hasCapture_ = false;
  std::unique_ptr<FilterProgram> display_;
  std::unique_ptr<BpfFilter> capture_;
  FilterMatcher matcher_;
  bool numbersStreams_ = false;
  StreamIndex streams_;
  PacketPlace place_;
};
