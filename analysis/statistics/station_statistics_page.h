// The "Mac Statistics" and "IP Statistics" pages: one checked or unchecked row per
// station, and a chart with a slice per checked station (and, with the Other button
// down, one "Other" slice for the unchecked ones). Only stations marked changed are
// rewritten on a refresh.
#pragma once

#include <QWidget>
#include <vector>

#include "engine/statistics/station_statistics.h"

class QAbstractButton;
class TStatisticsList;
class TStatisticsListItem;
class TZVChart;

template <typename StationAddress>
class TStationStatisticsPage : public QWidget {
 public:
  using Item = STATION_STATISTICS_ITEM<StationAddress>;

  TStationStatisticsPage(QWidget* parent, StationStatistics<StationAddress>& statistics);

  void Refresh();
  // Clears the chart, marks every station changed without slice, and refreshes.
  void Rebuild();
  TStatisticsList* List() const { return list_; }
  TZVChart* Chart() const { return chart_; }

 private:
  void CreateButtons(class QLayout* tools);
  void RefreshItem(Item& item, int record);
  TStatisticsListItem* AddRow(Item& item, int record);
  void WriteNumbers(TStatisticsListItem& row, const Item& item);
  void RefreshOtherSlice();
  uint64_t ValueOf(const Item& item) const;
  QString SliceLabel(const Item& item) const;
  void CheckChanged(TStatisticsListItem* row);
  void MarkAllChangedAndRefresh();

  StationStatistics<StationAddress>& statistics_;
  std::vector<TStatisticsListItem*> rows_;  // by the stations' ListRow
  TStatisticsList* list_ = nullptr;
  TZVChart* chart_ = nullptr;
  QAbstractButton* packetButton_ = nullptr;
  QAbstractButton* sentButton_ = nullptr;
  QAbstractButton* receivedButton_ = nullptr;
  QAbstractButton* otherButton_ = nullptr;
  QAbstractButton* aliasButton_ = nullptr;
  int otherSlice_ = kNoPieSlice;
};

using TMacStatisticsPage = TStationStatisticsPage<HardwareAddress>;
using TIpStatisticsPage = TStationStatisticsPage<Ipv4Address>;
