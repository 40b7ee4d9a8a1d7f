#!/usr/bin/env python3
"""Writes the .ico fixtures of the resource compiler's tests. Every image
follows a pattern that test_rc_tables.cpp recomputes, so a fault in bit
unpacking, row order, palette order or mask shows as a wrong pixel.

    python3 tests/data/rc/make_icons.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def palette_colour(i):
    return (i * 16 + 1) & 0xFF, (255 - i * 8) & 0xFF, (i * 3) & 0xFF  # r, g, b


def colour_count(bpp):
    # 8-bit images use fewer colours than they could, as the header allows
    return {1: 2, 4: 16, 8: 200}[bpp]


def index_at(x, y, n):
    return (x * 3 + y * 5) % n


def masked(x, y):
    return (x + 2 * y) % 7 == 0


def true_colour(x, y):
    return (x * 8) & 0xFF, (y * 8) & 0xFF, (x ^ y) & 0xFF


def alpha_at(x, y):
    return (y * 8) & 0xFF


def image(size, bpp, alpha=False, with_mask=True):
    w = h = size
    rows = []
    for y in reversed(range(h)):  # bottom-up
        bits = bytearray()
        if bpp <= 8:
            n = colour_count(bpp)
            acc, nbits = 0, 0
            for x in range(w):
                acc = acc << bpp | index_at(x, y, n)
                nbits += bpp
                if nbits == 8:
                    bits.append(acc)
                    acc, nbits = 0, 0
            if nbits:
                bits.append(acc << (8 - nbits))
        else:
            for x in range(w):
                r, g, b = true_colour(x, y)
                bits += bytes((b, g, r))
                if bpp == 32:
                    bits.append(alpha_at(x, y) if alpha else 0)
        while len(bits) % 4:
            bits.append(0)
        rows.append(bytes(bits))
    mask_rows = []
    for y in reversed(range(h)):
        acc = 0
        for x in range(w):
            acc = acc << 1 | (1 if masked(x, y) else 0)
        stride = (w + 31) // 32 * 4
        mask_rows.append((acc << (stride * 8 - w)).to_bytes(stride, "big"))
    colours = colour_count(bpp) if bpp <= 8 else 0
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in (palette_colour(i) for i in range(colours)))
    pixels = b"".join(rows) + (b"".join(mask_rows) if with_mask else b"")
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, bpp, 0, len(pixels), 0, 0, colours, 0)
    return header + palette + pixels, w, h, bpp, colours


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for data, w, h, bpp, colours in images:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, colours % 256, 0, 1, bpp, len(data), offset)
        offset += len(data)
        blobs.append(data)
    return out + b"".join(blobs)


def main():
    files = {
        "icon1.ico": [image(32, 1)],
        "icon4.ico": [image(32, 4)],
        "icon8.ico": [image(32, 8)],
        "icon24.ico": [image(32, 24)],
        "icon32alpha.ico": [image(32, 32, alpha=True)],
        "icon32mask.ico": [image(32, 32, alpha=False)],
        # the compiler must take the deepest 32x32 image, here the third
        "multi.ico": [image(16, 8), image(32, 1), image(32, 8), image(48, 4)],
    }
    for name, images in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(ico(images))
    with open(os.path.join(HERE, "not_an_icon.ico"), "wb") as f:
        f.write(b"GIF89a this is not an icon\n")
    with open(os.path.join(HERE, "truncated.ico"), "wb") as f:
        f.write(ico([image(32, 4)])[:300])


if __name__ == "__main__":
    main()
