#!/usr/bin/python3
"""Cross-checks the TCP/IP decoders against tshark.

Decodes the captures of tests/data/tcpip with `zvcli decode` and compares the values the
field trees show (addresses, ports, TTL, identification, flags, sequence and
acknowledgment numbers, window, option values, ICMP and IGMP types, NetBIOS names, first
text lines) with what `tshark -T fields` reports for the same frames.

Usage: tcpip_tshark_crosscheck.py ZVCLI DATA_DIR
Exits 77 (skipped) when tshark is not installed or zvcli has no decode command.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77

CAPTURES = ["ip_options.pcap", "tcp_options.pcap", "udp_icmp_igmp.pcap", "mail_exchange.pcap",
            "name_service.pcap"]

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
    ("igmp.maddr", "IGMP", r"Group Address = (\S+)$", str, str),
    ("nbns.id", "WINS", r"Transaction ID = (\d+)\(", int, lambda v: int(v, 0)),
    ("nbns.name", "WINS", r"(?:Question name|Resource record) = (.*)$", netbios_name, netbios_name),
    ("nbns.addr", "WINS", r"Owner IP Address = (\S+)$", str, str),
    ("nbns.ttl", "WINS", r"Time To Live\(Milliseconds\) = (\d+)\(", int, int),
]


def zvcli_decodes(zvcli):
    usage = subprocess.run([zvcli], capture_output=True, text=True)
    return re.search(r"^\s+decode ", usage.stdout + usage.stderr, re.MULTILINE) is not None


def decode_with_zvcli(zvcli, capture):
    result = subprocess.run([zvcli, "decode", str(capture)], capture_output=True, text=True, errors="replace")
    if result.returncode != 0:
        raise SystemExit(f"zvcli decode {capture} failed ({result.returncode}): {result.stderr}")
    packets = []
    for block in re.split(r"^=+ Packet \d+ =+\r?$", result.stdout, flags=re.MULTILINE)[1:]:
        header, tree = {}, []
        for line in block.splitlines():
            line = line.rstrip("\r")
            match = re.match(r"^(Source Address|Destination Address|Protocol|Summary|Length) *: (.*)$", line)
            if match and not tree:
                header[match.group(1)] = match.group(2)
            elif line == "":
                if tree:
                    break  # the hex dump follows the tree after a blank line
            else:
                depth = (len(line) - len(line.lstrip(" "))) // 3
                tree.append((depth, line.strip(" ")))
        packets.append((header, sections_of(tree)))
    return packets


def sections_of(tree):
    """The tree lines grouped by the protocol whose top-level line opened them."""
    sections, current = {}, None
    for depth, text in tree:
        if depth == 0:
            current = next((name for prefix, name in SECTION_PREFIXES if text.startswith(prefix)), None)
            if current is not None:
                sections[current] = []
        elif current is not None:
            sections[current].append((depth, text))
    return sections


def decode_with_tshark(capture):
    fields = [check[0] for check in CHECKS] + ["tcp.payload", "igmp.type"]
    command = ["tshark", "-r", str(capture), "-T", "fields", "-E", "separator=\t", "-E", "occurrence=f"]
    for field in fields:
        command += ["-e", field]
    result = subprocess.run(command, capture_output=True, text=True, check=True)
    return [dict(zip(fields, line.split("\t"))) for line in result.stdout.splitlines()]


def compare_frame(name, number, header, sections, reference, failures):
    compared = 0
    for field, section, pattern, ours, theirs in CHECKS:
        expected = reference.get(field, "")
        if expected == "" or section not in sections:
            continue
        match = next((m for m in (re.search(pattern, text) for _, text in sections[section]) if m), None)
        actual = ours(match.group(1)) if match else None
        compared += 1
        if actual != theirs(expected):
            failures.append(f"{name} frame {number + 1}: {field}: ours {actual!r}, tshark {theirs(expected)!r}")
    if reference.get("igmp.type") and "IGMP" in sections:
        lines = dict((re.sub(r" = .*", "", t), t) for _, t in sections["IGMP"])
        version = int(re.search(r"= (\d+)", lines["Version"]).group(1))
        kind = int(re.search(r"= (\d+)", lines["Type"]).group(1))
        compared += 1
        if (version << 4 | kind) != int(reference["igmp.type"], 16):
            failures.append(f"{name} frame {number + 1}: igmp.type: ours {version}/{kind}, tshark {reference['igmp.type']}")
    for section in ("POP3", "SMTP"):
        if section in sections and reference.get("tcp.payload"):
            compared += 1
            ours_line = sections[section][0][1] if sections[section] else None
            if ours_line != first_line(reference["tcp.payload"]):
                failures.append(f"{name} frame {number + 1}: first line: ours {ours_line!r}, "
                                f"tshark {first_line(reference['tcp.payload'])!r}")
    port = reference.get("tcp.srcport") or reference.get("udp.srcport")
    if port and ("TCP" in sections or "UDP" in sections):
        compared += 1
        expected_source = f"{reference['ip.src']}:{port}"
        if header.get("Source Address") != expected_source:
            failures.append(f"{name} frame {number + 1}: source column: ours {header.get('Source Address')!r}, "
                            f"tshark {expected_source!r}")
    return compared


def use_private_settings(directory):
    """zvcli keeps its settings and data here, away from the user's."""
    os.environ["ZELVORAN_REGISTRY"] = os.path.join(directory, "registry.reg")
    os.environ["XDG_CONFIG_HOME"] = directory
    os.environ["XDG_DATA_HOME"] = directory


def main():
    zvcli, data = sys.argv[1], Path(sys.argv[2])
    if shutil.which("tshark") is None:
        print("SKIPPED: tshark is not installed; the cross-check needs it as the reference decoder")
        return SKIPPED
    if not zvcli_decodes(zvcli):
        print(f"SKIPPED: {zvcli} has no decode command yet")
        return SKIPPED
    failures, compared = [], 0
    for name in CAPTURES:
        ours = decode_with_zvcli(zvcli, data / name)
        reference = decode_with_tshark(data / name)
        if len(ours) != len(reference):
            failures.append(f"{name}: zvcli decoded {len(ours)} frames, tshark {len(reference)}")
            continue
        for number, ((header, sections), fields) in enumerate(zip(ours, reference)):
            compared += compare_frame(name, number, header, sections, fields, failures)
    for failure in failures:
        print(failure)
    print(f"{compared} values compared, {len(failures)} differ")
    return 1 if failures or compared == 0 else 0


if __name__ == "__main__":
    with tempfile.TemporaryDirectory(prefix="zv-crosscheck-") as scratch:
        use_private_settings(scratch)
        status = main()
    sys.exit(status)
