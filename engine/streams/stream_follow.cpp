/*
 * Drives one pass over a capture to rebuild a single stream's payload. Each packet is parsed into
 * a transport segment and numbered by a StreamIndex. Only segments whose kind and number match the
 * followed stream reach AddToStream, which copies UDP payloads into chunks and hands TCP segments
 * to one TcpDirection per node. Both directions append to the stream's own chunk list, so their
 * output interleaves in the order it is released. Finish flushes the held TCP data and moves the
 * stream out.
 */
#include "engine/streams/stream_follow.h"

StreamFollower::StreamFollower(StreamId id) {
  stream_.id = id;
  // Each direction appends to stream_.chunks through a reference, so stream_ must stay in place
  // until Finish.
  for (uint8_t node = 0; node < 2; ++node) directions_[node] = std::make_unique<TcpDirection>(node, stream_.chunks);
}

StreamFollower::~StreamFollower() = default;

void StreamFollower::Add(const ZV_CATPURE_DATA_PACKET* packet) {
  TransportSegment segment;
  if (!ReadTransportSegment(packet, &segment)) return;
  uint32_t number = index_.Add(segment);
  if (segment.kind == stream_.id.kind && number == stream_.id.number) AddToStream(segment);
}

void StreamFollower::AddToStream(const TransportSegment& segment) {
  if (!stream_.found) {
    stream_.found = true;
    stream_.nodes[0] = segment.source;
    stream_.nodes[1] = segment.destination;
  }
  ++stream_.packets;
  // Any segment other than node 0's exact source-to-destination counts as node 1.
  uint8_t node = segment.source == stream_.nodes[0] && segment.destination == stream_.nodes[1] ? 0 : 1;
  if (segment.kind == TransportKind::Udp) {
    FollowChunk chunk;
    chunk.node = node;
    chunk.bytes.assign(segment.payload, segment.payload + segment.captured);
    if (!chunk.bytes.empty()) stream_.chunks.push_back(std::move(chunk));
    if (segment.captured < segment.payloadLength) {
      stream_.chunks.push_back(FollowChunk{node, segment.payloadLength - segment.captured, {}});
    }
    return;
  }
  // What the segment acknowledges was sent before it: any gap it proves comes first.
  if ((segment.tcpFlags & kTcpAck) != 0) directions_[1 - node]->Acknowledged(segment.acknowledgement);
  directions_[node]->Add(segment);
}

FollowedStream StreamFollower::Finish() {
  for (auto& direction : directions_) direction->Finish();
  return std::move(stream_);
}

FollowedStream FollowStream(const PacketList& packets, StreamId id) {
  StreamFollower follower(id);
  for (const ZV_CATPURE_DATA_PACKET* packet : packets) follower.Add(packet);
  return follower.Finish();
}

std::optional<StreamId> StreamOfPacket(const PacketList& packets, size_t index) {
  if (index >= packets.size()) return std::nullopt;
  TransportSegment segment;
  if (!ReadTransportSegment(packets[index], &segment)) return std::nullopt;
  StreamIndex streams;
  // Numbering every earlier packet first gives the same numbers a full pass would give up to this
  // packet.
  for (size_t i = 0; i < index; ++i) streams.Add(packets[i]);
  return StreamId{segment.kind, streams.Add(segment)};
}
