// Radiotap and 802.11: the radiotap walk (alignment, extended bitmaps, a field it does
// not know, the frame check sequence), 802.11 frame types by name with their addresses'
// roles, sequence numbers, the SSID of beacons and probes, protected frames left
// undecoded, LLC/SNAP handing IP on, keys, and every cut of the frames.
#include <gtest/gtest.h>

#include "tests/decoders/every_cut.h"
#include "tests/decoders/tcpip_fixture.h"

using namespace zv::test;

namespace {

// Looks up both root decoders by name. An ASSERT failing in SetUp ends the test before its body
// runs, so the tests never use a null handle.
class WlanRoots : public TcpIpDecoders {
 protected:
  void SetUp() override {
    TcpIpDecoders::SetUp();
    radiotap = FindHandle("RADIOTAP");
    wlan = FindHandle("802.11");
    ASSERT_NE(radiotap, nullptr) << "wlandecode must be built into ../plugin/wlandecode/";
    ASSERT_NE(wlan, nullptr);
  }
  PROTOCOL_HANDLE radiotap = nullptr;
  PROTOCOL_HANDLE wlan = nullptr;
};

// The first byte 0x02 marks locally administered unicast addresses. The last two bytes tell the
// four roles apart in the expected texts.
const Bytes kAp = {0x02, 0x00, 0x00, 0x00, 0x0A, 0x01};
const Bytes kStation = {0x02, 0x00, 0x00, 0x00, 0x0B, 0x02};
const Bytes kServer = {0x02, 0x00, 0x00, 0x00, 0x0C, 0x03};
const Bytes kPeer = {0x02, 0x00, 0x00, 0x00, 0x0D, 0x04};

// Radiotap and 802.11 fields are little-endian, unlike the network-order Word used for IP.
Bytes Le16(WORD value) { return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)}; }
Bytes Le32(DWORD value) { return Concat({Le16(static_cast<WORD>(value)), Le16(static_cast<WORD>(value >> 16))}); }
// The 12-bit sequence number sits above the 4-bit fragment number. For example, Sequence(300, 2) =
// 300 << 4 | 2 = 0x12C2, written as bytes C2 12.
Bytes Sequence(WORD number, BYTE fragment) { return Le16(static_cast<WORD>(number << 4 | fragment)); }

// TSFT, flags, rate 54 Mb/s, channel 2437 MHz (2 GHz, OFDM), signal -40 dBm, antenna 1.
Bytes RadiotapHeader(BYTE flags = 0) {
  // Present word 0x82F sets bits 0, 1, 2, 3, 5 and 11, which is 2095 in decimal. The 8-byte TSFT
  // starts aligned at offset 8. The flags and rate bytes put the channel at offset 18, already
  // 2-aligned, and the signal and antenna bytes end the header at byte 24. Rate 108 is in 500 kb/s
  // units, giving 54. Byte 0xD8 read as signed is -40.
  return Concat({{0, 0}, Le16(24), Le32(0x0000082F), {8, 7, 6, 5, 4, 3, 2, 1}, {flags, 108}, Le16(2437), Le16(0x00C0),
                 {0xD8, 1}});
}

Bytes Beacon() {
  // The fixed fields are a timestamp, interval 100 TU and capabilities (12 bytes). Three elements
  // follow: SSID (5 bytes), rates (6 bytes) and channel 6 (3 bytes). A rate byte with its high bit
  // set is marked basic, so 0x82 shows as 1(B).
  Bytes body = Concat({Bytes(8, 0), Le16(100), Le16(0x0411), {0, 3, 'l', 'a', 'b'}, {1, 4, 0x82, 0x84, 0x8B, 0x96},
                       {3, 1, 6}});
  // Frame control 0x80 is a management frame, subtype 8. The frame goes to broadcast, with the AP
  // as both transmitter and BSSID.
  return Concat({{0x80, 0x00}, Le16(0), kBroadcast, kAp, kAp, Sequence(100, 0), body});
}

Bytes ProbeRequest() {
  return Concat({{0x40, 0x00}, Le16(0), kBroadcast, kStation, kBroadcast, Sequence(7, 0), {0, 3, 'l', 'a', 'b'}});
}

// LLC header AA AA 03, then the SNAP organization code 00 00 00 and EtherType 0x0800 (IPv4).
const Bytes kLlcSnapIpv4 = {0xAA, 0xAA, 0x03, 0x00, 0x00, 0x00, 0x08, 0x00};

// QoS data from a station to the distribution system: receiver BSSID, transmitter and
// source the station, destination the server; TID 5.
Bytes QosDataToAp() {
  // Frame control 0x88 is type 2, subtype 8. Flags 0x01 set To DS, and the 2-byte QoS field makes
  // the header 26 bytes.
  return Concat({{0x88, 0x01}, Le16(44), kAp, kStation, kServer, Sequence(12, 0), Le16(0x0005), kLlcSnapIpv4,
                 Ipv4UdpDatagram("wifi")});
}

Bytes FourAddressData() {
  // Flags 0x03 set both To DS and From DS, so a fourth address follows the sequence field and the
  // header grows to 30 bytes.
  return Concat({{0x08, 0x03}, Le16(0), kAp, kPeer, kServer, Sequence(300, 2), kStation, kLlcSnapIpv4,
                 Ipv4UdpDatagram("wifi")});
}

bool HasText(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

TEST_F(WlanRoots, RadiotapFieldsAtTheirAlignment) {
  // The TSFT bytes 08 07 ... 01 are read little-endian as 0x0102030405060708 = 72623859790382856
  // microseconds.
  ExactResult result = DecodeExact(radiotap, Concat({RadiotapHeader(), Beacon()}));
  ASSERT_EQ(result.status, PS_SUCCESS);
  EXPECT_EQ(result.path, (std::vector<std::string>{"RADIOTAP", "802.11"}));
  EXPECT_EQ(result.LayerTexts("RADIOTAP"),
            (std::vector<std::string>{"RADIOTAP: Length = 24, 54.0 Mb/s 2437 MHz -40 dBm", "Header Version = 0",
                                      "Header Pad = 0", "Header Length = 24", "Present Flags word 0 = 0x0000082F",
                                      "MAC Timestamp = 72623859790382856 microseconds", "Flags = 0x00",
                                      "Data Rate = 54.0 Mb/s", "Channel Frequency = 2437 MHz",
                                      "Channel Flags = 0x00C0, 2 GHz, OFDM", "Antenna Signal = -40 dBm",
                                      "Antenna = 1"}));
  EXPECT_EQ(result.KeyValue("radiotap.present"), "2095");
  EXPECT_EQ(result.KeyValue("radiotap.datarate"), "54");
  EXPECT_EQ(result.KeyValue("radiotap.channel.freq"), "2437");
  EXPECT_EQ(result.KeyValue("radiotap.dbm_antsignal"), "-40");
  EXPECT_EQ(UnlistedKeys(result), std::vector<std::string>{});
}

TEST_F(WlanRoots, RadiotapBitmapsAlignmentAndFieldsItDoesNotKnow) {
  struct Case {
    const char* label;
    Bytes header;
    std::vector<std::string> fieldRows;  // the rows after the present words
    bool malformed;
  };
  // Bit 31 chains another present word, bit 29 keeps it in the radiotap namespace, and bit 30
  // switches it to a vendor namespace. In the second case, byte 0xEE is padding that aligns the
  // channel to offset 10. Channel flags 0x0140 mean 5 GHz plus OFDM. Bit 28 is a TLV field, which
  // stops the walk. Rate bytes 2, 11 and 4 read as 1.0, 5.5 and 2.0 Mb/s. The last two cases ask
  // for a channel or a second present word beyond their stated header lengths of 9 and 8.
  const Case cases[] = {
      {"a second bitmap in the radiotap namespace",
       Concat({{0, 0}, Le16(16), Le32(0xA0000006), Le32(0x00000820), {0x00, 2, 0xC4, 0}}),
       {"Flags = 0x00", "Data Rate = 1.0 Mb/s", "Antenna Signal = -60 dBm", "Antenna = 0"}, false},
      {"the channel aligned to 2 after the flags", Concat({{0, 0}, Le16(14), Le32(0x0000000A), {0x02, 0xEE},
                                                          Le16(5180), Le16(0x0140)}),
       {"Flags = 0x02", "Channel Frequency = 5180 MHz", "Channel Flags = 0x0140, 5 GHz, OFDM"}, false},
      {"a TLV field ends the walk", Concat({{0, 0}, Le16(12), Le32(0x10000004), {11, 0xAA, 0xBB, 0xCC}}),
       {"Data Rate = 5.5 Mb/s", "Field 28 not decoded: the walk ends"}, false},
      {"a vendor namespace ends the walk", Concat({{0, 0}, Le16(16), Le32(0xC0000004), Le32(0x00000001), {4, 0, 0, 0}}),
       {"Data Rate = 2.0 Mb/s", "Vendor namespace: not decoded"}, false},
      {"a field past the header's length", Concat({{0, 0}, Le16(9), Le32(0x00000008), {0x85}}), {}, true},
      {"bitmaps past the header's length", Concat({{0, 0}, Le16(8), Le32(0x80000002)}), {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExactResult result = DecodeExact(radiotap, Concat({c.header, Beacon()}));
    ASSERT_EQ(result.status, PS_SUCCESS);
    std::vector<std::string> texts = result.LayerTexts("RADIOTAP");
    // Searches backwards for the last present-word row, and base() points just past it. If none is
    // found, base() is the start, so every row would be compared.
    auto fields = std::find_if(texts.rbegin(), texts.rend(),
                               [](const std::string& text) { return text.starts_with("Present Flags"); });
    std::vector<std::string> after(fields.base(), texts.end());
    if (c.malformed) {
      EXPECT_TRUE(HasMalformedRow(result)) << testing::PrintToString(texts);
    } else {
      EXPECT_EQ(after, c.fieldRows);
      EXPECT_FALSE(HasMalformedRow(result));
      EXPECT_EQ(result.path, (std::vector<std::string>{"RADIOTAP", "802.11"}));
    }
  }
}

TEST_F(WlanRoots, TheFrameCheckSequenceIsLeftOutOfThe80211Frame) {
  // Flags bit 0x10 says the last 4 bytes are the FCS. Cutting them off keeps them out of the UDP
  // payload, so no malformed row appears.
  Bytes frame = Concat({RadiotapHeader(0x10), QosDataToAp(), {0xDE, 0xAD, 0xBE, 0xEF}});
  ExactResult result = DecodeExact(radiotap, frame);
  EXPECT_EQ(result.path, (std::vector<std::string>{"RADIOTAP", "802.11", "LLC", "SNAP", "IP", "UDP"}));
  EXPECT_FALSE(HasMalformedRow(result)) << testing::PrintToString(result.Texts());
  EXPECT_EQ(Row(result.rows, "Flags").text, "Flags = 0x10 (the frame ends with its FCS)");
}

TEST_F(WlanRoots, FrameTypesByNameWithTheirSummaries) {
  struct Case {
    const char* label;
    Bytes frame;
    std::vector<std::string> path;
    std::string summary;
    std::string source;
    std::string destination;
  };
  // The ACK carries only a receiver address, so its source is empty. For RTS the transmitter is
  // the source. Flags 0x41 set To DS and Protected, so the body stays undecoded. For QoS data the
  // IP and UDP layers supply source and destination, and its summary is not checked. Summaries
  // print hex in upper case, while keys print it in lower case.
  const Case cases[] = {
      {"beacon", Beacon(), {"802.11"}, "802.11: Beacon, SN = 100, FN = 0, SSID = \"lab\"", "02:00:00:00:0A:01",
       "*BROADCAST"},
      {"probe request", ProbeRequest(), {"802.11"}, "802.11: Probe Request, SN = 7, FN = 0, SSID = \"lab\"",
       "02:00:00:00:0B:02", "*BROADCAST"},
      {"ACK", Concat({{0xD4, 0x00}, Le16(0), kStation}), {"802.11"}, "802.11: ACK", "", "02:00:00:00:0B:02"},
      {"RTS", Concat({{0xB4, 0x00}, Le16(300), kAp, kStation}), {"802.11"}, "802.11: RTS", "02:00:00:00:0B:02",
       "02:00:00:00:0A:01"},
      {"null function", Concat({{0x48, 0x11}, Le16(0), kAp, kStation, kAp, Sequence(1, 0)}), {"802.11"},
       "802.11: Null function (No data), SN = 1, FN = 0", "02:00:00:00:0B:02", "02:00:00:00:0A:01"},
      {"protected data", Concat({{0x08, 0x41}, Le16(0), kAp, kStation, kServer, Sequence(9, 0), Text("ciphertext")}),
       {"802.11"}, "802.11: Data, SN = 9, FN = 0, Protected", "02:00:00:00:0B:02", "02:00:00:00:0A:01"},
      {"QoS data with IP", QosDataToAp(), {"802.11", "LLC", "SNAP", "IP", "UDP"}, "", "192.0.2.10:5000",
       "198.51.100.20:9999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExactResult result = DecodeExact(wlan, c.frame);
    ASSERT_EQ(result.status, PS_SUCCESS);
    EXPECT_EQ(result.path, c.path);
    if (!c.summary.empty()) {
      EXPECT_EQ(result.summary->Summary, c.summary);
    }
    EXPECT_EQ(result.summary->Source, c.source);
    EXPECT_EQ(result.summary->Destination, c.destination);
    EXPECT_FALSE(HasMalformedRow(result)) << testing::PrintToString(result.Texts());
    EXPECT_EQ(UnlistedKeys(result), std::vector<std::string>{});
  }
}

TEST_F(WlanRoots, AddressRolesFollowTheDsBits) {
  struct Case {
    BYTE flags;
    std::vector<std::pair<std::string, std::string>> roles;  // key, value
  };
  const std::string ap = "02:00:00:00:0a:01", station = "02:00:00:00:0b:02", server = "02:00:00:00:0c:03",
                    peer = "02:00:00:00:0d:04";
  // With neither DS bit set, address 3 is the BSSID. To DS makes address 1 the BSSID and address 3
  // the destination. From DS makes address 2 the BSSID and address 3 the source. With both bits
  // set, address 4 is the source and no BSSID key is checked.
  const Case cases[] = {
      {0x00, {{"wlan.ra", ap}, {"wlan.da", ap}, {"wlan.ta", station}, {"wlan.sa", station}, {"wlan.bssid", server}}},
      {0x01, {{"wlan.ra", ap}, {"wlan.bssid", ap}, {"wlan.ta", station}, {"wlan.sa", station}, {"wlan.da", server}}},
      {0x02, {{"wlan.ra", ap}, {"wlan.da", ap}, {"wlan.ta", station}, {"wlan.bssid", station}, {"wlan.sa", server}}},
      {0x03, {{"wlan.ra", ap}, {"wlan.ta", station}, {"wlan.da", server}, {"wlan.sa", peer}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    Bytes frame = Concat({{0x08, c.flags}, Le16(0), kAp, kStation, kServer, Sequence(5, 1),
                          c.flags == 3 ? kPeer : Bytes{}, kLlcSnapIpv4, Ipv4UdpDatagram("wifi")});
    ExactResult result = DecodeExact(wlan, frame);
    ASSERT_EQ(result.status, PS_SUCCESS);
    for (const auto& [key, value] : c.roles) EXPECT_EQ(result.KeyValue(key), value) << key;
    EXPECT_EQ(result.KeyValue("wlan.seq"), "5");
    EXPECT_EQ(result.KeyValue("wlan.frag"), "1");
    EXPECT_EQ(result.KeyValue("wlan.fc.tods"), c.flags & 1 ? "1" : "0");
    EXPECT_EQ(result.path, (std::vector<std::string>{"802.11", "LLC", "SNAP", "IP", "UDP"}));
  }
}

TEST_F(WlanRoots, FieldsAndKeysOfAQosDataFrameAndABeacon) {
  ExactResult data = DecodeExact(wlan, QosDataToAp());
  std::vector<std::string> texts = data.LayerTexts("802.11");
  for (const char* row : {"802.11: QoS Data", "Frame Control: Type/Subtype = QoS Data(0x0028)", "Type = 2(Data)",
                          "Subtype = 8", "Flags = 0x01", "DS Status = 1(to the DS via an access point)",
                          "1....... = To DS: to the distribution system", "Duration = 44 microseconds",
                          "Receiver Address = 02:00:00:00:0A:01", "BSS Id = 02:00:00:00:0A:01",
                          "Sequence Number = 12", "QoS Control = 0x0005", "TID = 5", "A-MSDU Present = no"}) {
    EXPECT_TRUE(HasText(texts, row)) << row << " in " << testing::PrintToString(texts);
  }
  // The key packs type << 4 | subtype: 2 << 4 | 8 = 40 for QoS data, and 0 << 4 | 8 = 8 for a
  // beacon.
  EXPECT_EQ(data.KeyValue("wlan.fc.type_subtype"), "40");
  EXPECT_EQ(data.KeyValue("wlan.duration"), "44");
  EXPECT_EQ(data.KeyValue("wlan.qos.tid"), "5");
  EXPECT_EQ(data.KeyValue("wlan.fc.protected"), "0");

  ExactResult beacon = DecodeExact(wlan, Beacon());
  texts = beacon.LayerTexts("802.11");
  for (const char* row : {"Beacon Interval = 100 TU", "Tag 0(SSID), Length = 3", "SSID = \"lab\"",
                          "Supported Rates = 1(B) 2(B) 5.5(B) 11(B) Mb/s", "Current Channel = 6"}) {
    EXPECT_TRUE(HasText(texts, row)) << row << " in " << testing::PrintToString(texts);
  }
  EXPECT_EQ(beacon.KeyValue("wlan.ssid"), "lab");
  EXPECT_EQ(beacon.KeyValue("wlan.fc.type_subtype"), "8");
  EXPECT_EQ(beacon.KeyValue("wlan.ds.current_channel"), "6");
}

TEST_F(WlanRoots, ProtectedAndAggregatedBodiesAreNotDecoded) {
  // The QoS body after the 26-byte header is 40 bytes: LLC/SNAP (8), IPv4 (20), UDP (8) and "wifi"
  // (4).
  ExactResult secret =
      DecodeExact(wlan, Concat({{0x88, 0x41}, Le16(0), kAp, kStation, kServer, Sequence(9, 0), Le16(0), kLlcSnapIpv4,
                                Ipv4UdpDatagram("wifi")}));
  EXPECT_EQ(secret.path, (std::vector<std::string>{"802.11"}));
  EXPECT_EQ(secret.KeyValue("wlan.fc.protected"), "1");
  EXPECT_TRUE(HasText(secret.LayerTexts("802.11"), "Protected Payload = 40 bytes (encrypted, not decoded)"));

  // QoS control bit 0x0080 marks an A-MSDU, so the same 40 bytes are left undecoded even without
  // protection.
  ExactResult aggregate = DecodeExact(wlan, Concat({{0x88, 0x01}, Le16(0), kAp, kStation, kServer, Sequence(9, 0),
                                                     Le16(0x0080), kLlcSnapIpv4, Ipv4UdpDatagram("wifi")}));
  EXPECT_EQ(aggregate.path, (std::vector<std::string>{"802.11"}));
  EXPECT_TRUE(HasText(aggregate.LayerTexts("802.11"), "802.11 Data: Length = 40 (not decoded)"));
}

TEST_F(WlanRoots, EveryCutOfEveryRootsFrame) {
  Bytes beacon = Concat({RadiotapHeader(), Beacon()});
  // The beacon is whole, as far as it tells, after its fixed fields and after each element.
  const std::set<size_t> beaconEnds = {24 + 24 + 12, 24 + 24 + 12 + 5, 24 + 24 + 12 + 11};
  ExpectEveryCutMarked(radiotap, beacon, 8, beaconEnds);
  // LLC and SNAP hand nothing on when their header ends the frame, as inside Ethernet.
  ExpectEveryCutMarked(radiotap, Concat({RadiotapHeader(), QosDataToAp()}), 8, {24 + 26 + 3, 24 + 26 + 8});
  // The four-address header is 30 bytes long. RTS lists no extra whole cuts.
  ExpectEveryCutMarked(wlan, FourAddressData(), 10, {30 + 3, 30 + 8});
  ExpectEveryCutMarked(wlan, Concat({{0xB4, 0x00}, Le16(300), kAp, kStation}), 10);
}
