#!/usr/bin/env python3
"""Draws the program's icon for each edition and writes it as a 32x32,
16-colour .ico: a monitor with a network plug hanging from it, the edition's
letter on the screen. Run from anywhere; writes res/<edition>/tarvex.ico.

    python3 res/tools/make_icons.py
"""
import os
import struct

# The 16 colours of the standard VGA palette, by index.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, DARK_RED, DARK_GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(8, 16)

SIZE = 32
CLEAR = None  # transparent: colour 0 with the mask bit set

# 5x7 letters for the screen
LETTERS = {
    "C": [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
}

EDITIONS = {
    # edition: (bezel, screen, letter, cable, plug, letter colour shadow)
    "corvale": dict(bezel=SILVER, shade=GREY, screen=NAVY, letter="C", ink=WHITE, cable=BLACK, plug=YELLOW),
    "spindar": dict(bezel=GREY, shade=BLACK, screen=DARK_GREEN, letter="S", ink=YELLOW, cable=DARK_RED, plug=RED),
}


def draw(e):
    img = [[CLEAR] * SIZE for _ in range(SIZE)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                img[y][x] = colour

    # monitor: bezel with a darker outline, screen inside
    rect(3, 1, 28, 20, BLACK)
    rect(4, 2, 27, 19, e["bezel"])
    rect(6, 4, 25, 16, e["shade"])
    rect(7, 5, 25, 16, e["screen"])
    rect(24, 18, 25, 18, GREEN)  # power light
    # stand
    rect(13, 21, 18, 22, e["shade"])
    rect(9, 23, 22, 24, BLACK)
    rect(10, 23, 21, 23, e["bezel"])
    # the edition's letter, doubled in width, on the screen
    for row, line in enumerate(LETTERS[e["letter"]]):
        for col, ch in enumerate(line):
            if ch == "#":
                rect(10 + 2 * col, 7 + row, 11 + 2 * col, 7 + row, e["ink"])
    # network cable from the back of the monitor down to a plug
    rect(27, 21, 28, 21, e["cable"])
    rect(28, 21, 28, 26, e["cable"])
    rect(26, 26, 30, 30, BLACK)
    rect(27, 27, 29, 29, e["plug"])
    rect(27, 31, 27, 31, BLACK)
    rect(29, 31, 29, 31, BLACK)
    return img


def ico(img):
    """One 32x32 4-bit image: directory, BITMAPINFOHEADER, palette, XOR rows
    and AND mask rows, both bottom-up."""
    xor_stride = SIZE // 2  # 4 bits a pixel, already a multiple of 4 bytes
    and_stride = 4
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):
        row = img[y]
        for x in range(0, SIZE, 2):
            hi = row[x] if row[x] is not None else 0
            lo = row[x + 1] if row[x + 1] is not None else 0
            xor.append(hi << 4 | lo)
        bits = 0
        for x in range(SIZE):
            bits = bits << 1 | (1 if row[x] is None else 0)
        mask += bits.to_bytes(4, "big")
    assert len(xor) == xor_stride * SIZE and len(mask) == and_stride * SIZE
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + image


def main():
    res = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for name, edition in EDITIONS.items():
        path = os.path.join(res, name, "tarvex.ico")
        with open(path, "wb") as f:
            f.write(ico(draw(edition)))
        print(path)


if __name__ == "__main__":
    main()
