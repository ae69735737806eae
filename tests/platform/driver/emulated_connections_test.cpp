// The connection requests of the main device on the emulated driver, and how waiting
// connection packets become chained records in one read.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/driver/capture_driver.h"
#include "platform/driver/connection_packet_queue.h"
#include "platform/driver/driver_observation.h"
#include "platform/driver/driver_requests.h"
#include "platform/driver/emulated_config.h"
#include "tests/support/test_files.h"

namespace {

using namespace zv::driver;

// Connection 101 is TCP with three scripted packets and 7 scripted drops. Connection 102 is UDP,
// has no owner path, and its process name is longer than the entry's name field.
constexpr const char* kTable = R"(
connection 101
  kind tcp
  local 10.0.0.5:1025
  remote 10.0.0.1:80
  state 4
  pid 1200
  process browser
  owner /usr/bin/browser
  key 7
  sent 100
  received 2000
  packet out 47 45 54
  packet in 48 54 54 50
  packet out 2f
  dropped 7

connection 102
  kind udp
  local 0.0.0.0:53
  pid 1300
  process "a very long process name that does not fit"
)";

class EmulatedConnectionRequests : public ::testing::Test {
 protected:
  // The driver is selected through ZELVORAN_DRIVER, and the reset makes the next OpenDevice read
  // the scratch table instead of any earlier driver state.
  void SetUp() override {
    std::string path = zv::test::ScratchPath("connections.conf");
    zv::test::WriteText(path, kTable);
    setenv("ZELVORAN_DRIVER", ("emulated:" + path).c_str(), 1);
    ResetDriverForTesting();
    main_ = OpenDevice(kMainDeviceName);
    ASSERT_NE(main_, kInvalidDevice) << LastErrorText();
  }
  // Resetting and unsetting keeps this emulated table from leaking into later tests.
  void TearDown() override {
    ResetDriverForTesting();
    unsetenv("ZELVORAN_DRIVER");
  }

  // Two requests: the size request gives the entry count, then the table request fills an area of
  // a 4-byte byte count followed by whole entries. With 2 entries the area is 4 + 2 entries and
  // returned must be 4 plus that byte count.
  std::vector<HOOKPROC_NETWORKCONNECTION> Table() {
    ZV_CONNECTION_TABLE_SIZE size{};
    uint32_t returned = 0;
    EXPECT_TRUE(DeviceControl(main_, kRequestConnectionTableSize, nullptr, 0, &size, sizeof size, &returned));
    EXPECT_EQ(returned, sizeof size);
    std::vector<uint8_t> area(4 + size.EntryCount * sizeof(HOOKPROC_NETWORKCONNECTION));
    EXPECT_TRUE(DeviceControl(main_, kRequestConnectionTable, nullptr, 0, area.data(), area.size(), &returned));
    uint32_t bytes = 0;
    std::memcpy(&bytes, area.data(), 4);
    EXPECT_EQ(returned, 4 + bytes);
    std::vector<HOOKPROC_NETWORKCONNECTION> table(bytes / sizeof(HOOKPROC_NETWORKCONNECTION));
    if (!table.empty()) std::memcpy(table.data(), area.data() + 4, bytes);
    return table;
  }

  bool Monitor(uint32_t id, bool on) {
    // The input is 8 bytes: the connection id, then 1 to start or 0 to stop monitoring.
    uint32_t input[2] = {id, on ? 1u : 0u};
    return DeviceControl(main_, kRequestMonitorConnection, input, sizeof input, nullptr, 0, nullptr);
  }

  bool MonitorApplication(const std::string& path, bool on) {
    // The first 4 bytes hold the on/off flag in their first byte. The path follows with one zero
    // byte after it, left from the zero fill.
    std::vector<uint8_t> input(4 + path.size() + 1, 0);
    input[0] = on ? 1 : 0;
    std::memcpy(input.data() + 4, path.c_str(), path.size());
    return DeviceControl(main_, kRequestMonitorApplication, input.data(), input.size(), nullptr, 0, nullptr);
  }

  DeviceHandle main_ = kInvalidDevice;
};

TEST_F(EmulatedConnectionRequests, TableListsTheFileEntriesInOrder) {
  std::vector<HOOKPROC_NETWORKCONNECTION> table = Table();
  ASSERT_EQ(table.size(), 2u);
  const HOOKPROC_NETWORKCONNECTION& tcp = table[0];
  EXPECT_STREQ(tcp.ProcessName, "browser");
  // The unary plus makes each struct field a plain value before EXPECT_EQ takes it by reference.
  EXPECT_EQ(+tcp.ConnectionId, 101u);
  EXPECT_EQ(+tcp.Kind, static_cast<DWORD>(ZV_CONNECTION_TCP));
  // The file's "state 4" is expected to read back as the established TCP state.
  EXPECT_EQ(+tcp.State, ZV_TCP_STATE_ESTABLISHED);
  // Addresses and ports come back in network byte order, hence inet_addr and htons on the expected
  // side.
  EXPECT_EQ(+tcp.LocalAddress, inet_addr("10.0.0.5"));
  EXPECT_EQ(+tcp.LocalPort, htons(1025));
  EXPECT_EQ(+tcp.RemotePort, htons(80));
  EXPECT_EQ(+tcp.EndpointKey, 7u);
  EXPECT_EQ(+tcp.BytesSent, 100u);
  EXPECT_EQ(+tcp.BytesReceived, 2000u);
  EXPECT_NE(+tcp.OwnerReference, 0u);
  EXPECT_EQ(+tcp.Monitored, 0);
  EXPECT_EQ(+table[1].Kind, static_cast<DWORD>(ZV_CONNECTION_UDP));
  EXPECT_EQ(std::string(table[1].ProcessName), "a very long process name ");  // cut to 25 bytes
}

TEST_F(EmulatedConnectionRequests, TableAnswerHoldsOnlyWholeEntriesThatFit) {
  // The area has room for one entry plus 100 spare bytes, and the answer holds just the one whole
  // entry.
  std::vector<uint8_t> area(4 + sizeof(HOOKPROC_NETWORKCONNECTION) + 100);
  uint32_t returned = 0;
  ASSERT_TRUE(DeviceControl(main_, kRequestConnectionTable, nullptr, 0, area.data(), area.size(), &returned));
  EXPECT_EQ(returned, 4 + sizeof(HOOKPROC_NETWORKCONNECTION));
}

TEST_F(EmulatedConnectionRequests, OwnerPathIsAnsweredOnlyWhereKnown) {
  char path[kOwnerPathAreaLength] = {};
  uint32_t returned = 0;
  uint32_t id = 101;
  ASSERT_TRUE(DeviceControl(main_, kRequestConnectionOwnerPath, &id, 4, path, sizeof path, &returned));
  EXPECT_STREQ(path, "/usr/bin/browser");
  // The answer counts the terminating zero: 16 characters + 1 = 17.
  EXPECT_EQ(returned, std::strlen("/usr/bin/browser") + 1);
  id = 102;
  ASSERT_TRUE(DeviceControl(main_, kRequestConnectionOwnerPath, &id, 4, path, sizeof path, &returned));
  // Connection 102 has no owner line, so the request succeeds with nothing written.
  EXPECT_EQ(returned, 0u);
}

TEST_F(EmulatedConnectionRequests, ClosingATcpConnectionTakesItFromTheTable) {
  uint32_t id = 102;
  // Closing is refused for the UDP entry. Only TCP connections are closed and dropped from the
  // table.
  EXPECT_FALSE(DeviceControl(main_, kRequestCloseConnection, &id, 4, nullptr, 0, nullptr));  // UDP
  id = 101;
  EXPECT_TRUE(DeviceControl(main_, kRequestCloseConnection, &id, 4, nullptr, 0, nullptr));
  EXPECT_EQ(EmulatedClosedConnections(), std::vector<uint32_t>{101});
  std::vector<HOOKPROC_NETWORKCONNECTION> table = Table();
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(+table[0].ConnectionId, 102u);
}

TEST_F(EmulatedConnectionRequests, ShortOrUnterminatedInputsAreRefused) {
  uint8_t two[2] = {1, 0};
  // A close request needs a 4-byte id, so 2 bytes fail with InvalidParameter.
  EXPECT_FALSE(DeviceControl(main_, kRequestCloseConnection, two, 2, nullptr, 0, nullptr));
  EXPECT_EQ(LastError(), DriverError::InvalidParameter);
  const char unterminated[3] = {'/', 'a', 'b'};
  uint32_t answer = 0;
  // A path without its terminating zero is refused, and so is an id that is not in the table.
  EXPECT_FALSE(DeviceControl(main_, kRequestApplicationMonitored, unterminated, 3, &answer, 4, nullptr));
  EXPECT_FALSE(Monitor(999, true));
}

TEST_F(EmulatedConnectionRequests, MonitoringAnApplicationMarksItsEntriesAndDeliversItsPacketsChained) {
  EXPECT_TRUE(MonitorApplication("/usr/bin/browser", true));
  uint32_t answer = 0;
  uint32_t returned = 0;
  // 17 input bytes are the 16-character path plus its zero. The match is case-sensitive, so the
  // upper-case path answers 0.
  ASSERT_TRUE(DeviceControl(main_, kRequestApplicationMonitored, "/usr/bin/browser", 17, &answer, 4, &returned));
  EXPECT_EQ(answer, 1u);
  ASSERT_TRUE(DeviceControl(main_, kRequestApplicationMonitored, "/usr/bin/BROWSER", 17, &answer, 4, &returned));
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(+Table()[0].Monitored, 1);
  EXPECT_EQ(+Table()[1].Monitored, 0);

  std::vector<uint8_t> buffer(128 * 1024);
  uint32_t bytes = 0;
  // A single read returns every waiting packet of the monitored connection as a chain of records
  // in the buffer.
  ASSERT_EQ(ReadFrame(main_, buffer.data(), buffer.size(), &bytes), ReadResult::Frame);
  std::vector<std::vector<uint8_t>> payloads;
  std::vector<uint32_t> directions;
  for (uint32_t offset = 0;;) {
    ZV_CONNECTION_PACKET_HEAD head;
    // Each record is a head, then the zero-terminated owner path of PathLength bytes, then the
    // payload. CapturedLength counts path and payload together.
    std::memcpy(&head, buffer.data() + offset, sizeof head);
    EXPECT_EQ(+head.Capture.MediumType, static_cast<DWORD>(ZV_MEDIUM_CONNECTION_TCP));
    EXPECT_EQ(+head.Connection.ConnectionId, 101u);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.data() + offset + sizeof head), "/usr/bin/browser");
    const uint8_t* payload = buffer.data() + offset + sizeof head + head.Connection.PathLength;
    payloads.emplace_back(payload, payload + head.Capture.CapturedLength - head.Connection.PathLength);
    directions.push_back(+head.Connection.Direction);
    // A next offset of 0 marks the last record, which must end exactly at the byte count the read
    // reported.
    if (head.Connection.NextRecordOffset == 0) {
      EXPECT_EQ(offset + sizeof head + head.Capture.CapturedLength, bytes);
      break;
    }
    // NextRecordOffset is measured from the start of the buffer, not from the current record.
    offset = head.Connection.NextRecordOffset;
  }
  EXPECT_EQ(payloads, (std::vector<std::vector<uint8_t>>{{0x47, 0x45, 0x54}, {0x48, 0x54, 0x54, 0x50}, {0x2f}}));
  EXPECT_EQ(directions, (std::vector<uint32_t>{ZV_DIRECTION_OUTGOING, ZV_DIRECTION_INCOMING, ZV_DIRECTION_OUTGOING}));
  // Delivered once: monitoring again brings nothing new.
  EXPECT_EQ(ReadFrame(main_, buffer.data(), buffer.size(), &bytes), ReadResult::NoFrame);
}

TEST_F(EmulatedConnectionRequests, ScriptedLossesAreCountedOnceWhenTheConnectionIsFirstMonitored) {
  auto losses = [&] {
    ConnectionLossReply lost{};
    uint32_t returned = 0;
    EXPECT_TRUE(DeviceControl(main_, kRequestConnectionPacketsLost, nullptr, 0, &lost, sizeof lost, &returned));
    EXPECT_EQ(returned, sizeof lost);
    return std::pair<uint32_t, uint32_t>(lost.KernelDropped, lost.QueueDropped);
  };
  EXPECT_EQ(losses(), std::make_pair(0u, 0u));
  ASSERT_TRUE(Monitor(101, true));
  // The 7 scripted drops are added to the kernel count when connection 101 is first monitored.
  EXPECT_EQ(losses(), std::make_pair(7u, 0u));
  ASSERT_TRUE(Monitor(101, false));
  // Monitoring it again through its application does not add the drops a second time.
  ASSERT_TRUE(MonitorApplication("/usr/bin/browser", true));
  EXPECT_EQ(losses(), std::make_pair(7u, 0u)) << "counted once, as the packets are delivered once";
}

TEST(ConnectionPacketQueue, ReadsFillTheBufferAndCutOnlyALonePacketTooLongForIt) {
  ConnectionPacketQueue queue;
  ConnectionPacket packet;
  packet.applicationPath = "/bin/app";
  packet.payload.assign(100, 0xAB);
  for (int k = 0; k < 3; ++k) queue.Push(packet);
  // The buffer fits two whole records plus 10 bytes, so the first read takes two records and
  // leaves the third rather than cutting it.
  std::vector<uint8_t> buffer(2 * ConnectionRecordSize(packet) + 10);
  uint32_t bytes = 0;
  ASSERT_EQ(queue.Read(buffer.data(), buffer.size(), &bytes), ReadResult::Frame);
  EXPECT_EQ(bytes, 2 * ConnectionRecordSize(packet));
  // An 80-byte buffer is too small for the one remaining record. As the lone record of the read it
  // is cut to fit, with a captured length of 80 minus the head, instead of being refused.
  ASSERT_EQ(queue.Read(buffer.data(), 80, &bytes), ReadResult::Frame);
  EXPECT_EQ(bytes, 80u);
  ZV_CONNECTION_PACKET_HEAD head;
  std::memcpy(&head, buffer.data(), sizeof head);
  EXPECT_EQ(+head.Capture.CapturedLength, 80 - sizeof head);
  EXPECT_EQ(+head.Capture.CaptureWord1, 100u);  // the length before the cut
  EXPECT_EQ(+head.Connection.NextRecordOffset, 0u);
  // The cut record was consumed, so the queue is empty afterwards.
  EXPECT_EQ(queue.Read(buffer.data(), buffer.size(), &bytes), ReadResult::NoFrame);
}

TEST(ConnectionPacketQueue, PathAreaCutsALongPathAtACharacterBoundary) {
  // 1 + 1021 + 2 = 1024 bytes of path, with the last character taking two bytes.
  std::string path = "/" + std::string(1021, 'a') + "\xc3\xa9";  // ends with a 2-byte character at 1022-1023
  std::vector<uint8_t> area = PathArea(path);
  EXPECT_EQ(area.size(), kOwnerPathAreaLength);
  // With room kept for the terminating zero, the last character does not fit, and it is dropped
  // whole rather than split, leaving 1022 bytes.
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(area.data())), 1022u);
}

}  // namespace
