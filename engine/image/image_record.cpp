// The image's stack-file record (tag 14): the object record with the image's palette in place of
// its own colours (which go into the image's part of the extended block with the centre
// rectangle), then the picture (a file name, or the stored bytes, planes and mask of a
// compressed record), the hot spot, the angle and the custom property sets. Every size read
// from the file is checked against the bytes left before anything is allocated.
#include <string.h>

#include <new>

#include "engine/image/image_control.h"
#include "engine/image/image_limits.h"

namespace {

// The ink load restores when a file older than 2700 packed blend ink and opacity into one byte;
// save does the packing.
constexpr uint32_t kInkBlend = 29;
// Any of these bits makes load expect one picture block, whatever the colour count. They are
// kCompressionBits plus 0x8000, which therefore selects the layout without being passed to
// QdImageCompressedBitmapCreate.
constexpr uint32_t kFlagsStoredCompression = 0x8000 | 0x20000 | 0x40000 | 0x400000;
constexpr uint32_t kCompressionBits = 0x460000;
// Bits of the tag in the image's part. When both are set, the colours come before the rectangle
// and one length covers the two; writer and reader must keep that order.
constexpr uint32_t kExtendedColors = 0x4;
constexpr uint32_t kExtendedCenterRect = 0x8;
// Without a compression bit, a picture of 1 to 8 colours is stored as one block per colour; from 9
// colours on it is a single block.
constexpr uint32_t kMaxPlanes = 8;

// Travels through the object record code as an untyped pointer, so save, load and both part
// callbacks must agree on this type. Only the writing side uses colorsAside; the reader reports
// set-aside colours through setAside.present instead.
struct RecordContext {
  QdImage *image;
  bool colorsAside;
};

// Must match byte for byte what WriteImagePart emits for the colours, since the length is written
// ahead of the data. The fixed terms are 6 bytes a colour, 4 for the count and mask, 4 a pattern
// id and 2 for the pattern count: 2 colours and 1 pattern give 12 + 4 + 4 + 2 = 22, plus the
// measured names.
uint32_t MeasureColors(const QdImage::SetAside &aside, bool utf8) {
  uint32_t length = aside.colorCount * 6u + 4 + aside.patternCount * 4u + 2;
  for (uint16_t i = 0; i < aside.colorCount; ++i) {
    QdStringRef name = aside.colorNames != nullptr ? aside.colorNames[i] : nullptr;
    length += QdObjectOutputStreamMeasureString(name != nullptr ? name : kQdEmptyString, utf8);
  }
  return length;
}

// Called back while the object record is being saved, at which point the object's own colour
// fields hold the palette. The object's real colours are therefore taken from setAside, which save
// has filled beforehand.
QdIoStatus WriteImagePart(void *context, QdObjectOutputStream &out, uint32_t version) {
  auto *record = static_cast<RecordContext *>(context);
  QdImage *image = record->image;
  const bool utf8 = version >= kQdStackFileVersion7000;
  const QdImage::SetAside &aside = image->setAside;
  // Tag and length are worked out before anything is written because the header precedes the data.
  // The rectangle adds four 16-bit words, hence 8.
  uint32_t tag = 0, length = 0;
  if (record->colorsAside) tag |= kExtendedColors, length += MeasureColors(aside, utf8);
  if (image->hasCenterRect()) tag |= kExtendedCenterRect, length += 8;
  QdIoStatus status = out.writeUInt8(image->resizeQuality);
  if (status == kQdIoStatusNormal) status = out.writeTag(tag, length);
  if (status == kQdIoStatusNormal && (tag & kExtendedColors) != 0) {
    status = out.writeUInt16(aside.colorCount);
    if (status == kQdIoStatusNormal) status = out.writeUInt16(aside.colorMask);
    for (uint16_t i = 0; i < aside.colorCount && status == kQdIoStatusNormal; ++i)
      status = out.writeColor(aside.colors[i]);
    for (uint16_t i = 0; i < aside.colorCount && status == kQdIoStatusNormal; ++i) {
      // A missing name is written as an empty string so that each colour has an entry;
      // ReadImagePart turns empty names back into null. MeasureColors makes the same substitution.
      QdStringRef name = aside.colorNames != nullptr ? aside.colorNames[i] : nullptr;
      status = out.writeStringRef(name != nullptr ? name : kQdEmptyString, utf8);
    }
    if (status == kQdIoStatusNormal) status = out.writeUInt16(aside.patternCount);
    for (uint16_t i = 0; i < aside.patternCount && status == kQdIoStatusNormal; ++i)
      status = out.writeUInt32(aside.patternIds[i]);
  }
  if (status == kQdIoStatusNormal && (tag & kExtendedCenterRect) != 0) {
    const QdRectangle &c = image->centerRect;
    // The signed corner goes out as its 16-bit pattern: an x of -5 is written as 65531, and
    // readInt16 gives -5 again.
    for (uint16_t word : {uint16_t(c.x), uint16_t(c.y), c.width, c.height})
      if (status == kQdIoStatusNormal) status = out.writeUInt16(word);
  }
  return status;
}

// Counterpart of WriteImagePart. x_length comes in as the bytes remaining for this part and is
// reduced by what is consumed, first the quality byte, then the tag header and its data. On
// failure the set-aside colours are cleared and the error ends the load.
QdIoStatus ReadImagePart(void *context, QdObjectInputStream &in, uint32_t version,
                         int64_t *x_length) {
  QdImage *image = static_cast<RecordContext *>(context)->image;
  const bool utf8 = version >= kQdStackFileVersion7000;
  QdIoStatus status = in.readUInt8(&image->resizeQuality);
  if (status != kQdIoStatusNormal) return status;
  *x_length -= 1;
  // The part may end after the quality byte; there is then no tag to read, and setAside.present is
  // left unset.
  if (*x_length <= 0) return kQdIoStatusNormal;
  uint32_t tag, length, header;
  status = in.readTag(&tag, &length, &header);
  if (status != kQdIoStatusNormal) return status;
  // Marks where the tagged data begins, so it has to come after readTag and before the first
  // field; skipToRecordEnd uses the length later to move past data not read here.
  in.markRecordStart();
  QdImage::SetAside &aside = image->setAside;
  if ((tag & kExtendedColors) != 0) {
    aside.clear();
    aside.present = true;
    status = in.readUInt16(&aside.colorCount);
    if (status == kQdIoStatusNormal) status = in.readUInt16(&aside.colorMask);
    // Each colour takes 6 bytes of the part at least.
    if (status == kQdIoStatusNormal && uint64_t(aside.colorCount) * 6 > length)
      status = kQdIoStatusError;
    void *block = nullptr;
    if (status == kQdIoStatusNormal && aside.colorCount != 0) {
      if (!QdMemoryAllocate(aside.colorCount * sizeof(QdColor), &block)) {
        status = kQdIoStatusError;
      } else {
        aside.colors = static_cast<QdColor *>(block);
        if (!QdMemoryAllocate(aside.colorCount * sizeof(QdStringRef), &block)) {
          status = kQdIoStatusError;
        } else {
          aside.colorNames = static_cast<QdStringRef *>(block);
          // Names are filled one by one and reading can stop midway, so the entries not yet
          // reached must already be null.
          memset(aside.colorNames, 0, aside.colorCount * sizeof(QdStringRef));
        }
      }
    }
    for (uint16_t i = 0; i < aside.colorCount && status == kQdIoStatusNormal; ++i)
      status = in.readColor(&aside.colors[i]);
    for (uint16_t i = 0; i < aside.colorCount && status == kQdIoStatusNormal; ++i) {
      QdStringRef name = nullptr;
      status = in.readStringRef(&name, utf8);
      if (status == kQdIoStatusNormal && name != nullptr && QdStringIsEmpty(name)) {
        QdValueRelease(name);
        name = nullptr;
      }
      aside.colorNames[i] = name;
    }
    if (status == kQdIoStatusNormal) status = in.readUInt16(&aside.patternCount);
    // An id takes 4 bytes: a length of 20 admits at most 5 ids, while 6 would need 24 and are
    // refused before the allocation.
    if (status == kQdIoStatusNormal && uint64_t(aside.patternCount) * 4 > length)
      status = kQdIoStatusError;
    if (status == kQdIoStatusNormal && aside.patternCount != 0) {
      if (!QdMemoryAllocate(aside.patternCount * sizeof(uint32_t), &block))
        status = kQdIoStatusError;
      else
        aside.patternIds = static_cast<uint32_t *>(block);
    }
    for (uint16_t i = 0; i < aside.patternCount && status == kQdIoStatusNormal; ++i)
      status = in.readUInt32(&aside.patternIds[i]);
  }
  if (status == kQdIoStatusNormal && (tag & kExtendedCenterRect) != 0) {
    int16_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
    status = in.readInt16(&x);
    if (status == kQdIoStatusNormal) status = in.readInt16(&y);
    if (status == kQdIoStatusNormal) status = in.readUInt16(&width);
    if (status == kQdIoStatusNormal) status = in.readUInt16(&height);
    // Assigned only once all four words have been read, so a short record leaves the previous
    // rectangle untouched.
    if (status == kQdIoStatusNormal) image->centerRect = {x, y, width, height};
  }
  if (status == kQdIoStatusNormal) status = in.skipToRecordEnd(length);
  if (status != kQdIoStatusNormal) {
    aside.clear();
    return status;
  }
  *x_length -= int64_t(header) + length;
  return kQdIoStatusNormal;
}

// Returns 0 when the position is at or beyond the end; a plain unsigned subtraction would wrap to
// a huge count and let any block size through ReadBlock.
uint64_t BytesLeft(QdFileHandle *stream) {
  const uint64_t size = QdOsGetFileSize(stream), position = QdOsTell(stream);
  return size > position ? size - position : 0;
}

// A u32 length and that many bytes, refused when the stream holds fewer.
QdIoStatus ReadBlock(QdFileHandle *stream, uint8_t **r_bytes, uint32_t *r_size) {
  // A length of 1000 with 200 bytes left fails without allocating. A length of 0 succeeds and
  // leaves r_bytes as it was, which is how an absent mask is read. The buffer is handed to the
  // caller before it is filled, so if the read fails the caller still owns it; in load it then
  // belongs to the record.
  uint32_t size = 0;
  QdIoStatus status = QdIoReadUInt32(&size, stream);
  if (status != kQdIoStatusNormal) return status;
  *r_size = size;
  if (size == 0) return kQdIoStatusNormal;
  if (size > BytesLeft(stream)) return kQdIoStatusError;
  void *bytes = nullptr;
  if (!QdMemoryAllocate(size, &bytes)) return kQdIoStatusError;
  *r_bytes = static_cast<uint8_t *>(bytes);
  return QdIoReadBytes(bytes, size, stream);
}

// Writes the form ReadBlock expects. An empty block is just the four-byte zero length, and bytes
// is not touched then, so it may be null.
QdIoStatus WriteBlock(QdFileHandle *stream, const uint8_t *bytes, uint32_t size) {
  QdIoStatus status = QdIoWriteUInt32(size, stream);
  if (status == kQdIoStatusNormal && size != 0) status = QdIoWriteBytes(bytes, 1, size, stream);
  return status;
}

// The object's colours and patterns, taken out of the object and given back.
struct ObjectColors {
  QdColor *colors;
  QdStringRef *names;
  uint16_t mask, count;
  QdObjectPattern *patterns;
  uint16_t patternCount;
};

// Moves the tables out without copying: the caller becomes their owner and must pass them to
// PutColors or FreeColors. The object is left with null tables and zero counts, ready to hold a
// palette.
ObjectColors TakeColors(QdObject *object) {
  ObjectColors taken = {object->colors,       object->colorNames, object->colorPatternMask,
                        object->colorCount,   object->patterns,   object->patternCount};
  object->colors = nullptr, object->colorNames = nullptr;
  object->colorPatternMask = 0, object->colorCount = 0;
  object->patterns = nullptr, object->patternCount = 0;
  return taken;
}

// Overwrites the object's pointers without freeing them, so whatever the object holds must be
// released or owned elsewhere first. In save that is the palette copy.
void PutColors(QdObject *object, const ObjectColors &colors) {
  object->colors = colors.colors, object->colorNames = colors.names;
  object->colorPatternMask = colors.mask, object->colorCount = colors.count;
  object->patterns = colors.patterns, object->patternCount = colors.patternCount;
}

// Releases the names and patterns before the arrays that hold them. Either array may be null, and
// its loop is then skipped whatever the count says.
void FreeColors(const ObjectColors &colors) {
  for (uint16_t i = 0; colors.names != nullptr && i < colors.count; ++i)
    QdValueRelease(colors.names[i]);
  QdMemoryDeallocate(colors.colors);
  QdMemoryDeallocate(colors.names);
  for (uint16_t i = 0; colors.patterns != nullptr && i < colors.patternCount; ++i)
    QdPatternRelease(colors.patterns[i].pattern);
  QdMemoryDeallocate(colors.patterns);
}

}  // namespace

// Temporarily changes the object's colours, flags and ink, because QdObjectRecordSave writes them
// from the object itself. All of them are put back before its status is examined, so a failed
// write does not leave the palette in place of the object's colours.
QdIoStatus QdImage::save(QdFileHandle *stream, uint32_t part, uint32_t version) {
  // Has to come first: the representation, colours and flags are all read below and must reflect
  // the committed edit.
  commitEditing();
  QdIoStatus status = QdIoWriteUInt8(kQdObjectTagImage, stream);
  if (status != kQdIoStatusNormal) return status;
  const QdImageCompressedBitmap *record =
      rep != nullptr && rep->getType() == kQdImageRepTypeCompressed
          ? static_cast<QdCompressedImageRep *>(rep)->record
          : nullptr;
  // The flags and ink are adjusted below for the written record only; these copies bring them back
  // afterwards.
  const uint32_t saved_flags = flags;
  const uint8_t saved_ink = ink;
  RecordContext context = {this, false};
  ObjectColors own = {};
  // A compressed record sets the colours aside even when the object has none, since its palette
  // needs the object's colour fields. The part then stores a count of 0, which tells load that the
  // object had no colours of its own.
  if (colorCount != 0 || patternCount != 0 || record != nullptr) {
    own = TakeColors(this);
    context.colorsAside = true;
    setAside.clear();
    setAside.colorCount = own.count, setAside.colorMask = own.mask;
    // setAside only borrows these two tables; own remains the owner. Each path out therefore nulls
    // the pointers before calling clear. patternIds is different: it is allocated for setAside
    // itself.
    setAside.colors = own.colors, setAside.colorNames = own.names;
    setAside.patternCount = own.patternCount;
    if (own.patternCount != 0 &&
        !QdMemoryAllocate(own.patternCount * sizeof(uint32_t), reinterpret_cast<void **>(&setAside.patternIds))) {
      setAside.colors = nullptr, setAside.colorNames = nullptr;
      setAside.clear();
      PutColors(this, own);
      return kQdIoStatusError;
    }
    // Only the ids go into the file; load rebuilds the patterns from them with null pattern
    // pointers.
    for (uint16_t i = 0; i < own.patternCount; ++i) setAside.patternIds[i] = own.patterns[i].id;
    if (record != nullptr && record->colorCount != 0 && record->colors != nullptr) {
      // The object's count is 16 bits wide, so a longer palette is cut to 65535 entries instead of
      // wrapping.
      const uint16_t n = uint16_t(record->colorCount > 0xFFFF ? 0xFFFF : record->colorCount);
      void *table = nullptr;
      if (!QdMemoryAllocateCopy(record->colors, n * sizeof(QdColor), &table)) {
        setAside.colors = nullptr, setAside.colorNames = nullptr;
        setAside.clear();
        PutColors(this, own);
        return kQdIoStatusError;
      }
      // A copy, so that freeing the object's palette after the write leaves the record's own table
      // alone.
      colors = static_cast<QdColor *>(table);
      colorCount = n;
      // Sets one bit for each palette entry, up to seven: 3 colours give (1 << 3) - 1 = 7, and 7
      // or more give 127. The limit also keeps the shift from running past the width of the
      // integer.
      colorPatternMask = uint16_t(n >= 7 ? 127 : (1u << n) - 1);
    }
  }
  // Load assumes the object's rectangle when no size is stored, so a 64 by 64 picture in a 100 by
  // 50 object needs the flag.
  if (record != nullptr && (record->width != rect.width || record->height != rect.height))
    flags |= kQdImageFlagSizeStored;
  // Noted before the flags are restored, because the size words after the mask are written on the
  // strength of this flag and must agree with what the record announced.
  const bool kept_size_flag = (flags & kQdImageFlagSizeStored) != 0;
  // Older files have no separate blend ink here, so the opacity goes into the ink byte as its
  // distance from 100 with the high bit set: opacity 30 becomes 0x80 + 70 = 198. Opacity 50
  // becomes ink 18, which lacks the high bit, so load leaves it as a plain ink.
  if (version < kQdStackFileVersion2700 && ink == kInkBlend)
    ink = uint8_t(opacity == 50 ? 18 : 0x80 + (100 - (opacity > 100 ? 100 : opacity)));
  const bool references = getFlag(kQdImageFlagReferencesFile);
  // A picture kept by file name has no stored data, so its record must not announce any. The real
  // flags come back after the write.
  if (references) flags &= ~(0x8000 | 0x20000 | 0x40000 | 0x80000 | 0x400000);
  QdObjectRecordClassPart class_part;
  class_part.context = &context;
  class_part.write = WriteImagePart;
  // Colours set aside can only be stored in the extended block, so they force it even with no
  // rectangle and a resize quality of 0.
  const bool extended = hasCenterRect() || context.colorsAside || resizeQuality != 0;
  status = QdObjectRecordSave(this, stream, part, extended, version, class_part);
  // The size flag survives the restore, both for the words written further down and on the image
  // after saving. The other temporary changes are dropped.
  flags = saved_flags | (kept_size_flag ? uint32_t(kQdImageFlagSizeStored) : 0u);
  ink = saved_ink;
  if (context.colorsAside) {
    // Frees the palette copy; the object's own tables are safe in own until PutColors returns
    // them.
    QdMemoryDeallocate(colors);
    colors = nullptr;
    PutColors(this, own);
    // The set-aside store borrowed the object's own tables.
    setAside.colors = nullptr, setAside.colorNames = nullptr, setAside.colorCount = 0;
    setAside.clear();
  }
  if (status != kQdIoStatusNormal) return status;

  if (references) {
    status = QdIoWriteString(filename.get() != nullptr ? filename.get() : kQdEmptyString,
                             version >= kQdStackFileVersion7000, 2, stream);
  } else if (rep != nullptr) {
    const uint8_t *bytes = nullptr;
    uint32_t size = 0;
    if (rep->getType() == kQdImageRepTypeEncoded) {
      bytes = static_cast<QdEncodedImageRep *>(rep)->bytes;
      size = static_cast<QdEncodedImageRep *>(rep)->length;
    } else if (rep->getType() == kQdImageRepTypeVector) {
      bytes = static_cast<QdVectorImageRep *>(rep)->bytes;
      size = static_cast<QdVectorImageRep *>(rep)->length;
    } else if (record != nullptr) {
      bytes = record->data, size = record->dataSize;
    }
    // Follows the two layouts load knows: one block, preceded by the repeat count if flagged, or
    // else one block per plane.
    if (bytes != nullptr && size != 0) {
      if (getFlag(kQdImageFlagRepeatCountStored))
        status = QdIoWriteInt16(repeatCount, stream);
      if (status == kQdIoStatusNormal) status = WriteBlock(stream, bytes, size);
    } else if (record != nullptr && record->planes != nullptr) {
      for (uint32_t i = 0; i < record->colorCount && status == kQdIoStatusNormal; ++i)
        status = WriteBlock(stream, record->planes[i], record->planeSizes[i]);
    }
    // The mask block is always present in this branch; a picture without a record writes a zero
    // length, which load reads as no mask.
    if (status == kQdIoStatusNormal)
      status = record != nullptr ? WriteBlock(stream, record->mask, record->maskSize)
                                 : QdIoWriteUInt32(0, stream);
    if (status == kQdIoStatusNormal && getFlag(kQdImageFlagSizeStored)) {
      // Load reads these words as unsigned, so a width of 40000 survives the signed cast: the 16
      // bits are the same.
      status = QdIoWriteInt16(int16_t(record != nullptr ? record->width : 0), stream);
      if (status == kQdIoStatusNormal)
        status = QdIoWriteInt16(int16_t(record != nullptr ? record->height : 0), stream);
    }
  }
  if (status == kQdIoStatusNormal) status = QdIoWriteInt16(hotSpotX, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteInt16(hotSpotY, stream);
  if (status == kQdIoStatusNormal && getFlag(kQdImageFlagAngleStored))
    status = QdIoWriteInt16(int16_t(angle), stream);
  if (status == kQdIoStatusNormal) status = QdIoStatus(savePropertySets(stream, version));
  return status;
}

// Works in the order of the file. QdObjectRecordLoad leaves the palette in the object's colour
// fields while ReadImagePart collects the real colours in setAside; the picture is then built
// using the palette, and only after that are the real colours moved in. Exchanging them earlier
// would lose the palette and the colour count that selects the picture layout.
QdIoStatus QdImage::load(QdFileHandle *stream, QdStackFileReader &reader) {
  const uint32_t version = reader.version;
  // Cleared first because the part that would set them may be missing from the file, and a
  // leftover setAside would replace the object's colours at the end.
  resizeQuality = 0;
  setAside.clear();
  RecordContext context = {this, false};
  QdObjectRecordClassPart class_part;
  class_part.context = &context;
  class_part.read = ReadImagePart;
  QdIoStatus status = QdObjectRecordLoad(this, stream, reader, &class_part);
  if (status != kQdIoStatusNormal) return status;
  // Undoes the packing in save: 198 has the high bit set and a level of 70, giving opacity 30.
  // Levels from 100 to 127 give 0, where the subtraction would otherwise go negative and wrap in
  // the byte.
  if (version < kQdStackFileVersion2700 && (ink & 0x80) != 0) {
    const uint32_t level = ink & 0x7F;
    ink = kInkBlend;
    opacity = uint8_t(level >= 100 ? 0 : 100 - level);
  }
  if (getFlag(kQdImageFlagReferencesFile)) {
    QdAutoRef<QdStringRef> name;
    status = QdIoReadString(&name, version >= kQdStackFileVersion7000, 2, reader.charsetMapped,
                            stream);
    if (status != kQdIoStatusNormal) return status;
    setFilename(name.get() != nullptr ? name.get() : kQdEmptyString);
  } else if (colorCount != 0 || (flags & kFlagsStoredCompression) != 0) {
    QdImageCompressedBitmap *record = nullptr;
    if (!QdImageCompressedBitmapCreate(flags & kCompressionBits, &record)) return kQdIoStatusError;
    // Destroys the record on each way out of this branch, the successful one after
    // setCompressedRecord included, so the early returns need no clean-up of blocks already read
    // into it.
    struct Owner {
      QdImageCompressedBitmap *record;
      ~Owner() { QdImageCompressedBitmapDestroy(record); }
    } owner = {record};
    if (colorCount > kMaxPlanes || (flags & kFlagsStoredCompression) != 0) {
      // The value used when the file stores no repeat count.
      repeatCount = -1;
      if (getFlag(kQdImageFlagRepeatCountStored)) {
        status = QdIoReadInt16(&repeatCount, stream);
        if (status != kQdIoStatusNormal) return status;
      }
      status = ReadBlock(stream, &record->data, &record->dataSize);
      if (status != kQdIoStatusNormal) return status;
      if (version == 1400 && colorCount != 0) {
        // The old format wants a black entry after the table; it is not counted.
        void *grown = nullptr;
        // With 16 colours the table grows to 17 entries and the black one sits at index 16, while
        // colorCount stays 16. Only tables of exactly 16 or 256 colours are checked for the
        // extra-black flag.
        if (!QdMemoryReallocate(colors, (size_t(colorCount) + 1) * sizeof(QdColor), &grown))
          return kQdIoStatusError;
        colors = static_cast<QdColor *>(grown);
        colors[colorCount] = {0, 0, 0};
        if ((colorCount == 16 || colorCount == 256) &&
            QdImageColorTableLacksBlack(colors, colorCount))
          flags |= kQdImageFlagExtraBlack;
      }
    } else {
      const uint32_t planes = colorCount;
      void *block = nullptr;
      if (!QdMemoryAllocate(planes * sizeof(uint8_t *), &block)) return kQdIoStatusError;
      record->planes = static_cast<uint8_t **>(block);
      // Zeroed before the first block is read, so that if a later plane fails the record holds
      // null pointers for the planes not reached.
      memset(record->planes, 0, planes * sizeof(uint8_t *));
      if (!QdMemoryAllocate(planes * sizeof(uint32_t), &block)) return kQdIoStatusError;
      record->planeSizes = static_cast<uint32_t *>(block);
      memset(record->planeSizes, 0, planes * sizeof(uint32_t));
      record->colorCount = planes;
      for (uint32_t i = 0; i < planes; ++i) {
        status = ReadBlock(stream, &record->planes[i], &record->planeSizes[i]);
        if (status != kQdIoStatusNormal) return status;
      }
    }
    if (record->compression == kQdImageCompressionRle && colorCount != 0 &&
        !getFlag(kQdImageFlagNoColorTable)) {
      // Room for the black entry a version-1400 picture has after its table; the object's
      // colours hold only the counted ones.
      void *table = nullptr;
      // The record gets its own table because the object's palette is freed at the end of load.
      // Only the counted colours are copied; the zero fill makes the extra last entry black.
      if (!QdMemoryAllocate((size_t(colorCount) + 1) * sizeof(QdColor), &table))
        return kQdIoStatusError;
      memset(table, 0, (size_t(colorCount) + 1) * sizeof(QdColor));
      memcpy(table, colors, size_t(colorCount) * sizeof(QdColor));
      QdMemoryDeallocate(record->colors);
      record->colors = static_cast<QdColor *>(table);
      record->colorCount = colorCount;
    }
    status = ReadBlock(stream, &record->mask, &record->maskSize);
    if (status != kQdIoStatusNormal) return status;
    if (getFlag(kQdImageFlagSizeStored)) {
      uint16_t width = 0, height = 0;
      status = QdIoReadUInt16(&width, stream);
      if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&height, stream);
      if (status != kQdIoStatusNormal) return status;
      record->width = width, record->height = height;
    } else {
      record->width = rect.width, record->height = rect.height;
    }
    // A picture without a palette is taken as 32 bits a pixel, one with a palette as 8.
    record->depth = colorCount == 0 ? 32 : 8;
    // A run-length picture is decompressed later at this size: hold it to the decoder limits.
    if (record->compression == kQdImageCompressionRle &&
        !QdImageFrameSizeAllowed(record->width, record->height))
      return kQdIoStatusError;
    if (!setCompressedRecord(record)) return kQdIoStatusError;
  }
  status = QdIoReadInt16(&hotSpotX, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadInt16(&hotSpotY, stream);
  if (status == kQdIoStatusNormal && getFlag(kQdImageFlagAngleStored)) {
    uint16_t stored = 0;
    status = QdIoReadUInt16(&stored, stream);
    // Brings the angle into 0 to 359: a stored 370 becomes 10.
    angle = uint16_t(stored % 360);
  }
  if (status != kQdIoStatusNormal) return status;
  // The colours read with the object record were the palette.
  FreeColors(TakeColors(this));
  // The tables change owner here: the object takes the colours and names, and the pointers in
  // setAside are nulled so that clear does not touch them. Without set-aside colours the object
  // ends up with none, since the palette has just been freed.
  if (setAside.present) {
    colors = setAside.colors, colorNames = setAside.colorNames;
    colorCount = setAside.colorCount, colorPatternMask = setAside.colorMask;
    setAside.colors = nullptr, setAside.colorNames = nullptr;
    if (setAside.patternCount != 0) {
      void *block = nullptr;
      // patternCount is set only once the array exists; if the allocation fails the object has no
      // patterns and loading goes on.
      if (QdMemoryAllocate(setAside.patternCount * sizeof(QdObjectPattern), &block)) {
        patterns = static_cast<QdObjectPattern *>(block);
        patternCount = setAside.patternCount;
        for (uint16_t i = 0; i < patternCount; ++i) patterns[i] = {setAside.patternIds[i], nullptr};
      }
    }
    setAside.colorCount = 0;
    setAside.clear();
  }
  return QdIoStatus(loadPropertySets(stream, version, reader.charsetMapped));
}

// Ties the image tag to its factory, loader and saver. The casts to QdImage hold because the
// factory makes that type for this tag. The saver ignores the bool it is given, as save decides
// for itself whether the extended block is needed.
void QdImageRegisterRecordClass() {
  QdRecordClassRegister(QdRecordClass{
      kQdObjectTagImage, kQdChunkTypeImage, []() -> QdObject * { return new QdImage; },
      [](QdObject *object, QdFileHandle *stream, QdStackFileReader &reader) {
        return static_cast<QdImage *>(object)->load(stream, reader);
      },
      [](QdObject *object, QdFileHandle *stream, uint32_t part, bool, uint32_t version) {
        return static_cast<QdImage *>(object)->save(stream, part, version);
      }});
}
