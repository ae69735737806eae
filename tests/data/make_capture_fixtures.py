#!/usr/bin/python3
"""Writes the small capture files the zvcli and capture file tests read.

Run with Debian's python3-scapy:  /usr/bin/python3 tests/data/make_capture_fixtures.py
The files are committed; run this again only to change them (then regenerate the
expected zvcli output, see tests/cli/CMakeLists.txt).
"""
import os

from scapy.all import ARP, LLC, SNAP, STP, CookedLinux, CookedLinuxV2, DNS, DNSQR, Dot3, Ether, IP, Raw, UDP
from scapy.utils import RawPcapWriter

HERE = os.path.dirname(os.path.abspath(__file__))
BASE_SECONDS = 1700000000  # 2023-11-14 22:13:20 UTC


def write(name, linktype, frames):
    """frames: (bytes, seconds offset, microseconds, wire length or None)"""
    with RawPcapWriter(os.path.join(HERE, name), linktype=linktype, snaplen=262144) as writer:
        writer.write_header(None)  # raw frames do not write it on their own
        for data, offset, usec, wirelen in frames:
            writer.write_packet(data, sec=BASE_SECONDS + offset, usec=usec, caplen=len(data),
                                wirelen=wirelen if wirelen is not None else len(data))


def link_layer_frames():
    """Frames the Ethernet decoder alone decodes, so the expected text does not change
    when decoders of higher layers are added."""
    bridge = "01:80:c2:00:00:00"
    switch = "00:1b:21:3a:4f:10"
    host = "52:54:00:12:34:56"
    bpdu = Dot3(dst=bridge, src=switch) / LLC(dsap=0x42, ssap=0x42, ctrl=3) / STP(
        rootid=32768, rootmac=switch, bridgeid=32768, bridgemac=switch, portid=0x8001)
    arp = Ether(dst="ff:ff:ff:ff:ff:ff", src=host) / ARP(hwsrc=host, psrc="192.168.7.10", pdst="192.168.7.1")
    snap = Dot3(dst="01:00:0c:cc:cc:cc", src=switch) / LLC(dsap=0xAA, ssap=0xAA, ctrl=3) / SNAP(
        OUI=0x00000C, code=0x2000) / Raw(b"\x02\xb4\x00\x00cdp-test\x01\x02")
    unknown_type = Ether(dst=host, src=switch, type=0x88B5) / Raw(b"local experimental \"type\"\x00\x7f\x80")
    runt = bytes(arp)[:10]
    truncated = bytes(arp)[:30]
    return [
        (bytes(bpdu), 0, 0, None),
        (bytes(arp), 1, 250000, None),
        (runt, 2, 1, None),
        (bytes(snap), 3, 999999, None),
        (truncated, 4, 500, len(bytes(arp))),
        (bytes(unknown_type), 5, 123456, None),
    ]


def cooked_frames():
    source = b"\x02\x11\x22\x33\x44\x55\x00\x00"
    dns = IP(src="10.0.0.1", dst="10.0.0.2") / UDP(sport=40000, dport=53) / DNS(qd=DNSQR(qname="example.org"))
    return [
        (bytes(CookedLinux(pkttype=0, lladdrtype=1, lladdrlen=6, src=source, proto=0x0800) / dns), 0, 10, None),
        (bytes(CookedLinux(pkttype=4, lladdrtype=772, lladdrlen=0, src=b"\x00" * 8, proto=0x0800) / dns), 1, 20, None),
    ]


def cooked_v2_frames():
    dns = IP(src="10.0.0.3", dst="10.0.0.4") / UDP(sport=40001, dport=53) / DNS(qd=DNSQR(qname="example.net"))
    header = CookedLinuxV2(proto=0x0800, ifindex=3, lladdrtype=1, pkttype=4, lladdrlen=6,
                           src=b"\x02\x66\x77\x88\x99\xaa\x00\x00")
    return [(bytes(header / dns), 0, 30, None)]


if __name__ == "__main__":
    write("link_layer_sample.pcap", 1, link_layer_frames())
    write("cooked_sll.pcap", 113, cooked_frames())
    write("cooked_sll2.pcap", 276, cooked_v2_frames())
