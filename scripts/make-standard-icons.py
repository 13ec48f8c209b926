#!/usr/bin/env python3
"""Draws the engine's standard icons that imported HyperCard buttons map to (ids 304 to 808 of
the importer's icon table) as 32 x 32 PNG files into engine/controls/standard_icons/: a rounded
frame with the icon's number in a small block font, black on transparent; and the four 16 x 16
radio marks of the Macintosh look (off, off pressed, on, on pressed) into
engine/controls/radio_images/: a black ring round a white face, grey while pressed, with a black
dot when on. Run from the repository's root; the files are committed and the build embeds
them."""
import os
import struct
import zlib

IDS = [304, 319, 320, 321, 322, 324, 325, 328, 330, 331, 335, 336, 337, 338, 339, 341, 342, 343,
       344, 345, 346, 348, 349, 350, 351, 352, 353, 354, 356, 357, 358, 359, 360, 361, 362, 363,
       364, 365, 366, 367, 368, 369, 370, 371, 372, 373, 374, 375, 376, 377, 378, 379, 380, 383,
       384, 385, 386, 387, 388, 389, 390, 391, 392, 393, 394, 395, 396, 601, 602, 604, 605, 606,
       805, 806, 807, 808]

# Digits 3 wide and 5 high, a row per string.
DIGITS = {
    "0": ["###", "#.#", "#.#", "#.#", "###"], "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"], "3": ["###", "..#", ".##", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"], "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"], "7": ["###", "..#", ".#.", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"], "9": ["###", "#.#", "###", "..#", "###"],
}


def pixels(icon_id):
    size = 32
    on = [[False] * size for _ in range(size)]
    for i in range(3, 29):  # the frame, its corners cut
        on[2][i] = on[29][i] = on[i][2] = on[i][29] = True
    # A mark that differs from icon to icon: a band whose place follows the id.
    band = 6 + icon_id % 5
    for x in range(6, 26):
        on[band][x] = True
    text = str(icon_id)
    left = (size - (len(text) * 4 - 1) * 2) // 2
    for n, digit in enumerate(text):
        for row, line in enumerate(DIGITS[digit]):
            for column, mark in enumerate(line):
                if mark == "#":
                    for dy in range(2):
                        for dx in range(2):
                            on[14 + row * 2 + dy][left + (n * 4 + column) * 2 + dx] = True
    return on


RADIO_NAMES = ["radio_off", "radio_off_pressed", "radio_on", "radio_on_pressed"]
BLACK, WHITE, GREY, CLEAR = (0, 0, 0, 255), (255, 255, 255, 255), (160, 160, 160, 255), (0, 0, 0, 0)


def radio(hilited, pressed):
    """A ring of radius 6.5 round the centre (7.5, 7.5), its face inside, a dot of radius 2.5."""
    rows = []
    for y in range(16):
        row = []
        for x in range(16):
            d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
            if d > 7:
                row.append(CLEAR)
            elif d > 6:
                row.append(BLACK)
            elif hilited and d <= 2.5:
                row.append(BLACK)
            else:
                row.append(GREY if pressed else WHITE)
        rows.append(row)
    return rows


def png(on):
    height, width = len(on), len(on[0])
    colour = lambda v: bytes(v) if isinstance(v, tuple) else (b"\0\0\0\xff" if v else b"\0\0\0\0")
    raw = b"".join(b"\0" + b"".join(colour(v) for v in row) for row in on)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    folder = "engine/controls/standard_icons"
    os.makedirs(folder, exist_ok=True)
    for icon_id in IDS:
        with open(os.path.join(folder, "%d.png" % icon_id), "wb") as f:
            f.write(png(pixels(icon_id)))
    folder = "engine/controls/radio_images"
    os.makedirs(folder, exist_ok=True)
    for index, name in enumerate(RADIO_NAMES):
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(png(radio(index >= 2, index % 2 == 1)))


if __name__ == "__main__":
    main()
