#!/usr/bin/env python3
"""Writes the seed profiles of the profile fuzzer into fuzz/corpus/profile/.

The files are built here from the profile file layout, independently of the engine:
a plain profile with colours, tree flags, both address filter tables and a three-level
rule tree with a name block; one naming protocols the host does not register; and one
whose rule records point back at each other."""
import os
import struct

NAMES = ["ETHERNET", "LLC", "SNAP", "BPDU", "PPPoE SS", "PPPoE DS", "LCP", "PAP", "IPCP",
         "IP", "TCP", "UDP", "ICMP", "IGMP", "POP3", "SMTP", "WINS", "DNS"]
ETHERNET, IP, TCP, UDP = 0, 9, 10, 11


def checksum(data):
    register = 0xFFFFFFFF
    for byte in data:
        for bit in range(8):
            data_bit = (byte >> bit) & 1
            out_bit = register >> 31
            register = (register << 1) & 0xFFFFFFFF
            if out_bit != data_bit:
                register ^= 0x04C11DB7
    return register


def attributes(color=0, mark=0, disabled=0):
    block = bytearray(44)
    block[4:8] = struct.pack("<I", color)
    block[9] = mark
    block[11] = disabled
    return bytes(block)


def protocol_section(names, colors):
    out = struct.pack("<I", len(names))
    for name in names:
        raw = name.encode() + b"\0"
        out += struct.pack("<I", len(raw)) + raw + attributes(colors.get(name, 0))
    return out


def tree_section(records):
    out = b""
    for path, block in records:
        out += struct.pack("<I", len(path)) + b"".join(struct.pack("<I", i) for i in path) + block
    return out + struct.pack("<I", 0)


def address(kind, flags, raw, name):
    return (struct.pack("<II", kind, flags) + raw.ljust(14, b"\0") + name.encode().ljust(64, b"\0")
            + name.encode().ljust(105, b"\0"))


def filter_entry(mode, kind, first, second, direction, filter_type):
    return (bytes([mode]) + address(kind, 0 if first else 4, first or b"", "one")
            + address(kind, 0 if second else 4, second or b"", "two") + struct.pack("<iH", direction, filter_type))


def filter_section(entries, enabled):
    return struct.pack("<I", len(entries)) + b"".join(entries) + struct.pack("<I", enabled)


def rule(node_type, match_type=0, include=0, path=(), from_protocol=0, pattern_protocol=-1,
         offset=0, pattern=b"", description=b"", true_offset=0, false_offset=0):
    return (struct.pack("<IiBI", node_type, match_type, include, len(path))
            + b"".join(struct.pack("<I", i) for i in path)
            + struct.pack("<BiIi", from_protocol, pattern_protocol, offset, len(pattern)) + pattern
            + struct.pack("<I", len(description)) + description + struct.pack("<II", true_offset, false_offset))


def leaf(node_type):
    return rule(node_type)


def three_level_rules(start):
    """\\ETHERNET\\IP ? (TCP port 80 ? PASS : (\\ETHERNET\\IP\\UDP ? FILTER : PASS)) : FILTER"""
    def sized(**fields):
        return len(rule(**fields))
    root = dict(node_type=2, include=1, path=(ETHERNET, IP), description=b"\0")
    port = dict(node_type=2, match_type=1, from_protocol=1, pattern_protocol=TCP, offset=2, pattern=b"\x00\x50",
                description=b"(TCP)--Destination Port = 80\0")
    udp = dict(node_type=2, path=(ETHERNET, IP, UDP), description=b"\0")
    leaf_size = len(leaf(0))
    port_at = start + sized(**root)
    port_pass_at = port_at + sized(**port)
    udp_at = port_pass_at + leaf_size
    udp_filter_at = udp_at + sized(**udp)
    udp_pass_at = udp_filter_at + leaf_size
    root_filter_at = udp_pass_at + leaf_size
    return (rule(**root, true_offset=port_at, false_offset=root_filter_at)
            + rule(**port, true_offset=port_pass_at, false_offset=udp_at) + leaf(0)
            + rule(**udp, true_offset=udp_filter_at, false_offset=udp_pass_at) + leaf(1) + leaf(0) + leaf(1))


def profile(names, colors, tree, ethernet, ip, rules_at_end, name=None, revision=5):
    """rules_at_end: a function of the section's offset giving its bytes, or None."""
    body = bytearray(64)
    offsets = []
    for section in (protocol_section(names, colors), tree_section(tree), ethernet, ip):
        offsets.append(len(body) if section is not None else 0)
        body += section or b""
    rules_offset = 0
    if rules_at_end is not None:
        rules_offset = len(body)
        body += rules_at_end(rules_offset)
    name_offset = 0
    if name is not None:
        name_offset = len(body)
        body += name.encode().ljust(64, b"\0")
    header = struct.pack("<HH4sII", 1, revision, b"G_ZV", 0, 64) + struct.pack(
        "<6I", *offsets, rules_offset, name_offset) + bytes(24)
    body[0:64] = header
    body[8:12] = struct.pack("<I", checksum(bytes(12) + bytes(body[12:])))
    return bytes(body)


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "profile")
    os.makedirs(here, exist_ok=True)
    tree = [((ETHERNET,), attributes()), ((ETHERNET, IP), attributes()), ((ETHERNET, IP, UDP), attributes(disabled=1)),
            ((ETHERNET, 1, 2, IP), attributes(disabled=1))]
    mac1, mac2 = bytes([2, 0, 0, 0, 0, 1]), bytes([2, 0, 0, 0, 0, 2])
    ethernet = filter_section([filter_entry(0, 1, mac1, mac2, 1, 0x0800), filter_entry(1, 1, None, None, 0, 0)], 1)
    ip = filter_section([filter_entry(1, 2, bytes([192, 168, 7, 1]), bytes([10, 0, 0, 9]), 2, 17)], 0)
    seeds = {
        "settings.zvo": profile(NAMES, {"IP": 0x800000, "TCP": 0x800080}, tree, ethernet, ip, three_level_rules,
                                name="Office LAN"),
        "unknown-protocols.zvo": profile(["ethernet", "ARP", "IP", "HTTP"], {"ARP": 0xFF}, [((0, 1), attributes(disabled=1)),
                                         ((0, 2, 7), attributes())], None, None,
                                         lambda at: rule(2, include=1, path=(0, 1), description=b"\0"), revision=4),
        "looping-rules.zvo": profile(NAMES, {}, [], filter_section([], 0), None,
                                     lambda at: rule(2, include=1, path=(ETHERNET,), description=b"x\0",
                                                     true_offset=at, false_offset=at + 10**6)),
    }
    for file_name, data in seeds.items():
        with open(os.path.join(here, file_name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
