// The "Protocol Statistics" page: a checked row per protocol that has seen packets, and a
// chart with a slice per checked protocol whose count is not 0.
#pragma once

#include <QWidget>
#include <vector>

#include "engine/dissection/protocol_registry.h"

class QAbstractButton;
class TStatisticsList;
class TStatisticsListItem;
class TZVChart;

class TProtocolStatisticsPage : public QWidget {
 public:
  TProtocolStatisticsPage(QWidget* parent, std::vector<ZV_PROTOCOL_STATISTICS>& protocols);

  void Refresh();
  TStatisticsList* List() const { return list_; }
  TZVChart* Chart() const { return chart_; }

 private:
  void RefreshEntry(ZV_PROTOCOL_STATISTICS& entry, size_t index);
  TStatisticsListItem* AddRow(ZV_PROTOCOL_STATISTICS& entry, size_t index);
  void CheckChanged(TStatisticsListItem* row);
  // Marks every listed protocol changed; with `forgetSlices` the chart starts over.
  void RefreshAll(bool forgetSlices);

  std::vector<ZV_PROTOCOL_STATISTICS>& protocols_;
  std::vector<TStatisticsListItem*> rows_;  // by protocol, null until the protocol is listed
  TStatisticsList* list_ = nullptr;
  TZVChart* chart_ = nullptr;
  QAbstractButton* packetButton_ = nullptr;
};
