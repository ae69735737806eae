// Counting kept packets into the traffic statistics: directions and size classes of live
// captures, stations and their relations, protocols, and the same through the real
// decoders.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

#include "engine/addressbook/address_book.h"
#include "engine/capture/open_adapters.h"
#include "engine/dissection/analysis_host.h"
#include "engine/packets/adapter_block.h"
#include "engine/statistics/traffic_statistics.h"
#include "tests/decoders/tcpip_fixture.h"

namespace zv::test {
namespace {

// Stations C and D are peers that no test lists among the local addresses, so a frame between them
// counts as pass-through whenever a live set is given.
const Bytes kStationC = {0x00, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C};
const Bytes kStationD = {0x00, 0x0D, 0x0D, 0x0D, 0x0D, 0x0D};

// Copies address.size() bytes, so the vector passed in must hold at least that many.
HardwareAddress Hardware(const Bytes& bytes) {
  HardwareAddress address;
  std::memcpy(address.data(), bytes.data(), address.size());
  return address;
}

// inet_addr gives the address in network byte order, the same form that the statistics items are
// compared against below.
Ipv4Address Ip(const char* text) { return inet_addr(text); }

// Contexts as the decoders leave them, each holding a packet of the captured length.
class Counting : public testing::Test {
 protected:
  // Each packet is kept alive in packets_ so that the raw pointer stored in context.Packet stays
  // valid until the fixture is destroyed; only the captured length matters to these tests, never
  // the fill byte.
  PACKET_ANALYST_CONTEXT Context(DWORD capturedLength) {
    packets_.push_back(MakePacket(Bytes(capturedLength, 0x5A)));
    PACKET_ANALYST_CONTEXT context;
    context.Packet = packets_.back().get();
    return context;
  }

  // Setting LinkAddressesSet marks both link addresses as known. capturedLength feeds the
  // directions, size classes and per-second rates, while payloadLength is what the station records
  // count as bytes.
  PACKET_ANALYST_CONTEXT LinkFrame(const Bytes& source, const Bytes& destination, DWORD capturedLength,
                                   DWORD payloadLength = 0) {
    PACKET_ANALYST_CONTEXT context = Context(capturedLength);
    context.LinkAddressesSet = 1;
    std::memcpy(context.LinkSource, source.data(), 6);
    std::memcpy(context.LinkDestination, destination.data(), 6);
    context.LinkPayloadLength = payloadLength;
    return context;
  }

  // A null live set stands for a capture read from a file: the tests below show that only
  // stations, relations and protocols are then counted.
  void Count(const PACKET_ANALYST_CONTEXT& context, const LocalHardwareAddresses* live) {
    CountPacket(statistics, context, live);
  }

  TRAFFIC_STATISTICS statistics;

 private:
  std::vector<PacketPtr> packets_;
};

// Each class starts at a power of two: 63 is still in class 0 and 64 opens class 1, up to 1024
// opening class 5. Class 5 has no upper end, so even 0xFFFFFFFF lands there.
TEST(SizeClasses, BoundariesFollowTheLabels) {
  const struct {
    DWORD length;
    int sizeClass;
  } cases[] = {{0, 0},   {63, 0},  {64, 1},   {127, 1},  {128, 2},  {255, 2},  {256, 3},
               {511, 3}, {512, 4}, {1023, 4}, {1024, 5}, {1514, 5}, {0xFFFFFFFF, 5}};
  for (const auto& c : cases) EXPECT_EQ(SizeClassOf(c.length), c.sizeClass) << c.length;
  EXPECT_STREQ(kSizeClassLabels[1], "64 - 127");
  EXPECT_STREQ(kSizeClassLabels[5], "> 1023");
}

// Only A is local here: A to C is outbound, C to A is inbound, and C to D touches no local
// address, so it is pass-through. The second's rate counts all three frames, with 64 + 1024 + 200
// = 1288 bytes.
TEST_F(Counting, LiveFramesCountByDirectionSizeClassAndSecond) {
  const LocalHardwareAddresses local = {Hardware(kStationA)};
  Count(LinkFrame(kStationA, kStationC, 64), &local);    // outbound
  Count(LinkFrame(kStationC, kStationA, 1024), &local);  // inbound
  Count(LinkFrame(kStationC, kStationD, 200), &local);   // pass-through

  EXPECT_EQ(statistics.Directions[kOutbound].Packets, 1u);
  EXPECT_EQ(statistics.Directions[kOutbound].Bytes, 64u);
  EXPECT_EQ(statistics.Directions[kInbound].Packets, 1u);
  EXPECT_EQ(statistics.Directions[kInbound].Bytes, 1024u);
  EXPECT_EQ(statistics.Directions[kPassThrough].Packets, 1u);
  EXPECT_EQ(statistics.Directions[kPassThrough].Bytes, 200u);

  EXPECT_EQ(statistics.SizeClasses[1].Packets[kOutbound], 1u) << "64 bytes are in \"64 - 127\"";
  EXPECT_EQ(statistics.SizeClasses[5].Packets[kInbound], 1u) << "1024 bytes are in \"> 1023\"";
  EXPECT_EQ(statistics.SizeClasses[2].Packets[kPassThrough], 1u);
  // Lengths 64, 200 and 1024 fall in classes 1, 2 and 5, so only those three flags may be set.
  const bool touched[kSizeClassCount] = {false, true, true, false, false, true};
  for (int i = 0; i < kSizeClassCount; ++i) EXPECT_EQ(statistics.SizeClassTouched[i], touched[i]) << i;

  EXPECT_EQ(statistics.Rates.SecondPackets, 3u);
  EXPECT_EQ(statistics.Rates.SecondBytes, 64u + 1024u + 200u);
}

// With both ends local, the one frame is counted as outbound and again as inbound: 300 + 300 = 600
// bytes, and two entries in class 3 (256 - 511). The per-second rate still sees a single frame.
TEST_F(Counting, AFrameBetweenTwoLocalAdaptersIsOutboundAndInboundOnce) {
  const LocalHardwareAddresses local = {Hardware(kStationA), Hardware(kStationB)};
  Count(LinkFrame(kStationA, kStationB, 300), &local);

  EXPECT_EQ(statistics.Directions[kOutbound].Packets, 1u);
  EXPECT_EQ(statistics.Directions[kInbound].Packets, 1u);
  EXPECT_EQ(statistics.Directions[kPassThrough].Packets, 0u);
  EXPECT_EQ(statistics.Directions[kOutbound].Bytes + statistics.Directions[kInbound].Bytes, 600u);
  const SIZE_CLASS_COUNTERS& size = statistics.SizeClasses[3];
  EXPECT_EQ(size.Packets[kOutbound] + size.Packets[kInbound] + size.Packets[kPassThrough], 2u) << "the total adds both";
  EXPECT_EQ(statistics.Rates.SecondPackets, 1u) << "the second counts the frame once";
}

// Station byte counts come from the payload lengths, not the captured length: 186 link payload
// bytes for the MAC stations and 166 network payload bytes for the IP stations. The source appears
// first in each item list, so Items()[0] is the sender and Ip Items()[1] is 10.0.0.2.
TEST_F(Counting, AFileCountsStationsAndProtocolsButNoDirectionsSizesOrRates) {
  PACKET_ANALYST_CONTEXT context = LinkFrame(kStationA, kStationB, 200, 186);
  context.NetworkAddressesSet = 1;
  context.NetworkSource = Ip("10.0.0.1");
  context.NetworkDestination = Ip("10.0.0.2");
  context.NetworkPayloadLength = 166;
  Count(context, nullptr);

  for (const DIRECTION_COUNTERS& direction : statistics.Directions) EXPECT_EQ(direction.Packets, 0u);
  for (bool touched : statistics.SizeClassTouched) EXPECT_FALSE(touched);
  EXPECT_EQ(statistics.Rates.SecondPackets, 0u);
  ASSERT_EQ(statistics.Mac.Items().size(), 2u);
  EXPECT_EQ(statistics.Mac.Items()[0]->BytesSent, 186u) << "the link payload";
  ASSERT_EQ(statistics.Ip.Items().size(), 2u);
  EXPECT_EQ(statistics.Ip.Items()[1]->BytesReceived, 166u) << "the network payload";
}

// Without LinkAddressesSet, the frame is not even counted as pass-through, even though a live set
// is given, and no station record is created.
TEST_F(Counting, AFrameWithoutLinkAddressesCountsNoDirectionRateOrStation) {
  const LocalHardwareAddresses local = {Hardware(kStationA)};
  Count(Context(80), &local);
  EXPECT_EQ(statistics.Directions[kPassThrough].Packets, 0u);
  EXPECT_EQ(statistics.Rates.SecondPackets, 0u);
  EXPECT_TRUE(statistics.Mac.Items().empty());
  EXPECT_TRUE(statistics.Ip.Items().empty());
}

// A Linux cooked frame names only its sender: that station alone is counted, and the
// missing destination is neither a station nor a local (all-zero, as lo's) address.
TEST_F(Counting, AFrameHoldingOneLinkAddressCountsThatStationAlone) {
  // The all-zero address is made local on purpose. If the missing destination were filled in as
  // zeros, the frame would count as inbound, but the test expects pass-through.
  const LocalHardwareAddresses local = {Hardware(Bytes(6, 0))};
  PACKET_ANALYST_CONTEXT context = Context(60);
  {
    AnalysisSlotGuard slot(&context);
    // Inside the guard's scope, a call that gives neither address is refused. A call with only a
    // source succeeds, and its 44 is the payload length that later shows up as BytesSent.
    EXPECT_EQ(PsSetMacAddresses(nullptr, nullptr, nullptr, 44), PS_INVALID_PARAMETER);
    ASSERT_EQ(PsSetMacAddresses(nullptr, kStationC.data(), nullptr, 44), PS_SUCCESS);
  }
  Count(context, &local);
  ASSERT_EQ(statistics.Mac.Items().size(), 1u);
  const MAC_STATISTICS_ITEM& sender = *statistics.Mac.Items()[0];
  EXPECT_EQ(sender.Address, Hardware(kStationC));
  EXPECT_EQ(sender.PacketsSent, 1u);
  EXPECT_EQ(sender.BytesSent, 44u);
  EXPECT_EQ(sender.PacketsReceived, 0u);
  EXPECT_TRUE(statistics.Mac.Relations().empty());
  EXPECT_EQ(statistics.Directions[kInbound].Packets, 0u) << "no made-up zero destination";
  EXPECT_EQ(statistics.Directions[kPassThrough].Packets, 1u);

  // The opposite case: only a destination is given, so D is counted as a receiver and never as a
  // sender. The null live set keeps the directions as they were.
  PACKET_ANALYST_CONTEXT received = Context(60);
  {
    AnalysisSlotGuard slot(&received);
    ASSERT_EQ(PsSetMacAddresses(nullptr, nullptr, kStationD.data(), 30), PS_SUCCESS);
  }
  Count(received, nullptr);
  ASSERT_EQ(statistics.Mac.Items().size(), 2u);
  EXPECT_EQ(statistics.Mac.Items()[1]->PacketsReceived, 1u);
  EXPECT_EQ(statistics.Mac.Items()[1]->PacketsSent, 0u);
}

// The orientation of a relation is fixed by its first frame. A to B came first, so A is Station1
// for good: A's frames add 50 + 20 = 70 bytes to 1To2, and B's single frame goes to 2To1.
TEST_F(Counting, TheFirstSourceOfAPairIsStationOneForGood) {
  Count(LinkFrame(kStationA, kStationB, 64, 50), nullptr);
  Count(LinkFrame(kStationB, kStationA, 64, 30), nullptr);
  Count(LinkFrame(kStationA, kStationB, 64, 20), nullptr);

  ASSERT_EQ(statistics.Mac.Relations().size(), 1u);
  const MAC_RELATION_ITEM& relation = *statistics.Mac.Relations()[0];
  EXPECT_EQ(relation.Station1->Address, Hardware(kStationA));
  EXPECT_EQ(relation.Station2->Address, Hardware(kStationB));
  EXPECT_EQ(relation.Packets1To2, 2u);
  EXPECT_EQ(relation.Bytes1To2, 70u);
  EXPECT_EQ(relation.Packets2To1, 1u);
  EXPECT_EQ(relation.Bytes2To1, 30u);

  const MAC_STATISTICS_ITEM& a = *statistics.Mac.Items()[0];
  EXPECT_EQ(a.Address, Hardware(kStationA));
  EXPECT_EQ(a.PacketsSent, 2u);
  EXPECT_EQ(a.BytesSent, 70u);
  EXPECT_EQ(a.PacketsReceived, 1u);
  EXPECT_EQ(a.BytesReceived, 30u);
  // Both stations point at the one shared relation object rather than at copies of it.
  EXPECT_EQ(a.Relations, std::vector<MAC_RELATION_ITEM*>{statistics.Mac.Relations()[0].get()});
  EXPECT_EQ(statistics.Mac.Items()[1]->Relations, a.Relations);
}

// The test clears every Changed flag by hand, so the later frames must set it only on the records
// they touch. Stations stay in the order of their first appearance: B, A, C, then the new D.
TEST_F(Counting, StationsKeepTheirFirstAppearanceAndOnlyTouchedRecordsChange) {
  Count(LinkFrame(kStationB, kStationA, 64), nullptr);
  Count(LinkFrame(kStationC, kStationA, 64), nullptr);
  for (const auto& item : statistics.Mac.Items()) item->Changed = 0;
  for (const auto& relation : statistics.Mac.Relations()) relation->Changed = 0;

  Count(LinkFrame(kStationA, kStationD, 64), nullptr);
  Count(LinkFrame(kStationA, kStationC, 64), nullptr);

  std::vector<HardwareAddress> order;
  std::vector<int> changed;
  for (const auto& item : statistics.Mac.Items()) {
    order.push_back(item->Address);
    changed.push_back(item->Changed);
  }
  EXPECT_EQ(order, (std::vector<HardwareAddress>{Hardware(kStationB), Hardware(kStationA), Hardware(kStationC),
                                                 Hardware(kStationD)}));
  // B gets no later frame, so its flag stays 0; A, C and D are each touched by the last two
  // frames.
  EXPECT_EQ(changed, (std::vector<int>{0, 1, 1, 1}));
  ASSERT_EQ(statistics.Mac.Relations().size(), 3u);
  EXPECT_EQ(statistics.Mac.Relations()[0]->Changed, 0) << "B-A saw no frame";
  // The C-A relation was created by C to A, so C is its Station1 and the later A to C frame counts
  // as 2To1.
  EXPECT_EQ(statistics.Mac.Relations()[1]->Packets2To1, 1u) << "A->C counts against C-A";
  EXPECT_EQ(statistics.Mac.Relations()[1]->Changed, 1);
  // A now has relations with B, C and D.
  EXPECT_EQ(statistics.Mac.Items()[1]->Relations.size(), 3u) << "A";
}

// A station talking to itself gets one record and one relation, and that relation appears once in
// the station's list rather than twice. Both frames count as 1To2.
TEST_F(Counting, AStationTalkingToItselfHasOneRelationListedOnce) {
  Count(LinkFrame(kStationA, kStationA, 64, 10), nullptr);
  Count(LinkFrame(kStationA, kStationA, 64, 10), nullptr);
  ASSERT_EQ(statistics.Mac.Items().size(), 1u);
  EXPECT_EQ(statistics.Mac.Items()[0]->Relations.size(), 1u);
  ASSERT_EQ(statistics.Mac.Relations().size(), 1u);
  EXPECT_EQ(statistics.Mac.Relations()[0]->Packets1To2, 2u);
}

// The expected list shows the permanent address and then the current address of each open adapter,
// in the order of OpenAdapters(). Duplicates are kept, which is why lo adds two all-zero entries.
TEST_F(Counting, LocalAddressesAreBothAddressesOfEveryOpenAdapter) {
  ZV_ADAPTER_OPEN_BLOCK* first = CreateAdapterBlock("first", "veth0");
  first->PermanentAddress = MakeNetworkAddress(ZV_ADDRESS_MAC, 3, kStationA.data(), "Local Address", "");
  first->CurrentAddress = MakeNetworkAddress(ZV_ADDRESS_MAC, 0, kStationB.data(), "", "");
  ZV_ADAPTER_OPEN_BLOCK* loopback = CreateAdapterBlock("loopback", "lo");  // both addresses all zero
  OpenAdapters() = {first, loopback};

  const LocalHardwareAddresses local = CollectLocalHardwareAddresses();
  EXPECT_EQ(local, (LocalHardwareAddresses{Hardware(kStationA), Hardware(kStationB), Hardware(Bytes(6, 0)),
                                           Hardware(Bytes(6, 0))}));
  // Because zero is in the local set, a zero-to-zero frame is both outbound and inbound, like the
  // two-local-adapter case above.
  Count(LinkFrame(Bytes(6, 0), Bytes(6, 0), 64), &local);
  EXPECT_EQ(statistics.Directions[kOutbound].Packets, 1u) << "a loopback frame is the machine's own";
  EXPECT_EQ(statistics.Directions[kInbound].Packets, 1u);
  EXPECT_EQ(statistics.Directions[kPassThrough].Packets, 0u);

  // The global list is emptied before the blocks are released, so it never holds released blocks
  // for a later test.
  OpenAdapters().clear();
  ReleaseAdapterBlock(first);
  ReleaseAdapterBlock(loopback);
}

// Protocols, with the delivered decoders registered.
class CountingDecodedPackets : public DeliveredDecoders {
 protected:
  // The Protocols array is sized from the registry at this point. Protocols registered afterwards
  // fall outside it, as the last test checks.
  void SetUp() override {
    DeliveredDecoders::SetUp();
    ASSERT_EQ(PsBuildProtocolStatistics(statistics.Protocols), PS_SUCCESS);
  }

  // Looks up a protocol's entry by the RegistryIndex of its handle's record.
  const ZV_PROTOCOL_STATISTICS& Entry(const char* name) {
    return statistics.Protocols[ProtocolRecord(FindHandle(name))->RegistryIndex];
  }

  TRAFFIC_STATISTICS statistics;
};

// Every protocol on the path counts the whole captured frame: 14 + 20 + 8 + 40 = 82 bytes. The MAC
// sender counts the link payload, 82 - 14 = 68. The IP relation counts the network payload, 8 + 40
// = 48. TCP is not on the path, so it is neither counted nor marked changed.
TEST_F(CountingDecodedPackets, AUdpDatagramCountsItsPathAddressesAndPayloads) {
  Udp udp;
  udp.payload = Bytes(40, 0x33);
  PacketPtr packet = MakePacket(udp.Frame());  // 14 + 20 + 8 + 40 bytes
  PACKET_ANALYST_CONTEXT context;
  ASSERT_EQ(PsClassifyPacket(packet.get(), &context, false, nullptr), PS_SUCCESS);
  CountPacket(statistics, context, nullptr);

  for (const char* name : {"ETHERNET", "IP", "UDP"}) {
    EXPECT_EQ(Entry(name).PacketCount, 1u) << name;
    EXPECT_EQ(Entry(name).ByteCount, 82u) << name;
    EXPECT_EQ(Entry(name).Changed, 1) << name;
  }
  EXPECT_EQ(Entry("TCP").PacketCount, 0u);
  EXPECT_EQ(Entry("TCP").Changed, 0);
  ASSERT_EQ(statistics.Mac.Items().size(), 2u);
  EXPECT_EQ(statistics.Mac.Items()[0]->Address, Hardware(kStationA));
  EXPECT_EQ(statistics.Mac.Items()[0]->BytesSent, 68u);
  ASSERT_EQ(statistics.Ip.Items().size(), 2u);
  EXPECT_EQ(statistics.Ip.Items()[0]->Address, Ip("192.0.2.10"));
  EXPECT_EQ(statistics.Ip.Items()[1]->Address, Ip("198.51.100.20"));
  EXPECT_EQ(statistics.Ip.Relations()[0]->Bytes1To2, 48u);
}

// A handle whose RegistryIndex is at or beyond the array's size is skipped without growing the
// array. The protocols before it on the path are still counted.
TEST_F(CountingDecodedPackets, AProtocolRegisteredAfterTheArrayWasBuiltIsNotCounted) {
  PROTOCOL_ANALYST_CHARACTERISTICS late{};
  std::strcpy(late.ProtocolName, "LATE");
  late.MajorVersion = 1;
  late.MinorVersion = 0;
  PROTOCOL_HANDLE lateHandle = nullptr;
  ASSERT_EQ(PsRegisterProtocol(&lateHandle, &late), PS_SUCCESS);
  ASSERT_GE(ProtocolRecord(lateHandle)->RegistryIndex, statistics.Protocols.size());

  PacketPtr packet = MakePacket(Bytes(70, 0));
  PACKET_ANALYST_CONTEXT context;
  context.Packet = packet.get();
  context.PathProtocols = {FindHandle("ETHERNET"), lateHandle};
  const size_t entries = statistics.Protocols.size();
  CountPacket(statistics, context, nullptr);

  EXPECT_EQ(statistics.Protocols.size(), entries);
  EXPECT_EQ(Entry("ETHERNET").PacketCount, 1u);
  EXPECT_EQ(Entry("ETHERNET").ByteCount, 70u);
}

}  // namespace
}  // namespace zv::test
