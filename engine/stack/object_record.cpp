// The base object record: writing and reading it for every file version, with its extended
// block of tagged attributes and the text font it refers to through the logical font table.
#include "engine/stack/object_record.h"

#include <cstring>

#include "engine/stack/bitmap_effects_stream.h"
#include "engine/stack/logical_font_table.h"
#include "engine/stack/parent_script.h"
#include "engine/stack/stack_file_header.h"
#include "engine/stream/stream.h"

// Added to the corner of each rectangle as its record is written; the object's own rect is left
// alone, and loading does not take the offset off again. It is shared by all saves, so a value set
// for one of them stays in force until it is set back to zero.
QdPoint gSaveOffset = {0, 0};

namespace {

// Bits of the pattern word after its low four bits, the pattern count.
enum : uint16_t {
  // The count shares its word with the flags below, so it has four bits, at most 15, and saving
  // masks it to keep a larger count out of the flags.
  kPatternCountMask = 0xF,
  kPatternExtendedBlock = 0x10,
  kPatternOpacity = 0x20,
  kPatternNoFocusBorder = 0x40,
  kPatternReservedExtra = 0x80,
  // Set when an old-format script leaves its usual place after the font fields. It then opens the
  // extended block or, without a block, follows the announced fields with a 32-bit length. The
  // script flag in the record is cleared at the same time, so the reader does not look for it in
  // the usual place.
  kPatternLateScript = 0x100,
  kPatternCantSelect = 0x200,
  kPatternInk = 0x400,
  kPatternAltId = 0x800,
  kPatternTooltip = 0x1000,
  kPatternShadow = 0x2000,
  kPatternBorder = 0x4000,
  kPatternPropertySets = 0x8000,
};

// The requested layer mode in a control's layer bits.
constexpr uint32_t kLayerModeBits = 0x7;

// Flags of the base part of the extended attributes.
enum : uint32_t {
  // The bits also give the order of the fields: writing and reading both go from the lowest bit to
  // the highest. A new field therefore needs a higher bit and a place at the end of both
  // functions, and its bytes counted in MeasureBaseExtended.
  kExtendedNestedSets = 0x1,
  kExtendedBehavior = 0x2,
  kExtendedEffects = 0x4,
  kExtendedLayerMode = 0x8,
  kExtendedFontFlags = 0x10,
  kExtendedTheme = 0x20,
};

// The largest value the 16-bit prefix of old text can hold; scripts of this length or more take
// the late form.
constexpr uint16_t kLongScriptLength = 65535;

// The position in the array is the value kept in theme and themeClass, and 0 means none. Files
// hold the names instead. The bounds 3 and 23 in the measuring and writing code are the sizes of
// these two arrays and must change with them.
const char *const kThemeNames[] = {"", "native", "legacy"};
const char *const kThemeClassNames[] = {"",
                                        "button",
                                        "checkbox",
                                        "radiobutton",
                                        "tabbutton",
                                        "tabpane",
                                        "label",
                                        "inputfield",
                                        "list",
                                        "menu",
                                        "menuitem",
                                        "optionmenu",
                                        "pulldownmenu",
                                        "combobox",
                                        "popupmenu",
                                        "progressbar",
                                        "richtext",
                                        "scrollbar",
                                        "slider",
                                        "spinarrows",
                                        "tooltip",
                                        "window",
                                        "messagebox"};

// The search starts at 1, so an empty or unknown text gives 0 and does not fail the read. Case is
// ignored: "Legacy" gives 2 among the theme names.
template <size_t N>
uint32_t ParseEnumName(QdStringRef text, const char *const (&names)[N]) {
  for (uint32_t i = 1; i < N; ++i) {
    QdAutoRef<QdStringRef> name;
    if (QdStringCreateWithCString(names[i], &name) &&
        QdStringIsEqualTo(text, name, kQdStringOptionCompareCaseless))
      return i;
  }
  return 0;
}

bool IsUtf8(uint32_t version) {
  return version >= kQdStackFileVersion7000;
}

// The "text string" of records: UTF-8 from 7000, native with a 16-bit prefix before.
QdIoStatus WriteText(QdStringRef string, uint32_t version, QdFileHandle *stream) {
  return QdIoWriteString(string, IsUtf8(version), 2, stream);
}
QdIoStatus ReadText(QdStringRef *r_string, const QdStackFileReader &reader, QdFileHandle *stream) {
  return QdIoReadString(r_string, IsUtf8(reader.version), 2, reader.charsetMapped, stream);
}

// Folds the four bytes of the mix into one by XOR: id 0 with flags 0x180 gives 0x80 ^ 0x01 = 0x81.
// Both arguments must be the values written to the record, which can differ from those in the
// object.
uint8_t IntegrityByte(uint32_t id, uint32_t flags) {
  uint32_t mixed = id * 2654435761u ^ flags;
  return uint8_t(mixed ^ (mixed >> 8) ^ (mixed >> 16) ^ (mixed >> 24));
}

// The base part of the extended attributes: its flags and the bytes its fields take.
struct BaseExtended {
  // Zero means that no base part is written at all, not an empty one.
  uint32_t flags = 0;
  uint32_t length = 0;
};

// The length goes out ahead of the fields, so each sum here must match byte for byte what
// WriteExtendedAttributes writes; otherwise the reader would skip to the wrong place. An object
// with only a layer mode and partial font ownership gets flags 0x18 and length 2.
BaseExtended MeasureBaseExtended(QdObject *object, bool font_information, uint32_t version) {
  BaseExtended base;
  bool utf8 = IsUtf8(version);
  if (!utf8 && object->hasNestedCustomArrays()) {
    base.flags |= kExtendedNestedSets;
    // The sets and the u32 0 that ends them.
    base.length += object->measureNestedPropertySets() + 4;
  }
  // The byte is left out when the object owns font, style and size, because LoadFontInfo assumes
  // full ownership wherever font fields are present. An object that has those fields only for its
  // text height or Unicode state writes 0 here, which takes the ownership away again on loading.
  if (font_information && (object->fontFlags & kQdFontFlagsOwnAll) != kQdFontFlagsOwnAll) {
    base.flags |= kExtendedFontFlags;
    base.length += 1;
  }
  if (object->parentScript != nullptr) {
    QdParentScript *record = object->parentScript->getParentScript();
    base.flags |= kExtendedBehavior;
    // The 6 bytes are two single bytes and the 32-bit id. The empty string that follows the stack
    // name has to be counted as well.
    base.length +=
        6 + QdObjectOutputStreamMeasureString(QdNameGetString(record->getStackName()), utf8) +
        QdObjectOutputStreamMeasureString(kQdEmptyString, utf8);
  }
  if (const QdControl *control = object->asControl()) {
    if (control->bitmapEffects != nullptr) {
      base.flags |= kExtendedEffects;
      base.length += QdBitmapEffectsMeasure(control->bitmapEffects);
    }
    if ((control->layerBits & kLayerModeBits) != 0) {
      base.flags |= kExtendedLayerMode;
      base.length += 1;
    }
  }
  if (object->theme != 0 || object->themeClass != 0) {
    base.flags |= kExtendedTheme;
    QdAutoRef<QdStringRef> theme, theme_class;
    // A value past the end of the table is measured as the empty name, just as it is written, so
    // the two lengths agree. It reads back as 0.
    QdStringCreateWithCString(object->theme < 3 ? kThemeNames[object->theme] : "", &theme);
    QdStringCreateWithCString(object->themeClass < 23 ? kThemeClassNames[object->themeClass] : "",
                              &theme_class);
    base.length += QdObjectOutputStreamMeasureString(theme, utf8) +
                   QdObjectOutputStreamMeasureString(theme_class, utf8);
  }
  return base;
}

// The class part comes first and is written even when it is empty, because the reader takes the
// block's first tag for the class's and the next for the base part. It is produced by a callback,
// or from a raw body, or as a tag with at most one 32-bit word.
QdIoStatus WriteExtendedAttributes(QdObject *object, QdFileHandle *stream, uint32_t version,
                                   QdObjectRecordClassPart class_part, const BaseExtended &base) {
  QdObjectOutputStream out(stream);
  bool utf8 = IsUtf8(version);
  QdIoStatus status = kQdIoStatusNormal;
  if (class_part.write != nullptr) {
    status = class_part.write(class_part.context, out, version);
  } else if (class_part.rawBody) {
    // The leading word stands before the tag and is not counted in its length, so it is found
    // again only by a reader asked with the same leadingWord setting.
    if (class_part.leadingWord) status = out.writeUInt32(class_part.leading);
    if (status == kQdIoStatusNormal)
      status = out.writeTag(class_part.tag, uint32_t(class_part.body.size()));
    for (uint8_t byte : class_part.body)
      if (status == kQdIoStatusNormal) status = out.writeUInt8(byte);
  } else {
    if (class_part.leadingWord) status = out.writeUInt32(class_part.leading);
    // dataLength has to be 0 or 4: only 4 is followed by data, and another length would announce
    // bytes that are not there.
    if (status == kQdIoStatusNormal) status = out.writeTag(class_part.tag, class_part.dataLength);
    if (status == kQdIoStatusNormal && class_part.dataLength == 4)
      status = out.writeUInt32(class_part.data);
  }
  // Without flags the second tag is left out, and the reader knows this from the block having no
  // bytes left.
  if (status == kQdIoStatusNormal && base.flags != 0) {
    status = out.writeTag(base.flags, base.length);
    if (status == kQdIoStatusNormal && (base.flags & kExtendedNestedSets) != 0)
      status = object->saveNestedPropertySets(&out);
    if (status == kQdIoStatusNormal && (base.flags & kExtendedBehavior) != 0) {
      QdParentScript *record = object->parentScript->getParentScript();
      // The reader takes in this byte and the next without acting on their values, but both belong
      // to the 6 bytes measured.
      status = out.writeUInt8(1);
      if (status == kQdIoStatusNormal) status = out.writeUInt8(128);
      if (status == kQdIoStatusNormal) status = out.writeUInt32(record->getId());
      if (status == kQdIoStatusNormal)
        status = out.writeStringRef(QdNameGetString(record->getStackName()), utf8);
      if (status == kQdIoStatusNormal) status = out.writeStringRef(kQdEmptyString, utf8);
    }
    // The effects and layer-mode flags are only ever set for a control.
    const QdControl *control = object->asControl();
    if (status == kQdIoStatusNormal && (base.flags & kExtendedEffects) != 0)
      status = QdBitmapEffectsSave(control->bitmapEffects, out);
    if (status == kQdIoStatusNormal && (base.flags & kExtendedLayerMode) != 0)
      status = out.writeUInt8(uint8_t(control->layerBits & kLayerModeBits));
    if (status == kQdIoStatusNormal && (base.flags & kExtendedFontFlags) != 0)
      status = out.writeUInt8(object->fontFlags & kQdFontFlagsOwnAll);
    if (status == kQdIoStatusNormal && (base.flags & kExtendedTheme) != 0) {
      QdAutoRef<QdStringRef> theme, theme_class;
      QdStringCreateWithCString(object->theme < 3 ? kThemeNames[object->theme] : "", &theme);
      QdStringCreateWithCString(object->themeClass < 23 ? kThemeClassNames[object->themeClass] : "",
                                &theme_class);
      status = out.writeStringRef(theme, utf8);
      if (status == kQdIoStatusNormal) status = out.writeStringRef(theme_class, utf8);
    }
  }
  // The caller writes the closing zero straight to the file handle and then finds the block's end
  // with QdOsTell, so nothing may still be held back in out by then.
  if (status == kQdIoStatusNormal) status = out.flush();
  return status;
}

// The base part of the extended attributes, its tag and length read.
QdIoStatus ReadBaseExtended(QdObject *object, QdObjectInputStream &in, QdStackFileReader &reader,
                            uint32_t tag, uint32_t part_length) {
  QdIoStatus status;
  // Only controls carry effects and a layer mode.
  QdControl *control = object->asControl();
  // This comes before the first read because the steps for effects and layer mode below use
  // control without testing it.
  if ((tag & (kExtendedEffects | kExtendedLayerMode)) != 0 && control == nullptr)
    return kQdIoStatusError;
  bool utf8 = IsUtf8(reader.version);
  if ((tag & kExtendedNestedSets) != 0) {
    status = object->loadNestedPropertySets(&in);
    if (status != kQdIoStatusNormal) return status;
  }
  if ((tag & kExtendedBehavior) != 0) {
    uint8_t marker, kind;
    uint32_t behavior_id;
    QdAutoRef<QdStringRef> stack_name, unused;
    QdAutoRef<QdNameRef> name;
    // All five values are read before the reference is set, so a record cut off in the middle
    // leaves no half-read behavior on the object.
    status = in.readUInt8(&marker);
    if (status == kQdIoStatusNormal) status = in.readUInt8(&kind);
    if (status == kQdIoStatusNormal) status = in.readUInt32(&behavior_id);
    if (status == kQdIoStatusNormal) status = in.readStringRef(&stack_name, utf8);
    if (status == kQdIoStatusNormal) status = in.readStringRef(&unused, utf8);
    if (status != kQdIoStatusNormal) return status;
    if (!QdNameCreate(stack_name, &name) || !object->setParentScriptRef(behavior_id, name))
      return kQdIoStatusError;
    reader.behaviorReferenceLoaded = true;
  }
  if ((tag & kExtendedEffects) != 0) {
    status = QdBitmapEffectsLoad(&control->bitmapEffects, in);
    if (status != kQdIoStatusNormal) return status;
  }
  if ((tag & kExtendedLayerMode) != 0) {
    uint8_t mode;
    status = in.readUInt8(&mode);
    if (status != kQdIoStatusNormal) return status;
    // Only the low three bits come from the file, and the other layer bits keep their values: a
    // byte of 0x0A gives mode 2.
    control->layerBits = (control->layerBits & ~kLayerModeBits) | (mode & kLayerModeBits);
    control->layerDirty |= 1;
  }
  if ((tag & kExtendedFontFlags) != 0) {
    uint8_t font_flags;
    status = in.readUInt8(&font_flags);
    if (status != kQdIoStatusNormal) return status;
    // This replaces the full ownership that LoadFontInfo set and every other font flag with it, so
    // the flags the font table entry brings can only be added after this point.
    object->fontFlags = font_flags;
  }
  if ((tag & kExtendedTheme) != 0) {
    QdAutoRef<QdStringRef> theme, theme_class;
    status = in.readStringRef(&theme, utf8);
    if (status == kQdIoStatusNormal) status = in.readStringRef(&theme_class, utf8);
    if (status != kQdIoStatusNormal) return status;
    object->theme = ParseEnumName(theme, kThemeNames);
    object->themeClass = ParseEnumName(theme_class, kThemeClassNames);
  }
  // Bytes after the fields known here are passed over, so a part with further flag bits still
  // leaves the stream at the part's end.
  return in.skipToRecordEnd(part_length);
}

// Reads the class part and the base part of the extended attributes from a block of length
// bytes. Effects and a layer mode on an object that is no control fail the read.
QdIoStatus ReadExtendedAttributes(QdObject *object, QdObjectInputStream &in,
                                  QdStackFileReader &reader, int64_t length,
                                  QdObjectRecordClassPart *r_class_part) {
  // A block with nothing left for attributes is no error; the object keeps the values it has.
  if (length <= 0) return kQdIoStatusNormal;
  QdIoStatus status;
  if (r_class_part->read != nullptr) {
    // The callback has to lower length by all it consumed, since what remains decides whether a
    // base part follows.
    status = r_class_part->read(r_class_part->context, in, reader.version, &length);
    if (status != kQdIoStatusNormal || length <= 0) return status;
    uint32_t tag, part_length, header;
    status = in.readTag(&tag, &part_length, &header);
    if (status != kQdIoStatusNormal) return status;
    // The mark must be set after the tag is read, because part_length counts from here and does
    // not include the bytes of the tag and length themselves.
    in.markRecordStart();
    return ReadBaseExtended(object, in, reader, tag, part_length);
  }
  if (r_class_part->leadingWord) {
    // Too few bytes for the word end the attributes normally, and the leftovers are for
    // LoadExtendedBlock to deal with.
    if (length < 4) return kQdIoStatusNormal;
    status = in.readUInt32(&r_class_part->leading);
    if (status != kQdIoStatusNormal) return status;
    length -= 4;
    if (length <= 0) return kQdIoStatusNormal;
  }
  uint32_t tag, part_length, header;
  status = in.readTag(&tag, &part_length, &header);
  if (status != kQdIoStatusNormal) return status;
  in.markRecordStart();
  if (r_class_part->rawBody) {
    // The part's length comes from the file: it must lie inside the block.
    if (int64_t(part_length) > length - int64_t(header)) return kQdIoStatusError;
    // The check above has to come before this, or a damaged length would decide how much memory is
    // allocated.
    r_class_part->body.resize(part_length);
    if (part_length != 0) status = in.readBytes(r_class_part->body.data(), part_length);
    if (status != kQdIoStatusNormal) return status;
  } else if ((tag & 1) != 0 && part_length >= 4) {
    // Bit 0 of the tag announces the word. A part longer than four bytes is accepted too, and the
    // skip below passes over the rest.
    status = in.readUInt32(&r_class_part->data);
    if (status != kQdIoStatusNormal) return status;
    r_class_part->dataLength = 4;
  }
  status = in.skipToRecordEnd(part_length);
  if (status != kQdIoStatusNormal) return status;
  r_class_part->tag = tag;
  // What the class part used is the tag with its length field plus the body: with 20 bytes left, a
  // header of 2 and a part of 8, 10 remain for the base part.
  length -= int64_t(header) + part_length;
  if (length <= 0) return kQdIoStatusNormal;
  status = in.readTag(&tag, &part_length, &header);
  if (status != kQdIoStatusNormal) return status;
  in.markRecordStart();
  return ReadBaseExtended(object, in, reader, tag, part_length);
}

// The width is the size of the length prefix and matters only for the form that is not terminated.
// In the terminated form the bytes a, b, 0, c are written as a, b, 0. A null script counts as an
// empty one, and a script that cannot be converted fails before anything is written.
QdIoStatus WriteNativeScript(QdStringRef script, uint32_t width, bool terminated,
                             QdFileHandle *stream) {
  char *bytes = nullptr;
  uint32_t count = 0;
  if (script != nullptr && !QdStringIsEmpty(script) &&
      !QdStringConvertToNative(script, &bytes, &count))
    return kQdIoStatusError;
  QdIoStatus status;
  // The block's form: the bytes and a zero, a single zero when empty. It is read up to its
  // first zero, so a script holding a zero keeps only the text before it.
  if (terminated)
    status = QdIoWriteBytes(bytes != nullptr ? bytes : "", 1,
                            QdIoLengthBeforeZero(bytes, count) + 1, stream);
  else
    status = QdIoWriteCString(bytes, count, width, true, stream);
  QdMemoryDeallocate(bytes);
  return status;
}

// The attributes are made on first use and zeroed, so a new set starts with a null name. Null
// comes back only when the allocation fails.
QdObjectFontAttributes *EnsureFontAttributes(QdObject *object) {
  if (object->fontAttributes == nullptr &&
      !QdMemoryNewZeroedArray(1, sizeof(QdObjectFontAttributes),
                              reinterpret_cast<void **>(&object->fontAttributes)))
    return nullptr;
  return object->fontAttributes;
}

// Reference and flag have to change together, because saving goes by the flag to decide whether
// the record has a script. An empty script is kept as null.
void SetScript(QdObject *object, QdStringRef script) {
  bool has = script != nullptr && !QdStringIsEmpty(script);
  object->setScriptRef(has ? script : nullptr);
  object->setFlag(has, kQdObjectFlagHasScript);
}

}  // namespace

// Each attribute is looked up on its own, nearest object first. A field that owns only its size,
// on a card that owns only its style, gets the size from itself, the style from the card and the
// name from further up. The name is handed out without a retain, so a caller that keeps it must
// retain it.
void QdObjectGetFontAttributes(QdObject *object, QdNameRef *r_name, uint16_t *r_style,
                               uint16_t *r_size) {
  QdNameRef name = nullptr;
  bool have_style = false, have_size = false;
  uint16_t style = 0, size = 0;
  for (QdObject *o = object; o != nullptr; o = o->getOwner()) {
    const QdObjectFontAttributes *own = o->fontAttributes;
    if (own == nullptr) continue;
    // An owner flag with a null name does not end the search for a name. Style and size have
    // separate found markers because 0 can be a value someone set.
    if (name == nullptr && (o->fontFlags & kQdFontFlagOwnFont) != 0) name = own->name;
    if (!have_style && (o->fontFlags & kQdFontFlagOwnStyle) != 0)
      style = own->style, have_style = true;
    if (!have_size && (o->fontFlags & kQdFontFlagOwnSize) != 0) size = own->size, have_size = true;
  }
  QdNameRef fallback_name;
  uint16_t fallback_style, fallback_size;
  bool unicode;
  // The table's fallback entry fills in whatever no object along the chain owns.
  QdLogicalFontTableGet(UINT32_MAX, &fallback_name, &fallback_style, &fallback_size, &unicode);
  *r_name = name != nullptr ? name : fallback_name;
  *r_style = have_style ? style : fallback_style;
  *r_size = have_size ? size : fallback_size;
}

// The answer decides both the flag and the presence of the font index and text height in the
// record, so it is asked once per save. A Unicode state that differs from the owner's counts as
// well, even if the owner is the one that needs it, since a record without font fields takes over
// the owner's Unicode entry flag on loading.
bool QdObjectHasFontInformation(QdObject *object) {
  if ((object->fontFlags & (kQdFontFlagsOwnAll | kQdFontFlagNeedsUnicode)) != 0) return true;
  if (object->textHeight != 0) return true;
  QdObject *owner = object->getOwner();
  return owner != nullptr && (owner->fontFlags & kQdFontFlagNeedsUnicode) !=
                                 (object->fontFlags & kQdFontFlagNeedsUnicode);
}

// The entry is found from the effective attributes, so it also contains inherited ones; the
// ownership byte in the extended block tells them apart when the record is loaded.
uint32_t QdObjectGetFontIndex(QdObject *object) {
  QdNameRef name;
  uint16_t style, size;
  QdObjectGetFontAttributes(object, &name, &style, &size);
  return QdLogicalFontTableFind(name, style, size,
                                (object->fontFlags & kQdFontFlagNeedsUnicode) != 0);
}

void QdObjectSetFontFromIndex(QdObject *object, const QdLogicalFontTable &fonts, uint32_t index) {
  QdNameRef name;
  uint16_t style, size;
  bool unicode;
  fonts.get(index, &name, &style, &size, &unicode);
  // The entry's Unicode state applies even to an object that owns no attribute, so this stands
  // before the early return.
  if (unicode) object->fontFlags |= kQdFontFlagUnicodeEntry;
  if ((object->fontFlags & kQdFontFlagsOwnAll) == 0) return;
  QdObjectFontAttributes *own = EnsureFontAttributes(object);
  if (own == nullptr) {
    // With no memory for its attributes the object gives up ownership and takes its font from its
    // owners, rather than claiming values it does not hold. The caller is not told.
    object->fontFlags &= ~kQdFontFlagsOwnAll;
    return;
  }
  QdValueRelease(own->name);
  own->name = (object->fontFlags & kQdFontFlagOwnFont) != 0
                  ? static_cast<QdNameRef>(QdValueRetain(name))
                  : nullptr;
  own->style = (object->fontFlags & kQdFontFlagOwnStyle) != 0 ? style : 0;
  own->size = (object->fontFlags & kQdFontFlagOwnSize) != 0 ? size : 0;
}

// Takes its own reference to the name and marks all attributes as owned. When it returns false the
// object is unchanged.
bool QdObjectSetOwnFont(QdObject *object, QdNameRef name, uint16_t style, uint16_t size) {
  QdObjectFontAttributes *own = EnsureFontAttributes(object);
  if (own == nullptr) return false;
  QdValueRelease(own->name);
  own->name = name != nullptr ? static_cast<QdNameRef>(QdValueRetain(name)) : nullptr;
  own->style = style;
  own->size = size;
  object->fontFlags |= kQdFontFlagsOwnAll;
  return true;
}

// The order of the writes is the file format, and QdObjectRecordLoad reads in the same order, so a
// change here needs its match there. The version decides the text encoding, the place of the
// script and whether the record has a tail. A record for a nonzero part carries id 0. On failure
// the part already written stays in the stream.
QdIoStatus QdObjectRecordSave(QdObject *object, QdFileHandle *stream, uint32_t part, bool extended,
                              uint32_t version, QdObjectRecordClassPart class_part) {
  bool font_information = QdObjectHasFontInformation(object);
  // This has to be measured before the first write: its flags decide whether there is a block, and
  // that settles the place of the script and the object flags, which come early in the record.
  BaseExtended base = MeasureBaseExtended(object, font_information, version);
  bool old = version < kQdStackFileVersion7000;
  // An object with any base attribute gets a block even when the caller did not ask for one or the
  // version is below 2700; otherwise those attributes would be lost.
  bool block = (extended && version >= kQdStackFileVersion2700) || base.flags != 0;

  QdStringRef script = object->getScript();
  // The script flag is corrected on the object itself, while the font flag goes only into the
  // local copy below and is worked out afresh at each save.
  if (script != nullptr && !QdStringIsEmpty(script)) object->flags |= kQdObjectFlagHasScript;
  uint32_t flags = object->flags | (font_information ? uint32_t(kQdObjectFlagFontInfo) : 0u);
  uint16_t pattern_word = uint16_t(object->patternCount & kPatternCountMask);
  if (block) pattern_word |= kPatternExtendedBlock;
  bool has_script = (flags & kQdObjectFlagHasScript) != 0;
  // For example, an old-format script of 200 characters stays in its usual place without a block
  // and moves into the block with one. A script of 70000 characters without a block is written
  // late, with a 32-bit length.
  if (old && has_script &&
      (block || (script != nullptr && QdStringGetLength(script) >= kLongScriptLength))) {
    pattern_word |= kPatternLateScript;
    flags &= ~kQdObjectFlagHasScript;
  }

  QdIoStatus status = QdIoWriteUInt32(part != 0 ? 0 : object->id, stream);
  if (status == kQdIoStatusNormal)
    status = WriteText(object->name ? QdNameGetString(object->name) : nullptr, version, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt32(flags, stream);
  if (status == kQdIoStatusNormal && font_information) {
    status = QdIoWriteInt16(int16_t(QdObjectGetFontIndex(object)), stream);
    if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(object->textHeight, stream);
  }
  if (status == kQdIoStatusNormal && (flags & kQdObjectFlagHasScript) != 0)
    status = WriteText(script, version, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(object->colorPatternMask, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(object->colorCount, stream);
  for (uint16_t i = 0; i < object->colorCount && status == kQdIoStatusNormal; ++i) {
    status = QdIoWriteColor(object->colors[i], stream);
    if (status == kQdIoStatusNormal)
      status = WriteText(object->colorNames != nullptr ? object->colorNames[i] : nullptr, version,
                         stream);
  }

  // From here on a bit is set only for a value that differs from its default, and fields at their
  // default take no bytes. The property set bit is set for every version, but the set follows in
  // this record only before 7000, and LoadAnnouncedFields applies the same condition.
  if (object->propertySets != nullptr) pattern_word |= kPatternPropertySets;
  if (object->borderWidth != 2) pattern_word |= kPatternBorder;
  if (object->shadowOffset != 4) pattern_word |= kPatternShadow;
  if (object->tooltip && !QdStringIsEmpty(object->tooltip)) pattern_word |= kPatternTooltip;
  if (object->altId != 0) pattern_word |= kPatternAltId;
  if (object->ink != 3) pattern_word |= kPatternInk;
  if (version >= kQdStackFileVersion2700 && object->opacity != 100) pattern_word |= kPatternOpacity;
  if ((object->extraFlags & kQdExtraFlagCantSelect) != 0) pattern_word |= kPatternCantSelect;
  if ((object->extraFlags & 0x2) != 0) pattern_word |= kPatternReservedExtra;
  if ((object->extraFlags & kQdExtraFlagNoFocusBorder) != 0) pattern_word |= kPatternNoFocusBorder;
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(pattern_word, stream);
  for (uint16_t i = 0; i < (pattern_word & kPatternCountMask) && status == kQdIoStatusNormal; ++i)
    status = QdIoWriteUInt32(object->patterns[i].id, stream);
  if (status == kQdIoStatusNormal)
    status = QdIoWriteInt16(int16_t(object->rect.x + gSaveOffset.x), stream);
  if (status == kQdIoStatusNormal)
    status = QdIoWriteInt16(int16_t(object->rect.y + gSaveOffset.y), stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(object->rect.width, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(object->rect.height, stream);
  if (status != kQdIoStatusNormal) return status;

  if (old && (pattern_word & kPatternPropertySets) != 0) {
    status = object->saveDefaultPropertySet(stream);
  }
  if (status == kQdIoStatusNormal && (pattern_word & kPatternBorder) != 0)
    status = QdIoWriteUInt8(object->borderWidth, stream);
  if (status == kQdIoStatusNormal && (pattern_word & kPatternShadow) != 0)
    status = QdIoWriteInt8(object->shadowOffset, stream);
  if (status == kQdIoStatusNormal && (pattern_word & kPatternTooltip) != 0) {
    // Tooltips have three forms: native text before 5500, a UTF-8 C string from 5500 up to 7000,
    // and the usual UTF-8 string from 7000. The reader splits at the same versions.
    if (version < kQdStackFileVersion5500)
      status = QdIoWriteString(object->tooltip, false, 2, stream);
    else if (old)
      status = QdIoWriteStringAsUtf8CString(object->tooltip, 2, stream);
    else
      status = QdIoWriteString(object->tooltip, true, 2, stream);
  }
  if (status == kQdIoStatusNormal && (pattern_word & kPatternAltId) != 0)
    status = QdIoWriteUInt16(object->altId, stream);
  // Inks 25 to 127 are not put into versions before 2700: ink 30 is written there as 3, the
  // default. The byte is still written, since its bit is already in the pattern word.
  if (status == kQdIoStatusNormal && (pattern_word & kPatternInk) != 0)
    status = QdIoWriteUInt8(
        version < kQdStackFileVersion2700 && object->ink >= 25 && object->ink < 0x80 ? 3
                                                                           : object->ink, stream);
  if (status != kQdIoStatusNormal) return status;

  if (block) {
    // The length is not known yet, so its place is remembered here and filled once the block is
    // complete.
    uint64_t start = QdOsTell(stream);
    status = QdIoWriteUInt32(0, stream);
    // In old formats the block starts with a script even if it is empty, because the reader
    // expects at least its closing zero.
    if (status == kQdIoStatusNormal && old) status = WriteNativeScript(script, 0, true, stream);
    if (status == kQdIoStatusNormal)
      status = WriteExtendedAttributes(object, stream, version, class_part, base);
    // LoadExtendedBlock fails the record if this closing zero is not where it expects it.
    if (status == kQdIoStatusNormal && old) status = QdIoWriteUInt8(0, stream);
    if (status != kQdIoStatusNormal) return status;
    uint64_t end = QdOsTell(stream);
    // The length leaves out its own four bytes but covers the script and the closing zero: a block
    // from 100 to 140 has length 36, stored high byte first as 0, 0, 0, 36.
    uint32_t length = uint32_t(end - start - 4);
    uint8_t bytes[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                        uint8_t(length)};
    if (QdOsWriteAt(start, bytes, 4, stream) != kQdOsStatusNormal) return kQdIoStatusError;
  } else if ((pattern_word & kPatternLateScript) != 0) {
    status = WriteNativeScript(script, 4, false, stream);
  }
  // This tail comes after the block and exists only from 2700. The last byte is made from the id
  // and flags as they were written, so with id 0 for a part and without a script flag that was
  // cleared above.
  if (status == kQdIoStatusNormal && version >= kQdStackFileVersion2700) {
    if ((pattern_word & kPatternOpacity) != 0) status = QdIoWriteUInt8(object->opacity, stream);
    if (status == kQdIoStatusNormal)
      status = QdIoWriteUInt8(IntegrityByte(part != 0 ? 0 : object->id, flags), stream);
  }
  return status;
}

namespace {

// The id, name and flags that open every record.
QdIoStatus LoadIdentity(QdObject *object, QdFileHandle *stream, const QdStackFileReader &reader) {
  QdAutoRef<QdStringRef> name;
  QdIoStatus status = QdIoReadUInt32(&object->id, stream);
  if (status == kQdIoStatusNormal) status = ReadText(&name, reader, stream);
  // The flags are taken over as they are in the file. Until the later steps adjust them, the
  // script and font bits tell what follows in the stream, not what the object holds.
  if (status == kQdIoStatusNormal) status = QdIoReadUInt32(&object->flags, stream);
  if (status != kQdIoStatusNormal) return status;
  if (QdStringIsEmpty(name)) {
    object->setNameRef(nullptr);
  } else {
    QdAutoRef<QdNameRef> interned;
    if (!QdNameCreate(name, &interned)) return kQdIoStatusError;
    object->setNameRef(interned);
  }
  return kQdIoStatusNormal;
}

// The object's own font: in place before version 1300, else an index into the font table,
// which r_font_index receives (-1 when the object has no font of its own).
QdIoStatus LoadFontInfo(QdObject *object, QdFileHandle *stream, const QdStackFileReader &reader,
                        int32_t *r_font_index) {
  *r_font_index = -1;
  // Without font fields everything is inherited, including the owner's Unicode entry flag, so the
  // owner has to be attached and have its own flags before this object is loaded.
  if ((object->flags & kQdObjectFlagFontInfo) == 0) {
    if (QdObject *owner = object->getOwner();
        owner != nullptr && (owner->fontFlags & kQdFontFlagUnicodeEntry) != 0)
      object->fontFlags |= kQdFontFlagUnicodeEntry;
    return kQdIoStatusNormal;
  }
  object->fontFlags |= kQdFontFlagsOwnAll;
  QdIoStatus status;
  // Versions up to and including 1300 hold the name, height, size and style in the record itself.
  // No table is needed for them, so the index stays -1.
  if (reader.version <= 1300) {
    QdAutoRef<QdNameRef> font;
    uint16_t height, size, style;
    status = QdIoReadName(&font, false, 2, reader.charsetMapped, stream);
    if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&height, stream);
    if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&size, stream);
    if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&style, stream);
    if (status != kQdIoStatusNormal) return status;
    object->textHeight = height;
    if (!QdObjectSetOwnFont(object, font, style, size)) return kQdIoStatusError;
    return kQdIoStatusNormal;
  }
  // The index is stored as a signed value but taken back as unsigned: 40000 is written as -25536
  // and becomes 40000 again. A real index is therefore never negative and cannot be mistaken for
  // the -1 of an object without one.
  int16_t index;
  status = QdIoReadInt16(&index, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&object->textHeight, stream);
  if (status != kQdIoStatusNormal) return status;
  *r_font_index = uint16_t(index);
  return kQdIoStatusNormal;
}

// The colour and pattern mask and the colours it names, each with its colour name.
QdIoStatus LoadColors(QdObject *object, QdFileHandle *stream, const QdStackFileReader &reader) {
  uint16_t color_count;
  QdIoStatus status = QdIoReadUInt16(&object->colorPatternMask, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&color_count, stream);
  if (status != kQdIoStatusNormal) return status;
  // Each colour set in the mask needs its entry: fewer colours than slots would index past
  // the arrays. More colours than slots are allowed, since an image keeps its whole palette
  // there under a mask of at most seven slots. Each colour takes at least eight bytes.
  if (color_count < __builtin_popcount(object->colorPatternMask & 0xFFu)) return kQdIoStatusError;
  if (uint64_t(color_count) * 8 > QdOsGetRemaining(stream)) return kQdIoStatusError;
  if (color_count == 0) return kQdIoStatusNormal;
  // Replacing arrays that are already there would lose them, so a record can only be loaded into
  // an object that has no colours yet.
  if (object->colors != nullptr || object->colorNames != nullptr) return kQdIoStatusError;
  if (!QdMemoryNewZeroedArray(color_count, sizeof(QdColor),
                              reinterpret_cast<void **>(&object->colors)) ||
      !QdMemoryNewZeroedArray(color_count, sizeof(QdStringRef),
                              reinterpret_cast<void **>(&object->colorNames)))
    return kQdIoStatusError;
  // The count is set as soon as both arrays exist, so it matches them even if a read below fails.
  // Entries not reached stay zeroed.
  object->colorCount = color_count;
  for (uint16_t i = 0; i < color_count; ++i) {
    QdAutoRef<QdStringRef> color_name;
    status = QdIoReadColor(&object->colors[i], stream);
    if (status == kQdIoStatusNormal) status = ReadText(&color_name, reader, stream);
    if (status != kQdIoStatusNormal) return status;
    // The object takes over the reference here; an empty name stays null.
    if (!QdStringIsEmpty(color_name)) object->colorNames[i] = color_name.take();
  }
  return kQdIoStatusNormal;
}

// The pattern word (which says what follows), the patterns the mask names and the rectangle.
QdIoStatus LoadPatternsAndRect(QdObject *object, QdFileHandle *stream, uint16_t *r_pattern_word) {
  uint16_t &pattern_word = *r_pattern_word;
  QdIoStatus status = QdIoReadUInt16(&pattern_word, stream);
  if (status != kQdIoStatusNormal) return status;
  uint16_t pattern_count = pattern_word & kPatternCountMask;
  // The high byte of the mask names the patterns and the low byte the colours: 0x0503 asks for two
  // patterns and at least two colours. Unlike the colours, the patterns must match their count
  // exactly.
  if (pattern_count != __builtin_popcount(object->colorPatternMask >> 8)) return kQdIoStatusError;
  if (pattern_count > 0) {
    if (object->patterns != nullptr) return kQdIoStatusError;
    if (!QdMemoryNewZeroedArray(pattern_count, sizeof(QdObjectPattern),
                                reinterpret_cast<void **>(&object->patterns)))
      return kQdIoStatusError;
    object->patternCount = pattern_count;
    for (uint16_t i = 0; i < pattern_count && status == kQdIoStatusNormal; ++i)
      status = QdIoReadUInt32(&object->patterns[i].id, stream);
  }
  int16_t x = 0, y = 0;
  if (status == kQdIoStatusNormal) status = QdIoReadInt16(&x, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadInt16(&y, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&object->rect.width, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&object->rect.height, stream);
  if (status != kQdIoStatusNormal) return status;
  object->rect.x = x;
  object->rect.y = y;
  return kQdIoStatusNormal;
}

// The fields the pattern word announces: the old default property set, border, shadow,
// tooltip, alternate id and ink, and the two flags it carries itself.
QdIoStatus LoadAnnouncedFields(QdObject *object, QdFileHandle *stream,
                               const QdStackFileReader &reader, uint16_t pattern_word) {
  const uint32_t version = reader.version;
  bool old = version < kQdStackFileVersion7000;
  QdIoStatus status = kQdIoStatusNormal;
  if (old && (pattern_word & kPatternPropertySets) != 0) {
    status = object->loadDefaultPropertySet(stream, reader.charsetMapped);
    if (status != kQdIoStatusNormal) return status;
  }
  // A missing bit leaves the object's value alone, so the object has to arrive with the defaults
  // that saving leaves out: border width 2, shadow offset 4, no tooltip, alternate id 0 and ink 3.
  if ((pattern_word & kPatternBorder) != 0) status = QdIoReadUInt8(&object->borderWidth, stream);
  if (status == kQdIoStatusNormal && (pattern_word & kPatternShadow) != 0)
    status = QdIoReadInt8(&object->shadowOffset, stream);
  if (status == kQdIoStatusNormal && (pattern_word & kPatternTooltip) != 0) {
    QdAutoRef<QdStringRef> tooltip;
    if (version < kQdStackFileVersion5500)
      status = QdIoReadString(&tooltip, false, 2, reader.charsetMapped, stream);
    else if (old)
      status = QdIoReadCStringUtf8(&tooltip, 2, stream);
    else
      status = QdIoReadString(&tooltip, true, 2, false, stream);
    if (status == kQdIoStatusNormal) object->tooltip = tooltip;
  }
  if (status == kQdIoStatusNormal && (pattern_word & kPatternAltId) != 0)
    status = QdIoReadUInt16(&object->altId, stream);
  if (status == kQdIoStatusNormal && (pattern_word & kPatternInk) != 0)
    status = QdIoReadUInt8(&object->ink, stream);
  if (status != kQdIoStatusNormal) return status;
  // These two have no bytes of their own, and a clear bit switches the flag off.
  object->setExtraFlag((pattern_word & kPatternCantSelect) != 0, kQdExtraFlagCantSelect);
  object->setExtraFlag((pattern_word & kPatternNoFocusBorder) != 0, kQdExtraFlagNoFocusBorder);
  return kQdIoStatusNormal;
}

// The extended block of attributes (with the script first in old files), or the late script of
// old files without one.
QdIoStatus LoadExtendedBlock(QdObject *object, QdFileHandle *stream, QdStackFileReader &reader,
                             uint16_t pattern_word, QdObjectRecordClassPart *r_class_part) {
  bool old = reader.version < kQdStackFileVersion7000;
  QdIoStatus status;
  if ((pattern_word & kPatternExtendedBlock) == 0) {
    // From 7000 on scripts stay in their usual place, so the late bit means nothing there.
    if (!old || (pattern_word & kPatternLateScript) == 0) return kQdIoStatusNormal;
    QdAutoRef<QdStringRef> script;
    status = QdIoReadString(&script, false, 4, reader.charsetMapped, stream);
    if (status != kQdIoStatusNormal) return status;
    SetScript(object, script);
    return kQdIoStatusNormal;
  }
  uint32_t length;
  status = QdIoReadUInt32(&length, stream);
  if (status != kQdIoStatusNormal) return status;
  // The length comes from the file, so it is held against what the file still has before any
  // reading relies on it.
  if (length > QdOsGetRemaining(stream)) return kQdIoStatusError;
  QdObjectInputStream in(stream, length);
  int64_t attributes = length;
  if (old) {
    QdAutoRef<QdStringRef> script;
    status = in.readTranslatedString(&script, reader.charsetMapped);
    if (status != kQdIoStatusNormal) return status;
    SetScript(object, script);
    // Old text has one byte per character, so the script's length also counts its bytes. One more
    // goes for its own zero and one for the zero that closes the block: a block of 30 bytes with a
    // script of 5 leaves 23 for the attributes.
    attributes -= int64_t(QdStringGetLength(script)) + 1 + 1;
  }
  status = ReadExtendedAttributes(object, in, reader, attributes, r_class_part);
  if (status == kQdIoStatusNormal && old) {
    uint8_t end;
    status = in.readUInt8(&end);
    // Another value here means that the attributes were not as long as the block says, so the
    // record is refused.
    if (status == kQdIoStatusNormal && end != 0) status = kQdIoStatusError;
  }
  if (status == kQdIoStatusNormal) status = in.skipRemaining();
  // The file was found long enough above, so reaching an end here means the contents do not fit
  // the block's length. That is reported as damage, not as the end of the file.
  if (status != kQdIoStatusNormal) return status == kQdIoStatusEof ? kQdIoStatusError : status;
  return kQdIoStatusNormal;
}

}  // namespace

QdIoStatus QdObjectRecordLoad(QdObject *object, QdFileHandle *stream, QdStackFileReader &reader,
                              QdObjectRecordClassPart *r_class_part) {
  // What the caller asked for is kept and everything else is reset, so a tag, word or body from an
  // earlier load cannot pass for the result of this one when the record has no class part.
  const QdObjectRecordClassPart asked = *r_class_part;
  *r_class_part = QdObjectRecordClassPart{};
  r_class_part->leadingWord = asked.leadingWord;
  r_class_part->rawBody = asked.rawBody;
  r_class_part->context = asked.context;
  r_class_part->write = asked.write;
  r_class_part->read = asked.read;
  int32_t font_index = -1;
  QdIoStatus status = LoadIdentity(object, stream, reader);
  if (status == kQdIoStatusNormal) status = LoadFontInfo(object, stream, reader, &font_index);
  if (status != kQdIoStatusNormal) return status;

  // Only a script in its usual place comes through here. A late one was saved with this flag
  // cleared, and LoadExtendedBlock sets the flag again once it has read it.
  if ((object->flags & kQdObjectFlagHasScript) != 0) {
    QdAutoRef<QdStringRef> script;
    status = ReadText(&script, reader, stream);
    if (status != kQdIoStatusNormal) return status;
    SetScript(object, script);
  }

  uint16_t pattern_word = 0;
  status = LoadColors(object, stream, reader);
  if (status == kQdIoStatusNormal) status = LoadPatternsAndRect(object, stream, &pattern_word);
  if (status == kQdIoStatusNormal)
    status = LoadAnnouncedFields(object, stream, reader, pattern_word);
  if (status == kQdIoStatusNormal)
    status = LoadExtendedBlock(object, stream, reader, pattern_word, r_class_part);
  if (status != kQdIoStatusNormal) return status;

  // The opacity and the last byte have to be consumed to leave the stream at the start of whatever
  // follows this record.
  if (reader.version >= kQdStackFileVersion2700) {
    if ((pattern_word & kPatternOpacity) != 0) status = QdIoReadUInt8(&object->opacity, stream);
    uint8_t integrity;
    if (status == kQdIoStatusNormal) status = QdIoReadUInt8(&integrity, stream);
    if (status != kQdIoStatusNormal) return status;
  }

  // The font is set last because the extended block may have changed which attributes the object
  // owns, and only owned ones are copied from the table entry.
  if (font_index >= 0) {
    // A stack gets no font here: its index goes to the reader, to be applied later, and its font
    // flag stays set.
    if (object->getChunkType() == kQdChunkTypeStack) {
      reader.pendingStackFontIndex = font_index;
      return kQdIoStatusNormal;
    }
    // The flag described the file, not the object. Saving combines the object's flags with a fresh
    // answer, so a bit left over here could announce font fields that are not written, and the
    // next load would read the wrong bytes.
    object->flags &= ~kQdObjectFlagFontInfo;
    QdObjectSetFontFromIndex(object, reader.fonts, uint32_t(font_index));
  } else {
    object->flags &= ~kQdObjectFlagFontInfo;
  }
  return kQdIoStatusNormal;
}
