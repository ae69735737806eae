// The analysis window's display filter: the filter bar above the list, the filter pass
// with its progress, and "Displayed: N of M" beside the page tabs.
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTabBar>

#include "analysis/data_string_grid.h"
#include "analysis/display_filter/display_filter_bar.h"
#include "analysis/display_filter/packet_list_filter.h"
#include "analysis/packet_list_model.h"
#include "analysis/zv_data_analyst_form.h"
#include "engine/core/status.h"
#include "engine/filter/display_filter.h"

namespace {

constexpr int kProgressWidth = 120;

}  // namespace

void TZVDataAnalystForm::CreateDisplayFilter() {
  DisplayFilterBar = new TDisplayFilterBar(this);
  connect(DisplayFilterBar, &TDisplayFilterBar::filterApplied, this, &TZVDataAnalystForm::DisplayFilterApplied);
  listFilter_ = new PacketListFilter(model_, this);
  connect(listFilter_, &PacketListFilter::rowsAdded, this, [this](const PacketListModel::RowMap& rows) {
    if (std::find(rows.begin(), rows.end(), static_cast<uint32_t>(selectedPacket_)) != rows.end()) {
      SelectShownPacketRow();
    }
  });
  connect(listFilter_, &PacketListFilter::progress, this, [this](qsizetype tested, qsizetype total) {
    FilterProgress->setRange(0, static_cast<int>(std::max<qsizetype>(total, 1)));
    FilterProgress->setValue(static_cast<int>(tested));
    FilterProgress->setVisible(tested < total);
  });
  connect(listFilter_, &PacketListFilter::finished, this, [this] {
    FilterProgress->hide();
    SelectShownPacketRow();
  });
  connect(model_, &QAbstractItemModel::rowsInserted, this, &TZVDataAnalystForm::ShowDisplayedCount);
  connect(model_, &QAbstractItemModel::modelReset, this, &TZVDataAnalystForm::ShowDisplayedCount);
}

QWidget* TZVDataAnalystForm::CreateStatusRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 4, 0);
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
  DisplayedLabel->setText(
      QString("Displayed: %1 of %2").arg(model_->DisplayedRows()).arg(static_cast<qulonglong>(model_->Packets().size())));
}

void TZVDataAnalystForm::DisplayFilterApplied(const QString& text) {
  std::unique_ptr<FilterProgram> program;
  if (!text.isEmpty()) {
    FilterError error;
    if (CompileDisplayFilter(text.toStdString(), &program, &error) != PS_SUCCESS) return;  // the bar refused it
  }
  listFilter_->SetProgram(std::move(program));
}

void TZVDataAnalystForm::SelectShownPacketRow() {
  if (selectedPacket_ < 0 || DataStringGrid->currentIndex().isValid()) return;
  const qsizetype row = model_->RowOfPacket(selectedPacket_);
  if (row >= 0) SelectPacketRow(static_cast<int>(row));
}
