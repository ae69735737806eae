// What the pcap and pcapng readers share: the adapter block of each interface of a file,
// named after the interface (its description, else its name, else "<file name> interface
// N"), and turning a frame of a link type into a packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/packets/adapter_block.h"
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

// Fills the reusable packet with a frame of a link type (LINKTYPE_ value), stamped with
// the FILETIME value, under the medium of its link type (link_type_medium.h); Linux cooked
// and raw IP frames become Ethernet frames for now (ethernet_framing.h). Empty when out of
// memory.
ZV_CATPURE_DATA_PACKET* MakeLinkPacket(ReusablePacket& reusable, ZV_ADAPTER_OPEN_BLOCK* adapter, DWORD linkType,
                                       const unsigned char* data, size_t length, uint64_t fileTime);

// The last part of a path.
std::string FileNameOf(const std::string& path);
