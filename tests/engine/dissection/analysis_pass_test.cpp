// The analysis pass: choosing the root, the capture-time verdict, colours, summaries and
// field trees, with the real Ethernet decoder and with a test root decoder.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/profiles/packet_classification.h"
#include "engine/startup/engine_startup.h"
#include "tests/support/analysis_helpers.h"

using namespace zv::test;

namespace {

// Returns a reference into the registered protocol record, so colour and marking changes made
// through it affect the classifications that follow.
ZV_PROTOCOL_ATTRIBUTE& Attributes(const char* name) { return ProtocolRecord(FindHandle(name))->Attributes; }

class AnalysisWithEthdecode : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(PsInitialize(), PS_SUCCESS);
    ASSERT_EQ(PsLoadProtocolAnalysts(), PS_SUCCESS);
    ASSERT_NE(FindHandle("ETHERNET"), nullptr);
  }
};

// The third argument equals the payload length of 13 bytes. The summary test below shows that this
// frame decodes as ETHERNET, LLC and SNAP.
const Bytes kSnapFrame = EthernetFrame(kStationB, kStationA, 13, {0xAA, 0xAA, 0x03, 0, 0, 0, 0x12, 0x34, 1, 2, 3, 4, 5});

}  // namespace

// A runt is still a frame of the capture: kept, as unknown, so that every later frame keeps
// its number.
TEST_F(AnalysisWithEthdecode, RuntFramesAreKeptAsUnknownAtCapture) {
  // Both lengths are below the 14 bytes that the Ethernet layer takes up in the other tests.
  for (size_t length : {0, 13}) {
    PacketPtr packet = MakePacket(Bytes(length, 0x42));
    packet->Color = 0x123456;
    PACKET_ANALYST_CONTEXT context;
    auto summary = std::make_unique<ZV_PACKET_SUMMARY>();
    EXPECT_EQ(PsClassifyPacket(packet.get(), &context, true, summary.get()), PS_INVALID_PACKET) << length;
    // The colour set just before is reset to 0, so a runt never shows a colour left from an
    // earlier use of the packet.
    EXPECT_EQ(packet->Color, 0u);
    EXPECT_TRUE(context.PathProtocols.empty());
    EXPECT_EQ(PsGetPacketSummary(packet.get(), summary.get()), PS_INVALID_PACKET);
    ZV_PACKET_FIELD_NODE* tree = nullptr;
    EXPECT_EQ(PsGetPacketFieldTree(packet.get(), &tree), PS_INVALID_PACKET);
    // The tree pointer stays null on failure, so the caller has nothing to free.
    EXPECT_EQ(tree, nullptr);
  }
}

// The ethertype has no decoder, so the path stops after Ethernet. The offset still moves past its
// 14-byte header, and the packet takes Ethernet's colour.
TEST_F(AnalysisWithEthdecode, UnknownEthertypeIsKeptWithTheEthernetPathAndColour) {
  Attributes("ETHERNET").TextColor = 0x00336699;
  PacketPtr packet = MakePacket(EthernetFrame(kStationB, kStationA, 0x88B5, Bytes(46, 0)));
  PACKET_ANALYST_CONTEXT context;
  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();
  ASSERT_EQ(PsClassifyPacket(packet.get(), &context, true, summary.get()), PS_SUCCESS);
  EXPECT_EQ(PathNames(context.PathProtocols.data(), context.PathProtocols.size()),
            std::vector<std::string>{"ETHERNET"});
  EXPECT_EQ(context.PathOffsets, std::vector<DWORD>{0});
  EXPECT_EQ(context.Offset, 14u);
  EXPECT_EQ(packet->Color, 0x00336699u);
  // FillCounter counts the summaries written for the packet; one was asked for here.
  EXPECT_EQ(packet->FillCounter, 1u);
  EXPECT_STREQ(summary->Summary, "Unknown");
  EXPECT_STREQ(summary->Protocol, "Ethernet");
  EXPECT_EQ(summary->PathCount, 1u);

  // EthernetFrame takes the destination first, so kStationA is the source. The payload length of
  // 46 is the bytes after the header, and no network layer set addresses.
  ASSERT_EQ(context.LinkAddressesSet, 1);
  EXPECT_EQ(Bytes(context.LinkSource, context.LinkSource + 6), kStationA);
  EXPECT_EQ(Bytes(context.LinkDestination, context.LinkDestination + 6), kStationB);
  EXPECT_EQ(context.LinkPayloadLength, 46u);
  EXPECT_EQ(context.NetworkAddressesSet, 0);
}

// The summary record starts with stale text and a stale count. Passing false for the summary flag
// clears them instead of filling them, and FillCounter is not raised.
TEST_F(AnalysisWithEthdecode, WithoutASummaryTheTextsAreClearedAndNotCounted) {
  PacketPtr packet = MakePacket(kSnapFrame);
  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();
  std::strcpy(summary->Source, "stale");
  std::strcpy(summary->Summary, "stale");
  summary->PathCount = 9;
  ASSERT_EQ(PsClassifyPacket(packet.get(), nullptr, false, summary.get()), PS_SUCCESS);
  EXPECT_STREQ(summary->Source, "");
  EXPECT_STREQ(summary->Summary, "");
  EXPECT_EQ(summary->PathCount, 0u);
  EXPECT_EQ(packet->FillCounter, 0u);
  // A null summary record is accepted when none is asked for.
  EXPECT_EQ(PsClassifyPacket(packet.get(), nullptr, false, nullptr), PS_SUCCESS);
}

// If some protocol on the path has MarkSubProtocols equal to exactly 1, the outermost such
// protocol gives the colour; otherwise the innermost protocol does. Example: with Ethernet and LLC
// both marked, Ethernet's 0xFF0000 wins.
TEST_F(AnalysisWithEthdecode, ColourComesFromTheInnermostOrTheOutermostMarkedProtocol) {
  struct Case {
    const char* label;
    BYTE markEthernet, markLlc, markSnap;
    DWORD colour;
  };
  const Case cases[] = {
      {"nothing marked: innermost", 0, 0, 0, 0x0000FF},
      {"LLC marked", 0, 1, 0, 0x00FF00},
      {"Ethernet and LLC marked: outermost", 1, 1, 0, 0xFF0000},
      {"only the innermost marked", 0, 0, 1, 0x0000FF},
      {"a mark value other than 1 does not count", 2, 0, 0, 0x0000FF},
  };
  Attributes("ETHERNET").TextColor = 0xFF0000;
  Attributes("LLC").TextColor = 0x00FF00;
  Attributes("SNAP").TextColor = 0x0000FF;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Attributes("ETHERNET").MarkSubProtocols = c.markEthernet;
    Attributes("LLC").MarkSubProtocols = c.markLlc;
    Attributes("SNAP").MarkSubProtocols = c.markSnap;
    PacketPtr packet = MakePacket(kSnapFrame);
    ASSERT_EQ(PsClassifyPacket(packet.get(), nullptr, false, nullptr), PS_SUCCESS);
    EXPECT_EQ(packet->Color, c.colour);
  }
  // After the loop, the marks are those of the last case, so SNAP is unmarked and colours itself.
  // An empty path or a null protocol gives colour 0 with success.
  DWORD colour = 7;
  EXPECT_EQ(PsGetPacketColor(&colour, nullptr, 0), PS_SUCCESS);
  EXPECT_EQ(colour, 0u) << "an empty path";
  PROTOCOL_HANDLE snap = FindHandle("SNAP");
  EXPECT_EQ(PsGetPacketColor(&colour, &snap, 1), PS_SUCCESS);
  EXPECT_EQ(colour, 0x0000FFu);
  EXPECT_EQ(PsGetProtocolColor(FindHandle("LLC"), &colour), PS_SUCCESS);
  EXPECT_EQ(colour, 0x00FF00u);
  EXPECT_EQ(PsGetProtocolColor(nullptr, &colour), PS_SUCCESS);
  EXPECT_EQ(colour, 0u);
}

// The medium type alone picks the root: WAN maps to the Ethernet decoder, and an unknown value
// such as 99 has no root.
TEST_F(AnalysisWithEthdecode, MediumTypeChoosesTheRoot) {
  Bytes frame = EthernetFrame(kStationB, kStationA, 0x88B5, {});
  PacketPtr wan = MakePacket(frame, ZV_MEDIUM_WAN);
  EXPECT_EQ(PsGetRootProtocol(wan.get()), FindHandle("ETHERNET"));
  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();
  EXPECT_EQ(PsGetPacketSummary(wan.get(), summary.get()), PS_SUCCESS);
  EXPECT_STREQ(summary->Protocol, "Ethernet");

  PacketPtr odd = MakePacket(frame, 99);
  EXPECT_EQ(PsGetRootProtocol(odd.get()), nullptr);
  // Without a root, classification drops the packet, while the summary and the field tree report a
  // plain failure.
  EXPECT_EQ(PsClassifyPacket(odd.get(), nullptr, false, nullptr), PS_PACKET_DROPPED);
  EXPECT_EQ(PsGetPacketSummary(odd.get(), summary.get()), PS_FAILURE);
  ZV_PACKET_FIELD_NODE* tree = nullptr;
  EXPECT_EQ(PsGetPacketFieldTree(odd.get(), &tree), PS_FAILURE);
  EXPECT_EQ(tree, nullptr);
}

// The root's context from PsAnalyzePacket is queried directly. It must be released with the same
// root's FreeContextHandler.
TEST_F(AnalysisWithEthdecode, SummaryNeedsAWholeSummaryRecord) {
  PacketPtr packet = MakePacket(kSnapFrame);
  PROTOCOL_HANDLE root = PsGetRootProtocol(packet.get());
  void* context = nullptr;
  ASSERT_EQ(PsAnalyzePacket(root, nullptr, nullptr, packet.get(), &context, nullptr), PS_SUCCESS);
  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();
  DWORD used = 0;
  // A buffer one byte short is refused, and the used size stays 0.
  EXPECT_EQ(root->QueryHandler(context, PA_QUERY_SUMMARY, nullptr, 0, summary.get(), sizeof *summary - 1, &used),
            PS_INVALID_PARAMETER);
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(root->QueryHandler(context, PA_QUERY_SUMMARY, nullptr, 0, summary.get(), sizeof *summary, &used),
            PS_SUCCESS);
  EXPECT_EQ(used, sizeof *summary);
  EXPECT_EQ(PathNames(summary->PathHandles, summary->PathCount),
            (std::vector<std::string>{"ETHERNET", "LLC", "SNAP"}));
  // Worked out: Ethernet starts at 0, LLC at 14 and SNAP at 17, so LLC takes up 3 bytes.
  EXPECT_EQ(std::vector<DWORD>(summary->PathOffsets, summary->PathOffsets + 3), (std::vector<DWORD>{0, 14, 17}));
  root->FreeContextHandler(context);
}

// The record is filled with 0x41 bytes and an impossible count. Since slot 1 reads back as null
// and 0, the summary must clear the whole record before filling it.
TEST_F(AnalysisWithEthdecode, OnDemandSummaryStartsFromACleanRecord) {
  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();
  std::memset(summary.get(), 0x41, sizeof *summary);
  summary->PathCount = 200;
  PacketPtr packet = MakePacket(EthernetFrame(kStationB, kStationA, 0x0806, {}));
  ASSERT_EQ(PsGetPacketSummary(packet.get(), summary.get()), PS_SUCCESS);
  EXPECT_EQ(summary->PathCount, 1u);
  EXPECT_STREQ(summary->Summary, "ARP");
  EXPECT_EQ(summary->PathHandles[1], nullptr);
  EXPECT_EQ(summary->PathOffsets[1], 0u);
}

namespace {

// The test plugin provides its own root, registered as ETHERNET. The load and bind results are not
// checked, so the ASSERT_NE is what tells whether the root is present.
class AnalysisWithTestRoot : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(PsInitialize(), PS_SUCCESS);
    PsLoadProtocolAnalyst(std::string(ZV_TEST_PLUGIN_DIR) + "/analysis.so");
    PsBindProtocols();
    ASSERT_NE(FindHandle("ETHERNET"), nullptr);
  }
};

}  // namespace

TEST_F(AnalysisWithTestRoot, FlagsByteOneDiscardsThePacket) {
  PacketPtr flagged = MakePacket({'F', 1, 2});
  PACKET_ANALYST_CONTEXT context;
  EXPECT_EQ(PsClassifyPacket(flagged.get(), &context, false, nullptr), PS_PACKET_DROPPED);
  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();
  EXPECT_EQ(PsGetPacketSummary(flagged.get(), summary.get()), PS_PACKET_DROPPED);
  ZV_PACKET_FIELD_NODE* tree = nullptr;
  EXPECT_EQ(PsGetPacketFieldTree(flagged.get(), &tree), PS_PACKET_DROPPED);
  EXPECT_EQ(tree, nullptr);
  // The context pointer starts non-null, so the check below shows that the drop path both frees it
  // and sets it to null.
  void* rootContext = reinterpret_cast<void*>(&context);
  EXPECT_EQ(PsAnalyzePacket(FindHandle("ETHERNET"), nullptr, nullptr, flagged.get(), &rootContext, nullptr),
            PS_PACKET_DROPPED);
  EXPECT_EQ(rootContext, nullptr) << "the root context was freed (LeakSanitizer checks)";

  // Only a lowercase 'f' differs here, and that frame is classified normally.
  PacketPtr otherFlags = MakePacket({'f', 1, 2});
  EXPECT_EQ(PsClassifyPacket(otherFlags.get(), nullptr, false, nullptr), PS_SUCCESS);
}

// 300 'D' bytes make a 300-layer chain, each layer one byte deeper. The summary keeps only entries
// 0 to 255, while the context keeps all 300.
TEST_F(AnalysisWithTestRoot, DeepChainsStopAddingSummaryPathEntriesAt256) {
  PacketPtr packet = MakePacket(Bytes(300, 'D'));
  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();
  ASSERT_EQ(PsGetPacketSummary(packet.get(), summary.get()), PS_SUCCESS);
  EXPECT_EQ(summary->PathCount, 256u);
  EXPECT_EQ(summary->PathOffsets[255], 255u);
  EXPECT_STREQ(summary->Summary, "depth 299 saw 1") << "the innermost layer still writes its texts";

  PACKET_ANALYST_CONTEXT context;
  ASSERT_EQ(PsClassifyPacket(packet.get(), &context, false, nullptr), PS_SUCCESS);
  ASSERT_EQ(context.PathProtocols.size(), 300u);
  EXPECT_EQ(context.PathOffsets[299], 299u);

  ZV_PACKET_FIELD_NODE* tree = nullptr;
  ASSERT_EQ(PsGetPacketFieldTree(packet.get(), &tree), PS_SUCCESS);
  int layers = 0;
  // Each layer is one top-level node, linked through Next.
  for (const ZV_PACKET_FIELD_NODE* top = tree; top != nullptr; top = top->Next) ++layers;
  EXPECT_EQ(layers, 300);
  PsFreeFieldNodes(tree, 1, 1);
}

// When a summary is asked for and filling it fails, the packet gets colour 0 and an unchanged
// FillCounter, and the status is passed on to the caller.
TEST_F(AnalysisWithTestRoot, AFailedSummaryKeepsThePacketAsUnknown) {
  PacketPtr packet = MakePacket({'U', 0});
  packet->Color = 0x123456;
  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();
  EXPECT_EQ(PsClassifyPacket(packet.get(), nullptr, true, summary.get()), PS_INVALID_PARAMETER);
  EXPECT_EQ(packet->Color, 0u);
  EXPECT_EQ(packet->FillCounter, 0u);
  EXPECT_EQ(PsClassifyPacket(packet.get(), nullptr, false, summary.get()), PS_SUCCESS)
      << "without a summary the packet is an ordinary one";
}

TEST_F(AnalysisWithTestRoot, DecodersReachTheAnalysisOnlyWhileItRuns) {
  // The expectations below show what the test root reported from this frame: link addresses,
  // network addresses in network byte order, ports, and the payload lengths 100, 200 and 300.
  Bytes frame = {'M', 1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16, 10, 0, 0, 1, 192, 168, 0, 2, 0x04, 0x00, 0x00, 0x50};
  PacketPtr packet = MakePacket(frame);
  PACKET_ANALYST_CONTEXT context;
  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();
  ASSERT_EQ(PsClassifyPacket(packet.get(), &context, true, summary.get()), PS_SUCCESS);
  EXPECT_STREQ(summary->Summary, "depth 0 saw 1") << "the packet was named during the analysis";
  EXPECT_STREQ(summary->Protocol, "flags query 1") << "but not during the queries after it";

  EXPECT_EQ(context.Packet, packet.get());
  ASSERT_EQ(context.LinkAddressesSet, 1);
  EXPECT_EQ(Bytes(context.LinkSource, context.LinkSource + 6), (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Bytes(context.LinkDestination, context.LinkDestination + 6), (Bytes{11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(context.LinkPayloadLength, 100u);
  ASSERT_EQ(context.NetworkAddressesSet, 1);
  EXPECT_EQ(context.NetworkSource, htonl(0x0A000001));
  EXPECT_EQ(context.NetworkDestination, htonl(0xC0A80002));
  EXPECT_EQ(context.NetworkPayloadLength, 200u);
  ASSERT_EQ(context.PortsSet, 1);
  EXPECT_EQ(context.SourcePort, htons(0x0400));
  EXPECT_EQ(context.DestinationPort, htons(0x0050));
  EXPECT_EQ(context.TransportPayloadLength, 300u);

  // The next analysis with the same context starts from a clean state.
  PacketPtr plain = MakePacket({'x'});
  // The same context is reused. The set flags drop back to 0 and the path holds just the one root
  // layer, so no field is carried over from the earlier analysis.
  ASSERT_EQ(PsClassifyPacket(plain.get(), &context, false, nullptr), PS_SUCCESS);
  EXPECT_EQ(context.LinkAddressesSet, 0);
  EXPECT_EQ(context.NetworkAddressesSet, 0);
  EXPECT_EQ(context.PortsSet, 0);
  EXPECT_EQ(context.PathProtocols.size(), 1u);
}
