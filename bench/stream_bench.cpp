// Stream numbering and Follow Stream over a large list: 1,000 TCP conversations of 100
// data segments each in both directions (200,000 packets, 512-byte payloads), interleaved
// round-robin, every tenth segment arriving one place late.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/packets/packet.h"
#include "engine/packets/packet_list.h"
#include "engine/streams/follow_text.h"
#include "engine/streams/stream_follow.h"

namespace {

// A side is 100 data segments in one direction, so one conversation is 200 segments and the whole
// list is 1,000 × 200 = 200,000 packets, each carrying kPayload bytes.
constexpr int kConversations = 1000;
constexpr int kSegmentsPerSide = 100;
constexpr int kPayload = 512;

// Writes in network byte order, high byte first: Put16(frame, 12, 0x0800) sets frame[12] = 0x08
// and frame[13] = 0x00.
void Put16(std::vector<BYTE>& frame, size_t at, unsigned value) {
  frame[at] = static_cast<BYTE>(value >> 8);
  frame[at + 1] = static_cast<BYTE>(value);
}

// Two big-endian halves, so Put32 also writes the most significant byte first.
void Put32(std::vector<BYTE>& frame, size_t at, uint32_t value) {
  Put16(frame, at, value >> 16);
  Put16(frame, at + 2, value & 0xFFFF);
}

// Builds an Ethernet, IPv4 and TCP frame. The Ethernet header takes 14 bytes, the IPv4 header
// starts at 14 and the TCP header at 34. The payload and the MAC bytes keep the 'x' fill. Side 0
// runs from the client's port 40000 to the server's port 80, and side 1 the reverse.
ZV_CATPURE_DATA_PACKET* Segment(int conversation, int side, uint32_t seq) {
  std::vector<BYTE> frame(14 + 20 + 20 + kPayload, 'x');
  Put16(frame, 12, 0x0800);
  // These are IPv4 header bytes 0-11: version and header length 0x45, the 0x40 flags byte at
  // offset 6, TTL 64 and protocol 6 (TCP). Bytes 12-19 are the addresses written below at frame
  // offsets 26 and 30.
  const BYTE ip[] = {0x45, 0, 0, 0, 0, 0, 0x40, 0, 64, 6, 0, 0};
  std::copy(std::begin(ip), std::end(ip), frame.begin() + 14);
  Put16(frame, 16, 20 + 20 + kPayload);
  // Each conversation gets its own client address 10.0.x.y. For example, conversation 999 gives
  // 0x0A0003E7, which is 10.0.3.231. Every conversation shares the server address 10.15.0.1.
  uint32_t client = 0x0A000000u + static_cast<uint32_t>(conversation);
  uint32_t server = 0x0A0F0001u;
  Put32(frame, 26, side == 0 ? client : server);
  Put32(frame, 30, side == 0 ? server : client);
  Put16(frame, 34, side == 0 ? 40000 : 80);
  Put16(frame, 36, side == 0 ? 80 : 40000);
  Put32(frame, 38, seq);
  // The high nibble 5 gives a TCP header of 5 × 4 = 20 bytes, so the payload starts at 54.
  frame[46] = 0x50;
  frame[47] = 0x18;  // PSH, ACK
  return PsCreateSendPacket(nullptr, frame.data(), static_cast<DWORD>(frame.size()));
}

const PacketList& LargeList() {
  // The list is built once, on the first call, as a function-local static. Each benchmark calls it
  // before its timing loop, so building the 200,000 packets is never measured.
  static PacketList packets = [] {
    PacketList list;
    for (int step = 0; step < kSegmentsPerSide; ++step) {
      // Steps 8 and 9 of every ten trade sequence numbers. Step 8 carries order 9 (seq 1000 + 9 ×
      // 512 = 5608), and step 9 carries order 8 (seq 5096). The segment with the lower sequence
      // number therefore arrives one place late.
      int order = step % 10 == 9 ? step - 1 : step % 10 == 8 ? step + 1 : step;  // a late segment
      // Within one step, every conversation sends on both sides before any conversation moves to
      // the next step. This makes the round-robin interleaving.
      for (int conversation = 0; conversation < kConversations; ++conversation) {
        for (int side = 0; side < 2; ++side) {
          list.push_back(Segment(conversation, side, 1000u + static_cast<uint32_t>(order * kPayload)));
        }
      }
    }
    return list;
  }();
  return packets;
}

void NumberEveryStream(benchmark::State& state) {
  const PacketList& packets = LargeList();
  for (auto _ : state) {
    // A fresh index is made on every iteration, so each pass numbers all streams from nothing.
    StreamIndex index;
    for (const ZV_CATPURE_DATA_PACKET* packet : packets) index.Add(packet);
    benchmark::DoNotOptimize(index.Count(TransportKind::Tcp));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * packets.size()));
}
BENCHMARK(NumberEveryStream)->Unit(benchmark::kMillisecond);

void FollowOneStream(benchmark::State& state) {
  const PacketList& packets = LargeList();
  for (auto _ : state) {
    // Conversation 500 is followed, so its packets lie spread through the middle of the whole
    // list.
    FollowedStream stream = FollowStream(packets, {TransportKind::Tcp, kConversations / 2});
    benchmark::DoNotOptimize(stream.chunks.size());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * packets.size()));
}
BENCHMARK(FollowOneStream)->Unit(benchmark::kMillisecond);

void FollowTextOfOneStream(benchmark::State& state) {
  // The stream is followed once, outside the timing loop. Only the conversion to hex text is
  // measured.
  FollowedStream stream = FollowStream(LargeList(), {TransportKind::Tcp, 0});
  for (auto _ : state) benchmark::DoNotOptimize(FollowStreamText(stream, FollowFormat::Hex).size());
  // One conversation carries 2 × 100 × 512 = 102,400 payload bytes per iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * kSegmentsPerSide * kPayload);
}
BENCHMARK(FollowTextOfOneStream)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
