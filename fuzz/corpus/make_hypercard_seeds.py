#!/usr/bin/env python3
"""Writes the seed files of the HyperCard fuzz targets: a small stack as a bare data fork, in a
MacBinary file and in a BinHex 4.0 text (with icon, cursor and sound resources), and a few coded
bitmaps. Run from this folder."""
import struct

def block(kind, ident, body):
    return struct.pack(">I4sI", 12 + len(body), kind, ident) + body

def at(fields, size):
    """A block body from (offset, bytes) pairs, offsets counted from the block start."""
    body = bytearray(max(size, max(o + len(b) for o, b in fields)) - 12)
    for o, b in fields:
        body[o - 12:o - 12 + len(b)] = b
    return bytes(body)

def part(ident, kind, name, style, flags_low=0, icon=0):
    p = struct.pack(">HHBBhhhhBBHHBBHHHH", 0, ident, kind, 0, 10, 20, 40, 120, flags_low, style,
                    30, icon, 0, 0, 0, 12, 0, 16) + name + b"\0\0" + b"on mouseUp\rbeep\rend mouseUp\0"
    if len(p) % 2:
        p += b"\0"
    return struct.pack(">H", len(p)) + p[2:]

def contents(ident, text, runs=()):
    if runs:
        style = struct.pack(">H", 0x8000 | (2 + 4 * len(runs))) + b"".join(struct.pack(">HH", *r) for r in runs)
        entry = style + text
    else:
        entry = b"\0" + text
    out = struct.pack(">hH", ident, len(entry)) + entry
    return out + (b"\0" if len(entry) % 2 else b"")

stak = block(b"STAK", 0, at([(108, b"\x02"), (440, struct.pack(">HH", 342, 512)),
                             (1536, b"on openStack\rput 1 into x\rend openStack\0")], 1600))
stbl = block(b"STBL", 0, at([(18, struct.pack(">H", 1)), (26, struct.pack(">HHHHHHHHHHHH", 1, 0, 0, 0, 0, 3, 0x100, 14, 0, 0, 0, 0))], 60))
ftbl = block(b"FTBL", 0, at([(18, struct.pack(">H", 1)), (24, struct.pack(">H", 3) + b"Geneva\0\0")], 40))
lst = block(b"LIST", 0, at([(28, struct.pack(">H", 5))], 40))
page = block(b"PAGE", 0, at([(24, struct.pack(">IBIBI", 2002, 0x10, 2001, 0, 0))], 48))
bg_parts = part(1, 2, b"bgfield", 7, 0x40)
bkgd = block(b"BKGD", 1000, at([(16, struct.pack(">I", 3000)), (36, struct.pack(">H", 1)),
                                (44, struct.pack(">H", 0)), (50, bg_parts + b"bg\0\0")], 0))
def card(ident, text):
    parts = part(1, 1, b"Go", 11, 0x80, 1002) + part(2, 2, b"f", 0)
    entries = contents(-2, text, [(0, 1), (3, 1)]) + contents(1, b"background text") + contents(-1, b"one\rtwo")
    return block(b"CARD", ident, at([(16, struct.pack(">I", 3000)), (20, b"\x20"), (36, struct.pack(">I", 1000)),
                                     (40, struct.pack(">H", 2)), (48, struct.pack(">H", 3)),
                                     (54, parts + entries + b"name\0on openCard\rend openCard\0")], 0))
bmap = block(b"BMAP", 3000, at([(32, struct.pack(">hhhh", 0, 0, 16, 64)), (40, struct.pack(">hhhh", 0, 0, 16, 64)),
                                (56, struct.pack(">I", 4)), (64, bytes([0xA8, 0x82, 0x00, 0x81, 0x88, 0x80]) + bytes(8) + bytes([0x8A, 0xC1]) + bytes(range(8)) + bytes([0x83, 0x3C, 0xA3, 0x84, 0x85, 0x86, 0xE1]))], 0))
fork = stak + ftbl + stbl + lst + page + bkgd + card(2001, b"abc\rdef") + card(2002, b"x") + bmap + block(b"XYZW", 0, b"") + block(b"TAIL", 0, b"")

def resources():
    icon = bytes([0xF0, 0x0F] * 64)
    cursor = bytes(range(64)) + struct.pack(">HH", 5, 9)
    snd = bytearray(42)
    struct.pack_into(">H", snd, 0, 1)
    struct.pack_into(">I", snd, 16, 20)
    struct.pack_into(">I", snd, 24, 16)
    struct.pack_into(">H", snd, 28, 11127)
    snd[41] = 72
    snd = bytes(snd) + bytes(range(128, 144))
    items = [(b"ICON", 2000, b"star", icon), (b"CURS", 128, b"hand", cursor), (b"snd ", 9, b"boing", snd), (b"XCMD", 4, b"", b"abc")]
    data = b""
    offsets = []
    for _, _, _, d in items:
        offsets.append(len(data))
        data += struct.pack(">I", len(d)) + d
    types = []
    for t, _, _, _ in items:
        if t not in types:
            types.append(t)
    refs = b""
    names = b""
    tlist = b""
    for t in types:
        n = 0
        for (tt, ident, name, _), off in zip(items, offsets):
            if tt != t:
                continue
            n += 1
            if name:
                refs += struct.pack(">HHI4x", ident, len(names), off)
                names += bytes([len(name)]) + name
            else:
                refs += struct.pack(">HHI4x", ident, 0xFFFF, off)
        tlist += struct.pack(">4sH2x", t, n - 1)
    head = bytearray(30)
    struct.pack_into(">H", head, 26, 30 + len(tlist) + len(refs))
    struct.pack_into(">H", head, 28, len(types) - 1)
    rmap = bytes(head) + tlist + refs + names
    top = bytearray(256)
    struct.pack_into(">I", top, 0, 256)
    struct.pack_into(">I", top, 8, len(data))
    return bytes(top) + data + rmap

rsrc = resources()
mac = bytearray(128)
mac[1] = 5
mac[2:7] = b"Stack"
mac[65:73] = b"STAKWILD"
struct.pack_into(">II", mac, 83, len(fork), len(rsrc))
padded = fork + bytes((-len(fork)) % 128)
macbinary = bytes(mac) + padded + rsrc

def binhex(name, data, res):
    plain = bytes([len(name)]) + name + b"\0STAKWILD\0\0" + struct.pack(">II", len(data), len(res)) + b"\0\0" + data + b"\0\0" + res + b"\0\0"
    out = bytearray()
    i = 0
    while i < len(plain):
        b = plain[i]
        run = 1
        while i + run < len(plain) and plain[i + run] == b and run < 255:
            run += 1
        if b == 0x90:
            out += b"\x90\x00"
            run = 1
        elif run >= 3:
            out += bytes([b, 0x90, run])
        else:
            out.append(b)
            run = 1
        i += run
    while len(out) % 3:
        out.append(0)
    alphabet = b"!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr"
    chars = bytearray()
    for j in range(0, len(out), 3):
        g = out[j] << 16 | out[j + 1] << 8 | out[j + 2]
        for shift in (18, 12, 6, 0):
            chars.append(alphabet[(g >> shift) & 63])
    lines = [bytes(chars[k:k + 64]) for k in range(0, len(chars), 64)]
    return b"(This file must be converted with BinHex 4.0)\r\n:" + b"\r\n".join(lines) + b":\r\n"

with open("hypercard_import_fuzz/plain.stak", "wb") as f:
    f.write(fork)
with open("hypercard_import_fuzz/macbinary.bin", "wb") as f:
    f.write(macbinary)
with open("hypercard_import_fuzz/binhex.hqx", "wb") as f:
    f.write(binhex(b"Stack", fork, rsrc))
# Bitmap seeds: width (12 bits), height (12 bits), a pattern-reset flag, then coded bytes.
seeds = {
    "rows.bmap": bytes([0x02, 0x00, 0x10, 0]) + bytes([0xA3, 0x81, 0x82, 0x85, 0x86, 0xA2, 0x84, 0x83, 0x3C, 0x84]),
    "modes.bmap": bytes([0x04, 0x00, 0x08, 1]) + bytes([0x88, 0x81, 0x40, 1, 2, 3, 4, 0x44, 5, 6, 7, 8, 0x8A, 0xC1]) + bytes(range(8)) + bytes([0x8C, 0xE1, 0x8E, 0x00, 0x00, 0x8F, 0x80]) + bytes(8),
    "overrun.bmap": bytes([0x00, 0x10, 0x02, 0]) + bytes([0xBF, 0x82, 0xBF, 0x84, 0xFF]),
    "bad.bmap": bytes([0x01, 0x00, 0x04, 0]) + bytes([0x82, 0x87, 0x93]),
}
for name, data in seeds.items():
    with open("hypercard_bitmap_fuzz/" + name, "wb") as f:
        f.write(data)
