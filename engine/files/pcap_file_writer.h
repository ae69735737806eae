// Writing packets to a pcap file: Ethernet link type, microsecond timestamps. Only
// Ethernet-framed packets (medium 0 and 3) can be written there; the others
// (connection-monitor packets) and frames too long for a pcap reader are left out and counted.
#pragma once

#include <cstdint>
#include <string>

#include "engine/io/atomic_file.h"
#include "engine/packets/packet_list.h"

struct PcapWriteReport {
  uint64_t written = 0;
  uint64_t skippedNotEthernet = 0;  // medium types other than 0 and 3
  uint64_t skippedTooLong = 0;      // frames beyond the snapshot length readers accept
};

class PcapFileWriter {
 public:
  // PS_SUCCESS, or PS_CANNOT_CREATE_FILE when the file cannot be created.
  int Open(const std::string& path, WriteMode mode = WriteMode::Replace);
  // Hands what was added to the file now (a live capture's file is readable up to here).
  int Flush() { return file_.Flush() ? PS_SUCCESS : PS_FAILURE; }
  // PS_SUCCESS when the packet was written or left out (see the report); PS_FAILURE once a
  // write failed.
  int Add(const ZV_CATPURE_DATA_PACKET* packet);
  // Puts the file in place (also with no packet: a pcap file holding only its header):
  // PS_SUCCESS, or PS_FAILURE with the target left as it was.
  int Finish();
  const PcapWriteReport& Report() const { return report_; }

 private:
  AtomicFileWriter file_;
  PcapWriteReport report_;
  bool failed_ = false;
};

// Writes the list as a pcap file: the statuses of PcapFileWriter; the report when given.
int SavePcapFile(const std::string& path, const PacketList& packets, PcapWriteReport* report = nullptr);
