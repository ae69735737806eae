// Writing a whole HTML report: the head, the generation time, the chosen statistics
// sections in their fixed order, the packet table and the footer. The chart pictures are
// made by the caller's writeChart, once the report file exists, at the place
// HtmlChartPicturePath gives; the report refers to those that were written.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/export/html_report.h"
#include "engine/packets/packet_list.h"

struct HtmlReport {
  zv::platform::UtcCalendar generated{};
  // A table section is written when its table is present, indexed by HtmlTableSection.
  std::array<std::optional<HtmlListTable>, 7> tables;
  // A chart section is wanted when its flag is set, indexed by HtmlChartSection; it is
  // written when writeChart made its picture at the given path.
  std::array<bool, 5> charts{};
  std::function<bool(HtmlChartSection section, const std::string& picturePath)> writeChart;
  bool packetSummary = false;
  bool packetDetails = false;  // rows that open to show fields and bytes
  int listColumnWidths[5] = {};
  std::string homePage;
};

// PS_SUCCESS, or PS_FAILURE when the report cannot be created or written (a previous file
// stays as it was). With details, "minus.gif" and "plus.gif" are written beside the report.
int WriteHtmlReport(const std::string& path, const HtmlReport& report, const PacketList& packets);
