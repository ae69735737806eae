// Writing packets to a pcapng file: one section (byte order of this machine), one
// interface description block per adapter, written before that adapter's first packet
// (if_name: the device name, if_description: the adapter's description, link type
// Ethernet, nanosecond timestamps), and one enhanced packet block per packet. As in a pcap
// file, only Ethernet-framed packets (medium 0 and 3) can be written; the others
// (connection-monitor packets) and frames too long for readers are left out and counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/pcap_file_writer.h"
#include "engine/io/atomic_file.h"
#include "engine/packets/packet_list.h"

class PcapngFileWriter {
 public:
  // PS_SUCCESS, or PS_CANNOT_CREATE_FILE when the file cannot be created.
  int Open(const std::string& path, WriteMode mode = WriteMode::Replace);
  // Hands what was added to the file now (a live capture's file is readable up to here).
  int Flush() { return file_.Flush() ? PS_SUCCESS : PS_FAILURE; }
  // PS_SUCCESS when the packet was written or left out (see the report); PS_FAILURE once a
  // write failed.
  int Add(const ZV_CATPURE_DATA_PACKET* packet);
  // Puts the file in place (with no packet: a section header alone): PS_SUCCESS, or
  // PS_FAILURE with the target left as it was.
  int Finish();
  const PcapWriteReport& Report() const { return report_; }

 private:
  // The interface number of the packet's adapter, its description block written first
  // when it is new.
  uint32_t InterfaceOf(const ZV_ADAPTER_OPEN_BLOCK* adapter);
  void WriteBlock(uint32_t type, const std::vector<unsigned char>& body);

  AtomicFileWriter file_;
  PcapWriteReport report_;
  std::vector<const ZV_ADAPTER_OPEN_BLOCK*> interfaces_;  // by interface number
  std::vector<unsigned char> packetBody_;                 // reused for every packet block
  bool failed_ = false;
};

// Writes the list as a pcapng file: the statuses of PcapngFileWriter; the report when given.
int SavePcapngFile(const std::string& path, const PacketList& packets, PcapWriteReport* report = nullptr);
