// The pieces of the HTML report an analysis window writes: the head with its styles and
// the script that opens and closes packet rows, the generation time, the statistics
// sections (a table or a chart picture each, in a fixed order chosen by the caller), the
// packet table (html_packet_table.h) and the footer.
#pragma once

#include <string>
#include <string_view>

#include "engine/export/html_list_table.h"
#include "platform/time_utils.h"

enum class HtmlTableSection { General, Protocol, MacTraffic, Mac, IpTraffic, Ip, Size };
enum class HtmlChartSection { General, Protocol, Mac, Ip, Size };

constexpr int kHtmlChartWidth = 700;
constexpr int kHtmlChartHeight = 300;

void AppendHtmlReportHead(std::string& html);
// "Generated on %d-%02d-%02d at %02d:%02d:%02d" between two rules.
void AppendHtmlGeneratedLine(std::string& html, const zv::platform::UtcCalendar& now);
void AppendHtmlTableSection(std::string& html, HtmlTableSection section, const HtmlListTable& table);
// The heading and the picture reference; `pictureName` is the file name without directory.
void AppendHtmlChartSection(std::string& html, HtmlChartSection section, const std::string& pictureName);
void AppendHtmlReportFooter(std::string& html, std::string_view homePage);

// Where a chart's picture goes: the report path without the extension of its file name,
// followed by "_netchart.jpg", "_protchart.jpg", "_MacChart.jpg", "_IPChart.jpg" or
// "_SizeChart.jpg". A dot in a directory name is not taken for an extension.
std::string HtmlChartPicturePath(const std::string& reportPath, HtmlChartSection section);
// The file name part of a path.
std::string HtmlFileName(const std::string& path);
