// The memory limit: listed packets count against it, reaching it pauses the window (which
// then stops listing, and says so in a bar with the counts and the memory button),
// resuming lists at most one more packet before it pauses again, a file whose frames
// would pass it offers to raise it first, and a window gives back exactly what it
// counted when it goes.
#include <QAbstractButton>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "engine/files/pcap_file_writer.h"
#include "engine/packets/packet_list.h"
#include "tests/support/test_files.h"

#include "analysis/packet_list_model.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"

namespace zv::test {
namespace {

class MemoryLimitTest : public AnalysisWindowTest {
 protected:
  std::vector<std::vector<uint8_t>> Frames(size_t count, size_t length) {
    return std::vector<std::vector<uint8_t>>(count, ProbeFrame(kPlainType, length));
  }
  size_t Listed(TZVDataAnalystForm* window) { return window->Packets().Packets().size(); }
  void Close(TZVDataAnalystForm* window) {
    window->parentWidget()->close();
    ProcessEvents();
  }
};

TEST_F(MemoryLimitTest, ReachingTheLimitPausesTheWindowWhichThenStopsListing) {
  struct Case { DWORD limit; size_t frameLength; size_t listed; };
  // Checked before each packet: the last packet kept may pass the limit.
  for (Case c : {Case{1000, 100, 10}, Case{1000, 150, 7}, Case{60, 60, 1}}) {
    shell_.Memory() = MemoryAccount{0, c.limit};
    TZVDataAnalystForm* window = OpenWindow();
    Deliver(window, Frames(25, c.frameLength));
    EXPECT_EQ(Listed(window), c.listed) << c.limit << "/" << c.frameLength;
    EXPECT_TRUE(window->IsPaused());
    EXPECT_EQ(shell_.Memory().Used, c.listed * c.frameLength);
    Deliver(window, Frames(5, c.frameLength));
    EXPECT_EQ(Listed(window), c.listed);
    Close(window);
    EXPECT_EQ(shell_.Memory().Used, 0u);
  }
}

// Paused by the limit, a window says so across its top, with the memory in use and the
// packets listed and not listed, and the status bar says "paused"; the bar's button opens
// the memory dialog, and a limit raised past the use resumes the window.
TEST_F(MemoryLimitTest, APauseByTheLimitShowsABarWithTheCountsAndTheMemoryButton) {
  shell_.Memory() = MemoryAccount{0, 10240};
  TZVDataAnalystForm* window = OpenWindow();
  auto* bar = Find<QFrame>(window, "MemoryLimitBar");
  EXPECT_FALSE(bar->isVisibleTo(window));
  Deliver(window, Frames(25, 1024));
  ASSERT_EQ(Listed(window), 10u);
  EXPECT_TRUE(bar->isVisibleTo(window));
  EXPECT_EQ(Find<QLabel>(window, "MemoryLimitText")->text(),
            "Paused: the memory limit is reached (10 of 10 KB in use by all windows); 10 packets listed, 15 not listed.");
  EXPECT_TRUE(shell_.shownPaused);

  shell_.limitFromDialog = 1024 * 1024;
  QTest::mouseClick(Find<QPushButton>(window, "MemoryLimitButton"), Qt::LeftButton);
  EXPECT_EQ(shell_.memoryDialogs, 1);
  EXPECT_FALSE(window->IsPaused());
  EXPECT_FALSE(bar->isVisibleTo(window));
  EXPECT_FALSE(shell_.shownPaused);
  Deliver(window, Frames(3, 1024));
  EXPECT_EQ(Listed(window), 13u);

  window->PauseBtnClick();
  Deliver(window, Frames(1, 1024));
  EXPECT_FALSE(bar->isVisibleTo(window)) << "a pause by the user is no pause by the limit";
  EXPECT_TRUE(shell_.shownPaused);
}

// Before a file whose frames could pass the limit is loaded: Raise the limit to what the
// file needs, Load what fits (pausing at the limit), or Cancel (the window goes).
TEST_F(MemoryLimitTest, AFileThatWouldPassTheLimitOffersToRaiseItFirst) {
  PacketList packets;
  for (int i = 0; i < 20; ++i) packets.push_back(MakePacket(ProbeFrame(kPlainType, 1000)));
  const std::string path = ScratchPath("twenty.pcap");
  ASSERT_EQ(SavePcapFile(path, packets), PS_SUCCESS);
  ReleasePacketList(packets);
  struct Case {
    const char* button;
    size_t listed;
    bool paused;
  };
  for (Case c : {Case{"RaiseLimitButton", 20, false}, Case{"LoadWhatFitsButton", 11, true}}) {
    shell_.Memory() = MemoryAccount{0, 10240};
    const std::string button = c.button;
    OnNextModalDialog("MemoryLimitQuery", [button](QWidget* dialog) {
      Find<QPushButton>(dialog, button.c_str())->click();
    });
    TZVDataAnalystForm* window = OpenWindow();
    window->OpenDataFile(path);
    RunIntake(window);
    EXPECT_EQ(Listed(window), c.listed) << c.button;
    EXPECT_EQ(window->IsPaused(), c.paused) << c.button;
    if (!c.paused) {
      EXPECT_GE(shell_.Memory().Limit, 20u * 1000u) << "raised to what the file needs";
    }
    Close(window);
  }
  shell_.Memory() = MemoryAccount{0, 10240};
  OnNextModalDialog("MemoryLimitQuery", [](QWidget* dialog) {
    qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Cancel)->click();
  });
  QPointer<TZVDataAnalystForm> cancelled = OpenWindow();
  cancelled->OpenDataFile(path);
  ProcessEvents(50);
  EXPECT_TRUE(cancelled.isNull()) << "the window of a cancelled file goes";
  EXPECT_EQ(shell_.Memory().Limit, 10240u);
}

TEST_F(MemoryLimitTest, ResumingListsAtMostOneMorePacketBeforePausingAgain) {
  shell_.Memory() = MemoryAccount{0, 500};
  TZVDataAnalystForm* window = OpenWindow();
  ASSERT_TRUE(window->StartLiveCapture());
  auto* pause = Find<QToolButton>(window, "PauseBtn");
  ASSERT_TRUE(pause->isEnabled());
  Deliver(window, Frames(10, 100));
  ASSERT_TRUE(window->IsPaused());
  const size_t listed = Listed(window);
  for (int round = 0; round < 3; ++round) {
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_FALSE(window->IsPaused());
    Deliver(window, Frames(4, 100));
    EXPECT_LE(Listed(window), listed + 1);
    EXPECT_TRUE(window->IsPaused());
  }
  window->StopLiveCapture();
}

TEST_F(MemoryLimitTest, APausedWindowListsNothingAndCountsNothing) {
  TZVDataAnalystForm* window = OpenWindow();
  ASSERT_TRUE(window->StartLiveCapture());
  Deliver(window, Frames(2, 80));
  window->PauseBtnClick();
  Deliver(window, Frames(3, 80));
  EXPECT_EQ(Listed(window), 2u);
  EXPECT_EQ(shell_.Memory().Used, 160u);
  window->PauseBtnClick();
  Deliver(window, Frames(1, 80));
  EXPECT_EQ(Listed(window), 3u);
  EXPECT_EQ(shell_.Memory().Used, 240u);
  window->StopLiveCapture();
}

TEST_F(MemoryLimitTest, ClosingAWindowGivesBackExactlyItsBytesAndNeverGoesBelowZero) {
  TZVDataAnalystForm* first = OpenWindow();
  TZVDataAnalystForm* second = OpenWindow();
  Deliver(first, {ProbeFrame(kPlainType, 61), ProbeFrame(kPlainType, 1500), ProbeFrame(kPlainType, 10)});
  Deliver(second, {ProbeFrame(kPlainType, 77), ProbeFrame(kPlainType, 64)});
  ASSERT_EQ(shell_.Memory().Used, 61u + 1500u + 10u + 77u + 64u);  // the 10-byte runt is listed too

  const int refreshes = shell_.memoryRefreshes;
  Close(first);
  EXPECT_EQ(shell_.Memory().Used, 77u + 64u);
  EXPECT_GT(shell_.memoryRefreshes, refreshes);

  shell_.Memory().Used = 100;  // less than the second window holds
  Close(second);
  EXPECT_EQ(shell_.Memory().Used, 0u);
}

TEST_F(MemoryLimitTest, MemoryUseCountsPastFourGibibytes) {
  MemoryAccount account{0xFFFFFF00ULL, 0xFFFFFC00};
  EXPECT_TRUE(account.LimitReached());
  account.Add(0x200);
  EXPECT_EQ(account.Used, 0x100000100ULL);
  account.GiveBack(0x100000000ULL);
  EXPECT_EQ(account.Used, 0x100u);
  account.GiveBack(0x1000);
  EXPECT_EQ(account.Used, 0u);
}

TEST_F(MemoryLimitTest, DestroyingALiveWindowEndsItsCaptureWithTheMainWindow) {
  TZVDataAnalystForm* live = OpenWindow();
  TZVDataAnalystForm* loaded = OpenWindow();
  ASSERT_TRUE(live->StartLiveCapture());
  Close(loaded);
  EXPECT_TRUE(shell_.destroyedCaptureWindows.empty());
  Close(live);
  ASSERT_EQ(shell_.destroyedCaptureWindows.size(), 1u);
  EXPECT_EQ(shell_.destroyedCaptureWindows[0], live);
}

}  // namespace
}  // namespace zv::test
