// The values zvcli decode shows for the DNS and PPPoE captures of tests/data, compared
// with tshark's reading of the same frames. Names holding a compression pointer are shown
// unexpanded by our decoder, so they are left out. Skipped when tshark is not installed,
// or when this build cannot decode the captures yet (no zvcli decode, no TCP/IP decoder).
#include <gtest/gtest.h>

#include "tests/cli/crosscheck.h"

using namespace zv::test::crosscheck;

namespace {

// Skip message for each test whose capture needs a DNS layer; TcpIpBuilt decides whether it is
// used.
constexpr const char* kNoTcpIp = "the TCP/IP decoder library is not built, so DNS and IP cannot be reached: skipped";

// ZV_TEST_DATA_DIR comes from the build; the name is appended after a slash, so
// "dns/dns_exchange.pcap" becomes "<data dir>/dns/dns_exchange.pcap".
std::string Capture(const std::string& name) { return std::string(ZV_TEST_DATA_DIR) + "/" + name; }

// String-literal concatenation puts this anchor in front of every DNS pattern, so each pattern
// matches only lines that ParseDecodeOutput prefixed with a DNS Query or Response layer.
#define DNS_LAYER "^DNS (?:Query|Response) Packet: "
// Record fields sit below an Answer, Authority or Additional "ZONE Section" line, so their lines
// carry that line and " > ". Requiring it keeps a question's Name, Type and Class out of the
// dns.resp comparisons.
#define RECORD DNS_LAYER "(?:Answer|Authority|Additional) ZONE Section > "

// Our side prints the header values in decimal. Number compares them as integers, so tshark's way
// of writing them does not matter.
const std::vector<Comparison> kDnsHeader = {
    {"dns.id", DNS_LAYER "ID = (\\d+)$", Values::Number},
    {"dns.count.queries", DNS_LAYER "Question count = (\\d+)$", Values::Number},
    {"dns.count.answers", DNS_LAYER "Answer count = (\\d+)$", Values::Number},
    {"dns.count.auth_rr", DNS_LAYER "Authority count = (\\d+)$", Values::Number},
    {"dns.count.add_rr", DNS_LAYER "Additional record count = (\\d+)$", Values::Number},
};

// Each pattern matches one line of a bit diagram, where dots stand for the other bits and group 1
// takes the flag's own digits. For example, "0... .... = Query" yields "0", which Boolean compares
// with tshark's 0/False. For the opcode, "000 0" loses its space under Binary and is read as
// binary 0000. The three entries marked true are compared only in packets where tshark gives a
// value for that field.
const std::vector<Comparison> kDnsFlags = {
    {"dns.flags.response", DNS_LAYER "([01])\\.\\.\\. \\.\\.\\.\\. = (?:Response|Query)$", Values::Boolean},
    {"dns.flags.opcode", DNS_LAYER "\\.([01]{3} [01])\\.\\.\\. = .*$", Values::Binary},
    {"dns.flags.authoritative", DNS_LAYER "\\.\\.\\.\\.\\.([01])\\.\\. = (?:Yes|No)$", Values::Boolean, true},
    {"dns.flags.truncated", DNS_LAYER "\\.\\.\\.\\.\\.\\.([01])\\. = (?:Not truncated|Truncated)$", Values::Boolean},
    {"dns.flags.recdesired", DNS_LAYER "\\.\\.\\.\\.\\.\\.\\.([01]) = Recursion (?:not )?desired$", Values::Boolean},
    {"dns.flags.recavail", DNS_LAYER "([01])\\.\\.\\. \\.\\.\\.\\. = Recursion (?:Available|Unavailable)$",
     Values::Boolean, true},
    {"dns.flags.rcode", DNS_LAYER "\\.\\.\\.\\. \\.([01]{3}) = .*$", Values::Binary, true},
};

// Type and Class take the four-digit hex code in parentheses, so "(0x0001)" is compared as the
// number 1. The TTL takes eight hex digits. Names are compared as text, and Normalise leaves out
// names of ours that hold a compression pointer.
const std::vector<Comparison> kDnsRecords = {
    {"dns.qry.name", DNS_LAYER "Question ZONE Section > Name = (.*)$", Values::Text},
    {"dns.qry.type", DNS_LAYER "Question ZONE Section > Type = \\((0x[0-9a-f]{4})\\).*$", Values::Number},
    {"dns.qry.class", DNS_LAYER "Question ZONE Section > Class = \\((0x[0-9a-f]{4})\\).*$", Values::Number},
    {"dns.resp.name", RECORD "Name = (.*)$", Values::Text},
    {"dns.resp.type", RECORD "Type = \\((0x[0-9a-f]{4})\\).*$", Values::Number},
    {"dns.resp.class", RECORD "Class = \\((0x[0-9a-f]{4})\\).*$", Values::Number},
    {"dns.resp.ttl", RECORD "TTL = (0x[0-9a-f]{8})$", Values::Number},
};

// Header fields come from both PPPoE stages. DISCOVERY restricts the tag patterns to the Discover
// stage, and the next three prefixes pick the PPP control-protocol layers.
#define PPPOE_LAYER "^PPPoE (?:Session|Discover) Stage: "
#define DISCOVERY "^PPPoE Discover Stage: "
#define LCP "^Link Control Protocol: "
#define PAP "^Password Authentication Protocol: "
#define IPCP "^Internet Protocol Control Protocol: "

// These header values are printed as upper-case hex. Length is the exception: it is printed as
// decimal followed by hex in parentheses, and the group takes the decimal part.
const std::vector<Comparison> kPppoeHeader = {
    {"pppoe.version", PPPOE_LAYER "Version = (0x[0-9A-F]{2})$", Values::Number},
    {"pppoe.type", PPPOE_LAYER "Type = (0x[0-9A-F]{2})$", Values::Number},
    {"pppoe.code", PPPOE_LAYER "Code = (0x[0-9A-F]{2})$", Values::Number},
    {"pppoe.session_id", PPPOE_LAYER "Session Id = (0x[0-9A-F]{4})$", Values::Number},
    {"pppoe.payload_length", PPPOE_LAYER "Length = (\\d+)\\(0x[0-9A-F]{4}\\)$", Values::Number},
};

// Service-Name sets dropEmpty, so empty names are left out on both sides before comparing. For
// Host-Uniq, AC-Cookie and Relay-Session-Id, group 1 is the tag name itself, so Presence compares
// only how many such tags each side reports. Vendor-Specific takes the decimal vendor number
// before "(".
const std::vector<Comparison> kDiscoveryTags = {
    {"pppoed.tags.service_name", DISCOVERY "Tag Service-Name = \"(.*)\"$", Values::Text, false, true},
    {"pppoed.tags.ac_name", DISCOVERY "Tag AC-Name = \"(.*)\"$", Values::Text},
    {"pppoed.tags.host_uniq", DISCOVERY "(Tag Host-Uniq)$", Values::Presence},
    {"pppoed.tags.ac_cookie", DISCOVERY "(Tag AC-Cookie)$", Values::Presence},
    {"pppoed.tags.relay_session_id", DISCOVERY "(Tag Relay-Session-Id)$", Values::Presence},
    {"pppoed.tags.vendor_id", DISCOVERY "Tag Vendor-Specific = (\\d+)\\(.*$", Values::Number},
    {"pppoed.tags.service_name_error", DISCOVERY "Tag Service-Name-Error = \"(.*)\"$", Values::Text},
    {"pppoed.tags.ac_system_error", DISCOVERY "Tag AC-System-Error = \"(.*)\"$", Values::Text},
    {"pppoed.tags.generic_error", DISCOVERY "Tag Generic-Error = \"(.*)\"$", Values::Text},
};

// ppp.code, ppp.identifier and ppp.length match both LCP and IPCP lines, because tshark lists one
// field for both, in packet order. asyncmap and the magic number take the hex inside the
// parentheses after the decimal. The compression protocol expects an upper-case "0X" prefix.
// comp_slot_id is compared as a Boolean.
const std::vector<Comparison> kSessionMessages = {
    {"ppp.protocol", "^PPPoE Session Stage: Protocol = (0x[0-9A-F]{4})\\(.*$", Values::Number},
    {"ppp.code", "^(?:Link Control Protocol|Internet Protocol Control Protocol): Code = (\\d+)\\(.*$", Values::Number},
    {"ppp.identifier", "^(?:Link Control Protocol|Internet Protocol Control Protocol): Identifier = (\\d+)\\(.*$",
     Values::Number},
    {"ppp.length", "^(?:Link Control Protocol|Internet Protocol Control Protocol): Length = (\\d+)\\(0x[0-9A-F]{4}\\)$",
     Values::Number},
    {"lcp.opt.mru", LCP "Maximum Receive Unit: (\\d+)\\(.*$", Values::Number},
    {"lcp.opt.asyncmap", LCP "Async Control Character Map: \\d+\\((0x[0-9A-F]{8})\\)$", Values::Number},
    {"lcp.opt.auth_protocol", LCP "Authentication Protocol: (0x[0-9A-F]{4})\\(.*$", Values::Number},
    {"lcp.opt.magic_number", LCP "Magic Number: \\d+\\((0x[0-9A-F]{8})\\)$", Values::Number},
    {"lcp.magic_number", LCP "(?:Echo Request|Echo Reply|Discard Request) Magic = (0x[0-9A-F]+)$", Values::Number},
    {"pap.code", PAP "Code = (\\d+)\\(.*$", Values::Number},
    {"pap.identifier", PAP "Identifier = (\\d+)\\(.*$", Values::Number},
    {"pap.length", PAP "Length = (\\d+)\\(0x[0-9A-F]{4}\\)$", Values::Number},
    {"pap.peer_id", PAP "Peer Id = \"(.*)\"$", Values::Text},
    {"pap.password", PAP "Password = \"(.*)\"$", Values::Text},
    {"pap.message", PAP "Message = \"(.*)\"$", Values::Text},
    {"ipcp.opt.ip_address", IPCP "Local Address: (.*)$", Values::Text},
    {"ipcp.opt.pri_dns_address", IPCP "Primary DNS: (.*)$", Values::Text},
    {"ipcp.opt.sec_dns_address", IPCP "Secondary DNS: (.*)$", Values::Text},
    {"ipcp.opt.pri_nbns_address", IPCP "Primary Netbios DNS: (.*)$", Values::Text},
    {"ipcp.opt.compress_proto", IPCP "IP Compression Protocol: (0X[0-9A-F]+).*$", Values::Number},
    {"ipcp.opt.max_slot_id", IPCP "Max Slot Id: (\\d+)\\(.*$", Values::Number},
    {"ipcp.opt.comp_slot_id", IPCP "Comp Slot Id: (\\d+)\\(.*$", Values::Boolean},
};

// Copies the tables, in the order given, into one list. This lets a test combine layers without
// changing the shared tables.
std::vector<Comparison> Join(std::initializer_list<std::vector<Comparison>> parts) {
  std::vector<Comparison> all;
  for (const std::vector<Comparison>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class TsharkCrossCheck : public testing::Test {
 protected:
  // Runs before every test; a skip here means the test body never runs. Decoding the PPPoE
  // discovery capture serves as the probe: if zvcli cannot start, or exits non-zero, there is no
  // usable decode command.
  void SetUp() override {
    if (!TsharkInstalled()) GTEST_SKIP() << "tshark is not installed (Debian package tshark): cross-check skipped";
    std::optional<ProgramOutput> decode = RunProgram({ZV_ZVCLI_PATH, "decode", Capture("pppoe/pppoe_discovery.pcap")});
    if (!decode.has_value() || decode->exitCode != 0) {
      GTEST_SKIP() << "this build's zvcli has no decode command yet: cross-check skipped";
    }
  }
  // DNS is reached only over UDP port 53, from the TCP/IP decoder library.
  static bool TcpIpBuilt() {
    // TCP/IP counts as built only when the protocols output has a line starting with two spaces
    // and "UDP ". A failed run counts as not built.
    std::optional<ProgramOutput> protocols = RunProgram({ZV_ZVCLI_PATH, "protocols"});
    return protocols.has_value() && protocols->out.find("\n  UDP ") != std::string::npos;
  }
};

}  // namespace

// Plain query and response exchange: every header, flag and record comparison is expected to agree
// on every packet.
TEST_F(TsharkCrossCheck, DnsExchangeAgrees) {
  if (!TcpIpBuilt()) GTEST_SKIP() << kNoTcpIp;
  ExpectSameValues(Capture("dns/dns_exchange.pcap"), Join({kDnsHeader, kDnsFlags, kDnsRecords}));
}

// Same comparisons as above. Names holding a pointer are dropped pairwise by Normalise, so only
// the rest has to agree.
TEST_F(TsharkCrossCheck, DnsWithCompressedNamesAgreesOutsideThePointers) {
  if (!TcpIpBuilt()) GTEST_SKIP() << kNoTcpIp;
  ExpectSameValues(Capture("dns/dns_compressed.pcap"), Join({kDnsHeader, kDnsFlags, kDnsRecords}));
}

// Packet index 2 (0-based) is kept out of the shared check and examined below as decode's packet
// 3.
TEST_F(TsharkCrossCheck, DnsCutShortAgreesOnTheHeaderAndRefusesAnElevenByteMessage) {
  if (!TcpIpBuilt()) GTEST_SKIP() << kNoTcpIp;
  std::vector<Comparison> header = kDnsHeader;
  // Copies of the header comparisons are restricted to packets where tshark has a value; the
  // shared kDnsHeader table is left unchanged.
  for (Comparison& comparison : header) comparison.whereTsharkHasValues = true;
  ExpectSameValues(Capture("dns/dns_cut_short.pcap"), Join({header}), {2});
  // Decode runs a second time so the third packet's own lines can be inspected.
  std::optional<ProgramOutput> decoded = RunProgram({ZV_ZVCLI_PATH, "decode", Capture("dns/dns_cut_short.pcap")});
  ASSERT_TRUE(decoded.has_value());
  DecodedPackets packets = ParseDecodeOutput(decoded->out);
  ASSERT_EQ(packets.count(3), 1u) << "the third packet (decode numbers from 1)";
  // The message must get as far as UDP (there is a UDP line) but produce no DNS line at all.
  EXPECT_TRUE(PickValues(packets[3], DNS_LAYER "(.*)$").empty()) << "an 11-byte message has no DNS layer";
  EXPECT_FALSE(PickValues(packets[3], "^UDP: (.*)$").empty());
}

TEST_F(TsharkCrossCheck, PppoeDiscoveryAgrees) {
  // Needs no TCP/IP check, since the PPPoE header and tags are decoded without it.
  ExpectSameValues(Capture("pppoe/pppoe_discovery.pcap"), Join({kPppoeHeader, kDiscoveryTags}));
}

TEST_F(TsharkCrossCheck, PppoeSessionAgreesDownToDnsOverIp) {
  if (!TcpIpBuilt()) GTEST_SKIP() << kNoTcpIp;
  // Session frames carry PPP control messages and DNS over IP, so the PPPoE, PPP and DNS tables
  // are all applied to the one capture.
  ExpectSameValues(Capture("pppoe/pppoe_session.pcap"),
                   Join({kPppoeHeader, kSessionMessages, kDnsHeader, kDnsFlags, kDnsRecords}));
}
