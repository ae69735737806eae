#!/usr/bin/python3
"""Cross-checks the DNS decoder's record data texts against tshark.

Decodes the DNS captures of tests/data/dns with `zvcli decode` and compares the "Desc"
text of every answer, authority and additional record, decoded by its type (A, AAAA, NS,
CNAME, PTR, MX, TXT, SOA, SRV; names inside the data follow compression pointers), with
what `tshark -T fields` reports for the same records, in message order.

Usage: dns_tshark_crosscheck.py ZVCLI DATA_DIR
Exits 77 (skipped) when tshark is not installed or zvcli has no decode command.
"""
import re

from tshark_crosscheck import lines_of, run

CAPTURES = ["dns_exchange.pcap", "dns_compressed.pcap", "dns_answers.pcap"]

SECTION_PREFIXES = [("DNS ", "DNS")]

# Record type -> the tshark fields whose occurrences, taken together in order, make up
# the data of each record of that type.
TYPE_FIELDS = {
    1: ["dns.a"],
    28: ["dns.aaaa"],
    2: ["dns.ns"],
    5: ["dns.cname"],
    12: ["dns.ptr.domain_name"],
    15: ["dns.mx.preference", "dns.mx.mail_exchange"],
    6: ["dns.soa.mname", "dns.soa.rname", "dns.soa.serial_number", "dns.soa.refresh_interval",
        "dns.soa.retry_interval", "dns.soa.expire_limit", "dns.soa.minimum_ttl"],
    33: ["dns.srv.priority", "dns.srv.weight", "dns.srv.port", "dns.srv.target"],
    16: ["dns.txt"],
}
EXTRA_FIELDS = sorted({field for fields in TYPE_FIELDS.values() for field in fields})


def our_records(lines):
    """(type, data text) of every record with a Desc line, in order."""
    records, kind = [], None
    for _, text in lines:
        match = re.match(r"Type = \((0x[0-9a-f]{4})\)", text)
        if match:
            kind = int(match.group(1), 16)
        match = re.match(r"Desc = (.*)$", text)
        if match and kind is not None:
            records.append((kind, match.group(1)))
            kind = None
    return records


def theirs_by_type(reference):
    """Per type, tshark's data of each record as we write it."""
    result = {}
    for kind, fields in TYPE_FIELDS.items():
        columns = [reference.get(field, []) for field in fields]
        if kind == 16:
            result[kind] = ['"' + value + '"' for value in columns[0]]
            continue
        result[kind] = [" ".join(values) for values in zip(*columns)]
    return result


def compare_frame(label, header, sections, reference, failures):
    found = lines_of(sections, "DNS")
    if not found:
        return 0
    ours = {}
    for kind, text in our_records(found[0]):
        if kind in TYPE_FIELDS:
            # TXT strings are compared one by one, as tshark lists them.
            ours.setdefault(kind, []).extend(re.findall(r'"[^"]*"', text) if kind == 16 else [text])
    theirs = theirs_by_type(reference)
    compared = 0
    for kind in TYPE_FIELDS:
        if not ours.get(kind) and not theirs.get(kind):
            continue
        compared += 1
        if ours.get(kind, []) != theirs.get(kind, []):
            failures.append(f"{label}: type {kind}: ours {ours.get(kind, [])!r}, tshark {theirs.get(kind, [])!r}")
    return compared


if __name__ == "__main__":
    run(CAPTURES, SECTION_PREFIXES, [], EXTRA_FIELDS, compare_frame)
