/*
 * Counts frames per station and per station pair for one address family. FindOrAdd maps an address
 * to its record through a numeric key and appends a heap-held record the first time an address is
 * seen. Count then finds or creates the pair's relation and credits the direction set by the
 * station that created it.
 */
#include "engine/statistics/station_statistics.h"

namespace {

// Packs the six bytes with the first byte highest, so 00:11:22:33:44:55 becomes 0x001122334455 and
// distinct addresses get distinct keys.
uint64_t StationKey(const HardwareAddress& address) {
  uint64_t key = 0;
  for (BYTE byte : address) key = key << 8 | byte;
  return key;
}

uint64_t StationKey(Ipv4Address address) { return address; }

template <typename Relation, typename Item>
bool Joins(const Relation& relation, const Item* a, const Item* b) {
  return (relation.Station1 == a && relation.Station2 == b) || (relation.Station1 == b && relation.Station2 == a);
}

template <typename Item>
void AddSent(Item& sender, DWORD payloadLength) {
  sender.PacketsSent++;
  sender.BytesSent += payloadLength;
  sender.Changed = 1;
}

template <typename Item>
void AddReceived(Item& receiver, DWORD payloadLength) {
  receiver.PacketsReceived++;
  receiver.BytesReceived += payloadLength;
  receiver.Changed = 1;
}

}  // namespace

template <typename StationAddress>
void StationStatistics<StationAddress>::CountSent(const StationAddress& source, DWORD payloadLength) {
  AddSent(FindOrAdd(source), payloadLength);
}

template <typename StationAddress>
void StationStatistics<StationAddress>::CountReceived(const StationAddress& destination, DWORD payloadLength) {
  AddReceived(FindOrAdd(destination), payloadLength);
}

template <typename StationAddress>
void StationStatistics<StationAddress>::Count(const StationAddress& source, const StationAddress& destination,
                                              DWORD payloadLength) {
  // The sender reference stays valid when adding the receiver grows items_, because the vector
  // holds pointers to separately allocated records.
  Item& sender = FindOrAdd(source);
  AddSent(sender, payloadLength);
  Item& receiver = FindOrAdd(destination);
  AddReceived(receiver, payloadLength);

  Relation& relation = FindOrAddRelation(sender, receiver);
  // Direction is relative to the sender of the frame that created the relation: a first frame from
  // A to B makes A Station1, so a later frame from B to A counts as 2To1. A station sending to
  // itself always counts 1To2.
  if (relation.Station1 == &sender) {
    relation.Packets1To2++;
    relation.Bytes1To2 += payloadLength;
  } else {
    relation.Packets2To1++;
    relation.Bytes2To1 += payloadLength;
  }
  relation.Changed = 1;
}

template <typename StationAddress>
typename StationStatistics<StationAddress>::Item& StationStatistics<StationAddress>::FindOrAdd(
    const StationAddress& address) {
  // The slot is inserted empty and filled in once the record exists.
  auto [slot, added] = index_.try_emplace(StationKey(address), nullptr);
  if (added) {
    items_.push_back(std::make_unique<Item>());
    items_.back()->Address = address;
    slot->second = items_.back().get();
  }
  return *slot->second;
}

// Searches the shorter of the two stations' relation lists. A station talking to itself
// lists its relation once.
template <typename StationAddress>
typename StationStatistics<StationAddress>::Relation& StationStatistics<StationAddress>::FindOrAddRelation(
    Item& source, Item& destination) {
  const Item& shorter = source.Relations.size() <= destination.Relations.size() ? source : destination;
  for (Relation* relation : shorter.Relations) {
    if (Joins(*relation, &source, &destination)) return *relation;
  }
  relations_.push_back(std::make_unique<Relation>());
  Relation* relation = relations_.back().get();
  relation->Station1 = &source;
  relation->Station2 = &destination;
  source.Relations.push_back(relation);
  if (&destination != &source) destination.Relations.push_back(relation);
  return *relation;
}

template class StationStatistics<HardwareAddress>;
template class StationStatistics<Ipv4Address>;
