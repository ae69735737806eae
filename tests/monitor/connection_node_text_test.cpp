// The texts of connections in the connection windows' trees.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <ostream>

#include "monitor/connection_node_text.h"
#include "platform/network_info.h"

namespace {

// Ports are given in host order and stored with htons, addresses parsed from dotted text; the
// entry is zero-initialised, so fields not set here are 0.
HOOKPROC_NETWORKCONNECTION Entry(DWORD kind, LONG state, const char* local, WORD localPort, const char* remote,
                                 WORD remotePort, DWORD sent = 0, DWORD received = 0) {
  HOOKPROC_NETWORKCONNECTION entry{};
  entry.Kind = kind;
  entry.State = state;
  entry.LocalAddress = inet_addr(local);
  entry.LocalPort = htons(localPort);
  entry.RemoteAddress = inet_addr(remote);
  entry.RemotePort = htons(remotePort);
  entry.BytesSent = sent;
  entry.BytesReceived = received;
  return entry;
}

struct TextCase {
  const char* name;
  HOOKPROC_NETWORKCONNECTION entry;
  const char* text;
  int image;
};

// Lets gtest name a failing parameter by its case name instead of printing the whole struct.
void PrintTo(const TextCase& value, std::ostream* out) { *out << value.name; }

class ConnectionNodeTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ConnectionNodeTexts, FollowTheEntryKindAndState) {
  EXPECT_EQ(ConnectionNodeText(GetParam().entry).toStdString(), GetParam().text);
  EXPECT_EQ(ConnectionNodeImage(GetParam().entry), GetParam().image);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionNodeTexts,
    ::testing::Values(
        TextCase{"Established", Entry(1, 4, "10.0.0.5", 1025, "192.168.1.20", 80, 1234567, 12),
                 "ESTABLISHED: Local:  10.  0.  0.  5:1025 Remote 192.168.  1. 20:80 Send 1,234,567 Receive 12",
                 kTcpConnectionImage},
        TextCase{"Listening", Entry(1, 1, "10.0.0.5", 80, "0.0.0.0", 0), "LISTENING: Local:  10.  0.  0.  5:80",
                 kEndpointImage},
        TextCase{"StateBeyondTheNames", Entry(1, 15, "10.0.0.5", 80, "10.0.0.6", 81),
                 ": Local:  10.  0.  0.  5:80 Remote  10.  0.  0.  6:81 Send 0 Receive 0", kTcpConnectionImage},
        TextCase{"UdpBinding", Entry(2, 0, "10.0.0.5", 53, "0.0.0.0", 0, 5, 6),
                 "BINDING: Local:  10.  0.  0.  5:53 Send 5 Receive 6", kEndpointImage},
        TextCase{"RawEndpoint", Entry(0, 0, "10.0.0.5", 1, "0.0.0.0", 0), "Local:  10.  0.  0.  5:1 Send 0 Receive 0",
                 kEndpointImage},
        TextCase{"OtherKind", Entry(7, 0, "10.0.0.5", 1, "0.0.0.0", 0), "", kEndpointImage}));

// A zero local address is replaced by the platform's computer name, with no padding.
TEST(ConnectionNodeText, AnEndpointOnAddressZeroShowsTheComputerName) {
  HOOKPROC_NETWORKCONNECTION entry = Entry(2, 0, "0.0.0.0", 53, "0.0.0.0", 0);
  EXPECT_EQ(ConnectionNodeText(entry).toStdString(),
            "BINDING: Local: " + zv::platform::ComputerName() + ":53 Send 0 Receive 0");
}

// The analyst text has no counts, and the established case also loses its state label while the
// binding case keeps BINDING; each ends in a space.
TEST(AnalystConnectionText, KeepsItsTrailingSpace) {
  EXPECT_EQ(AnalystConnectionText(Entry(1, 4, "10.0.0.5", 1025, "10.0.0.1", 80)).toStdString(),
            "Local:  10.  0.  0.  5:1025 Remote  10.  0.  0.  1:80 ");
  EXPECT_EQ(AnalystConnectionText(Entry(2, 0, "10.0.0.5", 53, "0.0.0.0", 0)).toStdString(),
            "BINDING: Local:  10.  0.  0.  5:53 ");
  EXPECT_EQ(AnalystConnectionText(Entry(0, 0, "10.0.0.5", 1, "0.0.0.0", 0)).toStdString(), "Local:  10.  0.  0.  5:1 ");
}

}  // namespace
