// Capture filters in libpcap's expression language ("tcp port 443 and host 10.1.2.3"),
// compiled by libpcap and run on packets already read (pcap_offline_filter). Every
// packet the engine reads from a file or an Ethernet adapter holds an Ethernet frame, so
// expressions are compiled for Ethernet; connection monitor packets never match.
#pragma once

#include <pcap/pcap.h>

#include <memory>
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
  BpfFilter() = default;
  bpf_program program_{};
};
