/*
 * Keeps one adapter block per interface number for a reader, and turns a captured frame into a
 * packet inside a reused buffer. InterfaceAdapters creates blocks lazily on Get and releases every
 * one it made in its destructor. MakeLinkPacket asks FrameAsEthernet whether to prepend a
 * synthesized header, sizes the packet from that answer, and copies the header and payload in.
 */
#include "engine/files/linked_frame_packet.h"

#include <cstring>

#include "engine/core/file_time.h"
#include "engine/files/ethernet_framing.h"
#include "engine/packets/adapter_block.h"
#include "platform/driver/link_type_medium.h"

InterfaceAdapters::~InterfaceAdapters() {
  for (ZV_ADAPTER_OPEN_BLOCK* adapter : adapters_) {
    if (adapter != nullptr) ReleaseAdapterBlock(adapter);
  }
}

ZV_ADAPTER_OPEN_BLOCK* InterfaceAdapters::Get(size_t interface, const std::string& name,
                                              const std::string& description) {
  // The list grows with null entries as needed. Get(3) on an empty list makes four slots and fills
  // only slot 3.
  if (interface >= adapters_.size()) adapters_.resize(interface + 1, nullptr);
  if (adapters_[interface] == nullptr) {
    // The names only matter on first use. Later calls for the same number return the existing
    // block, whatever names they pass.
    std::string shown = !description.empty() ? description : name;
    if (shown.empty()) shown = fileName_ + " interface " + std::to_string(interface);
    adapters_[interface] = CreateAdapterBlock(shown, name);
  }
  return adapters_[interface];
}

ZV_CATPURE_DATA_PACKET* MakeLinkPacket(ReusablePacket& reusable, ZV_ADAPTER_OPEN_BLOCK* adapter, DWORD linkType,
                                       const unsigned char* data, size_t length, uint64_t fileTime) {
  const EthernetFrame framing = FrameAsEthernet(static_cast<int>(linkType), data, length);
  const bool synthesized = framing.framing == EthernetFraming::Synthesized;
  // payloadOffset is non-zero only for cooked frames that passed their length check, so this does
  // not wrap. A 100-byte SLL frame gives payload 84 and total 98.
  const size_t payload = length - framing.payloadOffset;
  const size_t total = payload + (synthesized ? kEthernetHeaderLength : 0);
  ZV_CATPURE_DATA_PACKET* packet = reusable.Prepare(adapter, static_cast<DWORD>(total));
  if (packet == nullptr) return nullptr;
  packet->Header.TimeStamp = FileTimeFromValue(fileTime);
  // Every synthesized frame is labelled 802.3, whatever its original link type.
  packet->Header.MediumType = synthesized ? ZV_MEDIUM_802_3 : MediumOfLinkType(linkType);
  BYTE* out = packet->Frame;
  if (synthesized) {
    std::memcpy(out, framing.header, kEthernetHeaderLength);
    out += kEthernetHeaderLength;
  }
  // The copy is skipped when there is no payload, so a frame that was only a cooked header copies
  // nothing past the header.
  if (payload != 0) std::memcpy(out, data + framing.payloadOffset, payload);
  return packet;
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A path with no slash is already a file name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
