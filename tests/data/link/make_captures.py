#!/usr/bin/python3
"""Writes the link-layer cross-check captures of this folder with scapy (ARP, RARP,
single and stacked VLAN tags), and each of their frames as a seed of the analysis fuzz
target (fuzz/corpus/analysis/link_*.bin).

Run with Debian's python3-scapy: /usr/bin/python3 make_captures.py
Every value is fixed, so the files come out the same on every run.
"""
import os

from scapy.all import ARP, Dot1AD, Dot1Q, Ether, ICMP, IP, Raw, UDP, wrpcap

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "..", "..", "..", "fuzz", "corpus", "analysis")
CLIENT_MAC = "02:00:00:00:00:01"
SERVER_MAC = "02:00:00:00:00:02"
CLIENT = "192.0.2.10"
SERVER = "198.51.100.20"


def write(name, packets):
    for index, packet in enumerate(packets):
        packet.time = 1700000000 + index
        seed = "link_%s_%d.bin" % (os.path.splitext(name)[0], index + 1)
        with open(os.path.join(SEEDS, seed), "wb") as out:
            out.write(bytes(packet))
    wrpcap(os.path.join(HERE, name), packets)


def arp():
    return [
        Ether(src=CLIENT_MAC, dst="ff:ff:ff:ff:ff:ff") /
        ARP(op=1, hwsrc=CLIENT_MAC, psrc=CLIENT, hwdst="00:00:00:00:00:00", pdst=SERVER),
        Ether(src=SERVER_MAC, dst=CLIENT_MAC) /
        ARP(op=2, hwsrc=SERVER_MAC, psrc=SERVER, hwdst=CLIENT_MAC, pdst=CLIENT),
        Ether(src=CLIENT_MAC, dst="ff:ff:ff:ff:ff:ff", type=0x8035) /
        ARP(op=3, hwsrc=CLIENT_MAC, psrc="0.0.0.0", hwdst=CLIENT_MAC, pdst="0.0.0.0"),
        Ether(src=SERVER_MAC, dst=CLIENT_MAC, type=0x8035) /
        ARP(op=4, hwsrc=SERVER_MAC, psrc=SERVER, hwdst=CLIENT_MAC, pdst=CLIENT),
    ]


def vlan():
    return [
        Ether(src=CLIENT_MAC, dst=SERVER_MAC) / Dot1Q(vlan=100, prio=5) /
        IP(src=CLIENT, dst=SERVER, id=0x2001) / UDP(sport=4000, dport=4001) / Raw(b"single tag"),
        Ether(src=CLIENT_MAC, dst=SERVER_MAC) / Dot1AD(vlan=200, prio=1) / Dot1Q(vlan=300, prio=7, id=1) /
        IP(src=CLIENT, dst=SERVER, id=0x2002) / ICMP(id=7, seq=1) / Raw(b"stacked tags"),
        Ether(src=CLIENT_MAC, dst="ff:ff:ff:ff:ff:ff") / Dot1Q(vlan=4094) /
        ARP(op=1, hwsrc=CLIENT_MAC, psrc=CLIENT, pdst=SERVER),
        Ether(src=CLIENT_MAC, dst=SERVER_MAC) / Dot1Q(vlan=1, type=0x88B5) / Raw(b"local experimental type"),
    ]


if __name__ == "__main__":
    write("arp.pcap", arp())
    write("vlan.pcap", vlan())
