// Capture filters run by libpcap on packets already read: verdicts on the filter frames,
// libpcap's message for an expression it refuses, and connection packets never kept.
#include <gtest/gtest.h>

#include "engine/filter/bpf_filter.h"
#include "tests/engine/filter/filter_frames.h"

using namespace zv::test;

namespace {

std::string Verdicts(const std::string& expression) {
  std::unique_ptr<BpfFilter> filter;
  std::string message;
  if (BpfFilter::Compile(expression, &filter, &message) != PS_SUCCESS) return "error: " + message;
  std::string verdicts;
  for (const Bytes& frame : filter::AllFrames()) verdicts += filter->Matches(MakePacket(frame).get()) ? '1' : '0';
  return verdicts;
}

TEST(BpfFilter, KeepsWhatLibpcapsProgramAccepts) {
  EXPECT_EQ(Verdicts("tcp"), "10010");
  EXPECT_EQ(Verdicts("udp port 53"), "01000");
  EXPECT_EQ(Verdicts("arp"), "00100");
  EXPECT_EQ(Verdicts("net 10.0.0.0/8 and tcp port 8001"), "00010");
  EXPECT_EQ(Verdicts("ip6"), "00001");
  EXPECT_EQ(Verdicts("ether src 00:11:22:33:44:55"), "11111");
}

TEST(BpfFilter, ARefusedExpressionGivesLibpcapsMessage) {
  std::unique_ptr<BpfFilter> filter;
  std::string message;
  EXPECT_EQ(BpfFilter::Compile("tcp port", &filter, &message), PS_INVALID_PARAMETER);
  EXPECT_EQ(filter, nullptr);
  EXPECT_NE(message.find("syntax error"), std::string::npos) << message;
}

// Each packet is filtered by a program for its own link type, as tcpdump compiles one
// for the link type it reads; one the expression cannot apply to is never kept.
TEST(BpfFilter, EachLinkTypeIsFilteredByItsOwnProgram) {
  const Bytes ethernet = filter::TcpSynFrame();
  const Bytes ip(ethernet.begin() + 14, ethernet.end());
  struct Case {
    const char* expression;
    Bytes frame;
    DWORD medium;
    bool kept;
  };
  const Case cases[] = {
      {"tcp", ethernet, ZV_MEDIUM_802_3, true},
      {"tcp", ip, 0x10000 + 101, true},                 // raw IP
      {"tcp", ip, ZV_MEDIUM_CONNECTION_IP, true},       // IPv4 link type
      {"udp", ip, 0x10000 + 101, false},
      {"ether src 00:11:22:33:44:55", ip, 0x10000 + 101, false},  // raw IP has no Ethernet header
      {"tcp", ip, 0x10000 + 147, false},                // USER0: libpcap knows no protocol in it
      {"len >= 40", ip, 0x10000 + 147, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<BpfFilter> filter;
    std::string message;
    ASSERT_EQ(BpfFilter::Compile(c.expression, &filter, &message), PS_SUCCESS) << message;
    EXPECT_EQ(filter->Matches(MakePacket(c.frame, c.medium).get()), c.kept) << c.expression << " " << c.medium;
  }
}

TEST(BpfFilter, ConnectionPacketsAreNeverKept) {
  std::unique_ptr<BpfFilter> filter;
  std::string message;
  ASSERT_EQ(BpfFilter::Compile("", &filter, &message), PS_SUCCESS) << message;  // the empty program keeps all
  EXPECT_TRUE(filter->Matches(MakePacket(filter::TcpSynFrame()).get()));
  EXPECT_FALSE(filter->Matches(MakePacket(filter::TcpSynFrame(), ZV_MEDIUM_CONNECTION_TCP).get()));
}

}  // namespace
