// Display filters against five frames: each operator in both spellings, either-side keys,
// CIDR, sets and ranges, bytes and texts, regular expressions, protocols without keys,
// absent fields; and the position and expectation a refused filter reports.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/filter/display_filter.h"
#include "engine/filter/filter_matcher.h"
#include "tests/engine/filter/filter_frames.h"

using namespace zv::test;

namespace {

// The fixture inherits TcpIpDecoders as it stands, and Verdicts turns one filter into a
// five-character string with one character per frame of AllFrames, so a whole row of expectations
// is checked by a single string comparison.
class DisplayFilter : public TcpIpDecoders {
 protected:
  // "10010": which of the frames (in AllFrames order) the filter keeps.
  std::string Verdicts(const std::string& text) {
    std::unique_ptr<FilterProgram> program;
    FilterError error;
    // A refused filter yields an error text instead of verdicts, so the failing EXPECT_EQ prints
    // what the compiler said rather than stopping the test.
    if (CompileDisplayFilter(text, &program, &error) != PS_SUCCESS) return "error: " + FilterErrorText(error);
    // One matcher judges all five frames in turn, so each verdict comes from a matcher that has
    // already seen the earlier frames.
    FilterMatcher matcher;
    std::string verdicts;
    // Frame numbers count from one because of the pre-increment: the TCP SYN gets number 1 and the
    // DNS query 2, so "frame.number <= 2" gives "11000" and "frame.number in {1 3..4}" gives
    // "10110".
    uint64_t number = 0;
    for (const Bytes& frame : filter::AllFrames()) {
      PacketPtr packet = MakePacket(frame);
      verdicts += matcher.Matches(*program, packet.get(), ++number) ? '1' : '0';
    }
    return verdicts;
  }
};

// One filter text and its expected verdict string, one character per frame in AllFrames order.
struct VerdictCase {
  const char* filter;
  const char* kept;  // TCP SYN, DNS query, ARP, HTTP segment, ICMPv6 echo
};

// Each expected string follows from the fixed frames: "ip" gives "11010" because the SYN, DNS and
// HTTP frames are IPv4 while ARP and ICMPv6 are not, and "ip.ttl >= 64" matches the same three
// because the HTTP frame sets ttl 128 and the other two sit at 64.
TEST_F(DisplayFilter, KeepsTheFramesEachFilterSelects) {
  // Several rows pin down edge semantics. "tcp.port != 443" is "00010" because the SYN carries 443
  // on one side and non-TCP frames have no port. "tcp.dstport in {8002..8080}" misses the HTTP
  // frame's 8001, which "8000..8080" includes. "tcp.seq > 0x80000000" keeps sequence 0x90000000.
  // "==" on dns.qry.name is case-sensitive, while "matches" ignores case, as "^WWW" and "get /
  // http" show. "dns.id != 1" keeps only the DNS frame, but "!(dns.id == 1)" keeps all five.
  const VerdictCase cases[] = {
      // protocols alone, with and without keys of their own
      {"tcp", "10010"},
      {"udp", "01000"},
      {"dns", "01000"},
      {"arp", "00100"},
      {"ip", "11010"},
      {"ipv6", "00001"},
      {"icmpv6", "00001"},
      {"frame", "11111"},
      {"llc", "00000"},
      // not, and, or in both spellings, parentheses
      {"!tcp", "01101"},
      {"not ip", "00101"},
      {"tcp && ip.ttl == 128", "00010"},
      {"tcp and ip.ttl == 128", "00010"},
      {"udp.port == 53 || arp", "01100"},
      {"udp or arp or ipv6", "01101"},
      {"!(tcp || udp) && !arp", "00001"},
      {"not (ip.addr == 192.0.2.10)", "00111"},
      // comparisons in both spellings
      {"ip.src == 192.0.2.10", "11000"},
      {"ip.src eq 192.0.2.10", "11000"},
      {"ip.dst != 198.51.100.20", "00010"},
      {"ip.dst ne 198.51.100.20", "00010"},
      {"ip.ttl < 128", "11000"},
      {"ip.ttl lt 128", "11000"},
      {"ip.ttl <= 128", "11010"},
      {"ip.ttl le 64", "11000"},
      {"ip.ttl > 64", "00010"},
      {"ip.ttl gt 64", "00010"},
      {"ip.ttl >= 64", "11010"},
      {"ip.ttl ge 65", "00010"},
      {"tcp.seq > 0x80000000", "00010"},
      {"tcp.flags.syn == 1", "10000"},
      {"tcp.flags.syn == true", "10000"},
      {"tcp.flags.push == 0", "10000"},
      // either-side keys, CIDR, hardware and IPv6 addresses
      {"ip.addr == 198.51.100.20", "11000"},
      {"ip.addr == 10.0.0.0/8", "00010"},
      {"ip.addr == 192.0.2.0/24 && udp", "01000"},
      {"ip.src == 0.0.0.0/0", "11010"},
      {"tcp.port == 443", "10000"},
      {"tcp.port == 5000", "00010"},
      {"udp.port eq 40000", "01000"},
      {"eth.addr == 00:11:22:33:44:55", "11111"},
      {"eth.dst == ff:ff:ff:ff:ff:ff", "00100"},
      {"eth.src == 00-11-22-33-44-55", "11111"},
      {"eth.src == 02:aa:bb:cc:dd:ee", "00000"},
      {"ipv6.addr == 2001:db8::/32", "00001"},
      {"ipv6.dst == fe80::2", "00001"},
      {"ipv6.src == fe80::2", "00000"},
      {"arp.src.proto_ipv4 == 192.0.2.10 and arp.opcode == 1", "00100"},
      // sets and ranges
      {"tcp.port in {80 443 8000..8080}", "10010"},
      {"tcp.port in {80, 443}", "10000"},
      {"tcp.dstport in {8000..8080}", "00010"},
      {"tcp.dstport in {8002..8080}", "00000"},
      {"ip.addr in {10.0.0.0/8 203.0.113.1}", "00010"},
      // texts, bytes, regular expressions
      {"dns.qry.name == \"www.example.com\"", "01000"},
      {"dns.qry.name == \"WWW.example.com\"", "00000"},
      {"dns.qry.name contains \"example\"", "01000"},
      {"dns.qry.name matches \"^WWW\\\\.\"", "01000"},
      {"dns.qry.name matches \"com$\"", "01000"},
      {"tcp.payload contains \"HTTP/1.1\"", "00010"},
      {"tcp.payload contains 47:45:54", "00010"},
      {"frame contains 47:45:54:20", "00010"},
      {"frame contains \"www.example\"", "00000"},  // the name travels as labels: 3 www 7 example ...
      {"frame matches \"get / http\"", "00010"},
      // frame keys
      {"frame.number <= 2", "11000"},
      {"frame.number in {1 3..4}", "10110"},
      {"frame.len == 42", "00100"},
      {"frame.time >= \"1601-01-01 00:00:00\"", "11111"},
      // absent fields: a comparison is false, its negation true
      {"dns.id == 1", "00000"},
      {"dns.id != 1", "01000"},
      {"!(dns.id == 1)", "11111"},
      {"tcp.port != 443", "00010"},
      {"icmpv6.echo.identifier == 0x1234", "00001"},
  };
  // The filter text is streamed with each failure, so a mismatch names the row that caused it.
  for (const VerdictCase& test : cases) EXPECT_EQ(Verdicts(test.filter), test.kept) << test.filter;
}

// Position is the zero-based character index the compiler reports; says is only a substring that
// must appear in the message.
struct ErrorCase {
  std::string filter;
  size_t position;
  const char* says;
};

// The positions show where errors are reported. The end of the filter is its length: "ip.addr =="
// reports 10 and "tcp.port == 80 &&" reports 17. A run of blanks reports after the blanks, as in 3
// for "   ". A reversed range {90..80} is refused at its first bound, 13. The runs of 300
// parentheses and 300 negations both stop at 201.
TEST_F(DisplayFilter, ARefusedFilterNamesWhereAndWhatWasExpected) {
  const ErrorCase cases[] = {
      {"", 0, "expected a field or protocol name, found an empty filter"},
      {"   ", 3, "empty filter"},
      {"ip.addr ==", 10, "expected an IPv4 address (a.b.c.d or a.b.c.d/n), found the end of the filter"},
      {"ip.addr == 300.1.1.1", 11, "expected an IPv4 address (a.b.c.d or a.b.c.d/n) for ip.addr, found '300.1.1.1'"},
      {"ip.addr == 10.0.0.0/33", 11, "IPv4 address"},
      {"tcp.port == 0x", 12, "expected a number"},
      {"tcp.port == \"80\"", 12, "expected a number"},
      {"eth.src == 00:11:22", 11, "hardware address"},
      {"bogus.field == 1", 0, "'bogus.field' is neither a field nor a protocol name"},
      {"tcp.port == 80 &&", 17, "expected a field or protocol name, found the end of the filter"},
      {"tcp.port == 80 tcp", 15, "expected '&&', '||' or the end of the filter, found 'tcp'"},
      {"(tcp", 4, "expected ')'"},
      {"tcp)", 3, "found ')'"},
      {"tcp.port = 80", 9, "unexpected character '=' (compare with ==)"},
      {"tcp & udp", 4, "unexpected character '&' (join with && or ||)"},
      {"tcp == 1", 0, "'tcp' is a protocol"},
      {"ip.ttl contains 4", 0, "'contains' needs a bytes or text field; ip.ttl is unsigned"},
      {"ip.ttl matches \"4\"", 0, "'matches' needs a bytes or text field"},
      {"dns.qry.name matches \"(\"", 21, "invalid regular expression"},
      {"dns.qry.name matches www", 21, "expected a regular expression in quotes"},
      {"tcp.port in {80", 15, "found the end of the filter"},
      {"tcp.port in {}", 13, "expected a number"},
      {"tcp.port in 80", 12, "expected '{'"},
      {"tcp.port in {90..80}", 13, "expected a number"},
      {"dns.qry.name == \"abc", 16, "a text opened with \" is not closed"},
      {"frame.time > \"yesterday\"", 13, "a time in quotes"},
      {std::string(300, '(') + "tcp" + std::string(300, ')'), 201, "nested too deeply"},
      {std::string(300, '!') + "tcp", 201, "nested too deeply"},
  };
  for (const ErrorCase& test : cases) {
    std::unique_ptr<FilterProgram> program;
    FilterError error;
    // Every refusal must return PS_INVALID_PARAMETER and leave no program behind; ASSERT stops the
    // loop at the first filter that compiles.
    ASSERT_EQ(CompileDisplayFilter(test.filter, &program, &error), PS_INVALID_PARAMETER) << test.filter;
    EXPECT_EQ(program, nullptr);
    // The position is compared exactly, while the message is only searched for the expected words.
    EXPECT_EQ(error.position, test.position) << test.filter << ": " << error.message;
    EXPECT_NE(error.message.find(test.says), std::string::npos) << test.filter << ": " << error.message;
  }
}

TEST(FilterErrorText, CountsCharactersFromOne) {
  // FilterErrorText turns the zero-based position into a count from one, so position 0 reads
  // "character 1".
  EXPECT_EQ(FilterErrorText(FilterError{0, "expected ')'"}), "character 1: expected ')'");
}

TEST_F(DisplayFilter, ADecoderWithoutKeysLeavesItsProtocolFilterable) {
  // LLC has no keys of its own: an 802.3 frame with an LLC header is found by the name.
  Bytes llcFrame = EthernetFrame(kStationB, kStationA, 7, {0x42, 0x42, 0x03, 0, 0, 0, 0});
  std::unique_ptr<FilterProgram> program;
  FilterError error;
  // The 7 passed to EthernetFrame fills the type field, and a value that small is an 802.3 length,
  // which is why eth.len == 7 holds and the 0x42 0x42 0x03 bytes after it are taken as LLC.
  ASSERT_EQ(CompileDisplayFilter("llc && eth.len == 7", &program, &error), PS_SUCCESS) << error.message;
  FilterMatcher matcher;
  PacketPtr packet = MakePacket(llcFrame);
  // Frame number 1 is given directly, since this test does not use the fixture's Verdicts.
  EXPECT_TRUE(matcher.Matches(*program, packet.get(), 1));
}

// PacketPlace carries the frame number together with an optional stream. A stream key reads only
// that stream, and only when its transport kind matches, so a UDP stream never satisfies
// tcp.stream, and no stream at all makes "!tcp.stream" true.
TEST_F(DisplayFilter, StreamKeysReadThePlaceTheCallerGives) {
  struct Case {
    const char* filter;
    std::optional<StreamId> stream;
    bool kept;
  } const cases[] = {
      {"tcp.stream == 3", StreamId{TransportKind::Tcp, 3}, true},
      {"tcp.stream == 3", StreamId{TransportKind::Udp, 3}, false},
      {"tcp.stream == 3", std::nullopt, false},
      {"udp.stream in {1..4}", StreamId{TransportKind::Udp, 3}, true},
      {"!tcp.stream", std::nullopt, true},
      {"tcp.stream != 0", StreamId{TransportKind::Udp, 1}, false},
      {"udp.stream >= 2 && tcp", StreamId{TransportKind::Udp, 2}, true},  // the frame's own tree still counts
  };
  // One TCP SYN packet serves every case; only the place passed to Matches changes the stream
  // keys.
  PacketPtr packet = MakePacket(filter::TcpSynFrame());
  for (const Case& test : cases) {
    std::unique_ptr<FilterProgram> program;
    FilterError error;
    ASSERT_EQ(CompileDisplayFilter(test.filter, &program, &error), PS_SUCCESS) << error.message;
    // Every filter here names tcp.stream or udp.stream, so each compiled program must report that
    // it needs streams.
    EXPECT_TRUE(program->needsStreams) << test.filter;
    EXPECT_EQ(FilterMatcher().Matches(*program, packet.get(), PacketPlace(1, test.stream)), test.kept) << test.filter;
  }
}

}  // namespace
