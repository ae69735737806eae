// The port list text: the line rules of the parser, and the list delivered with the
// TCP/IP decoder library.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "decoders/tcpipdecode/port_list_parser.h"

using zv::tcpipdecode::kTransportTcp;
using zv::tcpipdecode::kTransportUdp;
using zv::tcpipdecode::ParsePortList;
using zv::tcpipdecode::PortListEntry;

namespace {

// Mirrors the comparable fields of PortListEntry, so whole parse results can be compared with
// EXPECT_EQ and printed on failure.
struct Expected {
  std::string keyword;
  WORD port;
  BYTE transport;
  std::string description;
};

std::vector<Expected> Parsed(const std::string& text) {
  std::vector<Expected> entries;
  for (const PortListEntry& entry : ParsePortList(text)) {
    // Every entry straight from the parser is expected to have no bound protocol.
    EXPECT_EQ(entry.boundProtocol, nullptr);
    entries.push_back({entry.keyword, entry.port, entry.transport, entry.description});
  }
  return entries;
}

bool operator==(const Expected& a, const Expected& b) {
  return a.keyword == b.keyword && a.port == b.port && a.transport == b.transport && a.description == b.description;
}

std::ostream& operator<<(std::ostream& out, const Expected& e) {
  // int{} makes the BYTE transport print as a number instead of a character.
  return out << "{" << e.keyword << ", " << e.port << ", " << int{e.transport} << ", \"" << e.description << "\"}";
}

}  // namespace

TEST(PortListParser, LinesAddAnEntryOnlyWhenTheyReachTheirDescription) {
  struct Case {
    const char* label;
    std::string text;
    std::vector<Expected> entries;
  };
  // A line yields an entry only when it has a keyword, a port/transport pair with tcp or udp in
  // any letter case, and a description. Lines starting with # are skipped. CR, LF and CR LF all
  // end lines, and the last line may have no end. Trailing blanks stay in the description, and a
  // port that is not a number gives 0.
  const Case cases[] = {
      {"tab separated", "http\t80/tcp\tWorld Wide Web\r\n", {{"http", 80, kTransportTcp, "World Wide Web"}}},
      {"space separated, several blanks", "domain   53/udp   Domain names\r\n",
       {{"domain", 53, kTransportUdp, "Domain names"}}},
      {"no description", "maitrd 997/tcp\r\n", {}},
      {"blanks but no description", "maitrd 997/tcp   \r\n", {}},
      {"comment line", "# unassigned 1024/tcp reserved\r\n", {}},
      {"transport in any letter case", "a 1/TCP one\r\nb 2/Udp two\r\n",
       {{"a", 1, kTransportTcp, "one"}, {"b", 2, kTransportUdp, "two"}}},
      {"other transports", "c 3/sctp three\r\nd 4/ddp four\r\n", {}},
      {"no slash", "e 5tcp five\r\n", {}},
      {"a leading blank gives an empty keyword", " 6/tcp six\r\n", {{"", 6, kTransportTcp, "six"}}},
      {"trailing blanks stay in the description", "f 7/udp seven  \t\r\n", {{"f", 7, kTransportUdp, "seven  \t"}}},
      {"LF, CR and a last line without end", "g 8/tcp eight\nh 9/tcp nine\ri 10/tcp ten",
       {{"g", 8, kTransportTcp, "eight"}, {"h", 9, kTransportTcp, "nine"}, {"i", 10, kTransportTcp, "ten"}}},
      {"empty lines", "\r\n\r\nj 11/udp eleven\r\n\r\n", {{"j", 11, kTransportUdp, "eleven"}}},
      {"a port that is not a number", "k abc/tcp oddity\r\n", {{"k", 0, kTransportTcp, "oddity"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Parsed(c.text), c.entries);
  }
}

TEST(PortListParser, DeliveredListCoversTheWellKnownPortsOfBothTransports) {
  // Binary mode keeps the CR LF pairs, so the line check below sees the file's own line ends.
  std::ifstream file(ZV_PORTS_LIST_FILE, std::ios::binary);
  ASSERT_TRUE(file) << ZV_PORTS_LIST_FILE;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<PortListEntry> entries = ParsePortList(text);

  size_t lines = 0;
  size_t commentLines = 0;
  // Every line, the last one included, must end with CR LF. A line counts as a comment when its
  // first byte is #.
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find("\r\n", begin);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    ++lines;
    if (text[begin] == '#') ++commentLines;
    begin = end + 2;
  }
  // Applies the rule of the first test to the delivered text: no line that is not a comment may be
  // dropped.
  EXPECT_EQ(entries.size(), lines - commentLines) << "every line that is not a comment is an entry";

  bool tcp[1024] = {};
  bool udp[1024] = {};
  for (const PortListEntry& entry : entries) {
    // The port bound is asserted first because the tables below hold only ports 0 to 1023.
    ASSERT_LT(entry.port, 1024) << entry.keyword;
    EXPECT_FALSE(entry.keyword.empty());
    EXPECT_FALSE(entry.description.empty());
    (entry.transport == kTransportTcp ? tcp : udp)[entry.port] = true;
  }
  // Only port, transport and keyword are checked here; the empty descriptions are not used.
  const Expected named[] = {
      {"ftp-data", 20, kTransportTcp, ""}, {"ftp", 21, kTransportTcp, ""},   {"smtp", 25, kTransportTcp, ""},
      {"smtp", 25, kTransportUdp, ""},     {"domain", 53, kTransportUdp, ""}, {"http", 80, kTransportTcp, ""},
      {"pop3", 110, kTransportTcp, ""},    {"pop3", 110, kTransportUdp, ""},  {"netbios-ns", 137, kTransportTcp, ""},
      {"netbios-ns", 137, kTransportUdp, ""},
  };
  for (const Expected& wanted : named) {
    SCOPED_TRACE(wanted);
    auto found = std::find_if(entries.begin(), entries.end(), [&](const PortListEntry& entry) {
      return entry.port == wanted.port && entry.transport == wanted.transport;
    });
    ASSERT_NE(found, entries.end());
    EXPECT_EQ(found->keyword, wanted.keyword);
  }
  size_t tcpPorts = std::count(std::begin(tcp), std::end(tcp), true);
  size_t udpPorts = std::count(std::begin(udp), std::end(udp), true);
  // Each transport must name more than 600 distinct ports below 1024; several entries for one port
  // count once.
  EXPECT_GT(tcpPorts, 600u);
  EXPECT_GT(udpPorts, 600u);
}
