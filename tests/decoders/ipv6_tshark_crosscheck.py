#!/usr/bin/python3
"""Cross-checks the IPv6 and ICMPv6 decoders, and TCP and UDP over IPv6, against tshark.

Decodes the captures of tests/data/ipv6 with `zvcli decode` and compares the values the
field trees show (the fixed header, hop-by-hop, routing and fragment headers, ports,
ICMPv6 types, echo fields, neighbour discovery targets and options, and whether each
TCP, UDP and ICMPv6 checksum is correct) with what `tshark -T fields` reports for the
same frames, tshark's checksum validation switched on.

Usage: ipv6_tshark_crosscheck.py ZVCLI DATA_DIR
Exits 77 (skipped) when tshark is not installed or zvcli has no decode command.
"""
from tshark_crosscheck import run

CAPTURES = ["transport.pcap", "extensions.pcap", "icmpv6.pcap"]

SECTION_PREFIXES = [("IPv6:", "IPv6"), ("TCP:", "TCP"), ("UDP:", "UDP"), ("ICMPv6:", "ICMPv6")]

TSHARK_OPTIONS = ["udp.check_checksum:TRUE", "tcp.check_checksum:TRUE"]


def checksum_status(text):
    """tshark's checksum status: 1 good, 0 bad."""
    return {"correct": 1}.get(text.split(",")[0], 0)


def hex_number(text):
    return int(text, 16)


# tshark field, our section, pattern for the tree line, how each side becomes comparable.
CHECKS = [
    ("ipv6.src", "IPv6", r"^Source Address = (\S+)$", str, str),
    ("ipv6.dst", "IPv6", r"^Destination Address = (\S+)$", str, str),
    ("ipv6.plen", "IPv6", r"^Payload Length = (\d+)\(", int, int),
    ("ipv6.nxt", "IPv6", r"^Next Header = (\d+)\(", int, int),
    ("ipv6.hlim", "IPv6", r"^Hop Limit = (\d+)$", int, int),
    ("ipv6.tclass", "IPv6", r"^Traffic Class = (0x[0-9A-F]+)\(", hex_number, hex_number),
    ("ipv6.flow", "IPv6", r"^Flow Label = (0x[0-9A-F]+)$", hex_number, hex_number),
    ("ipv6.opt.router_alert", "IPv6", r"^Router Alert = (\d+)$", int, int),
    ("ipv6.routing.type", "IPv6", r"^Routing Type = (\d+)$", int, int),
    ("ipv6.routing.segleft", "IPv6", r"^Segments Left = (\d+)$", int, int),
    ("ipv6.fraghdr.offset", "IPv6", r"^Fragment Offset = (\d+)\(", int, int),
    ("ipv6.fraghdr.more", "IPv6", r"^More Fragments = (Yes|No)$", lambda t: int(t == "Yes"),
     lambda v: int(v in ("1", "True"))),
    ("ipv6.fraghdr.ident", "IPv6", r"^Identification = (0x[0-9A-F]+)$", hex_number, hex_number),
    ("tcp.srcport", "TCP", r"Source Port = (\d+)\(", int, int),
    ("tcp.dstport", "TCP", r"Destination Port = (\d+)\(", int, int),
    ("tcp.seq_raw", "TCP", r"Sequence Number = (\d+)\(", int, int),
    ("tcp.checksum.status", "TCP", r"^\[Checksum: (.*)\]$", checksum_status, int),
    ("udp.srcport", "UDP", r"Source Port = (\d+)\(", int, int),
    ("udp.dstport", "UDP", r"Destination Port = (\d+)\(", int, int),
    ("udp.length", "UDP", r"Length = (\d+)\(", int, int),
    ("udp.checksum.status", "UDP", r"^\[Checksum: (.*)\]$", checksum_status, int),
    ("icmpv6.type", "ICMPv6", r"^Type = (\d+)\(", int, int),
    ("icmpv6.code", "ICMPv6", r"^Code = (\d+)", int, int),
    ("icmpv6.checksum.status", "ICMPv6", r"^\[Checksum: (.*)\]$", checksum_status, int),
    ("icmpv6.echo.identifier", "ICMPv6", r"^Identifier = 0x[0-9a-f]+\((\d+)\)$", int, lambda v: int(v, 0)),
    ("icmpv6.echo.sequence_number", "ICMPv6", r"^Sequence Number = 0x[0-9a-f]+\((\d+)\)$", int, int),
    ("icmpv6.nd.ns.target_address", "ICMPv6", r"^Target Address = (\S+)$", str, str),
    ("icmpv6.nd.na.target_address", "ICMPv6", r"^Target Address = (\S+)$", str, str),
    ("icmpv6.opt.linkaddr", "ICMPv6", r"^Link-layer Address = (\S+)$", str.lower, str.lower),
    ("icmpv6.opt.prefix", "ICMPv6", r"^Prefix = (\S+)$", str, str),
    ("icmpv6.nd.ra.router_lifetime", "ICMPv6", r"^Router Lifetime = (\d+)$", int, int),
    ("icmpv6.nd.ra.cur_hop_limit", "ICMPv6", r"^Cur Hop Limit = (\d+)$", int, int),
]


def compare_frame(label, header, sections, reference, failures):
    """The list's address columns: the IPv6 addresses, in brackets before a port."""
    source = reference.get("ipv6.src")
    port = reference.get("tcp.srcport") or reference.get("udp.srcport")
    if not source or not port or not any(name in ("TCP", "UDP") for name, _, _ in sections):
        return 0
    expected = f"[{source[0]}]:{port[0]}"
    if header.get("Source Address") != expected:
        failures.append(f"{label}: source column: ours {header.get('Source Address')!r}, tshark {expected!r}")
    return 1


if __name__ == "__main__":
    run(CAPTURES, SECTION_PREFIXES, CHECKS, compare_frame=compare_frame, tshark_options=TSHARK_OPTIONS)
