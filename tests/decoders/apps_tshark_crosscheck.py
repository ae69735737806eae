#!/usr/bin/python3
"""Cross-checks the application decoders against tshark: HTTP, FTP, DHCP, NTP, DNS over
TCP, mDNS and TLS.

Decodes the captures of tests/data/apps with `zvcli decode` and compares the values the
field trees show (request and status lines, headers, FTP commands and replies, DHCP fields
and options, NTP header fields and timestamps, the DNS-TCP length, names and addresses,
TLS record headers, handshake types, the server name, offered and chosen cipher suites,
supported versions, ALPN protocols, alerts) and the list's source column with what
`tshark -T fields` reports for the same frames.

Usage: apps_tshark_crosscheck.py ZVCLI DATA_DIR
Exits 77 (skipped) when tshark is not installed or zvcli has no decode command.
"""
import datetime
import re

from tshark_crosscheck import lines_of, run

CAPTURES = ["http.pcap", "ftp.pcap", "dhcp.pcap", "ntp.pcap", "dns_tcp_mdns.pcap", "tls.pcap"]

SECTION_PREFIXES = [("HTTP:", "HTTP"), ("FTP:", "FTP"), ("DHCP:", "DHCP"), ("BOOTP:", "DHCP"), ("NTP:", "NTP"),
                    ("DNS-TCP:", "DNS-TCP"), ("DNS ", "DNS"), ("TLS:", "TLS")]

MESSAGE_TYPES = ["Discover", "Offer", "Request", "Decline", "ACK", "NAK", "Release", "Inform"]


def signed_byte(value):
    number = int(value)
    return number - 256 if number > 127 else number


def reference_id(text):
    """Our reference ID (an address or up to four characters) as tshark's eight hex digits."""
    if text.startswith("0x"):
        return text[2:].lower()
    if re.fullmatch(r"\d+\.\d+\.\d+\.\d+", text):
        return "".join("%02x" % int(part) for part in text.split("."))
    return text.encode("latin-1").ljust(4, b"\0").hex()


def our_time(text):
    return "not set" if text == "not set" else text.removesuffix(" UTC")


def their_time(value):
    if value == "NULL":
        return "not set"
    date, fraction = re.match(r"(\w+ \d+, \d+ \d+:\d+:\d+)\.(\d+) UTC", value).groups()
    moment = datetime.datetime.strptime(date, "%b %d, %Y %H:%M:%S")
    return moment.strftime("%Y-%m-%d %H:%M:%S") + "." + fraction


# tshark field, our section, pattern for the tree line, how each side becomes comparable.
CHECKS = [
    ("http.request.method", "HTTP", r"^Request Method = (.*)$", str, str),
    ("http.request.uri", "HTTP", r"^Request URI = (.*)$", str, str),
    ("http.request.version", "HTTP", r"^Request Version = (.*)$", str, str),
    ("http.response.version", "HTTP", r"^Response Version = (.*)$", str, str),
    ("http.response.code", "HTTP", r"^Status Code = (\d+)$", int, int),
    ("http.response.phrase", "HTTP", r"^Response Phrase = (.*)$", str, str),
    ("http.host", "HTTP", r"^Host: (.*)$", str, str),
    ("http.user_agent", "HTTP", r"^User-Agent: (.*)$", str, str),
    ("http.content_length_header", "HTTP", r"^Content-Length: (\d+)$", int, int),
    ("http.content_type", "HTTP", r"^Content-Type: (.*)$", str, str),
    ("ftp.request.command", "FTP", r"^Request Command = (.*)$", str, str),
    ("ftp.request.arg", "FTP", r"^Request Argument = (.*)$", str, str),
    ("ftp.response.code", "FTP", r"^Response Code = (\d+)$", int, int),
    ("ftp.response.arg", "FTP", r"^Response Argument = (.*)$", str, str),
    ("dhcp.option.dhcp", "DHCP", r"^Option: \(53\) DHCP Message Type = (\w+)$",
     lambda name: MESSAGE_TYPES.index(name) + 1, int),
    ("dhcp.id", "DHCP", r"^Transaction ID = (0x[0-9A-F]+)$", lambda v: int(v, 16), lambda v: int(v, 16)),
    ("dhcp.hw.mac_addr", "DHCP", r"^Client Hardware Address = (\S+)$", str.lower, str.lower),
    ("dhcp.ip.your", "DHCP", r"^Your IP Address = (\S+)$", str, str),
    ("dhcp.option.requested_ip_address", "DHCP", r"^Option: \(50\) Requested IP Address = (\S+)$", str, str),
    ("dhcp.option.hostname", "DHCP", r"^Option: \(12\) Host Name = (.*)$", str, str),
    ("dhcp.option.ip_address_lease_time", "DHCP", r"^Option: \(51\) IP Address Lease Time = (\d+) seconds$", int,
     int),
    ("dhcp.option.subnet_mask", "DHCP", r"^Option: \(1\) Subnet Mask = (\S+)$", str, str),
    ("dhcp.option.router", "DHCP", r"^Option: \(3\) Router = (\S+)$", str, str),
    ("dhcp.option.domain_name", "DHCP", r"^Option: \(15\) Domain Name = (.*)$", str, str),
    ("dhcp.option.dhcp_server_id", "DHCP", r"^Option: \(54\) DHCP Server Identifier = (\S+)$", str, str),
    ("dhcp.flags.bc", "DHCP", r"^Broadcast Flag = (\w+)$", lambda t: int(t == "Broadcast"), int),
    ("ntp.flags.li", "NTP", r"^Leap Indicator = (\d+)\(", int, int),
    ("ntp.flags.vn", "NTP", r"^Version = (\d+)$", int, int),
    ("ntp.flags.mode", "NTP", r"^Mode = (\d+)\(", int, int),
    ("ntp.stratum", "NTP", r"^Stratum = (\d+)\(", int, int),
    ("ntp.ppoll", "NTP", r"^Poll = (-?\d+)\(", int, int),
    ("ntp.precision", "NTP", r"^Precision = (-?\d+)\(", int, signed_byte),
    ("ntp.rootdelay", "NTP", r"^Root Delay = ([\d.]+) seconds$", lambda t: round(float(t) * 65536), int),
    ("ntp.rootdispersion", "NTP", r"^Root Dispersion = ([\d.]+) seconds$", lambda t: round(float(t) * 65536), int),
    ("ntp.refid", "NTP", r"^Reference ID = (.*)$", reference_id, str.lower),
    ("ntp.reftime", "NTP", r"^Reference Timestamp = 0x\S+ \((.*)\)$", our_time, their_time),
    ("ntp.org", "NTP", r"^Origin Timestamp = 0x\S+ \((.*)\)$", our_time, their_time),
    ("ntp.rec", "NTP", r"^Receive Timestamp = 0x\S+ \((.*)\)$", our_time, their_time),
    ("ntp.xmt", "NTP", r"^Transmit Timestamp = 0x\S+ \((.*)\)$", our_time, their_time),
    ("dns.length", "DNS-TCP", r"^Length = (\d+)$", int, int),
    ("dns.id", "DNS", r"^ID = (\d+)$", int, lambda v: int(v, 16)),
    ("dns.qry.name", "DNS", r"^Name = (\S+)$", str, str),
    ("dns.a", "DNS", r"^Desc = (\S+)$", str, str),
    ("tls.handshake.type", "TLS", r"^Handshake Type = (\d+)\(", int, int),
    ("tls.handshake.extensions_server_name", "TLS", r"^Server Name = (.*)$", str, str),
    ("tls.alert_message.level", "TLS", r"^Alert Level = (\d+)\(", int, int),
    ("tls.alert_message.desc", "TLS", r"^Alert Description = (\d+)$", int, int),
]

# Values a section shows several times, all compared in order: tshark field, section,
# pattern, ours, theirs, the depth of our lines (None: any).
LISTS = [
    ("dhcp.option.request_list_item", "DHCP", r"^Parameter Request List Item = \((\d+)\)", int, int, None),
    ("dhcp.option.domain_name_server", "DHCP", r"^Address = (\S+)$", str, str, None),
    ("tls.record.version", "TLS", r"^Version = .* \((0x[0-9A-F]{4})\)$", lambda v: int(v, 16),
     lambda v: int(v, 16), 2),
    ("tls.record.length", "TLS", r"^Length = (\d+)$", int, int, 2),
    ("tls.handshake.ciphersuite", "TLS", r"^Cipher Suite = .* \((0x[0-9A-F]{4})\)$", lambda v: int(v, 16),
     lambda v: int(v, 16), None),
    ("tls.handshake.extensions.supported_version", "TLS", r"^Supported Version = .* \((0x[0-9A-F]{4})\)$",
     lambda v: int(v, 16), lambda v: int(v, 16), None),
    ("tls.handshake.extensions_alpn_str", "TLS", r"^ALPN Protocol = (.*)$", str, str, None),
]


def compare_lists(label, sections, reference, failures):
    compared = 0
    for field, section, pattern, ours, theirs, depth in LISTS:
        wanted = [theirs(value) for value in reference.get(field, [])]
        found = lines_of(sections, section)
        if not wanted or not found:
            continue
        matches = (re.search(pattern, text) for line_depth, text in found[0] if depth in (None, line_depth))
        actual = [ours(m.group(1)) for m in matches if m]
        compared += 1
        if actual != wanted:
            failures.append(f"{label}: {field}: ours {actual!r}, tshark {wanted!r}")
    return compared


def compare_frame(label, header, sections, reference, failures):
    """The lists, the record content types where tshark shows one per record, and the
    source column (address and port)."""
    compared = compare_lists(label, sections, reference, failures)
    tls = lines_of(sections, "TLS")
    types = reference.get("tls.record.content_type", [])
    if tls and types:
        ours = [int(m.group(1)) for m in (re.search(r"^Content Type = (\d+)\(", t) for _, t in tls[0]) if m]
        if len(ours) == len(types):
            compared += 1
            if ours != [int(v) for v in types]:
                failures.append(f"{label}: tls.record.content_type: ours {ours}, tshark {types}")
    first = {field: values[0] for field, values in reference.items() if values}
    port = first.get("tcp.srcport") or first.get("udp.srcport")
    if port and first.get("ip.src"):
        compared += 1
        expected = f"{first['ip.src']}:{port}"
        if header.get("Source Address") != expected:
            failures.append(f"{label}: source column: ours {header.get('Source Address')!r}, tshark {expected!r}")
    return compared


if __name__ == "__main__":
    extra = [field for field, *_ in LISTS] + ["tls.record.content_type", "ip.src", "tcp.srcport", "udp.srcport"]
    run(CAPTURES, SECTION_PREFIXES, CHECKS, extra, compare_frame)
