// The "Size Distribution" page: one checked row and one slice per frame size class from
// the start, by direction or in total; with the Other button down, the unchecked classes
// add up in an "Other" slice.
#pragma once

#include <QWidget>
#include <array>

#include "engine/statistics/traffic_statistics.h"

class QAbstractButton;
class TStatisticsList;
class TStatisticsListItem;
class TZVChart;

class TSizeDistributionPage : public QWidget {
 public:
  TSizeDistributionPage(QWidget* parent, TRAFFIC_STATISTICS& statistics);

  void Refresh();
  TStatisticsList* List() const { return list_; }
  TZVChart* Chart() const { return chart_; }

 private:
  void CreateButtons(class QLayout* tools);
  void WriteRow(int sizeClass);
  void SetSlice(int sizeClass, uint64_t value);
  uint64_t ValueOf(int sizeClass) const;
  bool IsChecked(int sizeClass) const;
  void CheckChanged(TStatisticsListItem* row);
  void TouchAll();
  // Clears the chart, forgets every slice, touches every class, and refreshes.
  void Rebuild();

  TRAFFIC_STATISTICS& statistics_;
  std::array<TStatisticsListItem*, kSizeClassCount> rows_{};
  TStatisticsList* list_ = nullptr;
  TZVChart* chart_ = nullptr;
  QAbstractButton* inboundButton_ = nullptr;
  QAbstractButton* outboundButton_ = nullptr;
  QAbstractButton* passButton_ = nullptr;
  QAbstractButton* otherButton_ = nullptr;
  int otherSlice_ = kNoPieSlice;
};
