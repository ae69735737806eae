// Captured frames reaching the capture instances: order, reference counts, the capture
// mode that follows the instances, sending, replayed files and adapters that disappear.
#include <gtest/gtest.h>

#include <pcap/pcap.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/capture/capture_control.h"
#include "engine/capture/capture_instances.h"
#include "engine/capture/open_adapters.h"
#include "engine/capture/send_packet.h"
#include "engine/packets/packet.h"
#include "platform/driver/driver_observation.h"
#include "sdk/buffer_ptr.h"
#include "tests/engine/capture/emulated_engine_fixture.h"
#include "tests/engine/capture/packet_collector.h"
#include "tests/support/test_files.h"

namespace {

// Builds the emulated driver's text: an optional sent-frames line, then emu0 with one hex frame
// line per queued frame, then emu1, each naming the other as its peer. A 60-byte frame becomes 120
// hex digits.
std::string PairedAdapters(const std::vector<std::vector<BYTE>>& emu0Frames, const std::string& sentFile = "") {
  std::string text = sentFile.empty() ? "" : "sent-frames " + sentFile + "\n";
  text += "adapter emu0\ndescription \"Emulated Ethernet 0\"\npeer emu1\n";
  for (const auto& frame : emu0Frames) text += "frame " + HexText(frame) + "\n";
  text += "adapter emu1\ndescription \"Emulated Ethernet 1\"\npeer emu0\n";
  return text;
}

ZV_ADAPTER_OPEN_BLOCK* OpenBlock(const std::string& deviceName) {
  for (ZV_ADAPTER_OPEN_BLOCK* block : OpenAdapters()) {
    if (block->DeviceName == deviceName) return block;
  }
  return nullptr;
}

// A composed frame bound to an adapter, as the packet generator keeps it.
class ComposedFrame {
 public:
  // Holds a reference to the adapter block for its whole life, so the block stays readable after
  // capture stops, as the closed-adapter case needs.
  ComposedFrame(ZV_ADAPTER_OPEN_BLOCK* adapter, const std::vector<BYTE>& bytes) {
    frame_.FrameAdapter = adapter;
    if (adapter != nullptr) ReferenceAdapterBlock(adapter);
    frame_.FrameDescription = AllocateBufferPtr<char>(1024);
    frame_.FrameLength = static_cast<DWORD>(bytes.size());
    frame_.FrameData = AllocateBufferPtr<BYTE>(frame_.FrameLength);
    std::memcpy(frame_.FrameData.Data, bytes.data(), bytes.size());
  }
  ~ComposedFrame() {
    if (frame_.FrameAdapter != nullptr) ReleaseAdapterBlock(frame_.FrameAdapter);
    ReleaseBufferPtr(frame_.FrameDescription);
    ReleaseBufferPtr(frame_.FrameData);
  }
  ZV_SEND_PACKET* Get() { return &frame_; }

 private:
  ZV_SEND_PACKET frame_{};
};

bool FromAdapter(const ZV_CATPURE_DATA_PACKET* packet, const char* deviceName) {
  // A packet with no adapter never matches.
  return packet->Adapter != nullptr && packet->Adapter->DeviceName == deviceName;
}

TEST_F(EmulatedEngineTest, EveryListenerGetsEveryPacketInRegistrationOrder) {
  std::vector<std::vector<BYTE>> frames = {TaggedFrame("one"), TaggedFrame("two"), TaggedFrame("three")};
  ASSERT_EQ(StartDriver(PairedAdapters(frames)), PS_SUCCESS);
  PacketCollector first("first");
  PacketCollector second("second");
  ASSERT_EQ(first.Register(), PS_SUCCESS);
  ASSERT_EQ(second.Register(), PS_SUCCESS);
  // Cleared after both registrations, so the order holds only this test's callbacks.
  PacketCollector::ClearCallOrder();
  // Both collectors exist before capture starts, so every queued frame reaches both.
  ASSERT_EQ(StartCapture({AdapterInfo("emu0", "Emulated Ethernet 0")}), PS_SUCCESS);
  ASSERT_TRUE(first.WaitFor(3));
  ASSERT_TRUE(second.WaitFor(3));

  std::vector<ZV_CATPURE_DATA_PACKET*> packets = first.Packets();
  EXPECT_EQ(second.Packets(), packets);
  std::vector<std::string> expectedOrder;
  // Each packet goes to every listener, in registration order, before the next packet: first,
  // second, first, second, with the same packet address for both.
  for (size_t i = 0; i < frames.size(); ++i) {
    char address[32];
    std::snprintf(address, sizeof address, ":%p", static_cast<void*>(packets[i]));
    expectedOrder.push_back(std::string("first") + address);
    expectedOrder.push_back(std::string("second") + address);
    EXPECT_EQ(FrameOf(packets[i]), frames[i]);
    EXPECT_EQ(packets[i]->Header.MediumType, ZV_MEDIUM_802_3);
    EXPECT_EQ(packets[i]->Header.CaptureWord1, 60u) << "length on the wire";
    EXPECT_EQ(packets[i]->Adapter->Description, "Emulated Ethernet 0");
  }
  EXPECT_EQ(PacketCollector::CallOrder(), expectedOrder);

  ASSERT_EQ(PsStopCapture(), PS_SUCCESS);
  for (ZV_CATPURE_DATA_PACKET* packet : packets) {
    // One reference per collector remains, two in all.
    EXPECT_EQ(packet->ReferenceCount, 2) << "the capture thread let go of its own reference";
  }
  ZV_ADAPTER_OPEN_BLOCK* closed = packets[0]->Adapter;
  EXPECT_EQ(closed->Open, 0);
  // Each of the three packets holds one reference to the closed block.
  EXPECT_EQ(closed->ReferenceCount.load(), 3) << "only the packets hold the closed block";
  first.Release();
  // The other collector's reference still keeps each packet, and through it the block, readable.
  EXPECT_EQ(packets[0]->ReferenceCount, 1);
  EXPECT_EQ(closed->Description, "Emulated Ethernet 0");
  second.Release();  // frees packets and block; the sanitizers check there is no leak or double free
}

TEST_F(EmulatedEngineTest, CaptureModeFollowsTheInstances) {
  ASSERT_EQ(StartDriver(PairedAdapters({})), PS_SUCCESS);
  ASSERT_EQ(StartCapture({AdapterInfo("emu0"), AdapterInfo("emu1")}), PS_SUCCESS);
  auto modes = [] {
    return std::vector<std::vector<uint32_t>>{zv::driver::EmulatedCaptureModes("emu0"),
                                              zv::driver::EmulatedCaptureModes("emu1")};
  };
  using Modes = std::vector<std::vector<uint32_t>>;
  // Each inner vector is what EmulatedCaptureModes reports for one adapter; with no instance
  // registered it is {0}.
  EXPECT_EQ(modes(), (Modes{{0}, {0}}));

  PacketCollector first;
  PacketCollector second;
  ASSERT_EQ(first.Register(), PS_SUCCESS);
  // The first instance switches both open adapters to mode 1, and the second keeps them there.
  EXPECT_EQ(modes(), (Modes{{1}, {1}}));
  ASSERT_EQ(second.Register(), PS_SUCCESS);
  ZV_CAPTURE_INSTANCE* firstInstance = first.Instance();
  EXPECT_EQ(PsUnregisterPacketListener(firstInstance), PS_SUCCESS);
  EXPECT_EQ(modes(), (Modes{{1}, {1}})) << "one instance is left";
  ZV_CAPTURE_INSTANCE* secondInstance = second.Instance();
  EXPECT_EQ(PsUnregisterPacketListener(secondInstance), PS_SUCCESS);
  EXPECT_EQ(modes(), (Modes{{0}, {0}}));
  // An instance that was already removed gives PS_NOT_FOUND, and so does null.
  EXPECT_EQ(PsUnregisterPacketListener(secondInstance), PS_NOT_FOUND);
  EXPECT_EQ(PsUnregisterPacketListener(nullptr), PS_NOT_FOUND);

  PacketCollector third;
  ASSERT_EQ(third.Register(), PS_SUCCESS);
  // A new instance after the count fell to zero switches the mode back to 1.
  EXPECT_EQ(modes(), (Modes{{1}, {1}}));
}

TEST_F(EmulatedEngineTest, AdaptersOpenedWhileInstancesExistDeliverAtOnce) {
  ASSERT_EQ(StartDriver(PairedAdapters({TaggedFrame("early")})), PS_SUCCESS);
  PacketCollector collector;
  // Because the instance is registered before capture starts, the adapter opens in mode 1 at once
  // and its queued frame is delivered.
  ASSERT_EQ(collector.Register(), PS_SUCCESS);
  ASSERT_EQ(StartCapture({AdapterInfo("emu0")}), PS_SUCCESS);
  EXPECT_EQ(zv::driver::EmulatedCaptureModes("emu0"), std::vector<uint32_t>{1});
  EXPECT_TRUE(collector.WaitFor(1));
}

TEST_F(EmulatedEngineTest, RegistrationNeedsACallback) {
  ASSERT_EQ(StartDriver(PairedAdapters({})), PS_SUCCESS);
  ZV_CAPTURE_INSTANCE* instance = nullptr;
  ZV_CAPTURE_LISTENER noCallback{nullptr, 0};
  // A listener without a callback and a missing request both fail, and the out parameter stays
  // null.
  EXPECT_EQ(PsRegisterPacketListener(&noCallback, nullptr, &instance), PS_FAILURE);
  EXPECT_EQ(PsRegisterPacketListener(nullptr, nullptr, &instance), PS_FAILURE);
  EXPECT_EQ(instance, nullptr);
}

TEST_F(EmulatedEngineTest, SentFramesReachThePeerAndTheSentFile) {
  std::string sentFile = zv::test::ScratchPath("sent.pcap");
  // Removed first, so a file left by an earlier run cannot satisfy the check.
  std::filesystem::remove(sentFile);
  ASSERT_EQ(StartDriver(PairedAdapters({}, sentFile)), PS_SUCCESS);
  ASSERT_EQ(StartCapture({AdapterInfo("emu0"), AdapterInfo("emu1")}), PS_SUCCESS);
  PacketCollector atPeer("peer", [](const ZV_CATPURE_DATA_PACKET* packet) { return FromAdapter(packet, "emu1"); });
  ASSERT_EQ(atPeer.Register(), PS_SUCCESS);

  std::vector<BYTE> bytes = TaggedFrame("sent");
  ComposedFrame frame(OpenBlock("emu0"), bytes);
  // emu0 sends the frame, its peer emu1 captures it, and the driver writes it to the sent file.
  EXPECT_EQ(PsSendPacket(frame.Get()), PS_SUCCESS);
  ASSERT_TRUE(atPeer.WaitFor(1));
  EXPECT_EQ(FrameOf(atPeer.Packets()[0]), bytes);

  char error[PCAP_ERRBUF_SIZE];
  pcap_t* sent = pcap_open_offline(sentFile.c_str(), error);
  ASSERT_NE(sent, nullptr) << error;
  pcap_pkthdr* header = nullptr;
  const u_char* data = nullptr;
  ASSERT_EQ(pcap_next_ex(sent, &header, &data), 1);
  EXPECT_EQ(std::vector<BYTE>(data, data + header->caplen), bytes);
  // PCAP_ERROR_BREAK marks the end of the file, so exactly one frame was written.
  EXPECT_EQ(pcap_next_ex(sent, &header, &data), PCAP_ERROR_BREAK);
  pcap_close(sent);
}

TEST_F(EmulatedEngineTest, SendingNeedsAnOpenAdapterAndAWholeFrame) {
  ASSERT_EQ(StartDriver(PairedAdapters({})), PS_SUCCESS);
  ASSERT_EQ(StartCapture({AdapterInfo("emu0")}), PS_SUCCESS);
  ComposedFrame tooShort(OpenBlock("emu0"), {1, 2, 3, 4, 5});
  EXPECT_EQ(PsSendPacket(tooShort.Get()), PS_FAILURE) << "the driver refuses it";
  ComposedFrame overlong(OpenBlock("emu0"), TaggedFrame("x"));
  overlong.Get()->FrameLength = 61;
  EXPECT_EQ(PsSendPacket(overlong.Get()), PS_FAILURE) << "length beyond the frame's data";
  ComposedFrame detached(nullptr, TaggedFrame("x"));
  EXPECT_EQ(PsSendPacket(detached.Get()), PS_ADAPTER_NOT_OPEN);
  EXPECT_EQ(PsSendPacket(nullptr), PS_ADAPTER_NOT_OPEN);

  // Created while emu0 is open, so it holds the block. After the stop the block is closed and
  // sending reports the adapter as not open.
  ComposedFrame closedLater(OpenBlock("emu0"), TaggedFrame("x"));
  ASSERT_EQ(PsStopCapture(), PS_SUCCESS);
  EXPECT_EQ(PsSendPacket(closedLater.Get()), PS_ADAPTER_NOT_OPEN);
}

TEST_F(EmulatedEngineTest, ReplayedFramesKeepTheirTimesAndOrder) {
  std::string replayFile = zv::test::ScratchPath("replay.pcap");
  // The dead handle only supplies the link type and snapshot length the dumper writes into the
  // file header.
  pcap_t* format = pcap_open_dead(DLT_EN10MB, 262144);
  pcap_dumper_t* dumper = pcap_dump_open(format, replayFile.c_str());
  ASSERT_NE(dumper, nullptr);
  std::vector<std::vector<BYTE>> replayed = {TaggedFrame("r1"), TaggedFrame("r2")};
  for (size_t i = 0; i < replayed.size(); ++i) {
    // The records are one second apart, and each carries 250000 microseconds.
    pcap_pkthdr header{{1700000000 + static_cast<time_t>(i), 250000}, 40, 60};  // cut to 40 of 60 bytes
    pcap_dump(reinterpret_cast<u_char*>(dumper), &header, replayed[i].data());
  }
  pcap_dump_close(dumper);
  pcap_close(format);

  // The description replays the file on emu0 and then queues one frame of its own, which must
  // arrive third.
  ASSERT_EQ(StartDriver("adapter emu0\nreplay replay.pcap\nframe " + HexText(TaggedFrame("after")) + "\n"),
            PS_SUCCESS);
  PacketCollector collector;
  ASSERT_EQ(collector.Register(), PS_SUCCESS);
  ASSERT_EQ(StartCapture({AdapterInfo("emu0")}), PS_SUCCESS);
  ASSERT_TRUE(collector.WaitFor(3));
  std::vector<ZV_CATPURE_DATA_PACKET*> packets = collector.Packets();
  for (size_t i = 0; i < replayed.size(); ++i) {
    EXPECT_EQ(FrameOf(packets[i]), std::vector<BYTE>(replayed[i].begin(), replayed[i].begin() + 40));
    // The wire length comes from the record's len, not from the cut caplen.
    EXPECT_EQ(packets[i]->Header.CaptureWord1, 60u);
    // Expected as 100 ns ticks since the FILETIME epoch: the fixed epoch offset, plus the seconds
    // times 10000000, plus 250000 microseconds times 10, which is 2500000.
    EXPECT_EQ(TimeStampOf(packets[i]), 116444736000000000ull + (1700000000ull + i) * 10000000 + 2500000);
  }
  EXPECT_EQ(FrameOf(packets[2]), TaggedFrame("after"));
}

TEST_F(EmulatedEngineTest, AnAdapterThatDisappearsEndsItsReadsWithOneReport) {
  ASSERT_EQ(StartDriver(PairedAdapters({TaggedFrame("a"), TaggedFrame("b")})), PS_SUCCESS);
  std::atomic<int> reports{0};
  zv::driver::SetDiagnosticHandler([&](const std::string& text) {
    // Counts only diagnostics that name emu1.
    if (text.find("emu1") != std::string::npos) ++reports;
  });
  ASSERT_EQ(StartCapture({AdapterInfo("emu0"), AdapterInfo("emu1")}), PS_SUCCESS);
  // Removes emu1 from the emulated driver while it is open, then polls every 10 ms, up to 500
  // times, for its reads to end.
  ASSERT_TRUE(zv::driver::RemoveEmulatedAdapter("emu1"));
  ZV_ADAPTER_OPEN_BLOCK* removed = OpenBlock("emu1");
  for (int wait = 0; wait < 500 && !removed->ReadsEnded; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(removed->ReadsEnded);

  PacketCollector collector;  // the other adapter goes on delivering
  ASSERT_EQ(collector.Register(), PS_SUCCESS);
  // The two frames queued on emu0 still arrive after emu1's reads have ended.
  EXPECT_TRUE(collector.WaitFor(2));
  ComposedFrame toRemoved(removed, TaggedFrame("x"));
  // Sending on a removed adapter gives PS_FAILURE rather than PS_ADAPTER_NOT_OPEN.
  EXPECT_EQ(PsSendPacket(toRemoved.Get()), PS_FAILURE);
  EXPECT_EQ(PsStopCapture(), PS_SUCCESS);
  // The removal of emu1 was reported exactly once.
  EXPECT_EQ(reports.load(), 1);
  // Cleared because the handler captures reports, a local of this test, by reference.
  zv::driver::SetDiagnosticHandler(nullptr);
}

// A listener that checks it is never called after its removal returned.
struct GuardedListener {
  // Set by the test thread once unregistering has returned, and read by the capture thread in
  // OnPacket.
  std::atomic<bool> removed{false};
  std::atomic<int> lateCalls{0};
  static int OnPacket(void* userData, ZV_CATPURE_DATA_PACKET*) {
    auto* self = static_cast<GuardedListener*>(userData);
    if (self->removed) ++self->lateCalls;
    return 0;
  }
};

TEST_F(EmulatedEngineTest, InstancesComeAndGoWhileFramesFlow) {
  ASSERT_EQ(StartDriver(PairedAdapters({})), PS_SUCCESS);
  ASSERT_EQ(StartCapture({AdapterInfo("emu0"), AdapterInfo("emu1")}), PS_SUCCESS);
  PacketCollector steady("steady");
  ASSERT_EQ(steady.Register(), PS_SUCCESS);
  constexpr int kFrames = 3000;
  // Sends 3000 frames on emu0 from another thread while the main thread keeps adding and removing
  // instances.
  std::thread sender([] {
    ComposedFrame frame(OpenBlock("emu0"), TaggedFrame("flow"));
    for (int i = 0; i < kFrames; ++i) ASSERT_EQ(PsSendPacket(frame.Get()), PS_SUCCESS);
  });
  int lateCalls = 0;
  // Each round adds a guarded listener and a transient collector, then removes the guarded one and
  // marks it removed; any call after that counts as late. The transient collector unregisters in
  // its destructor at the end of the round.
  for (int round = 0; round < 300; ++round) {
    GuardedListener guarded;
    ZV_CAPTURE_LISTENER request{&GuardedListener::OnPacket, 0};
    ZV_CAPTURE_INSTANCE* instance = nullptr;
    ASSERT_EQ(PsRegisterPacketListener(&request, &guarded, &instance), PS_SUCCESS);
    PacketCollector transient("transient");
    ASSERT_EQ(transient.Register(), PS_SUCCESS);
    std::this_thread::yield();
    ASSERT_EQ(PsUnregisterPacketListener(instance), PS_SUCCESS);
    guarded.removed = true;
    std::this_thread::yield();
    // Read after a yield, which gives the capture thread a chance to make a late call.
    lateCalls += guarded.lateCalls;
  }
  sender.join();
  EXPECT_EQ(lateCalls, 0);
  // The steady collector, registered throughout, must miss none of the frames despite the churn.
  EXPECT_TRUE(steady.WaitFor(kFrames));
  EXPECT_EQ(steady.Packets().size(), static_cast<size_t>(kFrames));
}

}  // namespace
