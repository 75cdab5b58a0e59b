#!/usr/bin/env python3
"""Draws the game's icon at the sizes a web manifest asks for (192 and 512 px) from the same
shapes as assets/icons/horndash.png, so no size is an upscaled copy. Standard library only.
    python3 make_web_icons.py ICON_SCRIPT OUT_FOLDER
"""
import importlib.util
import os
import sys

SIZES = (192, 512)
SAMPLES = 2  # per axis: the shapes are smooth enough at these sizes


def load(script):
    spec = importlib.util.spec_from_file_location("icon_shapes", script)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def render(shapes, size):
    scale = shapes.SIZE / size  # the shapes are drawn in SIZE units
    n = SAMPLES * SAMPLES
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            r = g = b = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = shapes.colour_at((px + (sx + 0.5) / SAMPLES) * scale,
                                         (py + (sy + 0.5) / SAMPLES) * scale)
                    r, g, b = r + c[0], g + c[1], b + c[2]
            row += bytes((r // n, g // n, b // n))
        rows.append(bytes(row))
    return b"".join(rows)


def main():
    script, out = sys.argv[1], sys.argv[2]
    shapes = load(script)
    drawn_at = shapes.SIZE
    for size in SIZES:
        pixels = render(shapes, size)
        shapes.SIZE = size  # png() writes SIZE into the header
        data = shapes.png(pixels)
        shapes.SIZE = drawn_at
        path = os.path.join(out, f"icon-{size}.png")
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
