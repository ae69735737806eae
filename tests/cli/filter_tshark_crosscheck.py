"""Display filters and field exports against tshark on captures made with scapy: for each
filter, the frame numbers `zvcli list -Y` keeps must be those `tshark -Y` keeps; for the
keys both know, `zvcli fields` must print what `tshark -T fields` prints (numbers compared
as numbers, since tshark shows some in hex). Exits 77 (skipped) when tshark or scapy is
missing.

Usage: filter_tshark_crosscheck.py ZVCLI
"""
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77

FILTERS = [
    "tcp", "udp", "dns", "arp", "icmp", "ipv6", "icmpv6", "ip", "eth", "vlan",
    "!tcp", "not udp", "tcp && !dns", "udp || arp", "tcp and ip.ttl == 64",
    "ip.addr == 10.0.0.0/8", "ip.addr == 192.0.2.0/24 && tcp.port == 443",
    "ip.src == 10.1.2.3", "ip.dst eq 198.51.100.7", "ip.addr != 10.1.2.3",
    "!(ip.addr == 10.1.2.3)", "ip.ttl < 64", "ip.ttl >= 128", "ip.ttl le 63", "ip.id > 0x1000",
    "ip.flags.df == 1", "ip.flags.mf == 0", "ip.proto == 17", "ip.len > 100",
    "tcp.port == 443", "tcp.port != 443", "tcp.srcport == 1025", "tcp.dstport in {80, 443, 8000..8080}",
    "tcp.port in {22, 25}", "tcp.flags.syn == 1", "tcp.flags.syn == 1 && tcp.flags.ack == 0",
    "tcp.flags.reset == 1", "tcp.flags.fin == 1 || tcp.flags.reset == 1", "tcp.window_size_value < 1000",
    "udp.port == 53", "udp.srcport > 30000", "udp.length < 40",
    "eth.addr == 00:11:22:33:44:55", "eth.dst == ff:ff:ff:ff:ff:ff", "eth.src == 02:aa:bb:cc:dd:ee",
    "eth.type == 0x0806", "vlan.id == 100",
    "dns.qry.name == \"www.example.com\"", "dns.qry.name contains \"example\"",
    "dns.qry.name matches \"^mail\\\\.\"", "dns.flags.response == 1", "dns.id == 7", "dns.qry.type == 28",
    "arp.opcode == 2", "arp.src.proto_ipv4 == 192.0.2.5",
    "icmp.type == 8", "icmp.type == 0 || icmpv6.type == 129",
    "ipv6.addr == 2001:db8::/32", "ipv6.src == fe80::1", "ipv6.hlim == 255",
    "frame.len > 100", "frame.len <= 60", "frame.number in {1, 3, 5..7}",
    "tcp.payload contains \"HTTP\"", "frame contains 47:45:54", "frame matches \"host: EXAMPLE\"",
    "tcp.stream == 0", "tcp.stream in {2, 4}", "tcp.stream > 3", "udp.stream == 2", "!udp.stream && !tcp.stream",
]

# Keys printed the same way by both (numbers compared as numbers). tcp.payload is compared
# on a segment no decoder of ours takes: ours is the data no decoder took, tshark's any.
FIELD_KEYS = [
    "frame.number", "frame.len", "eth.src", "eth.dst", "eth.type", "vlan.id", "ip.src", "ip.dst", "ip.ttl",
    "ip.id", "ip.proto", "ip.len", "ip.hdr_len", "ip.flags.df", "ip.flags.mf", "ip.dsfield", "ip.checksum",
    "tcp.srcport", "tcp.dstport", "tcp.seq", "tcp.ack", "tcp.hdr_len", "tcp.flags.syn", "tcp.flags.ack",
    "tcp.window_size_value", "tcp.urgent_pointer", "tcp.payload",
    "udp.srcport", "udp.dstport", "udp.length", "icmp.type", "icmp.code", "icmp.ident", "icmp.seq",
    "dns.id", "dns.flags.response", "dns.flags.opcode", "dns.flags.rcode", "dns.count.queries",
    "dns.count.answers", "dns.qry.name", "dns.qry.type", "dns.qry.class",
    "arp.opcode", "arp.hw.type", "arp.proto.type", "arp.src.hw_mac", "arp.src.proto_ipv4", "arp.dst.proto_ipv4",
    "ipv6.src", "ipv6.dst", "ipv6.hlim", "ipv6.plen", "ipv6.nxt", "ipv6.flow",
    "icmpv6.type", "icmpv6.code", "icmpv6.echo.identifier", "icmpv6.echo.sequence_number",
    "tcp.stream", "udp.stream",
]

TSHARK_PREFERENCES = ["-o", "tcp.relative_sequence_numbers:FALSE", "-o", "tcp.analyze_sequence_numbers:FALSE"]


def make_capture(path):
    from scapy.all import ARP, DNS, DNSQR, DNSRR, Dot1Q, Ether, ICMP, ICMPv6EchoReply, ICMPv6EchoRequest, IP, \
        IPv6, Raw, TCP, UDP, wrpcap
    a, b, bcast = "00:11:22:33:44:55", "02:aa:bb:cc:dd:ee", "ff:ff:ff:ff:ff:ff"
    frames = [
        Ether(src=a, dst=b) / IP(src="10.1.2.3", dst="192.0.2.1", id=0x1234, flags="DF") /
        TCP(sport=1025, dport=443, flags="S", seq=1000, window=64240),
        Ether(src=b, dst=a) / IP(src="192.0.2.1", dst="10.1.2.3", ttl=128) /
        TCP(sport=443, dport=1025, flags="SA", seq=5000, ack=1001, window=500),
        Ether(src=a, dst=b) / IP(src="10.1.2.3", dst="198.51.100.7", ttl=63) /
        TCP(sport=40000, dport=8001, flags="PA", seq=77, ack=88) /
        Raw(b"GET / HTTP/1.1\r\nHost: example.com\r\n\r\n"),
        Ether(src=a, dst=b) / IP(src="10.1.2.3", dst="198.51.100.7") / TCP(sport=40000, dport=80, flags="R"),
        Ether(src=a, dst=b) / IP(src="192.0.2.9", dst="192.0.2.53") /
        UDP(sport=33000, dport=53) / DNS(id=7, rd=1, qd=DNSQR(qname="www.example.com")),
        Ether(src=b, dst=a) / IP(src="192.0.2.53", dst="192.0.2.9") / UDP(sport=53, dport=33000) /
        DNS(id=7, qr=1, ra=1, qd=DNSQR(qname="www.example.com"), an=DNSRR(rrname="www.example.com", rdata="192.0.2.80")),
        Ether(src=a, dst=b) / IP(src="192.0.2.9", dst="192.0.2.53") /
        UDP(sport=33001, dport=53) / DNS(id=8, qd=DNSQR(qname="mail.example.org", qtype="AAAA")),
        Ether(src=a, dst=bcast) / ARP(op=1, hwsrc=a, psrc="192.0.2.5", pdst="192.0.2.6"),
        Ether(src=b, dst=a) / ARP(op=2, hwsrc=b, psrc="192.0.2.6", hwdst=a, pdst="192.0.2.5"),
        Ether(src=a, dst=b) / IP(src="10.9.9.9", dst="192.0.2.1") / ICMP(type=8, id=0x42, seq=1) / Raw(b"ping"),
        Ether(src=b, dst=a) / IP(src="192.0.2.1", dst="10.9.9.9") / ICMP(type=0, id=0x42, seq=1) / Raw(b"ping"),
        Ether(src=a, dst=b) / IPv6(src="2001:db8::1", dst="2001:db8::2", hlim=255) / ICMPv6EchoRequest(id=9, seq=3),
        Ether(src=b, dst=a) / IPv6(src="fe80::1", dst="2001:db8::1", fl=0x12345) / ICMPv6EchoReply(id=9, seq=3),
        Ether(src=a, dst=b) / Dot1Q(vlan=100) / IP(src="10.5.5.5", dst="10.6.6.6", ttl=5) /
        UDP(sport=5000, dport=5001) / Raw(b"x" * 120),
        Ether(src=a, dst=b) / IP(src="10.1.2.3", dst="192.0.2.1") / TCP(sport=22, dport=50000, flags="FA"),
        # the first conversation closed, then its ports used again: a new tcp.stream
        Ether(src=a, dst=b) / IP(src="10.1.2.3", dst="192.0.2.1") / TCP(sport=1025, dport=443, flags="FA", seq=1001),
        Ether(src=a, dst=b) / IP(src="10.1.2.3", dst="192.0.2.1") / TCP(sport=1025, dport=443, flags="S", seq=90000),
        Ether(src=a, dst=b) / IPv6(src="2001:db8::1", dst="2001:db8::2") / UDP(sport=5000, dport=5001) / Raw(b"v6"),
        Ether(src=b, dst=a) / IPv6(src="2001:db8::2", dst="2001:db8::1") / TCP(sport=80, dport=5000, flags="SA"),
    ]
    wrpcap(path, frames)


def frame_numbers(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit(f"{' '.join(command)} failed ({result.returncode}): {result.stderr}")
    return result.stdout


def zvcli_kept(zvcli, capture, display_filter):
    out = frame_numbers([zvcli, "list", capture, "--csv", "-Y", display_filter])
    return [int(line.split(",", 1)[0]) for line in out.splitlines()[1:] if line]


def tshark_kept(capture, display_filter):
    out = frame_numbers(["tshark", "-r", capture, *TSHARK_PREFERENCES, "-Y", display_filter, "-T", "fields",
                         "-e", "frame.number"])
    return [int(line) for line in out.splitlines() if line]


def normalized(value):
    try:
        return ",".join(str(int(part, 0)) for part in value.split(","))
    except ValueError:
        return value


def field_rows(command):
    return [[normalized(cell) for cell in line.split("\t")] for line in frame_numbers(command).splitlines()]


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    zvcli = sys.argv[1]
    if shutil.which("tshark") is None:
        print("tshark is not installed: the filter cross-check is skipped")
        return SKIPPED
    try:
        import scapy.all  # noqa: F401
    except ImportError:
        print("scapy is not installed: the filter cross-check is skipped")
        return SKIPPED
    failures = []
    with tempfile.TemporaryDirectory() as directory:
        capture = os.path.join(directory, "mixed.pcap")
        make_capture(capture)
        for display_filter in FILTERS:
            ours, theirs = zvcli_kept(zvcli, capture, display_filter), tshark_kept(capture, display_filter)
            if ours != theirs:
                failures.append(f"-Y '{display_filter}': zvcli keeps {ours}, tshark keeps {theirs}")
        keys = [argument for key in FIELD_KEYS for argument in ("-e", key)]
        ours = field_rows([zvcli, "fields", capture, *keys])
        theirs = field_rows(["tshark", "-r", capture, *TSHARK_PREFERENCES, "-T", "fields", *keys])
        if len(ours) != len(theirs):
            failures.append(f"fields: zvcli printed {len(ours)} lines, tshark {len(theirs)}")
        for number, (our_row, their_row) in enumerate(zip(ours, theirs), start=1):
            for key, our_cell, their_cell in zip(FIELD_KEYS, our_row, their_row):
                if our_cell != their_cell:
                    failures.append(f"frame {number} {key}: zvcli '{our_cell}', tshark '{their_cell}'")
    for failure in failures:
        print(failure)
    print(f"{len(FILTERS)} filters and {len(FIELD_KEYS)} keys checked, {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
