// The fields of one packet as filters and field exports read them: the keyed values of
// its field tree in tree order, the protocols its nodes belong to, and the host's frame
// keys. The buffers are kept from packet to packet, so gathering allocates nothing once
// they have grown.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/dissection/field_value.h"
#include "engine/filter/filter_program.h"
#include "engine/filter/packet_place.h"
#include "sdk/zvsdk.h"

class PacketFields {
 public:
  PacketFields() = default;
  PacketFields(const PacketFields&) = delete;
  PacketFields& operator=(const PacketFields&) = delete;
  ~PacketFields() { ReleaseTree(); }

  // Gathers the fields of the tree whose first node is `first` (may be empty); text values
  // point into the nodes, so the tree must outlive the reading of them.
  void Gather(const ZV_CATPURE_DATA_PACKET* packet, const PacketPlace& place, const ZV_PACKET_FIELD_NODE* first);
  // The same for a tree this object frees at the next gathering or its end.
  void Adopt(const ZV_CATPURE_DATA_PACKET* packet, const PacketPlace& place, ZV_PACKET_FIELD_NODE* first);

  // Calls visit(value) for each value of the field in tree order until one returns true;
  // true when one did. A protocol without keys gives one empty value when present; the
  // frame keys and "frame" one value each; tcp.stream and udp.stream one value when the
  // place has a stream of that kind.
  template <typename Visit>
  bool Any(const FilterField& field, Visit visit) const;

 private:
  FieldValue FrameValue(const FilterField& field) const;
  bool HasStream(FilterField::Source source) const;
  void ReleaseTree();

  ZV_PACKET_FIELD_NODE* ownedTree_ = nullptr;

  const ZV_CATPURE_DATA_PACKET* packet_ = nullptr;
  PacketPlace place_;
  std::vector<FieldValue> values_;
  std::vector<PROTOCOL_HANDLE> protocols_;
  std::vector<const ZV_PACKET_FIELD_NODE*> pending_;
};

template <typename Visit>
bool PacketFields::Any(const FilterField& field, Visit visit) const {
  switch (field.source) {
    case FilterField::Source::kKeys:
      for (const FieldValue& value : values_) {
        if (std::find(field.keys.begin(), field.keys.end(), value.key) != field.keys.end() && visit(value)) return true;
      }
      return false;
    case FilterField::Source::kProtocol:
      return std::find(protocols_.begin(), protocols_.end(), field.protocol) != protocols_.end() &&
             visit(FieldValue{});
    case FilterField::Source::kTcpStream:
    case FilterField::Source::kUdpStream: return HasStream(field.source) && visit(FrameValue(field));
    default: return visit(FrameValue(field));
  }
}
