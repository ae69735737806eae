// Stream numbers of TCP and UDP conversations, as tcp.stream and udp.stream count them:
// both directions of a conversation (the pair of address and port endpoints) share one
// number, numbered from 0 per transport in the order of the conversations' first packets.
// A TCP conversation that was closed (FIN or RST seen) and is opened again with a SYN of
// another initial sequence number (a port reused) gets a new number.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "engine/streams/transport_segment.h"

// A stream: tcp.stream or udp.stream, and its number.
struct StreamId {
  TransportKind kind = TransportKind::Tcp;
  uint32_t number = 0;
};

// Give it the packets of a list in order, each once.
class StreamIndex {
 public:
  // The number of the segment's conversation; a new conversation gets the next number.
  uint32_t Add(const TransportSegment& segment);
  // The stream the packet's conversation has or gets; none for a packet that is not TCP or UDP.
  std::optional<StreamId> Add(const ZV_CATPURE_DATA_PACKET* packet);
  // How many streams of a kind were numbered.
  uint32_t Count(TransportKind kind) const { return next_[Slot(kind)]; }

 private:
  struct Conversation {
    uint32_t number = 0;
    bool closed = false;        // a FIN or RST was seen
    bool synSeen = false;
    uint32_t synSequence = 0;   // of the first SYN
  };
  using Key = std::pair<TransportEndpoint, TransportEndpoint>;  // the lesser endpoint first

  static int Slot(TransportKind kind) { return kind == TransportKind::Tcp ? 0 : 1; }
  bool StartsAgain(const Conversation& conversation, const TransportSegment& segment) const;
  void Observe(Conversation& conversation, const TransportSegment& segment) const;

  std::map<Key, Conversation> conversations_[2];
  uint32_t next_[2] = {};
};
