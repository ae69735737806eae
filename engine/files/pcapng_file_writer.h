// Writing packets to a pcapng file: one section (byte order of this machine), one
// interface description block per adapter and link type, written before its first packet
// (if_name: the device name, if_description: the adapter's description, the link type of
// the packets' medium (link_type_medium.h), nanosecond timestamps), and one enhanced
// packet block per packet. Packets of media without a link type (the connection
// monitor's TCP and UDP packets) and frames too long for readers are left out and counted.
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
  struct Interface {
    const ZV_ADAPTER_OPEN_BLOCK* adapter;
    DWORD linkType;
    bool operator==(const Interface&) const = default;
  };
  // The number of the interface, its description block written first when it is new.
  uint32_t InterfaceOf(const Interface& interface);
  void WriteBlock(uint32_t type, const std::vector<unsigned char>& body);

  AtomicFileWriter file_;
  PcapWriteReport report_;
  std::vector<Interface> interfaces_;     // by interface number
  std::vector<unsigned char> packetBody_;  // reused for every packet block
  bool failed_ = false;
};

// Writes the list as a pcapng file: the statuses of PcapngFileWriter; the report when given.
int SavePcapngFile(const std::string& path, const PacketList& packets, PcapWriteReport* report = nullptr);
