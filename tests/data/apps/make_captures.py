#!/usr/bin/python3
"""Writes the application-protocol cross-check captures of this folder with scapy (HTTP,
FTP, DHCP, NTP, DNS over TCP, mDNS, TLS), and each of their frames as a seed of the
analysis fuzz target (fuzz/corpus/analysis/apps_*.bin).

Run with Debian's python3-scapy: /usr/bin/python3 make_captures.py
Every value is fixed, so the files come out the same on every run.
"""
import os

from scapy.all import Ether, IP, TCP, UDP, Raw, wrpcap
from scapy.layers.dhcp import BOOTP, DHCP
from scapy.layers.dns import DNS, DNSQR, DNSRR
from scapy.layers.ntp import NTPHeader
from scapy.layers.tls.all import (TLS, TLSClientHello, TLSServerHello, TLS_Ext_ServerName, ServerName,
                                  TLS_Ext_SupportedVersion_CH, TLS_Ext_SupportedVersion_SH, TLS_Ext_ALPN,
                                  ProtocolName)

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "..", "..", "..", "fuzz", "corpus", "analysis")
CLIENT_MAC = "02:00:00:00:00:01"
SERVER_MAC = "02:00:00:00:00:02"
CLIENT = "192.0.2.10"
SERVER = "198.51.100.20"


class Connection:
    """One TCP connection: each side's segments follow on in sequence."""

    def __init__(self, client_port, server_port):
        self.ports = (client_port, server_port)
        self.next = {True: 1000, False: 5000}

    def segment(self, toward_server, payload):
        sport, dport = self.ports if toward_server else self.ports[::-1]
        src, dst = (CLIENT, SERVER) if toward_server else (SERVER, CLIENT)
        macs = (CLIENT_MAC, SERVER_MAC) if toward_server else (SERVER_MAC, CLIENT_MAC)
        seq, ack = self.next[toward_server], self.next[not toward_server]
        self.next[toward_server] += len(bytes(payload))
        return (Ether(src=macs[0], dst=macs[1]) / IP(src=src, dst=dst, id=0x4000) /
                TCP(sport=sport, dport=dport, seq=seq, ack=ack, flags="PA") / payload)


def write(name, packets):
    for index, packet in enumerate(packets):
        packet.time = 1700000000 + index
        seed = "apps_%s_%d.bin" % (os.path.splitext(name)[0], index + 1)
        with open(os.path.join(SEEDS, seed), "wb") as out:
            out.write(bytes(packet))
    wrpcap(os.path.join(HERE, name), packets)


def http():
    request = (b"GET /index.html?q=1 HTTP/1.1\r\nHost: www.example.com\r\nUser-Agent: zv-test/1.0\r\n"
               b"Accept: */*\r\n\r\n")
    response = (b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\n\r\n<html></html>")
    post = (b"POST /form HTTP/1.0\r\nHost: 198.51.100.20:8080\r\nContent-Length: 7\r\n"
            b"Content-Type: application/x-www-form-urlencoded\r\n\r\na=1&b=2")
    web, alternate = Connection(40000, 80), Connection(40001, 8080)
    return [
        web.segment(True, Raw(request)),
        web.segment(False, Raw(response)),
        alternate.segment(True, Raw(post)),
        alternate.segment(False, Raw(b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")),
    ]


def ftp():
    control = Connection(40010, 21)
    return [
        control.segment(False, Raw(b"220 Service ready\r\n")),
        control.segment(True, Raw(b"USER anonymous\r\n")),
        control.segment(False, Raw(b"331 Guest login ok, send your e-mail address\r\n")),
        control.segment(True, Raw(b"PASS guest@example.com\r\n")),
        control.segment(False, Raw(b"230-Welcome\r\n230 Logged in\r\n")),
        control.segment(True, Raw(b"PASV\r\n")),
    ]


def dhcp():
    mac = bytes.fromhex("020000000001")
    discover = (Ether(src=CLIENT_MAC, dst="ff:ff:ff:ff:ff:ff") / IP(src="0.0.0.0", dst="255.255.255.255") /
                UDP(sport=68, dport=67) /
                BOOTP(chaddr=mac, xid=0x3903F326, flags=0x8000) /
                DHCP(options=[("message-type", "discover"), ("requested_addr", "192.0.2.77"),
                              ("hostname", b"zv-client"), ("param_req_list", [1, 3, 6, 15, 51]),
                              ("client_id", b"\x01" + mac), "end"]))
    offer = (Ether(src=SERVER_MAC, dst=CLIENT_MAC) / IP(src=SERVER, dst="192.0.2.77") /
             UDP(sport=67, dport=68) /
             BOOTP(op=2, chaddr=mac, xid=0x3903F326, yiaddr="192.0.2.77", siaddr=SERVER) /
             DHCP(options=[("message-type", "offer"), ("server_id", SERVER), ("lease_time", 86400),
                           ("subnet_mask", "255.255.255.0"), ("router", "192.0.2.1"),
                           ("name_server", "192.0.2.53", "192.0.2.54"), ("domain", b"example.net"),
                           ("renewal_time", 43200), ("rebinding_time", 75600), "end"]))
    return [discover, offer]


def ntp():
    return [
        Ether(src=CLIENT_MAC, dst=SERVER_MAC) / IP(src=CLIENT, dst=SERVER) / UDP(sport=123, dport=123) /
        NTPHeader(leap=0, version=4, mode=3, stratum=0, poll=6, precision=-20, ref=0, orig=0, recv=0,
                  sent=3908762000.25),
        Ether(src=SERVER_MAC, dst=CLIENT_MAC) / IP(src=SERVER, dst=CLIENT) / UDP(sport=123, dport=123) /
        NTPHeader(leap=0, version=4, mode=4, stratum=2, poll=6, precision=-23, delay=0.015625,
                  dispersion=0.03125, id="192.0.2.123", ref=3908761000.5, orig=3908762000.25,
                  recv=3908762000.5, sent=3908762000.75),
    ]


def dns():
    query = DNS(id=0x4242, rd=1, qd=DNSQR(qname="www.example.com", qtype="A"))
    answer = DNS(id=0x4242, qr=1, rd=1, ra=1, qd=DNSQR(qname="www.example.com", qtype="A"),
                 an=DNSRR(rrname="www.example.com", type="A", ttl=300, rdata="93.184.216.34"))
    query_bytes, answer_bytes = bytes(query), bytes(answer)
    mdns = DNS(id=0, qr=1, aa=1, qd=DNSQR(qname="printer.local", qtype="A"),
               an=DNSRR(rrname="printer.local", type="A", ttl=120, rdata="192.0.2.88"))
    lookup = Connection(40020, 53)
    return [
        lookup.segment(True, Raw(len(query_bytes).to_bytes(2, "big") + query_bytes)),
        lookup.segment(False, Raw(len(answer_bytes).to_bytes(2, "big") + answer_bytes)),
        Ether(src=CLIENT_MAC, dst="01:00:5e:00:00:fb") / IP(src=CLIENT, dst="224.0.0.251", ttl=255) /
        UDP(sport=5353, dport=5353) / DNS(id=0, qd=DNSQR(qname="printer.local", qtype="A")),
        Ether(src=SERVER_MAC, dst="01:00:5e:00:00:fb") / IP(src=SERVER, dst="224.0.0.251", ttl=255) /
        UDP(sport=5353, dport=5353) / mdns,
    ]


def tls():
    client_hello = TLS(version=0x0301, msg=[TLSClientHello(
        version=0x0303, gmt_unix_time=0x11223344, random_bytes=bytes(range(28)), sid=bytes(range(32)),
        ciphers=[0x1301, 0x1302, 0x1303, 0xC02B, 0xC02F, 0xCCA9, 0x009C, 0x002F, 0x0A0A],
        ext=[TLS_Ext_ServerName(servernames=[ServerName(servername=b"www.example.com")]),
             TLS_Ext_SupportedVersion_CH(versions=[0x0304, 0x0303]),
             TLS_Ext_ALPN(protocols=[ProtocolName(protocol=b"h2"), ProtocolName(protocol=b"http/1.1")])])])
    server_hello = TLS(version=0x0303, msg=[TLSServerHello(
        version=0x0303, gmt_unix_time=0x55667788, random_bytes=bytes(range(100, 128)), sid=bytes(range(32)),
        cipher=0x1301, ext=[TLS_Ext_SupportedVersion_SH(version=0x0304)])])
    legacy_hello = TLS(version=0x0303, msg=[TLSClientHello(
        version=0x0303, gmt_unix_time=1, random_bytes=bytes(28), ciphers=[0xC030, 0x009D, 0x0035])])
    application = bytes([23, 3, 3, 0, 8]) + bytes(range(8))
    modern, legacy = Connection(40030, 443), Connection(40031, 443)
    return [
        modern.segment(True, client_hello),
        modern.segment(False, server_hello),
        legacy.segment(True, legacy_hello),
        modern.segment(True, Raw(application + bytes([21, 3, 3, 0, 2, 2, 40]))),
    ]


if __name__ == "__main__":
    write("http.pcap", http())
    write("ftp.pcap", ftp())
    write("dhcp.pcap", dhcp())
    write("ntp.pcap", ntp())
    write("dns_tcp_mdns.pcap", dns())
    write("tls.pcap", tls())
