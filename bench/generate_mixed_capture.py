#!/usr/bin/python3
"""Writes a pcap file of mixed Ethernet traffic for the zvcli list benchmark.

Frames: Ethernet/IPv4 TCP with options (SYN with MSS, SACK-permitted, timestamps, NOP,
window scale; data segments with timestamps), UDP DNS queries and answers, ICMP echo
requests and replies, ARP requests and replies. scapy builds a few thousand distinct
frames (addresses, ports, names, sizes drawn from a fixed seed); the file cycles through
them with rising timestamps, so a million frames are written in seconds.

    /usr/bin/python3 bench/generate_mixed_capture.py OUT.pcap [FRAMES]   (default 1000000)
"""
import random
import struct
import sys

from scapy.all import ARP, DNS, DNSQR, DNSRR, ICMP, IP, TCP, UDP, Ether, Raw

TEMPLATES = 4096
BASE_SECONDS = 1700000000


def mac(rng):
    return "52:54:00:%02x:%02x:%02x" % (rng.randrange(256), rng.randrange(256), rng.randrange(256))


def ip(rng):
    return "10.%d.%d.%d" % (rng.randrange(256), rng.randrange(256), rng.randrange(1, 255))


def tcp_frame(rng):
    ether = Ether(src=mac(rng), dst=mac(rng)) / IP(src=ip(rng), dst=ip(rng), ttl=rng.choice([64, 128]))
    if rng.random() < 0.3:
        options = [("MSS", 1460), ("SAckOK", b""), ("Timestamp", (rng.randrange(1 << 32), 0)), ("NOP", None),
                   ("WScale", 7)]
        return ether / TCP(sport=rng.randrange(1024, 65535), dport=rng.choice([80, 443, 22, 25, 110]), flags="S",
                           seq=rng.randrange(1 << 32), options=options)
    payload = bytes(rng.randrange(256) for _ in range(rng.choice([0, 0, 100, 536, 1400])))
    return ether / TCP(sport=rng.choice([80, 443, 22]), dport=rng.randrange(1024, 65535), flags="PA",
                       seq=rng.randrange(1 << 32), ack=rng.randrange(1 << 32),
                       options=[("NOP", None), ("NOP", None), ("Timestamp", (rng.randrange(1 << 32),
                                                                              rng.randrange(1 << 32)))]) / Raw(payload)


def dns_frame(rng):
    name = "host%d.example%d.org" % (rng.randrange(1000), rng.randrange(10))
    client, server = ip(rng), ip(rng)
    port = rng.randrange(1024, 65535)
    if rng.random() < 0.5:
        return Ether(src=mac(rng), dst=mac(rng)) / IP(src=client, dst=server) / UDP(sport=port, dport=53) / DNS(
            id=rng.randrange(65536), rd=1, qd=DNSQR(qname=name))
    return Ether(src=mac(rng), dst=mac(rng)) / IP(src=server, dst=client) / UDP(sport=53, dport=port) / DNS(
        id=rng.randrange(65536), qr=1, rd=1, ra=1, qd=DNSQR(qname=name), an=DNSRR(rrname=name, ttl=300, rdata=ip(rng)))


def icmp_frame(rng):
    return Ether(src=mac(rng), dst=mac(rng)) / IP(src=ip(rng), dst=ip(rng)) / ICMP(
        type=rng.choice([0, 8]), id=rng.randrange(65536), seq=rng.randrange(65536)) / Raw(bytes(56))


def arp_frame(rng):
    source = mac(rng)
    if rng.random() < 0.5:
        return Ether(src=source, dst="ff:ff:ff:ff:ff:ff") / ARP(op=1, hwsrc=source, psrc=ip(rng), pdst=ip(rng))
    target = mac(rng)
    return Ether(src=source, dst=target) / ARP(op=2, hwsrc=source, psrc=ip(rng), hwdst=target, pdst=ip(rng))


def templates(rng):
    makers = [tcp_frame] * 50 + [dns_frame] * 25 + [icmp_frame] * 15 + [arp_frame] * 10
    return [bytes(rng.choice(makers)(rng)) for _ in range(TEMPLATES)]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    count = int(sys.argv[2]) if len(sys.argv) == 3 else 1000000
    rng = random.Random(20231114)
    frames = templates(rng)
    headers = [struct.pack("<II", len(frame), len(frame)) for frame in frames]
    with open(sys.argv[1], "wb") as out:
        out.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 262144, 1))
        chunk = []
        for i in range(count):
            index = i % TEMPLATES
            microseconds = i * 37
            chunk.append(struct.pack("<II", BASE_SECONDS + microseconds // 1000000, microseconds % 1000000))
            chunk.append(headers[index])
            chunk.append(frames[index])
            if len(chunk) >= 30000:
                out.write(b"".join(chunk))
                chunk.clear()
        out.write(b"".join(chunk))


if __name__ == "__main__":
    main()
