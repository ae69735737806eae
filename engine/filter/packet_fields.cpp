/*
 * Collects one packet's field values and protocols into reused vectors for FilterMatcher, and
 * answers frame-level fields from the packet header and its place. Gather resets everything and
 * frees any tree taken by an earlier Adopt. FrameValue reads packet_ and place_, so it needs a
 * gathering first.
 */
#include "engine/filter/packet_fields.h"

#include "engine/dissection/field_nodes.h"

void PacketFields::ReleaseTree() {
  if (ownedTree_ != nullptr) PsFreeFieldNodes(ownedTree_, 1, 1);
  ownedTree_ = nullptr;
}

void PacketFields::Adopt(const ZV_CATPURE_DATA_PACKET* packet, const PacketPlace& place, ZV_PACKET_FIELD_NODE* first) {
  // Gather runs first because it frees the previously owned tree. Taking ownership before it would
  // free the new tree.
  Gather(packet, place, first);
  ownedTree_ = first;
}

void PacketFields::Gather(const ZV_CATPURE_DATA_PACKET* packet, const PacketPlace& place,
                          const ZV_PACKET_FIELD_NODE* first) {
  ReleaseTree();
  packet_ = packet;
  place_ = place;
  values_.clear();
  protocols_.clear();
  pending_.clear();
  if (first != nullptr) pending_.push_back(first);
  PROTOCOL_HANDLE lastProtocol = nullptr;
  // pending_ is an explicit stack. Next is pushed before FirstChild, so a node's children are
  // popped before its sibling: a depth-first walk without recursion.
  while (!pending_.empty()) {  // a node, its children, then its next sibling
    const ZV_PACKET_FIELD_NODE* node = pending_.back();
    pending_.pop_back();
    FieldValue value = GetFieldValue(node, packet->Frame, packet->Header.CapturedLength);
    if (value.key != nullptr) values_.push_back(value);
    // A layer's nodes share its protocol: look it up only when it changes.
    if (node->Protocol != nullptr && node->Protocol != lastProtocol &&
        std::find(protocols_.begin(), protocols_.end(), node->Protocol) == protocols_.end()) {
      protocols_.push_back(node->Protocol);
    }
    lastProtocol = node->Protocol;
    if (node->Next != nullptr) pending_.push_back(node->Next);
    if (node->FirstChild != nullptr) pending_.push_back(node->FirstChild);
  }
}

bool PacketFields::HasStream(FilterField::Source source) const {
  TransportKind kind = source == FilterField::Source::kTcpStream ? TransportKind::Tcp : TransportKind::Udp;
  return place_.stream.has_value() && place_.stream->kind == kind;
}

FieldValue PacketFields::FrameValue(const FilterField& field) const {
  FieldValue value;
  value.key = field.keys.empty() ? nullptr : field.keys.front();
  switch (field.source) {
    case FilterField::Source::kFrameNumber: value.number = place_.number; break;
    case FilterField::Source::kTcpStream:
    // A packet without a stream gives 0.
    case FilterField::Source::kUdpStream: value.number = place_.stream ? place_.stream->number : 0; break;
    case FilterField::Source::kFrameLength: value.number = packet_->Header.CapturedLength; break;
    case FilterField::Source::kFrameTime: {
      const FILETIME& time = packet_->Header.TimeStamp;
      // The two 32-bit halves join into one count, the unit that time literals are compared in.
      value.number = (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
      break;
    }
    // kFrameBytes and any other source read the whole captured frame.
    default:
      value.bytes = packet_->Frame;
      value.length = packet_->Header.CapturedLength;
      break;
  }
  return value;
}
