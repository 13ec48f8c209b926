#!/usr/bin/env python3
"""Writes the small image files the codec tests and the fuzz seeds read, into data/ beside this
script: each a few hundred bytes at most, made byte by byte so every field is visible here.
Run it again after changing a fixture; its outputs are committed."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "data")


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


# PNG ---------------------------------------------------------------------------------------
def chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body +
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def png(width, height, depth, colour, rows, extra=b"", before_idat=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + before_idat +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def phys(ppm, unit):
    return chunk(b"pHYs", struct.pack(">IIB", ppm, ppm, unit))


write("grey1.png", png(8, 1, 1, 0, [bytes([0b10100000])]))
write("palette_trns.png",
      png(3, 1, 8, 3, [bytes([0, 1, 2])],
          chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255])) +
          chunk(b"tRNS", bytes([0, 128, 255]))))
write("rgba.png", png(2, 1, 8, 6, [bytes([255, 0, 0, 255, 0, 0, 255, 128])]))
write("phys2835.png", png(1, 1, 8, 2, [bytes([1, 2, 3])], phys(2835, 1)))
write("phys_unit0.png", png(1, 1, 8, 2, [bytes([1, 2, 3])], phys(2835, 0)))
write("gamma0.png", png(1, 1, 8, 2, [bytes([200, 100, 50])], chunk(b"gAMA", struct.pack(">I", 0))))
write("rgb16_interlaced.png",
      b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 16, 2, 0, 0, 1)) +
      chunk(b"IDAT", zlib.compress(b"\0" + bytes([0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc]))) +
      chunk(b"IEND", b""))
whole = png(4, 4, 8, 2, [bytes(range(i * 12, i * 12 + 12)) for i in range(4)])
write("truncated.png", whole[:len(whole) - 20])
# 100,000 pixels a side declared in 60-odd bytes.
write("huge.png", b"\x89PNG\r\n\x1a\n" +
      chunk(b"IHDR", struct.pack(">IIBBBBB", 100000, 100000, 8, 2, 0, 0, 0)) +
      chunk(b"IDAT", zlib.compress(b"\0\0\0\0")))


# GIF ---------------------------------------------------------------------------------------
def lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    size, next_code = min_size + 1, end + 1
    table = {bytes([i]): i for i in range(clear)}
    bits, count, out = 0, 0, bytearray()

    def emit(code):
        nonlocal bits, count
        bits |= code << count
        count += size
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8

    emit(clear)
    prefix = b""
    for i in indices:
        candidate = prefix + bytes([i])
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        prefix = bytes([i])
    if prefix:
        emit(table[prefix])
    emit(end)
    if count:
        out.append(bits & 0xFF)
    data = bytearray([min_size])
    for start in range(0, len(out), 255):
        piece = out[start:start + 255]
        data += bytes([len(piece)]) + piece
    return bytes(data + b"\0")


def gif(width, height, palette, blocks):
    """blocks: (left, top, w, h, indices, disposal or None, transparent or None, delay)."""
    size_bits = max(1, (len(palette) - 1).bit_length()) - 1
    entries = 2 << size_bits
    table = b"".join(bytes(c) for c in palette) + b"\0\0\0" * (entries - len(palette))
    data = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | size_bits, 0, 0) + table
    for left, top, w, h, indices, disposal, transparent, delay in blocks:
        if disposal is not None:
            flags = (disposal << 2) | (1 if transparent is not None else 0)
            data += b"\x21\xf9\x04" + struct.pack("<BHB", flags, delay, transparent or 0) + b"\0"
        data += b"\x2c" + struct.pack("<HHHHB", left, top, w, h, 0)
        data += lzw(indices, max(2, size_bits + 1))
    return data + b"\x3b"


RGB = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
write("small_block.gif", gif(4, 4, RGB, [(1, 1, 2, 2, [0, 1, 2, 3], None, None, 0)]))
write("outside.gif", gif(4, 4, RGB, [(0, 0, 4, 4, [0] * 16, None, None, 0),
                                     (3, 3, 2, 2, [1] * 4, None, None, 0)]))
for disposal in (0, 1, 2):
    write("dispose%d.gif" % disposal,
          gif(2, 1, RGB, [(0, 0, 2, 1, [0, 0], disposal, None, 7),
                          (0, 0, 2, 1, [1, 3], 0, 3, 0)]))
write("interlaced.gif", gif(1, 1, RGB, [(0, 0, 1, 1, [2], None, None, 0)])
      .replace(b"\x2c\0\0\0\0\x01\0\x01\0\0", b"\x2c\0\0\0\0\x01\0\x01\0\x40"))
whole_gif = gif(8, 8, RGB, [(0, 0, 8, 8, list(range(4)) * 16, None, None, 0)])
write("truncated.gif", whole_gif[:30])
one = gif(65535, 65535, RGB, [(0, 0, 1, 1, [0], None, None, 0)])
block = one[one.index(b"\x2c"):-1]
write("huge_screen.gif", one[:one.index(b"\x2c")] + block * 1000 + b"\x3b")


# BMP ---------------------------------------------------------------------------------------
def bmp(width, height, bits, table, pixels, compression=0, reserved=(0, 0), gap=b"",
        header_size=40, masks=b""):
    dib = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression,
                      len(pixels), 2835, 2835, len(table) // 4, 0)
    dib += masks
    dib += b"\0" * (header_size - len(dib) if header_size > len(dib) else 0)
    offset = 14 + len(dib) + len(table) + len(gap)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), reserved[0], reserved[1], offset)
    return head + dib + table + gap + pixels


GREY = b"".join(bytes([v, v, v, 0]) for v in (0, 85, 170, 255))
write("gap.bmp", bmp(2, 1, 8, GREY, bytes([1, 3, 0, 0]), gap=b"\x02\x02\x02\x02"))
write("rgb555.bmp", bmp(2, 1, 16, b"", struct.pack("<HH", 0x7FFF, 0x001F)))
write("hotspot.bmp", bmp(1, 1, 24, b"", bytes([9, 8, 7, 0]), reserved=(5, 7)))
write("topdown24.bmp", bmp(1, -2, 24, b"", bytes([0, 0, 255, 0, 255, 0, 0, 0])))
write("rle8.bmp", bmp(4, 2, 8, GREY, bytes([3, 1, 0, 0, 0, 2, 1, 0, 0, 3, 2, 3, 1, 0, 0, 1]),
                      compression=1))
write("rle8_eol.bmp", bmp(2, 1, 8, GREY, bytes([2, 1, 0, 0]), compression=1))
write("rle4.bmp", bmp(4, 1, 4, GREY, bytes([3, 0x12, 0, 0, 0, 1]), compression=2))
write("alpha32.bmp", bmp(1, 1, 32, b"", struct.pack("<I", 0x80FF0000), compression=3,
                         header_size=56,
                         masks=struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)))
write("intmin.bmp", bmp(1, -2**31, 24, b"", b"\0\0\0\0"))


# Netpbm ------------------------------------------------------------------------------------
write("joined.pbm", b"P1\n4 1\n0110\n")
write("spaced.pbm", b"P1\n4 1\n0 1 1 0\n")
write("comment.pgm", b"P2\n1# a comment\n6 1\n255\n" + b" ".join(b"%d" % (i * 17) for i in range(16)) + b"\n")
write("wide.pgm", b"P5\n2 1\n1000\n" + struct.pack(">HH", 1000, 500))
write("raw.ppm", b"P6\n2 1\n255\n" + bytes([255, 0, 0, 0, 0, 255]))
write("raw.pbm", b"P4\n10 1\n" + bytes([0b10000000, 0b01000000]))


# XWD ---------------------------------------------------------------------------------------
def xwd(width, height, name=b"", bits=8, bytes_per_line=None, colours=(), data=b"",
        header_size=None, depth=8):
    line = bytes_per_line if bytes_per_line is not None else width * bits // 8
    words = [header_size if header_size is not None else 100 + len(name), 7, 2, depth, width,
             height, 0, 1, 8, 1, 8, bits, line, 3, 0, 0, 0, 8, len(colours), len(colours),
             width, height, 0, 0, 0]
    cmap = b"".join(struct.pack(">IHHHBB", i, r, g, b, 7, 0) for i, (r, g, b) in enumerate(colours))
    return struct.pack(">25I", *words) + name + cmap + data


write("named.xwd", xwd(2, 1, b"win\0", colours=[(0xFFFF, 0, 0), (0, 0, 0xFFFF)],
                       data=bytes([1, 5])))
write("header99.xwd", xwd(1, 1, header_size=99, data=b"\0"))
write("true32.xwd", xwd(1, 1, bits=32, depth=24, data=bytes([0x11, 0x22, 0x33, 0x44])))
write("over4g.xwd", xwd(10000, 10000, bits=32, bytes_per_line=500000, data=b"\0" * 16))


# XBM and XPM -------------------------------------------------------------------------------
write("centred.xbm", b"#define dot_width 10\n#define dot_height 2\n"
      b"#define other_x_hot 1\nstatic char dot_bits[] = { 0xff,\n"
      b"0x01, 0x02, 0x80, 0x00 };\n")
write("hot.xbm", b"#define dot_width 3\n#define dot_height 1\n#define dot_x_hot 2\n"
      b"#define dot_y_hot 0\nstatic unsigned char dot_bits[] = {\n0x05 };\n")
write("cm.xpm", b"/* XPM */\nstatic char *cm[] = {\n\"3 1 3 1\",\n"
      b"\"a m white c red\",\n\"b c red m white\",\n\"  s none c None\",\n\"ab?\"\n};\n")
write("define.xpm", b"#define pic_format 1\n#define pic_width 2\n#define pic_height 1\n"
      b"#define pic_ncolors 2\n#define pic_chars_per_pixel 1\n"
      b"static char *pic_colors[] = {\n\"x\", \"#00FF00\",\n\"o\", \"black\"\n};\n"
      b"static char *pic_pixels[] = {\n\"xo\"\n};\n")


# ICC --------------------------------------------------------------------------------------
def s15(value):
    return struct.pack(">i", int(round(value * 65536)))


def xyz_tag(x, y, z):
    return b"XYZ \0\0\0\0" + s15(x) + s15(y) + s15(z)


def linear_rgb_profile():
    """A matrix/curve RGB profile with sRGB's primaries and linear curves: mid grey in it is
    much lighter in sRGB, so a test can see whether the profile was applied."""
    curve = b"curv\0\0\0\0" + struct.pack(">IH", 1, 0x0100) + b"\0\0"
    desc = b"desc\0\0\0\0" + struct.pack(">I", 7) + b"linear\0" + b"\0" * 4 + b"\0" * 4 + \
        b"\0" * 71
    tags = [(b"desc", desc), (b"wtpt", xyz_tag(0.9642, 1.0, 0.8249)),
            (b"rXYZ", xyz_tag(0.4361, 0.2225, 0.0139)),
            (b"gXYZ", xyz_tag(0.3851, 0.7169, 0.0971)),
            (b"bXYZ", xyz_tag(0.1431, 0.0606, 0.7141)),
            (b"rTRC", curve), (b"gTRC", curve), (b"bTRC", curve)]
    offset = 128 + 4 + 12 * len(tags)
    table, body = b"", b""
    for sig, data in tags:
        while len(data) % 4:
            data += b"\0"
        table += sig + struct.pack(">II", offset + len(body), len(data))
        body += data
    size = offset + len(body)
    header = struct.pack(">I", size) + b"lcms" + struct.pack(">I", 0x02100000) + b"mntrRGB XYZ "
    header += struct.pack(">6H", 2024, 1, 1, 0, 0, 0) + b"acsp" + b"APPL" + b"\0" * 4
    header += b"\0" * 8 + b"\0" * 8 + b"\0" * 4 + s15(0.9642) + s15(1.0) + s15(0.8249)
    header += b"\0" * (128 - len(header))
    return header + struct.pack(">I", len(tags)) + table + body


write("linear.icc", linear_rgb_profile())
