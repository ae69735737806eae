// Writing packets to a pcap file: microsecond timestamps, the link type of the packets'
// medium (link_type_medium.h) in the file header. A pcap file holds one link type: the
// first packet's decides, and a packet of another ends the writing as refused (nothing
// is put in place; the report names both). Packets of media without a link type (the
// connection monitor's TCP and UDP packets) and frames too long for a pcap reader are
// left out and counted.
#pragma once

#include <cstdint>
#include <string>

#include "engine/io/atomic_file.h"
#include "engine/packets/packet_list.h"

struct PcapWriteReport {
  uint64_t written = 0;
  uint64_t skippedNoLinkType = 0;  // media without a link type
  uint64_t skippedTooLong = 0;     // frames beyond the snapshot length readers accept
  // A pcap file refused for needing two link types: the file's and the other one.
  bool mixedLinkTypes = false;
  DWORD linkType = 0;
  DWORD otherLinkType = 0;
};

// "NAME: a pcap file holds one link type, and these packets have two (EN10MB and USER0);
// save them as .pcapng or .zvd".
std::string MixedLinkTypesMessage(const std::string& path, const PcapWriteReport& report);

class PcapFileWriter {
 public:
  // PS_SUCCESS, or PS_CANNOT_CREATE_FILE when the file cannot be created.
  int Open(const std::string& path, WriteMode mode = WriteMode::Replace);
  // Hands what was added to the file now (a live capture's file is readable up to here).
  int Flush() { return file_.Flush() ? PS_SUCCESS : PS_FAILURE; }
  // PS_SUCCESS when the packet was written or left out (see the report); PS_FAILURE once a
  // write failed or a packet of a second link type came.
  int Add(const ZV_CATPURE_DATA_PACKET* packet);
  // Puts the file in place (also with no packet: a pcap file holding only its header, of
  // link type Ethernet): PS_SUCCESS, or PS_FAILURE with the target left as it was.
  int Finish();
  const PcapWriteReport& Report() const { return report_; }

 private:
  // The file header, written before the first packet.
  void WriteHeader(DWORD linkType);

  AtomicFileWriter file_;
  PcapWriteReport report_;
  bool headerWritten_ = false;
  bool failed_ = false;
};

// Writes the list as a pcap file: the statuses of PcapFileWriter; the report when given.
int SavePcapFile(const std::string& path, const PacketList& packets, PcapWriteReport* report = nullptr);
