/*
 * Owns the traffic counters and the seven pages that display them. The constructor builds each
 * page over its part of the counters and adds the pages to the stack in tab order. Count feeds
 * packets into the counters, RefreshAfterBatch pushes the changes to the pages, and List and Chart
 * map report sections to the pages' widgets.
 */
#include "analysis/statistics/statistics_pages.h"

#include <QStackedWidget>

#include "analysis/statistics/general_statistics_page.h"
#include "analysis/statistics/protocol_statistics_page.h"
#include "analysis/statistics/size_distribution_page.h"
#include "analysis/statistics/station_statistics_page.h"
#include "analysis/statistics/statistics_list.h"
#include "analysis/statistics/traffic_list_page.h"
#include "engine/dissection/protocol_registry.h"

TStatisticsPages::TStatisticsPages(QStackedWidget* stack) {
  // The protocol statistics are built before the protocol page is constructed over them.
  PsBuildProtocolStatistics(statistics_.Protocols);
  general_ = new TGeneralStatisticsPage(stack, statistics_);
  protocols_ = new TProtocolStatisticsPage(stack, statistics_.Protocols);
  // Each MAC page and its IP twin share one StationStatistics; the traffic page clears the Changed
  // flags of relations and the station page clears those of items, so the two refreshes do not
  // consume each other's flags.
  macTraffic_ = new TMacTrafficPage(stack, statistics_.Mac);
  mac_ = new TMacStatisticsPage(stack, statistics_.Mac);
  ipTraffic_ = new TIpTrafficPage(stack, statistics_.Ip);
  ip_ = new TIpStatisticsPage(stack, statistics_.Ip);
  size_ = new TSizeDistributionPage(stack, statistics_);
  // Insertion order here sets the tab order.
  for (QWidget* page : Pages()) stack->addWidget(page);
}

TStatisticsPages::~TStatisticsPages() {
  // The pages hold references into statistics_, so they are deleted here, before that member is
  // destroyed.
  for (QWidget* page : Pages()) delete page;
}

std::array<QWidget*, 7> TStatisticsPages::Pages() const {
  return {general_, protocols_, macTraffic_, mac_, ipTraffic_, ip_, size_};
}

void TStatisticsPages::Count(const PACKET_ANALYST_CONTEXT& context, const LocalHardwareAddresses* live) {
  CountPacket(statistics_, context, live);
}

void TStatisticsPages::RefreshAfterBatch() {
  macTraffic_->Refresh();
  mac_->Refresh();
  ipTraffic_->Refresh();
  ip_->Refresh();
  protocols_->Refresh();
  size_->Refresh();
}

void TStatisticsPages::UpdateRates() { general_->UpdateRates(); }

// A section outside the enum yields null.
TStatisticsList* TStatisticsPages::List(HtmlTableSection section) const {
  switch (section) {
    case HtmlTableSection::General: return general_->List();
    case HtmlTableSection::Protocol: return protocols_->List();
    case HtmlTableSection::MacTraffic: return macTraffic_->List();
    case HtmlTableSection::Mac: return mac_->List();
    case HtmlTableSection::IpTraffic: return ipTraffic_->List();
    case HtmlTableSection::Ip: return ip_->List();
    case HtmlTableSection::Size: return size_->List();
  }
  return nullptr;
}

// The traffic pages have no chart, so they have no chart section.
TZVChart* TStatisticsPages::Chart(HtmlChartSection section) const {
  switch (section) {
    case HtmlChartSection::General: return general_->Chart();
    case HtmlChartSection::Protocol: return protocols_->Chart();
    case HtmlChartSection::Mac: return mac_->Chart();
    case HtmlChartSection::Ip: return ip_->Chart();
    case HtmlChartSection::Size: return size_->Chart();
  }
  return nullptr;
}
