// Saving a packet list in the format its file name asks for: pcap for a name ending in
// ".pcap" (any letter case), a capture data file otherwise.
#pragma once

#include <string>

#include "engine/packet_list.h"
#include "engine/pcap_file_writer.h"

bool IsPcapFileName(const std::string& path);

// The statuses of SavePcapFile or SaveCaptureData; the pcap report when given (left at
// zero for a capture data file, which holds every packet).
int SaveCaptureFile(const std::string& path, const PacketList& packets, PcapWriteReport* report = nullptr);
