// Capture from the main window: the adapter dialog at start-up, Start opening an analysis
// window that lists what the adapters deliver (as zvcli lists it), Stop leaving it open,
// Start again opening a new one, and the refusals and messages on the way.
#include <QAbstractButton>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include "analysis/packet_list_model.h"
#include "engine/capture/adapter_enumeration.h"
#include "engine/capture/capture_control.h"
#include "engine/files/capture_data_file.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

using Column = PacketListModel::Column;

class CaptureControlTest : public MainWindowTest {
 protected:
  // This presses Start and then polls until the new capture window lists at least the expected
  // number of packets. It returns null, after a recorded failure, if no window opened.
  TZVDataAnalystForm* StartCapture(size_t expectedPackets) {
    Press("CaptureToolButton");
    TZVDataAnalystForm* window = form_->CaptureWindow();
    EXPECT_NE(window, nullptr);
    if (window == nullptr) return nullptr;
    // The failure message gives how many packets were listed, so a stalled capture shows how far
    // it got.
    EXPECT_TRUE(WaitFor([&] { return window->Packets().Packets().size() >= expectedPackets; }))
        << "listed " << window->Packets().Packets().size() << " of " << expectedPackets;
    return window;
  }
  std::vector<TZVDataAnalystForm*> AnalysisWindows() {
    std::vector<TZVDataAnalystForm*> windows;
    // Windows are kept in creation order, and sub-windows holding anything other than an analysis
    // window are skipped.
    for (QMdiSubWindow* child : form_->mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
      if (auto* window = qobject_cast<TZVDataAnalystForm*>(child->widget())) windows.push_back(window);
    }
    return windows;
  }
};

TEST_F(CaptureControlTest, StartUpShowsTheAdapterDialogWithEveryAdapterUnticked) {
  QStringList captions, devices;
  // The value starts at -1 so that, if the dialog never appears, the check that expects 0 fails.
  int ticked = -1;
  StartProgram([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Select Adapter");
    auto* list = dialog->findChild<QTreeWidget*>("ZVAdapterListView");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem()->text(0), "Adapter Name");
    EXPECT_EQ(list->headerItem()->text(1), "Device Name");
    ticked = 0;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
      captions << list->topLevelItem(row)->text(0);
      devices << list->topLevelItem(row)->text(1);
      if (list->topLevelItem(row)->checkState(0) == Qt::Checked) ++ticked;
    }
    // Only row 1 (emu1) is ticked, so the checks below can tell the chosen set apart from the
    // start-up default of row 0.
    TickAdapters({1})(dialog);
  });
  EXPECT_EQ(captions, QStringList({"Emulated Adapter Zero", "Emulated Adapter One"}));
  EXPECT_EQ(devices, QStringList({"emu0", "emu1"}));
  EXPECT_EQ(ticked, 0);
  ASSERT_EQ(SelectedAdapters().size(), 1u);
  EXPECT_STREQ(SelectedAdapters()[0].AdapterDeviceName, "emu1");
  // Capture is already running after start-up on the chosen adapter, before any Start press.
  EXPECT_EQ(PsIsCapturing(), PS_CAPTURE_RUNNING);
  EXPECT_EQ(form_->windowTitle(), "Zelvoran");
}

TEST_F(CaptureControlTest, StartListsTheDeliveredFramesAsZvcliListsThem) {
  StartProgram();
  TZVDataAnalystForm* window = StartCapture(AdapterZeroFrames().size());
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->Packets().Packets().size(), AdapterZeroFrames().size());
  QTableView* grid = GridOf(window);
  grid->viewport()->grab();  // every row is in view: all are summarised

  const std::string path = ScratchPath("listed.zvd");
  ASSERT_EQ(SaveCaptureData(path, window->Packets().Packets()), PS_SUCCESS);
  QProcess zvcli;
  zvcli.start(ZV_ZVCLI_PATH, {"list", QString::fromStdString(path), "--csv"});
  ASSERT_TRUE(zvcli.waitForFinished(30000));
  QStringList lines = QString::fromUtf8(zvcli.readAllStandardOutput()).split("\n", Qt::SkipEmptyParts);
  // The first CSV line is a header, hence the +1 here and the row + 1 below.
  ASSERT_EQ(lines.size(), static_cast<qsizetype>(AdapterZeroFrames().size()) + 1) << lines.join("\n").toStdString();

  const QRegularExpression time("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}$");
  for (int row = 0; row < static_cast<int>(AdapterZeroFrames().size()); ++row) {
    QStringList cells = lines[row + 1].split(',');
    ASSERT_EQ(cells.size(), Column::ColumnCount) << lines[row + 1].toStdString();
    // The quotes are stripped so that quoted CSV cells compare equal to the grid's plain text.
    for (QString& cell : cells) cell.remove('"');
    // The Id column numbers rows from 1, so row 0 shows "1".
    EXPECT_EQ(grid->model()->index(row, Column::IdColumn).data().toString(), QString::number(row + 1));
    for (int column = 0; column < Column::ColumnCount; ++column) {
      EXPECT_EQ(grid->model()->index(row, column).data().toString(), cells[column]) << row << "/" << column;
    }
    // The time column must read as year-month-day hours:minutes:seconds.milliseconds, for example
    // 2000-01-31 12:00:00.000.
    EXPECT_TRUE(time.match(cells[Column::TimeColumn]).hasMatch()) << cells[Column::TimeColumn].toStdString();
    EXPECT_EQ(cells[Column::AdapterColumn], "Emulated Adapter Zero");
  }
  EXPECT_TRUE(Find<QLabel>(form_.get(), "DroppedFramesPanel")->isHidden()) << "the emulated adapter loses nothing";
}

TEST_F(CaptureControlTest, StopLeavesTheWindowOpenAndStartAgainOpensANewOne) {
  StartProgram();
  TZVDataAnalystForm* first = StartCapture(AdapterZeroFrames().size());
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(Find<QToolButton>(form_.get(), "CaptureToolButton")->isEnabled());
  EXPECT_TRUE(Find<QToolButton>(form_.get(), "CaptureStopToolButton")->isEnabled());

  Press("CaptureStopToolButton");
  EXPECT_FALSE(form_->Capturing());
  EXPECT_FALSE(first->IsLive());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->Packets().Packets().size(), AdapterZeroFrames().size());
  EXPECT_TRUE(Find<QToolButton>(form_.get(), "CaptureToolButton")->isEnabled());
  EXPECT_FALSE(Find<QToolButton>(form_.get(), "CaptureStopToolButton")->isEnabled());
  // Pause in the stopped window is disabled because that window is no longer live.
  EXPECT_FALSE(Find<QToolButton>(first, "PauseBtn")->isEnabled());

  Press("CaptureToolButton");
  TZVDataAnalystForm* second = form_->CaptureWindow();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_TRUE(second->IsLive());
  // The stopped window stays alongside the new one, in creation order.
  EXPECT_EQ(AnalysisWindows(), std::vector<TZVDataAnalystForm*>({first, second}));
}

TEST_F(CaptureControlTest, StartWhileCapturingIsRefused) {
  StartProgram();
  StartCapture(1);
  // The handler is called directly because the Start button is disabled while capturing, and Press
  // asserts that a button is enabled.
  form_->CaptureStartClick();
  EXPECT_TRUE(messages_.Contains("Error", "Network data capturing have already begun!"));
  EXPECT_EQ(AnalysisWindows().size(), 1u);
}

TEST_F(CaptureControlTest, TheCaptureMenuFollowsTheCaptureState) {
  StartProgram();
  auto* start = Find<QAction>(form_.get(), "CaptureStart");
  auto* stop = Find<QAction>(form_.get(), "CaptureStop");
  auto* stopView = Find<QAction>(form_.get(), "CaptureStopView");
  EXPECT_TRUE(start->isEnabled());
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_FALSE(stopView->isVisible());
  // Triggering the menu action must update the toolbar and the menu together. The stop-view action
  // stays hidden throughout.
  start->trigger();
  EXPECT_FALSE(start->isEnabled());
  EXPECT_TRUE(stop->isEnabled());
  EXPECT_FALSE(stopView->isVisible());
  EXPECT_FALSE(Find<QToolButton>(form_.get(), "CaptureStopViewToolButton")->isVisible());
  stop->trigger();
  EXPECT_TRUE(start->isEnabled());
  EXPECT_FALSE(stop->isEnabled());
}

// Captured packets that were never saved are not lost without a word: closing their
// window, or exiting, asks Save / Discard / Cancel; Cancel keeps the window, Save writes
// the file first.
TEST_F(CaptureControlTest, ClosingOrExitingWithUnsavedCapturedPacketsAsksFirst) {
  StartProgram();
  TZVDataAnalystForm* window = StartCapture(1);
  ASSERT_NE(window, nullptr);
  Press("CaptureStopToolButton");
  // Stopping does not save anything, so the stopped window still holds unsaved packets.
  ASSERT_TRUE(window->HasUnsavedPackets());
  auto answer = [](QMessageBox::StandardButton button) {
    return [button](QWidget* dialog) { qobject_cast<QMessageBox*>(dialog)->button(button)->click(); };
  };

  // Each armed handler answers only the next query, so every close that should ask gets its own.
  OnNextModalDialog("UnsavedPacketsQuery", answer(QMessageBox::Cancel));
  EXPECT_FALSE(window->parentWidget()->close());
  OnNextModalDialog("UnsavedPacketsQuery", answer(QMessageBox::Cancel));
  // Exiting asks the same query, and Cancel keeps the program open.
  EXPECT_FALSE(form_->close()) << "exiting asks too";
  ASSERT_EQ(AnalysisWindows().size(), 1u);

  const std::string path = ScratchPath("unsaved.pcapng");
  OnNextModalDialog("UnsavedPacketsQuery", answer(QMessageBox::Save));
  // Choosing Save brings up the save-data file dialog, which is answered with the scratch path.
  // The window closes only after the file is written.
  AnswerNextFileDialog("SaveDataDialog", QString::fromStdString(path));
  EXPECT_TRUE(window->parentWidget()->close());
  ProcessEvents();
  EXPECT_TRUE(FileExists(path));
  EXPECT_TRUE(AnalysisWindows().empty());
  EXPECT_TRUE(form_->close()) << "nothing unsaved: no question";
}

TEST_F(CaptureControlTest, ClosingTheLiveWindowEndsTheCapture) {
  StartProgram();
  TZVDataAnalystForm* window = StartCapture(1);
  ASSERT_NE(window, nullptr);
  // A live window also holds unsaved packets, so closing it asks the query too. Discard lets the
  // close go ahead.
  OnNextModalDialog("UnsavedPacketsQuery", [](QWidget* dialog) {
    qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Discard)->click();
  });
  window->parentWidget()->close();
  ProcessEvents();
  EXPECT_FALSE(form_->Capturing());
  EXPECT_EQ(form_->CaptureWindow(), nullptr);
  EXPECT_TRUE(Find<QToolButton>(form_.get(), "CaptureToolButton")->isEnabled());
  // Ending the capture gives back all the memory it used.
  EXPECT_EQ(form_->Memory().Used, 0u);
}

TEST_F(CaptureControlTest, SelectingAdaptersWhileCapturingStopsAndCapturesOnTheNewSet) {
  StartProgram();
  TZVDataAnalystForm* first = StartCapture(AdapterZeroFrames().size());
  ASSERT_NE(first, nullptr);
  // While capturing, choosing adapters again stops the capture. The dialog then ticks only row 1
  // (emu1) as the new set.
  OnNextModalDialog("TZVSelectAdapterForm", TickAdapters({1}));
  form_->CaptureSelectAdapterClick();
  EXPECT_FALSE(form_->Capturing());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->Packets().Packets().size(), AdapterZeroFrames().size());
  ASSERT_EQ(SelectedAdapters().size(), 1u);
  EXPECT_STREQ(SelectedAdapters()[0].AdapterDeviceName, "emu1");

  // Adapter one delivers a single frame, so the wait needs only that one.
  TZVDataAnalystForm* second = StartCapture(AdapterOneFrames().size());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GridOf(second)->model()->index(0, Column::AdapterColumn).data().toString(), "Emulated Adapter One");
  // Painting the first window's rows makes them summarised, so its adapter cell holds text.
  GridOf(first)->viewport()->grab();
  EXPECT_EQ(GridOf(first)->model()->index(0, Column::AdapterColumn).data().toString(), "Emulated Adapter Zero")
      << "packets keep their closed adapter";
}

TEST_F(CaptureControlTest, AnAdapterThatDoesNotOpenIsReportedAndTheOthersCapture) {
  // This third adapter follows emu0 and emu1, so it becomes row 2 in the dialog. Because it is
  // marked as needing binding, it is expected to fail to open.
  UseDriverFile("adapter emu2\n  description \"Unbound Adapter\"\n  needs-binding yes\n");
  // Rows 0 and 2 are ticked, so one adapter opens and one fails.
  StartProgram(TickAdapters({0, 2}));
  EXPECT_TRUE(messages_.Contains("ERROR", "An error was occured while Zelvoran was opening \"Unbound Adapter\"adapter!"));
  EXPECT_EQ(PsIsCapturing(), PS_CAPTURE_RUNNING);
  EXPECT_NE(StartCapture(AdapterZeroFrames().size()), nullptr);
}

TEST_F(CaptureControlTest, NoAdaptersWarnsAndEveryStartGivesAnEmptyWindow) {
  // With no default adapters and no extra text, the driver file lists no adapters at all.
  UseDriverFile(std::string(), false);
  // The dialog is still shown with an empty list and is closed with OK.
  StartProgram([](QWidget* dialog) { TickAdapters({})(dialog); });
  EXPECT_TRUE(messages_.Contains("Warning", "Warning: Not found network adapter on your system!\n"));
  Press("CaptureToolButton");
  ASSERT_NE(form_->CaptureWindow(), nullptr);
  // The wait gives any frames time to arrive, so the empty list is not just an early look.
  ProcessEvents(300);
  EXPECT_TRUE(form_->CaptureWindow()->Packets().Packets().empty());
}

}  // namespace
}  // namespace zv::test
