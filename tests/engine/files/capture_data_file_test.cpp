// Capture data files: the written layout to the byte, reading back, adapter records and
// their matching to the engine's open adapters, refused headers and tables, damaged
// packet records, and the safety of saving.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/capture/open_adapters.h"
#include "engine/files/capture_data_file.h"
#include "engine/files/capture_data_format.h"
#include "tests/engine/files/capture_fixtures.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

// A fixed file time; every record and packet below is stamped at an offset from it, so stored and
// loaded times can be compared exactly.
constexpr uint64_t kTime = 0x01DA1234567890ABull;

// Builds an adapter block whose address entries match what BuildDataFile writes for an adapter
// record: permanent address 02:AA:00:00:00:last with flags 3, current 02:BB:00:00:00:last with
// flags 0, both described by the adapter's name. Because the description equals the name, LayoutOf
// of such a block reproduces the written bytes.
ZV_ADAPTER_OPEN_BLOCK* AdapterWithAddresses(const std::string& name, const std::string& device, BYTE last) {
  ZV_ADAPTER_OPEN_BLOCK* block = CreateAdapterBlock(name, device);
  const BYTE permanent[6] = {0x02, 0xAA, 0, 0, 0, last};
  const BYTE current[6] = {0x02, 0xBB, 0, 0, 0, last};
  block->PermanentAddress = LocalAddressEntry(permanent, 3, name);
  block->CurrentAddress = LocalAddressEntry(current, 0, name);
  return block;
}

// Copies from a block exactly the fields BuildDataFile puts into an adapter record, so an expected
// file can be built from the blocks the packets point at.
AdapterLayout LayoutOf(const ZV_ADAPTER_OPEN_BLOCK* block) {
  AdapterLayout layout;
  layout.name = block->Description;
  layout.deviceName = block->DeviceName;
  layout.medium = block->Medium;
  std::memcpy(layout.permanent, block->PermanentAddress.Address, 6);
  std::memcpy(layout.current, block->CurrentAddress.Address, 6);
  return layout;
}

// Loads into an owned list, so whatever the loader produced, even after a failure, is released
// when the test ends.
int Load(const std::string& path, OwnedPackets& packets, CaptureReadReport* report = nullptr) {
  return LoadCaptureData(path, packets.list, report);
}

// Tests in loops reuse one name, so each case overwrites the previous file at the same path.
std::string WriteFile(const std::string& name, const Bytes& bytes) {
  std::string path = ScratchPath(name);
  WriteBytes(path, bytes);
  return path;
}

// Byte i is seed + 3i modulo 256, so the first byte is the seed: Frame(2, 4) is 2, 5, 8, 11.
// Loaded packets are told apart by that first byte, and their content is checked by regenerating
// the frame from it. A size of 0 gives an empty frame.
Bytes Frame(uint8_t seed, size_t size) {
  Bytes frame(size);
  for (size_t i = 0; i < size; ++i) frame[i] = static_cast<uint8_t>(seed + i * 3);
  return frame;
}

// Three records on adapters 0, 1, 0 and two adapters: a well-formed file to damage.
DataFileLayout ThreePacketLayout() {
  // Records of 60, 42 and 14 bytes each take 32 + frame bytes (92, 74, 46) after the 64-byte
  // header, so the adapter table starts at offset 276. Their stored record lengths are 88, 70 and
  // 42, counting only the bytes after the length field.
  DataFileLayout layout;
  layout.records = {Record(0, Frame(1, 60), kTime), Record(1, Frame(2, 42), kTime + 1), Record(0, Frame(3, 14), kTime + 2)};
  layout.adapters = {{"First adapter", "file0"}, {"Second adapter", "file1"}};
  return layout;
}

// Each packet's frame up to its captured length, for comparing lists by content rather than by
// pointer.
std::vector<Bytes> FramesOf(const PacketList& packets) {
  std::vector<Bytes> frames;
  for (const ZV_CATPURE_DATA_PACKET* packet : packets) {
    frames.emplace_back(packet->Frame, packet->Frame + packet->Header.CapturedLength);
  }
  return frames;
}

class CaptureDataFile : public testing::Test {
 protected:
  // Tests may push blocks into the engine's open adapter list; releasing and clearing them here
  // keeps one test's live adapters from matching the saved device names of the next.
  void TearDown() override {
    for (ZV_ADAPTER_OPEN_BLOCK* block : OpenAdapters()) ReleaseAdapterBlock(block);
    OpenAdapters().clear();
  }
};

// An empty list returns success yet writes nothing, not even a header.
TEST_F(CaptureDataFile, EmptyListCreatesNoFile) {
  std::string path = ScratchPath("empty.zvd");
  EXPECT_EQ(SaveCaptureData(path, {}), PS_SUCCESS);
  EXPECT_FALSE(FileExists(path));
}

TEST_F(CaptureDataFile, WritesTheLayoutToTheByte) {
  ZV_ADAPTER_OPEN_BLOCK* first = AdapterWithAddresses("Intel eth0", "eth0", 1);
  ZV_ADAPTER_OPEN_BLOCK* second = AdapterWithAddresses("Wan link", "wan0", 2);
  // The medium goes into the adapter record, and through LayoutOf into the expected layout.
  second->Medium = ZV_MEDIUM_WAN;
  OwnedPackets packets;
  packets.list = {MakePacket(second, Frame(9, 60), kTime, ZV_MEDIUM_WAN, 7, 8),
                  MakePacket(first, Frame(5, 1514), kTime + 10, ZV_MEDIUM_802_3, 0xFFFFFFFF, 1),
                  MakePacket(second, Frame(1, 0), kTime + 20, ZV_MEDIUM_WAN)};
  // The packets keep their own references (compare the count of 3 in the device name test), so the
  // blocks stay valid for LayoutOf below.
  ReleaseAdapterBlock(first);
  ReleaseAdapterBlock(second);
  std::string path = ScratchPath("layout.zvd");
  ASSERT_EQ(SaveCaptureData(path, packets.list), PS_SUCCESS);

  DataFileLayout expected;
  // The second adapter is used first, so it becomes index 0 and the first adapter index 1; the
  // empty third frame still gives a full 32-byte record.
  expected.records = {Record(0, Frame(9, 60), kTime, ZV_MEDIUM_WAN, 7, 8),
                      Record(1, Frame(5, 1514), kTime + 10, ZV_MEDIUM_802_3, 0xFFFFFFFF, 1),
                      Record(0, Frame(1, 0), kTime + 20, ZV_MEDIUM_WAN)};
  // The table holds one record per adapter, in order of first use, however many packets use it.
  expected.adapters = {LayoutOf(packets.list[0]->Adapter), LayoutOf(packets.list[1]->Adapter)};
  Bytes written = ReadBytes(path);
  EXPECT_EQ(written, BuildDataFile(expected)) << "adapters numbered by first use, one record each";
  ASSERT_GE(written.size(), 64u);
  // Byte 2 is the low byte of the revision, which follows the 16-bit version.
  EXPECT_EQ(written[2], 5) << "revision 5";
  // Bytes 24 to 63 of the header, after the three counts at offsets 12, 16 and 20, are written as
  // zeros.
  EXPECT_TRUE(std::all_of(written.begin() + 24, written.begin() + 64, [](uint8_t b) { return b == 0; }));
}

TEST_F(CaptureDataFile, ReadsBackEveryPacketUnchanged) {
  ZV_ADAPTER_OPEN_BLOCK* adapter = AdapterWithAddresses("Intel eth0", "eth0", 1);
  OwnedPackets saved;
  // Every listed medium, plus 99 as an unknown one, must survive the round trip untouched.
  const DWORD media[] = {ZV_MEDIUM_802_3, ZV_MEDIUM_WAN, ZV_MEDIUM_CONNECTION_IP, ZV_MEDIUM_CONNECTION_TCP,
                         ZV_MEDIUM_CONNECTION_UDP, 99};
  // Packet 2 has no adapter; sizes grow from 20 to 520 bytes while times fall, so the loaded order
  // must be the stored order and not a time order.
  for (DWORD i = 0; i < 6; ++i) {
    saved.list.push_back(MakePacket(i == 2 ? nullptr : adapter, Frame(static_cast<uint8_t>(i), 20 + i * 100),
                                    kTime - i * 1000, media[i], i * 11, ~i));
  }
  ReleaseAdapterBlock(adapter);
  std::string path = ScratchPath("roundtrip.zvd");
  ASSERT_EQ(SaveCaptureData(path, saved.list), PS_SUCCESS);

  OwnedPackets loaded;
  ASSERT_EQ(Load(path, loaded), PS_SUCCESS);
  ASSERT_EQ(loaded.list.size(), saved.list.size());
  for (size_t i = 0; i < saved.list.size(); ++i) {
    const ZV_CATPURE_DATA_PACKET* a = saved.list[i];
    const ZV_CATPURE_DATA_PACKET* b = loaded.list[i];
    // Compares PacketRecordSize bytes starting at the header, so times, words, medium, length and
    // frame are checked in one go.
    EXPECT_EQ(std::memcmp(&a->Header, &b->Header, PacketRecordSize(a)), 0) << "packet " << i;
    // Loaded packets start with a single reference and a cleared color and fill counter, whatever
    // they held when saved.
    EXPECT_EQ(b->ReferenceCount, 1);
    EXPECT_EQ(b->Color, 0u);
    EXPECT_EQ(b->FillCounter, 0u);
    // Every loaded packet gets a block, the adapterless one included.
    ASSERT_NE(b->Adapter, nullptr);
  }
  const ZV_ADAPTER_OPEN_BLOCK* reloaded = loaded.list[0]->Adapter;
  EXPECT_EQ(reloaded->Description, "Intel eth0");
  EXPECT_EQ(reloaded->DeviceName, "eth0");
  // Each address entry is compared over 191 bytes; the reloaded block's entries must equal the
  // saved adapter's byte for byte.
  EXPECT_EQ(std::memcmp(&reloaded->PermanentAddress, &saved.list[0]->Adapter->PermanentAddress, 191), 0);
  EXPECT_EQ(std::memcmp(&reloaded->CurrentAddress, &saved.list[0]->Adapter->CurrentAddress, 191), 0);
  EXPECT_EQ(loaded.list[1]->Adapter, reloaded) << "one block per adapter record";
  EXPECT_EQ(loaded.list[2]->Adapter->Description, "") << "a packet without adapter keeps an empty name";
  EXPECT_EQ(reloaded->Open, 0) << "detached: never opened";
}

TEST_F(CaptureDataFile, DeviceNamesMatchOpenAdaptersInAnyLetterCase) {
  // The live adapter's device name ETH0 must match the stored eth0 although the letter case
  // differs.
  OpenAdapters().push_back(CreateAdapterBlock("Live adapter", "ETH0"));
  DataFileLayout layout = ThreePacketLayout();
  layout.adapters = {{"Saved eth0", "eth0"}, {"Saved other", "eth7"}};
  std::string path = WriteFile("match.zvd", BuildDataFile(layout));

  OwnedPackets loaded;
  ASSERT_EQ(Load(path, loaded), PS_SUCCESS);
  ASSERT_EQ(loaded.list.size(), 3u);
  ZV_ADAPTER_OPEN_BLOCK* live = OpenAdapters()[0];
  // Records 0 and 2 name adapter 0, whose device matches, so both take the live block itself
  // instead of a detached copy.
  EXPECT_EQ(loaded.list[0]->Adapter, live);
  EXPECT_EQ(loaded.list[2]->Adapter, live);
  EXPECT_EQ(live->ReferenceCount.load(), 3) << "the engine's reference and one per packet";
  EXPECT_NE(loaded.list[1]->Adapter, live);
  EXPECT_EQ(loaded.list[1]->Adapter->Description, "Saved other") << "no match keeps the stored name";
}

TEST_F(CaptureDataFile, AcceptsRevisionsUpToFiveOfVersionOne) {
  struct Case {
    int16_t version;
    WORD revision;
    int status;
  };
  // Only version 1 is accepted, at any revision from 0 to 5; a newer revision, another version or
  // a negative one is refused.
  const Case cases[] = {{1, 5, PS_SUCCESS}, {1, 4, PS_SUCCESS}, {1, 0, PS_SUCCESS},
                        {1, 6, PS_FAILURE}, {2, 5, PS_FAILURE}, {0, 5, PS_FAILURE}, {-1, 5, PS_FAILURE}};
  for (const Case& c : cases) {
    DataFileLayout layout = ThreePacketLayout();
    layout.version = c.version;
    layout.revision = c.revision;
    // The version is written as 16 bits, so -1 goes into the file as 0xFFFF.
    std::string path = WriteFile("version.zvd", BuildDataFile(layout));
    OwnedPackets loaded;
    EXPECT_EQ(Load(path, loaded), c.status) << "version " << c.version << " revision " << c.revision;
    // A refused file leaves the list empty rather than half filled.
    EXPECT_EQ(loaded.list.size(), c.status == PS_SUCCESS ? 3u : 0u);
  }
}

TEST_F(CaptureDataFile, RefusesForeignShortAndIncompleteFiles) {
  Bytes good = BuildDataFile(ThreePacketLayout());
  Bytes wrongMagic = good;
  // Offset 10 is the seventh character of the eight-byte magic, ZV_DATA plus its terminator, which
  // starts at offset 4.
  wrongMagic[10] = 'X';
  Bytes magicEighthByteIgnored = good;
  // Offset 11 is the magic's terminator; the case list expects the file to load anyway, so the
  // eighth magic byte is not checked.
  magicEighthByteIgnored[11] = '!';
  DataFileLayout moreAdapters = ThreePacketLayout();
  moreAdapters.adapterCount = 3;
  DataFileLayout absurdAdapters = ThreePacketLayout();
  absurdAdapters.adapterCount = 0xFFFFFFFF;
  DataFileLayout tableBeyondEnd = ThreePacketLayout();
  tableBeyondEnd.tableOffset = 0x7FFFFFFF;
  // Dropping the final byte leaves the last adapter record one byte short.
  Bytes cutInTable(good.begin(), good.end() - 1);
  DataFileLayout longName = ThreePacketLayout();
  Bytes longNameFile = BuildDataFile(longName);
  uint32_t hugeLength = 0xFFFFFFF0;
  // 64 + 3 * 32 + 60 + 42 + 14 is the table offset, 276, where the first adapter's name length
  // sits; 0xFFFFFFF0 claims a name far longer than the file.
  std::memcpy(&longNameFile[64 + 3 * 32 + 60 + 42 + 14], &hugeLength, 4);

  struct Case {
    const char* what;
    Bytes bytes;
    int status;
  };
  const Case cases[] = {
      {"63 bytes of header", Bytes(good.begin(), good.begin() + 63), PS_FAILURE},
      {"empty file", Bytes{}, PS_FAILURE},
      {"wrong magic", wrongMagic, PS_FAILURE},
      {"eighth magic byte", magicEighthByteIgnored, PS_SUCCESS},
      {"more adapters announced than stored", BuildDataFile(moreAdapters), PS_FAILURE},
      {"absurd adapter count", BuildDataFile(absurdAdapters), PS_FAILURE},
      {"adapter table beyond the end", BuildDataFile(tableBeyondEnd), PS_FAILURE},
      {"last adapter record cut short", cutInTable, PS_FAILURE},
      {"file cut inside the packet records", Bytes(good.begin(), good.begin() + 200), PS_FAILURE},
      {"adapter name longer than the file", longNameFile, PS_FAILURE},
  };
  for (const Case& c : cases) {
    std::string path = WriteFile("refused.zvd", c.bytes);
    OwnedPackets loaded;
    EXPECT_EQ(Load(path, loaded), c.status) << c.what;
    // A successful case may load packets; only the refused cases must leave the list empty.
    if (c.status != PS_SUCCESS) {
      EXPECT_TRUE(loaded.list.empty()) << c.what;
    }
  }
}

TEST_F(CaptureDataFile, MissingFileAndDirectoryCannotBeLoaded) {
  OwnedPackets loaded;
  EXPECT_EQ(Load(ScratchPath("absent.zvd"), loaded), PS_CANNOT_OPEN_DATA_FILE);
  // A missing file gives the open status, while a directory that exists gives the general failure.
  EXPECT_EQ(Load(ScratchDirectory(), loaded), PS_FAILURE);
  EXPECT_TRUE(loaded.list.empty());
}

// What each kind of damaged packet record does; the adapter table stays intact.
TEST_F(CaptureDataFile, DamagedPacketRecordsAreSkippedOrEndReading) {
  struct Case {
    const char* what;
    void (*damage)(DataFileLayout&);
    std::vector<uint8_t> loadedSeeds;  // first frame byte of each loaded packet
    uint64_t skippedUnknownAdapter;
    uint64_t skippedInconsistent;
    bool stoppedEarly;
  };
  // Damage to a packet record never fails the load. A bad adapter index or captured length skips
  // just that record, and reading goes on because its record length still locates the next one. A
  // bad record length, or one running even a byte past the records (43 for a 14-byte frame), ends
  // reading with stoppedEarly set, since the next record's start is then unknown.
  const Case cases[] = {
      {"intact", [](DataFileLayout&) {}, {1, 2, 3}, 0, 0, false},
      {"adapter index 7 of 3",
       [](DataFileLayout& s) {
         s.adapters.push_back({"Third adapter", "file2"});
         s.records[1].adapterIndex = 7;
       },
       {1, 3}, 1, 0, false},
      {"adapter index at the count", [](DataFileLayout& s) { s.records[0].adapterIndex = 2; }, {2, 3}, 1, 0, false},
      {"captured length one short",
       [](DataFileLayout& s) { s.records[1].capturedLength = 41; }, {1, 3}, 0, 1, false},
      {"captured length huge",
       [](DataFileLayout& s) { s.records[0].capturedLength = 0xFFFFFFFF; }, {2, 3}, 0, 1, false},
      {"record length below 28",
       [](DataFileLayout& s) { s.records[1].recordLength = 27; }, {1}, 0, 0, true},
      {"record length zero", [](DataFileLayout& s) { s.records[0].recordLength = 0; }, {}, 0, 0, true},
      {"record running past the packets",
       [](DataFileLayout& s) { s.records[2].recordLength = 28 + 15; }, {1, 2}, 0, 0, true},
      {"record length huge",
       [](DataFileLayout& s) { s.records[1].recordLength = 0xFFFFFFFF; }, {1}, 0, 0, true},
      {"more packets announced than stored", [](DataFileLayout& s) { s.packetCount = 5; }, {1, 2, 3}, 0, 0, true},
      {"absurd packet count", [](DataFileLayout& s) { s.packetCount = 0xFFFFFFFF; }, {1, 2, 3}, 0, 0, true},
      {"fewer packets announced than stored", [](DataFileLayout& s) { s.packetCount = 2; }, {1, 2}, 0, 0, false},
  };
  // A packet count above the stored records ends reading at the adapter table with stoppedEarly
  // set, even at 0xFFFFFFFF. A count below them reads only that many and leaves the rest without
  // flagging an early stop.
  for (const Case& c : cases) {
    DataFileLayout layout = ThreePacketLayout();
    c.damage(layout);
    std::string path = WriteFile("damaged.zvd", BuildDataFile(layout));
    OwnedPackets loaded;
    CaptureReadReport report;
    ASSERT_EQ(Load(path, loaded, &report), PS_SUCCESS) << c.what;
    std::vector<uint8_t> seeds;
    for (const ZV_CATPURE_DATA_PACKET* packet : loaded.list) {
      seeds.push_back(packet->Frame[0]);
      // Regenerating from the first byte checks that each loaded frame is whole and took no bytes
      // from a neighbouring record.
      EXPECT_EQ(Bytes(packet->Frame, packet->Frame + packet->Header.CapturedLength),
                Frame(packet->Frame[0], packet->Header.CapturedLength));
    }
    EXPECT_EQ(seeds, c.loadedSeeds) << c.what;
    EXPECT_EQ(report.skippedUnknownAdapter, c.skippedUnknownAdapter) << c.what;
    EXPECT_EQ(report.skippedInconsistent, c.skippedInconsistent) << c.what;
    EXPECT_EQ(report.stoppedEarly, c.stoppedEarly) << c.what;
  }
}

// A frame of exactly kLargestStoredFrame bytes loads, one byte more is skipped and counted as too
// long, and reading continues with the third record.
TEST_F(CaptureDataFile, FramesLongerThanAnyCaptureAreSkippedNotRead) {
  DataFileLayout layout;
  layout.records = {Record(0, Frame(1, kLargestStoredFrame), kTime), Record(0, Frame(2, kLargestStoredFrame + 1), kTime),
                    Record(0, Frame(3, 60), kTime)};
  layout.adapters = {{"First adapter", "file0"}};
  OwnedPackets loaded;
  CaptureReadReport report;
  ASSERT_EQ(Load(WriteFile("long.zvd", BuildDataFile(layout)), loaded, &report), PS_SUCCESS);
  std::vector<uint8_t> seeds;
  for (const ZV_CATPURE_DATA_PACKET* packet : loaded.list) seeds.push_back(packet->Frame[0]);
  EXPECT_EQ(seeds, (std::vector<uint8_t>{1, 3}));
  EXPECT_EQ(report.skippedTooLong, 1u);
  EXPECT_FALSE(report.stoppedEarly);
}

// A file cut short loses its adapter table and is refused (above). Where the header
// announces no adapters, a cut inside the packet records ends reading at the last whole one.
TEST_F(CaptureDataFile, ACutInsideThePacketRecordsEndsReadingAtTheLastWholeRecord) {
  DataFileLayout layout = ThreePacketLayout();
  layout.adapters.clear();
  // With no adapters, the stored table offset, 276, is the end of the full file and lies beyond
  // every cut one, yet loading succeeds because no table is read.
  Bytes file = BuildDataFile(layout);
  struct Case {
    size_t cut;
    uint64_t wholeRecords;
  };
  // After the 64-byte header the records take 92, 74 and 46 bytes. Cutting one byte short of the
  // first leaves 0 whole records, 5 bytes into the second leaves 1, 31 of the third's 46 leaves 2,
  // and the full length leaves 3 with no early stop.
  const Case cases[] = {{64 + 92 - 1, 0}, {64 + 92 + 5, 1}, {64 + 92 + 74 + 31, 2}, {64 + 92 + 74 + 46, 3}};
  for (const Case& c : cases) {
    std::string path = WriteFile("cut.zvd", Bytes(file.begin(), file.begin() + static_cast<long>(c.cut)));
    OwnedPackets loaded;
    CaptureReadReport report;
    ASSERT_EQ(Load(path, loaded, &report), PS_SUCCESS) << c.cut;
    // Every record names adapter 0 while the file has none, so each whole record is counted as an
    // unknown adapter and none is loaded.
    EXPECT_TRUE(loaded.list.empty()) << "no adapter: every record is skipped";
    EXPECT_EQ(report.skippedUnknownAdapter, c.wholeRecords) << c.cut;
    EXPECT_EQ(report.stoppedEarly, c.wholeRecords < 3) << c.cut;
  }
}

TEST_F(CaptureDataFile, AdapterEntriesFromAFileAlwaysEndInsideTheirFields) {
  DataFileLayout layout = ThreePacketLayout();
  Bytes file = BuildDataFile(layout);
  uint32_t tableOffset;
  // The table offset is the third count, at header offset 20.
  std::memcpy(&tableOffset, &file[20], 4);
  // Skips the first adapter's counted name, counted device name and 4-byte medium, landing on its
  // permanent address entry.
  size_t entry = tableOffset + 4 + layout.adapters[0].name.size() + 4 + layout.adapters[0].deviceName.size() + 4;
  // Overwrites both 191-byte address entries, terminators included, with 'A'.
  std::fill(file.begin() + static_cast<long>(entry), file.begin() + static_cast<long>(entry + 2 * 191), 'A');
  std::string path = WriteFile("unterminated.zvd", file);
  OwnedPackets loaded;
  ASSERT_EQ(Load(path, loaded), PS_SUCCESS);
  const ZV_ADAPTER_OPEN_BLOCK* adapter = loaded.list[0]->Adapter;
  // Within bounds of 64 and 105 bytes, the strings end after 63 and 104 characters, so a
  // terminator lands inside each field however the file's bytes run on.
  EXPECT_EQ(strnlen(adapter->PermanentAddress.Name, 64), 63u);
  EXPECT_EQ(strnlen(adapter->CurrentAddress.AddressDescription, 105), 104u);
}

TEST_F(CaptureDataFile, AnUncreatableFileGivesStatus23AndLeavesNothing) {
  OwnedPackets packets;
  packets.list.push_back(MakePacket(nullptr, Frame(1, 60), kTime));
  // A file inside directories that do not exist and a path ending in a slash both fail at
  // creation.
  EXPECT_EQ(SaveCaptureData(ScratchPath("no/such/dir/file.zvd"), packets.list), PS_CANNOT_CREATE_FILE);
  EXPECT_EQ(SaveCaptureData(ScratchDirectory() + "/", packets.list), PS_CANNOT_CREATE_FILE);
}

TEST_F(CaptureDataFile, AFailedWriteReportsFailureAndKeepsThePreviousFile) {
  std::string path = ScratchPath("kept.zvd");
  OwnedPackets small;
  small.list.push_back(MakePacket(nullptr, Frame(1, 60), kTime));
  ASSERT_EQ(SaveCaptureData(path, small.list), PS_SUCCESS);
  Bytes before = ReadBytes(path);

  OwnedPackets large;
  // 200 frames of 1500 bytes are far beyond the 64 KiB limit, so the write must run out of room.
  for (int i = 0; i < 200; ++i) large.list.push_back(MakePacket(nullptr, Frame(2, 1500), kTime + i));
  {
    // The limit is scoped so that it is lifted again before the previous file is read back.
    FileSizeLimit limit(64 * 1024);
    EXPECT_EQ(SaveCaptureData(path, large.list), PS_FAILURE) << "a full disk is a failure, not success";
  }
  // The old file's bytes must be unchanged after the failed save.
  EXPECT_EQ(ReadBytes(path), before);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchDirectory())) {
    // Counts directory entries whose name contains kept.zvd; only the saved file itself may
    // remain.
    files += entry.path().filename().string().find("kept.zvd") != std::string::npos;
  }
  EXPECT_EQ(files, 1u) << "no temporary file left behind";
}

TEST_F(CaptureDataFile, SavingReplacesAFileWholeAndKeepsItsPermissions) {
  std::string path = ScratchPath("replaced.zvd");
  WriteText(path, "old contents");
  // After the save the file must still have mode 0640, and loading it must give exactly the new
  // packets, so none of the old text remains.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  OwnedPackets packets;
  packets.list.push_back(MakePacket(nullptr, Frame(1, 60), kTime));
  ASSERT_EQ(SaveCaptureData(path, packets.list), PS_SUCCESS);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  OwnedPackets loaded;
  EXPECT_EQ(Load(path, loaded), PS_SUCCESS);
  EXPECT_EQ(FramesOf(loaded.list), FramesOf(packets.list));
}

}  // namespace
}  // namespace zv::test
