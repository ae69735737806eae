#!/usr/bin/python3
"""Writes the captures the Follow Stream tests read.

Run with Debian's python3-scapy:  /usr/bin/python3 tests/data/streams/make_captures.py
The files are committed; run this again only to change them.

conversations.pcap: TCP over IPv4 with segments out of order, a retransmission and an
overlap carrying other bytes; TCP over IPv6 interleaved with it; a TCP conversation in two
802.1Q tags whose sequence numbers wrap; two UDP conversations; an ARP frame. Nothing is
lost, so tshark's follow output is the same as ours.
gap.pcap: TCP whose client segment was lost (the server acknowledges past it) and whose
last server segment comes after bytes that never appear.
"""
import os

from scapy.all import ARP, Dot1Q, Ether, IP, IPv6, Raw, TCP, UDP
from scapy.utils import wrpcap

HERE = os.path.dirname(os.path.abspath(__file__))
ETHER = Ether(src="02:00:00:00:00:01", dst="02:00:00:00:00:02")
BASE_SECONDS = 1700000000


class Conversation:
    """One TCP conversation; positions are payload offsets after the SYN."""

    def __init__(self, ip, client, server, ports, isns, link=ETHER):
        self.ip, self.hosts, self.ports, self.isns, self.link = ip, (client, server), ports, isns, link

    def segment(self, side, offset, data=b"", flags="PA", ack=None, syn=False):
        other = 1 - side
        seq = (self.isns[side] + (0 if syn else 1 + offset)) & 0xFFFFFFFF
        ack_value = 0 if ack is None else (self.isns[other] + 1 + ack) & 0xFFFFFFFF
        packet = self.link / self.ip(src=self.hosts[side], dst=self.hosts[other]) / TCP(
            sport=self.ports[side], dport=self.ports[other], seq=seq, ack=ack_value, flags=flags)
        return packet / Raw(data) if data else packet

    def handshake(self):
        return [self.segment(0, 0, flags="S", syn=True), self.segment(1, 0, flags="SA", ack=0, syn=True),
                self.segment(0, 0, flags="A", ack=0)]


def stamped(packets):
    for number, packet in enumerate(packets):
        packet.time = BASE_SECONDS + number / 100
    return packets


def conversations():
    v4 = Conversation(IP, "10.0.0.1", "10.0.0.2", (40000, 80), (1000, 5000))
    v6 = Conversation(IPv6, "2001:db8::1", "2001:db8::2", (40001, 8080), (7, 900000))
    tagged = Conversation(IP, "192.168.5.1", "192.168.5.2", (40002, 21), (0xFFFFFFF0, 0x7FFFFFF0),
                          link=ETHER / Dot1Q(vlan=5) / Dot1Q(vlan=7))
    request = b"GET /index.html HTTP/1.1\r\nHost: example\r\n\r\n"
    reply = b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"
    udp = lambda src, dst, sport, dport, data: ETHER / IP(src=src, dst=dst) / UDP(sport=sport, dport=dport) / Raw(data)
    packets = v4.handshake() + v6.handshake() + [
        v4.segment(0, 16, request[16:], ack=0),  # ahead of its turn
        udp("10.0.0.1", "10.0.0.9", 5353, 53, b"query\x00\x01"),
        v4.segment(0, 0, request[:16], ack=0),
        v6.segment(0, 0, b"hello over six\n", ack=0),
        v4.segment(0, 0, request[:16], ack=0),  # retransmitted
        v4.segment(1, 0, reply[:20], ack=len(request)),
        v6.segment(1, 0, b"\x00\x01binary\xff\xfe\n", ack=15),
        v4.segment(1, 10, b"XXXXXXXXXX" + reply[20:], ack=len(request)),  # overlap: the first copy wins
        udp("10.0.0.9", "10.0.0.1", 53, 5353, b"answer\tdata"),
        ETHER / ARP(psrc="10.0.0.1", pdst="10.0.0.2"),
    ] + tagged.handshake() + [
        tagged.segment(0, 0, b"USER anonymous\r\n" * 2, ack=0),  # crosses the sequence number wrap
        tagged.segment(1, 0, b"331 Guest login ok\r\n", ack=32),
        udp("10.0.0.3", "10.0.0.4", 1000, 2000, b"one way"),
        v4.segment(0, len(request), flags="FA", ack=len(reply)),
        v4.segment(1, len(reply), flags="FA", ack=len(request) + 1),
    ]
    return stamped(packets)


def gap():
    c = Conversation(IP, "10.1.0.1", "10.1.0.2", (41000, 80), (100, 200))
    packets = c.handshake() + [
        c.segment(0, 0, b"first;", ack=0),
        c.segment(0, 13, b"third;", ack=0),  # "second;" (7 bytes) was lost
        c.segment(1, 0, b"seen all 19", ack=19),
        c.segment(1, 20, b"after a hole", ack=19),  # 9 bytes before it never captured
        c.segment(0, 19, flags="FA", ack=11),
    ]
    return stamped(packets)


wrpcap(os.path.join(HERE, "conversations.pcap"), conversations())
wrpcap(os.path.join(HERE, "gap.pcap"), gap())
