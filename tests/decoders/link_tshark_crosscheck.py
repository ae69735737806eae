#!/usr/bin/python3
"""Cross-checks the ARP, RARP and VLAN decoders against tshark.

Decodes the captures of tests/data/link with `zvcli decode` and compares the values the
field trees show (ARP types, lengths, operation and the four addresses; every VLAN tag's
priority, drop-eligible bit, identifier and inner type, stacked tags included, the outer
service tag against tshark's ieee8021ad) with what
`tshark -T fields` reports for the same frames.

Usage: link_tshark_crosscheck.py ZVCLI DATA_DIR
Exits 77 (skipped) when tshark is not installed or zvcli has no decode command.
"""
from tshark_crosscheck import run

CAPTURES = ["arp.pcap", "vlan.pcap"]

SECTION_PREFIXES = [("ARP:", "ARP"), ("RARP:", "ARP"), ("VLAN:", "VLAN"), ("IP:", "IP")]


def lower(text):
    return text.lower()


# tshark field, our section, pattern for the tree line, how each side becomes comparable,
# and whether every occurrence is compared (stacked tags).
CHECKS = [
    ("arp.hw.type", "ARP", r"Hardware Type = (\d+)\(", int, int),
    ("arp.proto.type", "ARP", r"Protocol Type = (0x[0-9A-F]{4})\(", lambda v: int(v, 16), lambda v: int(v, 16)),
    ("arp.hw.size", "ARP", r"Hardware Address Length = (\d+)$", int, int),
    ("arp.proto.size", "ARP", r"Protocol Address Length = (\d+)$", int, int),
    ("arp.opcode", "ARP", r"Operation = (\d+)\(", int, int),
    ("arp.src.hw_mac", "ARP", r"Sender Hardware Address = (\S+)$", lower, lower),
    ("arp.src.proto_ipv4", "ARP", r"Sender Protocol Address = (\S+)$", str, str),
    ("arp.dst.hw_mac", "ARP", r"Target Hardware Address = (\S+)$", lower, lower),
    ("arp.dst.proto_ipv4", "ARP", r"Target Protocol Address = (\S+)$", str, str),
    ("vlan.priority", "VLAN", r"Priority = \S+ : (\d+)\(", int, int, True),
    ("vlan.dei", "VLAN", r"DEI = \S+ : (.*)$", lambda t: int(t == "Drop Eligible"), lambda v: int(v in ("1", "True")),
     True),
    ("vlan.id", "VLAN", r"ID = (\d+)\(", int, int, True),
    ("vlan.etype", "VLAN", r"Type = (0x[0-9A-F]{4})\(", lambda v: int(v, 16), lambda v: int(v, 16), True),
    ("ieee8021ad.priority", "VLAN", r"Priority = \S+ : (\d+)\(", int, int),
    ("ieee8021ad.dei", "VLAN", r"DEI = \S+ : (.*)$", lambda t: int(t == "Drop Eligible"),
     lambda v: int(v in ("1", "True"))),
    ("ieee8021ad.id", "VLAN", r"ID = (\d+)\(", int, int),
    ("ip.id", "IP", r"Identification = (\d+)\(", int, lambda v: int(v, 0)),
]

if __name__ == "__main__":
    run(CAPTURES, SECTION_PREFIXES, CHECKS)
