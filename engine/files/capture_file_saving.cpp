#include "engine/files/capture_file_saving.h"

#include <strings.h>

bool IsPcapFileName(const std::string& path) {
  constexpr char kSuffix[] = ".pcap";
  constexpr size_t kSuffixLength = sizeof kSuffix - 1;
  return path.size() > kSuffixLength && strcasecmp(path.c_str() + path.size() - kSuffixLength, kSuffix) == 0;
}

int CaptureFileWriter::Open(const std::string& path) {
  isPcap_ = IsPcapFileName(path);
  return isPcap_ ? pcap_.Open(path) : data_.Open(path);
}

int CaptureFileWriter::Add(const ZV_CATPURE_DATA_PACKET* packet) {
  return isPcap_ ? pcap_.Add(packet) : data_.Add(packet);
}

int CaptureFileWriter::Finish() { return isPcap_ ? pcap_.Finish() : data_.Finish(); }

int SaveCaptureFile(const std::string& path, const PacketList& packets, PcapWriteReport* report) {
  if (IsPcapFileName(path)) return SavePcapFile(path, packets, report);
  if (report != nullptr) *report = PcapWriteReport{};
  return SaveCaptureData(path, packets);
}
