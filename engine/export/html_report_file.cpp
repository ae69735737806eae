/*
 * Writes a whole HTML report into a BufferedTextFile: the pictures for the detail rows, then the
 * head, generated line, the sections in kSectionOrder, the optional packet table and the footer,
 * and last Finish. A table section needs its optional table; a chart section needs its flag, a
 * writeChart callback and that callback's success. The result is PS_SUCCESS only when both the
 * file and any wanted pictures were written.
 */
#include "engine/export/html_report_file.h"

#include "engine/export/html_packet_table.h"
#include "engine/export/report_pictures.h"
#include "engine/io/buffered_text_file.h"

namespace {

// When table is true, index is an HtmlTableSection value; otherwise an HtmlChartSection value.
struct SectionStep {
  bool table;
  int index;
};

// Network, protocol, MAC traffic, MAC, IP traffic, IP and size sections, each table
// before its chart.
constexpr SectionStep kSectionOrder[] = {
    {true, static_cast<int>(HtmlTableSection::General)},   {false, static_cast<int>(HtmlChartSection::General)},
    {true, static_cast<int>(HtmlTableSection::Protocol)},  {false, static_cast<int>(HtmlChartSection::Protocol)},
    {true, static_cast<int>(HtmlTableSection::MacTraffic)}, {true, static_cast<int>(HtmlTableSection::Mac)},
    {false, static_cast<int>(HtmlChartSection::Mac)},      {true, static_cast<int>(HtmlTableSection::IpTraffic)},
    {true, static_cast<int>(HtmlTableSection::Ip)},        {false, static_cast<int>(HtmlChartSection::Ip)},
    {true, static_cast<int>(HtmlTableSection::Size)},      {false, static_cast<int>(HtmlChartSection::Size)},
};

void AppendSections(std::string& html, const std::string& path, const HtmlReport& report) {
  for (const SectionStep& step : kSectionOrder) {
    if (step.table) {
      // step.index is both the enum value and the array slot, so the enum order must match the
      // arrays in HtmlReport.
      const std::optional<HtmlListTable>& table = report.tables[static_cast<size_t>(step.index)];
      if (table) AppendHtmlTableSection(html, static_cast<HtmlTableSection>(step.index), *table);
    } else if (report.charts[static_cast<size_t>(step.index)] && report.writeChart) {
      auto section = static_cast<HtmlChartSection>(step.index);
      const std::string picturePath = HtmlChartPicturePath(path, section);
      // The picture is written at the full path but referred to by file name alone, which works
      // because HtmlChartPicturePath keeps it in the report's directory.
      if (report.writeChart(section, picturePath)) AppendHtmlChartSection(html, section, HtmlFileName(picturePath));
    }
  }
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // A path without '/' means the current directory; "/r.html" gives "/".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int WriteHtmlReport(const std::string& path, const HtmlReport& report, const PacketList& packets) {
  BufferedTextFile file;
  if (!file.Open(path)) return PS_FAILURE;
  // Details need the packet summary too; packetDetails alone has no effect.
  const bool details = report.packetSummary && report.packetDetails;
  // Pictures are needed only for detail rows; when they fail the report is still written, but the
  // result becomes PS_FAILURE.
  bool picturesWritten = !details || WriteReportPictures(DirectoryOf(path));
  AppendHtmlReportHead(file.Text());
  AppendHtmlGeneratedLine(file.Text(), report.generated);
  AppendSections(file.Text(), path, report);
  if (report.packetSummary) {
    AppendHtmlPacketTableStart(file.Text(), report.listColumnWidths);
    int number = 0;
    for (ZV_CATPURE_DATA_PACKET* packet : packets) {
      // Rows are numbered from 0; the summarise result is ignored, so an unsummarisable packet
      // just gets its "Unknown" row.
      AppendHtmlPacketRow(file.Text(), number++, packet, details);
      file.Flush();
    }
    AppendHtmlPacketTableEnd(file.Text());
  }
  AppendHtmlReportFooter(file.Text(), report.homePage);
  // Finish runs after the footer and decides whether the file counts as written.
  bool written = file.Finish();
  return written && picturesWritten ? PS_SUCCESS : PS_FAILURE;
}
