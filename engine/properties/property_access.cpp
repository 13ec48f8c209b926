// The generic property read and write: the row lookup, and for each property type the native
// shape the getter fills or the setter receives and its conversion from and to execution values.
// Optional types travel through a pointer the getter may clear; mixed types add a flag; list
// types are a count and an array that the reader frees.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "engine/object/object.h"
#include "engine/properties/property_table.h"
#include "foundation/api/array.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/list.h"
#include "foundation/api/memory.h"
#include "foundation/api/proper_list.h"
#include "foundation/api/string.h"
#include "foundation/api/string_compare.h"
#include "foundation/api/value.h"
#include "graphics/graphics.h"

// Finds a property's row and moves values between script form and the native form its getter and
// setter use. The lookup searches a table before its parents and returns the first match, so a
// class's row hides an inherited one; a row without an effective variant answers both kinds of
// read. A read goes from Shape, which splits a type into base and modifiers, through the getter to
// FormNative; a write goes from Shape through ConvertNative to the setter. Failures are reported
// through the context's status, and ownership of references and lists changes hands at fixed
// points on both paths.
const QdPropertyInfo *QdPropertyTableLookup(const QdPropertyTable *table, uint32_t property,
                                            bool effective, bool isArray, uint32_t mode) {
  for (; table != nullptr; table = table->parent)
    for (uint32_t i = 0; i < table->count; i++) {
      const QdPropertyInfo &row = table->rows[i];
      if (row.property == property && bool(row.isArray) == isArray && row.mode == mode &&
          (!row.hasEffective || bool(row.effective) == effective))
        return &row;
    }
  return nullptr;
}

// Converts a copy, so the caller's value stays valid and remains the caller's to release. The
// result is cleared first and gets its type only on success; after a failure it is an empty value.
bool QdExecValueConvert(QdExecContext &ctx, const QdExecValue &value, QdExecValueType type,
                        QdExecValue *r_value) {
  QdExecValue copy;
  *r_value = QdExecValue();
  if (!value.copy(copy)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  if (!ctx.convertToType(copy.type, copy.payload, type, r_value->payload)) {
    *r_value = QdExecValue();
    return false;
  }
  r_value->type = type;
  return true;
}

// On success the caller owns the string and must release it; on failure the output is left
// untouched.
bool QdExecValueCopyAsString(QdExecContext &ctx, const QdExecValue &value, QdStringRef *r_string) {
  QdExecValue converted;
  if (!QdExecValueConvert(ctx, value, kQdExecValueTypeStringRef, &converted)) return false;
  *r_string = converted.payload.stringRef;
  return true;
}

// Boxes a copy, so the caller still has to release the value it passed in.
bool QdExecValueCopyAsValueRef(QdExecContext &ctx, const QdExecValue &value, QdValueRef *r_value) {
  QdExecValue copy;
  if (!value.copy(copy)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  return QdExecValueToValueRef(ctx, copy.type, copy.payload, r_value);
}

// Does not return, which is why callers carry on without a return after it. It is reached when a
// row's type and the switches here disagree, a mistake in a table and not in a script.
void QdExecAbort(QdExecContext *ctx) {
  fprintf(stderr, "internal error: a property row of an unknown type\n");
  abort();
}

namespace {

// Errors of values a property type refuses.
enum : uint16_t {
  // Also the error for number lists that cannot be parsed, as the end of ConvertNative shows.
  kErrorOutOfRange = 453,
  kErrorBadList = 849,
  kErrorBadPoint = 853,
  kErrorBadRectangle = 854,
  kErrorBadTag = 855,
};

// How a type travels: its plain base, whether it is optional or mixed, and the largest unsigned
// value a write accepts.
struct TypeShape {
  // Selects which member of NativeValue the getter fills or the setter receives.
  QdPropertyType base;
  // Optional and mixed are independent and may both be set. A type that is not writable makes
  // QdExecStoreProperty abort.
  bool optional, mixed, writable;
  // Checked only for the unsigned integer bases; for the other bases it has no effect.
  uint32_t maxUnsigned;
};

// Returns false for a type it does not list, including kQdPropertyTypeExecValue, so callers must
// deal with that type before calling. A new property type needs a case here as well as in
// FormNative and ConvertNative.
bool Shape(QdPropertyType type, TypeShape *r_shape) {
  TypeShape s = {type, false, false, true, UINT32_MAX};
  switch (type) {
    case kQdPropertyTypeAny:
    case kQdPropertyTypeBool:
    case kQdPropertyTypeInt16:
    case kQdPropertyTypeInt32:
    case kQdPropertyTypeUInt32:
    case kQdPropertyTypeDouble:
    case kQdPropertyTypeString:
    case kQdPropertyTypeData:
    case kQdPropertyTypeRectangle:
    case kQdPropertyTypeRectangle32:
    case kQdPropertyTypePoint:
    case kQdPropertyTypeInt32Pair:
    case kQdPropertyTypeInt16Quad:
    case kQdPropertyTypeArray:
    case kQdPropertyTypeSet:
    case kQdPropertyTypeEnum:
    case kQdPropertyTypeCustom:
    // Counted as a plain base and not as optional: a null reference reads as the empty string, but
    // writing empty hands the setter an empty string and not a null pointer.
    case kQdPropertyTypeOptionalString:
    case kQdPropertyTypeName:
    case kQdPropertyTypeStringArray:
    case kQdPropertyTypeUIntArrayOfLines:
    case kQdPropertyTypeUIntArrayOfItems:
    case kQdPropertyTypeDoubleArray:
    case kQdPropertyTypeLoosePointArray:
      break;
    case kQdPropertyTypeUInt16:
      s.maxUnsigned = 65535;
      break;
    case kQdPropertyTypeProperListOfLines:
      // ConvertNative has no case for this type, so a write has to be stopped before it gets
      // there.
      s.writable = false;
      break;
    case kQdPropertyTypeOptionalBool:
      s = {kQdPropertyTypeBool, true, false, true, UINT32_MAX};
      break;
    case kQdPropertyTypeOptionalInt16:
      s = {kQdPropertyTypeInt16, true, false, true, UINT32_MAX};
      break;
    case kQdPropertyTypeOptionalUInt16:
      s = {kQdPropertyTypeUInt16, true, false, true, 65535};
      break;
    case kQdPropertyTypeOptionalUInt32:
      s = {kQdPropertyTypeUInt32, true, false, true, UINT32_MAX};
      break;
    case kQdPropertyTypeOptionalDouble:
      s = {kQdPropertyTypeDouble, true, false, true, UINT32_MAX};
      break;
    case kQdPropertyTypeOptionalRectangle:
      s = {kQdPropertyTypeRectangle, true, false, true, UINT32_MAX};
      break;
    case kQdPropertyTypeOptionalPoint:
      s = {kQdPropertyTypePoint, true, false, true, UINT32_MAX};
      break;
    case kQdPropertyTypeOptionalEnum:
      s = {kQdPropertyTypeEnum, true, false, true, UINT32_MAX};
      break;
    case kQdPropertyTypeMixedBool:
      s = {kQdPropertyTypeBool, false, true, true, UINT32_MAX};
      break;
    case kQdPropertyTypeMixedInt16:
      s = {kQdPropertyTypeInt16, false, true, true, UINT32_MAX};
      break;
    case kQdPropertyTypeMixedUInt8:
      s = {kQdPropertyTypeUInt16, false, true, false, 255};
      break;
    case kQdPropertyTypeMixedUInt16:
      s = {kQdPropertyTypeUInt16, false, true, true, 65535};
      break;
    case kQdPropertyTypeMixedOptionalBool:
      s = {kQdPropertyTypeBool, true, true, true, UINT32_MAX};
      break;
    case kQdPropertyTypeMixedOptionalInt16:
      s = {kQdPropertyTypeInt16, true, true, true, UINT32_MAX};
      break;
    case kQdPropertyTypeMixedOptionalUInt8:
      // An 8-bit type shares the 16-bit base and differs only in its limit: writing 255 passes,
      // and 256 is refused as out of range.
      s = {kQdPropertyTypeUInt16, true, true, true, 255};
      break;
    case kQdPropertyTypeMixedOptionalUInt16:
      s = {kQdPropertyTypeUInt16, true, true, true, 65535};
      break;
    case kQdPropertyTypeMixedOptionalString:
      s = {kQdPropertyTypeOptionalString, false, true, true, UINT32_MAX};
      break;
    case kQdPropertyTypeMixedCustom:
      s = {kQdPropertyTypeCustom, false, true, true, UINT32_MAX};
      break;
    case kQdPropertyTypeMixedEnum:
      s = {kQdPropertyTypeEnum, false, true, true, UINT32_MAX};
      break;
    case kQdPropertyTypeMixedOptionalEnum:
      s = {kQdPropertyTypeEnum, true, true, true, UINT32_MAX};
      break;
    case kQdPropertyTypeMixedUIntArrayOfItems:
      s = {kQdPropertyTypeUIntArrayOfItems, false, true, true, UINT32_MAX};
      break;
    default:
      return false;
  }
  *r_shape = s;
  return true;
}

// Tells ReleaseNative that the native value is a single owned reference. A reference type missing
// from this test would leak when a getter fails after handing one over.
bool IsReferenceType(QdPropertyType type) {
  return type == kQdPropertyTypeAny || type == kQdPropertyTypeString ||
         type == kQdPropertyTypeData || type == kQdPropertyTypeArray ||
         type == kQdPropertyTypeName || type == kQdPropertyTypeOptionalString ||
         type == kQdPropertyTypeProperListOfLines;
}

// Tells which types travel as a count and an allocated array. Reads and writes both rely on it to
// free that array.
bool IsListType(QdPropertyType type) {
  return type == kQdPropertyTypeStringArray || type == kQdPropertyTypeUIntArrayOfLines ||
         type == kQdPropertyTypeUIntArrayOfItems || type == kQdPropertyTypeDoubleArray ||
         type == kQdPropertyTypeLoosePointArray;
}

// Room for any native shape of the plain types.
union NativeValue {
  bool boolean;
  // The 16-bit type uses this field too, so its getter must fill all 32 bits: a 16-bit -1 stored
  // in the zeroed union would not read back as -1.
  int32_t integer;
  uint32_t unsignedInteger;
  double real;
  QdValueRef reference;
  QdRectangle rectangle;
  QdPoint point;
  // Holds left, top, width and height for Rectangle32, four values as they stand for Int16Quad,
  // and only the first two for Int32Pair.
  int32_t quad[4];
  QdPropertyList list;
};

// Drops what a getter handed over when no result is formed from it.
void ReleaseNative(QdPropertyType base, NativeValue &native) {
  if (IsReferenceType(base)) QdValueRelease(native.reference);
  if (!IsListType(base)) return;
  // The strings are owned one by one, so they are released before the array that holds them.
  if (base == kQdPropertyTypeStringArray)
    for (uint32_t i = 0; i < native.list.count; i++)
      QdValueRelease(((QdStringRef *)native.list.items)[i]);
  QdMemoryDeallocate(native.list.items);
  // Emptying the list means a second call finds no items to release.
  native.list = {0, nullptr};
}

// Takes over the reference without retaining it, so the caller must own what it passes. Constants
// such as kQdEmptyString are retained first.
void SetRef(QdExecValue *r_value, QdExecValueType type, QdValueRef reference) {
  r_value->type = type;
  r_value->payload.valueRef = reference;
}

void SetText(QdExecContext *ctx, QdExecValue *r_value, const char *text, int length) {
  QdStringRef string;
  if (!QdStringCreateWithNativeChars(text, uint32_t(length), &string)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  SetRef(r_value, kQdExecValueTypeStringRef, string);
}

// A string reference or null as a string value (null reads as the empty string).
void SetStringOrEmpty(QdExecValue *r_value, QdValueRef reference) {
  SetRef(r_value, kQdExecValueTypeStringRef,
         reference != nullptr ? reference : QdValueRetain(kQdEmptyString));
}

// Joins the items of a list with the delimiter; each item appends itself to the list.
template <typename Append>
void JoinItems(QdExecContext *ctx, QdExecValue *r_value, uint32_t count, char delimiter,
               Append append) {
  QdListRef list;
  if (!QdListCreateWithDelimiterChar(delimiter, &list)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  // Stops at the first item that cannot be appended, so a partial list is never returned as a
  // result.
  bool made = true;
  for (uint32_t i = 0; i < count && made; i++) made = append(list, i);
  QdStringRef joined;
  // Joining releases the list on success; if an append or the join fails, the list is still owned
  // here and is released below.
  if (!made || !QdListCopyAsStringAndRelease(list, &joined)) {
    QdValueRelease(list);
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  SetRef(r_value, kQdExecValueTypeStringRef, joined);
}

// The execution value of a plain type's native value; references and lists are handed over.
void FormNative(QdExecContext *ctx, const QdPropertyInfo *row, QdPropertyType type,
                NativeValue &native, QdExecValue *r_value) {
  // Large enough for the longest text made here: four 32-bit numbers of up to 11 characters, three
  // commas and the terminator come to 48 bytes.
  char text[64];
  const QdPropertyList &list = native.list;
  // How a case ends decides ownership. Reference cases return, because the reference now belongs
  // to the result; list cases break, so that the array is freed at the bottom once its text is
  // made. Breaking out of a reference case would release a value the result still holds.
  switch (type) {
    case kQdPropertyTypeAny:
      // A null reference becomes a retained kQdNull, so the result holds a real reference that its
      // receiver can release.
      SetRef(r_value, kQdExecValueTypeValueRef,
             native.reference != nullptr ? native.reference : QdValueRetain(kQdNull));
      return;
    case kQdPropertyTypeBool:
      r_value->type = kQdExecValueTypeBool;
      r_value->payload.boolValue = native.boolean;
      return;
    case kQdPropertyTypeInt16:
    case kQdPropertyTypeInt32:
      r_value->type = kQdExecValueTypeInt;
      r_value->payload.intValue = native.integer;
      return;
    case kQdPropertyTypeUInt16:
    case kQdPropertyTypeUInt32:
      r_value->type = kQdExecValueTypeUInt;
      r_value->payload.uintValue = native.unsignedInteger;
      return;
    case kQdPropertyTypeDouble:
      r_value->type = kQdExecValueTypeDouble;
      r_value->payload.doubleValue = native.real;
      return;
    case kQdPropertyTypeString:
    case kQdPropertyTypeOptionalString:
      SetStringOrEmpty(r_value, native.reference);
      return;
    case kQdPropertyTypeData:
      SetRef(r_value, kQdExecValueTypeDataRef, native.reference);
      return;
    case kQdPropertyTypeName:
      SetRef(r_value, kQdExecValueTypeNameRef, native.reference);
      return;
    case kQdPropertyTypeArray:
      // A missing array reads as the empty string and not as an empty array.
      if (native.reference == nullptr)
        SetStringOrEmpty(r_value, nullptr);
      else
        SetRef(r_value, kQdExecValueTypeArrayRef, native.reference);
      return;
    case kQdPropertyTypeRectangle:
      r_value->type = kQdExecValueTypeRectangle;
      r_value->payload.rectangleValue = native.rectangle;
      return;
    case kQdPropertyTypePoint:
      r_value->type = kQdExecValueTypePoint;
      r_value->payload.pointValue = native.point;
      return;
    case kQdPropertyTypeRectangle32: {
      // The native form is position and size, but the text gives corners: 10, 20 with size 30 by
      // 40 reads as "10,20,40,60". ConvertNative does the reverse.
      const int32_t *q = native.quad;
      SetText(ctx, r_value, text,
              snprintf(text, sizeof(text), "%d,%d,%d,%d", q[0], q[1], q[0] + q[2], q[1] + q[3]));
      return;
    }
    case kQdPropertyTypeInt32Pair:
      SetText(ctx, r_value, text,
              snprintf(text, sizeof(text), "%d,%d", native.quad[0], native.quad[1]));
      return;
    case kQdPropertyTypeInt16Quad: {
      // Unlike Rectangle32, the four numbers are written as they stand, with no size added to a
      // position.
      const int32_t *q = native.quad;
      SetText(ctx, r_value, text,
              snprintf(text, sizeof(text), "%d,%d,%d,%d", q[0], q[1], q[2], q[3]));
      return;
    }
    case kQdPropertyTypeSet:
      // The row's typeInfo supplies the names for the bits, so a set or enum row must carry one.
      QdExecFormatSet(*ctx, *(const QdExecEnumTypeInfo *)row->typeInfo, native.unsignedInteger,
                      *r_value);
      return;
    case kQdPropertyTypeEnum:
      QdExecFormatEnum(*ctx, *(const QdExecEnumTypeInfo *)row->typeInfo, native.unsignedInteger,
                       *r_value);
      return;
    case kQdPropertyTypeProperListOfLines: {
      // The getter hands over the whole list, which is released after joining; its elements are
      // only borrowed. A null list counts as having no elements.
      QdProperListRef elements = QdProperListRef(native.reference);
      JoinItems(ctx, r_value, elements != nullptr ? QdProperListGetLength(elements) : 0, '\n',
                [&](QdListRef lines, uint32_t i) {
                  // Declared inside the callback so that each line's string is released before the
                  // next one is made.
                  QdAutoRef<QdStringRef> line;
                  return ctx->convertToString(QdProperListFetchElementAtIndex(elements, i),
                                              &line) &&
                         QdListAppend(lines, line);
                });
      QdValueRelease(elements);
      return;
    }
    case kQdPropertyTypeStringArray:
      JoinItems(ctx, r_value, list.count, '\n', [&](QdListRef lines, uint32_t i) {
        return QdListAppend(lines, ((QdStringRef *)list.items)[i]);
      });
      break;
    case kQdPropertyTypeUIntArrayOfLines:
    case kQdPropertyTypeUIntArrayOfItems:
      JoinItems(ctx, r_value, list.count, type == kQdPropertyTypeUIntArrayOfLines ? '\n' : ',',
                [&](QdListRef items, uint32_t i) {
                  return QdListAppendFormat(items, "%d", ((const int32_t *)list.items)[i]);
                });
      break;
    case kQdPropertyTypeDoubleArray:
      JoinItems(ctx, r_value, list.count, '\n', [&](QdListRef items, uint32_t i) {
        return QdListAppendFormat(items, "%f", ((const double *)list.items)[i]);
      });
      break;
    case kQdPropertyTypeLoosePointArray:
      JoinItems(ctx, r_value, list.count, '\n', [&](QdListRef items, uint32_t i) {
        QdPoint p = ((const QdPoint *)list.items)[i];
        // A break between sub-paths is an empty line.
        if (p.x == kQdPointBreak && p.y == kQdPointBreak) return QdListAppendCString(items, "");
        return QdListAppendFormat(items, "%d,%d", p.x, p.y);
      });
      break;
    default:
      QdExecAbort(ctx);
  }
  // Only the list cases get here, after JoinItems has succeeded or failed; either way the array is
  // no longer needed.
  ReleaseNative(type, native);
}

}  // namespace

void QdExecFetchProperty(QdExecContext *ctx, const QdPropertyInfo *row, void *reference,
                         QdExecValue *r_value) {
  *r_value = QdExecValue();
  // Such a row's getter fills the result itself, so no native form or conversion is involved.
  if (row->type == kQdPropertyTypeExecValue) {
    row->getter(ctx, reference, r_value);
    return;
  }
  TypeShape shape;
  if (!Shape(row->type, &shape)) QdExecAbort(ctx);
  // The plain getter's out buffer; optional types get a pointer to it that they may clear, and
  // mixed types get the flag beside it.
  NativeValue native;
  // Zeroing gives every member a defined start, so a getter that fails early leaves a null
  // reference or an empty list and not stray bytes for the release code.
  memset(&native, 0, sizeof(native));
  const QdExecCustomTypeInfo *custom =
      shape.base == kQdPropertyTypeCustom ? (const QdExecCustomTypeInfo *)row->typeInfo : nullptr;
  void *value = &native;
  if (custom != nullptr) {
    // The block has the size the custom type gives and lives on the stack until this function
    // returns. Only what it refers to needs custom->free, not the block itself.
    value = alloca(custom->size);
    memset(value, 0, custom->size);
  }
  // An optional getter receives the address of this pointer. It either writes its value through
  // the pointer or sets the pointer to null for no value: 12 written through it reads as the
  // number 12, and a cleared pointer reads as the empty string.
  void *pointer = value;
  void *plainOut = shape.optional ? (void *)&pointer : value;
  // The flag starts false and only mixed getters can reach it, so the tests below are valid for
  // the other types as well.
  QdPropertyMixedOut mixedOut = {false, plainOut};
  row->getter(ctx, reference, shape.mixed ? (void *)&mixedOut : plainOut);

  bool failed = ctx->hasError();
  // Custom types are handled apart because their native form does not fit NativeValue. Shape marks
  // none of them optional, so the pointer needs no test here.
  if (custom != nullptr) {
    if (!failed && mixedOut.mixed)
      SetRef(r_value, kQdExecValueTypeStringRef, QdValueRetain(kQdMixedString));
    else if (!failed)
      custom->format(ctx, value, r_value);
    // Runs on success, error and mixed alike, so format must not leave the result depending on
    // memory that free drops.
    custom->free(ctx, value);
    return;
  }
  if (failed || mixedOut.mixed) {
    // A mixed or failed read may still have handed over a reference or list, which is dropped
    // here. If an optional getter cleared its pointer, it handed over nothing.
    if (!shape.optional || pointer != nullptr) ReleaseNative(shape.base, native);
    if (!failed) SetRef(r_value, kQdExecValueTypeStringRef, QdValueRetain(kQdMixedString));
    return;
  }
  // An unset optional reads as the empty string whatever its base, so a number or a rectangle can
  // also read as empty.
  if (shape.optional && pointer == nullptr) {
    SetStringOrEmpty(r_value, nullptr);
    return;
  }
  FormNative(ctx, row, shape.base, native, r_value);
}

namespace {

// Splits the text at the delimiter and reads each item; empty items are skipped when asked.
template <typename Item>
bool ParseItems(QdStringRef text, char delimiter, bool skipEmpty, size_t itemSize,
                QdPropertyList *r_list, Item item) {
  *r_list = {0, nullptr};
  // Empty text gives a list of no items, with no allocation and a null array, even when empty
  // items are kept.
  if (QdStringIsEmpty(text)) return true;
  uint32_t length;
  const char *chars = QdStringGetNativeCharPtrAndLength(text, &length);
  // One more than the number of delimiters, which is the most items there can be. With empty items
  // skipped, "1,,2" allocates room for 3 and stores 2.
  uint32_t pieces = 1;
  for (uint32_t i = 0; i < length; i++) pieces += chars[i] == delimiter;
  if (!QdMemoryAllocate(size_t(pieces) * itemSize, &r_list->items)) return false;
  // Runs one step past the last character so that the final piece is handled without a delimiter
  // after it. The length test below comes first and keeps that step from reading a character.
  for (uint32_t start = 0, i = 0; i <= length; i++) {
    if (i < length && chars[i] != delimiter) continue;
    if (!(skipEmpty && i == start)) {
      // The count rises only after an item has been read, so after a failure it covers exactly the
      // finished items. ReleaseNative relies on that when it releases strings.
      if (!item(chars + start, i - start, r_list->count)) return false;
      r_list->count++;
    }
    // The next piece begins after the delimiter, so text ending in one has a last empty piece,
    // which is kept unless empty pieces are skipped.
    start = i + 1;
  }
  return true;
}

// Whether the four coordinates of a rectangle's text each fit 16 bits; one that does not is
// refused with the out-of-range error, since truncating it would give an unrelated rectangle.
// A text that is no rectangle passes, so that the rectangle conversion reports it.
bool RectangleTextFits(QdExecContext *ctx, const QdExecValue &value) {
  // A value that is already a rectangle has no text to check.
  if (value.type == kQdExecValueTypeRectangle) return true;
  QdExecValue text;
  if (!QdExecValueConvert(*ctx, value, kQdExecValueTypeStringRef, &text)) return false;
  int32_t q[4];
  bool fits = true;
  // Parses with 32-bit numbers so that large coordinates are still visible. For "0,0,40000,10" the
  // third is above 32767 and the write is refused; cut to 16 bits it would have become -25536.
  if (QdStringToRectangle32(QdStringRef(text.payload.valueRef), &q[0], &q[1], &q[2], &q[3]))
    for (int32_t coordinate : q) fits = fits && coordinate >= -32768 && coordinate <= 32767;
  QdExecValueRelease(text);
  if (!fits) ctx->throwError(kErrorOutOfRange);
  return fits;
}

// The written value converted to the plain type's native shape; references in `native` are
// owned by `holder`, lists by the caller.
bool ConvertNative(QdExecContext *ctx, const QdPropertyInfo *row, const TypeShape &shape,
                   const QdExecValue &value, NativeValue &native, QdExecValue &holder) {
  // Each conversion lands in the caller's holder, which keeps the converted value alive while
  // native borrows from it. The caller releases the holder after the setter has run.
  auto convert = [&](QdExecValueType to) { return QdExecValueConvert(*ctx, value, to, &holder); };
  QdPropertyType type = shape.base;
  switch (type) {
    case kQdPropertyTypeAny:
      if (!convert(kQdExecValueTypeValueRef)) return false;
      native.reference = holder.payload.valueRef;
      return true;
    case kQdPropertyTypeBool:
      if (!convert(kQdExecValueTypeBool)) return false;
      native.boolean = holder.payload.boolValue;
      return true;
    case kQdPropertyTypeInt16:
    case kQdPropertyTypeInt32:
      if (!convert(kQdExecValueTypeInt)) return false;
      // The conversion yields a full int, so the 16-bit range is checked separately: 32767 passes
      // and 32768 is refused.
      if (type == kQdPropertyTypeInt16 &&
          (holder.payload.intValue < -32768 || holder.payload.intValue > 32767)) {
        ctx->throwError(kErrorOutOfRange);
        return false;
      }
      native.integer = holder.payload.intValue;
      return true;
    case kQdPropertyTypeUInt16:
    case kQdPropertyTypeUInt32:
      if (!convert(kQdExecValueTypeUInt)) return false;
      // The limit comes from the shape and not the base, since the 8-bit types share the 16-bit
      // base.
      if (holder.payload.uintValue > shape.maxUnsigned) {
        ctx->throwError(kErrorOutOfRange);
        return false;
      }
      native.unsignedInteger = holder.payload.uintValue;
      return true;
    case kQdPropertyTypeDouble:
      if (!convert(kQdExecValueTypeDouble)) return false;
      native.real = holder.payload.doubleValue;
      return true;
    case kQdPropertyTypeString:
    case kQdPropertyTypeOptionalString:
    case kQdPropertyTypeData:
    case kQdPropertyTypeArray:
    case kQdPropertyTypeName: {
      QdExecValueType to = type == kQdPropertyTypeData    ? kQdExecValueTypeDataRef
                           : type == kQdPropertyTypeArray ? kQdExecValueTypeArrayRef
                           : type == kQdPropertyTypeName  ? kQdExecValueTypeNameRef
                                                          : kQdExecValueTypeStringRef;
      if (!convert(to)) return false;
      native.reference = holder.payload.valueRef;
      return true;
    }
    case kQdPropertyTypeRectangle:
      // The range check must come before the conversion, while the original coordinates can still
      // be seen.
      if (!RectangleTextFits(ctx, value) || !convert(kQdExecValueTypeRectangle)) return false;
      native.rectangle = holder.payload.rectangleValue;
      return true;
    case kQdPropertyTypePoint:
      if (!convert(kQdExecValueTypePoint)) return false;
      native.point = holder.payload.pointValue;
      return true;
    case kQdPropertyTypeSet:
    case kQdPropertyTypeEnum: {
      // Sets and enums are parsed from a boxed copy that is released on leaving the case. The
      // holder stays empty and only the number goes to the setter.
      QdAutoRef<QdValueRef> word;
      if (!QdExecValueCopyAsValueRef(*ctx, value, &word)) return false;
      const QdExecEnumTypeInfo &info = *(const QdExecEnumTypeInfo *)row->typeInfo;
      return type == kQdPropertyTypeSet ? QdExecParseSet(*ctx, info, word, &native.unsignedInteger)
                                        : ctx->parseEnum(info, word, &native.unsignedInteger);
    }
    default:
      break;
  }
  // The remaining types are written as text.
  if (!convert(kQdExecValueTypeStringRef)) return false;
  // Borrowed from the holder. In the switch below a return means success, while a break means the
  // text was refused and leads to the error chosen at the end.
  QdStringRef text = QdStringRef(holder.payload.valueRef);
  int32_t *q = native.quad;
  switch (type) {
    case kQdPropertyTypeRectangle32:
      if (!QdStringToRectangle32(text, &q[0], &q[1], &q[2], &q[3])) break;
      // Turns corners back into a size: "10,20,40,60" becomes 10, 20 with size 30 by 40.
      q[2] -= q[0], q[3] -= q[1];
      return true;
    case kQdPropertyTypeInt32Pair: {
      int16_t x, y;
      if (!QdStringToPoint(text, &x, &y)) break;
      q[0] = x, q[1] = y;
      return true;
    }
    case kQdPropertyTypeInt16Quad: {
      int16_t a, b, c, d;
      if (!QdStringToRectangle(text, &a, &b, &c, &d)) break;
      q[0] = a, q[1] = b, q[2] = c, q[3] = d;
      return true;
    }
    case kQdPropertyTypeStringArray:
      // Pieces are cut from the string itself, so text beyond the native set survives; its
      // native rendering has one character per code unit.
      if (ParseItems(text, '\n', false, sizeof(QdStringRef), &native.list,
                     [&](const char *chars, uint32_t length, uint32_t i) {
                       // The offset is a difference of two pointers, so it holds only while this
                       // call returns the same buffer that ParseItems is walking. Empty lines are
                       // kept here, so a blank line between two others becomes an empty string in
                       // the array.
                       uint32_t offset = uint32_t(chars - QdStringGetNativeCharPtr(text));
                       return QdStringCopySubstring(text, QdRangeMake(offset, length),
                                                    &((QdStringRef *)native.list.items)[i]);
                     }))
        return true;
      break;
    case kQdPropertyTypeUIntArrayOfLines:
    case kQdPropertyTypeUIntArrayOfItems:
      if (ParseItems(text, type == kQdPropertyTypeUIntArrayOfLines ? '\n' : ',', true,
                     sizeof(uint32_t), &native.list,
                     [&](const char *chars, uint32_t length, uint32_t i) {
                       // Empty pieces never get here, so doubled or trailing delimiters do no
                       // harm. A piece that is not an integer makes the whole list fail.
                       QdCountedString item = {chars, length};
                       return item.toInteger(&((uint32_t *)native.list.items)[i]);
                     }))
        return true;
      break;
    case kQdPropertyTypeDoubleArray:
      if (ParseItems(text, '\n', true, sizeof(double), &native.list,
                     [&](const char *chars, uint32_t length, uint32_t i) {
                       // The piece must be used up entirely: "1.5x" leaves a character over, so
                       // the list is refused and not cut to 1.5.
                       bool done;
                       ((double *)native.list.items)[i] =
                           QdCharsParseReal(&chars, &length, 0, &done, false);
                       return done && length == 0;
                     }))
        return true;
      break;
    case kQdPropertyTypeLoosePointArray: {
      // The point-list reader never refuses text: malformed pairs become breaks.
      QdPoint *points = nullptr;
      uint32_t count = 0;
      QdStringParsePoints(&points, &count, text);
      // The array made by the reader becomes the native list, and the caller frees it along with
      // the other list types.
      native.list = {count, points};
      return true;
    }
    default:
      QdExecAbort(ctx);
  }
  // Reached only by a break above, when the text did not parse or room for its items could not be
  // had. The type chooses the error, and number lists get the out-of-range one.
  uint16_t error = type == kQdPropertyTypeInt32Pair ? kErrorBadPoint
                   : type == kQdPropertyTypeRectangle32 || type == kQdPropertyTypeInt16Quad
                       ? kErrorBadRectangle
                   : type == kQdPropertyTypeStringArray ? kErrorBadList
                                                        : kErrorOutOfRange;
  ctx->throwError(error);
  return false;
}

// No value at all, or a reference of any kind holding an empty value (the literal empty
// arrives as a string, other empties as names or boxed values).
bool HoldsEmpty(const QdExecValue &value) {
  // The type is tested first because the payload holds a reference only for reference types. A
  // number, even zero, is therefore not empty.
  return value.type == kQdExecValueTypeNone ||
         (QdExecValueTypeIsRef(value.type) && QdExecValueIsEmpty(value.payload.valueRef));
}

}  // namespace

void QdExecStoreProperty(QdExecContext *ctx, const QdPropertyInfo *row, void *reference,
                         const QdExecValue &value) {
  // A row without a setter is read-only, so callers must check for that before writing.
  if (row->setter == nullptr) QdExecAbort(ctx);
  if (row->type == kQdPropertyTypeExecValue) {
    // The setter gets a pointer it may write through, so it is given a copy and the caller's value
    // stays as it was. The copy is released here once the setter returns.
    QdExecValue copy;
    if (!value.copy(copy)) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
    row->setter(ctx, reference, &copy);
    QdExecValueRelease(copy);
    return;
  }
  TypeShape shape;
  if (!Shape(row->type, &shape) || !shape.writable) QdExecAbort(ctx);
  // An empty value of any kind written to an optional property passes no value.
  if (shape.optional && HoldsEmpty(value)) {
    // A null pointer tells the setter that there is no value. For an optional 16-bit number,
    // writing empty passes null, while writing 12 passes a pointer to 12.
    row->setter(ctx, reference, nullptr);
    return;
  }
  // Owns the converted value until after the setter has run. A setter that keeps the reference
  // must take its own hold on it.
  QdExecValue holder;
  if (shape.base == kQdPropertyTypeCustom) {
    const QdExecCustomTypeInfo *custom = (const QdExecCustomTypeInfo *)row->typeInfo;
    if (!QdExecValueConvert(*ctx, value, kQdExecValueTypeStringRef, &holder)) return;
    void *native = alloca(custom->size);
    memset(native, 0, custom->size);
    custom->parse(ctx, QdStringRef(holder.payload.valueRef), native);
    // The setter runs only if parsing raised no error, while free runs in both cases because a
    // failed parse may have filled part of the block.
    if (!ctx->hasError()) row->setter(ctx, reference, native);
    custom->free(ctx, native);
    QdExecValueRelease(holder);
    return;
  }
  NativeValue native;
  // With the union zeroed, a conversion that fails before making a list leaves an empty one for
  // the release below.
  memset(&native, 0, sizeof(native));
  // The status is tested as well as the result, so an error raised during a conversion that still
  // returned true also stops the write. A mixed type's setter gets the plain value, with no flag.
  if (ConvertNative(ctx, row, shape, value, native, holder) && !ctx->hasError())
    row->setter(ctx, reference, &native);
  // Only lists are released this way. A plain reference belongs to the holder, so passing it to
  // ReleaseNative too would release it twice.
  if (IsListType(shape.base)) ReleaseNative(shape.base, native);
  QdExecValueRelease(holder);
}
