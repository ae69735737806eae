// Runs arbitrary frames through the stream numbering and Follow Stream: every TCP and UDP
// stream the frames make is followed and rendered in the three forms, and what comes out
// must never hold more payload bytes than went in. An input is a series of records: one
// byte choosing the medium (even: Ethernet, odd: raw IP), a 16-bit big-endian length and
// that many frame bytes (fewer at the end of the input).
#include <cstddef>
#include <cstdint>

#include "engine/packets/packet.h"
#include "engine/packets/packet_list.h"
#include "engine/streams/follow_text.h"
#include "engine/streams/stream_follow.h"
#include "fuzz/decoder_fuzz_checks.h"

namespace {

using zv::fuzz::Check;

PacketList FramesOf(const uint8_t* data, size_t size) {
  PacketList packets;
  size_t offset = 0;
  while (offset + 3 <= size) {
    DWORD medium = (data[offset] & 1) != 0 ? ZV_MEDIUM_CONNECTION_IP : ZV_MEDIUM_802_3;
    size_t length = size_t{data[offset + 1]} << 8 | data[offset + 2];
    offset += 3;
    if (length > size - offset) length = size - offset;
    ZV_CATPURE_DATA_PACKET* packet = PsCreateSendPacket(nullptr, data + offset, static_cast<DWORD>(length));
    Check(packet != nullptr);
    packet->Header.MediumType = medium;
    packets.push_back(packet);
    offset += length;
  }
  return packets;
}

void FollowEveryStream(const PacketList& packets, TransportKind kind, uint32_t count, size_t inputSize) {
  for (uint32_t number = 0; number < count; ++number) {
    FollowedStream stream = FollowStream(packets, {kind, number});
    Check(stream.found);
    size_t bytes = 0;
    for (const FollowChunk& chunk : stream.chunks) {
      Check(chunk.node < 2 && (chunk.missing == 0 || chunk.bytes.empty()));
      bytes += chunk.bytes.size();
    }
    Check(bytes <= inputSize);
    for (FollowFormat format : {FollowFormat::Ascii, FollowFormat::Hex, FollowFormat::Raw}) {
      Check(!FollowStreamText(stream, format).empty());
    }
  }
  Check(!FollowStream(packets, {kind, count}).found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PacketList packets = FramesOf(data, size);
  StreamIndex index;
  for (const ZV_CATPURE_DATA_PACKET* packet : packets) index.Add(packet);
  FollowEveryStream(packets, TransportKind::Tcp, index.Count(TransportKind::Tcp), size);
  FollowEveryStream(packets, TransportKind::Udp, index.Count(TransportKind::Udp), size);
  if (!packets.empty()) StreamOfPacket(packets, packets.size() - 1);
  ReleasePacketList(packets);
  return 0;
}
