// A packet with the context a finished analysis would leave: for rule and enable checks
// without running decoders.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/dissection/analysis_context.h"
#include "engine/packets/packet.h"
#include "tests/engine/profiles/protocol_fixture.h"

namespace zv::test {

class AnalysedPacket {
 public:
  // The frame and its decoded path: each layer's protocol name with its start offset.
  AnalysedPacket(const std::vector<BYTE>& frame, std::initializer_list<std::pair<const char*, DWORD>> path,
                 DWORD medium = ZV_MEDIUM_802_3) {
    packet_ = PsCreateSendPacket(nullptr, frame.data(), static_cast<DWORD>(frame.size()));
    packet_->Header.MediumType = medium;
    context_.Packet = packet_;
    for (const auto& [name, offset] : path) {
      context_.PathProtocols.push_back(Protocol(name));
      context_.PathOffsets.push_back(offset);
    }
  }
  ~AnalysedPacket() { PsDereferencePacket(packet_); }
  AnalysedPacket(const AnalysedPacket&) = delete;
  AnalysedPacket& operator=(const AnalysedPacket&) = delete;

  ZV_CATPURE_DATA_PACKET* packet() { return packet_; }
  PACKET_ANALYST_CONTEXT* context() { return &context_; }

 private:
  ZV_CATPURE_DATA_PACKET* packet_ = nullptr;
  PACKET_ANALYST_CONTEXT context_;
};

// Ethernet (14 bytes) + IPv4 with a header of ipHeaderLength bytes + TCP or UDP header
// with the given ports; the rest of the bytes are distinct filler.
inline std::vector<BYTE> Ipv4Frame(BYTE ipProtocol, DWORD ipHeaderLength, WORD sourcePort, WORD destinationPort) {
  std::vector<BYTE> frame(14 + ipHeaderLength + 20);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<BYTE>(0xA0 + i);
  frame[12] = 0x08;
  frame[13] = 0x00;
  frame[14] = static_cast<BYTE>(0x40 | (ipHeaderLength / 4));
  frame[14 + 9] = ipProtocol;
  size_t transport = 14 + ipHeaderLength;
  frame[transport] = static_cast<BYTE>(sourcePort >> 8);
  frame[transport + 1] = static_cast<BYTE>(sourcePort);
  frame[transport + 2] = static_cast<BYTE>(destinationPort >> 8);
  frame[transport + 3] = static_cast<BYTE>(destinationPort);
  return frame;
}

}  // namespace zv::test
