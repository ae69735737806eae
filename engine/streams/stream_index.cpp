/*
 * Assigns stream numbers to transport conversations. One map per transport is keyed by the
 * endpoint pair with the lesser endpoint first, so both directions meet in one entry. Add finds or
 * creates the entry and renumbers it when a closed TCP conversation opens again. It then records
 * the first SYN's sequence number and any FIN or RST.
 */
#include "engine/streams/stream_index.h"

namespace {

bool IsOpeningSyn(const TransportSegment& segment) {
  // A SYN without ACK, which is an opening SYN and not the SYN-ACK reply.
  return (segment.tcpFlags & (kTcpSyn | kTcpAck)) == kTcpSyn;
}

}  // namespace

bool StreamIndex::StartsAgain(const Conversation& conversation, const TransportSegment& segment) const {
  return segment.kind == TransportKind::Tcp && conversation.closed && IsOpeningSyn(segment) &&
         !(conversation.synSeen && conversation.synSequence == segment.sequence);
}

void StreamIndex::Observe(Conversation& conversation, const TransportSegment& segment) const {
  if (segment.kind != TransportKind::Tcp) return;
  if (IsOpeningSyn(segment) && !conversation.synSeen) {
    conversation.synSeen = true;
    conversation.synSequence = segment.sequence;
  }
  if ((segment.tcpFlags & (kTcpFin | kTcpRst)) != 0) conversation.closed = true;
}

uint32_t StreamIndex::Add(const TransportSegment& segment) {
  int slot = Slot(segment.kind);
  Key key = segment.source < segment.destination ? Key{segment.source, segment.destination}
                                                 : Key{segment.destination, segment.source};
  auto [entry, isNew] = conversations_[slot].try_emplace(key);
  Conversation& conversation = entry->second;
  if (isNew || StartsAgain(conversation, segment)) {
    // Resetting clears closed and the recorded SYN, so the reopened conversation tracks its own.
    conversation = Conversation();
    conversation.number = next_[slot]++;
  }
  Observe(conversation, segment);
  return conversation.number;
}

std::optional<StreamId> StreamIndex::Add(const ZV_CATPURE_DATA_PACKET* packet) {
  TransportSegment segment;
  if (!ReadTransportSegment(packet, &segment)) return std::nullopt;
  return StreamId{segment.kind, Add(segment)};
}
