// The pictures and sounds of HyperCard files: the BMAP row coder of card and background
// pictures, icons and cursors of the resource fork, "snd " resources with 8-bit samples, and the
// pixels an image record shows.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/stack/hypercard/hypercard_bytes.h"
#include "engine/stack/hypercard/hypercard_records.h"

namespace {

// The most pixels a bitmap may have (2048 by 2048, above the largest card), and the most bytes its
// decoding buffer may take, spare rows included.
constexpr uint64_t kMaxBitmapPixels = uint64_t{2048} * 2048;
constexpr uint64_t kMaxBitmapBytes = 1u << 20;
// Rows beyond the last that take the overruns of one operation.
constexpr uint32_t kSpareRows = 64;

// The working set below is overwritten as bitmaps decode, so this copy stays constant for
// QdHcResetPatterns to restore from.
constexpr uint8_t kStartPatterns[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
// One set for every bitmap decoded, changed by opcode 0x83.
uint8_t gPatterns[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// Each bit XORed with the transformed bit to its left (bits 1), or each 2-bit group with the
// transformed group to its left (bits 2), carrying from byte to byte across the row.
void Delta(uint8_t *row, uint32_t count, int bits) {
  // The carry starts at zero for each row and is not cleared between bytes. With bits 1 the row 80
  // 00 becomes FF FF, since the one set bit flips every bit to its right. With bits 2, 80 becomes
  // AA.
  const uint32_t mask = bits == 1 ? 1u : 3u;
  uint32_t previous = 0;
  for (uint32_t k = 0; k < count; k++) {
    uint32_t out = 0;
    // The leftmost pixels sit in the high bits, so the shift counts down: 7 to 0 for single bits,
    // 6 to 0 for pairs.
    for (int shift = 8 - bits; shift >= 0; shift -= bits) {
      uint32_t value = ((row[k] >> shift) & mask) ^ previous;
      out |= value << shift;
      previous = value;
    }
    row[k] = static_cast<uint8_t>(out);
  }
}

// Decodes one bitmap. Each opcode either writes at pos_ or sets state that later opcodes use
// (repeat_, mode_, a pattern). The rows already written serve as input too, because several
// operations copy from or XOR with the rows above.
class Decoder {
 public:
  // The buffer is held by reference and must outlive the decoder, zeroed and already at its full
  // size. rowBytes must not be zero, as positions are divided by it; QdHcDecodeBitmap checks that
  // first.
  Decoder(const uint8_t *coded, size_t length, uint32_t rowBytes, uint32_t height,
          std::vector<uint8_t> &buffer)
      : in_{coded, length}, rowBytes_(rowBytes), height_(height), buffer_(buffer) {}

  void run();

 private:
  bool byte(uint8_t *r_value) {
    if (at_ >= in_.length) return false;
    *r_value = in_.bytes[at_++];
    return true;
  }
  // pos_ advances even when the byte falls outside the buffer and is dropped, so the loop in run
  // still reaches its end and transform can tell that the row is not there.
  void put(uint8_t value) {
    if (pos_ < buffer_.size()) buffer_[pos_] = value;
    pos_++;
  }
  // A row operation can carry pos_ past the buffer, and the rows it copies from may then lie
  // outside as well; those read as zero.
  uint8_t read(uint64_t offset) const { return offset < buffer_.size() ? buffer_[offset] : 0; }
  // Copies count bytes from the stream; false when the stream ended first.
  bool copy(uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
      uint8_t value = 0;
      if (!byte(&value)) return false;
      put(value);
    }
    return true;
  }
  void zeros(uint32_t count) {
    for (uint32_t i = 0; i < count; i++) put(0);
  }
  // A row operation: repeat rows written by fill, each given the row's start.
  template <typename Fill>
  void rows(Fill fill) {
    // The start is taken afresh for each row, so a repeated copy sees the rows this same operation
    // has just written. A count of 0 (opcode 0xA0) writes nothing, and the count then falls back
    // to 1.
    for (uint32_t r = 0; r < repeat_; r++) {
      uint64_t start = pos_;
      for (uint32_t k = 0; k < rowBytes_; k++) put(fill(start, k));
    }
    repeat_ = 1;
  }
  void transform();

  QdHcBytes in_;
  uint64_t at_ = 0;
  uint64_t pos_ = 0;
  uint32_t rowBytes_, height_;
  std::vector<uint8_t> &buffer_;
  uint32_t repeat_ = 1;
  // The starting mode matches no case in transform, so rows stay as stored until an opcode from
  // 0x88 to 0x8F picks another.
  uint8_t mode_ = 0x89;
  // The slot in gPatterns that the next pattern row uses, 0 to 7. It starts at 0 for each bitmap,
  // while the patterns themselves carry over.
  uint32_t pattern_ = 0;
};

// Undoes the current mode's coding on the row that ends at pos_, in place. The rows above are
// already in their final form, which the XORs with them rely on.
void Decoder::transform() {
  // A data operation may stop in the middle of a row, which is then not ready. It may also write
  // no bytes at all, and at position 0 the subtraction below would wrap.
  if (pos_ == 0 || pos_ % rowBytes_ != 0 || pos_ > buffer_.size()) return;
  uint64_t start = pos_ - rowBytes_;
  uint8_t *row = buffer_.data() + start;
  const bool first = start == 0;
  // Gives 0 where there is no such row: on the second row, two rows up does not exist, so mode
  // 0x8B leaves that row unchanged.
  auto above = [&](uint64_t rowsUp, uint32_t k) -> uint8_t {
    return start >= rowsUp * rowBytes_ ? buffer_[start - rowsUp * rowBytes_ + k] : 0;
  };
  switch (mode_) {
    case 0x88:
      // Working left to right makes this a running XOR over bytes already changed: 01 02 03 04
      // becomes 01 02 02 06.
      if (!first)
        for (uint32_t k = 2; k < rowBytes_; k++) row[k] ^= row[k - 2];
      break;
    case 0x8A:
      if (!first)
        for (uint32_t k = 0; k < rowBytes_; k++) row[k] ^= above(1, k);
      break;
    case 0x8B:
      if (!first)
        for (uint32_t k = 0; k < rowBytes_; k++) row[k] ^= above(2, k);
      break;
    case 0x8C:
      Delta(row, rowBytes_, 1);
      break;
    case 0x8D:
      // Delta has to come before the XOR with the row above. With 80 under FF it gives FF and then
      // 00; the other order would give 55.
      Delta(row, rowBytes_, 1);
      if (!first)
        for (uint32_t k = 0; k < rowBytes_; k++) row[k] ^= above(1, k);
      break;
    case 0x8E:
      Delta(row, rowBytes_, 2);
      if (!first)
        for (uint32_t k = 0; k < rowBytes_; k++) row[k] ^= above(2, k);
      break;
    case 0x8F:
      if (!first)
        for (uint32_t k = 1; k < rowBytes_; k++) row[k] ^= row[k - 1];
      break;
    default:
      break;
  }
}

// Stops when the rows are full, the stream ends or an opcode is unknown. It reports no failure:
// rows not reached keep the buffer's zeros.
void Decoder::run() {
  const uint64_t end = static_cast<uint64_t>(rowBytes_) * height_;
  while (pos_ < end) {
    uint64_t opcodeAt = at_;
    uint8_t op = 0;
    if (!byte(&op)) return;
    // One zero byte is passed over and the next byte taken as the opcode.
    if (op == 0 && !byte(&op)) return;
    bool data = false;
    if (op < 0x80) {
      // The low half counts zeros and the high half the stream bytes after them: 0x23 writes three
      // zeros, then copies two bytes.
      zeros(op & 0x0F);
      if (!copy(op >> 4)) return;
      data = true;
    } else if (op >= 0xC0 && op < 0xE0) {
      if (!copy((op & 0x1Fu) * 8)) return;
      data = true;
    } else if (op >= 0xE0) {
      zeros((op & 0x1Fu) * 16);
      data = true;
    } else if (op >= 0xA0) {
      // Opcodes from 0xC0 up were taken by the tests above, so this is 0xA0 to 0xBF: a count of 0
      // to 31 for the next row operation, with nothing written yet.
      repeat_ = op & 0x1F;
    } else if (op >= 0x88 && op <= 0x8F) {
      mode_ = op;
      repeat_ = 1;
    } else if (op == 0x87 || op >= 0x90) {
      QdHcLog("Unknown BMAP opcode %x at offset %d, line %d", op, static_cast<int>(opcodeAt),
              static_cast<int>(pos_ / rowBytes_));
      return;
    } else {
      // Only 0x80 to 0x86 get here. They write whole rows and leave data false, so the current
      // mode is not applied to them.
      switch (op) {
        case 0x80:
          repeat_ = 1;
          if (!copy(rowBytes_)) return;
          break;
        case 0x81:
          rows([](uint64_t, uint32_t) -> uint8_t { return 0x00; });
          break;
        case 0x82:
          rows([](uint64_t, uint32_t) -> uint8_t { return 0xFF; });
          break;
        case 0x83:
        case 0x84: {
          if (op == 0x83) {
            uint8_t value = 0;
            if (!byte(&value)) return;
            gPatterns[pattern_] = value;
          }
          // The slot advances with each row written. With a count of 3 and pattern_ at 6, the rows
          // use slots 6, 7 and 0, and pattern_ is left at 1. A byte read by 0x83 replaces only the
          // first of those slots.
          for (uint32_t r = 0; r < repeat_; r++) {
            for (uint32_t k = 0; k < rowBytes_; k++) put(gPatterns[pattern_]);
            pattern_ = (pattern_ + 1) % 8;
          }
          repeat_ = 1;
          break;
        }
        case 0x85:
          rows([this](uint64_t start, uint32_t k) {
            return start >= rowBytes_ ? read(start - rowBytes_ + k) : uint8_t{0};
          });
          break;
        case 0x86:
          // Copying from two rows up means that a repeat alternates the two rows above it.
          rows([this](uint64_t start, uint32_t k) {
            return start >= 2u * rowBytes_ ? read(start - 2u * rowBytes_ + k) : uint8_t{0};
          });
          break;
        default:
          break;
      }
    }
    if (data) transform();
  }
  if (pos_ > end)
    QdHcLog("Error: ran off end of image at offset %d line %d", static_cast<int>(at_),
            static_cast<int>(height_ == 0 ? 0 : height_ - 1));
}

// The rectangle stored as top, left, bottom, right at offset; false when it holds no bitmap.
bool ReadRect(const QdHcBytes &block, uint64_t offset, QdHcRect *r_rect) {
  if (!block.has(offset, 8)) return false;
  int32_t top = static_cast<int16_t>(block.u16(offset));
  // The left edge goes down to a multiple of 32 and the width up to one: left 10 and right 50 give
  // left 0 and width 64. Widen relies on these edges to move whole bytes. A width or height of
  // zero still returns true, so callers test for it.
  int32_t left = static_cast<int16_t>(block.u16(offset + 2)) & ~31;
  int32_t bottom = static_cast<int16_t>(block.u16(offset + 4));
  int32_t right = static_cast<int16_t>(block.u16(offset + 6));
  int32_t width = (right - left + 31) & ~31;
  if (bottom < top || width < 0) return false;
  r_rect->left = static_cast<int16_t>(left);
  r_rect->top = static_cast<int16_t>(top);
  r_rect->width = static_cast<uint16_t>(width);
  r_rect->height = static_cast<uint16_t>(bottom - top);
  return true;
}

// Places bits of rect into a zeroed bitmap of the larger rectangle into.
std::vector<uint8_t> Widen(const std::vector<uint8_t> &bits, const QdHcRect &rect,
                           const QdHcRect &into) {
  uint32_t fromRow = QdHcRowBytes(rect.width), toRow = QdHcRowBytes(into.width);
  std::vector<uint8_t> out(static_cast<size_t>(toRow) * into.height, 0);
  // into must contain rect, otherwise these unsigned differences wrap. QdHcImageRecordMakePixels
  // passes the union of the two rectangles.
  uint32_t down = static_cast<uint32_t>(rect.top - into.top);
  // The shift is in whole bytes, so the left edges must differ by a multiple of 8: 32 pixels make
  // 4 bytes.
  uint32_t in = static_cast<uint32_t>(rect.left - into.left) / 8;
  for (uint32_t y = 0; y < rect.height && y + down < into.height; y++)
    for (uint32_t x = 0; x < fromRow && x + in < toRow; x++) {
      size_t from = static_cast<size_t>(y) * fromRow + x;
      if (from < bits.size()) out[static_cast<size_t>(y + down) * toRow + x + in] = bits[from];
    }
  return out;
}

}  // namespace

// Rows are padded to 4 bytes: width 1 or 32 gives 4, width 33 gives 8 and width 0 gives 0.
uint32_t QdHcRowBytes(uint32_t width) {
  return ((width + 31) / 8) & ~3u;
}

// Patterns changed by one bitmap stay in force for the next, so the order of decoding matters
// until this is called.
void QdHcResetPatterns() {
  memcpy(gPatterns, kStartPatterns, sizeof gPatterns);
}

// False means only that the size was refused, with r_bits untouched. A stream that ends early or
// holds an unknown opcode still returns true, with the remaining rows zero.
bool QdHcDecodeBitmap(const uint8_t *coded, size_t length, uint32_t width, uint32_t height,
                      std::vector<uint8_t> *r_bits) {
  uint32_t rowBytes = QdHcRowBytes(width);
  uint64_t total = static_cast<uint64_t>(rowBytes) * (static_cast<uint64_t>(height) + kSpareRows);
  if (rowBytes == 0 || total > kMaxBitmapBytes ||
      static_cast<uint64_t>(width) * height > kMaxBitmapPixels)
    return false;
  std::vector<uint8_t> buffer(static_cast<size_t>(total), 0);
  Decoder(coded, length, rowBytes, height, buffer).run();
  // Cuts off the spare rows, and with them whatever ran past the last real row.
  buffer.resize(static_cast<size_t>(rowBytes) * height);
  *r_bits = std::move(buffer);
  return true;
}

bool QdHcParseBitmap(QdHyperCardImporter &importer, const uint8_t *bytes, size_t length,
                     QdHcImageRecord *r) {
  QdHcBytes block{bytes, length};
  r->id = block.u32(8);
  importer.raiseMaxId(r->id);
  // Before version 2 the header fields used here sit 4 bytes earlier. The mask's data comes first
  // and the image's follows maskLength bytes later; the mask is also decoded first, so patterns it
  // sets are seen by the image.
  const bool v1 = importer.version < 2;
  uint64_t maskLength = block.u32(v1 ? 52 : 56);
  uint64_t start = v1 ? 60 : 64;
  QdHcBytes data = block.sub(start, block.length);
  if (maskLength != 0 && ReadRect(block, v1 ? 28 : 32, &r->maskRect) && r->maskRect.width != 0 &&
      r->maskRect.height != 0 &&
      !QdHcDecodeBitmap(data.bytes, data.length, r->maskRect.width, r->maskRect.height,
                        &r->maskBits))
    r->maskBits.clear();
  if (ReadRect(block, v1 ? 36 : 40, &r->imageRect) && r->imageRect.width != 0 &&
      r->imageRect.height != 0) {
    QdHcBytes image = data.sub(maskLength, data.length);
    if (!QdHcDecodeBitmap(image.bytes, image.length, r->imageRect.width, r->imageRect.height,
                          &r->imageBits))
      r->imageBits.clear();
  }
  // A picture that can't be decoded does not fail the record; its bits are left empty, which
  // QdHcImageRecordMakePixels checks for the image.
  return true;
}

bool QdHcParseIcon(QdHyperCardImporter &importer, uint16_t id, const std::string &name,
                   const uint8_t *data, size_t length, QdHcImageRecord *r) {
  // An icon is 32 rows of 4 bytes. The test comes before the slot is taken, so a rejected icon
  // leaves no gap in the grid.
  if (length < 128) {
    QdHcLog("Error: icon id %d \"%s\" is too short", id, name.c_str());
    return false;
  }
  importer.raiseMaxId(id);
  r->id = id;
  r->name = name;
  uint32_t slot = importer.iconSlot++;
  // Icons are laid out 16 to a row: slot 17 lands at left 32, top 32. The top is capped to fit its
  // 16-bit field.
  r->imageRect.left = static_cast<int16_t>((slot % 16) * 32);
  r->imageRect.top = static_cast<int16_t>(std::min<uint32_t>(slot / 16 * 32, 32767));
  r->imageRect.width = r->imageRect.height = 32;
  r->imageBits.assign(data, data + 128);
  return true;
}

bool QdHcParseCursor(QdHyperCardImporter &importer, uint16_t id, const std::string &name,
                     const uint8_t *data, size_t length, QdHcImageRecord *r) {
  // 32 bytes of image, 32 of mask and 4 for the hot spot, whose vertical part comes first.
  if (length < 68) {
    QdHcLog("Error: cursor id %d \"%s\" is too short", id, name.c_str());
    return false;
  }
  importer.raiseMaxId(id);
  r->id = id;
  r->name = name;
  uint32_t slot = importer.cursorSlot++;
  r->imageRect.left = static_cast<int16_t>((slot % 32) * 16);
  r->imageRect.top = static_cast<int16_t>(std::min<uint32_t>(slot / 32 * 16, 32767));
  r->imageRect.width = r->imageRect.height = 16;
  r->maskRect = r->imageRect;
  r->imageBits.assign(64, 0);
  r->maskBits.assign(64, 0);
  for (int row = 0; row < 16; row++) {
    // The resource packs a row in 2 bytes, but QdHcRowBytes(16) is 4, so each row is spread out
    // and its last two bytes stay zero.
    memcpy(&r->imageBits[row * 4], data + row * 2, 2);
    memcpy(&r->maskBits[row * 4], data + 32 + row * 2, 2);
  }
  QdHcBytes bytes{data, length};
  r->yHot = bytes.u16(64);
  r->xHot = bytes.u16(66);
  return true;
}

bool QdHcParseSound(QdHyperCardImporter &importer, uint16_t id, const std::string &name,
                    const uint8_t *data, size_t length, QdHcSoundRecord *r) {
  QdHcBytes bytes{data, length};
  importer.raiseMaxId(id);
  r->id = id;
  r->name = name;
  uint64_t h, encodingAt, countAt, rateAt, noteAt;
  if (bytes.u16(0) == 1) {
    // The fixed offsets below equal those of the other branch for h = 20. h is still read here
    // because it places the samples.
    h = bytes.u32(16) & 0xFFFF;
    encodingAt = 40;
    countAt = 24;
    rateAt = 28;
    noteAt = 41;
  } else {
    h = bytes.u32(10) & 0xFFFF;
    encodingAt = h + 20;
    countAt = h + 4;
    rateAt = h + 8;
    noteAt = h + 21;
  }
  if (!bytes.has(encodingAt, 1) || bytes.u8(encodingAt) != 0) return false;
  int note = static_cast<int8_t>(bytes.u8(noteAt));
  // Note 60 keeps the stored rate, and each semitone above it lowers the rate by a twelfth of an
  // octave: 22050 at note 72 becomes 11025.
  double rate = std::trunc(bytes.u16(rateAt) / std::pow(1.05946309434, note - 60));
  if (!(rate >= 1 && rate <= 65535)) {
    QdHcLog("Error: sound id %d \"%s\" has no usable rate", id, name.c_str());
    return false;
  }
  r->sampleRate = static_cast<uint16_t>(rate);
  QdHcBytes samples = bytes.sub(h + 22, bytes.u32(countAt));
  // The count is taken from the samples actually obtained, not from the header field.
  r->sampleCount = static_cast<uint32_t>(samples.length);
  r->samples.resize(samples.length);
  // Unsigned samples centred on 128 become signed: 0, 128 and 255 turn into -128, 0 and 127.
  for (size_t i = 0; i < samples.length; i++)
    r->samples[i] = static_cast<int8_t>(samples.bytes[i] - 128);
  return true;
}

// Set image bits become opaque black, bits set only in the mask opaque white, and the rest
// transparent. Without a mask there is no white.
bool QdHcImageRecordMakePixels(const QdHcImageRecord &record, QdHcRect *r_rect,
                               std::vector<uint32_t> *r_pixels) {
  if (record.imageBits.empty()) return false;
  QdHcRect rect = record.imageRect;
  std::vector<uint8_t> image = record.imageBits, mask, white;
  if (!record.maskBits.empty()) {
    const QdHcRect &m = record.maskRect;
    int32_t left = std::min(rect.left, m.left), top = std::min(rect.top, m.top);
    int32_t right = std::max(rect.left + rect.width, m.left + m.width);
    int32_t bottom = std::max(rect.top + rect.height, m.top + m.height);
    // Two small rectangles far apart can have a huge union, so it is checked before anything is
    // allocated for it.
    if (right - left > 65535 || bottom - top > 65535 ||
        static_cast<uint64_t>(right - left) * static_cast<uint64_t>(bottom - top) >
            kMaxBitmapPixels)
      return false;
    QdHcRect u{static_cast<int16_t>(left), static_cast<int16_t>(top),
               static_cast<uint16_t>(right - left), static_cast<uint16_t>(bottom - top)};
    auto same = [&](const QdHcRect &a) {
      return a.left == u.left && a.top == u.top && a.width == u.width && a.height == u.height;
    };
    image = same(rect) ? record.imageBits : Widen(record.imageBits, rect, u);
    mask = same(m) ? record.maskBits : Widen(record.maskBits, m, u);
    rect = u;
    size_t count = std::min(image.size(), mask.size());
    white.assign(count, 0);
    for (size_t i = 0; i < count; i++) {
      // The mask must take in the image before white is derived from it. Image 1100 with mask 0110
      // gives mask 1110 and white 0010.
      mask[i] |= image[i];
      white[i] = mask[i] ^ image[i];
    }
  } else {
    mask = image;
  }
  // Taken after rect may have grown to the union, to match the rows that Widen produced.
  uint32_t rowBytes = QdHcRowBytes(rect.width);
  if (static_cast<uint64_t>(rect.width) * rect.height > kMaxBitmapPixels) return false;
  r_pixels->assign(static_cast<size_t>(rect.width) * rect.height, 0);
  auto bit = [&](const std::vector<uint8_t> &bits, uint32_t x, uint32_t y) {
    size_t at = static_cast<size_t>(y) * rowBytes + x / 8;
    // The leftmost pixel is the top bit: x = 10 tests 0x20 in the row's second byte.
    return at < bits.size() && (bits[at] & (0x80 >> (x % 8))) != 0;
  };
  for (uint32_t y = 0; y < rect.height; y++)
    for (uint32_t x = 0; x < rect.width; x++) {
      uint32_t pixel = 0;
      if (bit(image, x, y))
        pixel = 0xFF000000;
      else if (bit(white, x, y))
        pixel = 0xFFFFFFFF;
      if (!bit(mask, x, y)) pixel &= 0x00FFFFFF;
      (*r_pixels)[static_cast<size_t>(y) * rect.width + x] = pixel;
    }
  *r_rect = rect;
  return true;
}
