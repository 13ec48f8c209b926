// A writer of small HyperCard stack files for the import tests, the fuzz seeds and the
// benchmark: blocks of the data fork (version 2 unless asked), parts and contents, a resource
// fork, and the MacBinary and BinHex 4.0 envelopes around them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace hc {

using Bytes = std::vector<uint8_t>;

// Writes the low bytes of value with the highest first, so 0x1234 in 2 bytes gives 12 34. The
// buffer grows with zeros when needed and is never cut, so the same call can append, leave a gap
// or patch a finished file. bytes must be 1 to 4, as a larger count would shift by 32 or more.
inline void PutAt(Bytes &out, size_t offset, uint32_t value, int bytes) {
  if (out.size() < offset + bytes) out.resize(offset + bytes, 0);
  for (int i = 0; i < bytes; i++) out[offset + i] = uint8_t(value >> (8 * (bytes - 1 - i)));
}
inline void Put(Bytes &out, uint32_t value, int bytes) {
  PutAt(out, out.size(), value, bytes);
}
// Without the terminator the length has to be stored elsewhere, as contents entries and resource
// names do.
inline void PutText(Bytes &out, const std::string &text, bool terminate = true) {
  out.insert(out.end(), text.begin(), text.end());
  if (terminate) out.push_back(0);
}
// Needs at least four characters. The casts to uint8_t keep letters above 0x7F, such as the FF FF
// of the special block, from spreading their sign bit over the others.
inline uint32_t Type(const char *letters) {
  return uint32_t(uint8_t(letters[0])) << 24 | uint8_t(letters[1]) << 16 |
         uint8_t(letters[2]) << 8 | uint8_t(letters[3]);
}

// A block: body bytes placed from offset 12 after the size, type and id.
inline Bytes Block(const char *type, uint32_t id, const Bytes &body) {
  Bytes out;
  // The size counts the 12 header bytes, so a block with no body says 12.
  Put(out, uint32_t(12 + body.size()), 4);
  Put(out, Type(type), 4);
  Put(out, id, 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
// A body whose bytes at the block offsets are given: at(offset) is body offset - 12.
struct Body {
  // Offsets count from the start of the block and must be at least 12, since at - 12 is unsigned
  // and would wrap. Fields may be set in any order, and gaps are zero.
  Bytes bytes;
  void u8(size_t at, uint8_t v) { PutAt(bytes, at - 12, v, 1); }
  void u16(size_t at, uint16_t v) { PutAt(bytes, at - 12, v, 2); }
  void u32(size_t at, uint32_t v) { PutAt(bytes, at - 12, v, 4); }
  void raw(size_t at, const Bytes &b) {
    // Grows the body only when needed, so bytes already set beyond the range are kept.
    if (bytes.size() < at - 12 + b.size()) bytes.resize(at - 12 + b.size(), 0);
    std::copy(b.begin(), b.end(), bytes.begin() + (at - 12));
  }
};

inline Bytes Stak(uint8_t version, uint16_t width, uint16_t height, const std::string &script = "",
                  size_t size = 0) {
  // The body ends at the last field written: without a size, script or padding the block is only
  // 109 bytes long. The height is stored before the width, the reverse of the parameter order.
  Body b;
  b.u8(108, version);
  // One value that is not zero is enough to write both, which lets a test store a width of 0
  // beside a height of 480.
  if (width != 0 || height != 0) {
    b.u16(440, height);
    b.u16(442, width);
  }
  if (!script.empty()) {
    Bytes text(script.begin(), script.end());
    text.push_back(0);
    b.raw(1536, text);
  }
  // Pads but never shortens. The first test keeps size - 12 from wrapping when size is left at 0.
  if (size > 12 && b.bytes.size() < size - 12) b.bytes.resize(size - 12, 0);
  return Block("STAK", 0, b.bytes);
}
inline Bytes Tail() {
  return Block("TAIL", 0, {});
}
inline Bytes List(uint16_t entrySize) {
  Body b;
  b.u16(28, entrySize);
  return Block("LIST", 0, b.bytes);
}
// A page of (card id, marked) entries of entrySize bytes.
inline Bytes Page(const std::vector<std::pair<uint32_t, bool>> &cards, uint16_t entrySize = 5) {
  Body b;
  size_t at = 24;
  for (auto [id, marked] : cards) {
    b.u32(at, id);
    b.u8(at + 4, marked ? 0x10 : 0);
    // entrySize must be at least 5, or an entry would overwrite the mark of the one before.
    // Anything larger leaves zero bytes between entries.
    at += entrySize;
  }
  // An entry with card id 0 closes the list.
  b.u32(at, 0);
  b.u8(at + 4, 0);
  return Block("PAGE", 0, b.bytes);
}

struct Part {
  uint16_t id = 1;
  uint8_t type = 1;  // 1 button, 2 field
  uint8_t flagsHigh = 0, flagsLow = 0, style = 0, alignment = 0;
  int16_t top = 10, left = 20, bottom = 29, right = 119;
  uint16_t titleWidth = 0, iconId = 0, fontId = 0, textSize = 12, textStyle = 0, lineHeight = 16;
  std::string name = "P", script;
};
inline Bytes PartBytes(const Part &p) {
  Bytes out;
  // Holds the place of the size, which is known only once the texts are in.
  Put(out, 0, 2);
  Put(out, p.id, 2);
  Put(out, p.type, 1);
  Put(out, p.flagsHigh, 1);
  for (int16_t v : {p.top, p.left, p.bottom, p.right}) Put(out, uint16_t(v), 2);
  Put(out, p.flagsLow, 1);
  Put(out, p.style, 1);
  Put(out, p.titleWidth, 2);
  Put(out, p.iconId, 2);
  Put(out, 0, 1);
  Put(out, p.alignment, 1);
  Put(out, p.fontId, 2);
  Put(out, p.textSize, 2);
  Put(out, p.textStyle, 2);
  Put(out, p.lineHeight, 2);
  PutText(out, p.name);
  // One extra zero byte stands between the name's terminator and the script.
  out.push_back(0);
  PutText(out, p.script);
  // The padding comes before the size is filled in, so the size includes it and leads straight to
  // the next part. The default part has 30 fixed bytes and 4 of text, 34 in all.
  if (out.size() % 2 != 0) out.push_back(0);
  PutAt(out, 0, uint16_t(out.size()), 2);
  return out;
}

struct Contents {
  int16_t partId = 1;  // negative: a card part
  std::string text;
  std::vector<std::pair<uint16_t, uint16_t>> runs;  // (start, style id)
};
inline Bytes ContentsBytes(const Contents &c) {
  Bytes entry;
  if (c.runs.empty()) {
    // Plain text starts with a zero byte. Styled text starts with a word whose high bit is set, so
    // the first byte alone tells the two forms apart.
    entry.push_back(0);
    PutText(entry, c.text, false);
  } else {
    // Counts its own two bytes and 4 for each run, so one run gives 6, stored as 0x8006.
    uint16_t styleSize = uint16_t(2 + c.runs.size() * 4);
    Put(entry, 0x8000 | styleSize, 2);
    for (auto [start, style] : c.runs) {
      Put(entry, start, 2);
      Put(entry, style, 2);
    }
    PutText(entry, c.text, false);
  }
  Bytes out;
  Put(out, uint16_t(c.partId), 2);
  // This size leaves out the padding below, unlike that of a part. The text "hell" makes an entry
  // of 5 bytes, and the next entry starts 6 bytes on.
  Put(out, uint16_t(entry.size()), 2);
  out.insert(out.end(), entry.begin(), entry.end());
  if (entry.size() % 2 != 0) out.push_back(0);
  return out;
}

struct Card {
  uint32_t id = 0, backgroundId = 0, bitmapId = 0;
  uint8_t flags = 0;
  std::vector<Part> parts;
  std::vector<Contents> contents;
  std::string name, script;
};
// A version-2 card (background false) or background block.
inline Bytes CardBlock(const Card &c, bool background = false) {
  Body b;
  b.u32(16, c.bitmapId);
  b.u8(20, c.flags);
  if (!background) b.u32(36, c.backgroundId);
  // A background has no background id, so its counts and its parts come 4 bytes earlier than on a
  // card.
  size_t countAt = background ? 36 : 40;
  b.u16(countAt, uint16_t(c.parts.size()));
  // The contents count lies 8 bytes after the part count in both kinds of block.
  b.u16(countAt + 8, uint16_t(c.contents.size()));
  size_t at = background ? 50 : 54;
  for (const Part &p : c.parts) {
    Bytes bytes = PartBytes(p);
    b.raw(at, bytes);
    at += bytes.size();
  }
  for (const Contents &entry : c.contents) {
    Bytes bytes = ContentsBytes(entry);
    b.raw(at, bytes);
    at += bytes.size();
  }
  // The name and script have no offset of their own. They are found only by walking past all parts
  // and contents, so a wrong size earlier in the block shifts them too.
  Bytes tail;
  PutText(tail, c.name);
  PutText(tail, c.script);
  b.raw(at, tail);
  return Block(background ? "BKGD" : "CARD", c.id, b.bytes);
}

// A style table of (id, font id, text style bits, size) entries, and a font table.
struct Style {
  uint16_t id, fontId, textStyle, size;
};
inline Bytes Stbl(const std::vector<Style> &styles) {
  Body b;
  b.u16(18, uint16_t(styles.size()));
  size_t at = 26;
  for (const Style &s : styles) {
    b.u16(at, s.id);
    b.u16(at + 10, s.fontId);
    b.u16(at + 12, s.textStyle);
    b.u16(at + 14, s.size);
    // Stretches the last entry to its full 24 bytes, which the size field at offset 14 alone would
    // not do.
    b.u16(at + 22, 0);
    at += 24;
  }
  return Block("STBL", 0, b.bytes);
}
inline Bytes Ftbl(const std::vector<std::pair<uint16_t, std::string>> &fonts) {
  Body b;
  b.u16(18, uint16_t(fonts.size()));
  size_t at = 24;
  for (const auto &[id, name] : fonts) {
    Bytes entry;
    Put(entry, id, 2);
    PutText(entry, name);
    // Entries differ in length and are padded to even: a six-letter name takes 2 + 7 bytes and one
    // more.
    if (entry.size() % 2 != 0) entry.push_back(0);
    b.raw(at, entry);
    at += entry.size();
  }
  return Block("FTBL", 0, b.bytes);
}

// A version-2 BMAP block: image rectangle (top, left, bottom, right), coded image data, and an
// optional mask with its rectangle and coded data.
inline Bytes Bmap(uint32_t id, const int16_t rect[4], const Bytes &coded,
                  const int16_t *maskRect = nullptr, const Bytes &maskCoded = {}) {
  Body b;
  // Without a mask its rectangle stays zero and its length is written as 0.
  if (maskRect != nullptr)
    for (int i = 0; i < 4; i++) b.u16(32 + 2 * i, uint16_t(maskRect[i]));
  for (int i = 0; i < 4; i++) b.u16(40 + 2 * i, uint16_t(rect[i]));
  b.u32(56, uint32_t(maskCoded.size()));
  // The mask data comes first, so the image data starts at 64 plus the mask length.
  Bytes data = maskCoded;
  data.insert(data.end(), coded.begin(), coded.end());
  b.raw(64, data);
  return Block("BMAP", id, b.bytes);
}

inline Bytes Join(const std::vector<Bytes> &parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Resource {
  const char *type;
  uint16_t id;
  std::string name;
  Bytes data;
};
// A resource fork: data from offset 256, then the map with one reference list per type, in
// the order the types first appear.
inline Bytes ResourceFork(const std::vector<Resource> &resources) {
  Bytes data;
  std::vector<uint32_t> offsets;
  for (const Resource &r : resources) {
    // An offset counts from the start of the data area and points at the 4-byte length before the
    // bytes.
    offsets.push_back(uint32_t(data.size()));
    Put(data, uint32_t(r.data.size()), 4);
    data.insert(data.end(), r.data.begin(), r.data.end());
  }
  std::vector<std::string> types;
  for (const Resource &r : resources)
    if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
  Bytes map(30, 0), refs, names;
  // Counts are stored less one, here and for each type below. An empty list of resources therefore
  // stores 0xFFFF.
  PutAt(map, 28, uint16_t(types.size() - 1), 2);
  for (const std::string &t : types) {
    uint16_t count = 0;
    // Going through the resources once per type groups the references: ICON, XCMD, ICON gives both
    // icons first and then the XCMD, while the data keeps the order given.
    for (size_t i = 0; i < resources.size(); i++) {
      if (t != resources[i].type) continue;
      count++;
      Put(refs, resources[i].id, 2);
      if (resources[i].name.empty()) {
        // 0xFFFF stands for no name, since 0 is the valid offset of the first name.
        Put(refs, 0xFFFF, 2);
      } else {
        Put(refs, uint16_t(names.size()), 2);
        // The length goes into one byte, so a name may have at most 255 characters.
        names.push_back(uint8_t(resources[i].name.size()));
        PutText(names, resources[i].name, false);
      }
      Put(refs, offsets[i], 4);
      Put(refs, 0, 4);
    }
    Put(map, Type(t.c_str()), 4);
    Put(map, uint16_t(count - 1), 2);
    Put(map, 0, 2);
  }
  // The names start after the type entries and the references, counted from the start of the map.
  // This must be set before the references are added, or they would be counted twice.
  PutAt(map, 26, uint16_t(map.size() + refs.size()), 2);
  map.insert(map.end(), refs.begin(), refs.end());
  map.insert(map.end(), names.begin(), names.end());
  Bytes fork(256, 0);
  PutAt(fork, 0, 256, 4);
  // The data starts at 256 and the map directly after it, so this length also tells where the map
  // begins.
  PutAt(fork, 8, uint32_t(data.size()), 4);
  fork.insert(fork.end(), data.begin(), data.end());
  fork.insert(fork.end(), map.begin(), map.end());
  return fork;
}

inline Bytes MacBinary(const std::string &name, const Bytes &dataFork, const Bytes &resources) {
  Bytes out(128, 0);
  // The name has room for 63 characters; a longer one would run into the file type at 65.
  out[1] = uint8_t(name.size());
  std::copy(name.begin(), name.end(), out.begin() + 2);
  PutAt(out, 65, Type("STAK"), 4);
  PutAt(out, 69, Type("WILD"), 4);
  // The header has the true length of the fork, not the padded one, so a reader has to round up
  // itself to find the resources.
  PutAt(out, 83, uint32_t(dataFork.size()), 4);
  PutAt(out, 87, uint32_t(resources.size()), 4);
  out.insert(out.end(), dataFork.begin(), dataFork.end());
  out.resize(128 + (dataFork.size() + 127) / 128 * 128, 0);
  out.insert(out.end(), resources.begin(), resources.end());
  return out;
}

// The BinHex 4.0 run-length coding of the bytes: runs of 3 or more as byte, 0x90, count, and a
// literal 0x90 as 0x90 0x00.
inline Bytes BinHexRuns(const Bytes &in) {
  Bytes out;
  for (size_t i = 0; i < in.size();) {
    size_t run = 1;
    while (i + run < in.size() && in[i + run] == in[i] && run < 255) run++;
    // Tested before the run length, because the marker is never written as a run: each 0x90 is
    // escaped by itself.
    if (in[i] == 0x90) {
      out.push_back(0x90);
      out.push_back(0x00);
      run = 1;
    } else if (run >= 3) {
      out.push_back(in[i]);
      out.push_back(0x90);
      // The count includes the first byte and fits one byte, as runs stop at 255. 300 zeros become
      // a run of 255 and one of 45.
      out.push_back(uint8_t(run));
    } else {
      out.push_back(in[i]);
      // Two equal bytes are written singly, as a run would take three. Moving on by one lets the
      // second be looked at again.
      run = 1;
    }
    i += run;
  }
  return out;
}

inline std::string BinHex(const std::string &name, const Bytes &dataFork, const Bytes &resources,
                          size_t lineLength = 64) {
  Bytes plain;
  plain.push_back(uint8_t(name.size()));
  PutText(plain, name);
  Put(plain, Type("STAK"), 4);
  Put(plain, Type("WILD"), 4);
  Put(plain, 0, 2);
  Put(plain, uint32_t(dataFork.size()), 4);
  Put(plain, uint32_t(resources.size()), 4);
  // The two-byte check values after the header and after each fork are written as 0 and not
  // computed.
  Put(plain, 0, 2);
  plain.insert(plain.end(), dataFork.begin(), dataFork.end());
  Put(plain, 0, 2);
  plain.insert(plain.end(), resources.begin(), resources.end());
  Put(plain, 0, 2);
  // The coding covers the whole stream, so a run may cross from the header into a fork.
  Bytes coded = BinHexRuns(plain);
  while (coded.size() % 3 != 0) coded.push_back(0);
  static const char kAlphabet[] =
      "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
  std::string chars;
  for (size_t i = 0; i < coded.size(); i += 3) {
    // Three bytes become four characters of 6 bits, the highest bits first. The zero padding above
    // keeps the last group whole.
    uint32_t group = uint32_t(coded[i]) << 16 | coded[i + 1] << 8 | coded[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) chars.push_back(kAlphabet[(group >> shift) & 63]);
  }
  std::string text = "(This file must be converted with BinHex 4.0)\r\n:";
  // The opening colon already takes a column of the first line.
  size_t column = 1;
  for (char c : chars) {
    if (column == lineLength) {
      text += "\r\n";
      column = 0;
    }
    text.push_back(c);
    column++;
  }
  text += ":\r\n";
  return text;
}

}  // namespace hc
