/*
 * Picks a capture format from the end of a path and routes all writing to the matching writer.
 * CaptureFileFormatOfName compares the last part of the name without regard to letter case.
 * CaptureFileWriter stores its choice in format_ during Open, and Add, Flush and Finish dispatch
 * on that value, so Open must come first; before it, they return PS_FAILURE. SaveCaptureFile makes
 * the same choice for a whole list in one call.
 */
#include "engine/files/capture_file_saving.h"

#include <strings.h>

namespace {

bool HasExtension(const std::string& path, const char* extension) {
  const size_t length = std::char_traits<char>::length(extension);
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // The extension must be strictly shorter than the last path component. For "dir/.pcap" the name
  // starts at 4 and the size is 9, so 9 > 4 + 5 fails and a bare ".pcap" names no format.
  // strcasecmp makes "X.PCAPNG" match as well.
  return path.size() > nameStart + length && strcasecmp(path.c_str() + path.size() - length, extension) == 0;
}

}  // namespace

CaptureFileFormat CaptureFileFormatOfName(const std::string& path) {
  if (HasExtension(path, ".pcapng")) return CaptureFileFormat::Pcapng;
  if (HasExtension(path, ".pcap") || HasExtension(path, ".cap")) return CaptureFileFormat::Pcap;
  if (HasExtension(path, ".zvd")) return CaptureFileFormat::DataFile;
  return CaptureFileFormat::Unknown;
}

std::string UnknownFormatMessage(const std::string& path) {
  return path + ": unknown file type; name it .pcapng, .pcap, .cap or .zvd";
}

int CaptureFileWriter::Open(const std::string& path, WriteMode mode) {
  // The choice is kept even when the open below fails, so later calls go to that writer.
  format_ = CaptureFileFormatOfName(path);
  switch (format_) {
    case CaptureFileFormat::Pcapng:
      return pcapng_.Open(path, mode);
    case CaptureFileFormat::Pcap:
      return pcap_.Open(path, mode);
    case CaptureFileFormat::DataFile:
      return data_.Open(path, mode);
    case CaptureFileFormat::Unknown:
      break;
  }
  // A name of no known format opens no writer, so no file is created.
  return PS_INVALID_PARAMETER;
}

int CaptureFileWriter::Add(const ZV_CATPURE_DATA_PACKET* packet) {
  switch (format_) {
    case CaptureFileFormat::Pcapng:
      return pcapng_.Add(packet);
    case CaptureFileFormat::Pcap:
      return pcap_.Add(packet);
    case CaptureFileFormat::DataFile:
      return data_.Add(packet);
    case CaptureFileFormat::Unknown:
      break;
  }
  // Reached only while format_ is Unknown: before Open, or after Open refused the name.
  return PS_FAILURE;
}

int CaptureFileWriter::Flush() {
  switch (format_) {
    case CaptureFileFormat::Pcapng:
      return pcapng_.Flush();
    case CaptureFileFormat::Pcap:
      return pcap_.Flush();
    case CaptureFileFormat::DataFile:
      return data_.Flush();
    case CaptureFileFormat::Unknown:
      break;
  }
  return PS_FAILURE;
}

int CaptureFileWriter::Finish() {
  switch (format_) {
    case CaptureFileFormat::Pcapng:
      return pcapng_.Finish();
    case CaptureFileFormat::Pcap:
      return pcap_.Finish();
    case CaptureFileFormat::DataFile:
      return data_.Finish();
    case CaptureFileFormat::Unknown:
      break;
  }
  return PS_FAILURE;
}

const PcapWriteReport& CaptureFileWriter::Report() const {
  // For a data file, or an Unknown name, this falls through to pcap_'s report. Its counters stay
  // at their zero defaults because pcap_ gets no calls in those cases.
  return format_ == CaptureFileFormat::Pcapng ? pcapng_.Report() : pcap_.Report();
}

int SaveCaptureFile(const std::string& path, const PacketList& packets, PcapWriteReport* report) {
  // The report is cleared first, so a data-file save or a refused name leaves it all zero rather
  // than stale.
  if (report != nullptr) *report = PcapWriteReport{};
  switch (CaptureFileFormatOfName(path)) {
    case CaptureFileFormat::Pcapng:
      return SavePcapngFile(path, packets, report);
    case CaptureFileFormat::Pcap:
      return SavePcapFile(path, packets, report);
    case CaptureFileFormat::DataFile:
      return SaveCaptureData(path, packets);
    case CaptureFileFormat::Unknown:
      break;
  }
  // Unknown names are refused here before any file is touched.
  return PS_INVALID_PARAMETER;
}
