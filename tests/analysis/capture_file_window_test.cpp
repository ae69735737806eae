// Capture files in the analysis window: opening ".zvd" and pcap files lists their packets,
// a file that cannot be opened or read says so ("ERRRO"), and Save writes a file that
// opens again with the same packets; Export writes text and CSV.
#include <QFileDialog>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cstdio>

#include "analysis/packet_list_model.h"
#include "engine/files/capture_data_file.h"
#include "engine/files/capture_file_reader.h"
#include "engine/files/pcap_file_writer.h"
#include "engine/packets/adapter_block.h"
#include "engine/packets/packet.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

using Column = PacketListModel::Column;

// Five packets on one adapter named "Adapter One": even indexes carry the plain type and odd ones
// the payload type, lengths run from 60 to 64, seeds from 0 to 4, and the times are 1 ms apart
// (10000 units of 100 ns each).
class CaptureFileWindowTest : public AnalysisWindowTest {
 protected:
  CaptureFileWindowTest() {
    adapter_ = CreateAdapterBlock("Adapter One", "emu0");
    for (uint8_t i = 0; i < 5; ++i) {
      packets_.push_back(MakePacket(ProbeFrame(i % 2 == 0 ? kPlainType : kPayloadType, 60 + i, i),
                                    kSampleTime + i * 10000ULL, adapter_));
    }
  }
  // Releases only the fixture's own references; the windows hold theirs.
  ~CaptureFileWindowTest() override {
    ReleasePacketList(packets_);
    ReleaseAdapterBlock(adapter_);
  }
  TZVDataAnalystForm* OpenFile(const std::string& path) {
    TZVDataAnalystForm* window = OpenWindow();
    window->OpenDataFile(path);
    // Loading finishes before the caller asserts anything.
    RunIntake(window);
    return window;
  }
  // Every listed packet's capture header and frame bytes.
  std::vector<std::vector<uint8_t>> Records(const PacketList& packets) {
    // Each record spans the capture header through the frame bytes, so every header field takes
    // part in the comparison.
    std::vector<std::vector<uint8_t>> records;
    for (const ZV_CATPURE_DATA_PACKET* packet : packets) {
      const auto* start = reinterpret_cast<const uint8_t*>(&packet->Header);
      records.emplace_back(start, start + PacketRecordSize(packet));
    }
    return records;
  }

  ZV_ADAPTER_OPEN_BLOCK* adapter_;
  PacketList packets_;
};

TEST_F(CaptureFileWindowTest, ACaptureDataFileOpensWithEveryPacketAndItsAdapter) {
  const std::string path = ScratchPath("five.zvd");
  ASSERT_EQ(SaveCaptureData(path, packets_), PS_SUCCESS);
  TZVDataAnalystForm* window = OpenFile(path);
  EXPECT_FALSE(window->IsLoading());
  ASSERT_EQ(window->Packets().Packets().size(), 5u);
  EXPECT_EQ(Records(window->Packets().Packets()), Records(packets_));
  EXPECT_EQ(Cell(window, 0, Column::AdapterColumn), "Adapter One");
  // The Id column counts from 1: row 4 shows "5".
  EXPECT_EQ(Cell(window, 4, Column::IdColumn), "5");
  EXPECT_EQ(Cell(window, 1, Column::SummaryColumn), "Probe type 0xBEEF");
  // Row 2 lies 2 ms after the sample time, so the milliseconds read .125 rather than .123.
  EXPECT_EQ(Cell(window, 2, Column::TimeColumn), "2024-05-06 07:08:09.125");
  EXPECT_EQ(shell_.shownPacketCount, 5);
  // The expected use is the sum of the five captured lengths, 310 bytes.
  EXPECT_EQ(shell_.Memory().Used, 60u + 61u + 62u + 63u + 64u);
}

// A frame too short for any decoder is listed as "Unknown" under its own number, so every
// later frame keeps the number other tools give it.
TEST_F(CaptureFileWindowTest, ARuntIsListedAndKeepsTheNumbersOfTheFramesAfterIt) {
  // Eleven bytes are fewer than the 14-byte probe header, so no decoder can take the frame.
  PacketList withRunt = {packets_[0], MakePacket(std::vector<uint8_t>(11, 0x5A), kSampleTime, adapter_), packets_[1]};
  const std::string path = ScratchPath("runt.pcap");
  ASSERT_EQ(SavePcapFile(path, withRunt), PS_SUCCESS);
  // Gives up MakePacket's reference to the runt; the other two packets belong to packets_.
  PsDereferencePacket(withRunt[1]);
  TZVDataAnalystForm* window = OpenFile(path);
  ASSERT_EQ(window->Packets().Packets().size(), 3u);
  EXPECT_EQ(Cell(window, 1, Column::IdColumn), "2");
  EXPECT_EQ(Cell(window, 1, Column::SummaryColumn), "Unknown");
  EXPECT_EQ(Cell(window, 1, Column::LengthColumn), "11");
  EXPECT_EQ(Cell(window, 2, Column::IdColumn), "3");
  // Row 2 is packets_[1], whose length is 61, still numbered 3.
  EXPECT_EQ(Cell(window, 2, Column::LengthColumn), "61");
}

TEST_F(CaptureFileWindowTest, APcapFileOpensByItsMagicWhateverItsName) {
  // The reader has to go by the file's content: its name says data file, its bytes are pcap.
  const std::string path = ScratchPath("five.zvd");  // a pcap file with the data file's extension
  ASSERT_EQ(SavePcapFile(path, packets_), PS_SUCCESS);
  TZVDataAnalystForm* window = OpenFile(path);
  ASSERT_EQ(window->Packets().Packets().size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    const ZV_CATPURE_DATA_PACKET* packet = window->Packets().Packets()[i];
    ASSERT_EQ(packet->Header.CapturedLength, packets_[i]->Header.CapturedLength);
    EXPECT_EQ(0, std::memcmp(packet->Frame, packets_[i]->Frame, packet->Header.CapturedLength));
  }
  EXPECT_EQ(Cell(window, 2, Column::TimeColumn), "2024-05-06 07:08:09.125");
}

TEST_F(CaptureFileWindowTest, FilesThatCannotBeOpenedOrReadAreRefusedWithAMessage) {
  MessageRecorder messages;
  std::vector<uint8_t> wrongVersion(64, 0);
  wrongVersion[0] = 2;
  std::memcpy(wrongVersion.data() + 4, "ZV_DATA", 7);
  WriteBytes(ScratchPath("version2.zvd"), wrongVersion);
  std::vector<uint8_t> shortTable(64, 0);
  shortTable[0] = 1;
  shortTable[2] = 5;
  std::memcpy(shortTable.data() + 4, "ZV_DATA", 7);
  shortTable[16] = 3;   // three adapters announced
  shortTable[20] = 64;  // at the end of the file
  WriteBytes(ScratchPath("adapters.zvd"), shortTable);
  WriteText(ScratchPath("text.zvd"), "this is no capture file at all");

  struct Case { std::string path; std::string text; };
  // A missing file reports the system's reason after the path; files that open but are not
  // readable as captures all get the same short text.
  const Case cases[] = {
      {ScratchPath("missing.zvd"), "Can not open data file!\n\n" + ScratchPath("missing.zvd") + ": No such file or directory"},
      {ScratchPath("version2.zvd"), "Fail to open data file!"},
      {ScratchPath("adapters.zvd"), "Fail to open data file!"},
      {ScratchPath("text.zvd"), "Fail to open data file!"},
  };
  for (const Case& c : cases) {
    const size_t before = messages.Messages().size();
    TZVDataAnalystForm* window = OpenFile(c.path);
    // Each failed open must add exactly one message.
    ASSERT_EQ(messages.Messages().size(), before + 1) << c.path;
    // Open failures are pinned to the caption "ERRRO" as the window shows it; write failures
    // further down expect "ERROR".
    EXPECT_EQ(messages.Messages().back().caption, "ERRRO");
    EXPECT_EQ(messages.Messages().back().text, c.text) << c.path;
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Packets().Packets().empty());
    EXPECT_FALSE(window->IsLoading());
  }
}

// Frames of every link type are read and listed: no warning, nothing skipped.
TEST_F(CaptureFileWindowTest, FramesOfAnyLinkTypeAreListedWithoutAWarning) {
  // A pcap file of three 802.11 frames (link type 105).
  std::vector<uint8_t> file = {0xD4, 0xC3, 0xB2, 0xA1, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0xFF, 0xFF, 0, 0, 105, 0, 0, 0};
  // Three records, each followed by 24 frame bytes holding the record's index.
  for (int i = 0; i < 3; ++i) {
    const uint8_t record[] = {1, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 24, 0, 0, 0};
    file.insert(file.end(), std::begin(record), std::end(record));
    file.insert(file.end(), 24, static_cast<uint8_t>(i));
  }
  WriteBytes(ScratchPath("wifi.pcap"), file);
  MessageRecorder messages;
  TZVDataAnalystForm* window = OpenFile(ScratchPath("wifi.pcap"));
  ASSERT_EQ(window->Packets().Packets().size(), 3u);
  // The reader stores a pcap link type as 0x10000 plus that link type.
  EXPECT_EQ(window->Packets().Packets()[2]->Header.MediumType, 0x10000u + 105);
  EXPECT_EQ(Cell(window, 2, Column::IdColumn), "3");
  EXPECT_EQ(Cell(window, 2, Column::LengthColumn), "24");
  // The recorder exists before the open, so any warning raised while loading would appear here.
  EXPECT_TRUE(messages.Messages().empty());
}

// A frame of a link type no decoder takes is listed as data of its link type; Save keeps
// it under its link type in pcapng and refuses a pcap file, which holds one link type.
TEST_F(CaptureFileWindowTest, AFrameNoDecoderTakesIsListedAsDataAndSavedUnderItsLinkType) {
  // The copied list shares the pointers, so each one takes an extra reference; ReleasePacketList
  // below then drops only those, plus the new packet's single reference, and packets_ stays valid
  // for the fixture.
  PacketList mixed = packets_;
  for (ZV_CATPURE_DATA_PACKET* packet : mixed) PsReferencePacket(packet);
  mixed.push_back(MakePacket(std::vector<uint8_t>(7, 0x42), kSampleTime, adapter_));
  // Setting the medium after creation gives the frame link type 147, which no decoder takes.
  mixed.back()->Header.MediumType = 0x10000 + 147;  // USER0
  const std::string original = ScratchPath("mixed.zvd");
  ASSERT_EQ(SaveCaptureData(original, mixed), PS_SUCCESS);
  ReleasePacketList(mixed);
  TZVDataAnalystForm* window = OpenFile(original);
  ASSERT_EQ(window->Packets().Packets().size(), 6u);
  // Row 5 is the added frame, shown only by its link type and length.
  EXPECT_EQ(Cell(window, 5, Column::SummaryColumn), "Frame of link type USER0, 7 bytes");
  EXPECT_EQ(Cell(window, 5, Column::ProtocolColumn), "USER0");
  EXPECT_EQ(Cell(window, 5, Column::LengthColumn), "7");

  MessageRecorder messages;
  const std::string refused = ScratchPath("mixed.pcap");
  AnswerNextFileDialog("SaveDataDialog", QString::fromStdString(refused));
  // Two link types cannot go into one pcap file: nothing is written and one message names both
  // link types.
  QTest::mouseClick(Find<QToolButton>(window, "SaveBtn"), Qt::LeftButton);
  EXPECT_FALSE(FileExists(refused));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text,
            refused + ": a pcap file holds one link type, and these packets have two (EN10MB and USER0); "
                      "save them as .pcapng or .zvd");

  const std::string kept = ScratchPath("mixed.pcapng");
  AnswerNextFileDialog("SaveDataDialog", QString::fromStdString(kept));
  QTest::mouseClick(Find<QToolButton>(window, "SaveBtn"), Qt::LeftButton);
  TZVDataAnalystForm* reopened = OpenFile(kept);
  ASSERT_EQ(reopened->Packets().Packets().size(), 6u);
  // pcapng keeps the link type of each frame.
  EXPECT_EQ(reopened->Packets().Packets()[5]->Header.MediumType, 0x10000u + 147);
  EXPECT_EQ(Cell(reopened, 5, Column::ProtocolColumn), "USER0");
}

TEST_F(CaptureFileWindowTest, SaveWritesAFileThatOpensAgainWithTheSamePackets) {
  const std::string original = ScratchPath("original.zvd");
  ASSERT_EQ(SaveCaptureData(original, packets_), PS_SUCCESS);
  TZVDataAnalystForm* window = OpenFile(original);
  MessageRecorder messages;

  struct Case { const char* name; uint8_t firstByte; };
  // The first byte tells the formats apart: 0x01 for the data file, 0xD4 as in the hand-built pcap
  // file above, 0x0A for pcapng. The upper-case ".PCAP" must still write pcap.
  for (Case c : {Case{"saved.zvd", 0x01}, Case{"saved.pcap", 0xD4}, Case{"SAVED2.PCAP", 0xD4},
                 Case{"saved.pcapng", 0x0A}}) {
    const std::string path = ScratchPath(c.name);
    AnswerNextFileDialog("SaveDataDialog", QString::fromStdString(path));
    QTest::mouseClick(Find<QToolButton>(window, "SaveBtn"), Qt::LeftButton);
    ASSERT_TRUE(FileExists(path)) << c.name;
    EXPECT_EQ(ReadBytes(path).at(0), c.firstByte) << c.name;
    TZVDataAnalystForm* reopened = OpenFile(path);
    ASSERT_EQ(reopened->Packets().Packets().size(), 5u) << c.name;
    // For pcap and pcapng only lengths and frame bytes are compared; full records are checked only
    // for the data file below.
    for (size_t i = 0; i < 5; ++i) {
      const ZV_CATPURE_DATA_PACKET* packet = reopened->Packets().Packets()[i];
      EXPECT_EQ(packet->Header.CapturedLength, packets_[i]->Header.CapturedLength);
      EXPECT_EQ(0, std::memcmp(packet->Frame, packets_[i]->Frame, packet->Header.CapturedLength));
    }
  }
  // The data file keeps every field of the capture headers.
  TZVDataAnalystForm* exact = OpenFile(ScratchPath("saved.zvd"));
  EXPECT_EQ(Records(exact->Packets().Packets()), Records(packets_));
  EXPECT_EQ(Cell(exact, 0, Column::AdapterColumn), "Adapter One");
  EXPECT_TRUE(messages.Messages().empty());
}

// The filters offer pcapng, pcap and capture data file; a typed extension that names a
// format decides, any other name gets the chosen filter's extension: name and format agree.
TEST_F(CaptureFileWindowTest, SaveWritesTheFormatItsFileNameSays) {
  const std::string original = ScratchPath("original.zvd");
  ASSERT_EQ(SaveCaptureData(original, packets_), PS_SUCCESS);
  TZVDataAnalystForm* window = OpenFile(original);
  struct Case {
    const char* typed;
    int filter;
    const char* written;
    CaptureFileKind kind;
  };
  // Filter 0 is pcapng, 1 is pcap and 2 is the data file. A typed extension naming a format
  // overrides the filter ("typed.pcap" with filter 0), while ".txt" names none, so the filter's
  // extension is appended.
  const Case cases[] = {{"plain", 0, "plain.pcapng", CaptureFileKind::Pcapng},
                        {"plain", 1, "plain.pcap", CaptureFileKind::Pcap},
                        {"plain", 2, "plain.zvd", CaptureFileKind::DataFile},
                        {"typed.pcap", 0, "typed.pcap", CaptureFileKind::Pcap},
                        {"typed.zvd", 0, "typed.zvd", CaptureFileKind::DataFile},
                        {"notes.txt", 1, "notes.txt.pcap", CaptureFileKind::Pcap}};
  for (const Case& c : cases) {
    AnswerNextFileDialog("SaveDataDialog", QString::fromStdString(ScratchPath(c.typed)), c.filter);
    window->SaveBtnClick();
    const std::string written = ScratchPath(c.written);
    ASSERT_TRUE(FileExists(written)) << c.typed << " with filter " << c.filter;
    EXPECT_EQ(DetectCaptureFileKind(written), c.kind) << c.written;
    // Each case removes its file so the scratch directory keeps no leftovers.
    std::remove(written.c_str());
  }
  // The last click only inspects the real dialog's filter list and rejects it, so nothing is
  // saved.
  OnNextModalDialog("SaveDataDialog", [](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(),
              QStringList({"pcapng (*.pcapng)", "pcap (*.pcap)", "Capture data file (*.zvd)"}));
    dialog->reject();
  });
  window->SaveBtnClick();
}

// Only captured packets that were never saved are asked about: a window of a file, and a
// live window once saved, close without a question.
TEST_F(CaptureFileWindowTest, SavedOrOpenedPacketsCloseWithoutAQuestion) {
  const std::string original = ScratchPath("opened.zvd");
  ASSERT_EQ(SaveCaptureData(original, packets_), PS_SUCCESS);
  TZVDataAnalystForm* opened = OpenFile(original);
  EXPECT_FALSE(opened->HasUnsavedPackets());
  // close() returning true means no question held the window open.
  EXPECT_TRUE(opened->parentWidget()->close());

  TZVDataAnalystForm* live = OpenWindow();
  // Packets delivered during a live capture count as unsaved until a save.
  ASSERT_TRUE(live->StartLiveCapture());
  Deliver(live, {ProbeFrame(kPlainType, 60), ProbeFrame(kPlainType, 61)});
  live->StopLiveCapture();
  EXPECT_TRUE(live->HasUnsavedPackets());
  AnswerNextFileDialog("SaveDataDialog", QString::fromStdString(ScratchPath("live.pcapng")));
  live->SaveBtnClick();
  EXPECT_FALSE(live->HasUnsavedPackets());
  EXPECT_TRUE(live->parentWidget()->close());
}

// A closed window gives back every packet record it held: listed, shown in the packet
// view, or counted on the statistics pages.
TEST_F(CaptureFileWindowTest, ClosingTheWindowReleasesEveryPacketItHeld) {
  const std::string path = ScratchPath("five.zvd");
  ASSERT_EQ(SaveCaptureData(path, packets_), PS_SUCCESS);
  // The snapshot is taken after packets_ exist, so only what the window adds is measured.
  const PacketsInUse before = PsPacketsInUse();
  TZVDataAnalystForm* window = OpenFile(path);
  auto* grid = Find<QTableView>(window, "DataStringGrid");
  // Selecting a row also puts that packet into the packet view, which must be released as well.
  grid->selectRow(2);
  ProcessEvents();
  // The window holds five records of its own, separate from packets_.
  EXPECT_EQ(PsPacketsInUse().packets, before.packets + 5);
  EXPECT_GT(PsPacketsInUse().bytes, before.bytes);
  ASSERT_TRUE(window->parentWidget()->close());
  ProcessEvents();
  EXPECT_EQ(PsPacketsInUse().packets, before.packets);
  EXPECT_EQ(PsPacketsInUse().bytes, before.bytes);
  // Closing returns the window's whole memory charge to the shell.
  EXPECT_EQ(shell_.Memory().Used, 0u);
}

// The keyboard may reach the list before its first packet (a window opened for a file
// takes it at once): the empty list's placeholder row must not become current, or the
// first packet, once it fills that row, could not be chosen by a click.
TEST_F(CaptureFileWindowTest, AListFocusedWhileEmptyShowsTheFirstPacketClicked) {
  TZVDataAnalystForm* window = OpenWindow();
  auto* grid = window->findChild<QTableView*>("DataStringGrid");
  ASSERT_NE(grid, nullptr);
  window->window()->activateWindow();
  grid->setFocus();
  ProcessEvents();
  // Focus alone must not make the empty list's placeholder row current.
  EXPECT_FALSE(grid->currentIndex().isValid()) << "the placeholder row is not current";
  Deliver(window, {ProbeFrame(kPlainType, 60), ProbeFrame(kPlainType, 60)});
  // Clicks the centre of row 0, column 1.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
  ProcessEvents();
  EXPECT_EQ(window->SelectedPacket(), 0);
}

TEST_F(CaptureFileWindowTest, SavingAnEmptyWindowCreatesNothingAndSaysNothing) {
  MessageRecorder messages;
  TZVDataAnalystForm* window = OpenWindow();
  // Even with the dialog answered, an empty window writes no file and shows no message.
  AnswerNextFileDialog("SaveDataDialog", QString::fromStdString(ScratchPath("empty.zvd")));
  window->SaveBtnClick();
  EXPECT_FALSE(FileExists(ScratchPath("empty.zvd")));
  EXPECT_TRUE(messages.Messages().empty());
}

// A save or an export that cannot write its file says so, naming the file and the reason.
TEST_F(CaptureFileWindowTest, AWriteThatFailsSaysWhichFileAndWhy) {
  MessageRecorder messages;
  TZVDataAnalystForm* window = OpenWindow();
  Deliver(window, {ProbeFrame(kPlainType, 60)});
  // Passes when the last message has the caption "ERROR", starts with the message and a blank
  // line, and ends with the path and the system's reason; on failure the actual text is printed.
  // rfind with position 0 serves as a starts-with test.
  auto lastErrorReads = [&](const std::string& message, const std::string& fileAndReason) {
    if (messages.Messages().empty()) return testing::AssertionFailure() << "no message";
    const std::string& text = messages.Messages().back().text;
    if (messages.Messages().back().caption == "ERROR" && text.rfind(message + "\n\n", 0) == 0 &&
        text.ends_with(fileAndReason)) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << text;
  };
  // The directory does not exist in the scratch area, so creating the file fails.
  AnswerNextFileDialog("SaveDataDialog", QString::fromStdString(ScratchPath("no-such-directory/x.zvd")));
  window->SaveBtnClick();
  EXPECT_TRUE(lastErrorReads("Can not create output file!", "no-such-directory/x.zvd: No such file or directory"));

  // Filter 1 of the export dialog is CSV.
  AnswerNextFileDialog("ExportDialog", QString::fromStdString(ScratchPath("no-such-directory/x.csv")), 1);
  QTest::mouseClick(Find<QToolButton>(window, "ExportBtn"), Qt::LeftButton);
  EXPECT_TRUE(lastErrorReads("Fail to export packets!", "no-such-directory/x.csv: No such file or directory"));
}

TEST_F(CaptureFileWindowTest, ExportWritesCsvOrTextAsTheChosenFilterSays) {
  const std::string path = ScratchPath("five.zvd");
  ASSERT_EQ(SaveCaptureData(path, packets_), PS_SUCCESS);
  TZVDataAnalystForm* window = OpenFile(path);

  AnswerNextFileDialog("ExportDialog", QString::fromStdString(ScratchPath("packets.csv")), 1);
  QTest::mouseClick(Find<QToolButton>(window, "ExportBtn"), Qt::LeftButton);
  const std::string csv = ReadText(ScratchPath("packets.csv"));
  EXPECT_EQ(csv.rfind("No,Source Address,Destination Address,Length,Summary,Protocol,Time\r\n", 0), 0u);
  // CSV numbers packets from 0, unlike the grid's Id column; packet 0 has seed 0, so its source
  // ends in 01:00 and its destination in 00:00.
  EXPECT_NE(csv.find("0,\"02:00:00:00:01:00\",\"02:00:00:00:00:00\",60,\"Probe type 0x0800\",\"ETHERNET\","
                     "\"2024-05-06 07:08:09.123\"\r\n"),
            std::string::npos);
  // One header line plus five packet lines, each ended by CRLF.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 6);

  // Filter 2 is text: one banner per packet, numbered from 0, followed by field lines such as "
  // Type High".
  AnswerNextFileDialog("ExportDialog", QString::fromStdString(ScratchPath("packets.txt")), 2);
  window->ExportBtnClick();
  const std::string text = ReadText(ScratchPath("packets.txt"));
  EXPECT_EQ(text.rfind("========================= Packet 0 =========================\r\n", 0), 0u);
  EXPECT_NE(text.find("Packet 4 ="), std::string::npos);
  EXPECT_NE(text.find("   Type High\r\n"), std::string::npos);
}

TEST_F(CaptureFileWindowTest, ANameWithoutExtensionTakesTheChosenFiltersExtension) {
  const std::string path = ScratchPath("five.zvd");
  ASSERT_EQ(SaveCaptureData(path, packets_), PS_SUCCESS);
  TZVDataAnalystForm* window = OpenFile(path);

  AnswerNextFileDialog("ExportDialog", QString::fromStdString(ScratchPath("listing")), 1);
  window->ExportBtnClick();
  EXPECT_EQ(ReadText(ScratchPath("listing.csv")).rfind("No,Source Address,", 0), 0u);
  // Only the chosen filter's extension is added; no text file appears beside the CSV.
  EXPECT_FALSE(FileExists(ScratchPath("listing.txt")));

  AnswerNextFileDialog("ExportDialog", QString::fromStdString(ScratchPath("notes")), 2);
  window->ExportBtnClick();
  EXPECT_EQ(ReadText(ScratchPath("notes.txt")).rfind("========================= Packet 0 ", 0), 0u);
}

}  // namespace
}  // namespace zv::test
