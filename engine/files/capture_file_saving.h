// Saving a packet list in the format its file name asks for: ".pcapng" a pcapng file,
// ".pcap" or ".cap" a pcap file, ".zvd" a capture data file (any letter case). Any other
// name is refused, never given a format it does not name.
#pragma once

#include <string>

#include "engine/files/capture_data_file.h"
#include "engine/files/pcap_file_writer.h"
#include "engine/files/pcapng_file_writer.h"
#include "engine/packets/packet_list.h"

enum class CaptureFileFormat { Unknown, DataFile, Pcap, Pcapng };

// The format a file name's extension names; Unknown for any other name.
CaptureFileFormat CaptureFileFormatOfName(const std::string& path);

// The message for a name of no known format: "NAME: unknown file type; name it .pcapng,
// .pcap, .cap or .zvd".
std::string UnknownFormatMessage(const std::string& path);

// Writes packets one at a time in the format the file name asks for; the file appears
// whole only when Finish succeeds. Open: PS_INVALID_PARAMETER for a name of no known
// format (nothing created); otherwise the statuses of CaptureDataWriter, PcapFileWriter
// and PcapngFileWriter.
class CaptureFileWriter {
 public:
  int Open(const std::string& path, WriteMode mode = WriteMode::Replace);
  int Add(const ZV_CATPURE_DATA_PACKET* packet);
  // Hands what was added to the file now: a file written in place is readable up to here.
  int Flush();
  int Finish();
  // What a pcap or pcapng file left out (all zero for a capture data file, which holds
  // every packet).
  const PcapWriteReport& Report() const;

 private:
  CaptureFileFormat format_ = CaptureFileFormat::Unknown;
  CaptureDataWriter data_;
  PcapFileWriter pcap_;
  PcapngFileWriter pcapng_;
};

// The statuses of CaptureFileWriter; the report when given (left at zero for a capture
// data file, which holds every packet). A capture data file is not created for an empty
// list (SaveCaptureData).
int SaveCaptureFile(const std::string& path, const PacketList& packets, PcapWriteReport* report = nullptr);
