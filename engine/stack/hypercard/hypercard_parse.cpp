// The parse of a HyperCard stack file: the envelope (a bare data fork, MacBinary or BinHex 4.0),
// the blocks of the data fork with their cards, backgrounds, parts and contents, the page list,
// and the resource fork with its icons, cursors and sounds.
#include <cstring>
#include <string>
#include <vector>

#include "engine/stack/hypercard/hypercard_bytes.h"
#include "engine/stack/hypercard/hypercard_records.h"

namespace {

// No block is taken larger than this; a larger size field marks a damaged file.
constexpr uint64_t kMaxBlockSize = 64u << 20;
// The failure result of run and readBlocks; 0 is success, and a caller gets the same 2 for an
// unreadable file as for one of another kind.
constexpr uint32_t kFailed = 2;

// Packs four letters in file order, so the result compares directly with a big-endian u32: "STAK"
// gives 0x5354414B. The uint8_t casts keep a char above 0x7F from sign-extending into the other
// bytes.
uint32_t Type(const char *letters) {
  return static_cast<uint32_t>(static_cast<uint8_t>(letters[0])) << 24 |
         static_cast<uint8_t>(letters[1]) << 16 | static_cast<uint8_t>(letters[2]) << 8 |
         static_cast<uint8_t>(letters[3]);
}

// The BinHex 4.0 alphabet, the character for each 6-bit value.
constexpr char kBinHexAlphabet[] =
    "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";

// Inverts the alphabet into a table on the first call. A character outside the alphabet counts as
// 0, the same as '!', so it still takes up six bits of its group.
int BinHexValue(uint8_t c) {
  static int8_t table[256];
  static bool made = false;
  if (!made) {
    memset(table, -1, sizeof table);
    for (int i = 0; i < 64; i++)
      table[static_cast<uint8_t>(kBinHexAlphabet[i])] = static_cast<int8_t>(i);
    made = true;
  }
  return table[c] < 0 ? 0 : table[c];
}

// Run-length expansion of the decoded BinHex bytes into out, never beyond limit bytes. The limit
// becomes the header's total once the header is complete.
class BinHexOutput {
 public:
  explicit BinHexOutput(std::vector<uint8_t> *out) : out_(out) {}
  // 0x90 is the repeat marker, and the byte after it is the total run length, counting the byte
  // already written: 41 90 05 yields five 41s, so the loop adds four. 90 00 stands for a literal
  // 0x90. marker_ carries the state between calls, as a marker and its count can fall in different
  // groups.
  void put(uint8_t byte) {
    if (marker_) {
      marker_ = false;
      if (byte == 0) {
        emit(0x90);
      } else {
        for (int i = 1; i < byte && !full(); i++) emit(last_);
      }
      return;
    }
    if (byte == 0x90) {
      marker_ = true;
      return;
    }
    emit(byte);
  }
  bool full() const { return out_->size() >= limit_; }

 private:
  void emit(uint8_t byte) {
    last_ = byte;
    if (full()) return;
    out_->push_back(byte);
    // The size passes headerEnd once, so the limit is fixed a single time, when both fork lengths
    // have just become readable.
    if (out_->size() == headerEnd()) fixLimit();
  }
  // The header ends 22 bytes after the name, whose length is the first byte.
  size_t headerEnd() const { return out_->empty() ? 1 : static_cast<size_t>((*out_)[0]) + 22; }
  // Total is the header, the data fork, the resource fork and two checksum bytes after each fork.
  // With a 5-byte name, 100 data bytes and 50 resource bytes: 27 + 100 + 2 + 50 + 2 = 181. The sum
  // is made in 64 bits because two 32-bit lengths could overflow 32.
  void fixLimit() {
    QdHcBytes header{out_->data(), out_->size()};
    size_t n = (*out_)[0];
    uint64_t total =
        n + 22 + static_cast<uint64_t>(header.u32(n + 12)) + 2 + header.u32(n + 16) + 2;
    limit_ = total < kCap ? total : kCap;
  }
  // The lengths come from the file, so this bounds the memory a decoded file can take.
  static constexpr uint64_t kCap = 512u << 20;
  std::vector<uint8_t> *out_;
  // Room for the longest possible header, so that the header can always be completed before
  // fixLimit sets the real limit.
  uint64_t limit_ = 1 + 255 + 22;
  uint8_t last_ = 0;
  bool marker_ = false;
};

// Finds the two forks in the envelope, then walks the data fork's blocks and appends what they
// hold to the importer it was given. The resource fork is read last, when the tail block is met.
class Parser {
 public:
  Parser(QdHyperCardImporter &importer) : hc_(importer) {}
  uint32_t run(QdHcBytes file);

 private:
  uint32_t readBlocks(QdHcBytes fork);
  bool readStak(QdHcBytes block);
  void readStyles(QdHcBytes block);
  void readFonts(QdHcBytes block);
  bool readCard(QdHcBytes block, bool background);
  bool readPart(QdHcBytes part, QdHcPartRecord *r_part);
  void readContents(QdHcBytes block, uint64_t *x_offset, uint16_t count, uint32_t cardId,
                    QdHcCardRecord *card);
  void readResources(QdHcBytes fork);

  QdHyperCardImporter &hc_;
  // A view, not a copy: it points into the caller's file or into run's decoded buffer, so it is
  // valid only while run is active. It stays empty for a bare data fork.
  QdHcBytes resources_;
};

uint32_t Parser::run(QdHcBytes file) {
  // Must outlive the readBlocks call below, since both forks of a BinHex file are views into it.
  std::vector<uint8_t> decoded;
  QdHcBytes head = file.sub(0, 2048);
  if (head.length < 8) return kFailed;
  QdHcBytes dataFork;
  // A bare data fork starts with its STAK block, whose type follows the 4-byte size.
  if (head.u32(4) == Type("STAK")) {
    dataFork = file;
  } else if (head.length >= 128 && head.u8(0) == 0 && head.u8(74) == 0 && head.u8(82) == 0) {
    if (head.u32(65) != Type("STAK")) return kFailed;
    // Cutting the header at 65 stops an unterminated name from running into the file type stored
    // there. This name replaces the one taken from the path.
    hc_.fileName = head.sub(0, 65).cString(2);
    uint64_t dataLength = head.u32(83), resourceLength = head.u32(87);
    dataFork = file.sub(128, dataLength);
    // The resource fork starts after the 128-byte header and the data fork padded to a multiple of
    // 128. For 300 data bytes: (300 + 255) & ~127 = 512, which is 128 + 384.
    resources_ = file.sub(((dataLength + 255) & ~uint64_t{127}), resourceLength);
  } else {
    const char *found = static_cast<const char *>(memmem(head.bytes, head.length, "BinHex", 6));
    if (found == nullptr) return kFailed;
    size_t at = static_cast<size_t>(reinterpret_cast<const uint8_t *>(found) - file.bytes);
    // The opening colon may lie beyond the 2048 bytes searched for the banner, so this scans the
    // whole file; a 0 byte shows that it is not text.
    while (at < file.length && file.bytes[at] != ':') {
      if (file.bytes[at] == 0) return kFailed;
      at++;
    }
    if (at >= file.length) return kFailed;
    BinHexOutput out(&decoded);
    uint32_t group = 0;
    int held = 0;
    for (at++; at < file.length && file.bytes[at] != ':' && !out.full(); at++) {
      uint8_t c = file.bytes[at];
      if (c == '\r' || c == '\n') continue;
      group = group << 6 | static_cast<uint32_t>(BinHexValue(c));
      // Four 6-bit characters make three bytes. Bytes put after the output is full are dropped
      // there.
      if (++held == 4) {
        out.put(static_cast<uint8_t>(group >> 16));
        out.put(static_cast<uint8_t>(group >> 8));
        out.put(static_cast<uint8_t>(group));
        group = 0;
        held = 0;
      }
    }
    QdHcBytes header{decoded.data(), decoded.size()};
    uint64_t n = header.u8(0);
    // Offsets count from the length byte and shift with the name: for a 5-byte name the type is at
    // 7, the fork lengths at 17 and 21, and the data at 27.
    if (!header.has(0, n + 22) || header.u32(n + 2) != Type("STAK")) return kFailed;
    hc_.fileName = std::string(reinterpret_cast<const char *>(header.bytes + 1), n);
    uint64_t dataLength = header.u32(n + 12), resourceLength = header.u32(n + 16);
    dataFork = header.sub(n + 22, dataLength);
    // The extra 2 skips the checksum between the forks.
    resources_ = header.sub(n + 22 + dataLength + 2, resourceLength);
  }
  return readBlocks(dataFork);
}

// Walks the blocks by their size fields and succeeds only on reaching TAIL; anything after it is
// ignored. LIST, BKGD and CARD offsets depend on the version, so they rely on STAK having come
// first.
uint32_t Parser::readBlocks(QdHcBytes fork) {
  uint64_t offset = 0;
  while (fork.has(offset, 8)) {
    uint64_t size = fork.u32(offset);
    uint32_t type = fork.u32(offset + 4);
    // This type word has its size field overridden. It matches no name below, so it is logged as
    // unknown and stepped over.
    if (type == 0xFFFF5354u) size = 512;
    // A size counts its own 8-byte header. Refusing less also guarantees that offset advances, as
    // a size of 0 would loop forever.
    if (size < 8 || size > kMaxBlockSize || !fork.has(offset, size)) return kFailed;
    QdHcBytes block = fork.sub(offset, size);
    offset += size;
    if (type == Type("STAK")) {
      if (!readStak(block)) return kFailed;
    } else if (type == Type("STBL")) {
      readStyles(block);
    } else if (type == Type("FTBL")) {
      readFonts(block);
    } else if (type == Type("LIST")) {
      hc_.pageEntrySize = block.u16(hc_.version < 2 ? 24 : 28);
    } else if (type == Type("PAGE")) {
      // Copied rather than viewed, because readPages decodes the pages later, when the file bytes
      // may be gone.
      hc_.pages.emplace_back(block.bytes, block.bytes + block.length);
    } else if (type == Type("BKGD") || type == Type("CARD")) {
      if (!readCard(block, type == Type("BKGD"))) return kFailed;
    } else if (type == Type("BMAP")) {
      QdHcImageRecord bitmap;
      // A picture that is refused is left out without failing the import.
      if (QdHcParseBitmap(hc_, block.bytes, block.length, &bitmap))
        hc_.bitmaps.push_back(std::move(bitmap));
    } else if (type == Type("TAIL")) {
      readResources(resources_);
      return 0;
    } else if (type != Type("PRFT") && type != Type("PRNT") && type != Type("PRST") &&
               type != Type("MAST") && type != Type("FREE")) {
      QdHcLog("Error: unknown section type -> %x", type);
    }
  }
  // The header of the next block cannot be read: the data fork ended without its tail.
  return kFailed;
}

bool Parser::readStak(QdHcBytes block) {
  uint8_t version = block.u8(108);
  if (version > 2) return false;
  // A version byte of 0 is handled as version 1. The offsets chosen in the other readers hang on
  // this value.
  hc_.version = version == 0 ? 1 : version;
  uint16_t height = block.u16(440), width = block.u16(442);
  if (hc_.version >= 2 && height != 0 && width != 0) {
    hc_.cardWidth = width;
    hc_.cardHeight = height;
  } else {
    hc_.cardWidth = 512;
    hc_.cardHeight = 342;
  }
  if (block.has(1536, 1)) {
    // Called only to find the script's end; the conversion then works on the raw bytes.
    uint64_t end = 0;
    block.cString(1536, &end);
    hc_.stackScript = QdHcConvertScript(block.bytes + 1536, end - 1536);
  }
  return true;
}

void Parser::readStyles(QdHcBytes block) {
  uint16_t count = block.u16(18);
  // Entries are 24 bytes from offset 26, so entry 2 is at 74. The stored count is trusted only as
  // far as whole entries fit in the block.
  for (uint64_t i = 0; i < count && block.has(26 + i * 24, 24); i++) {
    uint64_t at = 26 + i * 24;
    QdHcStyleEntry entry;
    entry.id = block.u16(at);
    entry.fontId = static_cast<int16_t>(block.u16(at + 10));
    entry.textStyle = QdHcConvertTextStyle(block.u16(at + 12));
    entry.size = block.u16(at + 14);
    hc_.styles.push_back(entry);
  }
}

void Parser::readFonts(QdHcBytes block) {
  uint16_t count = block.u16(18);
  uint64_t at = 24;
  for (uint16_t i = 0; i < count && block.has(at, 3); i++) {
    QdHcFontEntry entry;
    entry.id = block.u16(at);
    entry.name = block.cString(at + 2);
    // An entry is the id, the name and its 0, padded to an even size: a 6-letter name takes 2 + 6
    // + 1 = 9, rounded to 10, and a 5-letter one exactly 8.
    at += (2 + entry.name.size() + 1 + 1) & ~uint64_t{1};
    hc_.fonts.push_back(std::move(entry));
  }
}

// Version 1 fields lie 4 bytes earlier than version 2 ones, and a background, having no background
// id, saves another 4. The parts start 14 bytes after the part count: 40 and 54 for a version 2
// card. Parts, contents, name and script follow one another, so each step needs the end of the one
// before.
bool Parser::readCard(QdHcBytes block, bool background) {
  const bool v1 = hc_.version < 2;
  QdHcCardRecord card;
  card.id = block.u32(8);
  hc_.raiseMaxId(card.id);
  card.bitmapId = block.u32(v1 ? 12 : 16);
  card.flags = block.u8(v1 ? 18 : 20);
  if (!background) card.backgroundId = block.u32(v1 ? 32 : 36);
  uint64_t countAt = background ? (v1 ? 32 : 36) : (v1 ? 36 : 40);
  if (!block.has(countAt, 2)) return false;
  card.partCount = block.u16(countAt);
  uint16_t contentsCount = block.u16(countAt + 8);
  uint64_t at = background ? (v1 ? 46 : 50) : (v1 ? 50 : 54);
  for (uint16_t i = 0; i < card.partCount; i++) {
    uint16_t size = block.u16(at);
    // Checked before the zero test, since a read past the end also gives 0 and must fail the
    // import instead of merely ending the parts.
    if (!block.has(at, 2)) return false;
    if (size == 0) {
      QdHcLog("Error: part %u of %s %u has size 0", i + 1, background ? "background" : "card",
              card.id);
      // A zero size would never advance. The contents are then read from this position, and
      // partCount keeps the file's count even though fewer parts are stored.
      break;
    }
    if (!block.has(at, size)) return false;
    QdHcBytes part = block.sub(at, size);
    uint8_t type = part.u8(4);
    if (type == 1 || type == 2) {
      QdHcPartRecord record;
      if (!readPart(part, &record)) return false;
      hc_.raiseMaxId(record.partId);
      card.parts.push_back(std::move(record));
    } else {
      QdHcLog(background ? "Error: bad object type %x" : "Error: Unknown object type %x", type);
    }
    at += size;
  }
  readContents(block, &at, contentsCount, background ? 0 : card.id, &card);
  uint64_t end = 0;
  card.name = block.cString(at, &end);
  // True only when the name's terminating 0 was found; without it there is no room for a script.
  if (end < block.length) {
    uint64_t scriptEnd = 0;
    block.cString(end + 1, &scriptEnd);
    card.script = QdHcConvertScript(block.bytes + end + 1, scriptEnd - end - 1);
  }
  (background ? hc_.backgrounds : hc_.cards).push_back(std::move(card));
  return true;
}

bool Parser::readPart(QdHcBytes part, QdHcPartRecord *r) {
  // 30 fixed bytes and at least one byte of name. Failing here fails the whole import through
  // readCard.
  if (!part.has(0, 31)) return false;
  r->partId = part.u16(2);
  r->type = part.u8(4);
  r->flags = static_cast<uint16_t>(part.u8(5) << 8 | part.u8(14));
  int16_t top = static_cast<int16_t>(part.u16(6)), left = static_cast<int16_t>(part.u16(8));
  int16_t bottom = static_cast<int16_t>(part.u16(10)), right = static_cast<int16_t>(part.u16(12));
  r->left = left;
  r->top = top;
  // The right and bottom edges are inclusive: left 10 and right 19 make a width of 10.
  r->width = static_cast<uint16_t>(right - left + 1);
  r->height = static_cast<uint16_t>(bottom - top + 1);
  r->style = part.u8(15);
  r->titleWidth = part.u16(16);
  r->iconId = part.u16(18);
  r->alignment = part.u8(21);
  r->fontId = part.u16(22);
  r->textSize = part.u16(24);
  r->hcStyle = part.u16(26);
  r->textStyle = QdHcConvertTextStyle(r->hcStyle);
  r->lineHeight = part.u16(28);
  uint64_t end = 0;
  r->name = part.cString(30, &end);
  // Skips the name's 0 and one more byte: a 3-letter name ends at 33, so the script starts at 35.
  uint64_t scriptAt = 32 + (end - 30);
  if (part.has(scriptAt, 1)) {
    uint64_t scriptEnd = 0;
    part.cString(scriptAt, &scriptEnd);
    r->script = QdHcConvertScript(part.bytes + scriptAt, scriptEnd - scriptAt);
  }
  return true;
}

// Reads up to count entries and moves x_offset past them, where readCard expects the name.
void Parser::readContents(QdHcBytes block, uint64_t *x_offset, uint16_t count, uint32_t cardId,
                          QdHcCardRecord *card) {
  uint64_t at = *x_offset;
  for (uint16_t i = 0; i < count && block.has(at, 2); i++) {
    QdHcContentsRecord record;
    int16_t partId = static_cast<int16_t>(block.u16(at));
    // A negative id marks a part of the card itself: 0xFFFD is -3, hence card part 3. Negating in
    // 32 bits keeps -32768 representable.
    record.cardPart = partId < 0;
    record.partId = static_cast<uint16_t>(partId < 0 ? -static_cast<int32_t>(partId) : partId);
    record.cardId = cardId;
    if (hc_.version < 2) {
      uint64_t end = 0;
      block.cString(at + 2, &end);
      if (end > at + 2) record.text = QdHcConvertText(block.bytes + at + 2, end - at - 2);
      at = end + 3;
    } else {
      uint16_t length = block.u16(at + 2);
      QdHcBytes entry = block.sub(at + 4, length);
      // A set top bit means style runs come before the text. The low 15 bits give their size in
      // bytes, including this word: 10 means four more words, or two pairs. Otherwise the first
      // byte is skipped and the rest is text.
      if ((entry.u8(0) & 0x80) != 0) {
        uint16_t styleSize = entry.u16(0) & 0x7FFF;
        if (styleSize >= 2 && styleSize <= entry.length) {
          for (uint64_t k = 0; k + 1 < styleSize / 2u; k++)
            record.styleRuns.push_back(entry.u16(2 + k * 2));
          // Drops a last value without a partner, so that readers can take the runs in pairs.
          record.styleRuns.resize(record.styleRuns.size() & ~size_t{1});
        }
        if (styleSize <= entry.length)
          record.text = QdHcConvertText(entry.bytes + styleSize, entry.length - styleSize);
      } else if (entry.length > 1) {
        record.text = QdHcConvertText(entry.bytes + 1, entry.length - 1);
      }
      // Steps by the stated length rounded up to even, plus the 4 bytes of id and length: 7 gives
      // 12. If the text was cut short, this lands beyond the block and ends the loop.
      at += ((static_cast<uint64_t>(length) + 1) & ~uint64_t{1}) + 4;
    }
    card->contents.push_back(std::move(record));
  }
  *x_offset = at;
}

void Parser::readResources(QdHcBytes fork) {
  if (fork.length == 0) return;
  hc_.iconSlot = 0;
  hc_.cursorSlot = 0;
  uint64_t dataOffset = fork.u32(0), dataLength = fork.u32(8);
  // The map is taken to start right where the data ends; sub clamps the generous count to what
  // remains.
  QdHcBytes map = fork.sub(dataOffset + dataLength, fork.length);
  if (!map.has(0, 30)) return;
  uint64_t nameList = map.u16(26);
  // The file stores the number of types less one, so 0xFFFF wraps to 0 and means none.
  uint64_t types = (map.u16(28) + 1u) & 0xFFFF;
  // The reference lists are read as one run after the 8-byte type entries, so this offset carries
  // on from type to type and is not reset. With three types it starts at 54.
  uint64_t reference = 30 + types * 8;
  for (uint64_t t = 0; t < types && map.has(30 + t * 8, 8); t++) {
    uint32_t type = map.u32(30 + t * 8);
    uint64_t count = map.u16(30 + t * 8 + 4) + 1u;
    for (uint64_t r = 0; r < count && map.has(reference, 12); r++, reference += 12) {
      uint16_t id = map.u16(reference);
      uint16_t nameOffset = map.u16(reference + 2);
      // The low three bytes are the offset within the data area; the top byte holds attributes.
      uint64_t offset = map.u32(reference + 4) & 0xFFFFFF;
      std::string name;
      if (nameOffset != 0xFFFF) {
        uint64_t at = nameList + nameOffset;
        uint8_t size = map.u8(at);
        QdHcBytes text = map.sub(at + 1, size);
        name.assign(reinterpret_cast<const char *>(text.bytes), text.length);
      }
      uint64_t start = dataOffset + offset;
      // Each resource's data is preceded by its own 4-byte length.
      uint64_t size = fork.u32(start);
      QdHcBytes data = fork.has(start, 4) ? fork.sub(start + 4, size) : QdHcBytes{};
      if (type == Type("ICON")) {
        QdHcImageRecord icon;
        if (QdHcParseIcon(hc_, id, name, data.bytes, data.length, &icon))
          hc_.icons.push_back(std::move(icon));
      } else if (type == Type("CURS")) {
        QdHcImageRecord cursor;
        if (QdHcParseCursor(hc_, id, name, data.bytes, data.length, &cursor))
          hc_.cursors.push_back(std::move(cursor));
      } else if (type == Type("snd ")) {
        QdHcSoundRecord sound;
        if (QdHcParseSound(hc_, id, name, data.bytes, data.length, &sound))
          hc_.sounds.push_back(std::move(sound));
      } else {
        char letters[5] = {static_cast<char>(type >> 24), static_cast<char>(type >> 16),
                           static_cast<char>(type >> 8), static_cast<char>(type), 0};
        QdHcLog("Not converting %4.4s id %5d \"%s\"", letters, id, name.c_str());
      }
    }
  }
}

}  // namespace

// Records are appended to what the importer already holds, so use a fresh importer for each file.
// The card order is not set here; that takes a later call to readPages.
uint32_t QdHyperCardImporter::parse(const uint8_t *bytes, size_t length) {
  Parser parser(*this);
  return parser.run(QdHcBytes{bytes, length});
}

void QdHyperCardImporter::readPages() {
  cardIds.clear();
  markedFlags.clear();
  if (pages.empty()) return;
  // With a size of 0 the loop below would never advance.
  if (pageEntrySize == 0) {
    QdHcLog("Error: page entries of size 0, no card order");
    return;
  }
  for (const std::vector<uint8_t> &page : pages) {
    QdHcBytes block{page.data(), page.size()};
    // Entries start at 24, and the 5 bytes needed are the card id and its flag byte.
    for (uint64_t at = 24; block.has(at, 5); at += pageEntrySize) {
      uint32_t id = block.u32(at);
      // An id of 0 ends this page only; the next page is still read.
      if (id == 0) break;
      cardIds.push_back(id);
      // Pushed together with the id, so both lists share the same index.
      markedFlags.push_back((block.u8(at + 4) & 0x10) != 0 ? 1 : 0);
    }
  }
}
