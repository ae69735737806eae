// Saving a packet list in the format its file name asks for: pcap for a name ending in
// ".pcap" (any letter case), a capture data file otherwise.
#pragma once

#include <string>

#include "engine/files/capture_data_file.h"
#include "engine/files/pcap_file_writer.h"
#include "engine/packets/packet_list.h"

bool IsPcapFileName(const std::string& path);

// Writes packets one at a time in the format the file name asks for; the file appears
// whole only when Finish succeeds. Statuses as CaptureDataWriter and PcapFileWriter.
class CaptureFileWriter {
 public:
  int Open(const std::string& path);
  int Add(const ZV_CATPURE_DATA_PACKET* packet);
  int Finish();
  // What a pcap file left out (all zero for a capture data file, which holds every packet).
  const PcapWriteReport& Report() const { return pcap_.Report(); }

 private:
  bool isPcap_ = false;
  CaptureDataWriter data_;
  PcapFileWriter pcap_;
};

// The statuses of SavePcapFile or SaveCaptureData; the pcap report when given (left at
// zero for a capture data file, which holds every packet).
int SaveCaptureFile(const std::string& path, const PacketList& packets, PcapWriteReport* report = nullptr);
