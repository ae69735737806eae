// Reading pcap and pcapng files through libpcap into packets of medium 0 (Ethernet).
// Every interface of the file becomes one detached adapter block, named after the
// interface's pcapng description or name, else "<file name> interface N". Frames of other
// link types are given an Ethernet header where that is possible (ethernet_framing.h) and
// otherwise skipped and counted. Truncated frames keep the bytes that were captured.
// Timestamps (microsecond or nanosecond files) become FILETIME values.
#pragma once

#include <pcap/pcap.h>

#include <string>
#include <vector>

#include "engine/files/capture_file_reader.h"
#include "engine/files/pcapng_interfaces.h"
#include "engine/packets/reusable_packet.h"

class PcapFileReader : public CaptureFileReader {
 public:
  PcapFileReader() = default;
  ~PcapFileReader() override;

  // PS_SUCCESS, or PS_FAILURE when libpcap refuses the file; the reason is then in the report.
  int Open(const std::string& path, bool pcapng);
  // Reads a stream (pipe, FIFO, standard input) from the descriptor, which it takes over.
  // Packets of a pcapng stream all come from one adapter named after name.
  int OpenStream(int fd, const std::string& name);
  ZV_CATPURE_DATA_PACKET* Next() override;
  uint64_t BytesRead() const override;
  uint64_t FileSize() const override { return fileSize_; }

 private:
  ZV_ADAPTER_OPEN_BLOCK* AdapterOfNextPacket();
  ZV_ADAPTER_OPEN_BLOCK* Adapter(size_t interface);
  ZV_CATPURE_DATA_PACKET* StopEarly(const std::string& reason);

  pcap_t* pcap_ = nullptr;
  int linkType_ = 0;
  bool pcapng_ = false;
  std::string fileName_;
  uint64_t fileSize_ = 0;
  PcapngInterfaceWalker interfaces_;
  std::vector<ZV_ADAPTER_OPEN_BLOCK*> adapters_;  // by interface number; null until used
  ReusablePacket packet_;
};
