#!/usr/bin/env python3
"""Draws the Horn Dash icon (a bull's head with horns on a bright background) as a 256x256
PNG. Standard library only; run it again after changing a shape:
    python3 assets/icons/make_icon.py assets/icons/horndash.png
"""
import math
import struct
import sys
import zlib

SIZE = 256
SAMPLES = 3  # per axis, for smooth edges


def ellipse(cx, cy, rx, ry, grow=0.0):
    rx, ry = rx + grow, ry + grow
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def horn(side, grow=0.0):
    # A crescent: inside one circle, outside a second one shifted toward the tip's inner side.
    s = -1 if side == "left" else 1
    ax, ay, ar = 128 + s * 58, 96, 62 + grow
    bx, by, br = 128 + s * 40, 76, 58 - grow

    def inside(x, y):
        if (x - ax) ** 2 + (y - ay) ** 2 > ar * ar:
            return False
        if (x - bx) ** 2 + (y - by) ** 2 < br * br:
            return False
        return y < 118 + grow and s * (x - 128) > 20 - grow

    return inside


def background(x, y):
    # A warm radial glow, brightest behind the head.
    d = math.hypot(x - 128, y - 120) / 180.0
    t = min(1.0, d)
    return (255, int(214 - 60 * t), int(70 - 50 * t))


OUTLINE = (60, 30, 20)
LAYERS = [  # topmost first
    ((255, 255, 255), ellipse(104, 130, 4, 4)),  # eye glints
    ((255, 255, 255), ellipse(160, 130, 4, 4)),
    ((20, 20, 20), ellipse(100, 134, 8, 9)),  # pupils
    ((20, 20, 20), ellipse(156, 134, 8, 9)),
    ((255, 255, 255), ellipse(98, 133, 15, 14)),  # eyes
    ((255, 255, 255), ellipse(158, 133, 15, 14)),
    (OUTLINE, ellipse(98, 133, 15, 14, 3)),
    (OUTLINE, ellipse(158, 133, 15, 14, 3)),
    ((90, 35, 35), ellipse(110, 196, 7, 10)),  # nostrils
    ((90, 35, 35), ellipse(146, 196, 7, 10)),
    ((240, 168, 150), ellipse(128, 192, 48, 32)),  # muzzle
    (OUTLINE, ellipse(128, 192, 48, 32, 4)),
    ((150, 85, 45), ellipse(128, 132, 66, 56)),  # head, upper part
    ((150, 85, 45), ellipse(128, 168, 52, 52)),  # head, toward the muzzle
    ((230, 150, 140), ellipse(56, 122, 16, 7)),  # inner ears
    ((230, 150, 140), ellipse(200, 122, 16, 7)),
    (OUTLINE, ellipse(128, 132, 66, 56, 4)),
    (OUTLINE, ellipse(128, 168, 52, 52, 4)),
    ((150, 85, 45), ellipse(54, 122, 26, 13)),  # ears
    ((150, 85, 45), ellipse(202, 122, 26, 13)),
    (OUTLINE, ellipse(54, 122, 26, 13, 4)),
    (OUTLINE, ellipse(202, 122, 26, 13, 4)),
    ((252, 244, 220), horn("left")),
    ((252, 244, 220), horn("right")),
    (OUTLINE, horn("left", 4)),
    (OUTLINE, horn("right", 4)),
]


def colour_at(x, y):
    for colour, inside in LAYERS:
        if inside(x, y):
            return colour
    return background(x, y)


def render():
    rows = []
    n = SAMPLES * SAMPLES
    for py in range(SIZE):
        row = bytearray([0])  # filter type: none
        for px in range(SIZE):
            r = g = b = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    r, g, b = r + c[0], g + c[1], b + c[2]
            row += bytes((r // n, g // n, b // n))
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "horndash.png"
    with open(out, "wb") as f:
        f.write(png(render()))
