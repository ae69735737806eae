/*
 * Saves a packet list as pcap or as a capture data file, choosing by the file name's suffix.
 */
#include "engine/capture_file_saving.h"

#include <strings.h>

#include "engine/capture_data_file.h"

bool IsPcapFileName(const std::string& path) {
  constexpr char kSuffix[] = ".pcap";
  constexpr size_t kSuffixLength = sizeof kSuffix - 1;
  // The name must be longer than the suffix, so a bare ".pcap" is not taken as pcap.
  return path.size() > kSuffixLength && strcasecmp(path.c_str() + path.size() - kSuffixLength, kSuffix) == 0;
}

int SaveCaptureFile(const std::string& path, const PacketList& packets, PcapWriteReport* report) {
  if (IsPcapFileName(path)) return SavePcapFile(path, packets, report);
  // The report is zeroed, since no pcap writer ran to fill it.
  if (report != nullptr) *report = PcapWriteReport{};
  return SaveCaptureData(path, packets);
}
