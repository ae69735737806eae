// The capture-time pass with in-process protocols: the protocol enable check applies to
// every packet that would be kept, also to one whose summary failed.
#include <gtest/gtest.h>

#include <memory>

#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/profiles/packet_classification.h"
#include "tests/engine/profiles/analysed_packet.h"
#include "tests/engine/profiles/protocol_fixture.h"

namespace zv::test {
namespace {

TEST(CapturePass, APacketWithoutSummaryIsFilteredWhetherOrNotItsRowIsVisible) {
  TestProtocolTraits ethernet{"ETHERNET", {}, false, true, PS_UNSUPPORTED_QUERY};
  StartEngineWithProtocols({ethernet});
  AnalysedPacket frame(std::vector<BYTE>(60, 0x5A), {});
  auto summary = std::make_unique<ZV_PACKET_SUMMARY>();

  EXPECT_EQ(PsClassifyPacket(frame.packet(), nullptr, true, summary.get()), PS_UNSUPPORTED_QUERY) << "kept as unknown";
  EXPECT_EQ(PsClassifyPacket(frame.packet(), nullptr, false, nullptr), PS_SUCCESS);

  PsGetProtocolTree()->Attributes.Disabled = 1;
  EXPECT_EQ(PsClassifyPacket(frame.packet(), nullptr, true, summary.get()), PS_PACKET_DROPPED);
  EXPECT_EQ(PsClassifyPacket(frame.packet(), nullptr, false, nullptr), PS_PACKET_DROPPED);
}

}  // namespace
}  // namespace zv::test
