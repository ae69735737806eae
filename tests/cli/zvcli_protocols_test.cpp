// What `zvcli protocols` shows with all four delivered decoder libraries built: the
// registry in load order (each library's protocols in their registration order) and the
// places of the PPPoE and DNS protocols in the protocol tree. Skipped while the TCP/IP
// decoder library is not built.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/cli/crosscheck.h"

using namespace zv::test::crosscheck;

namespace {

struct ProtocolsOutput {
  std::vector<std::string> registry;  // first column of the registry lines
  std::vector<std::string> tree;      // tree lines as printed, indentation kept
};

ProtocolsOutput ReadProtocols(const std::string& out) {
  ProtocolsOutput parsed;
  std::istringstream in(out);
  std::vector<std::string>* section = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line == "Registered protocols:") {
      section = &parsed.registry;
    } else if (line == "Protocol tree:") {
      section = &parsed.tree;
    } else if (section == &parsed.registry) {
      // "  NAME       Description": names may hold one space ("PPPoE SS").
      std::string name = line.substr(2, 10);
      name.erase(name.find_last_not_of(' ') + 1);
      section->push_back(name);
    } else if (section != nullptr) {
      section->push_back(line);
    }
  }
  return parsed;
}

// The lines right below `parent` that are one level deeper.
std::vector<std::string> ChildrenOf(const std::vector<std::string>& tree, const std::string& parent) {
  std::vector<std::string> children;
  auto found = std::find(tree.begin(), tree.end(), parent);
  if (found == tree.end()) return children;
  const size_t depth = parent.find_first_not_of(' ');
  for (auto line = found + 1; line != tree.end(); ++line) {
    size_t lineDepth = line->find_first_not_of(' ');
    if (lineDepth <= depth) break;
    if (lineDepth == depth + 2) children.push_back(line->substr(lineDepth));
  }
  return children;
}

}  // namespace

TEST(ZvcliProtocols, RegistryInLoadOrderAndTheTreeReachesPppoeAndDns) {
  std::optional<ProgramOutput> output = RunProgram({ZV_ZVCLI_PATH, "protocols"});
  ASSERT_TRUE(output.has_value());
  ASSERT_EQ(output->exitCode, 0);
  ProtocolsOutput protocols = ReadProtocols(output->out);
  if (std::find(protocols.registry.begin(), protocols.registry.end(), "UDP") == protocols.registry.end()) {
    GTEST_SKIP() << "the TCP/IP decoder library is not built: the full registry cannot be shown; skipped";
  }
  const std::vector<std::string> expected = {"ETHERNET", "LLC",  "SNAP", "BPDU", "PPPoE SS", "PPPoE DS",
                                             "LCP",      "PAP",  "IPCP", "CHAP", "IP",   "TCP",      "UDP",
                                             "ICMP",     "IGMP", "POP3", "SMTP", "WINS",     "ARP",
                                             "RARP",     "VLAN", "DNS",  "MDNS", "DNS-TCP",  "HTTP",
                                             "FTP",      "FTP-DATA", "IPv6", "ICMPv6", "NTP", "DHCP", "TLS",
                                             "SLL",      "SLL2", "RAWIP", "NULL", "LOOP", "PPP", "PPP-HDLC", "CHDLC",
                                             "RADIOTAP", "802.11"};
  EXPECT_EQ(protocols.registry, expected);
  EXPECT_EQ(ChildrenOf(protocols.tree, "    PPPoE SS"), (std::vector<std::string>{"LCP", "PAP", "IPCP", "IP"}));
  EXPECT_TRUE(ChildrenOf(protocols.tree, "    PPPoE DS").empty());
  std::vector<std::string> udp = ChildrenOf(protocols.tree, "      UDP");
  EXPECT_NE(std::find(udp.begin(), udp.end(), "DNS"), udp.end());
  EXPECT_TRUE(ChildrenOf(protocols.tree, "        DNS").empty());
}
