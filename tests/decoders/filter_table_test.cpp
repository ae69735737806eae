// The hardware-address filter table: the match rule, and the table and switch as the
// Ethernet protocol keeps them and applies them to captured packets.
#include <gtest/gtest.h>

#include <cstring>

#include "sdk/filter_table.h"
#include "tests/decoders/ethdecode_fixture.h"

using namespace zv::test;

namespace {

// A station that appears in no table entry. The cases use it to show what happens to traffic
// outside the A-B pair.
const Bytes kStationC = {0x00, 0x00, 0x5E, 0x00, 0x53, 0x01};

// Builds an address record from a zero-filled struct, so fields the arguments leave unset, and
// bytes past a short address, are zero rather than indeterminate.
ZV_NETWORK_ADDRESS Station(const Bytes& address, DWORD type = ZV_ADDRESS_MAC, DWORD flags = 0) {
  ZV_NETWORK_ADDRESS station;
  std::memset(&station, 0, sizeof station);
  station.AddressType = type;
  station.Flags = flags;
  // Copies only address.size() bytes, so the rest of Address keeps the zeroes from the memset.
  std::memcpy(station.Address, address.data(), address.size());
  return station;
}

// An all-zero MAC address that carries the ZV_ADDRESS_ANY flag. The "any station" case shows that
// the flag decides the match: A to C and A to broadcast both match through it.
ZV_NETWORK_ADDRESS AnyStation() { return Station(Bytes(6, 0), ZV_ADDRESS_MAC, ZV_ADDRESS_ANY); }

// Builds one table entry in a zeroed record. With the defaults, filterType 0 matches any
// EtherType, and direction 0 matches packets going either way.
ZV_ETHERNET_FILTER Entry(BYTE mode, ZV_NETWORK_ADDRESS station1, ZV_NETWORK_ADDRESS station2, LONG direction,
                         WORD filterType = 0) {
  ZV_ETHERNET_FILTER entry;
  std::memset(&entry, 0, sizeof entry);
  entry.Mode = mode;
  entry.Station1 = station1;
  entry.Station2 = station2;
  entry.Direction = direction;
  entry.FilterType = filterType;
  return entry;
}

// One packet to check. source and destination point at fixture address vectors that outlive every
// case, type is the EtherType, and discarded is the answer MatchFilterTable is expected to give.
struct Traffic {
  const Bytes* source;
  const Bytes* destination;
  WORD type;
  bool discarded;
};

constexpr BYTE kInclude = 0;  // discards what matches
constexpr BYTE kExclude = 1;  // discards what does not match

}  // namespace

// Each case pairs a table with packets and the expected discard decision. The cases show that an
// entry with a direction other than 0, 1 or 2, or with a non-MAC address type, takes no part. They
// also show that a later entry can discard a packet an earlier entry let through.
TEST(MatchFilterTable, DecidesByModeDirectionTypeAndStations) {
  const ZV_NETWORK_ADDRESS a = Station(kStationA);
  const ZV_NETWORK_ADDRESS b = Station(kStationB);
  struct Case {
    const char* label;
    std::vector<ZV_ETHERNET_FILTER> table;
    std::vector<Traffic> traffic;
  };
  // In the exclude-with-type case, the pair's 0x86DD packet fails the entry's type, so it counts
  // as unmatched and exclude mode discards it. In include mode the same mismatch keeps the packet,
  // as the 0x0806 case shows. In the any-station case, direction 1 needs A as the source, so C to
  // A is kept although Station2 matches every address.
  const Case cases[] = {
      {"empty table keeps everything", {}, {{&kStationA, &kStationB, 0x0800, false}}},
      {"exclude A-B either way keeps only their traffic",
       {Entry(kExclude, a, b, 0)},
       {{&kStationA, &kStationB, 0x0800, false},
        {&kStationB, &kStationA, 0x0806, false},
        {&kStationA, &kStationC, 0x0800, true},
        {&kStationC, &kStationB, 0x0800, true}}},
      {"include A-B either way discards exactly their traffic",
       {Entry(kInclude, a, b, 0)},
       {{&kStationA, &kStationB, 0x0800, true},
        {&kStationB, &kStationA, 0x0800, true},
        {&kStationA, &kStationC, 0x0800, false}}},
      {"direction 1 is Station1 to Station2",
       {Entry(kInclude, a, b, 1)},
       {{&kStationA, &kStationB, 0x0800, true}, {&kStationB, &kStationA, 0x0800, false}}},
      {"direction 2 is Station2 to Station1",
       {Entry(kInclude, a, b, 2)},
       {{&kStationA, &kStationB, 0x0800, false}, {&kStationB, &kStationA, 0x0800, true}}},
      {"another direction skips the entry",
       {Entry(kExclude, a, b, 3), Entry(kInclude, a, b, -1)},
       {{&kStationA, &kStationC, 0x0800, false}, {&kStationA, &kStationB, 0x0800, false}}},
      {"filter type 0x0800 matches only IP",
       {Entry(kInclude, a, b, 0, 0x0800)},
       {{&kStationA, &kStationB, 0x0800, true}, {&kStationA, &kStationB, 0x0806, false}}},
      {"exclude with a type discards the pair's other types",
       {Entry(kExclude, a, b, 0, 0x0800)},
       {{&kStationA, &kStationB, 0x0800, false}, {&kStationA, &kStationB, 0x86DD, true}}},
      {"any station matches every address",
       {Entry(kInclude, a, AnyStation(), 1)},
       {{&kStationA, &kStationC, 0x0800, true}, {&kStationA, &kBroadcast, 0x0800, true},
        {&kStationC, &kStationA, 0x0800, false}}},
      {"an entry for IP addresses is ignored",
       {Entry(kInclude, Station(kStationA, ZV_ADDRESS_IP), b, 0)},
       {{&kStationA, &kStationB, 0x0800, false}}},
      {"a later entry still discards what an earlier one kept",
       {Entry(kInclude, a, b, 0), Entry(kInclude, Station(kStationC), AnyStation(), 0)},
       {{&kStationA, &kStationB, 0x0800, true}, {&kStationC, &kStationB, 0x0800, true},
        {&kStationB, &kBroadcast, 0x0800, false}}},
  };
  for (const Case& c : cases) {
    // Labels any failure below with the case it came from.
    SCOPED_TRACE(c.label);
    for (const Traffic& t : c.traffic) {
      // FilterAddresses holds raw pointers into the address vectors, which live for the whole
      // test.
      zv::decoder::FilterAddresses packet{t.source->data(), t.destination->data(), t.type};
      // MatchFilterTable treats the table as MAC addresses of 6 bytes. On a failure, the message
      // prints only the last address byte of each side.
      EXPECT_EQ(zv::decoder::MatchFilterTable(c.table, ZV_ADDRESS_MAC, 6, packet), t.discarded)
          << "type " << t.type << " from " << int((*t.source)[5]) << " to " << int((*t.destination)[5]);
    }
  }
}

namespace {

// A fixture that drives the Ethernet protocol through its query interface and through packet
// classification. ethernet, Ask and MakePacket come from the base fixture.
class EthernetFilter : public DeliveredDecoders {
 protected:
  // Sends whole entries followed by extraBytes of 0x5A filler, so a test can see what happens to a
  // tail shorter than one entry.
  int SetTable(const std::vector<ZV_ETHERNET_FILTER>& table, DWORD extraBytes = 0) {
    Bytes input(table.size() * sizeof(ZV_ETHERNET_FILTER) + extraBytes, 0x5A);
    // Skips the copy for an empty table, because data() of an empty vector may be null and memcpy
    // must not get a null pointer even for zero bytes.
    if (!table.empty()) std::memcpy(input.data(), table.data(), table.size() * sizeof(ZV_ETHERNET_FILTER));
    DWORD used = 0;
    return Ask(ethernet, nullptr, PA_QUERY_SET_FILTER_TABLE, input.data(), static_cast<DWORD>(input.size()), nullptr,
               0, &used);
  }
  int SetSwitch(DWORD on) {
    DWORD used = 0;
    // Passes the DWORD itself as a 4-byte input. The switch test shows that any other length is
    // rejected.
    return Ask(ethernet, nullptr, PA_QUERY_SET_FILTER_ENABLE, &on, sizeof on, nullptr, 0, &used);
  }
  // Returns the classification status. PS_PACKET_DROPPED means the filter discarded the frame.
  int Classify(const Bytes& frame) {
    PacketPtr packet = MakePacket(frame);
    return PsClassifyPacket(packet.get(), nullptr, false, nullptr);
  }
};

}  // namespace

TEST_F(EthernetFilter, GetTableReportsItsSizeAndNeedsRoomForAllOfIt) {
  const ZV_ETHERNET_FILTER entries[] = {Entry(0, Station(kStationA), Station(kStationB), 0),
                                        Entry(1, Station(kStationB), AnyStation(), 1, 0x0806),
                                        Entry(2, Station(kStationC), Station(kStationA), 2)};
  // The expected read-back size of 1167 is three entries of 389 bytes. The 388 filler bytes are
  // one byte short of a fourth entry, so they are dropped rather than rejected.
  ASSERT_EQ(SetTable({std::begin(entries), std::end(entries)}, 388), PS_SUCCESS) << "a remainder is ignored";
  DWORD used = 0;
  // A first call with no buffer and zero length succeeds. It reports in used how many bytes the
  // whole table needs.
  EXPECT_EQ(Ask(ethernet, nullptr, PA_QUERY_GET_FILTER_TABLE, nullptr, 0, nullptr, 0, &used), PS_SUCCESS);
  EXPECT_EQ(used, 1167u);
  Bytes out(1167, 0);
  // A buffer one byte short of the table is refused outright. No partial list is written, as the
  // all-zero check after it shows.
  EXPECT_EQ(Ask(ethernet, nullptr, PA_QUERY_GET_FILTER_TABLE, nullptr, 0, out.data(), 1166, &used),
            PS_BUFFER_TOO_SMALL);
  EXPECT_EQ(out, Bytes(1167, 0)) << "nothing copied";
  ASSERT_EQ(Ask(ethernet, nullptr, PA_QUERY_GET_FILTER_TABLE, nullptr, 0, out.data(), 1167, &used), PS_SUCCESS);
  EXPECT_EQ(used, 1167u);
  // The table reads back byte for byte as it was set, including the third entry's mode 2 and the
  // second entry's filter type.
  EXPECT_EQ(std::memcmp(out.data(), entries, sizeof entries), 0);

  // Setting an empty table succeeds, and a later read then needs 0 bytes.
  ASSERT_EQ(SetTable({}), PS_SUCCESS);
  EXPECT_EQ(Ask(ethernet, nullptr, PA_QUERY_GET_FILTER_TABLE, nullptr, 0, nullptr, 0, &used), PS_SUCCESS);
  EXPECT_EQ(used, 0u);
}

TEST_F(EthernetFilter, SwitchIsSetAndReadAsOneOrZero) {
  // state starts at 7, so the first read proves that the call wrote it.
  DWORD state = 7;
  DWORD used = 0;
  ASSERT_EQ(Ask(ethernet, nullptr, PA_QUERY_GET_FILTER_ENABLE, nullptr, 0, &state, sizeof state, &used), PS_SUCCESS);
  EXPECT_EQ(state, 0u) << "off at start";
  // Any nonzero value turns the switch on and reads back as 1, including a value with only the top
  // bit set. Only 0 turns it off.
  for (DWORD value : {5u, 0u, 0x80000000u}) {
    ASSERT_EQ(SetSwitch(value), PS_SUCCESS);
    ASSERT_EQ(Ask(ethernet, nullptr, PA_QUERY_GET_FILTER_ENABLE, nullptr, 0, &state, sizeof state, &used), PS_SUCCESS);
    EXPECT_EQ(state, value != 0 ? 1u : 0u);
    EXPECT_EQ(used, 4u);
  }
  DWORD on = 1;
  // Both setting and reading insist on a full 4-byte DWORD. With 3 bytes, either call returns an
  // invalid-parameter status.
  EXPECT_EQ(Ask(ethernet, nullptr, PA_QUERY_SET_FILTER_ENABLE, &on, 3, nullptr, 0, &used), PS_INVALID_PARAMETER);
  EXPECT_EQ(Ask(ethernet, nullptr, PA_QUERY_GET_FILTER_ENABLE, nullptr, 0, &state, 3, &used), PS_INVALID_PARAMETER);
}

TEST_F(EthernetFilter, CapturedPacketsAreDiscardedOnlyWhileTheSwitchIsOn) {
  // The entry has filter type 0, so the frames' EtherType plays no part. Only the pair of stations
  // decides.
  ASSERT_EQ(SetTable({Entry(kExclude, Station(kStationA), Station(kStationB), 0)}), PS_SUCCESS);
  Bytes between = EthernetFrame(kStationB, kStationA, 0x88B5, Bytes(46, 0));
  // between and back carry A and B in opposite places, so direction 0 has to match both.
  Bytes back = EthernetFrame(kStationA, kStationB, 0x88B5, Bytes(46, 0));
  Bytes other = EthernetFrame(kStationC, kStationA, 0x88B5, Bytes(46, 0));
  // The switch is off at the start, so a frame the table would discard still gets through.
  EXPECT_EQ(Classify(other), PS_SUCCESS) << "switch off";
  ASSERT_EQ(SetSwitch(1), PS_SUCCESS);
  EXPECT_EQ(Classify(between), PS_SUCCESS);
  EXPECT_EQ(Classify(back), PS_SUCCESS);
  // C with A is not the A-B pair, so exclude mode discards the frame now that the switch is on.
  EXPECT_EQ(Classify(other), PS_PACKET_DROPPED);
  ASSERT_EQ(SetSwitch(0), PS_SUCCESS);
  // Turning the switch off lets the same frame through again, while the table stays set.
  EXPECT_EQ(Classify(other), PS_SUCCESS);
}
