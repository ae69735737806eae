// The seven statistics pages of an analysis window and the counters behind them. The
// window counts every packet it keeps, refreshes the pages after each intake batch and,
// while it captures live, ends a second of rates once a second.
#pragma once

#include <array>

#include "engine/dissection/analysis_context.h"
#include "engine/export/html_report.h"
#include "engine/statistics/local_hardware_addresses.h"
#include "engine/statistics/traffic_statistics.h"

class QStackedWidget;
class QWidget;
class TGeneralStatisticsPage;
class TProtocolStatisticsPage;
class TSizeDistributionPage;
class TStatisticsList;
class TZVChart;
template <typename StationAddress>
class TStationStatisticsPage;
template <typename StationAddress>
class TTrafficListPage;

class TStatisticsPages {
 public:
  // Adds the pages to `stack` in tab order: "General", "Protocol Statistics", "Mac
  // Traffic Statistics", "Mac Statistics", "IP Traffic Statistics", "IP Statistics",
  // "Size Distribution". The pages must not outlive this object.
  explicit TStatisticsPages(QStackedWidget* stack);
  // Takes the pages away with the counters they show.
  ~TStatisticsPages();
  TStatisticsPages(const TStatisticsPages&) = delete;
  TStatisticsPages& operator=(const TStatisticsPages&) = delete;

  // `live` holds the local hardware addresses while the window captures live, else null.
  void Count(const PACKET_ANALYST_CONTEXT& context, const LocalHardwareAddresses* live);
  // MAC traffic, MAC statistics, IP traffic, IP statistics, protocol, size, in that order.
  void RefreshAfterBatch();
  void UpdateRates();

  TStatisticsList* List(HtmlTableSection section) const;
  TZVChart* Chart(HtmlChartSection section) const;

 private:
  std::array<QWidget*, 7> Pages() const;

  TRAFFIC_STATISTICS statistics_;
  TGeneralStatisticsPage* general_ = nullptr;
  TProtocolStatisticsPage* protocols_ = nullptr;
  TTrafficListPage<HardwareAddress>* macTraffic_ = nullptr;
  TStationStatisticsPage<HardwareAddress>* mac_ = nullptr;
  TTrafficListPage<Ipv4Address>* ipTraffic_ = nullptr;
  TStationStatisticsPage<Ipv4Address>* ip_ = nullptr;
  TSizeDistributionPage* size_ = nullptr;
};
