// Saving a packet list through one of the packet file writers (pcap, pcapng): open, add
// every packet until one fails, finish, hand back the writer's report.
#pragma once

#include <string>

#include "engine/files/pcap_file_writer.h"
#include "engine/packets/packet_list.h"

template <typename Writer>
int SaveWithWriter(const std::string& path, const PacketList& packets, PcapWriteReport* report) {
  Writer writer;
  int status = writer.Open(path);
  if (status != PS_SUCCESS) return status;
  for (const ZV_CATPURE_DATA_PACKET* packet : packets) {
    if (writer.Add(packet) != PS_SUCCESS) break;
  }
  status = writer.Finish();
  if (report != nullptr) *report = writer.Report();
  return status;
}
