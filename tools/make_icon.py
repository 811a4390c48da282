#!/usr/bin/env python3
"""Draws the application icon: a folder in the accent blue with a 2 x 2 grid of panes on it.

usage: make_icon.py OUT.ico   (16, 24, 32, 48 and 256 pixel images, PNG-compressed)"""
import struct, sys, zlib

def draw(size):
    s = size / 32.0
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    def rect(x0, y0, x1, y1, color):
        for y in range(max(0, int(y0 * s)), min(size, int(round(y1 * s)))):
            for x in range(max(0, int(x0 * s)), min(size, int(round(x1 * s)))):
                px[y][x] = color
    tab, body, pane = (0, 90, 170, 255), (0, 120, 212, 255), (235, 243, 252, 255)
    rect(2, 4, 13, 8, tab)       # the folder's tab
    rect(2, 7, 30, 28, body)     # the folder
    for cx, cy in ((5, 11), (17, 11), (5, 19), (17, 19)):
        rect(cx, cy, cx + 10, cy + 6, pane)
    return px

def png(size):
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in draw(size))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

sizes = [16, 24, 32, 48, 256]
images = [png(n) for n in sizes]
out = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for n, data in zip(sizes, images):
    out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(sys.argv[1], "wb") as f:
    f.write(out + b"".join(images))
