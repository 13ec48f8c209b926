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

QdIoStatus ReadOffset(uint32_t *r_value, uint32_t version, QdFileHandle *stream) {
  if (version >= 8100) return QdIoReadUInt32(r_value, stream);
  uint16_t value = 0;
  const QdIoStatus status = QdIoReadUInt16(&value, stream);
  *r_value = value;
  return status;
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

// The UTF-8 text of a Unicode paragraph record as a new mutable string. Read from memory in
// place, and ASCII (most text) goes from the record's bytes into the string without decoding,
// the string made at its length in one block.
QdIoStatus ReadStoredText(QdFileHandle *stream, QdStringRef *r_text) {
  uint32_t length = 0;
  QdIoStatus status = QdIoReadCompactLength(&length, stream);
  if (status != kQdIoStatusNormal) return status;
  void *copy = nullptr;
  const uint8_t *bytes = length != 0 ? stream->readView(length) : nullptr;
  if (bytes == nullptr && length != 0) {
    if (length > QdOsGetRemaining(stream) || !QdMemoryAllocate(length, &copy))
      return kQdIoStatusError;
    status = QdIoReadBytes(copy, length, stream);
    bytes = static_cast<const uint8_t *>(copy);
  }
  if (status == kQdIoStatusNormal) {
    bool ok;
    if (QdIoBytesAreAscii(bytes, length)) {
      ok = QdStringCreateMutableWithNativeChars(reinterpret_cast<const char *>(bytes), length,
                                                length, r_text);
    } else {
      QdStringRef decoded = nullptr;
      ok = QdStringCreateWithBytes(bytes, length, kQdStringEncodingUTF8, false, &decoded) &&
           QdStringMutableCopyAndRelease(decoded, r_text);
    }
    if (!ok) status = kQdIoStatusError;
  }
  QdMemoryDeallocate(copy);
  return status;
}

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

}  // namespace

uint32_t QdBlock::getStoredFlags(uint32_t version, bool nativeText, bool manySegments) const {
  uint32_t flags =
      flags_ & ~uint32_t(kQdBlockFlagFlagged | kQdBlockFlagVisited | kQdBlockFlagLinkPressed |
                         kQdBlockFlagForeColorName | kQdBlockFlagBackColorName |
                         kQdBlockFlagFontIndex | kQdBlockFlagManySegments | kQdBlockFlagUnicode);
  if (!(version >= 5500 && hasFlag(kQdBlockFlagMetadata))) flags &= ~uint32_t(kQdBlockFlagMetadata);
  if (version >= 7000 || !nativeText) flags |= kQdBlockFlagUnicode;
  if (version < 7000 && manySegments) flags |= kQdBlockFlagManySegments;
  if ((flags & (kQdBlockFlagUnicode | kQdBlockFontMask)) != 0) {
    // In the file a set bit 24, 25 or 26 means that part of the font is inherited.
    flags |= kQdBlockFlagFontIndex;
    flags ^= kQdBlockFontMask;
  }
  return flags;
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

QdIoStatus QdBlock::save(QdFileHandle *stream, uint32_t version, bool nativeText,
                         bool manySegments) const {
  const bool extended = version >= 5500 && hasFlag(kQdBlockFlagMetadata);
  const uint32_t stored = getStoredFlags(version, nativeText, manySegments);
  // The fixed fields gather here, so that a block without attributes is one write.
  uint8_t fields[1 + 4 + 2 + 4 + 4];
  size_t used = 0;
  QdIoStatus status = kQdIoStatusNormal;
  if (extended) {
    // The size counts a font index as the stored flags have it.
    status = QdIoWriteUInt8(kTagExtendedBlock, stream);
    if (status == kQdIoStatusNormal)
      status = QdIoWriteCompactLength(getExtendedRecordSize(version, stored), stream);
  } else {
    fields[used++] = kTagBlock;
  }
  QdWriteBigEndian(fields + used, stored);
  used += 4;
  if ((stored & kQdBlockFlagFontIndex) != 0) {
    QdNameRef name = nullptr;
    uint16_t size = 0, style = 0;
    getFontAttributes(&name, &size, &style);
    const uint16_t index =
        paragraph_ != nullptr ? paragraph_->getField()->findFontIndex(name, size, style) : 0;
    QdWriteBigEndian(fields + used, index);
    used += 2;
  }
  const bool attributes =
      extended || hasFlag(kQdBlockFlagForeColor | kQdBlockFlagBackColor | kQdBlockFlagTextShift |
                          kQdBlockFlagLinkText | kQdBlockFlagImageSource);
  if (status == kQdIoStatusNormal && attributes) {
    status = QdIoWriteBytes(fields, 1, used, stream);
    used = 0;
  }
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
  const uint32_t scale = (stored & kQdBlockFlagUnicode) != 0 ? 2 : 1;
  used += PutOffset(fields + used, uint32_t(start_) * scale, version);
  used += PutOffset(fields + used, uint32_t(length_) * scale, version);
  return QdIoWriteBytes(fields, 1, used, stream);
}

QdIoStatus QdBlock::load(QdFileHandle *stream, uint32_t version, bool extended, bool mapped) {
  QdIoStatus status = kQdIoStatusNormal;
  uint64_t end = 0;
  if (extended) {
    uint32_t size = 0;
    status = QdIoReadCompactLength(&size, stream);
    if (status != kQdIoStatusNormal) return status;
    if (size > QdOsGetRemaining(stream)) return kQdIoStatusError;
    end = QdOsTell(stream) + size;
  }
  uint32_t flags = 0;
  status = QdIoReadUInt32(&flags, stream);
  if (status != kQdIoStatusNormal) return status;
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
      status = QdIoReadString(&name, false, 2, mapped, stream);
      if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&a->textSize, stream);
      if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&a->textStyle, stream);
      if (status != kQdIoStatusNormal) return status;
      if (!QdNameCreate(name, &a->fontName)) return kQdIoStatusError;
      // All three are the block's own: none is marked inherited.
      flags &= ~uint32_t(kQdBlockFontMask);
    } else {
      int16_t index = 0;
      status = QdIoReadInt16(&index, stream);
      if (status != kQdIoStatusNormal) return status;
      QdNameRef name = nullptr;
      uint16_t size = 0, style = 0;
      // An index the stack's font table does not hold gives the block no font of its own.
      if (index < 0 || paragraph_ == nullptr ||
          !paragraph_->getField()->getFontOfIndex(uint16_t(index), &name, &size, &style)) {
        flags |= kQdBlockFontMask;
      } else if (a != nullptr) {
        a->fontName = QdAutoRef<QdNameRef>::Retained(name);
        a->textSize = size;
        a->textStyle = style;
      }
    }
  }
  if ((flags & kQdBlockFlagForeColor) != 0) {
    a->foreColor = std::make_unique<QdColor>();
    status = QdIoReadColor(a->foreColor.get(), stream);
    if (status == kQdIoStatusNormal && (flags & kQdBlockFlagForeColorName) != 0)
      status = QdIoSkipCString(2, stream);
    flags &= ~uint32_t(kQdBlockFlagForeColorName);
  }
  if (status == kQdIoStatusNormal && (flags & kQdBlockFlagBackColor) != 0) {
    a->backColor = std::make_unique<QdColor>();
    status = QdIoReadColor(a->backColor.get(), stream);
    if (status == kQdIoStatusNormal && (version < 2000 || (flags & kQdBlockFlagBackColorName) != 0))
      status = QdIoSkipCString(2, stream);
    flags &= ~uint32_t(kQdBlockFlagBackColorName);
  }
  if (status == kQdIoStatusNormal && (flags & kQdBlockFlagTextShift) != 0)
    status = QdIoReadInt16(&a->textShift, stream);
  QdStringRef text = nullptr;
  if (status == kQdIoStatusNormal && (flags & kQdBlockFlagLinkText) != 0) {
    status = ReadInterned(version, mapped, stream, &text);
    if (status == kQdIoStatusNormal) a->linkText = QdAutoRef<QdStringRef>(text);
  }
  if (status == kQdIoStatusNormal && (flags & kQdBlockFlagImageSource) != 0) {
    status = ReadInterned(version, mapped, stream, &text);
    if (status == kQdIoStatusNormal) a->imageSource = QdAutoRef<QdStringRef>(text);
  }
  if (status == kQdIoStatusNormal && (flags & kQdBlockFlagMetadata) != 0) {
    status = ReadInterned(version, mapped, stream, &text);
    if (status == kQdIoStatusNormal) a->metadata = QdAutoRef<QdStringRef>(text);
  }
  if (status != kQdIoStatusNormal) return status;
  if (extended) {
    // The size must not point back into what was read, nor past the stream.
    if (QdOsTell(stream) > end || !QdOsSeekSet(stream, end)) return kQdIoStatusError;
  }
  uint32_t start = 0, length = 0;
  status = ReadOffset(&start, version, stream);
  if (status == kQdIoStatusNormal) status = ReadOffset(&length, version, stream);
  if (status != kQdIoStatusNormal) return status;
  if ((flags & kQdBlockFlagFontIndex) != 0)
    flags = (flags & ~uint32_t(kQdBlockFlagFontIndex)) ^ kQdBlockFontMask;
  else
    flags &= ~uint32_t(kQdBlockFontMask);
  flags_ = flags;
  // Empty strings carry no attribute.
  if (a != nullptr && a->linkText && QdStringIsEmpty(a->linkText))
    flags_ &= ~uint32_t(kQdBlockFlagLinkText);
  if (a != nullptr && a->imageSource && QdStringIsEmpty(a->imageSource))
    flags_ &= ~uint32_t(kQdBlockFlagImageSource);
  if (a != nullptr && a->metadata && QdStringIsEmpty(a->metadata))
    flags_ &= ~uint32_t(kQdBlockFlagMetadata);
  dropEmptyAttributes();
  // Offsets stay within 31 bits; the paragraph checks them against its text.
  start_ = int32_t(start & 0x7FFFFFFF);
  length_ = int32_t(length & 0x7FFFFFFF);
  width_ = 0;
  return kQdIoStatusNormal;
}

bool QdParagraph::blocksCoverText() const {
  if (blocks_ == nullptr) return false;
  int32_t at = 0;
  for (QdBlock *block : QdListRange<QdBlock>(blocks_)) {
    if (block->getIndex() != at || block->getLength() < 0 ||
        block->getLength() > getTextLength() - at)
      return false;
    at = block->getEnd();
  }
  return at == getTextLength();
}

QdIoStatus QdParagraph::save(QdFileHandle *stream, uint32_t version) {
  RecordBuffer buffer(stream);
  const QdIoStatus status = saveRecord(&buffer, version);
  if (!buffer.flush()) return kQdIoStatusError;
  return status;
}

QdIoStatus QdParagraph::saveRecord(QdFileHandle *stream, uint32_t version) {
  if (blocks_ == nullptr) resetBlocks();
  mergeBlocks();
  const bool withAttributes = version >= 5500 && hasAttributes();
  QdIoStatus status =
      QdIoWriteUInt8(withAttributes ? kTagParagraphWithAttributes : kTagParagraph, stream);
  // From 7000 on the text is UTF-8 and every block is marked Unicode: no native form needed.
  std::string native;
  const bool nativeText = !Unicode(version) && NativeBytes(text_, &native);
  if (status == kQdIoStatusNormal) {
    if (Unicode(version)) {
      status = QdIoWriteString(text_, true, 2, stream);
    } else if (nativeText) {
      if (native.size() >= 0xFFFF) return kQdIoStatusError;
      status = QdIoWriteCString(native.data(), uint32_t(native.size()), 2, true, stream);
    } else {
      const uint32_t units = uint32_t(getTextLength());
      if (units * 2ull >= 0xFFFF) return kQdIoStatusError;
      std::string bytes(units * 2, '\0');
      for (uint32_t i = 0; i < units; i++) {
        const char16_t unit = QdStringGetCharAtIndex(text_, i);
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
    status = block->save(stream, version, nativeText, manySegments);
  }
  return status;
}

QdIoStatus QdParagraph::load(QdFileHandle *stream, uint32_t version, bool hasAttributes,
                             bool mapped) {
  const QdIoStatus status = loadRecord(stream, version, hasAttributes, mapped);
  QdParagraphTextChanged(this);
  // Whatever was read, the blocks cover the text: blocks that do not give way to one block
  // over it.
  if (!blocksCoverText()) resetBlocks();
  needsLayout_ = true;
  return status;
}

QdIoStatus QdParagraph::loadRecord(QdFileHandle *stream, uint32_t version, bool hasAttributes,
                                   bool mapped) {
  clearLines();
  while (blocks_ != nullptr) unlinkBlock(blocks_);
  clearAttributes();
  QdIoStatus status = kQdIoStatusNormal;
  char *data = nullptr;
  uint32_t dataLength = 0;
  if (Unicode(version)) {
    QdStringRef text = nullptr;
    status = ReadStoredText(stream, &text);
    if (status != kQdIoStatusNormal) return status;
    QdValueRelease(text_);
    text_ = text;
  } else {
    status = QdIoReadCString(&data, &dataLength, 2, true, false, stream);
    if (status != kQdIoStatusNormal) return status;
    // Room for the bytes as native text, which most old text is.
    QdStringRef empty = nullptr;
    if (!QdStringCreateMutable(dataLength, &empty)) {
      QdMemoryDeallocate(data);
      return kQdIoStatusError;
    }
    QdValueRelease(text_);
    text_ = empty;
  }
  if (hasAttributes) status = loadAttributes(stream, version);
  bool anyBlock = false;
  while (status == kQdIoStatusNormal) {
    uint8_t tag = 0;
    if (QdIoReadUInt8(&tag, stream) != kQdIoStatusNormal) break;
    if (tag != kTagBlock && tag != kTagExtendedBlock) {
      QdOsSeekRelative(stream, -1);
      break;
    }
    auto *block = new QdBlock(this);
    status = block->load(stream, version, tag == kTagExtendedBlock, mapped);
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
        AppendBigEndianUnits(text_, reinterpret_cast<const uint8_t *>(data) + start, length);
      else
        AppendNativeBytes(text_, data + start, length, mapped);
      block->setRange(before, getTextLength() - before);
    }
    QdListNode *ring = blocks_;
    block->appendTo(&ring);
    blocks_ = static_cast<QdBlock *>(ring);
    anyBlock = true;
  }
  if (!Unicode(version) && !anyBlock && data != nullptr && status == kQdIoStatusNormal) {
    if (mapped) QdCharsetMapToNative(reinterpret_cast<uint8_t *>(data), dataLength);
    QdStringAppendNativeChars(text_, data, dataLength);
  }
  QdMemoryDeallocate(data);
  return status;
}
