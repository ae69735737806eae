/*
 * Runs the main window's life cycle. The constructor builds the MDI area, the status bar, the
 * menus, the tool bar and the packet timer, then calls FormCreate. FormCreate starts the engine;
 * only if that works does it read the layout, adapters, decoders, profiles and memory limit, start
 * the connection listener and the 200 ms timer, and mark the window started. FormDestroy, run from
 * the destructor, undoes this in reverse only when start-up finished. closeEvent asks each
 * analysis window before it stores any settings, and the ShellServices overrides drive the status
 * bar panels and the memory limit.
 */
#include "app/zelvoran_main_form.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "analysis/zv_data_analyst_form.h"
#include "app/main_status_bar.h"
#include "engine/core/engine_state.h"
#include "engine/core/number_format.h"
#include "engine/core/status.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/packets/memory_limit.h"
#include "widgets/window_layout.h"

namespace {

constexpr int kDesignedWidth = 775;
constexpr int kDesignedHeight = 574;
constexpr int kPacketTimerMs = 200;

// Divides by 1024 and rounds down: 1,536,100 bytes shows as 1500 KiB, grouped by
// FormatGroupedNumber.
QString KiBText(uint64_t bytes) { return QString::fromStdString(FormatGroupedNumber(bytes / 1024)); }

}  // namespace

TZelvoranMainForm::TZelvoranMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("TZelvoranMainForm");
  setWindowTitle("Zelvoran");
  resize(kDesignedWidth, kDesignedHeight);
  // Centres the window on its screen's available area before any stored placement is applied.
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());

  mdiArea_ = new QMdiArea(this);
  mdiArea_->setObjectName("ZVMdiArea");
  mdiArea_->setBackground(palette().color(QPalette::ToolTipBase));
  setCentralWidget(mdiArea_);
  statusBar_ = new TMainStatusBar(this);
  setStatusBar(statusBar_);
  connect(statusBar_->memorySettingButton(), &QToolButton::clicked, this, &TZelvoranMainForm::MemorySettingBtnClick);
  CreateMenus();
  CreateCoolBar();
  PktTimer = new QTimer(this);
  PktTimer->setObjectName("PktTimer");
  connect(PktTimer, &QTimer::timeout, this, &TZelvoranMainForm::PktTimerTimer);

  // Set before FormCreate, so the limit has a value even when StartEngine fails and the stored
  // limit is never read.
  memory_.Limit = kDefaultMemoryLimit;
  FormCreate();
}

TZelvoranMainForm::~TZelvoranMainForm() { FormDestroy(); }

void TZelvoranMainForm::FormCreate() {
  // Registered before anything else, and cleared again in FormDestroy whether or not start-up
  // finished.
  SetMainWindowServices(this);
  // On failure startedUp_ stays false, so StartedUp reports false and FormDestroy skips every
  // shut-down step.
  if (!StartEngine()) return;
  ReadWindowSettings(WindowLayout());
  EnumerateAdapters();
  CaptureSelectAdapterClick();
  PsLoadProtocolAnalysts();
  LoadProfiles();
  PsReadMaxMemoryUsage(&memory_.Limit);
  memory_.Used = 0;
  RefreshMemoryText();
  RefreshProfileBox();
  StartConnectionListener();
  PktTimer->start(kPacketTimerMs);
  // A zero-delay timer runs after the constructor has returned and the caller has shown the
  // window, so the stored maximise or geometry is applied to a visible window.
  QTimer::singleShot(0, this, &TZelvoranMainForm::ApplyWindowPlacement);
  startedUp_ = true;
}

void TZelvoranMainForm::FormDestroy() {
  // Engine, listener and settings are shut down only if FormCreate got all the way through.
  if (startedUp_) {
    CaptureStopClick();
    StopConnectionListener();
    StopEngineCapture();
    WriteWindowSettings(WindowLayout());
    PsWriteMaxMemoryUsage(memory_.Limit);
  }
  // The analysis windows are destroyed after this window's own part; from here on they
  // no longer reach it.
  SetMainWindowServices(nullptr);
}

void TZelvoranMainForm::RefreshMemoryText() {
  statusBar_->setMemoryText(QString("Memory(KB): %1/%2").arg(KiBText(memory_.Used), KiBText(memory_.Limit)));
}

void TZelvoranMainForm::ShowPacketCount(int count) { statusBar_->setPacketCountText(QString::number(count)); }

void TZelvoranMainForm::ShowDroppedFrames(const CaptureDropCounts& drops) {
  // Zero drops in total hide the panel. For example, 5 by kernel, 0 by interface and 2 by engine
  // shows "Dropped: 5 by kernel, 2 by Zelvoran".
  if (drops.Total() == 0) {
    statusBar_->setDroppedFramesText(QString());
    return;
  }
  QString text = QString("Dropped: %1 by kernel").arg(drops.kernel);
  if (drops.interface != 0) text += QString(", %1 by interface").arg(drops.interface);
  text += QString(", %1 by Zelvoran").arg(drops.engine);
  statusBar_->setDroppedFramesText(text);
}

void TZelvoranMainForm::ShowPaused(bool paused) { statusBar_->setPausedText(paused ? "paused" : QString()); }

void TZelvoranMainForm::SetMemoryLimit(uint64_t bytes) {
  // Computed in 64 bits so the KiB-to-bytes multiplication cannot wrap.
  const uint64_t largest = uint64_t{kLargestMemoryLimitKiB} * 1024;
  // Any request is pulled into range: a value below the smallest limit becomes that limit. The
  // result is then stored as a DWORD.
  memory_.Limit = static_cast<DWORD>(std::clamp<uint64_t>(bytes, kSmallestMemoryLimit, largest));
  PsWriteMaxMemoryUsage(memory_.Limit);
  RefreshMemoryText();
}

void TZelvoranMainForm::CaptureWindowDestroyed(TZVDataAnalystForm* window) {
  // Only the live capture window counts; closing any other analysis window changes nothing here.
  if (window != captureWindow_) return;
  captureWindow_ = nullptr;
  capturing_ = false;
  // Called with capturing_ already false and the capture window cleared.
  CaptureMenuClick();
}

// Runs every 200 ms: it dispatches queued connection packets, refreshes the drop counts and
// redraws the memory text.
void TZelvoranMainForm::PktTimerTimer() {
  DispatchQueuedConnectionPackets();
  RefreshConnectionDrops();
  RefreshMemoryText();
}

void TZelvoranMainForm::ApplyWindowPlacement() {
  const ZV_WINDOW_LAYOUT& layout = WindowLayout();
  // A stored maximise wins over any stored geometry.
  if (layout.IsAppMax == 1) {
    showMaximized();
    return;
  }
  showNormal();
  // A width and height of 0 mean no size was stored, so the window keeps its current geometry.
  if (layout.AppWnd_Width != 0 || layout.AppWnd_Height != 0) {
    setGeometry(static_cast<int>(layout.AppWnd_Left), static_cast<int>(layout.AppWnd_Top),
                static_cast<int>(layout.AppWnd_Width), static_cast<int>(layout.AppWnd_Height));
  }
}

void TZelvoranMainForm::StoreWindowPlacement() {
  ZV_WINDOW_LAYOUT& layout = WindowLayout();
  // When the window is maximised only the flag is written, and the previous normal geometry in the
  // layout stays as it was.
  if (isMaximized()) {
    layout.IsAppMax = 1;
    return;
  }
  layout.IsAppMax = 0;
  const QRect frame = geometry();
  layout.AppWnd_Left = static_cast<DWORD>(frame.left());
  layout.AppWnd_Top = static_cast<DWORD>(frame.top());
  layout.AppWnd_Width = static_cast<DWORD>(frame.width());
  layout.AppWnd_Height = static_cast<DWORD>(frame.height());
}

void TZelvoranMainForm::closeEvent(QCloseEvent* event) {
  // One analysis window that refuses to close cancels the whole close, before anything is stored.
  for (QMdiSubWindow* child : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
    auto* window = qobject_cast<TZVDataAnalystForm*>(child->widget());
    if (window != nullptr && !window->ConfirmCloseWithUnsavedPackets()) {
      event->ignore();
      return;
    }
  }
  StoreWindowPlacement();
  // While capturing, only the capture window stores its settings. Otherwise each analysis window
  // stores its own, in creation order.
  if (capturing_ && captureWindow_) {
    captureWindow_->StoreWindowSettings();
  } else {
    for (QMdiSubWindow* child : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
      if (auto* window = qobject_cast<TZVDataAnalystForm*>(child->widget())) window->StoreWindowSettings();
    }
  }
  event->accept();
}

// close() goes through closeEvent, so an analysis window can still refuse the exit.
void TZelvoranMainForm::ZVExitClick() { close(); }
