#!/usr/bin/python3
"""Checks on a window's picture (a PNG as tools/screenshot/xwd_to_png.py writes it) that each
button given as X,Y,WIDTH,HEIGHT (pixels of the window's design) is drawn whole: the picture
holds the button and a margin under it, the button's four edges are drawn in one outline colour
that is not the window's background, and its face shows a caption.

    buttons_whole.py PICTURE.png X,Y,W,H [X,Y,W,H ...]
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    pos, width, height, idat = 8, 0, 0, b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = 3 * width + 1
    rows = [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]
    return width, height, lambda x, y: tuple(rows[y][3 * x:3 * x + 3])


def check(pixel, width, height, x, y, w, h):
    bottom, right = y + h - 1, x + w - 1
    if right >= width or bottom + 2 >= height:
        return f"cut: the picture is {width}x{height}, the button ends at {right},{bottom}"
    background = pixel(x + w // 2, bottom + 2)
    # The corners are rounded: the straight part of each edge is looked at.
    edges = ([pixel(i, y) for i in range(x + 4, right - 3)] +
             [pixel(i, bottom) for i in range(x + 4, right - 3)] +
             [pixel(x, j) for j in range(y + 4, bottom - 3)] +
             [pixel(right, j) for j in range(y + 4, bottom - 3)])
    outline = max(set(edges), key=edges.count)
    if outline == background or edges.count(outline) < 0.9 * len(edges):
        return f"no whole outline (background {background}, edges {sorted(set(edges))[:4]})"
    face = [sum(pixel(i, j)) / 3 for i in range(x + 2, right - 1) for j in range(y + 2, bottom - 1)]
    if min(face) > 128:
        return "no caption on its face"
    return None


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    width, height, pixel = read_png(sys.argv[1])
    failed = False
    for geometry in sys.argv[2:]:
        x, y, w, h = map(int, geometry.split(","))
        why = check(pixel, width, height, x, y, w, h)
        if why is not None:
            print(f"buttons_whole: button at {geometry}: {why}")
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
