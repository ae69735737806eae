"""What the decoder cross-checks against tshark share: decoding captures with
`zvcli decode`, grouping each frame's tree by the protocol whose top-level line opened a
section, asking `tshark -T fields` for the same frames, and comparing a table of checks.

A check is (tshark field, our section, pattern for a tree line, ours, theirs[, every]):
the first line of the section matching the pattern gives our value (`ours` of its first
group), tshark's value goes through `theirs`. With `every` set, the check compares every
occurrence tshark shows with as many of our sections of that name, counted from the last
(tshark names the outer service tag of stacked VLAN tags apart, as ieee8021ad).

A cross-check script calls run(); it exits 77 (skipped) when tshark is not installed or
zvcli has no decode command.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
AGGREGATOR = "\x1f"  # between occurrences of one field in tshark's output


def zvcli_decodes(zvcli):
    usage = subprocess.run([zvcli], capture_output=True, text=True)
    return re.search(r"^\s+decode ", usage.stdout + usage.stderr, re.MULTILINE) is not None


def sections_of(tree, section_prefixes):
    """The tree lines grouped by the protocol whose top-level line opened them, in order:
    a list of (protocol, top line, lines)."""
    sections, current = [], None
    for depth, text in tree:
        if depth == 0:
            name = next((name for prefix, name in section_prefixes if text.startswith(prefix)), None)
            current = (name, text, []) if name is not None else None
            if current is not None:
                sections.append(current)
        elif current is not None:
            current[2].append((depth, text))
    return sections


def decode_with_zvcli(zvcli, capture, section_prefixes):
    """Per frame: the header lines (addresses, protocol, summary) and the tree's sections."""
    result = subprocess.run([zvcli, "decode", str(capture)], capture_output=True, text=True, errors="replace")
    if result.returncode != 0:
        raise SystemExit(f"zvcli decode {capture} failed ({result.returncode}): {result.stderr}")
    packets = []
    for block in re.split(r"^=+ Packet \d+ =+\r?$", result.stdout, flags=re.MULTILINE)[1:]:
        header, tree = {}, []
        for line in block.splitlines():
            line = line.rstrip("\r")
            match = re.match(r"^(Source Address|Destination Address|Protocol|Summary|Length) *: (.*)$", line)
            if match and not tree:
                header[match.group(1)] = match.group(2)
            elif line == "":
                if tree:
                    break  # the hex dump follows the tree after a blank line
            else:
                depth = (len(line) - len(line.lstrip(" "))) // 3
                tree.append((depth, line.strip(" ")))
        packets.append((header, sections_of(tree, section_prefixes)))
    return packets


def decode_with_tshark(capture, fields, options=()):
    """Per frame: each field's occurrences as a list (empty when tshark shows none);
    `options` are tshark preferences ("udp.check_checksum:TRUE")."""
    command = ["tshark", "-r", str(capture)]
    for option in options:
        command += ["-o", option]
    command += ["-T", "fields", "-E", "separator=\t", "-E", "occurrence=a",
               "-E", f"aggregator={AGGREGATOR}"]
    for field in fields:
        command += ["-e", field]
    result = subprocess.run(command, capture_output=True, text=True, check=True)
    frames = []
    for line in result.stdout.splitlines():
        values = line.split("\t")
        frames.append({field: [v for v in value.split(AGGREGATOR) if v != ""] for field, value in zip(fields, values)})
    return frames


def lines_of(sections, name):
    return [lines for section, _, lines in sections if section == name]


def our_value(lines, pattern, ours):
    match = next((m for m in (re.search(pattern, text) for _, text in lines) if m), None)
    return ours(match.group(1)) if match else None


def compare_checks(label, sections, reference, checks, failures):
    """Compares every check whose field tshark shows and whose section we decoded; returns
    how many values were compared."""
    compared = 0
    for check in checks:
        field, section, pattern, ours, theirs = check[:5]
        every = len(check) > 5 and check[5]
        expected = reference.get(field, [])
        ours_sections = lines_of(sections, section)
        if not expected or not ours_sections:
            continue
        if every:
            actual = [our_value(lines, pattern, ours) for lines in ours_sections[-len(expected):]]
            wanted = [theirs(value) for value in expected]
        else:
            actual = our_value(ours_sections[0], pattern, ours)
            wanted = theirs(expected[0])
        compared += 1
        if actual != wanted:
            failures.append(f"{label}: {field}: ours {actual!r}, tshark {wanted!r}")
    return compared


def use_private_settings(directory):
    """zvcli keeps its settings and data here, away from the user's."""
    os.environ["ZELVORAN_REGISTRY"] = os.path.join(directory, "registry.reg")
    os.environ["XDG_CONFIG_HOME"] = directory
    os.environ["XDG_DATA_HOME"] = directory


def cross_check(zvcli, data, captures, section_prefixes, checks, extra_fields=(), compare_frame=None,
                tshark_options=()):
    """Decodes every capture both ways and compares them frame by frame; compare_frame
    (label, header, sections, reference, failures) -> count adds a script's own checks."""
    if shutil.which("tshark") is None:
        print("SKIPPED: tshark is not installed; the cross-check needs it as the reference decoder")
        return SKIPPED
    if not zvcli_decodes(zvcli):
        print(f"SKIPPED: {zvcli} has no decode command yet")
        return SKIPPED
    fields = [check[0] for check in checks] + list(extra_fields)
    failures, compared = [], 0
    for name in captures:
        ours = decode_with_zvcli(zvcli, data / name, section_prefixes)
        reference = decode_with_tshark(data / name, fields, tshark_options)
        if len(ours) != len(reference):
            failures.append(f"{name}: zvcli decoded {len(ours)} frames, tshark {len(reference)}")
            continue
        for number, ((header, sections), frame) in enumerate(zip(ours, reference)):
            label = f"{name} frame {number + 1}"
            compared += compare_checks(label, sections, frame, checks, failures)
            if compare_frame is not None:
                compared += compare_frame(label, header, sections, frame, failures)
    for failure in failures:
        print(failure)
    print(f"{compared} values compared, {len(failures)} differ")
    return 1 if failures or compared == 0 else 0


def run(captures, section_prefixes, checks, extra_fields=(), compare_frame=None, tshark_options=()):
    """The main of a cross-check script: arguments ZVCLI DATA_DIR."""
    from pathlib import Path
    zvcli, data = sys.argv[1], Path(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="zv-crosscheck-") as scratch:
        use_private_settings(scratch)
        status = cross_check(zvcli, data, captures, section_prefixes, checks, extra_fields, compare_frame,
                             tshark_options)
    sys.exit(status)
