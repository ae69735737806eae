// The analysis window's controls: the packet page with its tool bar, list, decode tree
// and hex view, the popup menus, the statistics pages and the tab strip below them.
#include <QButtonGroup>
#include <QFont>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "analysis/data_string_grid.h"
#include "analysis/display_filter/display_filter_bar.h"
#include "analysis/memory_limit_bar.h"
#include "analysis/packet_list/packet_list_columns.h"
#include "analysis/packet_list_model.h"
#include "analysis/statistics/statistics_pages.h"
#include "analysis/zv_data_analyst_form.h"
#include "widgets/analysis_images.h"
#include "widgets/hex_editor.h"

namespace {

// Timer1 is created stopped. It feeds the rate statistics and the shell's packet and dropped-frame
// counts once a second, and OpenDataFile starts it.
constexpr int kTimer1IntervalMs = 1000;
constexpr const char* kCaption = "Protocol Packet Analyst";
constexpr int kTreeFontPixels = 12;
constexpr int kHexFontPixels = 16;
constexpr int kSplitterWidth = 3;

// Both arrays follow the page order in pages_. Index 0 is the packet page built here, and indexes
// 1 to 7 are the statistics pages that TStatisticsPages adds. TabSet1Change selects the page with
// the tab's index, so the arrays and the pages must stay in the same order.
const char* const kPageNames[] = {"PacketPage",       "GeneralPage",   "ProtocolPage",     "MacTrafficPage",
                                  "MacStatisticsPage", "IPTrafficPage", "IPStatisticsPage", "SizePage"};
const char* const kTabCaptions[] = {"Packet",       "General",           "Protocol Statistics", "Mac Traffic Statistics",
                                    "Mac Statistics", "IP Traffic Statistics", "IP Statistics", "Size Distribution"};

// The TypeWriter hint lets Qt fall back to a fixed-width font when the family is not installed.
// The size is set in pixels, so ResizedFont later steps it in pixels.
QFont PixelFont(const char* family, int pixels) {
  QFont font(family);
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

// The order matters. model_ must exist before CreatePages builds the grid on it. The pages must
// exist before CreatePopupMenus, which connects to the grid, the tree and the hex view.
TZVDataAnalystForm::TZVDataAnalystForm(QWidget* parent) : QWidget(parent) {
  setObjectName("TZVDataAnalystForm");
  setWindowTitle(kCaption);
  model_ = new PacketListModel(this);
  CreatePages();
  CreatePopupMenus();
  CreateShortcuts();

  ProcessTimer = new QTimer(this);
  ProcessTimer->setObjectName("ProcessTimer");
  connect(ProcessTimer, &QTimer::timeout, this, &TZVDataAnalystForm::ProcessTimerTimer);
  // ProcessTimer starts at once and keeps running for the window's life; each tick either drains
  // packets or updates the loading state.
  ProcessTimer->start(kProcessIntervalMs);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(kTimer1IntervalMs);
  connect(Timer1, &QTimer::timeout, this, &TZVDataAnalystForm::Timer1Timer);
}

// Each button is appended to the tool bar, so the bar's order is the order of the calls in
// CreatePacketToolBar.
QToolButton* TZVDataAnalystForm::AddToolButton(const char* name, const QString& hint, int image) {
  auto* button = new QToolButton(PacketToolBar);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setIcon(AnalysisImage(image));
  button->setAutoRaise(true);
  PacketToolBar->addWidget(button);
  return button;
}

void TZVDataAnalystForm::CreatePacketToolBar() {
  PacketToolBar = new QToolBar(this);
  PacketToolBar->setObjectName("PacketToolBar");
  PauseBtn = AddToolButton("PauseBtn", "Pause/Resume capture", kRunningImage);
  PauseBtn->setEnabled(false);
  connect(PauseBtn, &QToolButton::clicked, this, &TZVDataAnalystForm::PauseBtnClick);
  PacketToolBar->addSeparator();
  TopDownBtn = AddToolButton("TopDownBtn", "Layout: packet list, decode tree and hex view one above the other",
                             kTopDownImage);
  LeftRightAlignBtn =
      AddToolButton("LeftRightAlignBtn", "Layout: decode tree on the left of the packet list", kTreeLeftImage);
  RightLeftButton =
      AddToolButton("RightLeftButton", "Layout: decode tree on the right of the packet list", kTreeRightImage);
  // A QButtonGroup is exclusive by default, so checking one layout button unchecks the other two.
  // TopDown starts checked to match the ApplyViewMode(TopDown) call in CreatePacketPage.
  layoutButtons_ = new QButtonGroup(this);
  for (QToolButton* button : {TopDownBtn, LeftRightAlignBtn, RightLeftButton}) {
    button->setCheckable(true);
    layoutButtons_->addButton(button);
  }
  TopDownBtn->setChecked(true);
  // The handlers are connected to clicked rather than toggled, so the setChecked call above does
  // not run ApplyViewMode.
  connect(TopDownBtn, &QToolButton::clicked, this, &TZVDataAnalystForm::TopDownBtnClick);
  connect(LeftRightAlignBtn, &QToolButton::clicked, this, &TZVDataAnalystForm::LeftRightAlignBtnClick);
  connect(RightLeftButton, &QToolButton::clicked, this, &TZVDataAnalystForm::RightLeftButtonClick);
  PacketToolBar->addSeparator();
  SaveBtn = AddToolButton("SaveBtn", "Save packets to file.", kSaveImage);
  connect(SaveBtn, &QToolButton::clicked, this, &TZVDataAnalystForm::SaveBtnClick);
  ExportBtn = AddToolButton("ExportBtn", "Export packets and statistics", kExportImage);
  connect(ExportBtn, &QToolButton::clicked, this, &TZVDataAnalystForm::ExportBtnClick);
  // The Find button shares its handler with the Search menu item.
  FindBtn = AddToolButton("FindBtn", "Find ... (F3 for search next)", kFindImage);
  connect(FindBtn, &QToolButton::clicked, this, &TZVDataAnalystForm::Search1Click);
}

void TZVDataAnalystForm::CreatePacketPage() {
  DataStringGrid = new TDataStringGrid(model_, this);
  setFocusProxy(DataStringGrid);  // the keyboard starts in the packet list when the window comes up
  packetColumns_ = new PacketListColumns(DataStringGrid);
  // The current row's index is passed through as given; an invalid index arrives as row -1.
  connect(DataStringGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { DataStringGridSelectCell(current.row()); });
  // The scroll bar's valueChanged has two listeners: this one and the auto-scroll watcher that
  // WatchUserScrolling adds on the next line. WatchUserScrolling needs DataStringGrid to exist
  // already.
  connect(DataStringGrid->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &TZVDataAnalystForm::DataStringGridTopLeftChanged);
  WatchUserScrolling();

  DataTreeView = new QTreeWidget(this);
  DataTreeView->setObjectName("DataTreeView");
  DataTreeView->setHeaderHidden(true);
  DataTreeView->setRootIsDecorated(true);
  DataTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  DataTreeView->setFont(PixelFont("Courier New", kTreeFontPixels));
  connect(DataTreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current) { DataTreeViewChange(current); });

  DataHexEditor = new THexEditor(this);
  DataHexEditor->setObjectName("DataHexEditor");
  DataHexEditor->setReadOnly(true);
  DataHexEditor->setFont(PixelFont("Courier", kHexFontPixels));
  DataHexEditor->setContextMenuPolicy(Qt::CustomContextMenu);
  // The hex editor asks for each byte's colours through this callback, by the byte's position in
  // the frame.
  DataHexEditor->setByteColorCallback(
      [this](qsizetype position, QColor& text, QColor& background) { HexByteColour(position, text, background); });
  connect(DataHexEditor, &THexEditor::clicked, this, &TZVDataAnalystForm::DataHexEditorClick);

  outerSplitter_ = new QSplitter(this);
  outerSplitter_->setObjectName("PacketSplitter");
  outerSplitter_->setHandleWidth(kSplitterWidth);
  // With collapsing turned off, dragging a handle cannot shrink a pane away entirely; the same
  // holds for the inner splitter.
  outerSplitter_->setChildrenCollapsible(false);
  gridPanel_ = new QWidget(outerSplitter_);
  gridPanel_->setObjectName("GridPanel");
  innerSplitter_ = new QSplitter(Qt::Vertical, gridPanel_);
  innerSplitter_->setHandleWidth(kSplitterWidth);
  innerSplitter_->setChildrenCollapsible(false);
  auto* panelLayout = new QVBoxLayout(gridPanel_);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(innerSplitter_);
  // The list, tree and hex view are not yet in any splitter. ApplyViewMode places them, so it runs
  // last, once all three views and both splitters exist.
  ApplyViewMode(TopDown);
}

// The tool bar and the packet-page widgets are created before they are added. This gives the
// packet page, from top to bottom, the tool bar, the display filter bar and the splitters.
void TZVDataAnalystForm::CreatePages() {
  pages_ = new QStackedWidget(this);
  pages_->setObjectName("PageControl");
  auto* packetPage = new QWidget(pages_);
  packetPage->setObjectName(kPageNames[0]);
  auto* packetLayout = new QVBoxLayout(packetPage);
  packetLayout->setContentsMargins(0, 0, 0, 0);
  packetLayout->setSpacing(0);
  CreatePacketToolBar();
  CreatePacketPage();
  packetLayout->addWidget(PacketToolBar);
  CreateDisplayFilter();
  packetLayout->addWidget(DisplayFilterBar);
  // Stretch 1 gives all spare height to the splitters.
  packetLayout->addWidget(outerSplitter_, 1);
  pages_->addWidget(packetPage);
  // TStatisticsPages appends its pages after the packet page, which therefore stays at index 0.
  statisticsPages_ = std::make_unique<TStatisticsPages>(pages_);
  // Naming starts at 1 because the packet page was named when it was created.
  for (int page = 1; page < pages_->count(); ++page) pages_->widget(page)->setObjectName(kPageNames[page]);

  TabSet1 = new QTabBar(this);
  TabSet1->setObjectName("TabSet1");
  TabSet1->setShape(QTabBar::RoundedSouth);
  TabSet1->setExpanding(false);
  TabSet1->setElideMode(Qt::ElideNone);  // a narrow window scrolls the tabs rather than cutting their captions
  TabSet1->setUsesScrollButtons(true);
  for (const char* caption : kTabCaptions) TabSet1->addTab(caption);
  // This is connected only after the tabs exist, so the currentChanged that adding the first tab
  // emits does not reach TabSet1Change during construction.
  connect(TabSet1, &QTabBar::currentChanged, this, &TZVDataAnalystForm::TabSet1Change);

  memoryBar_ = new TMemoryLimitBar(this);
  connect(memoryBar_->LimitButton(), &QPushButton::clicked, this, &TZVDataAnalystForm::MemoryLimitButtonClick);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(memoryBar_);
  layout->addWidget(pages_, 1);
  // From top to bottom come the memory bar, the pages and the status row; only the pages stretch.
  layout->addWidget(CreateStatusRow());
}

void TZVDataAnalystForm::TabSet1Change(int index) { pages_->setCurrentIndex(index); }

void TZVDataAnalystForm::SetSubject(const QString& subject) {
  // An empty subject gives the bare caption; a subject of "eth0" gives "Protocol Packet Analyst -
  // eth0".
  setWindowTitle(subject.isEmpty() ? QString(kCaption) : QString("%1 - %2").arg(kCaption, subject));
}

void TZVDataAnalystForm::TopDownBtnClick() { ApplyViewMode(TopDown); }

void TZVDataAnalystForm::LeftRightAlignBtnClick() { ApplyViewMode(TreeLeft); }

void TZVDataAnalystForm::RightLeftButtonClick() { ApplyViewMode(TreeRight); }

void TZVDataAnalystForm::CreatePopupMenus() {
  // The helper creates, names and connects an action and returns it, so callers can keep it and
  // enable or disable it later.
  auto addItem = [this](QMenu* menu, const char* name, const QString& caption, void (TZVDataAnalystForm::*handler)()) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    connect(item, &QAction::triggered, this, handler);
    return item;
  };

  DataPopupMenu = new QMenu(this);
  DataPopupMenu->setObjectName("DataPopupMenu");
  QAction* exportItem = addItem(DataPopupMenu, "Export1", "Export ...", &TZVDataAnalystForm::ExportBtnClick);
  Search1 = addItem(DataPopupMenu, "Search1", "Search ...", &TZVDataAnalystForm::Search1Click);
  SearchNext1 = addItem(DataPopupMenu, "SearchNext1", "Search Next", &TZVDataAnalystForm::SearchNext1Click);
  DataPopupMenu->addSeparator();
  FollowTcpStream1 =
      addItem(DataPopupMenu, "FollowTcpStream1", "Follow TCP Stream", &TZVDataAnalystForm::FollowTcpStreamClick);
  FollowUdpStream1 =
      addItem(DataPopupMenu, "FollowUdpStream1", "Follow UDP Stream", &TZVDataAnalystForm::FollowUdpStreamClick);
  // The items are re-enabled each time the menu opens rather than as packets arrive. Export and
  // Search are off for an empty list. Each Follow item is on only when the selected packet's
  // transport matches it, and a selection with no transport turns both off.
  connect(DataPopupMenu, &QMenu::aboutToShow, this, [this, exportItem] {
    exportItem->setEnabled(!model_->Packets().empty());
    Search1->setEnabled(!model_->Packets().empty());
    SearchNext1->setEnabled(CanSearchNext());
    std::optional<TransportKind> transport = SelectedTransport();
    FollowTcpStream1->setEnabled(transport == TransportKind::Tcp);
    FollowUdpStream1->setEnabled(transport == TransportKind::Udp);
  });
  connect(DataStringGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { DataPopupMenu->popup(DataStringGrid->viewport()->mapToGlobal(at)); });

  HexPopupMenu = new QMenu(this);
  HexPopupMenu->setObjectName("HexPopupMenu");
  // These three items are kept together so the handler below can enable them as a group; the font
  // items are always enabled.
  QList<QAction*> packetItems = {
      addItem(HexPopupMenu, "SaveRawPacket1", "Save raw packet ...", &TZVDataAnalystForm::SaveRawPacketClick),
      addItem(HexPopupMenu, "SavePacketText1", "Save packet to text file ...", &TZVDataAnalystForm::SavePacketTextClick),
      addItem(HexPopupMenu, "CopyToClipboard1", "Copy to clipboard", &TZVDataAnalystForm::CopyToClipboardClick)};
  HexPopupMenu->addSeparator();
  addItem(HexPopupMenu, "HexFont1", "Font ...", &TZVDataAnalystForm::HexFontClick);
  addItem(HexPopupMenu, "HexIncreaseFont1", "Increase Font Size", &TZVDataAnalystForm::HexIncreaseFontClick);
  addItem(HexPopupMenu, "HexDecreaseFont1", "Decrease Font Size", &TZVDataAnalystForm::HexDecreaseFontClick);
  connect(HexPopupMenu, &QMenu::aboutToShow, this, [this, packetItems] {
    for (QAction* item : packetItems) item->setEnabled(ShownPacket() != nullptr);
  });
  connect(DataHexEditor, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { HexPopupMenu->popup(DataHexEditor->mapToGlobal(at)); });

  DecodePopupMenu = new QMenu(this);
  DecodePopupMenu->setObjectName("DecodePopupMenu");
  addItem(DecodePopupMenu, "CopyAll1", "Copy all", &TZVDataAnalystForm::CopyAllClick);
  addItem(DecodePopupMenu, "CopyNode1", "Copy node", &TZVDataAnalystForm::CopyNodeClick);
  addItem(DecodePopupMenu, "CopyNodeWithChildren1", "Copy node with child node",
          &TZVDataAnalystForm::CopyNodeWithChildrenClick);
  DecodePopupMenu->addSeparator();
  // AddFieldFilterMenus adds its items at the menu's current end, so this call must stay between
  // the two separators.
  AddFieldFilterMenus();
  DecodePopupMenu->addSeparator();
  addItem(DecodePopupMenu, "TreeFont1", "Font ...", &TZVDataAnalystForm::TreeFontClick);
  addItem(DecodePopupMenu, "TreeIncreaseFont1", "Increase Font Size", &TZVDataAnalystForm::TreeIncreaseFontClick);
  addItem(DecodePopupMenu, "TreeDecreaseFont1", "Decrease Font Size", &TZVDataAnalystForm::TreeDecreaseFontClick);
  connect(DataTreeView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { DecodePopupMenu->popup(DataTreeView->viewport()->mapToGlobal(at)); });
}
