#!/usr/bin/python3
"""Writes the DNS cross-check captures of this folder with scapy.

Every frame is also written as a seed of the analysis fuzz target
(fuzz/corpus/analysis/<capture>_<n>.bin).

Run with Debian's python3-scapy: /usr/bin/python3 make_captures.py
Every value is fixed, so the files come out the same on every run.

dns_exchange.pcap     queries and responses over UDP port 53 with uncompressed names:
                      A, CNAME, MX, AAAA, a name error, a truncated answer, an inverse
                      query and a status request
dns_compressed.pcap   responses whose record names are compression pointers
dns_cut_short.pcap    messages that end before their counts say: a record cut in its
                      RDATA, a question cut in its name, and an 11-byte message
dns_answers.pcap      compressed responses with answers of every type decoded by type:
                      A, AAAA, NS, CNAME, PTR, MX, TXT (two strings), SOA and SRV, names
                      inside the data given by compression pointers
"""
import os

from scapy.all import DNS, DNSQR, DNSRR, IP, UDP, Ether, Raw, wrpcap
from scapy.layers.dns import DNSRRSOA, DNSRRSRV

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "..", "..", "..", "fuzz", "corpus", "analysis")
CLIENT_MAC = "02:00:00:00:00:01"
SERVER_MAC = "02:00:00:00:00:02"
CLIENT = "192.0.2.10"
SERVER = "198.51.100.53"
CLIENT_PORT = 33000


def to_server(message, ident, sport=CLIENT_PORT):
    return (Ether(src=CLIENT_MAC, dst=SERVER_MAC) / IP(src=CLIENT, dst=SERVER, id=ident, ttl=64)
            / UDP(sport=sport, dport=53) / message)


def to_client(message, ident, dport=CLIENT_PORT):
    return (Ether(src=SERVER_MAC, dst=CLIENT_MAC) / IP(src=SERVER, dst=CLIENT, id=ident, ttl=57)
            / UDP(sport=53, dport=dport) / message)


def write(name, packets):
    for index, packet in enumerate(packets):
        packet.time = 1700000000 + index
        seed = "%s_%02d.bin" % (os.path.splitext(name)[0], index + 1)
        with open(os.path.join(SEEDS, seed), "wb") as out:
            out.write(bytes(packet))
    wrpcap(os.path.join(HERE, name), packets)


def wire_name(name):
    return b"".join(bytes([len(label)]) + label.encode() for label in name.split(".")) + b"\x00"


def mx_data(preference, exchange_name):
    return preference.to_bytes(2, "big") + wire_name(exchange_name)


def exchange():
    a_query = DNS(id=0x1001, rd=1, qd=DNSQR(qname="www.example.com", qtype="A"))
    a_answer = DNS(id=0x1001, qr=1, rd=1, ra=1, qd=DNSQR(qname="www.example.com", qtype="A"),
                   an=DNSRR(rrname="www.example.com", type="A", ttl=3600, rdata="192.0.2.80"))
    cname_query = DNS(id=0x1002, rd=1, qd=DNSQR(qname="mail.example.org", qtype="A"))
    cname_answer = DNS(id=0x1002, qr=1, aa=1, rd=1, ra=1, qd=DNSQR(qname="mail.example.org", qtype="A"),
                       an=DNSRR(rrname="mail.example.org", type="CNAME", ttl=300, rdata="mx.example.org")
                       / DNSRR(rrname="mx.example.org", type="A", ttl=86400, rdata="198.51.100.25"),
                       ns=DNSRR(rrname="example.org", type="NS", ttl=172800, rdata="ns1.example.org"),
                       ar=DNSRR(rrname="ns1.example.org", type="A", ttl=172800, rdata="198.51.100.2"))
    mx_query = DNS(id=0x1003, rd=1, qd=DNSQR(qname="example.net", qtype="MX"))
    mx_answer = DNS(id=0x1003, qr=1, rd=1, ra=1, qd=DNSQR(qname="example.net", qtype="MX"),
                    an=DNSRR(rrname="example.net", type="MX", ttl=7200, rdata=mx_data(10, "mx1.example.net"))
                    / DNSRR(rrname="example.net", type="MX", ttl=7200, rdata=mx_data(20, "mx2.example.net")))
    aaaa_query = DNS(id=0x1004, rd=1, qd=DNSQR(qname="v6.example.com", qtype="AAAA"))
    aaaa_answer = DNS(id=0x1004, qr=1, rd=1, ra=1, qd=DNSQR(qname="v6.example.com", qtype="AAAA"),
                      an=DNSRR(rrname="v6.example.com", type="AAAA", ttl=600, rdata="2001:db8::53"))
    nxdomain = DNS(id=0x1005, qr=1, rd=1, ra=1, rcode=3, qd=DNSQR(qname="nothere.example.com", qtype="A"),
                   ns=DNSRRSOA(rrname="example.com", ttl=900, mname="ns1.example.com",
                               rname="hostmaster.example.com", serial=2024010101, refresh=7200,
                               retry=900, expire=1209600, minimum=300))
    truncated = DNS(id=0x1006, qr=1, aa=1, tc=1, rd=1, qd=DNSQR(qname="big.example.com", qtype="TXT"))
    txt_answer = DNS(id=0x1007, qr=1, rd=1, ra=1, qd=DNSQR(qname="note.example.com", qtype="TXT"),
                     an=DNSRR(rrname="note.example.com", type="TXT", ttl=60, rdata=[b"hello from zelvoran"]))
    inverse = DNS(id=0x1008, opcode=1, qd=DNSQR(qname="in-addr.example", qtype="PTR"))
    status = DNS(id=0x1009, opcode=2, qd=None, qdcount=0)
    return [
        to_server(a_query, 0x2001),
        to_client(a_answer, 0x3001),
        to_server(cname_query, 0x2002),
        to_client(cname_answer, 0x3002),
        to_server(mx_query, 0x2003),
        to_client(mx_answer, 0x3003),
        to_server(aaaa_query, 0x2004),
        to_client(aaaa_answer, 0x3004),
        to_server(DNS(id=0x1005, rd=1, qd=DNSQR(qname="nothere.example.com", qtype="A")), 0x2005),
        to_client(nxdomain, 0x3005),
        to_client(truncated, 0x3006),
        to_client(txt_answer, 0x3007),
        to_server(inverse, 0x2008),
        to_server(status, 0x2009),
    ]


def compressed():
    a_answer = DNS(id=0x1101, qr=1, rd=1, ra=1, qd=DNSQR(qname="www.example.com", qtype="A"),
                   an=DNSRR(rrname="www.example.com", type="A", ttl=3600, rdata="192.0.2.80")
                   / DNSRR(rrname="www.example.com", type="A", ttl=3600, rdata="192.0.2.81"))
    cname_answer = DNS(id=0x1102, qr=1, rd=1, ra=1, qd=DNSQR(qname="alias.example.org", qtype="A"),
                       an=DNSRR(rrname="alias.example.org", type="CNAME", ttl=300, rdata="host.example.org")
                       / DNSRR(rrname="host.example.org", type="A", ttl=300, rdata="198.51.100.7"))
    return [
        to_client(a_answer.compress(), 0x3101),
        to_client(cname_answer.compress(), 0x3102),
    ]


def cut_short():
    whole = bytes(DNS(id=0x1201, qr=1, rd=1, ra=1, qd=DNSQR(qname="www.example.com", qtype="A"),
                      an=DNSRR(rrname="www.example.com", type="A", ttl=3600, rdata="192.0.2.80")))
    question = bytes(DNS(id=0x1202, rd=1, qd=DNSQR(qname="long-label.example.com", qtype="A")))
    return [
        to_client(Raw(whole[:-2]), 0x3201),
        to_server(Raw(question[:20]), 0x2202),
        to_server(Raw(whole[:11]), 0x2203),
    ]


def answers():
    many = DNS(id=0x1301, qr=1, rd=1, ra=1, qd=DNSQR(qname="example.com", qtype="ANY"),
               an=DNSRR(rrname="example.com", type="A", ttl=300, rdata="93.184.216.34")
               / DNSRR(rrname="example.com", type="AAAA", ttl=300, rdata="2606:2800:220:1:248:1893:25c8:1946")
               / DNSRR(rrname="example.com", type="NS", ttl=86400, rdata="a.iana-servers.net")
               / DNSRR(rrname="example.com", type="MX", ttl=3600, rdata=mx_data(10, "mail.example.com"))
               / DNSRR(rrname="example.com", type="TXT", ttl=60, rdata=[b"v=spf1 -all", b"second string"])
               / DNSRRSOA(rrname="example.com", ttl=3600, mname="ns.icann.org", rname="noc.dns.icann.org",
                          serial=2024081401, refresh=7200, retry=3600, expire=1209600, minimum=3600))
    alias = DNS(id=0x1302, qr=1, rd=1, ra=1, qd=DNSQR(qname="www.example.com", qtype="A"),
                an=DNSRR(rrname="www.example.com", type="CNAME", ttl=300, rdata="edge.example.com")
                / DNSRR(rrname="edge.example.com", type="A", ttl=60, rdata="192.0.2.44"))
    reverse = DNS(id=0x1303, qr=1, rd=1, ra=1, qd=DNSQR(qname="34.216.184.93.in-addr.arpa", qtype="PTR"),
                  an=DNSRR(rrname="34.216.184.93.in-addr.arpa", type="PTR", ttl=3600, rdata="example.com"))
    service = DNS(id=0x1304, qr=1, rd=1, ra=1, qd=DNSQR(qname="_sip._udp.example.com", qtype="SRV"),
                  an=DNSRRSRV(rrname="_sip._udp.example.com", ttl=600, priority=10, weight=60, port=5060,
                              target="sip.example.com"))
    return [to_client(message.compress(), 0x3301 + index)
            for index, message in enumerate([many, alias, reverse, service])]


if __name__ == "__main__":
    write("dns_exchange.pcap", exchange())
    write("dns_compressed.pcap", compressed())
    write("dns_cut_short.pcap", cut_short())
    write("dns_answers.pcap", answers())
