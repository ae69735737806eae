// Each payload byte of a TCP direction delivered once, whatever order and how often a
// capture sees its segments.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/driver/tcp_delivered_bytes.h"

namespace {

using zv::driver::TcpDeliveredBytes;

// One segment seen: its sequence number and payload length, and the pieces expected as
// {offset, length} pairs.
struct Seen {
  uint32_t sequence;
  uint32_t length;
  std::vector<std::pair<uint32_t, uint32_t>> pieces;
};

struct DeliveryCase {
  std::string name;
  bool synchronized;
  uint32_t initialSequence;
  std::vector<Seen> segments;
};

void PrintTo(const DeliveryCase& c, std::ostream* out) { *out << c.name; }

class TcpDelivery : public testing::TestWithParam<DeliveryCase> {};

TEST_P(TcpDelivery, GivesOnlyBytesNotDeliveredBefore) {
  const DeliveryCase& c = GetParam();
  TcpDeliveredBytes delivered;
  if (c.synchronized) delivered.Synchronize(c.initialSequence);
  for (size_t k = 0; k < c.segments.size(); ++k) {
    std::vector<std::pair<uint32_t, uint32_t>> pieces;
    for (TcpDeliveredBytes::Piece piece : delivered.Take(c.segments[k].sequence, c.segments[k].length)) {
      pieces.emplace_back(piece.offset, piece.length);
    }
    EXPECT_EQ(pieces, c.segments[k].pieces) << "segment " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TcpDelivery,
    testing::Values(
        DeliveryCase{"InOrder", false, 0, {{1000, 100, {{0, 100}}}, {1100, 50, {{0, 50}}}}},
        DeliveryCase{"Retransmission", false, 0, {{1000, 100, {{0, 100}}}, {1000, 100, {}}, {1000, 150, {{100, 50}}}}},
        DeliveryCase{"LaterSegmentFirst",
                     false,
                     0,
                     {{1000, 100, {{0, 100}}}, {1200, 100, {{0, 100}}}, {1100, 100, {{0, 100}}}, {1000, 300, {}}}},
        DeliveryCase{"OneSegmentAcrossTwoGaps",
                     false,
                     0,
                     {{1000, 100, {{0, 100}}}, {1200, 100, {{0, 100}}}, {1050, 300, {{50, 100}, {250, 50}}}}},
        DeliveryCase{"SynMarksTheStart", true, 999, {{1100, 100, {{0, 100}}}, {1000, 100, {{0, 100}}}}},
        DeliveryCase{"WithoutSynBytesBeforeTheFirstSegmentAreOld", false, 0, {{1000, 100, {{0, 100}}}, {900, 150, {}}}},
        DeliveryCase{"SequenceNumbersWrap",
                     true,
                     0xFFFFFFF0u,
                     {{0x00000001u, 16, {{0, 16}}}, {0xFFFFFFF1u, 16, {{0, 16}}}, {0xFFFFFFF9u, 24, {}}}},
        DeliveryCase{"EmptySegment", false, 0, {{1000, 0, {}}, {1000, 10, {{0, 10}}}}}),
    [](const testing::TestParamInfo<DeliveryCase>& info) { return info.param.name; });

TEST(TcpDelivery, AGapNeverFilledIsGivenUpOnceTooManyRangesWaitBeyondIt) {
  TcpDeliveredBytes delivered;
  delivered.Take(0, 100);
  // Gaps at [100, 200), [300, 400), ...: one range more than are kept.
  for (uint32_t k = 1; k <= TcpDeliveredBytes::kMostRanges + 1; ++k) delivered.Take(k * 200, 100);
  EXPECT_TRUE(delivered.Take(100, 100).empty()) << "the first gap was given up";
  std::vector<TcpDeliveredBytes::Piece> second = delivered.Take(300, 100);
  ASSERT_EQ(second.size(), 1u) << "the next gap is still open";
  EXPECT_EQ(second[0].length, 100u);
}

}  // namespace
