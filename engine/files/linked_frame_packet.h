// What the pcap and pcapng readers share: the adapter block of each interface of a file,
// named after the interface (its description, else its name, else "<file name> interface
// N"), and turning a frame of a link type into an Ethernet packet (ethernet_framing.h),
// with frames that cannot become Ethernet counted in the read report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/capture_file_reader.h"
#include "engine/packets/reusable_packet.h"

class InterfaceAdapters {
 public:
  InterfaceAdapters() = default;
  ~InterfaceAdapters();
  InterfaceAdapters(const InterfaceAdapters&) = delete;
  InterfaceAdapters& operator=(const InterfaceAdapters&) = delete;

  // The file name that unnamed interfaces are named after.
  void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }
  // The adapter of a file-wide interface number, made on first use with the given names.
  // Callers pass only numbers of interfaces the file described, so no count read from the
  // file sizes the list by itself.
  ZV_ADAPTER_OPEN_BLOCK* Get(size_t interface, const std::string& name, const std::string& description);

 private:
  std::string fileName_;
  std::vector<ZV_ADAPTER_OPEN_BLOCK*> adapters_;  // by interface number; null until used
};

enum class FrameIntake { Packet, Skipped, OutOfMemory };

// Fills the reusable packet with the frame as an Ethernet frame of medium 0, stamped with
// the FILETIME value. Skipped (and counted in the report) for a link type that cannot
// become Ethernet or a frame too short for its own link header.
FrameIntake MakeEthernetPacket(ReusablePacket& reusable, ZV_ADAPTER_OPEN_BLOCK* adapter, int linkType,
                               const unsigned char* data, size_t length, uint64_t fileTime,
                               CaptureReadReport& report, ZV_CATPURE_DATA_PACKET** packet);

// The last part of a path.
std::string FileNameOf(const std::string& path);
