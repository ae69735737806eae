#include "engine/files/pcap_file_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/file_time.h"
#include "engine/files/ethernet_framing.h"
#include "engine/packets/adapter_block.h"
#include "platform/time_utils.h"

namespace {

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint64_t SizeOfFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

}  // namespace

PcapFileReader::~PcapFileReader() {
  if (pcap_ != nullptr) pcap_close(pcap_);
  for (ZV_ADAPTER_OPEN_BLOCK* adapter : adapters_) {
    if (adapter != nullptr) ReleaseAdapterBlock(adapter);
  }
}

int PcapFileReader::Open(const std::string& path, bool pcapng) {
  char error[PCAP_ERRBUF_SIZE] = "";
  pcap_ = pcap_open_offline_with_tstamp_precision(path.c_str(), PCAP_TSTAMP_PRECISION_NANO, error);
  if (pcap_ == nullptr) {
    report_.stopReason = error;
    return PS_FAILURE;
  }
  linkType_ = pcap_datalink(pcap_);
  pcapng_ = pcapng && interfaces_.Open(path);
  fileName_ = BaseName(path);
  fileSize_ = SizeOfFile(path);
  return PS_SUCCESS;
}

int PcapFileReader::OpenStream(int fd, const std::string& name) {
  FILE* stream = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
  if (stream == nullptr) {
    if (fd >= 0) ::close(fd);
    report_.stopReason = std::strerror(errno);
    return PS_CANNOT_OPEN_DATA_FILE;
  }
  char error[PCAP_ERRBUF_SIZE] = "";
  pcap_ = pcap_fopen_offline_with_tstamp_precision(stream, PCAP_TSTAMP_PRECISION_NANO, error);
  if (pcap_ == nullptr) {
    std::fclose(stream);
    report_.stopReason = error;
    return PS_FAILURE;
  }
  linkType_ = pcap_datalink(pcap_);
  fileName_ = BaseName(name);
  return PS_SUCCESS;
}

uint64_t PcapFileReader::BytesRead() const {
  FILE* file = pcap_ != nullptr ? pcap_file(pcap_) : nullptr;
  long position = file != nullptr ? std::ftell(file) : -1;
  return position > 0 ? static_cast<uint64_t>(position) : 0;
}

ZV_CATPURE_DATA_PACKET* PcapFileReader::StopEarly(const std::string& reason) {
  report_.stoppedEarly = true;
  report_.stopReason = reason;
  return nullptr;
}

ZV_ADAPTER_OPEN_BLOCK* PcapFileReader::Adapter(size_t interface) {
  if (interface >= adapters_.size()) adapters_.resize(interface + 1, nullptr);
  if (adapters_[interface] == nullptr) {
    PcapngInterface known;
    if (interface < interfaces_.Interfaces().size()) known = interfaces_.Interfaces()[interface];
    std::string shown = !known.description.empty() ? known.description : known.name;
    if (shown.empty()) shown = fileName_ + " interface " + std::to_string(interface);
    adapters_[interface] = CreateAdapterBlock(shown, known.name);
  }
  return adapters_[interface];
}

// Interface numbers come from the file; one beyond the interfaces it describes is not
// believed (libpcap has already refused such a packet), so no count from the file sizes
// the adapter list.
ZV_ADAPTER_OPEN_BLOCK* PcapFileReader::AdapterOfNextPacket() {
  if (!pcapng_) return Adapter(0);
  long interface = interfaces_.NextPacketInterface();
  if (interface < 0 || static_cast<size_t>(interface) >= interfaces_.Interfaces().size()) return Adapter(0);
  return Adapter(static_cast<size_t>(interface));
}

ZV_CATPURE_DATA_PACKET* PcapFileReader::Next() {
  for (;;) {
    struct pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    int result = pcap_next_ex(pcap_, &header, &data);
    if (result == PCAP_ERROR_BREAK) return nullptr;
    if (result != 1) return StopEarly(pcap_geterr(pcap_));
    ZV_ADAPTER_OPEN_BLOCK* adapter = AdapterOfNextPacket();
    EthernetFrame framing = FrameAsEthernet(linkType_, data, header->caplen);
    if (framing.framing == EthernetFraming::UnsupportedLink) {
      if (report_.skippedLinkType++ == 0) report_.skippedLinkTypeValue = linkType_;
      continue;
    }
    if (framing.framing == EthernetFraming::Unconvertible) {
      ++report_.skippedShortLinkHeader;
      continue;
    }
    bool synthesized = framing.framing == EthernetFraming::Synthesized;
    size_t payload = header->caplen - framing.payloadOffset;
    size_t length = payload + (synthesized ? kEthernetHeaderLength : 0);
    ZV_CATPURE_DATA_PACKET* packet = packet_.Prepare(adapter, static_cast<DWORD>(length));
    if (packet == nullptr) return StopEarly("out of memory");
    uint64_t stamp = zv::platform::FileTimeFromUnix(header->ts.tv_sec, static_cast<uint32_t>(header->ts.tv_usec));
    packet->Header.TimeStamp = FileTimeFromValue(stamp);
    packet->Header.MediumType = ZV_MEDIUM_802_3;
    BYTE* out = packet->Frame;
    if (synthesized) {
      std::memcpy(out, framing.header, kEthernetHeaderLength);
      out += kEthernetHeaderLength;
    }
    if (payload != 0) std::memcpy(out, data + framing.payloadOffset, payload);
    return packet;
  }
}
