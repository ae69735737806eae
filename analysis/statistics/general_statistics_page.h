// The "General" page of a live capture: packets and bytes by direction in a list and a
// chart, and the two scrolling graphs of packets and bytes per second. Everything here
// changes once a second, in UpdateRates.
#pragma once

#include <QWidget>

#include "engine/statistics/traffic_statistics.h"

class QAbstractButton;
class QGroupBox;
class TRateGraph;
class TStatisticsList;
class TZVChart;

class TGeneralStatisticsPage : public QWidget {
 public:
  TGeneralStatisticsPage(QWidget* parent, TRAFFIC_STATISTICS& statistics);

  // Ends the current second: graph captions, hints and plots, the list and the chart.
  void UpdateRates();
  TStatisticsList* List() const { return list_; }
  TZVChart* Chart() const { return chart_; }

 private:
  QGroupBox* CreateRateBox(const char* name, const char* graphName, const QString& caption, TRateGraph** graph);
  void WriteList();
  void SetSlices();

  TRAFFIC_STATISTICS& statistics_;
  TStatisticsList* list_ = nullptr;
  TZVChart* chart_ = nullptr;
  QAbstractButton* packetButton_ = nullptr;
  QGroupBox* packetRateBox_ = nullptr;
  QGroupBox* byteRateBox_ = nullptr;
  TRateGraph* packetGraph_ = nullptr;
  TRateGraph* byteGraph_ = nullptr;
};
