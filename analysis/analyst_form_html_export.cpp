// The analysis window's HTML report: the sections chosen in the options dialog (without
// the direction and size counts of a window that never captured live), the statistics
// lists as they are shown, the chart pictures in the charts' current kinds,
// and the packet table.
#include <QApplication>
#include <QTreeWidget>

#include "analysis/data_string_grid.h"
#include "analysis/html_exp_opt_form.h"
#include "analysis/packet_list_model.h"
#include "analysis/statistics/statistics_list.h"
#include "analysis/statistics/statistics_pages.h"
#include "analysis/zv_data_analyst_form.h"
#include "engine/io/file_failure_text.h"
#include "engine/export/html_report_file.h"
#include "platform/time_utils.h"
#include "widgets/charts/chart_pictures.h"
#include "widgets/charts/zv_chart.h"
#include "widgets/help_links.h"

namespace {

// The list as shown: header captions at their widths, rows in their current order.
HtmlListTable ListTableOf(const QTreeWidget& list) {
  HtmlListTable table;
  const QTreeWidgetItem* header = list.headerItem();
  for (int column = 0; column < list.columnCount(); ++column) {
    table.columns.push_back({header->text(column).toStdString(), list.columnWidth(column)});
  }
  for (int index = 0; index < list.topLevelItemCount(); ++index) {
    const QTreeWidgetItem* item = list.topLevelItem(index);
    std::vector<std::string>& row = table.rows.emplace_back();
    for (int column = 0; column < list.columnCount(); ++column) row.push_back(item->text(column).toStdString());
  }
  return table;
}

// The chart on white at the report's picture size, then with its own background again.
bool WriteChartPicture(TZVChart& chart, const std::string& path) {
  const QColor background = chart.BackgroundColor();
  chart.SetBackgroundColor(Qt::white);
  const bool written = SaveChartJpeg(chart, QString::fromStdString(path), kHtmlChartWidth, kHtmlChartHeight);
  chart.SetBackgroundColor(background);
  return written;
}

struct SectionChoice {
  bool table;
  bool chart;
};

// The choices by section, in the order of HtmlTableSection; the traffic lists have no chart.
std::array<SectionChoice, 7> SectionChoices(const HtmlExportChoices& choices) {
  return {{{choices.generalTable, choices.generalChart},
           {choices.protocolTable, choices.protocolChart},
           {choices.macTraffic, false},
           {choices.macTable, choices.macChart},
           {choices.ipTraffic, false},
           {choices.ipTable, choices.ipChart},
           {choices.sizeTable, choices.sizeChart}}};
}

std::optional<HtmlChartSection> ChartSectionOf(HtmlTableSection section) {
  switch (section) {
    case HtmlTableSection::General: return HtmlChartSection::General;
    case HtmlTableSection::Protocol: return HtmlChartSection::Protocol;
    case HtmlTableSection::Mac: return HtmlChartSection::Mac;
    case HtmlTableSection::Ip: return HtmlChartSection::Ip;
    case HtmlTableSection::Size: return HtmlChartSection::Size;
    default: return std::nullopt;
  }
}

void FillStatisticsSections(HtmlReport& report, const HtmlExportChoices& choices, const TStatisticsPages& pages) {
  const std::array<SectionChoice, 7> wanted = SectionChoices(choices);
  for (size_t index = 0; index < wanted.size(); ++index) {
    const auto section = static_cast<HtmlTableSection>(index);
    if (wanted[index].table) report.tables[index] = ListTableOf(*pages.List(section));
    const std::optional<HtmlChartSection> chart = ChartSectionOf(section);
    if (!wanted[index].chart || !chart) continue;
    report.charts[static_cast<size_t>(*chart)] = true;
  }
  report.writeChart = [&pages](HtmlChartSection section, const std::string& picturePath) {
    return WriteChartPicture(*pages.Chart(section), picturePath);
  };
}

}  // namespace

void TZVDataAnalystForm::ExportHtmlReport(const QString& path) {
  TZVHtmlExpOptForm options(this);
  if (!capturedLive_) options.LeaveOutLiveOnlySections();
  if (options.exec() != QDialog::Accepted) return;
  const HtmlExportChoices choices = options.Choices();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  HtmlReport report;
  zv::platform::FileTimeToUtcCalendar(zv::platform::CurrentFileTime(), &report.generated);
  FillStatisticsSections(report, choices, *statisticsPages_);
  report.packetSummary = choices.packetSummary;
  report.packetDetails = choices.packetDetails;
  for (int column = 1; column <= 5; ++column) report.listColumnWidths[column - 1] = DataStringGrid->columnWidth(column);
  report.homePage = kHomePage;
  int status = WriteHtmlReport(path.toStdString(), report, model_->Packets());
  QApplication::restoreOverrideCursor();
  if (status != PS_SUCCESS) ShowWriteFailure("Fail to export packets!", path.toStdString());
}
