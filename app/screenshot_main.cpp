// zelvoran-screenshot OUTPUT.png [STATISTICS.png]: starts the program as a user would
// (every adapter ticked in the adapter dialog), starts a capture, waits for the delivered
// frames, selects a packet and one of its fields, and saves a picture of the main window;
// with a second name, also one with the analysis window on its "Protocol Statistics" tab.
// Meant for the emulated driver (ZELVORAN_DRIVER) and a settings store of its own
// (ZELVORAN_REGISTRY).
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

#include "analysis/packet_list_model.h"
#include "app/zelvoran_main_form.h"
#include "engine/core/engine_state.h"
#include "engine/core/settings_keys.h"
#include "engine/core/status.h"
#include "engine/startup/engine_startup.h"
#include "platform/settings_store.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kWaitMs = 5000;
constexpr int kProtocolStatisticsTab = 2;

// A window of the picture's size rather than a maximised one.
void StoreWindowPlacement() {
  zv::settings::CreateKey(kZelvoranSettingsKey);
  const std::pair<const char*, uint32_t> values[] = {
      {"IsAppMax", 0}, {"AppWnd_Left", 0}, {"AppWnd_Top", 0}, {"AppWnd_Width", kWidth}, {"AppWnd_Height", kHeight},
      {"IsPktWndMax", 1}, {"PktViewMode", 0}};
  for (const auto& [name, value] : values) zv::settings::WriteDword(kZelvoranSettingsKey, name, value);
}

// Ticks every adapter of the adapter dialog once it shows, and presses OK.
void AnswerAdapterDialog() {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || dialog->objectName() != "TZVSelectAdapterForm") return;
    poll->deleteLater();
    poll->stop();
    auto* list = dialog->findChild<QTreeWidget*>("ZVAdapterListView");
    for (int row = 0; row < list->topLevelItemCount(); ++row) list->topLevelItem(row)->setCheckState(0, Qt::Checked);
    dialog->findChild<QAbstractButton*>("OkBitBtn")->click();
  });
  poll->start(20);
}

void WaitFor(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < kWaitMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The packet with the most decoded layers among the first rows, and its deepest field.
void ShowInterestingPacket(TZVDataAnalystForm* window) {
  auto* grid = window->findChild<QTableView*>("DataStringGrid");
  auto* tree = window->findChild<QTreeWidget*>("DataTreeView");
  int bestRow = 0, bestLayers = -1;
  for (int row = 0; row < grid->model()->rowCount(); ++row) {
    grid->selectRow(row);
    if (tree->topLevelItemCount() > bestLayers) {
      bestRow = row;
      bestLayers = tree->topLevelItemCount();
    }
  }
  grid->selectRow(bestRow);
  QTreeWidgetItem* last = tree->topLevelItem(tree->topLevelItemCount() - 1);
  if (last == nullptr) return;
  last->setExpanded(true);
  tree->setCurrentItem(last->childCount() > 0 ? last->child(0) : last);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: zelvoran-screenshot OUTPUT.png [STATISTICS.png]\n");
    return 2;
  }
  QApplication application(argc, argv);
  SetMessageHook([](MessageKind, const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return true;
  });
  StoreWindowPlacement();
  AnswerAdapterDialog();
  int result = 1;
  {
    TZelvoranMainForm form;
    if (form.StartedUp()) {
      form.show();
      QApplication::processEvents();
      form.CaptureStartClick();
      TZVDataAnalystForm* window = form.CaptureWindow();
      WaitFor([&] { return window->Packets().Packets().size() >= 12; });
      ShowInterestingPacket(window);
      WaitFor([] { return false; });  // let the status bar and views settle
      result = form.grab().save(argv[1]) ? 0 : 1;
      if (argc == 3 && result == 0) {
        window->findChild<QTabBar*>("TabSet1")->setCurrentIndex(kProtocolStatisticsTab);
        WaitFor([] { return false; });
        result = form.grab().save(argv[2]) ? 0 : 1;
      }
      form.CaptureStopClick();
    }
  }
  PsFinalize();
  return result;
}
