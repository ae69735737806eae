// Following one conversation: the packets of a capture go through in order, the stream
// numbers are counted as StreamIndex counts them, and the payload of the chosen stream is
// put back together: TCP per direction in sequence order (tcp_reassembly.h), UDP one
// datagram after another in capture order. Node 0 is the endpoint that sent the stream's
// first packet. A datagram or segment cut short by the capture ends in a gap chunk.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/packets/packet_list.h"
#include "engine/streams/follow_chunk.h"
#include "engine/streams/stream_index.h"
#include "engine/streams/tcp_reassembly.h"

struct FollowedStream {
  StreamId id;
  bool found = false;  // some packet belongs to the stream
  TransportEndpoint nodes[2];
  uint64_t packets = 0;
  std::vector<FollowChunk> chunks;
};

class StreamFollower {
 public:
  explicit StreamFollower(StreamId id);
  ~StreamFollower();
  StreamFollower(const StreamFollower&) = delete;
  StreamFollower& operator=(const StreamFollower&) = delete;

  // The next packet of the capture, in order; its bytes are copied, not kept.
  void Add(const ZV_CATPURE_DATA_PACKET* packet);
  // Streams of the followed kind numbered so far.
  uint32_t StreamCount() const { return index_.Count(stream_.id.kind); }
  // After the last packet: the held TCP bytes let go, the stream handed over.
  FollowedStream Finish();

 private:
  void AddToStream(const TransportSegment& segment);

  StreamIndex index_;
  FollowedStream stream_;
  std::unique_ptr<TcpDirection> directions_[2];
};

// The stream of a list of packets.
FollowedStream FollowStream(const PacketList& packets, StreamId id);
// The stream the packet at `index` belongs to, numbered over the list; none when it is not TCP or UDP.
std::optional<StreamId> StreamOfPacket(const PacketList& packets, size_t index);
