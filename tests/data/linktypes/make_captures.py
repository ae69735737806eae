#!/usr/bin/python3
"""Writes the link-layer root cross-check captures of this folder with scapy, one pcap per
link type (Linux cooked v1 and v2, raw IP, BSD loopback NULL and LOOP, PPP, PPP in HDLC
framing, Cisco HDLC, 802.11 with and without radiotap), and each frame as a seed of the
analysis fuzz target (fuzz/corpus/analysis/linktype_<LINKTYPE>_<name>_<n>.bin), its
first byte the index of its link type in the fuzzer's table (FUZZER_LINK_TYPES, the
order of kLinkTypes in fuzz/analysis_fuzzer.cpp), which picks the frame's medium.

Run with Debian's python3-scapy: /usr/bin/python3 make_captures.py
Every value is fixed, so the files come out the same on every run.
"""
import os
import struct
import sys

from scapy.all import (ARP, HDLC, IP, LLC, PPP, PPP_IPCP, SNAP, UDP, CookedLinux, CookedLinuxV2, Dot11, Dot11Beacon,
                       Dot11Elt, Dot11ProbeReq, Dot11ProbeResp, Dot11QoS, IPv6, PPP_CHAP_ChallengeResponse,
                       PPP_IPCP_Option_IPAddress, PPP_LCP_Configure, PPP_LCP_Echo, PPP_LCP_MRU_Option, PPP_PAP_Request,
                       RadioTap, Raw)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from make_capture_fixtures import write  # noqa: E402  (the shared pcap writer of tests/data)

SEEDS = os.path.join(HERE, "..", "..", "..", "fuzz", "corpus", "analysis")
CLIENT, SERVER = "192.0.2.10", "198.51.100.20"
CLIENT6, SERVER6 = "2001:db8::10", "2001:db8:1::20"
FUZZER_LINK_TYPES = [113, 276, 101, 229, 0, 108, 9, 50, 104, 127, 105, 147]
AP, STATION, SERVER_MAC = "02:00:00:00:0a:01", "02:00:00:00:0b:02", "02:00:00:00:0c:03"


def udp4(ident, text):
    return IP(src=CLIENT, dst=SERVER, id=ident) / UDP(sport=40000, dport=9999) / Raw(text)


def udp6(text):
    return IPv6(src=CLIENT6, dst=SERVER6) / UDP(sport=40000, dport=9999) / Raw(text)


def save(name, linktype, packets):
    frames = [bytes(packet) for packet in packets]
    for index, frame in enumerate(frames):
        seed = "linktype_%d_%s_%d.bin" % (linktype, os.path.splitext(name)[0], index + 1)
        with open(os.path.join(SEEDS, seed), "wb") as out:
            out.write(bytes([FUZZER_LINK_TYPES.index(linktype)]) + frame)
    write(os.path.join("linktypes", name), linktype, [(frame, index, 0, None) for index, frame in enumerate(frames)])


def cooked():
    address = b"\x02\x11\x22\x33\x44\x55\x00\x00"
    return [
        CookedLinux(pkttype=4, lladdrtype=1, lladdrlen=6, src=address, proto=0x0800) / udp4(0x3001, b"outgoing"),
        CookedLinux(pkttype=0, lladdrtype=1, lladdrlen=6, src=address, proto=0x0806) /
        ARP(op=1, hwsrc="02:11:22:33:44:55", psrc=CLIENT, pdst=SERVER),
        CookedLinux(pkttype=2, lladdrtype=1, lladdrlen=6, src=address, proto=0x86DD) / udp6(b"multicast"),
        CookedLinux(pkttype=3, lladdrtype=772, lladdrlen=0, src=b"\x00" * 8, proto=0x0800) / udp4(0x3002, b"lo"),
    ]


def cooked_v2():
    address = b"\x02\x66\x77\x88\x99\xaa\x00\x00"
    return [
        CookedLinuxV2(proto=0x0800, ifindex=3, lladdrtype=1, pkttype=4, lladdrlen=6, src=address) /
        udp4(0x3003, b"any device"),
        CookedLinuxV2(proto=0x86DD, ifindex=7, lladdrtype=1, pkttype=1, lladdrlen=6, src=address) / udp6(b"v2"),
    ]


def raw_ip():
    return [udp4(0x3004, b"tun"), udp6(b"tun6")]


def loopback(big_endian, families):
    order = ">I" if big_endian else "<I"
    return [Raw(struct.pack(order, family)) / (udp4(0x3005, b"lo4") if family == 2 else udp6(b"lo6"))
            for family in families]


def ppp_frames():
    return [
        HDLC() / PPP(proto=0x0021) / udp4(0x3006, b"ppp"),
        HDLC() / PPP(proto=0xC021) / PPP_LCP_Configure(id=1, options=[PPP_LCP_MRU_Option(max_recv_unit=1492)]),
        HDLC() / PPP(proto=0xC021) / PPP_LCP_Echo(code=9, id=2, magic_number=0x12345678),
        HDLC() / PPP(proto=0xC023) / PPP_PAP_Request(id=3, username=b"user", password=b"secret"),
        HDLC() / PPP(proto=0xC223) / PPP_CHAP_ChallengeResponse(code=1, id=4, value=b"\x01\x02\x03\x04",
                                                                 optional_name=b"router"),
        HDLC() / PPP(proto=0x8021) / PPP_IPCP(code=1, id=5, options=[PPP_IPCP_Option_IPAddress(data=CLIENT)]),
        PPP(proto=0x0057) / udp6(b"ppp6"),
    ]


def cisco_hdlc():
    return [Raw(b"\x0f\x00\x08\x00") / udp4(0x3007, b"chdlc"), Raw(b"\x8f\x00\x86\xdd") / udp6(b"chdlc6")]


def wlan_frames():
    beacon = (Dot11(type=0, subtype=8, addr1="ff:ff:ff:ff:ff:ff", addr2=AP, addr3=AP, SC=100 << 4) /
              Dot11Beacon(beacon_interval=100, cap=0x0411) / Dot11Elt(ID=0, info=b"lab") /
              Dot11Elt(ID=1, info=b"\x82\x84\x8b\x96") / Dot11Elt(ID=3, info=b"\x06"))
    probe = (Dot11(type=0, subtype=4, addr1="ff:ff:ff:ff:ff:ff", addr2=STATION, addr3="ff:ff:ff:ff:ff:ff",
                   SC=7 << 4) / Dot11ProbeReq() / Dot11Elt(ID=0, info=b"lab"))
    response = (Dot11(type=0, subtype=5, addr1=STATION, addr2=AP, addr3=AP, SC=101 << 4) /
                Dot11ProbeResp(beacon_interval=100, cap=0x0411) / Dot11Elt(ID=0, info=b"lab"))
    data = (Dot11(type=2, subtype=8, FCfield="to-DS", addr1=AP, addr2=STATION, addr3=SERVER_MAC, SC=12 << 4, ID=44) /
            Dot11QoS(TID=5) / LLC(dsap=0xAA, ssap=0xAA, ctrl=3) / SNAP(OUI=0, code=0x0800) / udp4(0x3008, b"wifi"))
    protected = (Dot11(type=2, subtype=0, FCfield="to-DS+protected", addr1=AP, addr2=STATION, addr3=SERVER_MAC,
                       SC=13 << 4) / Raw(b"\x00" * 8 + b"ciphertext"))
    wds = (Dot11(type=2, subtype=0, FCfield="to-DS+from-DS", addr1=AP, addr2=SERVER_MAC, addr3=STATION,
                 addr4="02:00:00:00:0d:04", SC=(300 << 4) | 2) / LLC(dsap=0xAA, ssap=0xAA, ctrl=3) /
           SNAP(OUI=0, code=0x0800) / udp4(0x3009, b"wds"))
    ack = Dot11(type=1, subtype=13, addr1=STATION)
    rts = Dot11(type=1, subtype=11, addr1=AP, addr2=STATION, ID=300)
    return [beacon, probe, response, data, protected, wds, ack, rts]


def radiotap_frames():
    headers = [
        RadioTap(present="Flags+Rate+Channel+dBm_AntSignal+Antenna", Flags=0, Rate=108, ChannelFrequency=2437,
                 ChannelFlags=0x00C0, dBm_AntSignal=-40, Antenna=1),
        RadioTap(present="TSFT+Flags+Rate+Channel+dBm_AntSignal", mac_timestamp=123456789, Flags=0, Rate=2,
                 ChannelFrequency=2412, ChannelFlags=0x00A0, dBm_AntSignal=-71),
    ]
    return [headers[index % 2] / frame for index, frame in enumerate(wlan_frames())]


if __name__ == "__main__":
    save("sll.pcap", 113, cooked())
    save("sll2.pcap", 276, cooked_v2())
    save("raw.pcap", 101, raw_ip())
    save("null.pcap", 0, loopback(False, [2, 24, 28, 30]))
    save("loop.pcap", 108, loopback(True, [2, 24]))
    save("ppp.pcap", 9, ppp_frames())
    save("ppp_hdlc.pcap", 50, ppp_frames()[:6])
    save("chdlc.pcap", 104, cisco_hdlc())
    save("wlan.pcap", 105, wlan_frames())
    save("radiotap.pcap", 127, radiotap_frames())
