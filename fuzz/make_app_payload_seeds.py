#!/usr/bin/python3
"""Writes the seeds of app_payload_fuzzer: the TCP and UDP payloads of the captures in
tests/data/apps, one file each in fuzz/corpus/app_payload/<application>/, named by the
ZV_FUZZ_APP value they suit.

Run with Debian's python3-scapy: /usr/bin/python3 make_app_payload_seeds.py
"""
import os

from scapy.all import TCP, UDP, rdpcap

HERE = os.path.dirname(os.path.abspath(__file__))
CAPTURES = os.path.join(HERE, "..", "tests", "data", "apps")
CORPUS = os.path.join(HERE, "corpus", "app_payload")
PORTS = {("tcp", 80): "http", ("tcp", 8080): "http", ("tcp", 21): "ftp", ("tcp", 53): "dns-tcp",
         ("udp", 5353): "mdns", ("udp", 67): "dhcp", ("udp", 68): "dhcp", ("udp", 123): "ntp", ("tcp", 443): "tls"}


def application(packet):
    for layer, transport in ((TCP, "tcp"), (UDP, "udp")):
        if layer in packet:
            for port in (packet[layer].dport, packet[layer].sport):
                if (transport, port) in PORTS:
                    return PORTS[(transport, port)], bytes(packet[layer].payload)
    return None, None


if __name__ == "__main__":
    for name in sorted(os.listdir(CAPTURES)):
        if not name.endswith(".pcap"):
            continue
        for index, packet in enumerate(rdpcap(os.path.join(CAPTURES, name))):
            app, payload = application(packet)
            if app is None:
                continue
            os.makedirs(os.path.join(CORPUS, app), exist_ok=True)
            with open(os.path.join(CORPUS, app, "%s_%d.bin" % (os.path.splitext(name)[0], index + 1)), "wb") as out:
                out.write(payload)
