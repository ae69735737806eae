#!/usr/bin/python3
"""Writes the PPPoE cross-check captures of this folder with scapy.

Every frame is also written as a seed of the analysis fuzz target
(fuzz/corpus/analysis/<capture>_<n>.bin).

Run with Debian's python3-scapy: /usr/bin/python3 make_captures.py
Every value is fixed, so the files come out the same on every run.

pppoe_discovery.pcap  PADI, PADO, PADR, PADS and PADT with their tags
pppoe_session.pcap    session frames: LCP configure requests with options, acks, echo and
                      terminate, PAP authenticate request and ack, IPCP configure request and
                      nak, an IP datagram (a DNS query over UDP), and a CHAP challenge
"""
import os

from scapy.all import DNS, DNSQR, IP, PPP, UDP, Ether, PPPoE, PPPoED, Raw, wrpcap
from scapy.layers.ppp import (PPP_IPCP, PPP_IPCP_Option, PPP_IPCP_Option_DNS1, PPP_IPCP_Option_DNS2,
                              PPP_IPCP_Option_IPAddress, PPP_IPCP_Option_NBNS1, PPP_LCP_ACCM_Option,
                              PPP_LCP_Auth_Protocol_Option, PPP_LCP_Configure, PPP_LCP_Echo,
                              PPP_LCP_Magic_Number_Option, PPP_LCP_MRU_Option, PPP_LCP_Option,
                              PPP_LCP_Terminate, PPP_PAP_Request, PPP_PAP_Response, PPPoED_Tags,
                              PPPoETag)

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "..", "..", "..", "fuzz", "corpus", "analysis")
HOST_MAC = "02:00:00:00:00:0a"
CONCENTRATOR_MAC = "02:00:00:00:00:0c"
BROADCAST = "ff:ff:ff:ff:ff:ff"
SESSION = 0x2A11
HOST_UNIQ = bytes.fromhex("5a560001")
COOKIE = bytes.fromhex("0123456789abcdeffedcba9876543210")


def write(name, packets):
    for index, packet in enumerate(packets):
        packet.time = 1700000000 + index
        seed = "%s_%02d.bin" % (os.path.splitext(name)[0], index + 1)
        with open(os.path.join(SEEDS, seed), "wb") as out:
            out.write(bytes(packet))
    wrpcap(os.path.join(HERE, name), packets)


def tag(kind, value=b""):
    return PPPoETag(tag_type=kind, tag_value=value)


def discovery_frame(src, dst, code, session, tags):
    return Ether(src=src, dst=dst, type=0x8863) / PPPoED(code=code, sessionid=session) / PPPoED_Tags(
        tag_list=tags)


def discovery():
    vendor = (3561).to_bytes(4, "big") + bytes([0x01, 0x04]) + b"eth0"
    return [
        discovery_frame(HOST_MAC, BROADCAST, 0x09, 0, [tag(0x0101), tag(0x0103, HOST_UNIQ)]),
        discovery_frame(CONCENTRATOR_MAC, HOST_MAC, 0x07, 0,
                        [tag(0x0101), tag(0x0102, b"zelvoran-ac"), tag(0x0104, COOKIE), tag(0x0103, HOST_UNIQ),
                         tag(0x0105, vendor)]),
        discovery_frame(HOST_MAC, CONCENTRATOR_MAC, 0x19, 0,
                        [tag(0x0101, b"internet"), tag(0x0103, HOST_UNIQ), tag(0x0104, COOKIE),
                         tag(0x0110, bytes.fromhex("000102030405"))]),
        discovery_frame(CONCENTRATOR_MAC, HOST_MAC, 0x65, SESSION, [tag(0x0101, b"internet"), tag(0x0103, HOST_UNIQ)]),
        discovery_frame(CONCENTRATOR_MAC, HOST_MAC, 0xA7, SESSION,
                        [tag(0x0203, b"session closed by peer"), tag(0x0201, b"no such service"),
                         tag(0x0202, b"out of resources"), tag(0x0B0B, b"??"), tag(0x0000)]),
    ]


def session_frame(src, dst, protocol, payload):
    return Ether(src=src, dst=dst, type=0x8864) / PPPoE(sessionid=SESSION) / PPP(proto=protocol) / payload


def to_concentrator(protocol, payload):
    return session_frame(HOST_MAC, CONCENTRATOR_MAC, protocol, payload)


def to_host(protocol, payload):
    return session_frame(CONCENTRATOR_MAC, HOST_MAC, protocol, payload)


def ip_frame(datagram):
    # scapy writes protocol numbers below 0x100 in one byte (field compression); PPPoE
    # sessions carry the full two bytes.
    return (Ether(src=HOST_MAC, dst=CONCENTRATOR_MAC, type=0x8864) / PPPoE(sessionid=SESSION)
            / Raw(b"\x00\x21" + bytes(datagram)))


def session():
    host_request = PPP_LCP_Configure(code=1, id=1, options=[
        PPP_LCP_MRU_Option(max_recv_unit=1492), PPP_LCP_Magic_Number_Option(magic_number=0x1A2B3C4D)])
    concentrator_request = PPP_LCP_Configure(code=1, id=0x21, options=[
        PPP_LCP_MRU_Option(max_recv_unit=1480), PPP_LCP_ACCM_Option(accm=0x000A0000),
        PPP_LCP_Auth_Protocol_Option(auth_protocol=0xC023),
        PPP_LCP_Magic_Number_Option(magic_number=0x0BADF00D),
        PPP_LCP_Option(type=7, len=2), PPP_LCP_Option(type=8, len=2)])
    chap_request = PPP_LCP_Configure(code=1, id=0x22, options=[
        PPP_LCP_Auth_Protocol_Option(auth_protocol=0xC223, algorithm=5)])
    ipcp_request = PPP_IPCP(code=1, id=3, options=[
        PPP_IPCP_Option_IPAddress(data="0.0.0.0"), PPP_IPCP_Option_DNS1(data="0.0.0.0"),
        PPP_IPCP_Option_DNS2(data="0.0.0.0")])
    ipcp_nak = PPP_IPCP(code=3, id=3, options=[
        PPP_IPCP_Option_IPAddress(data="203.0.113.45"), PPP_IPCP_Option_DNS1(data="203.0.113.1"),
        PPP_IPCP_Option_DNS2(data="203.0.113.2"), PPP_IPCP_Option_NBNS1(data="203.0.113.3")])
    ipcp_compression = PPP_IPCP(code=1, id=4, options=[
        PPP_IPCP_Option(type=2, len=6, data=bytes.fromhex("002d0f01"))])
    datagram = (IP(src="203.0.113.45", dst="203.0.113.1", id=0x4A01, ttl=64) / UDP(sport=40053, dport=53)
                / DNS(id=0x5A01, rd=1, qd=DNSQR(qname="www.example.com", qtype="A")))
    chap_challenge = bytes.fromhex("0101001510") + bytes(range(16))
    return [
        to_concentrator(0xC021, host_request),
        to_host(0xC021, concentrator_request),
        to_concentrator(0xC021, PPP_LCP_Configure(code=2, id=0x21, options=concentrator_request.options)),
        to_host(0xC021, PPP_LCP_Configure(code=2, id=1, options=host_request.options)),
        to_host(0xC021, chap_request),
        to_concentrator(0xC021, PPP_LCP_Echo(code=9, id=5, magic_number=0x1A2B3C4D, data=b"ping")),
        to_host(0xC021, PPP_LCP_Echo(code=10, id=5, magic_number=0x0BADF00D)),
        to_concentrator(0xC023, PPP_PAP_Request(id=7, username="alice", password="s3cret")),
        to_host(0xC023, PPP_PAP_Response(code=2, id=7, message="Login ok")),
        to_host(0xC023, PPP_PAP_Response(code=3, id=8, message="Bad password")),
        to_concentrator(0x8021, ipcp_request),
        to_host(0x8021, ipcp_nak),
        to_concentrator(0x8021, ipcp_compression),
        ip_frame(datagram),
        to_host(0xC223, Raw(chap_challenge)),
        to_concentrator(0xC021, PPP_LCP_Terminate(code=5, id=9, data=b"bye")),
    ]


if __name__ == "__main__":
    write("pppoe_discovery.pcap", discovery())
    write("pppoe_session.pcap", session())
