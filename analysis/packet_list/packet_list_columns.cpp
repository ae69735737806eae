/*
 * Keeps the packet list's column widths. The constructor applies widths from the settings store,
 * FitToFirstRows sizes the columns once when no stored widths were applied, and any header resize
 * not made by this class writes every width back. The sizing_ flag marks the class's own resizes
 * so they are not stored.
 */
#include "analysis/packet_list/packet_list_columns.h"

#include <QHeaderView>
#include <QStringList>
#include <QTableView>

#include "analysis/packet_list_model.h"
#include "engine/core/settings_keys.h"
#include "platform/settings_store.h"

namespace {

// A stored width above this, or one not positive, makes the whole stored list ignored.
constexpr int kLargestStoredWidth = 4000;
// Caps the Summary column's content-fitted width; the column may still grow wider to fill the
// viewport.
constexpr int kWidestFittedSummary = 500;

}  // namespace

PacketListColumns::PacketListColumns(QTableView* view) : QObject(view), view_(view) {
  fitted_ = ApplyStoredWidths();
  connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    if (!sizing_) StoreWidths();
  });
}

bool PacketListColumns::ApplyStoredWidths() {
  const std::optional<std::string> stored = zv::settings::ReadString(kZelvoranSettingsKey, kStoredWidthsValue);
  if (!stored) return false;
  const QStringList texts = QString::fromStdString(*stored).split(',');
  // A count other than the model's column count rejects the whole stored text.
  if (texts.size() != PacketListModel::ColumnCount) return false;
  std::vector<int> widths;
  for (const QString& text : texts) {
    bool number = false;
    const int width = text.toInt(&number);
    if (!number || width <= 0 || width > kLargestStoredWidth) return false;  // not ours: the fitted widths instead
    widths.push_back(width);
  }
  // Set around the loop because setColumnWidth fires sectionResized, which would otherwise store
  // these widths straight back.
  sizing_ = true;
  for (int column = 0; column < PacketListModel::ColumnCount; ++column) view_->setColumnWidth(column, widths[column]);
  sizing_ = false;
  return true;
}

void PacketListColumns::StoreWidths() const {
  QStringList texts;
  for (int column = 0; column < PacketListModel::ColumnCount; ++column) {
    texts << QString::number(view_->columnWidth(column));
  }
  // Writes only when CreateKey succeeds; on failure the stored widths stay as they were.
  if (zv::settings::CreateKey(kZelvoranSettingsKey)) {
    zv::settings::WriteString(kZelvoranSettingsKey, kStoredWidthsValue, texts.join(',').toStdString());
  }
}

void PacketListColumns::FitToFirstRows() {
  // Runs at most once: it returns after stored widths were applied, after an earlier fit, or while
  // row 0's ID cell has no data, which is the model's blank placeholder row.
  if (fitted_ || !view_->model()->index(0, PacketListModel::IdColumn).data().isValid()) return;  // no packet yet
  fitted_ = true;
  sizing_ = true;
  int othersWidth = 0;
  for (int column = 0; column < PacketListModel::ColumnCount; ++column) {
    if (column == PacketListModel::SummaryColumn) continue;
    view_->resizeColumnToContents(column);
    othersWidth += view_->columnWidth(column);
  }
  view_->resizeColumnToContents(PacketListModel::SummaryColumn);
  const int fitted = std::min(view_->columnWidth(PacketListModel::SummaryColumn), kWidestFittedSummary);
  // Example: a 900-pixel viewport with the other columns summing to 600 gives Summary 300, unless
  // its fitted width (at most 500) is larger, for example 450.
  view_->setColumnWidth(PacketListModel::SummaryColumn, std::max(view_->viewport()->width() - othersWidth, fitted));
  sizing_ = false;
}
