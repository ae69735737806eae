/*
 * Lists pairs of stations with their packet and byte counts in each direction. Refresh walks the
 * relations of the shared station statistics and, for each one marked changed, adds a row or
 * rewrites its existing one through WriteRow, then clears the flag. A relation's ListRow indexes
 * rows_, and the row's record equals that same index.
 */
#include "analysis/statistics/traffic_list_page.h"

#include <QVBoxLayout>

#include "analysis/statistics/station_page_traits.h"
#include "analysis/statistics/statistics_list.h"
#include "analysis/statistics/statistics_page_controls.h"
#include "engine/statistics/statistics_columns.h"

template <typename StationAddress>
TTrafficListPage<StationAddress>::TTrafficListPage(QWidget* parent, StationStatistics<StationAddress>& statistics)
    : QWidget(parent), statistics_(statistics) {
  const char* prefix = StationPageTraits<StationAddress>::kPrefix;
  // The Gap column is passed as unsorted, so clicking its header does not sort.
  list_ = new TStatisticsList(this, ControlName(prefix, "TrafficListView").toUtf8().constData(),
                              {std::begin(kRelationCaptions), std::end(kRelationCaptions)},
                              static_cast<int>(RelationColumn::Gap));
  // With no chart, the list fills the page; the returned tool row stays empty.
  LayOutPage(this, list_, nullptr);
}

template <typename StationAddress>
void TTrafficListPage<StationAddress>::Refresh() {
  for (const auto& relation : statistics_.Relations()) {
    if (relation->Changed == 0) continue;
    if (relation->ListRow == kNoListRow) {
      // The record and ListRow are both the row's index in rows_.
      auto* row = new TStatisticsListItem(static_cast<int>(rows_.size()));
      relation->ListRow = static_cast<int>(rows_.size());
      rows_.push_back(row);
      WriteRow(*row, *relation);
      list_->addTopLevelItem(row);
    } else {
      WriteRow(*rows_[relation->ListRow], *relation);
    }
    relation->Changed = 0;
  }
}

template <typename StationAddress>
void TTrafficListPage<StationAddress>::WriteRow(TStatisticsListItem& row, const Relation& relation) {
  using Traits = StationPageTraits<StationAddress>;
  // Each station cell gets its text from the traits and a numeric key, so addresses sort by value.
  auto station = [&row](RelationColumn column, const StationAddress& address) {
    row.SetCell(static_cast<int>(column), QString::fromStdString(Traits::TrafficText(address)),
                Traits::SortKey(address));
  };
  station(RelationColumn::Station1, relation.Station1->Address);
  // The counts are mirrored around the stations: packets and bytes from 1 to 2, then bytes and
  // packets from 2 to 1.
  row.SetCount(static_cast<int>(RelationColumn::Packets1To2), relation.Packets1To2);
  row.SetCount(static_cast<int>(RelationColumn::Bytes1To2), relation.Bytes1To2);
  row.SetCount(static_cast<int>(RelationColumn::Bytes2To1), relation.Bytes2To1);
  row.SetCount(static_cast<int>(RelationColumn::Packets2To1), relation.Packets2To1);
  station(RelationColumn::Station2, relation.Station2->Address);
}

// Explicit instantiations for the MAC and IP traffic pages.
template class TTrafficListPage<HardwareAddress>;
template class TTrafficListPage<Ipv4Address>;
