// The paragraph and block records of stack files at every version the engine reads and
// writes (thresholds 1300, 2000, 5500, 7000 and 8100). Every size and count the file gives is
// checked against the bytes left before it is used, and a paragraph always leaves loading with
// blocks that cover its text.
#include <string.h>

#include <algorithm>
#include <string>

#include "engine/text/block.h"
#include "engine/text/line.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_strings.h"

namespace {

constexpr uint8_t kTagParagraph = 12, kTagParagraphWithAttributes = 26;
constexpr uint8_t kTagBlock = 13, kTagExtendedBlock = 27;

bool Unicode(uint32_t version) {
  return version >= 7000;
}

// The text's native bytes, or false when some character has no native form.
bool NativeBytes(QdStringRef text, std::string *r_bytes) {
  if (!QdStringCanBeNative(text)) return false;
  char *bytes = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToNative(text, &bytes, &count)) return false;
  r_bytes->assign(bytes != nullptr ? bytes : "", count);
  QdMemoryDeallocate(bytes);
  return true;
}

// Puts a block offset in its stored width; the bytes it took.
size_t PutOffset(uint8_t *bytes, uint32_t value, uint32_t version) {
  if (version >= 8100) {
    QdWriteBigEndian(bytes, value);
    return 4;
  }
  QdWriteBigEndian(bytes, uint16_t(value > 0xFFFF ? 0xFFFF : value));
  return 2;
}

template <typename Fields>
bool ReadOffset(uint32_t *r_value, uint32_t version, Fields &in) {
  if (version >= 8100) return in.readUInt32(r_value);
  uint16_t value = 0;
  if (!in.readUInt16(&value)) return false;
  *r_value = value;
  return true;
}

// An interned string of the file's string form.
QdIoStatus ReadInterned(uint32_t version, bool mapped, QdFileHandle *stream,
                        QdStringRef *r_string) {
  QdAutoRef<QdStringRef> text;
  const QdIoStatus status = QdIoReadString(&text, Unicode(version), 2, mapped, stream);
  if (status != kQdIoStatusNormal) return status;
  if (!QdTextCopyInterned(text, r_string)) return kQdIoStatusError;
  return kQdIoStatusNormal;
}

// The UTF-8 text of a Unicode paragraph record as a new mutable string. ASCII goes from the
// record's bytes into the string without decoding, checked as it is copied, the string made at
// its length in one block; text known not to be ASCII is decoded at once.
QdIoStatus MakeStoredText(const uint8_t *bytes, uint32_t length, bool mayBeAscii,
                          QdStringRef *r_text) {
  QdStringRef text = nullptr;
  if (mayBeAscii &&
      !QdStringCreateMutableWithAsciiChars(reinterpret_cast<const char *>(bytes), length, &text))
    return kQdIoStatusError;
  if (text == nullptr) {
    QdStringRef decoded = nullptr;
    if (!QdStringCreateWithBytes(bytes, length, kQdStringEncodingUTF8, false, &decoded) ||
        !QdStringMutableCopyAndRelease(decoded, &text))
      return kQdIoStatusError;
  }
  *r_text = text;
  return kQdIoStatusNormal;
}

// The fields of paragraph and block records through a handle's primitives, a call each: the
// reader for handles that hold no view in memory.
class StreamFields {
 public:
  explicit StreamFields(QdFileHandle *stream) : stream_(stream) {}
  ~StreamFields() { QdMemoryDeallocate(text_); }
  StreamFields(const StreamFields &) = delete;
  StreamFields &operator=(const StreamFields &) = delete;
  bool readUInt8(uint8_t *r_value) { return QdIoReadUInt8(r_value, stream_) == kQdIoStatusNormal; }
  bool readUInt16(uint16_t *r_value) {
    return QdIoReadUInt16(r_value, stream_) == kQdIoStatusNormal;
  }
  bool readUInt32(uint32_t *r_value) {
    return QdIoReadUInt32(r_value, stream_) == kQdIoStatusNormal;
  }
  bool readCompactLength(uint32_t *r_length) {
    return QdIoReadCompactLength(r_length, stream_) == kQdIoStatusNormal;
  }
  bool readColor(QdColor *r_color) { return QdIoReadColor(r_color, stream_) == kQdIoStatusNormal; }
  // Takes the next byte when it is one of the two tags; anything else stays unread.
  bool takeTag(uint8_t one, uint8_t other, uint8_t *r_tag) {
    uint8_t tag = 0;
    if (QdIoReadUInt8(&tag, stream_) != kQdIoStatusNormal) return false;
    if (tag != one && tag != other) {
      QdOsSeekRelative(stream_, -1);
      return false;
    }
    *r_tag = tag;
    return true;
  }
  // The UTF-8 bytes of a Unicode paragraph record's text, copied out of the handle into a
  // buffer the reader keeps until it goes.
  QdIoStatus readText(const uint8_t **r_bytes, uint32_t *r_length) {
    uint32_t length = 0;
    QdIoStatus status = QdIoReadCompactLength(&length, stream_);
    if (status != kQdIoStatusNormal) return status;
    void *copy = nullptr;
    if (length > QdOsGetRemaining(stream_) || !QdMemoryAllocate(length, &copy))
      return kQdIoStatusError;
    QdMemoryDeallocate(text_);
    text_ = static_cast<uint8_t *>(copy);
    status = QdIoReadBytes(copy, length, stream_);
    *r_bytes = text_;
    *r_length = length;
    return status;
  }
  // No bytes can be looked at before they are read.
  const uint8_t *peek(size_t) const { return nullptr; }
  void skip(size_t) {}
  uint64_t left() const { return QdOsGetRemaining(stream_); }
  uint64_t tell() const { return QdOsTell(stream_); }
  bool seekTo(uint64_t position) { return QdOsSeekSet(stream_, position); }
  // The rarer fields are read by the handle's own readers.
  template <typename Read>
  QdIoStatus throughStream(Read read) {
    return read(stream_);
  }

 private:
  QdFileHandle *stream_;
  uint8_t *text_ = nullptr;
};

// The same fields read in place from the handle's memory view, without a call per field. The
// handle moves past what was read when a field is left to its own readers and at the end.
class ViewFields {
 public:
  ViewFields(QdFileHandle *stream, const uint8_t *start)
      : stream_(stream),
        start_(start),
        synced_(start),
        walker_{start, start + stream->getRemainingInView()} {}
  ~ViewFields() { sync(); }
  ViewFields(const ViewFields &) = delete;
  ViewFields &operator=(const ViewFields &) = delete;

  bool readUInt8(uint8_t *r_value) { return walker_.readUInt8(r_value); }
  bool readUInt16(uint16_t *r_value) { return walker_.readUInt16(r_value); }
  bool readUInt32(uint32_t *r_value) { return walker_.readUInt32(r_value); }
  bool readCompactLength(uint32_t *r_length) { return walker_.readCompactLength(r_length); }
  bool readColor(QdColor *r_color) {
    QdColor color;
    if (walker_.left() < 6) return false;
    walker_.readUInt16(&color.red);
    walker_.readUInt16(&color.green);
    walker_.readUInt16(&color.blue);
    *r_color = color;
    return true;
  }
  bool takeTag(uint8_t one, uint8_t other, uint8_t *r_tag) {
    if (walker_.left() == 0 || (*walker_.next != one && *walker_.next != other)) return false;
    *r_tag = *walker_.next++;
    return true;
  }
  // The same bytes where they lie in the view.
  QdIoStatus readText(const uint8_t **r_bytes, uint32_t *r_length) {
    uint32_t length = 0;
    if (!walker_.readCompactLength(&length)) return kQdIoStatusError;
    const uint8_t *bytes = walker_.take(length);
    if (bytes == nullptr) return kQdIoStatusError;
    *r_bytes = bytes;
    *r_length = length;
    return kQdIoStatusNormal;
  }
  // The next bytes, when there are that many, without moving past them.
  const uint8_t *peek(size_t count) const {
    return walker_.left() >= count ? walker_.next : nullptr;
  }
  // Moves past bytes peek gave.
  void skip(size_t count) { walker_.next += count; }
  uint64_t left() const { return walker_.left(); }
  // Positions count from where the walk began.
  uint64_t tell() const { return uint64_t(walker_.next - start_); }
  bool seekTo(uint64_t position) {
    if (position > uint64_t(walker_.end - start_) || start_ + position < synced_) return false;
    walker_.next = start_ + position;
    return true;
  }
  template <typename Read>
  QdIoStatus throughStream(Read read) {
    sync();
    const QdIoStatus status = read(stream_);
    // The handle's readers moved it on through the same bytes; the walk goes on from there.
    const uint8_t *at = stream_->readView(0);
    if (at == nullptr || at < synced_ || at > walker_.end) {
      walker_.next = walker_.end = synced_;
      return kQdIoStatusError;
    }
    walker_.next = synced_ = at;
    return status;
  }

 private:
  void sync() {
    if (walker_.next > synced_) stream_->readView(uint64_t(walker_.next - synced_));
    synced_ = walker_.next;
  }

  QdFileHandle *stream_;
  const uint8_t *start_;
  const uint8_t *synced_;  // where the handle stands
  QdIoByteWalker walker_;
};

// Old formats' UTF-16 text, big-endian, a last odd byte standing for itself; converted a piece
// at a time on the stack.
void AppendBigEndianUnits(QdStringRef text, const uint8_t *bytes, uint32_t length) {
  constexpr uint32_t kPiece = 256;
  char16_t units[kPiece];
  uint32_t count = 0;
  for (uint32_t i = 0; i + 1 < length; i += 2) {
    units[count++] = char16_t(bytes[i] << 8 | bytes[i + 1]);
    if (count == kPiece) {
      QdStringAppendChars(text, units, count);
      count = 0;
    }
  }
  if (length % 2 != 0) units[count++] = char16_t(bytes[length - 1]);
  if (count > 0) QdStringAppendChars(text, units, count);
}

// Old formats' 8-bit text; the other platform's is mapped a piece at a time on the stack, since
// the record's bytes may serve more than one block.
void AppendNativeBytes(QdStringRef text, const char *bytes, uint32_t length, bool mapped) {
  if (!mapped) {
    QdStringAppendNativeChars(text, bytes, length);
    return;
  }
  constexpr uint32_t kPiece = 256;
  uint8_t piece[kPiece];
  for (uint32_t at = 0; at < length; at += kPiece) {
    const uint32_t count = std::min(kPiece, length - at);
    memcpy(piece, bytes + at, count);
    QdCharsetMapToNative(piece, count);
    QdStringAppendNativeChars(text, reinterpret_cast<const char *>(piece), count);
  }
}

// Gathers the small writes of one paragraph record (its tag, text, attributes and blocks) so
// that the stream takes them in a few large writes. Only writing is possible through it.
class RecordBuffer final : public QdFileHandle {
 public:
  explicit RecordBuffer(QdFileHandle *stream) : stream_(stream) {}
  QdOsStatus read(void *, uint64_t, uint64_t *r_read) override {
    *r_read = 0;
    return kQdOsStatusError;
  }
  QdOsStatus write(const void *bytes, uint64_t count) override {
    if (count == 0) return kQdOsStatusNormal;
    if (count > sizeof bytes_ - used_) {
      if (!flush()) return kQdOsStatusError;
      if (count > sizeof bytes_) return QdOsWrite(bytes, 1, count, stream_);
    }
    memcpy(bytes_ + used_, bytes, count);
    used_ += count;
    return kQdOsStatusNormal;
  }
  QdOsStatus writeAt(uint64_t, const void *, uint64_t) override { return kQdOsStatusError; }
  bool seekSet(uint64_t) override { return false; }
  bool seekRelative(int64_t) override { return false; }
  uint64_t tell() const override { return QdOsTell(stream_) + used_; }
  uint64_t size() const override { return tell(); }
  bool flush() override {
    const size_t count = used_;
    used_ = 0;
    return count == 0 || QdOsWrite(bytes_, 1, count, stream_) == kQdOsStatusNormal;
  }

 private:
  QdFileHandle *stream_;
  size_t used_ = 0;
  uint8_t bytes_[512];
};

// The flags a block with these flags stores.
inline uint32_t StoredBlockFlags(uint32_t flags, uint32_t version, bool nativeText,
                                 bool manySegments) {
  const uint32_t metadata = flags & kQdBlockFlagMetadata;
  flags &= ~uint32_t(kQdBlockFlagFlagged | kQdBlockFlagVisited | kQdBlockFlagLinkPressed |
                     kQdBlockFlagForeColorName | kQdBlockFlagBackColorName | kQdBlockFlagFontIndex |
                     kQdBlockFlagManySegments | kQdBlockFlagUnicode);
  if (!(version >= 5500 && metadata != 0)) flags &= ~uint32_t(kQdBlockFlagMetadata);
  if (version >= 7000 || !nativeText) flags |= kQdBlockFlagUnicode;
  if (version < 7000 && manySegments) flags |= kQdBlockFlagManySegments;
  if ((flags & (kQdBlockFlagUnicode | kQdBlockFontMask)) != 0) {
    // In the file a set bit 24, 25 or 26 means that part of the font is inherited.
    flags |= kQdBlockFlagFontIndex;
    flags ^= kQdBlockFontMask;
  }
  return flags;
}

// The font table index of a block that takes its whole font from the field: the one kept
// through the save when it is this field's, else looked up and kept.
inline uint16_t InheritedFontIndex(const QdParagraphOwner *field, QdInheritedFontIndex *fonts) {
  if (fonts != nullptr && fonts->owner == field) return fonts->index;
  QdNameRef name = nullptr;
  uint16_t size = 0, style = 0;
  field->getEffectiveFontAttributes(&name, &size, &style);
  const uint16_t index = field->findFontIndex(name, size, style);
  if (fonts != nullptr) *fonts = QdInheritedFontIndex{field, index};
  return index;
}

// The stored flags, then the font index when they call for one; the bytes put.
inline size_t PutFlagsAndIndex(uint8_t *bytes, uint32_t stored, uint16_t index) {
  QdWriteBigEndian(bytes, stored);
  if ((stored & kQdBlockFlagFontIndex) == 0) return 4;
  QdWriteBigEndian(bytes + 4, index);
  return 6;
}

// A block's range in the stored text's units; the bytes put.
inline size_t PutStoredRange(uint8_t *bytes, uint32_t version, uint32_t stored, int32_t start,
                             int32_t length) {
  const uint32_t scale = (stored & kQdBlockFlagUnicode) != 0 ? 2 : 1;
  const size_t used = PutOffset(bytes, uint32_t(start) * scale, version);
  return used + PutOffset(bytes + used, uint32_t(length) * scale, version);
}

}  // namespace

// The record pieces of blocks and paragraphs are inline: only the record code here calls them,
// for every block saved, and a call each cost about as much as the work.
inline uint32_t QdBlock::getStoredFlags(uint32_t version, bool nativeText,
                                        bool manySegments) const {
  return StoredBlockFlags(flags_, version, nativeText, manySegments);
}

uint32_t QdBlock::getExtendedRecordSize(uint32_t version) const {
  return getExtendedRecordSize(version, getStoredFlags(version, false, false));
}

uint32_t QdBlock::getExtendedRecordSize(uint32_t version, uint32_t stored) const {
  if ((flags_ & kQdBlockAttributeMask) == 0) return 0;
  uint32_t size = 4;
  if ((stored & kQdBlockFlagFontIndex) != 0) size += 2;
  if (hasFlag(kQdBlockFlagForeColor)) size += 6;
  if (hasFlag(kQdBlockFlagBackColor)) size += 6;
  if (hasFlag(kQdBlockFlagTextShift)) size += 2;
  if (hasFlag(kQdBlockFlagLinkText)) size += QdStringEstimateStoredSize(getLinkText(), version);
  if (hasFlag(kQdBlockFlagImageSource))
    size += QdStringEstimateStoredSize(getImageSource(), version);
  if (hasFlag(kQdBlockFlagMetadata)) size += QdStringEstimateStoredSize(getMetadata(), version);
  return size;
}

inline size_t QdBlock::putFlagsAndFont(uint8_t *bytes, uint32_t stored,
                                       QdInheritedFontIndex *fonts) const {
  uint16_t index = 0;
  if ((stored & kQdBlockFlagFontIndex) != 0 && paragraph_ != nullptr) {
    const QdParagraphOwner *field = paragraph_->getField();
    if (!hasFontAttributes()) {
      index = InheritedFontIndex(field, fonts);
    } else {
      QdNameRef name = nullptr;
      uint16_t size = 0, style = 0;
      getFontAttributes(&name, &size, &style);
      index = field->findFontIndex(name, size, style);
    }
  }
  return PutFlagsAndIndex(bytes, stored, index);
}

inline size_t QdBlock::putRange(uint8_t *bytes, uint32_t version, uint32_t stored) const {
  return PutStoredRange(bytes, version, stored, start_, length_);
}

inline size_t QdBlock::putPlainRecord(uint8_t *bytes, uint32_t version, bool nativeText,
                                      bool manySegments, QdInheritedFontIndex *fonts) const {
  if (hasFlag(kQdBlockFlagForeColor | kQdBlockFlagBackColor | kQdBlockFlagTextShift |
              kQdBlockFlagLinkText | kQdBlockFlagImageSource) ||
      (version >= 5500 && hasFlag(kQdBlockFlagMetadata)))
    return 0;
  const uint32_t stored = getStoredFlags(version, nativeText, manySegments);
  bytes[0] = kTagBlock;
  size_t used = 1 + putFlagsAndFont(bytes + 1, stored, fonts);
  return used + putRange(bytes + used, version, stored);
}

QdIoStatus QdBlock::save(QdFileHandle *stream, uint32_t version, bool nativeText, bool manySegments,
                         QdInheritedFontIndex *fonts) const {
  // Formats before 2000 hold a block's font in place (to 1300) and its background colour with
  // a name: nothing is saved in them, rather than records their readers would take for
  // something else.
  if (version < 2000) return kQdIoStatusError;
  uint8_t fields[kQdBlockPlainRecordBytes];
  if (const size_t used = putPlainRecord(fields, version, nativeText, manySegments, fonts))
    return QdIoWriteBytes(fields, 1, used, stream);
  const bool extended = version >= 5500 && hasFlag(kQdBlockFlagMetadata);
  const uint32_t stored = getStoredFlags(version, nativeText, manySegments);
  QdIoStatus status = kQdIoStatusNormal;
  size_t used = 0;
  if (extended) {
    // The size counts a font index as the stored flags have it.
    status = QdIoWriteUInt8(kTagExtendedBlock, stream);
    if (status == kQdIoStatusNormal)
      status = QdIoWriteCompactLength(getExtendedRecordSize(version, stored), stream);
  } else {
    fields[used++] = kTagBlock;
  }
  used += putFlagsAndFont(fields + used, stored, fonts);
  if (status == kQdIoStatusNormal) status = QdIoWriteBytes(fields, 1, used, stream);
  if (status == kQdIoStatusNormal && hasFlag(kQdBlockFlagForeColor)) {
    QdColor color = {};
    getForeColor(&color);
    status = QdIoWriteColor(color, stream);
  }
  if (status == kQdIoStatusNormal && hasFlag(kQdBlockFlagBackColor)) {
    QdColor color = {};
    getBackColor(&color);
    status = QdIoWriteColor(color, stream);
  }
  if (status == kQdIoStatusNormal && hasFlag(kQdBlockFlagTextShift))
    status = QdIoWriteInt16(attributes_->textShift, stream);
  if (status == kQdIoStatusNormal && hasFlag(kQdBlockFlagLinkText))
    status = QdIoWriteString(getLinkText(), Unicode(version), 2, stream);
  if (status == kQdIoStatusNormal && hasFlag(kQdBlockFlagImageSource))
    status = QdIoWriteString(getImageSource(), Unicode(version), 2, stream);
  if (status == kQdIoStatusNormal && extended)
    status = QdIoWriteString(getMetadata(), Unicode(version), 2, stream);
  if (status != kQdIoStatusNormal) return status;
  return QdIoWriteBytes(fields, 1, putRange(fields, version, stored), stream);
}

QdIoStatus QdBlock::load(QdFileHandle *stream, uint32_t version, bool extended, bool mapped) {
  if (const uint8_t *start = stream->readView(0)) {
    ViewFields in(stream, start);
    return loadFields(in, version, extended, mapped);
  }
  StreamFields in(stream);
  return loadFields(in, version, extended, mapped);
}

namespace {

// A plain block record (tag 13, no attribute, every font part inherited) after its tag, when
// the reader holds that many bytes in view: the flags a block loaded from it keeps, its range
// as stored and the bytes it takes; 0 for any other record. Always inline: every paragraph
// loaded reads one, at an offset its caller knows, and the call cost as much as the reading.
template <typename Fields>
[[gnu::always_inline]] inline size_t PeekPlainBlock(Fields &in, size_t at, uint32_t version,
                                                    uint32_t *r_flags, uint32_t *r_start,
                                                    uint32_t *r_length) {
  const uint8_t *bytes = in.peek(at + 4);
  if (bytes == nullptr) return 0;
  bytes += at;
  // Without the flags a loaded block never keeps, nor metadata, which only the extended record
  // holds.
  const uint32_t flags =
      QdReadBigEndian<uint32_t>(bytes) & ~uint32_t(kQdBlockFlagMetadata | kQdBlockFlagFlagged |
                                                   kQdBlockFlagVisited | kQdBlockFlagLinkPressed);
  const bool fontIndex = (flags & kQdBlockFlagFontIndex) != 0;
  // Any attribute, or a font part of the block's own, makes a record: loadFields reads those.
  if ((flags & kQdBlockAttributeMask & ~kQdBlockFontMask) != 0 ||
      (fontIndex && (flags & kQdBlockFontMask) != kQdBlockFontMask))
    return 0;
  const size_t offsetBytes = version >= 8100 ? 4 : 2;
  const size_t rangeAt = fontIndex ? 6 : 4;
  bytes = in.peek(at + rangeAt + 2 * offsetBytes);
  if (bytes == nullptr) return 0;
  bytes += at;
  if (offsetBytes == 4) {
    *r_start = QdReadBigEndian<uint32_t>(bytes + rangeAt);
    *r_length = QdReadBigEndian<uint32_t>(bytes + rangeAt + 4);
  } else {
    *r_start = QdReadBigEndian<uint16_t>(bytes + rangeAt);
    *r_length = QdReadBigEndian<uint16_t>(bytes + rangeAt + 2);
  }
  // The block inherits every font part: its font bits and the index the file gave go.
  *r_flags = flags & ~uint32_t(kQdBlockFlagFontIndex | kQdBlockFontMask);
  return rangeAt + 2 * offsetBytes;
}

// Whether the paragraph's blocks are one plain block record over the whole text of a Unicode
// record, such as every block made with no style has: then it is read, and a block made later
// over the text is the one the record gives.
template <typename Fields>
bool TakeWholeTextBlock(Fields &in, uint32_t version, int32_t textLength) {
  const uint8_t *tag = in.peek(1);
  if (tag == nullptr || *tag != kTagBlock) return false;
  uint32_t flags = 0, start = 0, length = 0;
  const size_t size = PeekPlainBlock(in, 1, version, &flags, &start, &length);
  // The flags of a new block, and the range halved from the stored UTF-8 offsets as load
  // halves it.
  if (size == 0 || flags != kQdBlockFlagUnicode || (start & 0x7FFFFFFF) / 2 != 0 ||
      int64_t((length & 0x7FFFFFFF) / 2) != textLength)
    return false;
  // No other block record follows.
  if (const uint8_t *after = in.peek(1 + size + 1)) {
    const uint8_t next = after[1 + size];
    if (next == kTagBlock || next == kTagExtendedBlock) return false;
  }
  in.skip(1 + size);
  return true;
}

// Bytes in memory looked at as TakeWholeTextBlock looks at a reader's.
struct PlainBytes {
  const uint8_t *next, *end;
  const uint8_t *peek(size_t count) const { return size_t(end - next) >= count ? next : nullptr; }
  void skip(size_t count) { next += count; }
};

}  // namespace

template <typename Fields>
inline bool QdBlock::loadPlainFields(Fields &in, uint32_t version) {
  if (version <= 1300 || attributes_ != nullptr) return false;
  uint32_t flags = 0, start = 0, length = 0;
  const size_t size = PeekPlainBlock(in, 0, version, &flags, &start, &length);
  if (size == 0) return false;
  in.skip(size);
  flags_ = flags;
  start_ = int32_t(start & 0x7FFFFFFF);
  length_ = int32_t(length & 0x7FFFFFFF);
  width_ = 0;
  return true;
}

template <typename Fields>
QdIoStatus QdBlock::loadFields(Fields &in, uint32_t version, bool extended, bool mapped) {
  QdIoStatus status = kQdIoStatusNormal;
  uint64_t end = 0;
  if (extended) {
    uint32_t size = 0;
    if (!in.readCompactLength(&size) || size > in.left()) return kQdIoStatusError;
    end = in.tell() + size;
  }
  uint32_t flags = 0;
  if (!in.readUInt32(&flags)) return kQdIoStatusError;
  if (!extended) flags &= ~uint32_t(kQdBlockFlagMetadata);
  flags &= ~uint32_t(kQdBlockFlagFlagged | kQdBlockFlagVisited | kQdBlockFlagLinkPressed);
  freeAttributes();
  // Most blocks carry no attribute: they make no record, and a font index the table does not
  // resolve makes none either. Every read below into it stands under a flag of the record's
  // mask.
  QdBlockAttributes *a = nullptr;
  // Font parts are the block's own only with a font index, whose set bits mark the parts it
  // inherits.
  const uint32_t fontOwn = (flags & kQdBlockFlagFontIndex) != 0 ? ~flags & kQdBlockFontMask : 0;
  if ((flags & kQdBlockAttributeMask & ~kQdBlockFontMask) != 0 || fontOwn != 0)
    a = &makeAttributes();
  if ((flags & kQdBlockFlagFontIndex) != 0) {
    if (version <= 1300) {
      a = &makeAttributes();
      // The name is native text of the platform the file was written on.
      QdAutoRef<QdStringRef> name;
      status = in.throughStream(
          [&](QdFileHandle *stream) { return QdIoReadString(&name, false, 2, mapped, stream); });
      if (status != kQdIoStatusNormal) return status;
      if (!in.readUInt16(&a->textSize) || !in.readUInt16(&a->textStyle)) return kQdIoStatusError;
      if (!QdNameCreate(name, &a->fontName)) return kQdIoStatusError;
      // All three are the block's own: none is marked inherited.
      flags &= ~uint32_t(kQdBlockFontMask);
    } else {
      uint16_t stored = 0;
      if (!in.readUInt16(&stored)) return kQdIoStatusError;
      const int16_t index = int16_t(stored);
      QdNameRef name = nullptr;
      uint16_t size = 0, style = 0;
      // An index the stack's font table does not hold gives the block no font of its own. A
      // block without a record (most blocks) inherits every part already: nothing to look up.
      if (a == nullptr) {
      } else if (index < 0 || paragraph_ == nullptr ||
                 !paragraph_->getField()->getFontOfIndex(uint16_t(index), &name, &size, &style)) {
        flags |= kQdBlockFontMask;
      } else {
        a->fontName = QdAutoRef<QdNameRef>::Retained(name);
        a->textSize = size;
        a->textStyle = style;
      }
    }
  }
  // Without a record there is no attribute to read: most blocks go straight to their range.
  if (a != nullptr) status = loadAttributeFields(in, *a, version, mapped, &flags);
  if (status != kQdIoStatusNormal) return status;
  if (extended) {
    // The size must not point back into what was read, nor past the stream.
    if (in.tell() > end || !in.seekTo(end)) return kQdIoStatusError;
  }
  uint32_t start = 0, length = 0;
  if (!ReadOffset(&start, version, in) || !ReadOffset(&length, version, in))
    return kQdIoStatusError;
  if ((flags & kQdBlockFlagFontIndex) != 0)
    flags = (flags & ~uint32_t(kQdBlockFlagFontIndex)) ^ kQdBlockFontMask;
  else
    flags &= ~uint32_t(kQdBlockFontMask);
  flags_ = flags;
  if (a != nullptr) {
    // Empty strings carry no attribute.
    if (a->linkText && QdStringIsEmpty(a->linkText)) flags_ &= ~uint32_t(kQdBlockFlagLinkText);
    if (a->imageSource && QdStringIsEmpty(a->imageSource))
      flags_ &= ~uint32_t(kQdBlockFlagImageSource);
    if (a->metadata && QdStringIsEmpty(a->metadata)) flags_ &= ~uint32_t(kQdBlockFlagMetadata);
    dropEmptyAttributes();
  }
  // Offsets stay within 31 bits; the paragraph checks them against its text.
  start_ = int32_t(start & 0x7FFFFFFF);
  length_ = int32_t(length & 0x7FFFFFFF);
  width_ = 0;
  return kQdIoStatusNormal;
}

template <typename Fields>
QdIoStatus QdBlock::loadAttributeFields(Fields &in, QdBlockAttributes &a, uint32_t version,
                                        bool mapped, uint32_t *io_flags) {
  uint32_t flags = *io_flags;
  QdIoStatus status = kQdIoStatusNormal;
  if ((flags & kQdBlockFlagForeColor) != 0) {
    a.foreColor = std::make_unique<QdColor>();
    status = in.readColor(a.foreColor.get()) ? kQdIoStatusNormal : kQdIoStatusError;
    if (status == kQdIoStatusNormal && (flags & kQdBlockFlagForeColorName) != 0)
      status = in.throughStream([](QdFileHandle *stream) { return QdIoSkipCString(2, stream); });
    flags &= ~uint32_t(kQdBlockFlagForeColorName);
  }
  if (status == kQdIoStatusNormal && (flags & kQdBlockFlagBackColor) != 0) {
    a.backColor = std::make_unique<QdColor>();
    status = in.readColor(a.backColor.get()) ? kQdIoStatusNormal : kQdIoStatusError;
    if (status == kQdIoStatusNormal && (version < 2000 || (flags & kQdBlockFlagBackColorName) != 0))
      status = in.throughStream([](QdFileHandle *stream) { return QdIoSkipCString(2, stream); });
    flags &= ~uint32_t(kQdBlockFlagBackColorName);
  }
  if (status == kQdIoStatusNormal && (flags & kQdBlockFlagTextShift) != 0) {
    uint16_t shift = 0;
    status = in.readUInt16(&shift) ? kQdIoStatusNormal : kQdIoStatusError;
    a.textShift = int16_t(shift);
  }
  QdStringRef text = nullptr;
  if (status == kQdIoStatusNormal && (flags & kQdBlockFlagLinkText) != 0) {
    status = in.throughStream(
        [&](QdFileHandle *stream) { return ReadInterned(version, mapped, stream, &text); });
    if (status == kQdIoStatusNormal) a.linkText = QdAutoRef<QdStringRef>(text);
  }
  if (status == kQdIoStatusNormal && (flags & kQdBlockFlagImageSource) != 0) {
    status = in.throughStream(
        [&](QdFileHandle *stream) { return ReadInterned(version, mapped, stream, &text); });
    if (status == kQdIoStatusNormal) a.imageSource = QdAutoRef<QdStringRef>(text);
  }
  if (status == kQdIoStatusNormal && (flags & kQdBlockFlagMetadata) != 0) {
    status = in.throughStream(
        [&](QdFileHandle *stream) { return ReadInterned(version, mapped, stream, &text); });
    if (status == kQdIoStatusNormal) a.metadata = QdAutoRef<QdStringRef>(text);
  }
  *io_flags = flags;
  return status;
}

bool QdParagraph::blocksCoverText() const {
  if (blocks() == nullptr) return false;
  int32_t at = 0;
  for (QdBlock *block : QdListRange<QdBlock>(blocks_)) {
    if (block->getIndex() != at || block->getLength() < 0 ||
        block->getLength() > getTextLength() - at)
      return false;
    at = block->getEnd();
  }
  return at == getTextLength();
}

QdIoStatus QdParagraph::save(QdFileHandle *stream, uint32_t version, QdInheritedFontIndex *fonts) {
  // Nor paragraphs, whose blocks would be misread there.
  if (version < 2000) return kQdIoStatusError;
  // A loaded block still to make is written as it stands: the record is the one the made block
  // would write.
  if (blocks_ != nullptr) {
    // A single block has nothing to merge with.
    if (blocks_->getNext() != blocks_) mergeBlocks();
  } else if (!blockToMake_) {
    resetBlocks();
  }
  // Most paragraphs are plain: the record is made whole here and written at once, into the
  // handle's own bytes when it holds them.
  uint8_t record[kPlainRecordRoom];
  if (const size_t used = putPlainRecord(record, version, fonts)) {
    if (uint8_t *room = stream->writeView(used)) {
      memcpy(room, record, used);
      return kQdIoStatusNormal;
    }
    return QdIoWriteBytes(record, 1, used, stream);
  }
  ensureBlocks();
  RecordBuffer buffer(stream);
  const QdIoStatus status = saveRecord(&buffer, version, fonts);
  if (!buffer.flush()) return kQdIoStatusError;
  return status;
}

inline size_t QdParagraph::putPlainRecord(uint8_t *bytes, uint32_t version,
                                          QdInheritedFontIndex *fonts) const {
  // Native ASCII text is its own UTF-8. Other text may have a native form that stands '?' for
  // what it cannot hold, so only text held natively is taken here.
  if (!Unicode(version) || hasAttributes()) return 0;
  const char *chars =
      textIsStored_ ? text_.stored->chars() : QdStringGetNativeCharPtr(text_.string);
  const uint32_t length = uint32_t(getTextLength());
  if (chars == nullptr || length > kPlainRecordRoom - 3 ||
      !QdMemoryCopyAscii(bytes + 3, chars, length))
    return 0;
  bytes[0] = kTagParagraph;
  // A length this short takes the two-byte compact form.
  QdWriteBigEndian(bytes + 1, uint16_t(length));
  size_t used = 3 + length;
  if (blocks_ == nullptr) {
    // The loaded block still to make: a new block's flags over the whole text, every font part
    // taken from the field.
    if (!blockToMake_ || kPlainRecordRoom - used < kQdBlockPlainRecordBytes) return 0;
    const uint32_t stored = StoredBlockFlags(kQdBlockFlagUnicode, version, false, false);
    bytes[used++] = kTagBlock;
    used += PutFlagsAndIndex(bytes + used, stored, InheritedFontIndex(getField(), fonts));
    return used + PutStoredRange(bytes + used, version, stored, 0, int32_t(length));
  }
  for (QdBlock *block : QdListRange<QdBlock>(blocks_)) {
    if (kPlainRecordRoom - used < kQdBlockPlainRecordBytes) return 0;
    const size_t put = block->putPlainRecord(bytes + used, version, false, false, fonts);
    if (put == 0) return 0;
    used += put;
  }
  return used;
}

QdIoStatus QdParagraph::saveRecord(QdFileHandle *stream, uint32_t version,
                                   QdInheritedFontIndex *fonts) {
  const bool withAttributes = version >= 5500 && hasAttributes();
  QdIoStatus status =
      QdIoWriteUInt8(withAttributes ? kTagParagraphWithAttributes : kTagParagraph, stream);
  // From 7000 on the text is UTF-8 and every block is marked Unicode: no native form needed.
  std::string native;
  QdStringRef text = textString();
  const bool nativeText = !Unicode(version) && NativeBytes(text, &native);
  if (status == kQdIoStatusNormal) {
    if (Unicode(version)) {
      status = QdIoWriteString(text, true, 2, stream);
    } else if (nativeText) {
      if (native.size() >= 0xFFFF) return kQdIoStatusError;
      status = QdIoWriteCString(native.data(), uint32_t(native.size()), 2, true, stream);
    } else {
      const uint32_t units = uint32_t(getTextLength());
      if (units * 2ull >= 0xFFFF) return kQdIoStatusError;
      std::string bytes(units * 2, '\0');
      for (uint32_t i = 0; i < units; i++) {
        const char16_t unit = QdStringGetCharAtIndex(text, i);
        bytes[2 * i] = char(unit >> 8);
        bytes[2 * i + 1] = char(unit & 0xFF);
      }
      status = QdIoWriteCString(bytes.data(), uint32_t(bytes.size()), 2, true, stream);
    }
  }
  if (status == kQdIoStatusNormal && withAttributes &&
      saveAttributes(stream, version) != kQdIoStatusNormal)
    status = kQdIoStatusError;
  const bool manySegments =
      segments_ != nullptr && segments_->getNext() != static_cast<QdListNode *>(segments_);
  for (QdBlock *block : QdListRange<QdBlock>(blocks_)) {
    if (status != kQdIoStatusNormal) break;
    status = block->save(stream, version, nativeText, manySegments, fonts);
  }
  return status;
}

QdIoStatus QdParagraph::load(QdFileHandle *stream, uint32_t version, bool hasAttributes,
                             bool mapped) {
  clearLines();
  blockToMake_ = false;
  while (blocks_ != nullptr) unlinkBlock(blocks_);
  clearAttributes();
  return loadEmpty(stream, version, hasAttributes, mapped);
}

QdParagraph *QdParagraph::CreateByLoading(QdFileHandle *stream, uint32_t version,
                                          bool hasAttributes, bool mapped, QdParagraphOwner *field,
                                          QdIoStatus *r_status) {
  auto *paragraph = new QdParagraph(field, Unfilled{});
  *r_status = paragraph->loadEmpty(stream, version, hasAttributes, mapped);
  return paragraph;
}

inline size_t QdParagraph::loadPlainRecord(const uint8_t *bytes, size_t left, uint32_t version) {
  if (left < 2) return 0;
  const uint32_t length = QdReadBigEndian<uint16_t>(bytes);
  // The compact length's long form has the top bit set.
  if ((length & 0x8000) != 0 || left - 2 < length) return 0;
  // ASCII text is as many units as bytes.
  PlainBytes in = {bytes + 2 + length, bytes + left};
  if (!TakeWholeTextBlock(in, version, int32_t(length)) || !storeText(bytes + 2, length)) return 0;
  blockToMake_ = true;
  return size_t(in.next - bytes);
}

QdIoStatus QdParagraph::loadEmpty(QdFileHandle *stream, uint32_t version, bool hasAttributes,
                                  bool mapped) {
  QdIoStatus status;
  bool covers = false;
  if (const uint8_t *start = stream->readView(0)) {
    // Most records of a stack's fields are plain: read whole in one step.
    if (Unicode(version) && !hasAttributes) {
      if (const size_t used = loadPlainRecord(start, stream->getRemainingInView(), version)) {
        stream->readView(used);
        QdParagraphTextChanged(this);
        needsLayout_ = true;
        return kQdIoStatusNormal;
      }
    }
    ViewFields in(stream, start);
    status = loadFields(in, version, hasAttributes, mapped, &covers);
  } else {
    StreamFields in(stream);
    status = loadFields(in, version, hasAttributes, mapped, &covers);
  }
  // A paragraph made for loading has no text until its record gives one.
  if (!textIsStored_ && text_.string == nullptr) QdStringCreateMutable(0, &text_.string);
  QdParagraphTextChanged(this);
  // Whatever was read, the blocks cover the text: blocks that do not give way to one block
  // over it.
  if (!covers) resetBlocks();
  needsLayout_ = true;
  return status;
}

template <typename Fields>
QdIoStatus QdParagraph::loadFields(Fields &in, uint32_t version, bool hasAttributes, bool mapped,
                                   bool *r_covers) {
  QdIoStatus status = kQdIoStatusNormal;
  char *data = nullptr;
  uint32_t dataLength = 0;
  if (Unicode(version)) {
    const uint8_t *bytes = nullptr;
    uint32_t length = 0;
    status = in.readText(&bytes, &length);
    if (status != kQdIoStatusNormal) return status;
    // ASCII text, what most is, stays in the stored form until its string is asked for; a
    // short text that does not is not ASCII and is decoded at once.
    if (!storeText(bytes, length)) {
      QdStringRef text = nullptr;
      status = MakeStoredText(bytes, length, length > kStoredTextLength, &text);
      if (status != kQdIoStatusNormal) return status;
      replaceText(text);
    }
  } else {
    status = in.throughStream([&](QdFileHandle *stream) {
      return QdIoReadCString(&data, &dataLength, 2, true, false, stream);
    });
    if (status != kQdIoStatusNormal) return status;
    // Room for the bytes as native text, which most old text is.
    QdStringRef empty = nullptr;
    if (!QdStringCreateMutable(dataLength, &empty)) {
      QdMemoryDeallocate(data);
      return kQdIoStatusError;
    }
    replaceText(empty);
  }
  if (hasAttributes)
    status =
        in.throughStream([&](QdFileHandle *stream) { return loadAttributes(stream, version); });
  // Most paragraphs hold one block with no style over the whole text: it is made when first
  // asked for, so that a field loaded and never shown or edited holds no block records.
  if (Unicode(version) && status == kQdIoStatusNormal &&
      TakeWholeTextBlock(in, version, getTextLength())) {
    blockToMake_ = true;
    *r_covers = true;
    return status;
  }
  bool anyBlock = false;
  // Whether the blocks so far follow each other from 0, and where the last one ends.
  bool inOrder = true;
  int64_t covered = 0;
  uint8_t tag = 0;
  while (status == kQdIoStatusNormal && in.takeTag(kTagBlock, kTagExtendedBlock, &tag)) {
    auto *block = new QdBlock(this);
    // Most blocks are plain, read here in one step; the others field by field.
    if (tag != kTagBlock || !block->loadPlainFields(in, version))
      status = block->loadFields(in, version, tag == kTagExtendedBlock, mapped);
    if (status != kQdIoStatusNormal) {
      delete block;
      if (!Unicode(version)) status = kQdIoStatusError;
      break;
    }
    if (Unicode(version)) {
      block->setRange(block->getIndex() / 2, block->getLength() / 2);
    } else {
      // Old formats: the offsets select bytes of the stored data, which become the text.
      const uint32_t start = uint32_t(block->getIndex());
      if (start > dataLength) {
        delete block;
        status = kQdIoStatusError;
        break;
      }
      uint32_t length = std::min(uint32_t(block->getLength()), dataLength - start);
      const int32_t before = getTextLength();
      if (block->hasFlag(kQdBlockFlagUnicode))
        AppendBigEndianUnits(textString(), reinterpret_cast<const uint8_t *>(data) + start, length);
      else
        AppendNativeBytes(textString(), data + start, length, mapped);
      block->setRange(before, getTextLength() - before);
    }
    QdListNode *ring = blocks_;
    block->appendTo(&ring);
    blocks_ = static_cast<QdBlock *>(ring);
    anyBlock = true;
    inOrder = inOrder && block->getIndex() == covered && block->getLength() >= 0;
    covered = int64_t(block->getIndex()) + block->getLength();
  }
  // In order and ending at the text's end, every block lies within the text.
  *r_covers = anyBlock && inOrder && covered == getTextLength();
  if (!Unicode(version) && !anyBlock && data != nullptr && status == kQdIoStatusNormal) {
    if (mapped) QdCharsetMapToNative(reinterpret_cast<uint8_t *>(data), dataLength);
    QdStringAppendNativeChars(textString(), data, dataLength);
  }
  if (data != nullptr) QdMemoryDeallocate(data);
  return status;
}
