#!/usr/bin/python3
"""Cross-checks the TCP/IP decoders against tshark.

Decodes the captures of tests/data/tcpip with `zvcli decode` and compares the values the
field trees show (addresses, ports, TTL, identification, flags, sequence and
acknowledgment numbers, window, option values, ICMP and IGMP types, NetBIOS names, first
text lines) with what `tshark -T fields` reports for the same frames.

Usage: tcpip_tshark_crosscheck.py ZVCLI DATA_DIR
Exits 77 (skipped) when tshark is not installed or zvcli has no decode command.
"""
import re

from tshark_crosscheck import lines_of, run

CAPTURES = ["ip_options.pcap", "tcp_options.pcap", "udp_icmp_igmp.pcap", "mail_exchange.pcap",
            "name_service.pcap", "igmp_versions.pcap"]

# The protocol a top-level line of the tree opens.
SECTION_PREFIXES = [("IP:", "IP"), ("TCP:", "TCP"), ("UDP:", "UDP"), ("ICMP:", "ICMP"), ("IGMP:", "IGMP"),
                    ("----- Post Office Protocol", "POP3"), ("----- Simple Mail Transfer", "SMTP"),
                    ("----- Windows Internet Name Service", "WINS")]


def netbios_name(text):
    """tshark writes WORKSTATION<00> (Workstation/Redirector); the tree keeps the padding."""
    return re.sub(r" +<", "<", text.split(" (")[0])


def first_line(payload_hex):
    text = bytes.fromhex(payload_hex.replace(":", "")).decode("latin-1")
    line = re.split(r"[\r\n]", text, maxsplit=1)[0]
    return "".join(c if " " <= c <= "~" else "." for c in line)


# tshark field, our section, pattern for the tree line, how each side becomes comparable.
CHECKS = [
    ("ip.src", "IP", r"Source Address = (\S+)$", str, str),
    ("ip.dst", "IP", r"Destination Address = (\S+)$", str, str),
    ("ip.ttl", "IP", r"Time to Live = (\d+)\(", int, int),
    ("ip.id", "IP", r"Identification = (\d+)\(", int, lambda v: int(v, 0)),
    ("ip.flags.df", "IP", r"DF = \S+ :(.*)$", lambda t: int(t == "Don't Fragment"), int),
    ("ip.flags.mf", "IP", r"MF = \S+ :(.*)$", lambda t: int(t.startswith("More")), int),
    ("ip.frag_offset", "IP", r"Fragment = (\d+)\(", int, int),
    ("tcp.srcport", "TCP", r"Source Port = (\d+)\(", int, int),
    ("tcp.dstport", "TCP", r"Destination Port = (\d+)\(", int, int),
    ("tcp.seq_raw", "TCP", r"Sequence Number = (\d+)\(", int, int),
    ("tcp.ack_raw", "TCP", r"Acknowledgment Number = (\d+)\(", int, int),
    ("tcp.window_size_value", "TCP", r"Window +?= (\d+)\(", int, int),
    ("tcp.flags", "TCP", r"Flags = 0x([0-9A-F]{2}) ", lambda h: int(h, 16), lambda v: int(v, 16) & 0xFF),
    ("tcp.options.mss_val", "TCP", r"Maximum Segment Size: (\d+)\(", int, int),
    ("tcp.options.wscale.shift", "TCP", r"SHIFT\.CNT: (\d+)\(", int, int),
    ("tcp.options.timestamp.tsval", "TCP", r"TS Value \(TSval\): (\d+)\(", int, int),
    ("tcp.options.timestamp.tsecr", "TCP", r"TS Echo Reply \(TSecr\): (\d+)\(", int, int),
    ("tcp.options.sack_perm", "TCP", r"(Option: Sack-Permitted Option)$", lambda t: 1, lambda v: 1),
    ("udp.srcport", "UDP", r"Source Port = (\d+)\(", int, int),
    ("udp.dstport", "UDP", r"Destination Port = (\d+)\(", int, int),
    ("udp.length", "UDP", r"Length = (\d+)\(", int, int),
    ("icmp.type", "ICMP", r"Type = (\d+)\(", int, int),
    ("icmp.code", "ICMP", r"Code = (\d+)", int, int),
    ("icmp.ident", "ICMP", r"Identifier = 0x[0-9a-f]+\((\d+)\)", int, int),
    ("icmp.seq", "ICMP", r"Sequence Number = 0x[0-9a-f]+\((\d+)\)", int, int),
    ("igmp.s", "IGMP", r"Suppress Router-Side Processing = (\d+)$", int, int),
    ("igmp.qrv", "IGMP", r"Querier's Robustness Variable = (\d+)$", int, int),
    ("igmp.qqic", "IGMP", r"\(QQIC (\d+)\)$", int, int),
    ("igmp.num_grp_recs", "IGMP", r"Number of Group Records = (\d+)$", int, int),
    ("nbns.id", "WINS", r"Transaction ID = (\d+)\(", int, lambda v: int(v, 0)),
    ("nbns.name", "WINS", r"(?:Question name|Resource record) = (.*)$", netbios_name, netbios_name),
    ("nbns.addr", "WINS", r"Owner IP Address = (\S+)$", str, str),
    ("nbns.ttl", "WINS", r"Time To Live\(Milliseconds\) = (\d+)\(", int, int),
]


def tenths(text):
    whole, tenth = re.search(r"= (\d+)\.(\d) seconds", text).groups()
    return int(whole) * 10 + int(tenth)


# Values a section shows several times, all compared in order: tshark field, pattern, ours.
LISTS = [
    ("igmp.maddr", r"(?:Group|Multicast) Address = (\S+)$", str),
    ("igmp.saddr", r"Source Address = (\S+)$", str),
    ("igmp.num_src", r"Number of Sources = (\d+)$", int),
    ("igmp.record_type", r"Record Type = (\d+)\(", int),
    ("igmp.aux_data_len", r"Aux Data Len = (\d+)$", int),
]


def compare_lists(label, lines, reference, failures):
    compared = 0
    for field, pattern, ours in LISTS:
        wanted = [ours(value) for value in reference.get(field, [])]
        if not wanted:
            continue
        actual = [ours(m.group(1)) for m in (re.search(pattern, text) for _, text in lines) if m]
        compared += 1
        if actual != wanted:
            failures.append(f"{label}: {field}: ours {actual!r}, tshark {wanted!r}")
    return compared


def compare_checksums(label, sections, reference, failures):
    """tshark's checksum status (1 good, 0 bad) against our "[Checksum: ...]" nodes."""
    compared = 0
    for field, section in (("ip.checksum.status", "IP"), ("tcp.checksum.status", "TCP"),
                           ("udp.checksum.status", "UDP"), ("icmp.checksum.status", "ICMP"),
                           ("igmp.checksum.status", "IGMP")):
        status = reference.get(field, [])
        found = lines_of(sections, section)
        if not status or status[0] not in ("0", "1") or not found:
            continue
        ours = next((t for _, t in found[0] if t.startswith("[Checksum: ")), None)
        compared += 1
        wanted = "[Checksum: correct]" if status[0] == "1" else "[Checksum: incorrect"
        if ours is None or not ours.startswith(wanted):
            failures.append(f"{label}: {field}: ours {ours!r}, tshark {status[0]}")
    return compared


def compare_frame(label, header, sections, reference, failures):
    """The IGMP version, type, response time and lists, the checksums, the first text line of
    POP3 and SMTP, and the source column."""
    compared = compare_checksums(label, sections, reference, failures)
    first = {field: values[0] for field, values in reference.items() if values}
    igmp = lines_of(sections, "IGMP")
    if igmp:
        compared += compare_lists(label, igmp[0], reference, failures)
        response = next((t for _, t in igmp[0] if t.startswith("Max Response Time")), None)
        if first.get("igmp.max_resp") and response:
            compared += 1
            if tenths(response) != int(first["igmp.max_resp"]):
                failures.append(f"{label}: igmp.max_resp: ours {response!r}, tshark {first['igmp.max_resp']}")
    if first.get("igmp.type") and igmp:
        lines = dict((re.sub(r" = .*", "", t), t) for _, t in igmp[0])
        version = int(re.search(r"= (\d+)", lines["Version"]).group(1))
        kind = int(re.search(r"= (\d+)", lines["Type"]).group(1))
        compared += 1
        if (version << 4 | kind) != int(first["igmp.type"], 16):
            failures.append(f"{label}: igmp.type: ours {version}/{kind}, tshark {first['igmp.type']}")
    for section in ("POP3", "SMTP"):
        found = lines_of(sections, section)
        if found and first.get("tcp.payload"):
            compared += 1
            ours_line = found[0][0][1] if found[0] else None
            if ours_line != first_line(first["tcp.payload"]):
                failures.append(f"{label}: first line: ours {ours_line!r}, tshark {first_line(first['tcp.payload'])!r}")
    port = first.get("tcp.srcport") or first.get("udp.srcport")
    if port and (lines_of(sections, "TCP") or lines_of(sections, "UDP")):
        compared += 1
        expected_source = f"{first['ip.src']}:{port}"
        if header.get("Source Address") != expected_source:
            failures.append(f"{label}: source column: ours {header.get('Source Address')!r}, tshark {expected_source!r}")
    return compared


if __name__ == "__main__":
    extra = ["tcp.payload", "igmp.type", "igmp.max_resp"] + [field for field, _, _ in LISTS] + [
        f"{p}.checksum.status" for p in ("ip", "tcp", "udp", "icmp", "igmp")]
    options = [f"{p}.check_checksum:TRUE" for p in ("ip", "tcp", "udp")]
    run(CAPTURES, SECTION_PREFIXES, CHECKS, extra, compare_frame, options)
