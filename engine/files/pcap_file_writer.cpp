/*
 * Writes classic pcap files through an AtomicFileWriter, so the target changes only when Commit
 * succeeds. WriteHeader runs lazily on the first accepted packet and takes that packet's link
 * type. Each Add then writes a 16-byte record header followed by the frame. Finish writes an
 * Ethernet header if no packet was accepted, then commits. failed_ is sticky: once it is set, Add
 * refuses every packet and Finish abandons the file.
 */
#include "engine/files/pcap_file_writer.h"

#include <limits>

#include "engine/core/file_time.h"
#include "engine/files/save_with_writer.h"
#include "platform/driver/link_type_medium.h"
#include "platform/time_utils.h"

namespace {

// The header is written in host order; readers tell the byte order from how this magic reads back.
constexpr uint32_t kPcapMagicMicroseconds = 0xA1B2C3D4;
constexpr uint16_t kPcapMajor = 2;
constexpr uint16_t kPcapMinor = 4;
constexpr uint32_t kSnapshotLength = 262144;  // the largest libpcap accepts for most link types

struct PcapFileHeader {
  uint32_t magic;
  uint16_t major;
  uint16_t minor;
  int32_t zone;
  uint32_t significantFigures;
  uint32_t snapshotLength;
  uint32_t linkType;
};
static_assert(sizeof(PcapFileHeader) == 24);

struct PcapRecordHeader {
  uint32_t seconds;
  uint32_t microseconds;
  uint32_t capturedLength;
  uint32_t originalLength;
};
static_assert(sizeof(PcapRecordHeader) == 16);

// Seconds and microseconds since 1970; times a pcap file cannot hold are clamped to its range.
void PcapTime(const FILETIME& time, PcapRecordHeader* record) {
  int64_t seconds = 0;
  uint32_t hundredNanoseconds = 0;
  zv::platform::UnixFromFileTime(FileTimeValue(time), &seconds, &hundredNanoseconds);
  // Times before 1970 become 0.0, and times past 2106 become the last second with 999999
  // microseconds.
  if (seconds < 0) {
    record->seconds = 0;
    record->microseconds = 0;
  } else if (seconds > std::numeric_limits<uint32_t>::max()) {
    record->seconds = std::numeric_limits<uint32_t>::max();
    record->microseconds = 999999;
  } else {
    record->seconds = static_cast<uint32_t>(seconds);
    // The fraction comes in 100-nanosecond ticks: 5000005 ticks give 500000 microseconds.
    record->microseconds = hundredNanoseconds / 10;
  }
}

}  // namespace

std::string MixedLinkTypesMessage(const std::string& path, const PcapWriteReport& report) {
  return path + ": a pcap file holds one link type, and these packets have two (" + LinkTypeName(report.linkType) +
         " and " + LinkTypeName(report.otherLinkType) + "); save them as .pcapng or .zvd";
}

int PcapFileWriter::Open(const std::string& path, WriteMode mode) {
  return file_.Open(path, mode) ? PS_SUCCESS : PS_CANNOT_CREATE_FILE;
}

void PcapFileWriter::WriteHeader(DWORD linkType) {
  // The zone and accuracy fields are written as zero.
  PcapFileHeader header{kPcapMagicMicroseconds, kPcapMajor, kPcapMinor, 0, 0, kSnapshotLength, linkType};
  // Short-circuiting keeps an earlier failure and skips the write once the writer has failed.
  failed_ = failed_ || !file_.Write(&header, sizeof header);
  headerWritten_ = true;
  report_.linkType = linkType;
}

int PcapFileWriter::Add(const ZV_CATPURE_DATA_PACKET* packet) {
  if (failed_) return PS_FAILURE;
  DWORD linkType = 0;
  // Skipped packets neither write the header nor fix the file's link type, so a leading
  // unsupported packet cannot decide it.
  if (!LinkTypeOfMedium(packet->Header.MediumType, &linkType)) {
    ++report_.skippedNoLinkType;
    return PS_SUCCESS;
  }
  DWORD length = packet->Header.CapturedLength;
  if (length > kSnapshotLength) {
    ++report_.skippedTooLong;
    return PS_SUCCESS;
  }
  // The first accepted packet writes the header with its own link type, so the comparison below
  // passes for that packet.
  if (!headerWritten_) WriteHeader(linkType);
  if (linkType != report_.linkType) {
    report_.mixedLinkTypes = true;
    report_.otherLinkType = linkType;
    // Marking failed_ makes every later Add refuse and makes Finish abandon the file, leaving the
    // target as it was.
    failed_ = true;
    return PS_FAILURE;
  }
  PcapRecordHeader record;
  PcapTime(packet->Header.TimeStamp, &record);
  record.capturedLength = length;
  // The original length is written equal to the captured length.
  record.originalLength = length;
  failed_ = failed_ || !file_.Write(&record, sizeof record) || !file_.Write(packet->Frame, length);
  if (!failed_) ++report_.written;
  return failed_ ? PS_FAILURE : PS_SUCCESS;
}

int PcapFileWriter::Finish() {
  // With no accepted packet, an Ethernet-typed header is still written, so the result is a valid
  // empty file.
  if (!headerWritten_) WriteHeader(kLinkTypeEthernet);
  bool written = !failed_ && file_.Commit();
  // Abandoning on failure discards the partial file instead of putting it in place.
  if (!written) file_.Abandon();
  failed_ = !written;
  return written ? PS_SUCCESS : PS_FAILURE;
}

int SavePcapFile(const std::string& path, const PacketList& packets, PcapWriteReport* report) {
  return SaveWithWriter<PcapFileWriter>(path, packets, report);
}
