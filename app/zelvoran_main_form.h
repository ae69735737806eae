// The program's frame window: starts and stops the engine, lets the user choose the
// adapters, starts and stops live capture by creating analysis windows, opens capture
// files, shows the memory use and keeps the window layout in the settings store.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <deque>
#include <mutex>
#include <vector>

#include "analysis/zv_data_analyst_form.h"
#include "engine/capture/adapter_info.h"
#include "monitor/connection_analyst_form.h"
#include "monitor/process_form.h"
#include "widgets/shell_services.h"

class QAction;
class QComboBox;
class QMdiArea;
class QMenu;
class QTimer;
class QToolButton;
class TMainStatusBar;
class TPacketGeneratorForm;

class TZelvoranMainForm : public QMainWindow, public ShellServices {
  Q_OBJECT

 public:
  // Runs the program's start-up; see StartedUp.
  explicit TZelvoranMainForm(QWidget* parent = nullptr);
  // Runs the shut-down in the reverse order.
  ~TZelvoranMainForm() override;

  // False when the engine or the capture driver could not be started (the error has
  // been shown); the program then ends.
  bool StartedUp() const { return startedUp_; }

  QMdiArea* mdiArea() const { return mdiArea_; }
  // A capture file in a new analysis window, which comes to the front; remembered in
  // File > Open Recent.
  void OpenCaptureFile(const QString& path);
  // The command line's files: opened once the windows of start-up are up, so the last of
  // them is in front with the keyboard in its packet list.
  void OpenCaptureFilesAfterStartUp(const QStringList& paths);
  bool Capturing() const { return capturing_; }
  TZVDataAnalystForm* CaptureWindow() const { return captureWindow_; }
  // The packet generator window while it is open (at most one exists).
  TPacketGeneratorForm* PacketGeneratorWindow() const;

  // The connection monitor window while it is open (at most one exists).
  TZVProcessForm* ConnectionMonitorWindow() const { return processWindow_; }
  // The connection analyst windows, one per monitored application, in creation order.
  std::vector<TZVConnectionAnalystForm*> ConnectionWindows() const;
  // Connection packets waiting for the next PktTimerTimer.
  size_t QueuedConnectionPackets();
  // How long one PktTimerTimer may spend dispatching connection packets before it leaves
  // the rest to the next (kConnectionSliceMs unless changed).
  void SetConnectionDispatchSlice(qint64 milliseconds) { connectionSliceMs_ = milliseconds; }
  static constexpr qint64 kConnectionSliceMs = 1000;

  // The connection listener: runs on the connection monitor thread and only queues the
  // packet (taking a reference).
  static int OnConnectionPacket(void* userData, CAPTURE_CONNECTION_PACKET* packet);
  // Hands the packet to the connection analyst window of its application (compared
  // without regard to case), creating and showing it for the first packet.
  void DispatchConnectionPacket(CAPTURE_CONNECTION_PACKET* packet);
  // Forgets a connection analyst window that is being destroyed.
  void RemoveConnectionWindow(QObject* window);

  // The profile box: every profile's name in list order, the current one selected.
  void RefreshProfileBox();

  MemoryAccount& Memory() override { return memory_; }
  void RefreshMemoryText() override;
  void ShowPacketCount(int count) override;
  void ShowDroppedFrames(const CaptureDropCounts& drops) override;
  void ShowPaused(bool paused) override;
  void EditMemoryLimit() override { MemorySettingBtnClick(); }
  void SetMemoryLimit(uint64_t bytes) override;
  void CaptureWindowDestroyed(TZVDataAnalystForm* window) override;

 public slots:
  void Open1Click();
  void CaptureSelectAdapterClick();
  void ZVExitClick();
  void CaptureMenuClick();
  void CaptureStartClick();
  void CaptureStopClick();
  void CaptureStopViewClick();
  void Help1Click();
  void SubmitBUG1Click();
  void SomeAdvise1Click();
  void HomePage1Click();
  void About2Click();
  void AddressBook1Click();
  void PktGenMenuItemClick();
  void OptionsMenuItemClick();
  void OptListComboBoxSelect(int index);
  void MemorySettingBtnClick();
  void PktTimerTimer();
  void ApplyWindowPlacement();
  void ConnectionItemClick();
  void OpenRecentMenuShow();
  void WindowMenuShow();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Message 1124 opens the connection monitor window.
  void customEvent(QEvent* event) override;

 private:
  void FormCreate();
  void FormDestroy();
  bool StartEngine();
  void EnumerateAdapters();
  void LoadProfiles();
  void StopEngineCapture();
  void CreateMenus();
  void CreateCoolBar();
  void CreateWindowMenus(QMenu* file);
  void CreateViewMenu(QAction* before);
  static QString OpenAdapterNames();
  QAction* AddMenuItem(QMenu* menu, const char* name, const QString& caption, int image,
                       void (TZelvoranMainForm::*handler)());
  QToolButton* AddToolButton(const char* name, QAction* item, const QString& caption, int image);
  void StoreWindowPlacement();
  TZVDataAnalystForm* NewAnalysisWindow();
  void StartConnectionListener();
  void StopConnectionListener();
  // Dispatches queued connection packets for at most the dispatch slice.
  void DispatchQueuedConnectionPackets();
  // Shows the driver's counts of monitored traffic lost in every connection analyst window.
  void RefreshConnectionDrops();

  QMdiArea* mdiArea_ = nullptr;
  QMenu* OpenRecentMenu = nullptr;
  QMenu* WindowMenu = nullptr;
  TMainStatusBar* statusBar_ = nullptr;
  QComboBox* OptListComboBox = nullptr;
  QMenu* CaptureMenu = nullptr;
  QAction* OptionsMenuItem = nullptr;
  QAction* CaptureStartItem = nullptr;
  QAction* CaptureStopItem = nullptr;
  QAction* CaptureStopViewItem = nullptr;
  QToolButton* CaptureToolButton = nullptr;
  QToolButton* CaptureStopToolButton = nullptr;
  QToolButton* CaptureStopViewToolButton = nullptr;
  QTimer* PktTimer = nullptr;

  std::vector<ZV_ADAPTER_INFO> adapterList_;
  QPointer<TZVDataAnalystForm> captureWindow_;
  QPointer<QWidget> generatorWindow_;  // cleared when the window is destroyed
  bool capturing_ = false;
  bool startedUp_ = false;
  MemoryAccount memory_;

  QPointer<TZVProcessForm> processWindow_;
  std::vector<QPointer<QObject>> connectionWindows_;  // QObject: compared while being destroyed
  std::mutex ConnectionQueueLock;
  std::deque<CAPTURE_CONNECTION_PACKET*> ConnectionQueue;  // one reference each
  qint64 connectionSliceMs_ = kConnectionSliceMs;
  bool listening_ = false;
};
