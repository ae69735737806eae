/*
 * Holds the fixed text of the HTML report and the pieces built from it: the head with its styles
 * and ClickPacketItem script, the generated line, table and chart sections, the footer, and the
 * file and picture paths for charts. The TextOf overloads map each section value to its heading
 * markup, or to its chart heading and picture suffix; a value outside the enums yields empty
 * texts. Paths are split only at '/'.
 */
#include "engine/export/html_report.h"

#include <cstdio>

namespace {

// The script toggles the row with id "packet" + obj_id and swaps the picture with id "img_" +
// obj_id between minus.gif and plus.gif; the packet table writes those ids and the report writer
// puts both pictures beside the report.
const char kHead[] =
    "<HTML>\r\n"
    "<HEAD>\r\n"
    "<style type=\"text/css\">\r\n"
    "<!--\r\n"
    "TD {font-family: Tahoma, Verdana, Arial; font-size: 8pt; font-weight: normal; color: #000000}\r\n"
    "body {font-family: Tahoma, Verdana, Arial; font-size: 8pt; font-weight: normal; color: #000000}\r\n"
    "PRE {font-family: \"Courier New\"; font-size: 8pt; font-weight: normal; color: #000000}\r\n"
    "font.w {font-family: Tahoma, Verdana, Arial; font-size: 10pt; font-weight: bold; color: #000000}\r\n"
    "font.b {font-family: Tahoma, Verdana, Arial; font-size: 8pt; font-weight: bold; color: #000000}\r\n"
    "//-->\r\n"
    "</style>\r\n"
    "<script LANGUAGE=\"JScript\">\r\n"
    "function ClickPacketItem(oObject, obj_id)\r\n"
    "{\r\n"
    "  var packet = document.getElementById(\"packet\" + obj_id);\r\n"
    "  var image = document.getElementById(\"img_\" + obj_id);\r\n"
    "  if (packet.style.display == \"none\") {\r\n"
    "    packet.style.display = \"\";\r\n"
    "    image.src = \"minus.gif\";\r\n"
    "  } else {\r\n"
    "    packet.style.display = \"none\";\r\n"
    "    image.src = \"plus.gif\";\r\n"
    "  }\r\n"
    "}\r\n"
    "</script>\r\n"
    "<TITLE>Network Analyzer Report by Zelvoran</TITLE>\r\n"
    "</HEAD>\r\n"
    "<BODY TEXT=\"#0000A0\" BGCOLOR=\"#FFFFFF\">\r\n"
    "\r\n"
    "<FONT CLASS=\"w\">Network Analyzer Report</font>\r\n"
    "\r\n";

struct TableSectionText {
  const char* before;  // up to and including the heading
  const char* after;
};

TableSectionText TextOf(HtmlTableSection section) {
  switch (section) {
    case HtmlTableSection::General:
      return {"<FONT CLASS=\"w\">Network Statistics Report</font>\r\n<P>\r\n", "<br><br>\r\n"};
    case HtmlTableSection::Protocol:
      return {"<FONT CLASS=\"w\">Protocol Statistics Report</font>\r\n<P>\r\n", "<br><br>\r\n"};
    case HtmlTableSection::MacTraffic:
      // The two traffic sections open and close with an extra <P>, unlike the others.
      return {"<P>\r\n<FONT CLASS=\"w\">Mac Traffic Statistics Report</font>\r\n<P>\r\n", "<P>\r\n<br><br>\r\n"};
    case HtmlTableSection::Mac:
      return {"<P>\r\n<FONT CLASS=\"w\">Mac Statistics Report</font>\r\n<P>\r\n", "<br><br>\r\n"};
    case HtmlTableSection::IpTraffic:
      return {"<P>\r\n<FONT CLASS=\"w\">IP Traffic Statistics Report</font>\r\n<P>\r\n", "<P>\r\n<br><br>\r\n"};
    case HtmlTableSection::Ip:
      return {"<P>\r\n<FONT CLASS=\"w\">IP Statistics Report</font>\r\n<P>\r\n", "<br><br>\r\n"};
    case HtmlTableSection::Size:
      return {"<P>\r\n<FONT CLASS=\"w\">Size Distribution Report</font>\r\n<P>\r\n", "<br><br>\r\n"};
  }
  // Reached only for a value outside the enum; nothing is written before or after the table.
  return {"", ""};
}

struct ChartSectionText {
  const char* heading;
  const char* suffix;
};

ChartSectionText TextOf(HtmlChartSection section) {
  switch (section) {
    case HtmlChartSection::General:
      return {"Network Statistics Chart", "_netchart.jpg"};
    case HtmlChartSection::Protocol:
      return {"Protocol Statistics Chart", "_protchart.jpg"};
    case HtmlChartSection::Mac:
      return {"Mac Statistics Chart", "_MacChart.jpg"};
    case HtmlChartSection::Ip:
      return {"IP Statistics Chart", "_IPChart.jpg"};
    case HtmlChartSection::Size:
      return {"Size Distribution Chart", "_SizeChart.jpg"};
  }
  // As above, such a value gives no heading and no picture suffix.
  return {"", ""};
}

// A file name as a relative address: characters that would end the attribute or change
// what the address means are written as %XX.
void AppendUrlText(std::string& html, const std::string& name) {
  for (unsigned char c : name) {
    // '%' is encoded too, so a name already holding "%41" is not read as an escape; "a#b.jpg"
    // becomes "a%23b.jpg". Spaces and all other characters pass unchanged.
    if (c == '"' || c == '%' || c == '#' || c == '?' || c == '<' || c == '>' || c < 0x20) {
      char escaped[4];
      // Four bytes hold '%', two hex digits and the terminator, since c is at most 0xFF.
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      html += escaped;
    } else {
      html += static_cast<char>(c);
    }
  }
}

}  // namespace

void AppendHtmlReportHead(std::string& html) { html += kHead; }

void AppendHtmlGeneratedLine(std::string& html, const zv::platform::UtcCalendar& now) {
  char line[256];
  // "%%" prints one '%', giving WIDTH="100%". The calendar fields are printed as given, without
  // range checks.
  int length = std::snprintf(line, sizeof line,
                             "<P><HR SIZE=3 WIDTH=\"100%%\">\r\nGenerated on %d-%02d-%02d at %02d:%02d:%02d"
                             "<HR SIZE=3 WIDTH=\"100%%\">\r\n<P>\r\n",
                             now.year, now.month, now.day, now.hour, now.minute, now.second);
  // Even with all six fields at their widest int form the line stays well under 256 characters, so
  // the returned length never exceeds the buffer.
  if (length > 0) html.append(line, static_cast<size_t>(length));
}

void AppendHtmlTableSection(std::string& html, HtmlTableSection section, const HtmlListTable& table) {
  TableSectionText text = TextOf(section);
  html += text.before;
  AppendHtmlListTable(html, table);
  html += text.after;
}

void AppendHtmlChartSection(std::string& html, HtmlChartSection section, const std::string& pictureName) {
  html += "<P>\r\n<FONT CLASS=\"w\">";
  html += TextOf(section).heading;
  html += "</font>\r\n<P>\r\n<IMG SRC=\"";
  AppendUrlText(html, pictureName);
  // The picture is always given the fixed 700 by 300 size in the page.
  html += "\" border=0 width=" + std::to_string(kHtmlChartWidth) + " height=" + std::to_string(kHtmlChartHeight) +
          ">\r\n<P>\r\n<br><br>\r\n";
}

void AppendHtmlReportFooter(std::string& html, std::string_view homePage) {
  html += "<P><br><br><P ALIGN=CENTER>This report was generated by <A HREF=\"";
  html += homePage;
  html += "\">Zelvoran</A>.\r\n</BODY></HTML>\r\n";
}

std::string HtmlFileName(const std::string& path) {
  // A path with no '/' is returned whole.
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HtmlChartPicturePath(const std::string& reportPath, HtmlChartSection section) {
  size_t nameStart = reportPath.find_last_of('/');
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  size_t dot = reportPath.find_last_of('.');
  // The dot counts only inside the file name: "/tmp/a.b/report" keeps its whole path and gives
  // "/tmp/a.b/report_netchart.jpg", while "/tmp/r.html" gives "/tmp/r_netchart.jpg".
  std::string base = dot != std::string::npos && dot >= nameStart ? reportPath.substr(0, dot) : reportPath;
  return base + TextOf(section).suffix;
}
