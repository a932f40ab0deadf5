#!/usr/bin/python3
"""Writes a PNG of a region of an X window dump (XWD, 24/32-bit TrueColor), such as the frame
buffer file that Xvfb keeps with -fbdir, and prints how many colours the region holds.

    xwd_to_png.py DUMP OUT.png [X Y WIDTH HEIGHT]
"""
import struct
import sys
import zlib


def read_dump(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, version = fields[0], fields[1]
    if version != 7:
        raise SystemExit(f"xwd_to_png: {path}: not an X window dump of version 7")
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    ncolors = fields[19]
    if bits_per_pixel != 32:
        raise SystemExit(f"xwd_to_png: {path}: {bits_per_pixel} bits per pixel, 32 expected")
    offset = header_size + 12 * ncolors
    return data[offset:], width, height, bytes_per_line, byte_order


def rgb_rows(pixels, width, bytes_per_line, byte_order, x, y, w, h):
    rows = []
    for row in range(y, y + h):
        start = row * bytes_per_line + 4 * x
        line = pixels[start:start + 4 * w]
        out = bytearray()
        for i in range(0, len(line), 4):
            a, b, c, d = line[i:i + 4]
            # Least significant byte first: blue, green, red, unused.
            out += bytes((c, b, a)) if byte_order == 0 else bytes((b, c, d))
        rows.append(bytes(out))
    return rows


def write_png(path, rows, w, h):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) not in (3, 7):
        raise SystemExit(__doc__)
    pixels, width, height, bytes_per_line, byte_order = read_dump(sys.argv[1])
    x, y, w, h = (0, 0, width, height) if len(sys.argv) == 3 else map(int, sys.argv[3:7])
    x, y = max(0, x), max(0, y)
    w, h = min(w, width - x), min(h, height - y)
    rows = rgb_rows(pixels, width, bytes_per_line, byte_order, x, y, w, h)
    write_png(sys.argv[2], rows, w, h)
    colours = {r[i:i + 3] for r in rows for i in range(0, len(r), 3)}
    print(len(colours))


if __name__ == "__main__":
    main()
