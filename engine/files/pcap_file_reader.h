// Reading pcap files, and pcap or pcapng streams (pipes, FIFOs, standard input), through
// libpcap into packets of the medium of the file's link type (linked_frame_packet.h). All
// packets come from one detached adapter block named "<file name> interface 0". Truncated
// frames keep the bytes that were captured. Timestamps (microsecond or
// nanosecond files; a pcap record's seconds an unsigned 32-bit count) become FILETIME
// values. pcapng files on disk are read by PcapngFileReader, which knows their interfaces.
#pragma once

#include <pcap/pcap.h>

#include <string>

#include "engine/files/capture_file_reader.h"
#include "engine/files/linked_frame_packet.h"
#include "engine/packets/reusable_packet.h"

class PcapFileReader : public CaptureFileReader {
 public:
  PcapFileReader() = default;
  ~PcapFileReader() override;

  // PS_SUCCESS, or PS_FAILURE when libpcap refuses the file; the reason is then in the report.
  int Open(const std::string& path);
  // Reads a stream (pipe, FIFO, standard input) from the descriptor, which it takes over.
  // Packets of a pcapng stream all come from one adapter named after name.
  int OpenStream(int fd, const std::string& name);
  ZV_CATPURE_DATA_PACKET* Next() override;
  uint64_t BytesRead() const override;
  uint64_t FileSize() const override { return fileSize_; }

 private:
  void Opened(const std::string& name);
  ZV_CATPURE_DATA_PACKET* StopEarly(const std::string& reason);

  pcap_t* pcap_ = nullptr;
  DWORD linkType_ = 0;  // LINKTYPE_ value
  bool unsignedSeconds_ = true;  // a pcap file's records; libpcap's pcapng stamps are 64-bit
  uint64_t fileSize_ = 0;
  InterfaceAdapters adapters_;
  ReusablePacket packet_;
};
