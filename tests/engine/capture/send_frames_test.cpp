// The generator's frame store and the editor's checksum: adapter references taken,
// moved and given back; descriptions and bytes copied; the Internet checksum.
#include <gtest/gtest.h>

#include <vector>

#include "engine/capture/internet_checksum.h"
#include "engine/capture/send_frames.h"
#include "engine/packets/adapter_block.h"

namespace {

TEST(SendFrames, AFrameCopiesItsContentAndHoldsItsAdapterUntilRemoved) {
  ZV_ADAPTER_OPEN_BLOCK* adapter = CreateAdapterBlock("Adapter", "emu0");
  // Fourteen bytes laid out as an Ethernet header (broadcast destination, a source, type 0x0806),
  // so FrameLength is checked against 14.
  std::vector<BYTE> bytes = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 1, 2, 3, 4, 5, 6, 0x08, 0x06};
  ZV_SEND_PACKET* frame = CreateSendFrame({adapter, "ARP request", bytes});
  ASSERT_NE(frame, nullptr);
  bytes[0] = 0;  // the frame keeps its own copy
  // Two references: the one CreateAdapterBlock gave the test, and the one the frame took.
  EXPECT_EQ(adapter->ReferenceCount.load(), 2);
  EXPECT_EQ(frame->FrameLength, 14u);
  EXPECT_EQ(frame->FrameData.Data[0], 0xff);
  // "ARP request" is 11 characters, so index 11 must hold the terminator the copy adds.
  EXPECT_EQ(frame->FrameDescription.Data[11], '\0') << "NUL-terminated";
  ComposedFrame content = SendFrameContent(*frame);
  EXPECT_EQ(content.Adapter, adapter);
  EXPECT_EQ(content.Description, "ARP request");
  EXPECT_EQ(content.Bytes.size(), 14u);

  // The frame goes into the shared store first so RemoveSendFrame has an entry to take out.
  // Afterwards the store is empty and only the test's reference remains, which ReleaseAdapterBlock
  // drops to 0.
  SendFrames().push_back(frame);
  RemoveSendFrame(frame);
  EXPECT_TRUE(SendFrames().empty());
  EXPECT_EQ(ReleaseAdapterBlock(adapter), 0) << "the frame gave its reference back";
}

TEST(SendFrames, ReplacingMovesTheReferenceToTheNewAdapter) {
  ZV_ADAPTER_OPEN_BLOCK* first = CreateAdapterBlock("First", "emu0");
  ZV_ADAPTER_OPEN_BLOCK* second = CreateAdapterBlock("Second", "emu1");
  ZV_SEND_PACKET* frame = CreateSendFrame({first, "old", {1, 2, 3}});
  ASSERT_TRUE(ReplaceSendFrame(frame, {second, "new", std::vector<BYTE>(60, 7)}));
  // The old adapter is back to only the test's reference, and the new one gained the frame's.
  EXPECT_EQ(first->ReferenceCount.load(), 1);
  EXPECT_EQ(second->ReferenceCount.load(), 2);
  EXPECT_EQ(SendFrameDescription(*frame), "new");
  EXPECT_EQ(frame->FrameLength, 60u);
  // Replacing with the block the frame already holds leaves the count at 2, so the same reference
  // is not taken twice.
  ASSERT_TRUE(ReplaceSendFrame(frame, {second, "same adapter", {9}})) << "replacing with the same block";
  EXPECT_EQ(second->ReferenceCount.load(), 2);
  // A null adapter releases the held reference and leaves the frame without an adapter, which
  // SendFrameAdapterOpen reports as not open.
  ASSERT_TRUE(ReplaceSendFrame(frame, {nullptr, "no adapter", {9}}));
  EXPECT_EQ(second->ReferenceCount.load(), 1);
  EXPECT_FALSE(SendFrameAdapterOpen(*frame));
  FreeSendFrame(frame);
  ReleaseAdapterBlock(first);
  ReleaseAdapterBlock(second);
}

TEST(SendFrames, ContentNeverReadsPastTheFramesBuffer) {
  ZV_SEND_PACKET* frame = CreateSendFrame({nullptr, "short", {1, 2, 3}});
  // FrameLength says 1000 but only 3 bytes are stored, so the content is cut to the 3 bytes held.
  frame->FrameLength = 1000;  // a length beyond the buffer
  EXPECT_EQ(SendFrameContent(*frame).Bytes, (std::vector<BYTE>{1, 2, 3}));
  // "short" is 5 characters, so index 5 held its terminator; with it overwritten, the description
  // still comes back as "shortx" rather than running on.
  frame->FrameDescription.Data[5] = 'x';  // no terminating NUL left
  EXPECT_EQ(SendFrameDescription(*frame), "shortx");
  FreeSendFrame(frame);
}

TEST(SendOptions, StartWithATenMillisecondDelayAndOneRound) {
  EXPECT_EQ(CurrentSendOptions().SendDelay, 10u);
  EXPECT_EQ(CurrentSendOptions().SendRepeat, 1u);
}

TEST(InternetChecksum, SumsLittleEndianWordsFoldsAndComplements) {
  const std::vector<uint8_t> header = {0x45, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00, 0x00, 0x40, 0x11,
                                       0x00, 0x00, 0xc0, 0xa8, 0x00, 0x01, 0xc0, 0xa8, 0x00, 0x02};
  // Little-endian words 0x0045, 0x1c00, 0x1140, 0xa8c0, 0x0100, 0xa8c0 and 0x0200 (the rest are
  // zero) sum to 0x18205. Folding gives 0x8205 + 1 = 0x8206, whose complement is 0x7df9.
  EXPECT_EQ(InternetChecksum(header.data(), header.size()), 0x7df9);
  std::vector<uint8_t> withChecksum = header;
  // The checksum goes in low byte first because words are summed little-endian. Then 0x8206 +
  // 0x7df9 = 0xffff, whose complement is 0.
  withChecksum[10] = 0xf9;
  withChecksum[11] = 0x7d;
  EXPECT_EQ(InternetChecksum(withChecksum.data(), withChecksum.size()), 0) << "a correct header sums to 0";

  struct Case { std::vector<uint8_t> bytes; uint16_t expected; };
  // Traces: empty sums to 0, complemented to 0xffff. {0x01} adds 0x0001, giving 0xfffe. 0x3412 +
  // 0x0056 = 0x3468. 0xffff + 0xffff = 0x1fffe folds to 0xffff and complements to 0. In the last
  // case, 32767 words of 0xffff fold to 0xffff; the odd 0xff makes 0x100fe, which folds to 0x00ff
  // and complements to 0xff00.
  for (const Case& c : {Case{{}, 0xffff}, Case{{0x01}, 0xfffe} /* an odd last byte counts as it is */,
                        Case{{0x12, 0x34, 0x56}, static_cast<uint16_t>(~(0x3412 + 0x56))},
                        Case{{0xff, 0xff, 0xff, 0xff}, 0x0000} /* carries folded back in */,
                        Case{std::vector<uint8_t>(65535, 0xff), 0xff00}}) {
    EXPECT_EQ(InternetChecksum(c.bytes.data(), c.bytes.size()), c.expected) << c.bytes.size() << " bytes";
  }
}

}  // namespace
