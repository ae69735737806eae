/*
 * Reads capture files and streams through libpcap and turns each record into a packet. Open or
 * OpenStream must succeed before Next is called; both finish in Opened, which records the link
 * type, whether record seconds are unsigned, and the name used for the adapter. Next reads one
 * record, converts its stamp to FILETIME, and builds the packet on interface 0 in the reused
 * packet_. A failure sets stoppedEarly and stopReason in the report, while a normal end of input
 * does not.
 */
#include "engine/files/pcap_file_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/driver/link_type_medium.h"
#include "platform/time_utils.h"

namespace {

uint64_t SizeOfFile(const std::string& path) {
  struct stat info;
  // A failed stat gives a size of 0.
  return ::stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

constexpr int kPcapMajorVersion = 2;  // pcapng sections say 1

// A pcap record's seconds are an unsigned 32-bit count (up to 2106), which libpcap hands
// out sign-extended: a stamp from 2038-01-19 03:14:08 on would read as 1901.
int64_t RecordSeconds(time_t seconds) { return static_cast<uint32_t>(seconds); }

}  // namespace

PcapFileReader::~PcapFileReader() {
  if (pcap_ != nullptr) pcap_close(pcap_);
}

int PcapFileReader::Open(const std::string& path) {
  char error[PCAP_ERRBUF_SIZE] = "";
  // Nanosecond precision makes libpcap scale microsecond files up, so ts.tv_usec holds nanoseconds
  // for every file.
  pcap_ = pcap_open_offline_with_tstamp_precision(path.c_str(), PCAP_TSTAMP_PRECISION_NANO, error);
  if (pcap_ == nullptr) {
    report_.stopReason = error;
    return PS_FAILURE;
  }
  Opened(path);
  // Only paths get a size; streams keep 0.
  fileSize_ = SizeOfFile(path);
  return PS_SUCCESS;
}

int PcapFileReader::OpenStream(int fd, const std::string& name) {
  FILE* stream = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
  if (stream == nullptr) {
    // The descriptor was handed over, so it is closed here even on failure.
    if (fd >= 0) ::close(fd);
    report_.stopReason = std::strerror(errno);
    return PS_CANNOT_OPEN_DATA_FILE;
  }
  char error[PCAP_ERRBUF_SIZE] = "";
  pcap_ = pcap_fopen_offline_with_tstamp_precision(stream, PCAP_TSTAMP_PRECISION_NANO, error);
  if (pcap_ == nullptr) {
    // libpcap did not take the stream, so it is closed here.
    std::fclose(stream);
    report_.stopReason = error;
    return PS_FAILURE;
  }
  Opened(name);
  return PS_SUCCESS;
}

void PcapFileReader::Opened(const std::string& name) {
  linkType_ = LinkTypeFromDlt(pcap_datalink(pcap_));
  // Version 2 marks a classic pcap file. The major version of a pcapng stream is 1, and its stamps
  // are left signed.
  unsignedSeconds_ = pcap_major_version(pcap_) == kPcapMajorVersion;
  adapters_.SetFileName(FileNameOf(name));
}

uint64_t PcapFileReader::BytesRead() const {
  FILE* file = pcap_ != nullptr ? pcap_file(pcap_) : nullptr;
  long position = file != nullptr ? std::ftell(file) : -1;
  // A failed ftell (-1) and the start of the file both report 0.
  return position > 0 ? static_cast<uint64_t>(position) : 0;
}

ZV_CATPURE_DATA_PACKET* PcapFileReader::StopEarly(const std::string& reason) {
  report_.stoppedEarly = true;
  report_.stopReason = reason;
  return nullptr;
}

ZV_CATPURE_DATA_PACKET* PcapFileReader::Next() {
  struct pcap_pkthdr* header = nullptr;
  const u_char* data = nullptr;
  int result = pcap_next_ex(pcap_, &header, &data);
  // Offline libpcap returns PCAP_ERROR_BREAK at the end of the input, which is a normal end and
  // not an early stop.
  if (result == PCAP_ERROR_BREAK) return nullptr;
  if (result != 1) return StopEarly(pcap_geterr(pcap_));
  const uint64_t stamp =
      zv::platform::FileTimeFromUnix(unsignedSeconds_ ? RecordSeconds(header->ts.tv_sec) : header->ts.tv_sec,
                                     static_cast<uint32_t>(header->ts.tv_usec));
  ZV_CATPURE_DATA_PACKET* packet =
      MakeLinkPacket(packet_, adapters_.Get(0, "", ""), linkType_, data, header->caplen, stamp);
  return packet != nullptr ? packet : StopEarly("out of memory");
}
