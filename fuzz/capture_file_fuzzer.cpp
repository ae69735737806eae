// libFuzzer target for the capture file readers: any input is read as a capture file of
// whatever kind its first bytes claim (capture data file, pcap, pcapng), and as a capture
// data file directly. Whatever loads is written back as a capture data file and as pcap
// and read again; the capture data file must give back exactly the same packets.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/export/hex_dump.h"
#include "engine/files/capture_data_file.h"
#include "engine/files/capture_file_reader.h"
#include "engine/files/pcap_file_writer.h"
#include "engine/packets/adapter_block.h"

namespace {

// The input as a file: a memory file reached through /proc, rewritten for every input.
const std::string& InputPath(const uint8_t* data, size_t size) {
  static int fd = memfd_create("capture-file-input", 0);
  static std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (fd < 0 || ftruncate(fd, 0) != 0 || (size != 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
    std::abort();
  }
  return path;
}

const std::string& OutputDirectory() {
  static std::string directory = [] {
    std::string path = "/dev/shm/capture-file-fuzzer-" + std::to_string(getpid());
    std::filesystem::create_directories(path);
    return path;
  }();
  return directory;
}

bool SamePackets(const PacketList& a, const PacketList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (PacketRecordSize(a[i]) != PacketRecordSize(b[i]) ||
        std::memcmp(&a[i]->Header, &b[i]->Header, PacketRecordSize(a[i])) != 0 ||
        a[i]->Adapter->Description != b[i]->Adapter->Description) {
      return false;
    }
  }
  return true;
}

void CheckRoundTrip(const PacketList& packets) {
  std::string dataFile = OutputDirectory() + "/roundtrip.zvd";
  if (SaveCaptureData(dataFile, packets) != PS_SUCCESS) std::abort();
  PacketList reloaded;
  if (LoadCaptureData(dataFile, reloaded) != PS_SUCCESS || !SamePackets(packets, reloaded)) std::abort();
  ReleasePacketList(reloaded);

  std::string pcap = OutputDirectory() + "/roundtrip.pcap";
  PcapWriteReport report;
  const int saved = SavePcapFile(pcap, packets, &report);
  if (report.mixedLinkTypes) return;  // a pcap file holds one link type: refused, not failed
  if (saved != PS_SUCCESS) std::abort();
  PacketList fromPcap;
  if (LoadCaptureFile(pcap, fromPcap) != PS_SUCCESS || fromPcap.size() != report.written) std::abort();
  ReleasePacketList(fromPcap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = InputPath(data, size);
  PacketList packets;
  CaptureReadReport report;
  LoadCaptureFile(path, packets, &report);
  std::string dump;
  for (const ZV_CATPURE_DATA_PACKET* packet : packets) {
    dump.clear();
    AppendHexDump(dump, packet->Frame, packet->Header.CapturedLength, true);
  }
  if (!packets.empty()) CheckRoundTrip(packets);
  ReleasePacketList(packets);

  PacketList direct;
  LoadCaptureData(path, direct);
  ReleasePacketList(direct);
  return 0;
}
