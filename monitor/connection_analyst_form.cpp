/*
 * Keeps referenced copies of one application's connection packets and shows them in three linked
 * views. Each arriving packet is counted against the shell's memory limit, gets a tree node when
 * its connection id is new, and becomes a grid row unless the connection filter excludes it.
 * Choosing a tree node sets the filter and rebuilds the grid from all kept packets. Choosing a row
 * decodes that packet into the field tree and the hex view, whose selections follow each other.
 */
#include "monitor/connection_analyst_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/find_form.h"
#include "engine/connections/connection_control.h"
#include "engine/connections/connection_packet.h"
#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/field_nodes.h"
#include "engine/export/packet_export.h"
#include "monitor/application_facts.h"
#include "monitor/connection_drops_bar.h"
#include "monitor/connection_node_text.h"
#include "monitor/connection_packet_model.h"
#include "widgets/decode_tree_view.h"
#include "widgets/field_ranges.h"
#include "widgets/find_state.h"
#include "widgets/hex_editor.h"
#include "widgets/packet_search.h"
#include "widgets/shell_services.h"

namespace {

// Item data role holding a connection id. Only connection nodes set it, so on the application and
// group nodes it is invalid, which ProcTreeViewChange reads as "show all".
constexpr int kConnectionIdRole = Qt::UserRole;
// Each frame starts with a connection record of this size; the byte search starts after it, so
// only the payload is matched.
constexpr int kRecordLength = sizeof(ZV_CONNECTION_RECORD);

// Maps ConnectionImage values to standard style icons; kNoConnectionImage and any other value give
// a null icon, so the IP group has none.
QIcon GroupImage(int index) {
  QStyle* style = QApplication::style();
  switch (index) {
    case kTcpGroupImage: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case kUdpGroupImage: return style->standardIcon(QStyle::SP_DirIcon);
    case kTcpConnectionImage: return style->standardIcon(QStyle::SP_ArrowRight);
    case kEndpointImage: return style->standardIcon(QStyle::SP_DialogApplyButton);
    default: return {};
  }
}

// The designed width of a grid column, or the width its widest usual text takes in the
// grid's font when that is more (the designed widths were measured for a smaller font).
int FittedColumnWidth(const QTableView* grid, const ConnectionPacketModel* model, int column) {
  // One sample text per model column, so the array size must equal ColumnCount; an empty entry
  // lets the header text alone decide. Example: a designed width of 60 px and a widest text of 120
  // px give max(60, 134) = 134.
  static const char* const kWidestTexts[ConnectionPacketModel::ColumnCount] = {
      "99999", "Protocol", "255.255.255.255:65535", "255.255.255.255:65535", "Outgoing", "", "99999",
      "2026-12-31 23:59:59.999"};
  constexpr int kPadding = 14;  // the cell's margins and a little air
  int designed = model->headerData(column, Qt::Horizontal, Qt::SizeHintRole).toSize().width();
  QString header = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  int text = std::max(grid->fontMetrics().horizontalAdvance(kWidestTexts[column]),
                      grid->horizontalHeader()->fontMetrics().horizontalAdvance(header));
  return std::max(designed, text + kPadding);
}

// Any medium other than the TCP and UDP ones counts as raw IP. The result indexes groups_, so it
// must stay one of the three kinds.
DWORD KindOfMedium(DWORD medium) {
  if (medium == ZV_MEDIUM_CONNECTION_TCP) return ZV_CONNECTION_TCP;
  if (medium == ZV_MEDIUM_CONNECTION_UDP) return ZV_CONNECTION_UDP;
  return ZV_CONNECTION_RAW_IP;
}

}  // namespace

TZVConnectionAnalystForm::TZVConnectionAnalystForm(const QString& applicationPath, QWidget* parent)
    : QWidget(parent), applicationPath_(applicationPath) {
  setObjectName("TZVConnectionAnalystForm");
  setWindowTitle(applicationPath);
  setAttribute(Qt::WA_DeleteOnClose);
  CreateTree();
  model_ = new ConnectionPacketModel(this);
  DataStringGrid = new QTableView(this);
  DataStringGrid->setObjectName("DataStringGrid");
  DataStringGrid->setModel(model_);
  DataStringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DataStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  DataStringGrid->verticalHeader()->hide();
  DataStringGrid->verticalHeader()->setDefaultSectionSize(16);
  // Widths are fitted after setModel because FittedColumnWidth reads the model's header data and
  // the grid's fonts.
  for (int column = 0; column < ConnectionPacketModel::ColumnCount; ++column) {
    DataStringGrid->setColumnWidth(column, FittedColumnWidth(DataStringGrid, model_, column));
  }
  DataStringGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  DataTreeView = new QTreeWidget(this);
  DataTreeView->setObjectName("DataTreeView");
  DataTreeView->setHeaderHidden(true);
  DataHexEditor = new THexEditor(this);
  DataHexEditor->setObjectName("DataHexEditor");
  DataHexEditor->setReadOnly(true);
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName("PopupMenu");
  PopupMenu->addAction("Search ...", this, &TZVConnectionAnalystForm::SearchItemClick)->setObjectName("SearchItem");
  SearchNextItem = PopupMenu->addAction("Search Next", this, &TZVConnectionAnalystForm::SearchNextItemClick);
  SearchNextItem->setObjectName("SearchNextItem");
  PopupMenu->addAction("Export ...", this, &TZVConnectionAnalystForm::ExportItemClick)->setObjectName("ExportItem");

  connect(ProcTreeView, &QTreeWidget::itemSelectionChanged, this, &TZVConnectionAnalystForm::ProcTreeViewChange);
  connect(DataStringGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TZVConnectionAnalystForm::DataStringGridSelectCell);
  connect(DataStringGrid, &QTableView::customContextMenuRequested, this, [this](const QPoint& position) {
    // Search Next is enabled only when the shared find settings hold a text and at least one
    // packet is kept, the same check SearchNextItemClick makes.
    SearchNextItem->setEnabled(HasCurrentText(FindInfo()) && !packets_.empty());
    PopupMenu->popup(DataStringGrid->viewport()->mapToGlobal(position));
  });
  connect(DataTreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current) { SelectFieldBytesIn(DataHexEditor, DecodeTreeNode(current)); });
  connect(DataHexEditor, &THexEditor::clicked, this, [this] {
    // Maps a click in the bytes back to the smallest decoded field covering that offset, selects
    // every tree item for that field and highlights its bytes. Without a decoded packet, or with
    // the cursor outside the data, nothing happens.
    qsizetype position = DataHexEditor->cursorPosition();
    if (fieldTree_ == nullptr || position < 0 || position >= DataHexEditor->size()) return;
    const ZV_PACKET_FIELD_NODE* field = SmallestFieldAt(fieldTree_, static_cast<size_t>(position));
    if (field == nullptr) return;
    for (QTreeWidgetItemIterator it(DataTreeView); *it != nullptr; ++it) {
      if (DecodeTreeNode(*it) == field) SelectDecodeTreeItem(DataTreeView, *it);
    }
    SelectFieldBytesIn(DataHexEditor, field);
  });

  auto* right = new QSplitter(Qt::Vertical, this);
  right->addWidget(DataStringGrid);
  auto* lower = new QSplitter(Qt::Horizontal, right);
  lower->addWidget(DataTreeView);
  lower->addWidget(DataHexEditor);
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(ProcTreeView);
  split->addWidget(right);
  split->setStretchFactor(1, 1);
  split->setSizes({280, 840});  // the connections beside the grid
  right->setSizes({330, 270});  // the grid above the fields and bytes
  lower->setSizes({290, 550});  // room for a whole hex line with its characters
  dropsBar_ = new ConnectionDropsBar(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(split, 1);
  layout->addWidget(dropsBar_);
  resize(1120, 600);
}

// Clearing the views first frees the field tree. Each kept packet's captured length then goes back
// to the shell's memory count, the same amount AddConnectionPacket added, and its reference is
// dropped; without a main window only the references are dropped.
TZVConnectionAnalystForm::~TZVConnectionAnalystForm() {
  ClearPacketViews();
  ShellServices* shell = MainWindowServices();
  for (CAPTURE_CONNECTION_PACKET* packet : packets_) {
    if (shell != nullptr) shell->Memory().GiveBack(packet->Header.CapturedLength);
    PsDereferenceConnectionPacket(packet);
  }
  if (shell != nullptr) shell->RefreshMemoryText();
}

void TZVConnectionAnalystForm::CreateTree() {
  ProcTreeView = new QTreeWidget(this);
  ProcTreeView->setObjectName("ProcTreeView");
  ProcTreeView->setHeaderHidden(true);
  ProcTreeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);  // long texts scroll, never cut
  ProcTreeView->header()->setStretchLastSection(false);
  // The application node is the single root. Its three group children are created in the order IP,
  // TCP, UDP so that groups_ lines up with the connection kinds.
  applicationNode_ = new QTreeWidgetItem(ProcTreeView, QStringList(ApplicationCaption(applicationPath_)));
  applicationNode_->setIcon(0, ApplicationIcon(applicationPath_));
  const char* captions[] = {"IP", "TCP", "UDP"};
  const int images[] = {kNoConnectionImage, kTcpGroupImage, kUdpGroupImage};
  for (int kind = 0; kind < 3; ++kind) {
    groups_[kind] = new QTreeWidgetItem(applicationNode_, QStringList(captions[kind]));
    groups_[kind]->setIcon(0, GroupImage(images[kind]));
  }
  ProcTreeView->expandAll();
}

bool TZVConnectionAnalystForm::AddConnectionPacket(CAPTURE_CONNECTION_PACKET* packet) {
  ShellServices* shell = MainWindowServices();
  // The limit is checked before taking a reference, so a refused packet is neither kept nor
  // counted.
  if (shell != nullptr && shell->Memory().LimitReached()) return false;
  PsReferenceConnectionPacket(packet);
  packets_.push_back(packet);
  ConnectionNode(packet);
  AddRow(packet);
  if (shell != nullptr) shell->Memory().Add(packet->Header.CapturedLength);
  return true;
}

QTreeWidgetItem* TZVConnectionAnalystForm::ConnectionNode(CAPTURE_CONNECTION_PACKET* packet) {
  ZV_CONNECTION_RECORD record = ConnectionRecordOf(packet);
  // Linear search over the known connections: a repeated connection id gets no second node and
  // yields null.
  for (const HOOKPROC_NETWORKCONNECTION& item : connectionItems_) {
    if (item.ConnectionId == record.ConnectionId) return nullptr;
  }
  // Only the endpoints, kind, process and id are copied; byte counts and state stay zero, and
  // AnalystConnectionText does not show them.
  HOOKPROC_NETWORKCONNECTION item{};
  item.LocalAddress = record.LocalAddress;
  item.RemoteAddress = record.RemoteAddress;
  item.LocalPort = record.LocalPort;
  item.RemotePort = record.RemotePort;
  item.Kind = KindOfMedium(packet->Header.MediumType);
  item.ProcessId = record.ProcessId;
  item.ConnectionId = record.ConnectionId;
  connectionItems_.push_back(item);
  auto* node = new QTreeWidgetItem(groups_[item.Kind], QStringList(AnalystConnectionText(item)));
  node->setData(0, kConnectionIdRole, static_cast<uint>(item.ConnectionId));
  if (item.Kind == ZV_CONNECTION_TCP) node->setIcon(0, GroupImage(kTcpConnectionImage));
  if (item.Kind == ZV_CONNECTION_UDP) node->setIcon(0, GroupImage(kEndpointImage));
  groups_[item.Kind]->setExpanded(true);
  return node;
}

void TZVConnectionAnalystForm::AddRow(CAPTURE_CONNECTION_PACKET* packet) {
  // An empty filter lets every packet through; otherwise only packets whose connection id is
  // listed get a row.
  if (!filter_.empty() && std::find(filter_.begin(), filter_.end(), ConnectionRecordOf(packet).ConnectionId) == filter_.end()) {
    return;
  }
  model_->AddRow(packet);
}

void TZVConnectionAnalystForm::ShowConnectionDrops(DWORD kernelDropped, DWORD driverDropped) {
  dropsBar_->ShowDrops(kernelDropped, driverDropped);
}

int TZVConnectionAnalystForm::ShownRowCount() const { return model_->ShownRowCount(); }

void TZVConnectionAnalystForm::ProcTreeViewChange() {
  QList<QTreeWidgetItem*> selected = ProcTreeView->selectedItems();
  std::vector<DWORD> filter;
  // Only a connection node carries an id. Choosing the application or a group node, or clearing
  // the selection, leaves the filter empty and shows all packets.
  if (!selected.isEmpty() && selected.first()->data(0, kConnectionIdRole).isValid()) {
    filter.push_back(selected.first()->data(0, kConnectionIdRole).toUInt());
  }
  // The grid is rebuilt only when the filter really changes. For example, moving from the TCP
  // group to the UDP group keeps an empty filter and leaves the grid as it is.
  bool differs = filter.size() != filter_.size() || (!filter.empty() && filter.front() != filter_.front());
  if (!differs) return;
  filter_ = filter;
  RebuildGrid();
}

void TZVConnectionAnalystForm::RebuildGrid() {
  // The decoded views are cleared first because the shown packet may drop out of the grid; then
  // every kept packet is replayed in arrival order through the new filter.
  ClearPacketViews();
  model_->Clear();
  for (CAPTURE_CONNECTION_PACKET* packet : packets_) AddRow(packet);
}

void TZVConnectionAnalystForm::ClearPacketViews() {
  DataTreeView->clear();
  DataHexEditor->setData(QByteArray());
  // Resetting to null keeps the destructor and the hex click handler from touching a freed tree.
  if (fieldTree_ != nullptr) PsFreeFieldNodes(fieldTree_, 1, 1);
  fieldTree_ = nullptr;
}

void TZVConnectionAnalystForm::DataStringGridSelectCell(const QModelIndex& current) {
  CAPTURE_CONNECTION_PACKET* packet = current.isValid() ? model_->PacketAt(current.row()) : nullptr;
  if (packet == nullptr) return;  // the empty row
  ShowPacket(packet);
}

void TZVConnectionAnalystForm::ShowPacket(CAPTURE_CONNECTION_PACKET* packet) {
  ClearPacketViews();
  // The hex view shows only the payload, not the connection record before it.
  DataHexEditor->setData(QByteArray(reinterpret_cast<const char*>(ConnectionPayload(packet)),
                                    static_cast<qsizetype>(ConnectionPayloadLength(packet))));
  // When decoding fails, the bytes stay shown with an empty tree, and a null fieldTree_ makes hex
  // clicks do nothing.
  if (PsGetPacketFieldTree(packet, &fieldTree_) != PS_SUCCESS) {
    fieldTree_ = nullptr;
    return;
  }
  FieldItemMap items;
  FillDecodeTree(DataTreeView, fieldTree_, items);
  for (QTreeWidgetItemIterator it(DataTreeView); *it != nullptr; ++it) (*it)->setForeground(0, QBrush());  // no protocol colours
}

int TZVConnectionAnalystForm::SelectedRow() const {
  QModelIndex current = DataStringGrid->currentIndex();
  // Returns -1 when no row is current, so the callers' SelectedRow() + 1 starts at row 0.
  return current.isValid() ? current.row() : -1;
}

void TZVConnectionAnalystForm::SearchPackets(int start) {
  // A summary-text search matches the row's summary, case-sensitively or not as the settings say;
  // any other kind matches the pattern bytes in the frame after its connection record. Only shown
  // rows are searched, so a filtered-out packet is never found.
  const FIND_INFO_BLOCK& info = FindInfo();
  std::vector<BYTE> pattern = SearchPattern(info);
  bool matchCase = info.MatchCase != 0;
  auto matches = [&](size_t row) {
    if (info.Kind == kFindSummaryText) {
      QString summary = model_->SummaryText(static_cast<int>(row));
      QString text = QString::fromStdString(CurrentFindText(info));
      return !summary.isEmpty() && summary.contains(text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    }
    CAPTURE_CONNECTION_PACKET* packet = model_->PacketAt(static_cast<int>(row));
    return ContainsPattern(packet->Frame + kRecordLength, packet->Header.CapturedLength - kRecordLength, pattern, matchCase);
  };
  std::optional<size_t> found = SearchPacketList(static_cast<size_t>(ShownRowCount()), start, info.Direction, matches);
  // When nothing matches, a message is shown and the selection is left unchanged.
  if (!found) {
    QMessageBox none(QMessageBox::Information, "Search", "No match text or data hex!", QMessageBox::Ok, this);
    none.setObjectName("NoMatchBox");
    none.exec();
    return;
  }
  // The found row becomes current in the same column as before, or in column 0 when nothing was
  // current, and is scrolled to the top of the grid.
  QModelIndex index = model_->index(static_cast<int>(*found), std::max(0, DataStringGrid->currentIndex().column()));
  DataStringGrid->setCurrentIndex(index);
  DataStringGrid->scrollTo(index, QAbstractItemView::PositionAtTop);
}

void TZVConnectionAnalystForm::SearchItemClick() {
  // The find dialog edits the shared settings. A kFindAll search restarts at row 0; any other
  // direction starts after the selected row.
  TZVFindForm find(FindInfo(), this);
  if (find.exec() != QDialog::Accepted) return;
  SearchPackets(FindInfo().Direction == kFindAll ? 0 : SelectedRow() + 1);
}

void TZVConnectionAnalystForm::SearchNextItemClick() {
  if (!HasCurrentText(FindInfo()) || packets_.empty()) return;
  SearchPackets(FindInfo().Direction == kFindAll ? 0 : SelectedRow() + 1);
}

int TZVConnectionAnalystForm::ExportShownPackets(const std::string& path) {
  PacketList shown;
  // Collects the shown rows in grid order, so the export follows the current filter.
  for (int row = 0; row < ShownRowCount(); ++row) shown.push_back(model_->PacketAt(row));
  return ExportConnectionPacketsText(path, shown);
}

void TZVConnectionAnalystForm::ExportItemClick() {
  QFileDialog dialog(this, "Export", QString(), "Text Files (*.txt);;All Files (*)");
  dialog.setObjectName("ExportDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("txt");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ExportShownPackets(dialog.selectedFiles().first().toStdString());
  QApplication::restoreOverrideCursor();
}

void TZVConnectionAnalystForm::closeEvent(QCloseEvent* event) {
  bool monitored = false;
  std::string path = applicationPath_.toStdString();
  // A failed query, or an application no longer monitored, closes the window without asking.
  if (PsQueryApplicationMonitored(path, &monitored) != PS_SUCCESS || !monitored) {
    event->accept();
    return;
  }
  QMessageBox query(QMessageBox::Question, "Query", QString("Do you want to stop monitoring '%1'?").arg(applicationPath_),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  query.setObjectName("StopMonitoringQuery");
  int answer = query.exec();
  // Cancel keeps the window open, Yes stops monitoring before closing, and No closes and leaves
  // monitoring on. An accepted close deletes the window, since WA_DeleteOnClose is set.
  if (answer == QMessageBox::Cancel) {
    event->ignore();
    return;
  }
  if (answer == QMessageBox::Yes) PsMonitorApplication(path, false);
  event->accept();
}
