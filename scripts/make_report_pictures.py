#!/usr/bin/env python3
"""Writes the two 9x9 pictures of the HTML report's expandable packet rows:
engine/export/resources/minus.gif (row open) and plus.gif (row closed)."""
import pathlib
import struct

SIZE = 9
PALETTE = [(255, 255, 255), (128, 128, 128), (0, 0, 0), (255, 255, 255)]


def picture(plus):
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            border = x in (0, SIZE - 1) or y in (0, SIZE - 1)
            bar = y == SIZE // 2 and 2 <= x <= SIZE - 3
            stem = plus and x == SIZE // 2 and 2 <= y <= SIZE - 3
            pixels.append(1 if border else 2 if bar or stem else 0)
    return pixels


def lzw(pixels, min_code_size=2):
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    table = {(i,): i for i in range(clear)}
    next_code, width = end + 1, min_code_size + 1
    bits = bitcount = 0
    out = bytearray()

    def emit(code):
        nonlocal bits, bitcount
        bits |= code << bitcount
        bitcount += width
        while bitcount >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            bitcount -= 8

    emit(clear)
    run = (pixels[0],)
    for p in pixels[1:]:
        if run + (p,) in table:
            run += (p,)
            continue
        emit(table[run])
        if next_code < 4096:
            table[run + (p,)] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        run = (p,)
    emit(table[run])
    emit(end)
    if bitcount:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(pixels):
    data = lzw(pixels)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
    return (b"GIF89a" + struct.pack("<HHBBB", SIZE, SIZE, 0x81, 0, 0)
            + bytes(c for rgb in PALETTE for c in rgb)
            + b"," + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
            + bytes([2]) + blocks + b"\x00;")


here = pathlib.Path(__file__).resolve().parent.parent / "engine" / "resources"
(here / "minus.gif").write_bytes(gif(picture(False)))
(here / "plus.gif").write_bytes(gif(picture(True)))
