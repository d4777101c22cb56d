#!/usr/bin/env python3
"""Draws the game's icon (a crate strapped onto a flatbed under a sky) into assets/icons/.

Pure Python (zlib + struct): icon-N.png for the usual launcher and favicon sizes, icon-maskable-N.png
(the picture within the central safe circle of a full-bleed square, for launchers that cut their
own shape) and favicon.ico (16, 32 and 48 px PNGs). The web page and the desktop package use these
same files.

  tools/make_icons.py [--out DIR]
"""
import argparse
import math
import os
import struct
import zlib

SIZES = (16, 32, 48, 64, 128, 180, 192, 256, 512)
MASKABLE_SIZES = (192, 512)
FAVICON_SIZES = (16, 32, 48)

# The game's colours: the page's slate, its sky, crate wood, strap and bed.
SLATE = (0x1D, 0x27, 0x33)
SKY_TOP = (0x7F, 0xBF, 0xF0)
SKY_LOW = (0xC4, 0xE2, 0xF8)
WOOD = (0xD9, 0x8A, 0x3D)
WOOD_DARK = (0x9C, 0x5B, 0x22)
STRAP = (0xF4, 0xC8, 0x1E)
BUCKLE = (0x3A, 0x44, 0x50)
BED = (0x4A, 0x55, 0x63)
TYRE = (0x22, 0x26, 0x2B)
HUB = (0xB8, 0xC2, 0xCC)


def rounded_box(x, y, x0, y0, x1, y1, r):
    """Signed distance (negative inside) from (x, y) to a rounded rectangle."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def scene(x, y, maskable):
    """Colour and coverage of the icon at (x, y) in 0..1 units (y down): None outside."""
    if maskable:
        # Full bleed; the picture shrinks into the central 80 % circle every launcher keeps.
        x, y = (x - 0.5) / 0.78 + 0.5, (y - 0.5) / 0.78 + 0.5
    elif rounded_box(x, y, 0.0, 0.0, 1.0, 1.0, 0.2) > 0:
        return None
    t = min(max(y, 0.0), 1.0)
    colour = tuple(a + (b - a) * t for a, b in zip(SKY_TOP, SKY_LOW))
    layers = [
        (rounded_box(x, y, -1.0, 0.80, 2.0, 2.0, 0.0), SLATE),                  # road
        (rounded_box(x, y, 0.10, 0.64, 0.90, 0.74, 0.03), BED),                  # flatbed
        (circle(x, y, 0.27, 0.77, 0.09), TYRE), (circle(x, y, 0.27, 0.77, 0.035), HUB),
        (circle(x, y, 0.73, 0.77, 0.09), TYRE), (circle(x, y, 0.73, 0.77, 0.035), HUB),
        (rounded_box(x, y, 0.22, 0.22, 0.78, 0.65, 0.03), WOOD_DARK),            # crate
        (rounded_box(x, y, 0.26, 0.26, 0.74, 0.61, 0.015), WOOD),
        (rounded_box(x, y, 0.26, 0.41, 0.74, 0.46, 0.0), WOOD_DARK),             # plank line
        (rounded_box(x, y, 0.44, 0.18, 0.56, 0.70, 0.02), STRAP),                # strap over it
        (rounded_box(x, y, 0.40, 0.47, 0.60, 0.60, 0.03), BUCKLE),               # buckle
        (rounded_box(x, y, 0.45, 0.51, 0.55, 0.56, 0.01), STRAP),
    ]
    for distance, fill in layers:
        if distance <= 0:
            colour = fill
    return colour


def render(size, maskable):
    """RGBA rows, 4x4 samples a pixel."""
    n = 4
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0
            for sy in range(n):
                for sx in range(n):
                    c = scene((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size, maskable)
                    if c is None:
                        continue
                    r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / (n * n))))
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    """An .ico holding PNG images: [(size, png bytes)]."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "assets", "icons"), help="folder to write (default assets/icons)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    made = {}
    for size in SIZES:
        made[size] = png(size, render(size, False))
        with open(os.path.join(args.out, f"icon-{size}.png"), "wb") as f:
            f.write(made[size])
    for size in MASKABLE_SIZES:
        with open(os.path.join(args.out, f"icon-maskable-{size}.png"), "wb") as f:
            f.write(png(size, render(size, True)))
    with open(os.path.join(args.out, "favicon.ico"), "wb") as f:
        f.write(ico([(size, made[size]) for size in FAVICON_SIZES]))
    print(f"icons written to {os.path.normpath(args.out)}")


if __name__ == "__main__":
    main()
