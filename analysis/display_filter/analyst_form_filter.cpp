// The analysis window's display filter: the filter bar above the list, the filter pass
// and the making of sort keys with their progress, "Displayed: N of M" beside the page tabs, and the decode tree's
// "Apply as Filter" and "Prepare as Filter".
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTabBar>
#include <QTreeWidget>

#include "analysis/data_string_grid.h"
#include "analysis/display_filter/display_filter_bar.h"
#include "analysis/display_filter/field_filter_menu.h"
#include "analysis/display_filter/packet_list_filter.h"
#include "analysis/packet_list_model.h"
#include "analysis/zv_data_analyst_form.h"
#include "engine/core/status.h"
#include "engine/filter/display_filter.h"
#include "widgets/decode_tree_view.h"

namespace {

// Fixed width of the progress bar in the status row.
constexpr int kProgressWidth = 120;

}  // namespace

void TZVDataAnalystForm::CreateDisplayFilter() {
  DisplayFilterBar = new TDisplayFilterBar(this);
  connect(DisplayFilterBar, &TDisplayFilterBar::filterApplied, this, &TZVDataAnalystForm::DisplayFilterApplied);
  listFilter_ = new PacketListFilter(model_, this);
  connect(listFilter_, &PacketListFilter::rowsAdded, this, [this](const PacketListModel::RowMap& rows) {
    // The rows added are compared with the selected packet's index. When that packet comes back
    // into view, its row is selected again.
    if (std::find(rows.begin(), rows.end(), static_cast<uint32_t>(selectedPacket_)) != rows.end()) {
      SelectShownPacketRow();
    }
  });
  // The filter pass and the making of sort keys show how far they are in one bar.
  auto showProgress = [this](qsizetype done, qsizetype total) {
    // The maximum is at least 1, so a total of 0 does not give the 0..0 range that makes
    // QProgressBar show a busy indicator. The bar hides once done reaches total.
    FilterProgress->setRange(0, static_cast<int>(std::max<qsizetype>(total, 1)));
    FilterProgress->setValue(static_cast<int>(done));
    FilterProgress->setVisible(done < total);
  };
  connect(listFilter_, &PacketListFilter::progress, this, showProgress);
  // Filter passes and sort-key making share the one bar.
  connect(model_, &PacketListModel::sortProgress, this, showProgress);
  connect(listFilter_, &PacketListFilter::finished, this, [this] {
    FilterProgress->hide();
    // After a filter pass, the packet that was shown is reselected if it is still displayed.
    SelectShownPacketRow();
  });
  // Inserted rows and model resets both change the displayed count, so either refreshes the label.
  connect(model_, &QAbstractItemModel::rowsInserted, this, &TZVDataAnalystForm::ShowDisplayedCount);
  connect(model_, &QAbstractItemModel::modelReset, this, &TZVDataAnalystForm::ShowDisplayedCount);
}

QWidget* TZVDataAnalystForm::CreateStatusRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 4, 0);
  // The tabs take stretch factor 1, so they get the spare width and push the progress bar and
  // label to the right.
  layout->addWidget(TabSet1, 1);
  FilterProgress = new QProgressBar(row);
  FilterProgress->setObjectName("FilterProgress");
  FilterProgress->setFixedWidth(kProgressWidth);
  FilterProgress->setTextVisible(false);
  FilterProgress->hide();
  layout->addWidget(FilterProgress);
  DisplayedLabel = new QLabel(row);
  DisplayedLabel->setObjectName("DisplayedLabel");
  layout->addWidget(DisplayedLabel);
  ShowDisplayedCount();
  return row;
}

void TZVDataAnalystForm::ShowDisplayedCount() {
  // The first number is the rows that pass the filter; the second is all packets held.
  DisplayedLabel->setText(
      QString("Displayed: %1 of %2").arg(model_->DisplayedRows()).arg(static_cast<qulonglong>(model_->Packets().size())));
}

void TZVDataAnalystForm::DisplayFilterApplied(const QString& text) {
  std::unique_ptr<FilterProgram> program;
  // Empty text leaves the program null, so SetProgram gets no filter. Text that fails to compile
  // leaves the current filter in place.
  if (!text.isEmpty()) {
    FilterError error;
    if (CompileDisplayFilter(text.toStdString(), &program, &error) != PS_SUCCESS) return;  // the bar refused it
  }
  listFilter_->SetProgram(std::move(program));
}

void TZVDataAnalystForm::SelectShownPacketRow() {
  // This runs only while a packet is remembered and the grid has no current row. A negative row
  // means the filter hides the packet, and nothing is selected.
  if (selectedPacket_ < 0 || DataStringGrid->currentIndex().isValid()) return;
  const qsizetype row = model_->RowOfPacket(selectedPacket_);
  if (row >= 0) SelectPacketRow(static_cast<int>(row));
}

void TZVDataAnalystForm::AddFieldFilterMenus() {
  QMenu* apply = AddFieldFilterMenu(DecodePopupMenu, "Apply as Filter", "Apply",
                                    [this](FilterJoin join) { UseSelectedFieldFilter(join, true); });
  QMenu* prepare = AddFieldFilterMenu(DecodePopupMenu, "Prepare as Filter", "Prepare",
                                      [this](FilterJoin join) { UseSelectedFieldFilter(join, false); });
  // Both menus are enabled only when the selected tree field yields filter text. This is checked
  // each time the popup is about to show.
  connect(DecodePopupMenu, &QMenu::aboutToShow, this, [this, apply, prepare] {
    const bool keyed = !SelectedFieldFilter().isEmpty();
    apply->setEnabled(keyed);
    prepare->setEnabled(keyed);
  });
}

// Empty when no packet is shown or no decode-tree item is current.
QString TZVDataAnalystForm::SelectedFieldFilter() const {
  const ZV_CATPURE_DATA_PACKET* packet = ShownPacket();
  const ZV_PACKET_FIELD_NODE* node = DecodeTreeNode(DataTreeView->currentItem());
  if (packet == nullptr || node == nullptr) return {};
  return QString::fromStdString(FieldFilterText(node, packet->Frame, packet->Header.CapturedLength));
}

void TZVDataAnalystForm::UseSelectedFieldFilter(FilterJoin join, bool apply) {
  const QString selected = SelectedFieldFilter();
  if (selected.isEmpty()) return;
  // The field's filter is joined to the bar's present text. Apply runs the result; prepare only
  // puts it in the bar for editing.
  const QString text =
      QString::fromStdString(JoinFilterTexts(DisplayFilterBar->Text().toStdString(), selected.toStdString(), join));
  if (apply) {
    DisplayFilterBar->Apply(text);
  } else {
    DisplayFilterBar->SetText(text);
  }
}
