// Capture filters in libpcap's expression language ("tcp port 443 and host 10.1.2.3"),
// compiled by libpcap and run on packets already read (pcap_offline_filter). A packet is
// filtered by a program compiled for the link type of its medium (link_type_medium.h), as
// tcpdump compiles one for the link type it reads: the expression is checked against
// Ethernet when it is compiled, and compiled again for each other link type on its first
// packet. A packet whose link type the expression cannot apply to ("ether host ..." on raw
// IP frames), and a packet of a medium without a link type (the connection monitor's TCP
// and UDP packets), never matches.
#pragma once

#include <pcap/pcap.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/zvsdk.h"

class BpfFilter {
 public:
  BpfFilter(const BpfFilter&) = delete;
  BpfFilter& operator=(const BpfFilter&) = delete;
  ~BpfFilter();

  // PS_SUCCESS with the filter; PS_INVALID_PARAMETER with libpcap's message.
  static int Compile(const std::string& expression, std::unique_ptr<BpfFilter>* filter, std::string* message);

  bool Matches(const ZV_CATPURE_DATA_PACKET* packet) const;

 private:
  explicit BpfFilter(std::string expression) : expression_(std::move(expression)) {}
  // The program for a link type, compiled on first use; empty when libpcap refuses the
  // expression for that link type.
  const bpf_program* ProgramFor(DWORD linkType) const;

  const std::string expression_;
  mutable std::mutex lock_;  // the programs are compiled on first use
  mutable std::map<DWORD, std::unique_ptr<bpf_program>> programs_;  // by link type; empty: refused
};
