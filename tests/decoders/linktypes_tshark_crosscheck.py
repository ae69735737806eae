#!/usr/bin/python3
"""Cross-checks the link-layer roots (Linux cooked v1 and v2, raw IP, BSD loopback, PPP, PPP
in HDLC framing, Cisco HDLC, 802.11 with and without radiotap) against tshark.

Decodes the captures of tests/data/linktypes with `zvcli decode` and compares the values
the field trees show with what `tshark -T fields` reports for the same frames, and every
frame's Length line with tshark's captured length.

Usage: linktypes_tshark_crosscheck.py ZVCLI DATA_DIR
Exits 77 (skipped) when tshark is not installed, zvcli has no decode command, or zvcli
still reads these link types without their own roots (the file readers' medium choice).
"""
import subprocess
import sys

from tshark_crosscheck import SKIPPED, run

CAPTURES = ["sll.pcap", "sll2.pcap", "raw.pcap", "null.pcap", "loop.pcap", "ppp.pcap", "ppp_hdlc.pcap",
            "chdlc.pcap", "wlan.pcap", "radiotap.pcap"]

SECTION_PREFIXES = [
    ("SLL:", "SLL"), ("SLL2:", "SLL"), ("NULL:", "NULL"), ("LOOP:", "NULL"), ("PPP:", "PPP"), ("PPP-HDLC:", "PPP"),
    ("CHDLC:", "CHDLC"), ("RADIOTAP:", "RADIOTAP"), ("802.11:", "WLAN"), ("Raw IP:", "RAW"),
    ("Link Control Protocol:", "CONTROL"), ("Internet Protocol Control Protocol:", "CONTROL"),
    ("Password Authentication Protocol:", "PAP"), ("Challenge Handshake Authentication Protocol:", "CHAP"),
    ("IP:", "IP"),
]


def lower(text):
    return text.lower()


def hardware(text):
    return "ff:ff:ff:ff:ff:ff" if text == "*BROADCAST" else text.lower()


def hex16(text):
    return int(text, 16)


def flag(text):
    return int(text in ("1", "True"))


CHECKS = [
    ("sll.pkttype", "SLL", r"^Packet Type = (\d+)\(", int, int),
    ("sll.hatype", "SLL", r"^Link-layer Address Type = (\d+)\(", int, int),
    ("sll.halen", "SLL", r"^Link-layer Address Length = (\d+)$", int, int),
    ("sll.src.eth", "SLL", r"^Source = (\S+)$", hardware, lower),
    ("sll.etype", "SLL", r"^Protocol = (0x[0-9A-F]{4})\(", hex16, hex16),
    ("sll.ifindex", "SLL", r"^Interface Index = (\d+)$", int, int),
    ("null.family", "NULL", r"^Family = (\d+)\(", int, int),
    ("ppp.address", "PPP", r"^Address = (0x[0-9A-F]{2})\(", hex16, hex16),
    ("ppp.control", "PPP", r"^Control = (0x[0-9A-F]{2})", hex16, hex16),
    ("ppp.protocol", "PPP", r"^Protocol = (0x[0-9A-F]{4})\(", hex16, hex16),
    ("ppp.code", "CONTROL", r"^Code = (\d+)\(", int, int),
    ("ppp.identifier", "CONTROL", r"^Identifier = (\d+)\(", int, int),
    ("ppp.length", "CONTROL", r"^Length = (\d+)\(", int, int),
    ("pap.code", "PAP", r"^Code = (\d+)\(", int, int),
    ("pap.identifier", "PAP", r"^Identifier = (\d+)\(", int, int),
    ("pap.length", "PAP", r"^Length = (\d+)\(", int, int),
    ("chap.code", "CHAP", r"^Code = (\d+)\(", int, int),
    ("chap.identifier", "CHAP", r"^Identifier = (\d+)\(", int, int),
    ("chap.length", "CHAP", r"^Length = (\d+)\(", int, int),
    ("chdlc.address", "CHDLC", r"^Address = (0x[0-9A-F]{2})\(", hex16, hex16),
    ("chdlc.protocol", "CHDLC", r"^Protocol = (0x[0-9A-F]{4})\(", hex16, hex16),
    ("radiotap.present.word", "RADIOTAP", r"^Present Flags word 0 = (0x[0-9A-F]{8})$", hex16, hex16),
    ("radiotap.datarate", "RADIOTAP", r"^Data Rate = ([\d.]+) Mb/s$", float, float),
    ("radiotap.channel.freq", "RADIOTAP", r"^Channel Frequency = (\d+) MHz$", int, int),
    ("radiotap.dbm_antsignal", "RADIOTAP", r"^Antenna Signal = (-?\d+) dBm$", int, int),
    ("wlan.fc.type_subtype", "WLAN", r"Type/Subtype = .*\((0x[0-9A-F]{4})\)$", hex16, hex16),
    ("wlan.ra", "WLAN", r"^Receiver Address = (\S+)$", hardware, lower),
    ("wlan.ta", "WLAN", r"^Transmitter Address = (\S+)$", hardware, lower),
    ("wlan.da", "WLAN", r"^Destination Address = (\S+)$", hardware, lower),
    ("wlan.sa", "WLAN", r"^Source Address = (\S+)$", hardware, lower),
    ("wlan.bssid", "WLAN", r"^BSS Id = (\S+)$", hardware, lower),
    ("wlan.seq", "WLAN", r"^Sequence Number = (\d+)$", int, int),
    ("wlan.frag", "WLAN", r"^Fragment Number = (\d+)$", int, int),
    ("wlan.duration", "WLAN", r"^Duration = (\d+) microseconds$", int, int),
    ("wlan.fc.protected", "WLAN", r"= Protected: (.*)$", lambda text: int(text.startswith("the body")), flag),
    ("wlan.ssid", "WLAN", r'^SSID = "(.*)"$', lambda text: text.encode().hex(), lower),
    ("wlan.qos.tid", "WLAN", r"^TID = (\d+)$", int, int),
    ("ip.id", "IP", r"^Identification = (\d+)\(", int, lambda v: int(v, 0)),
]


def compare_length(label, header, sections, reference, failures):
    """The Length line is the frame's captured length."""
    expected = reference.get("frame.cap_len", [])
    if not expected or "Length" not in header:
        return 0
    if int(header["Length"]) != int(expected[0]):
        failures.append(f"{label}: Length {header['Length']}, tshark's captured length {expected[0]}")
    return 1


def roots_in_use(zvcli, data):
    """False while zvcli's file readers still give these frames a made-up Ethernet header."""
    result = subprocess.run([zvcli, "decode", str(data / "sll.pcap")], capture_output=True, text=True,
                            errors="replace")
    return any(line.startswith("SLL:") for line in result.stdout.splitlines())


if __name__ == "__main__":
    from pathlib import Path
    if len(sys.argv) == 3 and not roots_in_use(sys.argv[1], Path(sys.argv[2])):
        print("SKIPPED: zvcli does not yet read Linux cooked frames with the SLL root (file readers' medium table)")
        sys.exit(SKIPPED)
    run(CAPTURES, SECTION_PREFIXES, CHECKS, extra_fields=("frame.cap_len",), compare_frame=compare_length)
