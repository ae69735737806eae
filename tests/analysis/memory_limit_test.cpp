// The memory limit: listed packets count against it, reaching it pauses the window (which
// then stops listing), resuming lists at most one more packet before it pauses again, and
// a window gives back exactly what it counted when it goes.
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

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
