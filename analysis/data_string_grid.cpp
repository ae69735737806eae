/*
 * The packet list's table view over PacketListModel. Every row has the fixed height kRowHeight,
 * and the scroll bar moves one row per step, so its value is the top row. TopRow, VisibleRowCount
 * and the range set in updateGeometries all rely on that. Painting first asks the model to
 * summarise the rows in view. A right press on a selected packet row starts a copy drag of all
 * selected packets in list order.
 */
#include "analysis/data_string_grid.h"

#include <QDrag>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include "analysis/packet_list_model.h"
#include "widgets/packet_drag_data.h"

namespace {

// Initial widths, indexed by column; the array has exactly ColumnCount entries.
constexpr int kColumnWidths[PacketListModel::ColumnCount] = {40, 150, 150, 50, 500, 50, 140, 170};

}  // namespace

TDataStringGrid::TDataStringGrid(PacketListModel* model, QWidget* parent) : QTableView(parent), model_(model) {
  setObjectName("DataStringGrid");
  setModel(model);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setWordWrap(false);
  setShowGrid(true);
  setContextMenuPolicy(Qt::CustomContextMenu);
  verticalHeader()->hide();
  // A minimum section size of 1 lets the fixed height kRowHeight be set; fixed rows keep the
  // pixel-to-row arithmetic exact.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  for (int column = 0; column < PacketListModel::ColumnCount; ++column) setColumnWidth(column, kColumnWidths[column]);
  // A header click sorts by its column, a second click reverses; ID ascending is capture
  // order. The current row is kept in view through a sort.
  horizontalHeader()->setSortIndicator(PacketListModel::IdColumn, Qt::AscendingOrder);
  setSortingEnabled(true);
  // keyed == total marks the end of a sort, and then the current row is scrolled back into view.
  connect(model, &PacketListModel::sortProgress, this, [this](qsizetype keyed, qsizetype total) {
    if (keyed == total && currentIndex().isValid()) scrollTo(currentIndex());
  });
  // Copying the active highlight colours into the inactive group keeps the selection visibly
  // marked when another widget has the focus.
  QPalette colours = palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
    colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
  }
  setPalette(colours);
}

int TDataStringGrid::TopRow() const { return verticalScrollBar()->value(); }

// Integer division counts only whole rows: a 100-pixel viewport gives 6.
int TDataStringGrid::VisibleRowCount() const { return viewport()->height() / kRowHeight; }

// One row past the whole rows is filled, because a partly shown row below them is painted too.
void TDataStringGrid::FillVisibleRows() {
  int top = TopRow();
  model_->FillRows(top, top + VisibleRowCount() + 1);
}

void TDataStringGrid::paintEvent(QPaintEvent* event) {
  FillVisibleRows();
  QTableView::paintEvent(event);
}

void TDataStringGrid::updateGeometries() {
  QScrollBar* bar = verticalScrollBar();
  // Whether the view sits at the last row must be read before the base class recomputes the range.
  const bool atLastRow = bar->maximum() > 0 && bar->value() == bar->maximum();
  QTableView::updateGeometries();
  if (model() == nullptr) return;  // while the view is being made
  const int wholeRows = std::max(viewport()->height() / kRowHeight, 1);
  // With 1000 rows and a 160-pixel viewport (10 whole rows), the range ends at 990, so rows 990 to
  // 999 fill the view.
  const int lastTop = std::max(model()->rowCount() - wholeRows, 0);
  if (bar->maximum() != lastTop) bar->setRange(0, lastTop);
  if (atLastRow) bar->setValue(lastTop);  // the last row stays whole in view when the view gets shorter
}

void TDataStringGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    QModelIndex index = indexAt(event->position().toPoint());
    // Only a valid row that is selected and has a packet starts a drag; any other right press goes
    // to the base class.
    if (index.isValid() && selectionModel()->isRowSelected(index.row(), QModelIndex()) &&
        model_->PacketAt(index.row()) != nullptr) {
      StartPacketDrag();
      return;
    }
  }
  QTableView::mousePressEvent(event);
}

void TDataStringGrid::StartPacketDrag() {
  auto* data = new PacketDragData;
  QModelIndexList rows = selectionModel()->selectedRows();
  // The selected rows arrive in no set order, so they are sorted to give the drag the packets in
  // list order. The loop stops at the first row without a packet.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const QModelIndex& row : rows) {
    ZV_CATPURE_DATA_PACKET* packet = model_->PacketAt(row.row());
    if (packet == nullptr) break;
    data->AddPacket(packet, model_->index(row.row(), PacketListModel::SummaryColumn).data().toString());
  }
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction);
}
