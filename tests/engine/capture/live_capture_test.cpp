// The engine on real interfaces through libpcap, inside a network namespace the test
// makes with a veth pair (zva0 <-> zvb0). The test thread enters the namespace before
// the engine opens anything, so the capture thread started later lives there too.
// Needs root; skipped otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

#include "engine/capture/adapter_enumeration.h"
#include "engine/capture/capture_control.h"
#include "engine/capture/capture_instances.h"
#include "engine/capture/driver_connection.h"
#include "engine/capture/drop_counts.h"
#include "engine/capture/open_adapters.h"
#include "engine/capture/send_packet.h"
#include "engine/core/engine_state.h"
#include "engine/packets/packet.h"
#include "engine/startup/engine_startup.h"
#include "platform/driver/capture_driver.h"
#include "platform/time_utils.h"
#include "sdk/buffer_ptr.h"
#include "tests/engine/capture/emulated_engine_fixture.h"
#include "tests/engine/capture/network_namespace.h"
#include "tests/engine/capture/packet_collector.h"

namespace {

// Fixture on the real capture driver. SetUp creates and enters the namespace before the driver is
// opened, and TearDown closes capture down in the reverse order of StartCapture and SetUp.
class LiveCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to create a network namespace with a veth pair; run as root";
    // Drops any emulated driver choice an earlier test left behind, before the driver is reset and
    // opened.
    unsetenv("ZELVORAN_DRIVER");
    zv::driver::ResetDriverForTesting();
    std::string error;
    ASSERT_TRUE(namespace_.Create(&error)) << error;
    // PsInitialize runs once per process; later tests find the engine already ready.
    if (!EngineReady()) {
      ASSERT_EQ(PsInitialize(), PS_SUCCESS);
    }
    ASSERT_EQ(PsOpenDriver(), PS_SUCCESS);
  }

  void TearDown() override {
    PsStopCapture();
    PsSelectAdapters({});
    PsCloseDriver();
    zv::driver::ResetDriverForTesting();
    // Tests install handlers that capture their own locals by reference, so no handler may outlive
    // its test.
    zv::driver::SetDiagnosticHandler(nullptr);
  }

  int StartCapture(const std::vector<std::string>& deviceNames) {
    std::vector<ZV_ADAPTER_INFO> selection;
    // Each interface is selected with the description "<name> test". Every selected interface is
    // expected to open, so failures_ stays empty.
    for (const std::string& name : deviceNames) selection.push_back(AdapterInfo(name, name + " test"));
    EXPECT_EQ(PsSelectAdapters(selection), PS_SUCCESS);
    int status = PsStartCapture(failures_);
    EXPECT_TRUE(failures_.empty());
    return status;
  }

  static ZV_ADAPTER_OPEN_BLOCK* OpenBlock(const std::string& deviceName) {
    // Linear search of the open adapters; nullptr when the device was not opened.
    for (ZV_ADAPTER_OPEN_BLOCK* block : OpenAdapters()) {
      if (block->DeviceName == deviceName) return block;
    }
    return nullptr;
  }

  static int Send(ZV_ADAPTER_OPEN_BLOCK* adapter, const std::vector<BYTE>& bytes) {
    // The bytes go into a buffer from AllocateBufferPtr, which is released as soon as PsSendPacket
    // returns, whatever its status.
    ZV_SEND_PACKET frame{adapter, {}, static_cast<DWORD>(bytes.size()), AllocateBufferPtr<BYTE>(bytes.size())};
    std::memcpy(frame.FrameData.Data, bytes.data(), bytes.size());
    int status = PsSendPacket(&frame);
    ReleaseBufferPtr(frame.FrameData);
    return status;
  }

  // One echo with a two-second wait, run inside the namespace; ping exits with 0 only when a reply
  // came.
  bool Ping() const { return namespace_.RunInside({"ping", "-c", "1", "-W", "2", "127.0.0.1"}); }

  TestNetworkNamespace namespace_;
  std::vector<ZV_ADAPTER_INFO> failures_;
};

// Frames of the test's own Ethernet type arriving on one adapter.
std::function<bool(const ZV_CATPURE_DATA_PACKET*)> TaggedOn(const char* deviceName) {
  return [deviceName](const ZV_CATPURE_DATA_PACKET* packet) {
    // The 14-byte Ethernet header must be in the captured bytes before the type at offsets 12 and
    // 13 is read. deviceName is held as a bare pointer, so callers pass string literals.
    return packet->Adapter->DeviceName == deviceName && packet->Header.CapturedLength >= 14 &&
           packet->Frame[12] == 0x88 && packet->Frame[13] == 0xb5;
  };
}

// An ICMP echo request to 127.0.0.1.
bool IsLoopbackPing(const ZV_CATPURE_DATA_PACKET* packet) {
  const BYTE* frame = packet->Frame;
  // At least 35 bytes are needed: 14 of Ethernet header, the minimal 20-byte IPv4 header and the
  // ICMP type byte. Type 0x0800 is IPv4.
  if (packet->Header.CapturedLength < 14 + 20 + 1 || frame[12] != 0x08 || frame[13] != 0x00) return false;
  const BYTE* ip = frame + 14;
  const BYTE loopback[4] = {127, 0, 0, 1};
  // The low nibble of the first IP byte counts 32-bit words, so 0x45 gives 20 bytes and the ICMP
  // type sits at ip[20].
  size_t headerLength = (ip[0] & 0x0f) * 4u;
  // Protocol 1 is ICMP, the destination address starts at offset 16, and ICMP type 8 is an echo
  // request. The length check keeps ip[headerLength] inside the captured bytes when options
  // lengthen the header.
  return ip[9] == 1 && std::memcmp(ip + 16, loopback, 4) == 0 && packet->Header.CapturedLength > 14 + headerLength &&
         ip[headerLength] == 8;
}

// A tun device of the namespace, held open by the test so that its carrier is on and the
// packets routed to it (10.9.9.0/24) leave through it.
class TestTunDevice {
 public:
  static constexpr const char* kName = "zvtun0";
  ~TestTunDevice() {
    if (fd_ >= 0) close(fd_);
  }
  bool Create(const TestNetworkNamespace& space) {
    // IFF_TUN with IFF_NO_PI makes a layer-3 device that carries bare IP packets with no
    // packet-information prefix. The device exists only while fd_ is open, so destroying the
    // object removes it.
    fd_ = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    ifreq request{};
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strncpy(request.ifr_name, kName, IFNAMSIZ - 1);
    // Stops at the first failing step. A failed open leaves fd_ at -1, so the destructor closes
    // nothing.
    return fd_ >= 0 && ioctl(fd_, TUNSETIFF, &request) == 0 &&
           space.RunInside({"ip", "addr", "add", "10.9.9.1/24", "dev", kName}) &&
           space.RunInside({"ip", "link", "set", kName, "up"});
  }

 private:
  int fd_ = -1;
};

TEST_F(LiveCaptureTest, ListsTheNamespaceInterfacesWithTheirLinkTypes) {
  TestTunDevice tun;
  ASSERT_TRUE(tun.Create(namespace_)) << "cannot make a tun device";
  std::vector<ZV_ADAPTER_INFO> list;
  ASSERT_EQ(PsEnumerateAdapters(list), PS_SUCCESS);
  std::set<std::string> listed;
  for (const ZV_ADAPTER_INFO& info : list) {
    // Joins device name, description and driver name with '|' so each adapter compares as one
    // string; the set makes the check ignore listing order.
    listed.insert(std::string(info.AdapterDeviceName) + "|" + info.AdapterDescription + "|" + info.AdapterDriverName);
  }
  EXPECT_EQ(listed, (std::set<std::string>{"lo|lo (loopback)|loopback", "zva0|zva0 (veth)|veth", "zvb0|zvb0 (veth)|veth",
                                           "zvtun0|zvtun0 (tun, link type RAW)|tun",
                                           "any|Pseudo-device that captures on all interfaces (link type LINUX_SLL2)|any"}));
}

// The IPv4 header of an ICMP echo request to the address, at the start of the bytes.
bool IsPingTo(const BYTE* ip, size_t length, const BYTE (&address)[4]) {
  // 21 bytes is the minimal IPv4 header plus the ICMP type byte, and the version nibble must be 4.
  if (length < 21 || ip[0] >> 4 != 4) return false;
  const size_t headerLength = (ip[0] & 0x0f) * 4u;
  // Same field checks as IsLoopbackPing, but against the given address and with the length counted
  // from the IP header itself.
  return ip[9] == 1 && std::memcmp(ip + 16, address, 4) == 0 && length > headerLength && ip[headerLength] == 8;
}

// The any device gives Linux cooked v2 frames (20-byte header, protocol first), the tun
// device raw IP; neither has a hardware address.
TEST_F(LiveCaptureTest, AnyAndTunDevicesCaptureUnderTheMediumOfTheirLinkType) {
  TestTunDevice tun;
  ASSERT_TRUE(tun.Create(namespace_)) << "cannot make a tun device";
  ASSERT_EQ(StartCapture({"any", TestTunDevice::kName}), PS_SUCCESS);
  for (const char* device : {"any", TestTunDevice::kName}) {
    ZV_ADAPTER_OPEN_BLOCK* block = OpenBlock(device);
    ASSERT_NE(block, nullptr) << device;
    // An address type of 0 means the engine left the hardware address unset for these devices.
    EXPECT_EQ(block->PermanentAddress.AddressType, 0u) << device << " has no address queries";
  }
  // The medium is 0x10000 plus the device's link-type value: 276 for the any device and 101 for
  // the tun device. The filters below expect each packet's MediumType to carry the same value.
  EXPECT_EQ(OpenBlock("any")->Medium, 0x10000u + 276);
  EXPECT_EQ(OpenBlock(TestTunDevice::kName)->Medium, 0x10000u + 101);

  static constexpr BYTE kLoopback[4] = {127, 0, 0, 1};
  static constexpr BYTE kBeyondTun[4] = {10, 9, 9, 2};
  PacketCollector cooked("any", [](const ZV_CATPURE_DATA_PACKET* packet) {
    const DWORD length = packet->Header.CapturedLength;
    return packet->Adapter->DeviceName == "any" && packet->Header.MediumType == 0x10000 + 276 && length > 20 &&
           packet->Frame[0] == 0x08 && packet->Frame[1] == 0x00 && IsPingTo(packet->Frame + 20, length - 20, kLoopback);
  });
  // The tun device yields raw IP, so the IP header is checked from the first byte.
  PacketCollector raw("tun", [](const ZV_CATPURE_DATA_PACKET* packet) {
    return packet->Adapter->DeviceName == TestTunDevice::kName && packet->Header.MediumType == 0x10000 + 101 &&
           IsPingTo(packet->Frame, packet->Header.CapturedLength, kBeyondTun);
  });
  ASSERT_EQ(cooked.Register(), PS_SUCCESS);
  ASSERT_EQ(raw.Register(), PS_SUCCESS);
  ASSERT_TRUE(Ping());
  EXPECT_TRUE(cooked.WaitFor(1)) << "a ping on lo, seen by the any device as Linux cooked v2";
  // The exit status is not checked, because this ping fails without a reply; only the outgoing
  // request matters.
  namespace_.RunInside({"ping", "-c", "1", "-W", "1", "10.9.9.2"});  // no one answers
  EXPECT_TRUE(raw.WaitFor(1)) << "the request leaving through the tun device, as raw IP";
}

TEST_F(LiveCaptureTest, FramesSentOnOneEndArriveOnTheOtherByteForByte) {
  ASSERT_EQ(StartCapture({"zva0", "zvb0"}), PS_SUCCESS);
  ZV_ADAPTER_OPEN_BLOCK* sender = OpenBlock("zva0");
  const BYTE zva0Address[6] = {0x02, 0, 0, 0, 0xaa, 0x01};
  // The namespace gave zva0 a fixed address when it created the veth pair, so the permanent and
  // current addresses both match it.
  EXPECT_EQ(std::memcmp(sender->PermanentAddress.Address, zva0Address, 6), 0) << "veth has no burnt-in address";
  EXPECT_EQ(std::memcmp(sender->CurrentAddress.Address, zva0Address, 6), 0);
  EXPECT_EQ(sender->Medium, ZV_MEDIUM_802_3);

  PacketCollector received("zvb0", TaggedOn("zvb0"));
  ASSERT_EQ(received.Register(), PS_SUCCESS);
  std::vector<std::vector<BYTE>> sent;
  uint64_t before = zv::platform::CurrentFileTime();
  for (int i = 0; i < 20; ++i) {
    std::vector<BYTE> frame = TaggedFrame("live-" + std::to_string(i), 0x77);
    // Frames grow by 50 bytes, from 60 to 1010, and are padded with the byte i, so each one
    // differs in both size and content.
    frame.resize(60 + i * 50, static_cast<BYTE>(i));
    sent.push_back(frame);
    ASSERT_EQ(Send(sender, frame), PS_SUCCESS);
  }
  ASSERT_TRUE(received.WaitFor(sent.size()));
  uint64_t after = zv::platform::CurrentFileTime();
  std::vector<ZV_CATPURE_DATA_PACKET*> packets = received.Packets();
  ASSERT_EQ(packets.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    // Compares by index, so the frames must arrive on zvb0 in the order they were sent.
    EXPECT_EQ(FrameOf(packets[i]), sent[i]) << "frame " << i;
    // CaptureWord1 is expected to equal the length that was sent.
    EXPECT_EQ(packets[i]->Header.CaptureWord1, sent[i].size());
    EXPECT_EQ(packets[i]->Header.MediumType, ZV_MEDIUM_802_3);
    // Timestamps count 100 ns units, so 10000000 allows one second of slack on each side of the
    // sending window.
    EXPECT_GE(TimeStampOf(packets[i]) + 10000000, before) << "within a second of sending";
    EXPECT_LE(TimeStampOf(packets[i]), after + 10000000);
  }
}

// A listener that holds up the capture thread in its first callback until released, so
// that frames pile up in the kernel's buffer.
class StallingListener {
 public:
  int Register() {
    ZV_CAPTURE_LISTENER request{&StallingListener::OnPacket, 0};
    return PsRegisterPacketListener(&request, this, &instance_);
  }
  void Release() { released_ = true; }
  bool Stalled() const { return stalled_; }
  ~StallingListener() {
    // released_ is set before unregistering, so a callback still looping in OnPacket can return
    // while the instance is being removed.
    released_ = true;
    if (instance_ != nullptr) PsUnregisterPacketListener(instance_);
  }

 private:
  // Runs on the capture thread and polls released_ every 5 ms. Both flags are atomic because the
  // test thread sets released_ and reads stalled_.
  static int OnPacket(void* self, ZV_CATPURE_DATA_PACKET*) {
    auto* listener = static_cast<StallingListener*>(self);
    listener->stalled_ = true;
    while (!listener->released_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return PS_SUCCESS;
  }

  ZV_CAPTURE_INSTANCE* instance_ = nullptr;
  std::atomic<bool> stalled_{false};
  std::atomic<bool> released_{false};
};

TEST_F(LiveCaptureTest, FramesTheKernelCouldNotKeepAreCountedAsDropped) {
  ASSERT_EQ(StartCapture({"zva0", "zvb0"}), PS_SUCCESS);
  // Drop counts start at zero for the freshly opened adapters.
  EXPECT_EQ(OpenAdapterDropCounts().Total(), 0u);
  StallingListener listener;
  ASSERT_EQ(listener.Register(), PS_SUCCESS);
  ZV_ADAPTER_OPEN_BLOCK* sender = OpenBlock("zvb0");
  std::vector<BYTE> frame = TaggedFrame("burst");
  frame.resize(1500, 0x55);
  constexpr int kFrames = 30000;  // 45 MB, far beyond the 16 MiB kernel buffer
  // 30000 frames of 1500 bytes are sent while the capture thread is stuck in the listener's first
  // callback.
  for (int i = 0; i < kFrames; ++i) ASSERT_EQ(Send(sender, frame), PS_SUCCESS);
  // At least one frame reached the listener, so the capture thread is blocked and the kernel
  // buffer fills.
  EXPECT_TRUE(listener.Stalled());
  // The counts are read before the release, so they reflect only the stall.
  CaptureDropCounts drops = OpenAdapterDropCounts();
  listener.Release();
  EXPECT_GT(drops.kernel, 0u);
  EXPECT_LT(drops.kernel, 2u * kFrames) << "each frame is seen on both ends at most";
  // The engine itself lost nothing; every drop happened in the kernel.
  EXPECT_EQ(drops.engine, 0u);
}

TEST_F(LiveCaptureTest, StopReturnsWhileReadsArePending) {
  ASSERT_EQ(StartCapture({"zva0", "zvb0", "lo"}), PS_SUCCESS);
  // A registered instance keeps reads pending on all three adapters when stop is called.
  PacketCollector collector;
  ASSERT_EQ(collector.Register(), PS_SUCCESS);
  EXPECT_EQ(PsStopCapture(), PS_SUCCESS);
  EXPECT_EQ(PsIsCapturing(), PS_SUCCESS);
}

TEST_F(LiveCaptureTest, LoopbackCaptureSeesAPing) {
  ASSERT_EQ(StartCapture({"lo"}), PS_SUCCESS);
  PacketCollector pings("ping", IsLoopbackPing);
  ASSERT_EQ(pings.Register(), PS_SUCCESS);
  ASSERT_TRUE(Ping());
  EXPECT_TRUE(pings.WaitFor(1));
}

TEST_F(LiveCaptureTest, CaptureModeSwitchesDeliveryAndPromiscuousMode) {
  ASSERT_EQ(StartCapture({"zva0", "zvb0"}), PS_SUCCESS);
  // Reads zvb0's details from outside the namespace with ip -n; true when ip reports a promiscuity
  // of 1.
  auto promiscuity = [this] {
    std::string details;
    TestNetworkNamespace::Run({"ip", "-d", "-n", namespace_.Name(), "link", "show", "zvb0"}, &details);
    return details.find("promiscuity 1") != std::string::npos;
  };
  // With no instance registered, zvb0 is not promiscuous.
  EXPECT_FALSE(promiscuity());
  ZV_ADAPTER_OPEN_BLOCK* sender = OpenBlock("zva0");
  {
    PacketCollector first("first", TaggedOn("zvb0"));
    ASSERT_EQ(first.Register(), PS_SUCCESS);
    // Registering the first instance turns promiscuous mode on.
    EXPECT_TRUE(promiscuity());
    ASSERT_EQ(Send(sender, TaggedFrame("before")), PS_SUCCESS);
    ASSERT_TRUE(first.WaitFor(1));
  }  // the last instance goes: capture mode 0
  // Leaving the block destroyed the collector, which unregistered the last instance and turned
  // promiscuous mode off.
  EXPECT_FALSE(promiscuity());
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Send(sender, TaggedFrame("during")), PS_SUCCESS);
  // Gives the five frames sent without an instance time to arrive and be passed over before the
  // next instance exists.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  PacketCollector second("second", TaggedOn("zvb0"));
  ASSERT_EQ(second.Register(), PS_SUCCESS);
  ASSERT_EQ(Send(sender, TaggedFrame("after")), PS_SUCCESS);
  ASSERT_TRUE(second.WaitFor(1));
  // Waits a little longer, so any late delivery of the earlier frames would show in the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::vector<ZV_CATPURE_DATA_PACKET*> packets = second.Packets();
  ASSERT_EQ(packets.size(), 1u) << "nothing sent while no instance existed is delivered";
  EXPECT_EQ(FrameOf(packets[0]), TaggedFrame("after"));
}

// Waits until the adapter's reads have ended; false after five seconds.
bool WaitForEndedReads(const ZV_ADAPTER_OPEN_BLOCK* block) {
  for (int wait = 0; wait < 500 && !block->ReadsEnded; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return block->ReadsEnded;
}

TEST_F(LiveCaptureTest, DeletedVethEndsItsReadsAndCaptureGoesOn) {
  std::atomic<int> reports{0};
  // Counts only diagnostics that name zva0, so reports about other adapters cannot change the
  // expected count of one.
  zv::driver::SetDiagnosticHandler([&](const std::string& text) {
    if (text.find("zva0") != std::string::npos) ++reports;
  });
  ASSERT_EQ(StartCapture({"zva0", "lo"}), PS_SUCCESS);
  PacketCollector pings("ping", IsLoopbackPing);
  ASSERT_EQ(pings.Register(), PS_SUCCESS);
  // Deleting one end of a veth pair deletes its peer too, so zva0 vanishes while the engine still
  // holds its open block.
  ASSERT_TRUE(TestNetworkNamespace::Run({"ip", "-n", namespace_.Name(), "link", "del", "zvb0"}));
  ZV_ADAPTER_OPEN_BLOCK* deleted = OpenBlock("zva0");
  EXPECT_TRUE(WaitForEndedReads(deleted));
  // An adapter that vanished gives PS_FAILURE here, not PS_ADAPTER_NOT_OPEN.
  EXPECT_EQ(Send(deleted, TaggedFrame("gone")), PS_FAILURE);

  ASSERT_TRUE(Ping());
  EXPECT_TRUE(pings.WaitFor(1)) << "the loopback capture goes on";
  EXPECT_EQ(PsStopCapture(), PS_SUCCESS);
  // By the time capture has stopped, exactly one diagnostic has named zva0.
  EXPECT_EQ(reports.load(), 1);
}

TEST_F(LiveCaptureTest, InterfaceTakenDownThenDeletedEndsItsReads) {
  ASSERT_EQ(StartCapture({"zva0", "zvb0"}), PS_SUCCESS);
  PacketCollector collector;
  ASSERT_EQ(collector.Register(), PS_SUCCESS);
  // Taking zva0 down first shows that a downed interface keeps its reads; the 300 ms wait gives
  // the engine time to react if it would.
  ASSERT_TRUE(TestNetworkNamespace::Run({"ip", "-n", namespace_.Name(), "link", "set", "zva0", "down"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(OpenBlock("zva0")->ReadsEnded) << "down is not gone";
  // Deleting zva0 also removes its peer zvb0, so the reads on both adapters must end.
  ASSERT_TRUE(TestNetworkNamespace::Run({"ip", "-n", namespace_.Name(), "link", "del", "zva0"}));
  EXPECT_TRUE(WaitForEndedReads(OpenBlock("zva0")));
  EXPECT_TRUE(WaitForEndedReads(OpenBlock("zvb0")));
  EXPECT_EQ(PsStopCapture(), PS_SUCCESS);
}

}  // namespace
