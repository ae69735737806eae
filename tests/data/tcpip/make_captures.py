#!/usr/bin/python3
"""Writes the TCP/IP cross-check captures of this folder with scapy, and each of their
frames as a seed of the analysis fuzz target (fuzz/corpus/analysis/tcpip_*.bin).

Run with Debian's python3-scapy: /usr/bin/python3 make_captures.py
Every value is fixed, so the files come out the same on every run.
"""
import os

from scapy.all import Ether, IP, TCP, UDP, ICMP, Raw, wrpcap
from scapy.layers.inet import (IPOption_EOL, IPOption_NOP, IPOption_RR, IPOption_Security,
                               IPOption_Stream_Id)
from scapy.layers.netbios import NBNS_ADD_ENTRY, NBNSHeader, NBNSQueryRequest, NBNSQueryResponse
from scapy.contrib.igmp import IGMP
from scapy.contrib.igmpv3 import IGMPv3, IGMPv3gr, IGMPv3mq, IGMPv3mr

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "..", "..", "..", "fuzz", "corpus", "analysis")
CLIENT_MAC = "02:00:00:00:00:01"
SERVER_MAC = "02:00:00:00:00:02"
CLIENT = "192.0.2.10"
SERVER = "198.51.100.20"


def frame(ip, payload):
    """The client's frames go from its hardware address to the server's, the others back."""
    src, dst = (CLIENT_MAC, SERVER_MAC) if ip.src == CLIENT else (SERVER_MAC, CLIENT_MAC)
    return Ether(src=src, dst=dst) / ip / payload


def ip(toward_server=True, **fields):
    src, dst = (CLIENT, SERVER) if toward_server else (SERVER, CLIENT)
    return IP(src=src, dst=dst, **fields)


def write(name, packets):
    for index, packet in enumerate(packets):
        packet.time = 1700000000 + index
        seed = "tcpip_%s_%d.bin" % (os.path.splitext(name)[0], index + 1)
        with open(os.path.join(SEEDS, seed), "wb") as out:
            out.write(bytes(packet))
    wrpcap(os.path.join(HERE, name), packets)


def ip_options():
    return [
        frame(ip(id=0x1001, ttl=64, options=[IPOption_NOP(), IPOption_NOP(), IPOption_EOL()]),
              UDP(sport=4000, dport=4001) / Raw(b"padding test")),
        frame(ip(id=0x1002, ttl=32, flags="DF",
                 options=[IPOption_RR(routers=["192.0.2.1", "192.0.2.2"])]),
              UDP(sport=4000, dport=4002) / Raw(b"record route")),
        frame(ip(id=0x1003, ttl=255, tos=0xB8,
                 options=[IPOption_Security(security=0x6BC5, compartment=0x0001,
                                            handling_restrictions=0x0203,
                                            transmission_control_code=b"ABC")]),
              UDP(sport=4000, dport=4003) / Raw(b"security")),
        frame(ip(id=0x1004, ttl=200, options=[IPOption_Stream_Id(security=0x4242), IPOption_NOP()]),
              UDP(sport=4000, dport=4004) / Raw(b"stream id")),
        frame(ip(id=0x1005, ttl=128, flags="MF", frag=0), UDP(sport=4000, dport=4005) / Raw(b"first")),
        frame(ip(id=0x1005, ttl=128, frag=185, proto=17), Raw(b"a later fragment")),
    ]


def tcp_options():
    syn_options = [("MSS", 1460), ("NOP", None), ("WScale", 7), ("SAckOK", b""),
                   ("Timestamp", (3000000001, 0))]
    return [
        frame(ip(id=0x2001, ttl=64, flags="DF"),
              TCP(sport=40000, dport=8080, seq=0xF0000001, ack=0, flags="S", window=64240,
                  options=syn_options)),
        frame(ip(False, id=0x2002, ttl=63, flags="DF"),
              TCP(sport=8080, dport=40000, seq=0x12345678, ack=0xF0000002, flags="SA", window=65160,
                  options=[("MSS", 1400), ("SAckOK", b""), ("Timestamp", (4000000000, 3000000001)),
                           ("NOP", None), ("WScale", 9)])),
        frame(ip(id=0x2003, ttl=64, flags="DF"),
              TCP(sport=40000, dport=8080, seq=0xF0000002, ack=0x12345679, flags="A", window=502,
                  options=[("NOP", None), ("NOP", None), ("SAck", (0x12345700, 0x12345800))])),
        frame(ip(id=0x2004, ttl=64, flags="DF"),
              TCP(sport=40000, dport=8080, seq=0xF0000002, ack=0x12345679, flags="PA", window=502,
                  options=[("NOP", None), ("NOP", None), ("Timestamp", (3000000100, 4000000000))])
              / Raw(b"hello over tcp")),
        frame(ip(False, id=0x2005, ttl=63), TCP(sport=8080, dport=40000, seq=0x12345679,
                                                ack=0xF0000010, flags="FA", window=509)),
        frame(ip(id=0x2006, ttl=64), TCP(sport=40000, dport=8080, seq=0xF0000010, ack=0, flags="R",
                                         window=0)),
    ]


def udp_icmp_igmp():
    echo_data = bytes(range(0x20, 0x40))
    quoted = IP(src=SERVER, dst=CLIENT, id=0x3333, ttl=1) / UDP(sport=33434, dport=33435) / Raw(b"probe")
    return [
        frame(ip(id=0x3001, ttl=64), UDP(sport=6100, dport=9999) / Raw(b"a datagram")),
        frame(ip(False, id=0x3002, ttl=61), UDP(sport=9999, dport=6100) / Raw(b"")),
        frame(ip(id=0x3003, ttl=64), ICMP(type=8, code=0, id=0x0BAD, seq=1) / Raw(echo_data)),
        frame(ip(False, id=0x3004, ttl=57), ICMP(type=0, code=0, id=0x0BAD, seq=1) / Raw(echo_data)),
        frame(ip(id=0x3005, ttl=64), ICMP(type=3, code=3) / quoted),
        frame(ip(id=0x3006, ttl=64), ICMP(type=11, code=0) / quoted),
        frame(IP(src=CLIENT, dst="224.0.0.1", id=0x3007, ttl=1),
              IGMP(type=0x11, gaddr="0.0.0.0")),
        frame(IP(src=CLIENT, dst="239.1.2.3", id=0x3008, ttl=1),
              IGMP(type=0x12, gaddr="239.1.2.3")),
    ]


def igmp_versions():
    def to(group, ident):
        return IP(src=CLIENT, dst=group, id=ident, ttl=1, options=[b"\x94\x04\x00\x00"])
    report = IGMPv3(type=0x22) / IGMPv3mr(records=[
        IGMPv3gr(rtype=4, maddr="239.1.2.3"),
        IGMPv3gr(rtype=1, maddr="239.9.9.9", srcaddrs=["198.51.100.7", "198.51.100.8"]),
        IGMPv3gr(rtype=6, maddr="232.1.1.1", srcaddrs=["203.0.113.5"])])
    return [
        frame(to("224.0.0.1", 0x3101), IGMP(type=0x11, mrcode=100, gaddr="0.0.0.0")),
        frame(to("239.1.2.3", 0x3102), IGMP(type=0x16, gaddr="239.1.2.3")),
        frame(to("224.0.0.2", 0x3103), IGMP(type=0x17, gaddr="239.1.2.3")),
        frame(to("224.0.0.1", 0x3104),
              IGMPv3(type=0x11, mrcode=0x8A) / IGMPv3mq(gaddr="232.1.1.1", s=1, qrv=2, qqic=125,
                                                         srcaddrs=["203.0.113.5", "203.0.113.6"])),
        frame(to("224.0.0.22", 0x3105), report),
    ]


def mail_exchange():
    def segment(toward_server, sport, dport, seq, ack, text, ident):
        return frame(ip(toward_server, id=ident, ttl=64),
                     TCP(sport=sport, dport=dport, seq=seq, ack=ack, flags="PA", window=1024)
                     / Raw(text.encode()))

    return [
        segment(False, 110, 1026, 1000, 5000, "+OK POP3 server ready\r\n", 0x4001),
        segment(True, 1026, 110, 5000, 1024, "USER alice\r\n", 0x4002),
        segment(False, 110, 1026, 1024, 5012, "+OK alice\r\n", 0x4003),
        segment(True, 1026, 110, 5012, 1035, "RETR 1\r\n", 0x4004),
        segment(False, 110, 1026, 1035, 5020, "+OK 21 octets\r\nSubject: hi\r\n\r\nbody\r\n.\r\n", 0x4005),
        segment(False, 25, 1027, 7000, 9000, "220 mail.example.net ESMTP ready\r\n", 0x4101),
        segment(True, 1027, 25, 9000, 7034, "HELO client.example.org\r\n", 0x4102),
        segment(False, 25, 1027, 7034, 9025, "250 mail.example.net\r\n", 0x4103),
        segment(True, 1027, 25, 9025, 7056, "MAIL FROM:<alice@example.org>\r\n", 0x4104),
        segment(True, 110, 25, 9056, 7056, "QUIT\r\n", 0x4105),
    ]


def name_service():
    query = NBNSHeader(NAME_TRN_ID=0x7A01, NM_FLAGS="RD+B", QDCOUNT=1) / NBNSQueryRequest(
        QUESTION_NAME="WORKSTATION", SUFFIX=0x4141)
    server = NBNSHeader(NAME_TRN_ID=0x7A02, NM_FLAGS="RD+B", QDCOUNT=1) / NBNSQueryRequest(
        QUESTION_NAME="FILESERVER", SUFFIX=0x4144)
    answer = NBNSHeader(NAME_TRN_ID=0x7A01, RESPONSE=1, NM_FLAGS="AA+RD", ANCOUNT=1) / NBNSQueryResponse(
        RR_NAME="WORKSTATION", SUFFIX=0x4141, TTL=300000,
        ADDR_ENTRY=[NBNS_ADD_ENTRY(NB_ADDRESS=SERVER)])
    return [
        frame(IP(src=CLIENT, dst="192.0.2.255", id=0x5001, ttl=64), UDP(sport=137, dport=137) / query),
        frame(IP(src=CLIENT, dst="192.0.2.255", id=0x5002, ttl=64), UDP(sport=137, dport=137) / server),
        frame(ip(False, id=0x5003, ttl=128), UDP(sport=137, dport=137) / answer),
    ]


if __name__ == "__main__":
    write("ip_options.pcap", ip_options())
    write("tcp_options.pcap", tcp_options())
    write("udp_icmp_igmp.pcap", udp_icmp_igmp())
    write("igmp_versions.pcap", igmp_versions())
    write("mail_exchange.pcap", mail_exchange())
    write("name_service.pcap", name_service())
