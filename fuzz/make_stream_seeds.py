#!/usr/bin/python3
"""Writes the stream fuzzer's seeds (fuzz/corpus/stream) from the Follow Stream test
captures: each capture's frames as the fuzzer's records (a medium byte, 0 for Ethernet,
a 16-bit big-endian length, the frame).

Run:  python3 fuzz/make_stream_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CAPTURES = os.path.join(HERE, "..", "tests", "data", "streams")


def frames(path):
    """The frames of a little-endian microsecond pcap file."""
    with open(path, "rb") as f:
        data = f.read()
    offset = 24
    while offset + 16 <= len(data):
        captured = struct.unpack_from("<I", data, offset + 8)[0]
        offset += 16
        yield data[offset:offset + captured]
        offset += captured


os.makedirs(os.path.join(HERE, "corpus", "stream"), exist_ok=True)
for name in sorted(os.listdir(CAPTURES)):
    if not name.endswith(".pcap"):
        continue
    records = b"".join(b"\x00" + struct.pack(">H", len(frame)) + frame for frame in frames(os.path.join(CAPTURES, name)))
    with open(os.path.join(HERE, "corpus", "stream", name[:-len(".pcap")]), "wb") as f:
        f.write(records)
