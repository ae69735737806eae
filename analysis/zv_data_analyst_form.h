// The analysis window: one per live capture and one per opened capture file. Packets
// reach it through its incoming queue (from the capture thread, or read from a file),
// are run through the capture-time pass on the window's timer and listed; the packet
// page shows the list, the decode tree and the hex view of the selected packet; the
// statistics pages behind the other tabs count every packet the window keeps.
#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/capture_file_reader.h"
#include "engine/filter/field_filter_text.h"
#include "engine/streams/stream_follow.h"
#include "engine/statistics/local_hardware_addresses.h"
#include "sdk/zvsdk.h"

class PacketListColumns;
class PacketListFilter;
class PacketListModel;
class QAction;
class QButtonGroup;
class QMdiSubWindow;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDataStringGrid;
class TDisplayFilterBar;
class TMemoryLimitBar;
class TStatisticsPages;
class THexEditor;
struct ZV_WINDOW_LAYOUT;

class TZVDataAnalystForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kProcessIntervalMs = 200;
  static constexpr int kProcessSliceMs = 500;
  static constexpr int kPublishIntervalMs = 50;
  static constexpr int kSliceMarginMs = 10;
  enum ViewMode { TopDown = 0, TreeLeft = 1, TreeRight = 2 };

  explicit TZVDataAnalystForm(QWidget* parent = nullptr);
  ~TZVDataAnalystForm() override;

  // Live capture: registers this window as a capture instance (and empties its list).
  bool StartLiveCapture();
  bool StopLiveCapture();
  bool IsLive() const { return captureInstance_ != nullptr; }
  // Opens a capture file (".zvd", pcap or pcapng, told by its first bytes); the intake
  // timer then reads its packets a slice at a time, through the same intake as captured
  // ones. Failures to open are shown ("ERRRO") and leave the window empty.
  void OpenDataFile(const std::string& path);
  bool IsLoading() const { return loading_; }
  // The window's title: "Protocol Packet Analyst - subject" (the file, or the adapters);
  // the caption alone for an empty subject.
  void SetSubject(const QString& subject);

  // The capture thread's callback: takes a reference and queues the packet.
  int OnCapturedPacket(ZV_CATPURE_DATA_PACKET* packet);
  // Packets waiting in the incoming queue (a file being read counts as IsLoading).
  size_t QueuedPackets();
  // The intake of one packet taken from the queue; true when it was listed. A packet the
  // decoders keep is counted in the statistics, listed or (while paused) not.
  bool ProcessPacket(ZV_CATPURE_DATA_PACKET* packet);

  bool IsPaused() const { return paused_; }
  // Before the window closes, or the program exits: when it lists captured packets that
  // were never saved, asks whether to save them. False when the user cancelled (or the
  // save failed): the window stays.
  bool ConfirmCloseWithUnsavedPackets();
  bool HasUnsavedPackets() const { return unsavedCapture_; }
  const PacketListModel& Packets() const { return *model_; }
  // The index in Packets().Packets() of the packet shown below the list, -1 for none.
  qsizetype SelectedPacket() const { return selectedPacket_; }
  ViewMode CurrentViewMode() const { return viewMode_; }

  // Position, size and layout from the window-layout record (when the window is made)
  // and back into it (when it closes).
  void ApplyWindowSettings(QMdiSubWindow* frame);
  void StoreWindowSettings();

  // The HTML report: asks for its sections, then writes it with the chart pictures beside it.
  void ExportHtmlReport(const QString& path);

  void SelectFieldBytes(const ZV_PACKET_FIELD_NODE* field);
  void SelectFieldAt(qsizetype position);

 public slots:
  void ProcessTimerTimer();
  void Timer1Timer();
  void PauseBtnClick();
  void TopDownBtnClick();
  void LeftRightAlignBtnClick();
  void RightLeftButtonClick();
  void SaveBtnClick();
  void ExportBtnClick();
  void DataStringGridSelectCell(int row);
  void DataStringGridTopLeftChanged();
  void DataHexEditorClick();
  void DataTreeViewChange(QTreeWidgetItem* current);
  void TabSet1Change(int index);
  void SaveRawPacketClick();
  void SavePacketTextClick();
  void CopyToClipboardClick();
  void HexFontClick();
  void HexIncreaseFontClick();
  void HexDecreaseFontClick();
  void CopyAllClick();
  void CopyNodeClick();
  void CopyNodeWithChildrenClick();
  void TreeFontClick();
  void TreeIncreaseFontClick();
  void TreeDecreaseFontClick();
  void Search1Click();
  void SearchNext1Click();
  void SearchPreviousClick();
  // Ctrl+G: asks for a packet number and selects that packet's row; says so when the
  // display filter hides it.
  void GoToPacketClick();
  // The memory limit bar's button: the memory dialog; a limit no longer reached resumes.
  void MemoryLimitButtonClick();
  // The selected packet's conversation in a Follow Stream window.
  void FollowTcpStreamClick();
  void FollowUdpStreamClick();
  // The filter bar's filter: the list shows the packets it keeps.
  void DisplayFilterApplied(const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreatePacketToolBar();
  void CreateDisplayFilter();
  QWidget* CreateStatusRow();
  // "Displayed: N of M" below the list.
  void ShowDisplayedCount();
  // When the list has no current row and the packet shown below it has one again, that
  // row becomes current (after a filter or a sort rebuilt the rows).
  void SelectShownPacketRow();
  // The decode tree's "Apply as Filter" and "Prepare as Filter".
  void AddFieldFilterMenus();
  // The filter test of the decode tree's current field; empty when it has no key.
  QString SelectedFieldFilter() const;
  void UseSelectedFieldFilter(FilterJoin join, bool apply);
  void CreatePacketPage();
  void CreatePopupMenus();
  void CreateShortcuts();
  // The grid's current row, -1 when none; the row of the last packet, -1 when none.
  int CurrentRow() const;
  int LastPacketRow() const;
  // Makes the row current and selected and scrolls it into view; rows without a packet
  // are ignored.
  void SelectPacketRow(int row);
  void ShowPageAfter(int step);
  void WatchUserScrolling();
  // With Auto Scroll on in a live window: the newest packet into view.
  void FollowNewestPacket();
  void CreatePages();
  QToolButton* AddToolButton(const char* name, const QString& hint, int image);
  void ApplyViewMode(ViewMode mode);
  void KeepCurrentRowInView();
  void SetPaused(bool paused);
  // Before a file is read: true when it may be loaded (the limit raised if the user chose so).
  bool MayLoadFileOfSize(uint64_t bytes);
  void ShowMemoryLimitBar();
  // Save: true when the packets were written.
  bool SaveCapture();
  ZV_CATPURE_DATA_PACKET* TakeNextPacket();
  void ProcessSlice(ZV_CATPURE_DATA_PACKET* first);
  bool IsRowInView(qsizetype row) const;
  void ShowPacket(qsizetype index);
  void ClearPacketView();
  void BuildTreeView();
  void HexByteColour(qsizetype position, QColor& text, QColor& background) const;
  const ZV_CATPURE_DATA_PACKET* ShownPacket() const;
  void ShowAgain();
  void UpdateLoadingState();
  void ReleaseQueuedPackets();
  void GiveBackListedPackets();
  void ApplyStoredPaneSizes();
  void StorePaneSizes(ZV_WINDOW_LAYOUT& layout) const;
  // Packet search with the program's find state, from the packet at `start`.
  bool CanSearchNext() const;
  qsizetype RowAfterSelection() const;
  void SearchPackets(qsizetype start, DWORD direction);
  bool PacketMatches(qsizetype index, const std::vector<BYTE>& pattern);
  void SelectFoundRow(int row);
  // Whether the selected packet is TCP or UDP (asked whenever the popup menu opens, so it
  // reads that packet only; the stream number is counted when the item is chosen).
  std::optional<TransportKind> SelectedTransport() const;
  void FollowStreamOf(TransportKind kind);

  // Packet page controls.
  QToolBar* PacketToolBar = nullptr;
  QToolButton* PauseBtn = nullptr;
  QToolButton* TopDownBtn = nullptr;
  QToolButton* LeftRightAlignBtn = nullptr;
  QToolButton* RightLeftButton = nullptr;
  QToolButton* SaveBtn = nullptr;
  QToolButton* ExportBtn = nullptr;
  QToolButton* FindBtn = nullptr;
  QButtonGroup* layoutButtons_ = nullptr;
  TDisplayFilterBar* DisplayFilterBar = nullptr;
  PacketListFilter* listFilter_ = nullptr;
  QLabel* DisplayedLabel = nullptr;
  QProgressBar* FilterProgress = nullptr;
  TDataStringGrid* DataStringGrid = nullptr;
  PacketListColumns* packetColumns_ = nullptr;
  QTreeWidget* DataTreeView = nullptr;
  THexEditor* DataHexEditor = nullptr;
  QWidget* gridPanel_ = nullptr;  // grid and hex view when the tree stands beside them
  QSplitter* outerSplitter_ = nullptr;
  QSplitter* innerSplitter_ = nullptr;
  QMenu* DataPopupMenu = nullptr;
  QMenu* HexPopupMenu = nullptr;
  QMenu* DecodePopupMenu = nullptr;
  QAction* Search1 = nullptr;
  QAction* SearchNext1 = nullptr;
  QAction* FollowTcpStream1 = nullptr;
  QAction* FollowUdpStream1 = nullptr;
  QStackedWidget* pages_ = nullptr;
  std::unique_ptr<TStatisticsPages> statisticsPages_;
  LocalHardwareAddresses localAddresses_;  // while live: what makes a frame outbound or inbound
  QTabBar* TabSet1 = nullptr;
  QTimer* ProcessTimer = nullptr;
  QTimer* Timer1 = nullptr;

  PacketListModel* model_ = nullptr;
  std::mutex queueLock_;
  std::deque<ZV_CATPURE_DATA_PACKET*> queue_;  // one reference each
  std::unique_ptr<CaptureFileReader> fileReader_;
  std::string filePath_;
  std::optional<CaptureReadReport> finishedFileReport_;  // of a file just read to its end
  ZV_CAPTURE_INSTANCE* captureInstance_ = nullptr;
  QPointer<QMdiSubWindow> frame_;
  bool paused_ = false;
  bool pausedByLimit_ = false;   // paused by the memory limit, not by the user
  uint64_t unlistedPackets_ = 0;  // kept packets not listed while paused
  TMemoryLimitBar* memoryBar_ = nullptr;
  bool capturedLive_ = false;    // the window has captured live
  bool unsavedCapture_ = false;  // it lists captured packets not saved since
  bool pendingSizes_ = false;
  bool followingNewest_ = false;  // the window itself scrolls to the newest packet
  int lastScrollValue_ = 0;
  uint64_t keptBytes_ = 0;  // bytes of the listed packets counted against the memory limit
  bool loading_ = false;
  ViewMode viewMode_ = TopDown;
  qsizetype selectedPacket_ = -1;
  ZV_PACKET_FIELD_NODE* fieldTree_ = nullptr;
  QHash<const ZV_PACKET_FIELD_NODE*, QTreeWidgetItem*> itemOfNode_;
};
