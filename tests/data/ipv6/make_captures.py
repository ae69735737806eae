#!/usr/bin/python3
"""Writes the IPv6 cross-check captures of this folder with scapy (TCP and UDP over IPv6,
extension headers, fragments, ICMPv6 with neighbour discovery, correct and incorrect
checksums), and each of their frames as a seed of the analysis fuzz target
(fuzz/corpus/analysis/ipv6_*.bin).

Run with Debian's python3-scapy: /usr/bin/python3 make_captures.py
Every value is fixed, so the files come out the same on every run.
"""
import os

from scapy.all import (Ether, ICMPv6EchoReply, ICMPv6EchoRequest, ICMPv6ND_NA, ICMPv6ND_NS, ICMPv6ND_RA,
                       ICMPv6NDOptPrefixInfo, ICMPv6NDOptSrcLLAddr, ICMPv6NDOptDstLLAddr, IPv6,
                       IPv6ExtHdrDestOpt, IPv6ExtHdrFragment, IPv6ExtHdrHopByHop, IPv6ExtHdrRouting, Raw,
                       RouterAlert, TCP, UDP, fragment6, wrpcap)

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "..", "..", "..", "fuzz", "corpus", "analysis")
CLIENT_MAC = "02:00:00:00:00:01"
SERVER_MAC = "02:00:00:00:00:02"
CLIENT = "2001:db8::10"
SERVER = "2001:db8:1::20"
LINK_LOCAL = "fe80::1"


def write(name, packets):
    for index, packet in enumerate(packets):
        packet.time = 1700000000 + index
        seed = "ipv6_%s_%d.bin" % (os.path.splitext(name)[0], index + 1)
        with open(os.path.join(SEEDS, seed), "wb") as out:
            out.write(bytes(packet))
    wrpcap(os.path.join(HERE, name), packets)


def ether():
    return Ether(src=CLIENT_MAC, dst=SERVER_MAC)


def transport():
    return [
        ether() / IPv6(src=CLIENT, dst=SERVER, hlim=64, fl=0x12345, tc=0xB8) /
        TCP(sport=40000, dport=80, seq=1000, flags="S", window=65535, options=[("MSS", 1440)]),
        ether() / IPv6(src=CLIENT, dst=SERVER) / UDP(sport=5000, dport=5001) / Raw(b"over ipv6"),
        ether() / IPv6(src=CLIENT, dst=SERVER) / UDP(sport=5000, dport=5002, chksum=0x1234) / Raw(b"bad sum"),
        ether() / IPv6(src=CLIENT, dst=SERVER) / TCP(sport=40000, dport=80, seq=1001, ack=5, flags="A",
                                                     chksum=0xBEEF) / Raw(b"bad tcp sum"),
    ]


def extensions():
    datagram = (IPv6(src=CLIENT, dst=SERVER, hlim=5) /
                IPv6ExtHdrFragment(id=0xABCDEF, nh=17) / UDP(sport=6000, dport=6001) / Raw(b"x" * 120))
    fragments = fragment6(datagram, 100)
    return [
        ether() / IPv6(src=CLIENT, dst=SERVER) / IPv6ExtHdrHopByHop(options=[RouterAlert()]) /
        IPv6ExtHdrDestOpt() / UDP(sport=7000, dport=7001) / Raw(b"two extension headers"),
        ether() / IPv6(src=CLIENT, dst="2001:db8:2::1") /
        IPv6ExtHdrRouting(type=0, addresses=["2001:db8:3::1", SERVER], segleft=2) /
        UDP(sport=7000, dport=7002) / Raw(b"routed"),
    ] + [ether() / fragment for fragment in fragments]


def icmpv6():
    return [
        ether() / IPv6(src=CLIENT, dst=SERVER) / ICMPv6EchoRequest(id=0x1234, seq=7, data=b"ping"),
        Ether(src=SERVER_MAC, dst=CLIENT_MAC) / IPv6(src=SERVER, dst=CLIENT) /
        ICMPv6EchoReply(id=0x1234, seq=7, data=b"ping"),
        Ether(src=CLIENT_MAC, dst="33:33:ff:00:00:20") / IPv6(src=CLIENT, dst="ff02::1:ff00:20", hlim=255) /
        ICMPv6ND_NS(tgt=SERVER) / ICMPv6NDOptSrcLLAddr(lladdr=CLIENT_MAC),
        Ether(src=SERVER_MAC, dst=CLIENT_MAC) / IPv6(src=SERVER, dst=CLIENT, hlim=255) /
        ICMPv6ND_NA(tgt=SERVER, R=0, S=1, O=1) / ICMPv6NDOptDstLLAddr(lladdr=SERVER_MAC),
        Ether(src=SERVER_MAC, dst="33:33:00:00:00:01") / IPv6(src=LINK_LOCAL, dst="ff02::1", hlim=255) /
        ICMPv6ND_RA(chlim=64, M=1, routerlifetime=1800) /
        ICMPv6NDOptPrefixInfo(prefix="2001:db8::", prefixlen=64, validlifetime=86400, preferredlifetime=14400),
        ether() / IPv6(src=CLIENT, dst=SERVER) / ICMPv6EchoRequest(id=1, seq=1, cksum=0x0BAD),
    ]


if __name__ == "__main__":
    write("transport.pcap", transport())
    write("extensions.pcap", extensions())
    write("icmpv6.pcap", icmpv6())
