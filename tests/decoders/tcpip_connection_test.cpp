// Packets of the connection monitor (media 16 and 17): TCP and UDP decode the connection
// record instead of a header, and the application's layer hangs below theirs.
#include <gtest/gtest.h>

#include "tests/decoders/tcpip_fixture.h"

using namespace zv::test;

namespace {

// Adds nothing to TcpIpDecoders, whose SetUp asserts that the IP handle was found, so each test
// here starts with the TCP/IP decoders loaded.
class ConnectionPackets : public TcpIpDecoders {};

}  // namespace

TEST_F(ConnectionPackets, TcpShowsTheEndsByDirectionAndTheApplicationBelow) {
  struct Case {
    DWORD direction;
    const char* topText;
  };
  // Direction 2 puts the local end (kHostA:1026) first in the tree's top row and direction 1 puts
  // the remote end first, while the summary's Source and Destination read local then remote for
  // both.
  const Case cases[] = {
      {2, "TCP: Source = 192.0.2.10:1026, Destination = 198.51.100.20:110"},
      {1, "TCP: Source = 198.51.100.20:110, Destination = 192.0.2.10:1026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    ConnectionPacket record;
    record.direction = c.direction;
    record.payload = Text("+OK ready\r\n");
    // The data is the 32-byte record, then the 21-byte path with its NUL, then the 11 payload
    // bytes.
    Bytes data = record.Build();

    SummaryResult summary = Summarize(data, ZV_MEDIUM_CONNECTION_TCP);
    ASSERT_EQ(summary.status, PS_SUCCESS);
    EXPECT_EQ(summary.path, (std::vector<std::string>{"TCP", "POP3"}));
    // Both layers start at offset 0, and each tree row below spans 88 bits, which is the 11
    // payload bytes, so neither layer counts the record or the path before the payload.
    EXPECT_EQ(summary.offsets, (std::vector<DWORD>{0, 0}));
    EXPECT_STREQ(summary.record->Source, "192.0.2.10:1026");
    EXPECT_STREQ(summary.record->Destination, "198.51.100.20:110");
    // The summary is POP3's, the lowest layer, with the line's CR LF left out.
    EXPECT_STREQ(summary.record->Summary, "POP3: +OK ready");

    TreeResult tree = FieldTree(data, ZV_MEDIUM_CONNECTION_TCP);
    ASSERT_EQ(tree.status, PS_SUCCESS);
    const std::vector<FieldRow> expected = {
        {0, "TCP", "TCP", c.topText, 0, 88, "TCP"},
        {1, "POP3", "POP3", "----- Post Office Protocol Ver 3.0(POP3) -----", 0, 88, "POP3"},
        {2, "POP3", "Line:", "+OK ready", 0, 88, "POP3"},
    };
    EXPECT_EQ(tree.rows, expected);
  }
}

TEST_F(ConnectionPackets, WithoutPayloadOrBoundPortOnlyTheTransportIsShown) {
  ConnectionPacket tcp;
  SummaryResult summary = Summarize(tcp.Build(), ZV_MEDIUM_CONNECTION_TCP);
  ASSERT_EQ(summary.status, PS_SUCCESS);
  EXPECT_EQ(summary.path, std::vector<std::string>{"TCP"});
  // A default record carries no payload, so TCP has no child; its summary names only the ports and
  // ends with a space.
  EXPECT_STREQ(summary.record->Summary, "TCP: Source port = 1026, Destination port = 110 ");
  EXPECT_STREQ(summary.record->Protocol, "TCP");

  ConnectionPacket udp;
  udp.localPort = 5000;
  udp.remotePort = 9999;
  // Direction 1 swaps the ends only in the tree row; the summary below still reads local then
  // remote.
  udp.direction = 1;
  udp.payload = Text("datagram");
  summary = Summarize(udp.Build(), ZV_MEDIUM_CONNECTION_UDP);
  ASSERT_EQ(summary.status, PS_SUCCESS);
  EXPECT_EQ(summary.path, std::vector<std::string>{"UDP"});
  EXPECT_STREQ(summary.record->Source, "192.0.2.10:5000");
  EXPECT_STREQ(summary.record->Destination, "198.51.100.20:9999");
  EXPECT_STREQ(summary.record->Summary, "UDP: Source port = 5000, Destination port = 9999 ");
  // The single row spans 64 bits, the 8 bytes of "datagram"; with ports 5000 and 9999 the path
  // stays at UDP even though a payload is present.
  TreeResult tree = FieldTree(udp.Build(), ZV_MEDIUM_CONNECTION_UDP);
  const std::vector<FieldRow> expected = {
      {0, "UDP", "UDP", "UDP: Source = 198.51.100.20:9999, Destination = 192.0.2.10:5000", 0, 64, "UDP"},
  };
  EXPECT_EQ(tree.rows, expected);
}

TEST_F(ConnectionPackets, UdpHandsNameServiceTrafficToWins) {
  ConnectionPacket record;
  record.localPort = 137;
  record.remotePort = 137;
  // The first two bytes, 0x00 0x07, give the summary's REQ. ID = 7.
  record.payload = {0x00, 0x07, 0x01, 0x10, 0, 0, 0, 0, 0, 0, 0, 0};
  SummaryResult summary = Summarize(record.Build(), ZV_MEDIUM_CONNECTION_UDP);
  ASSERT_EQ(summary.status, PS_SUCCESS);
  EXPECT_EQ(summary.path, (std::vector<std::string>{"UDP", "WINS"}));
  EXPECT_STREQ(summary.record->Summary, "WINS: REQ. ID = 7 OP = QUERY");
}

TEST_F(ConnectionPackets, RecordsThatDoNotFitAreRefused) {
  ConnectionPacket pathTooLong;
  // A path length of 1000 claims far more bytes than the 21-byte path and the packet hold.
  pathTooLong.pathLength = 1000;
  Bytes shortRecord = ConnectionPacket{}.Build();
  // 31 bytes leave the 32-byte connection record one byte short.
  shortRecord.resize(31);
  for (DWORD medium : {ZV_MEDIUM_CONNECTION_TCP, ZV_MEDIUM_CONNECTION_UDP}) {
    SCOPED_TRACE(medium);
    EXPECT_EQ(Summarize(pathTooLong.Build(), medium).status, PS_INVALID_PACKET);
    EXPECT_EQ(Summarize(shortRecord, medium).status, PS_INVALID_PACKET);
  }
  // The IP root refuses the connection monitor's raw IP packets.
  Ipv4 datagram;
  // Ipv4's defaults build a complete 20-byte header, so the refusal comes from the medium and not
  // from the datagram.
  EXPECT_EQ(Summarize(datagram.Build(), ZV_MEDIUM_CONNECTION_IP).status, PS_INVALID_PACKET);
}
