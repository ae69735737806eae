#!/usr/bin/python3
"""Writes the seed inputs of capture_file_fuzzer into fuzz/corpus/capture_file/:
small well-formed files of every kind the readers take (capture data file, pcap in both
byte orders and timestamp precisions, pcapng with named interfaces in both byte orders and
pcapng with interfaces of different link types, resolutions and sections,
Linux cooked captures). Plain Python; run: /usr/bin/python3 fuzz/make_capture_file_seeds.py
"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus", "capture_file")
DATA = os.path.join(HERE, "..", "tests", "data")

ETHERNET = bytes.fromhex("ffffffffffff525400123456 0806".replace(" ", "")) + bytes(range(28))
BPDU = bytes.fromhex("0180c2000000001b213a4f100026424203") + bytes(35)


def address_entry(address, flags, description):
    name = b"Local Address".ljust(64, b"\0")
    return struct.pack("<II", 1, flags) + address.ljust(14, b"\0") + name + description.ljust(105, b"\0")[:105]


def capture_data_file():
    adapters = [(b"Intel eth0", b"eth0", bytes.fromhex("525400123456")), (b"Wan link", b"wan0", bytes(6))]
    records = [(0, ETHERNET, 0), (1, BPDU, 3), (0, b"", 15)]
    body = b""
    for index, frame, medium in records:
        body += struct.pack("<IIQIIII", 28 + len(frame), index, 0x01DA123456789ABC, 1, 2, medium, len(frame)) + frame
    table = b""
    for name, device, address in adapters:
        table += struct.pack("<I", len(name)) + name + struct.pack("<I", len(device)) + device
        table += struct.pack("<I", 0) + address_entry(address, 3, name) + address_entry(address, 0, name)
    header = struct.pack("<hH8sIII", 1, 5, b"ZV_DATA\0", len(records), len(adapters), 64 + len(body))
    return header.ljust(64, b"\0") + body + table


def pcap(endian, magic, frames, linktype=1):
    out = struct.pack(endian + "IHHiIII", magic, 2, 4, 0, 0, 262144, linktype)
    for seconds, fraction, frame in frames:
        out += struct.pack(endian + "IIII", seconds, fraction, len(frame), len(frame)) + frame
    return out


def block(endian, kind, body):
    while len(body) % 4:
        body += b"\0"
    length = 12 + len(body)
    return struct.pack(endian + "II", kind, length) + body + struct.pack(endian + "I", length)


def option(endian, code, value):
    padded = value + b"\0" * (-len(value) % 4)
    return struct.pack(endian + "HH", code, len(value)) + padded


def pcapng(endian):
    out = block(endian, 0x0A0D0D0A, struct.pack(endian + "IHHq", 0x1A2B3C4D, 1, 0, -1))
    for name, description in ((b"eth0", b"Intel Ethernet"), (b"lo", b"")):
        options = option(endian, 2, name) + (option(endian, 3, description) if description else b"")
        out += block(endian, 1, struct.pack(endian + "HHI", 1, 0, 262144) + options + option(endian, 0, b""))
    for interface, frame in ((0, ETHERNET), (1, BPDU), (0, ETHERNET[:20])):
        out += block(endian, 6, struct.pack(endian + "IIIII", interface, 0x5F5E1, 0x1000, len(frame), 60) + frame)
    out += block(endian, 3, struct.pack(endian + "I", len(BPDU)) + BPDU)
    return out


def mixed_pcapng():
    """Interfaces of different link types, snapshot lengths and timestamp resolutions in a
    little-endian section, every packet block kind, then a big-endian second section."""
    out = block("<", 0x0A0D0D0A, struct.pack("<IHHq", 0x1A2B3C4D, 1, 0, -1))
    interfaces = ((1, 262144, b"eth0", b"\x06"), (113, 65535, b"any", b"\x09"), (101, 1500, b"tun0", b"\x8a"))
    for linktype, snaplen, name, resolution in interfaces:
        options = option("<", 2, name) + option("<", 9, resolution) + option("<", 14, struct.pack("<q", 3600))
        out += block("<", 1, struct.pack("<HHI", linktype, 0, snaplen) + options + option("<", 0, b""))
    cooked = bytes.fromhex("00000001000602112233445500000800") + bytes.fromhex("4500001c") + bytes(24)
    raw = bytes.fromhex("4500001c") + bytes(24)
    for interface, frame in ((0, ETHERNET), (1, cooked), (2, raw)):
        out += block("<", 6, struct.pack("<IIIII", interface, 0x5F5E1, 0x1000, len(frame), len(frame)) + frame)
    out += block("<", 2, struct.pack("<HHIIII", 1, 0, 0x5F5E1, 0x2000, len(cooked), len(cooked)) + cooked)
    out += block("<", 3, struct.pack("<I", len(ETHERNET)) + ETHERNET)
    out += block(">", 0x0A0D0D0A, struct.pack(">IHHq", 0x1A2B3C4D, 1, 0, -1))
    out += block(">", 1, struct.pack(">HHI", 1, 0, 96) + option(">", 2, b"eth1") + option(">", 0, b""))
    out += block(">", 6, struct.pack(">IIIII", 0, 0x5F5E1, 0x3000, len(BPDU), len(BPDU)) + BPDU)
    return out


def main():
    os.makedirs(CORPUS, exist_ok=True)
    seeds = {
        "data_file.zvd": capture_data_file(),
        "little_micro.pcap": pcap("<", 0xA1B2C3D4, [(1700000000, 250000, ETHERNET), (1700000001, 0, BPDU)]),
        "big_nano.pcap": pcap(">", 0xA1B23C4D, [(1700000000, 999999999, ETHERNET)]),
        "raw_ip.pcap": pcap("<", 0xA1B2C3D4, [(1, 2, bytes.fromhex("4500001c") + bytes(24))], linktype=101),
        "little.pcapng": pcapng("<"),
        "big.pcapng": pcapng(">"),
        "mixed_interfaces.pcapng": mixed_pcapng(),
    }
    for name, content in seeds.items():
        with open(os.path.join(CORPUS, name), "wb") as out:
            out.write(content)
    for name in ("link_layer_sample.pcap", "cooked_sll.pcap", "cooked_sll2.pcap"):
        shutil.copy(os.path.join(DATA, name), os.path.join(CORPUS, name))


if __name__ == "__main__":
    main()
