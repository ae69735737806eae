// The "Mac Traffic Statistics" and "IP Traffic Statistics" pages: one row per pair of
// stations, with the packets and bytes each way. Only pairs marked changed are rewritten.
#pragma once

#include <QWidget>
#include <vector>

#include "engine/statistics/station_statistics.h"

class TStatisticsList;
class TStatisticsListItem;

template <typename StationAddress>
class TTrafficListPage : public QWidget {
 public:
  using Relation = STATION_RELATION_ITEM<StationAddress>;

  TTrafficListPage(QWidget* parent, StationStatistics<StationAddress>& statistics);

  void Refresh();
  TStatisticsList* List() const { return list_; }

 private:
  void WriteRow(TStatisticsListItem& row, const Relation& relation);

  StationStatistics<StationAddress>& statistics_;
  std::vector<TStatisticsListItem*> rows_;  // by the relations' ListRow
  TStatisticsList* list_ = nullptr;
};

using TMacTrafficPage = TTrafficListPage<HardwareAddress>;
using TIpTrafficPage = TTrafficListPage<Ipv4Address>;
