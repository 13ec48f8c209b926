// The generic property read and write: the row lookup, and for each property type the native
// shape the getter fills or the setter receives and its conversion from and to execution values.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine/object/property_table.h"
#include "engine/object/value_utilities.h"
#include "foundation/api/array.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/list.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/api/string_compare.h"
#include "foundation/api/value.h"

// Moves property values between native storage and execution values, driven by table rows. The
// lookup finds the row, searching a table before its parent; a fetch or store then works by the
// row's type, calling its getter or setter with a buffer of the matching shape. Execution values
// bypass conversion, custom types use their own parse, format and free, and the rest share
// NativeValue, filled by ConvertNative for a write and turned into a result by FormNative after a
// read. A read hands the references it obtained to the result, while a write only lends them to
// the setter.
const QdPropertyInfo *QdPropertyTableLookup(const QdPropertyTable *table, uint32_t property,
                                            bool effective, bool isArray, uint32_t mode) {
  for (; table != nullptr; table = table->parent)
    for (uint32_t i = 0; i < table->count; i++) {
      const QdPropertyInfo &row = table->rows[i];
      // The first match wins, so a row in a child table hides the parent's. The effective flag
      // counts only in rows with hasEffective set; other rows answer both plain and effective
      // requests.
      if (row.property == property && bool(row.isArray) == isArray && row.mode == mode &&
          (!row.hasEffective || bool(row.effective) == effective))
        return &row;
    }
  return nullptr;
}

// Ends the process and never returns, which is why the default cases that call it need no return
// after it.
void QdExecAbort(QdExecContext *ctx) {
  fprintf(stderr, "internal error: a property row of an unknown type\n");
  abort();
}

namespace {

// Errors of values a property type refuses.
enum : uint16_t {
  kErrorOutOfRange = 453,
  kErrorBadList = 849,
  kErrorBadPoint = 853,
  kErrorBadRectangle = 854,
  kErrorBadTag = 855,
};

// Takes over the caller's reference without retaining it.
void SetRef(QdExecValue *r_value, QdExecValueType type, QdValueRef reference) {
  r_value->type = type;
  r_value->payload.ref = reference;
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

// The base type of an optional type.
QdPropertyType BaseOfOptional(QdPropertyType type) {
  // Optional strings come back unchanged, because their getters write the string itself and use
  // null for no value. A result that differs from the argument therefore marks the types whose
  // getters work through a pointer.
  switch (type) {
    case kQdPropertyTypeOptionalBool:
      return kQdPropertyTypeBool;
    case kQdPropertyTypeOptionalInt16:
      return kQdPropertyTypeInt16;
    case kQdPropertyTypeOptionalUInt16:
      return kQdPropertyTypeUInt16;
    case kQdPropertyTypeOptionalUInt32:
      return kQdPropertyTypeUInt32;
    case kQdPropertyTypeOptionalDouble:
      return kQdPropertyTypeDouble;
    case kQdPropertyTypeOptionalRectangle:
      return kQdPropertyTypeRectangle;
    case kQdPropertyTypeOptionalPoint:
      return kQdPropertyTypePoint;
    case kQdPropertyTypeOptionalEnum:
      return kQdPropertyTypeEnum;
    default:
      return type;
  }
}

// Room for any native shape of the plain types.
union NativeValue {
  bool boolean;
  // The 16-bit types use the 32-bit fields too, so a getter for them must write a full 32-bit
  // integer.
  int32_t integer;
  uint32_t unsignedInteger;
  double real;
  QdValueRef reference;
  QdRectangle rectangle;
  QdPoint point;
  // For the 32-bit rectangle this is left, top, width and height; the pair uses the first two.
  int32_t quad[4];
  QdPropertyList list;
};

// The execution value of a plain type's native value; references are handed over.
void FormNative(QdExecContext *ctx, const QdPropertyInfo *row, QdPropertyType type,
                NativeValue &native, QdExecValue *r_value) {
  // Four 32-bit integers take at most 44 characters, and with three commas and the terminator 48,
  // so the text is never cut.
  char text[64];
  switch (type) {
    case kQdPropertyTypeAny:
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
      if (native.reference == nullptr)
        SetStringOrEmpty(r_value, nullptr);
      else
        SetRef(r_value, kQdExecValueTypeArrayRef, native.reference);
      return;
    case kQdPropertyTypeRectangle:
      r_value->type = kQdExecValueTypeRectangle;
      r_value->payload.rectangle = native.rectangle;
      return;
    case kQdPropertyTypePoint:
      r_value->type = kQdExecValueTypePoint;
      r_value->payload.point = native.point;
      return;
    case kQdPropertyTypeRectangle32: {
      const int32_t *q = native.quad;
      // The far corner is worked out from the size: 10,20,100,50 becomes the text 10,20,110,70.
      // Arguments are evaluated before the call, so the buffer is filled by the time SetText reads
      // it.
      SetText(ctx, r_value, text,
              snprintf(text, sizeof(text), "%d,%d,%d,%d", q[0], q[1], q[0] + q[2], q[1] + q[3]));
      return;
    }
    case kQdPropertyTypeInt32Pair:
      SetText(ctx, r_value, text,
              snprintf(text, sizeof(text), "%d,%d", native.quad[0], native.quad[1]));
      return;
    case kQdPropertyTypeInt16Quad: {
      const int32_t *q = native.quad;
      SetText(ctx, r_value, text,
              snprintf(text, sizeof(text), "%d,%d,%d,%d", q[0], q[1], q[2], q[3]));
      return;
    }
    case kQdPropertyTypeSet:
      QdExecFormatSet(ctx, (const QdExecEnumTypeInfo *)row->typeInfo, native.unsignedInteger,
                      r_value);
      return;
    case kQdPropertyTypeEnum:
      QdExecFormatEnum(ctx, (const QdExecEnumTypeInfo *)row->typeInfo, native.unsignedInteger,
                       r_value);
      return;
    case kQdPropertyTypeStringArray: {
      QdStringRef *strings = (QdStringRef *)native.list.items;
      QdListRef lines = nullptr;
      bool made = QdListCreateWithDelimiterChar('\n', &lines);
      // A failure does not stop the loop, since every string the getter handed over must still be
      // released.
      for (uint32_t i = 0; i < native.list.count; i++) {
        made = made && QdListAppend(lines, strings[i]);
        QdValueRelease(strings[i]);
      }
      QdMemoryDeallocate(strings);
      QdStringRef joined;
      if (made && QdListCopyAsStringAndRelease(lines, &joined)) {
        SetRef(r_value, kQdExecValueTypeStringRef, joined);
      } else {
        QdValueRelease(lines);
        ctx->setStatus(kQdExecStatusError);
      }
      return;
    }
    default:
      QdExecAbort(ctx);
  }
}

}  // namespace

// The result is reset before the getter runs, so for types that go through a native buffer a
// failing getter leaves a default value.
void QdExecFetchProperty(QdExecContext *ctx, const QdPropertyInfo *row, void *reference,
                         QdExecValue *r_value) {
  *r_value = QdExecValue();
  QdPropertyType type = row->type;
  if (type == kQdPropertyTypeExecValue) {
    row->getter(ctx, reference, r_value);
    return;
  }
  if (type == kQdPropertyTypeCustom) {
    const QdExecCustomTypeInfo *custom = (const QdExecCustomTypeInfo *)row->typeInfo;
    void *native = alloca(custom->size);
    // Zeroing lets free run on a buffer the getter left partly filled. Free runs even after a
    // failure, while format does not.
    memset(native, 0, custom->size);
    row->getter(ctx, reference, native);
    if (!ctx->hasFailed()) custom->format(ctx, native, r_value);
    custom->free(ctx, native);
    return;
  }
  NativeValue native;
  memset(&native, 0, sizeof(native));
  QdPropertyType base = BaseOfOptional(type);
  if (base != type) {
    // The getter writes through the pointer or clears it for no value.
    void *pointer = &native;
    // An own text size of 12 is written through the pointer into native; an unset one sets the
    // pointer itself to null, and native is then ignored.
    row->getter(ctx, reference, &pointer);
    if (ctx->hasFailed()) return;
    if (pointer == nullptr) {
      SetStringOrEmpty(r_value, nullptr);
      return;
    }
  } else {
    row->getter(ctx, reference, &native);
    if (ctx->hasFailed()) {
      // What the getter may have handed over before failing is not leaked.
      if (type == kQdPropertyTypeAny || type == kQdPropertyTypeString ||
          type == kQdPropertyTypeData || type == kQdPropertyTypeArray ||
          type == kQdPropertyTypeName || type == kQdPropertyTypeOptionalString)
        QdValueRelease(native.reference);
      return;
    }
  }
  FormNative(ctx, row, base, native, r_value);
}

namespace {

// Converts to the execution type, leaving the status Error on failure.
bool ConvertTo(QdExecContext *ctx, const QdExecValue &value, QdExecValueType type,
               QdExecValue *r_value) {
  return ctx->convertToType(value, type, r_value);
}

// The written value converted to the plain type's native shape; references in `native` are
// owned by `holder`.
bool ConvertNative(QdExecContext *ctx, const QdPropertyInfo *row, QdPropertyType type,
                   const QdExecValue &value, NativeValue &native, QdExecValue &holder) {
  // Converts into holder, which keeps owning the reference; native only points at it. The caller
  // releases holder after the setter has run.
  auto convert = [&](QdExecValueType to) { return ConvertTo(ctx, value, to, &holder); };
  switch (type) {
    case kQdPropertyTypeAny:
      if (!convert(kQdExecValueTypeValueRef)) return false;
      native.reference = holder.payload.ref;
      return true;
    case kQdPropertyTypeBool:
      if (!convert(kQdExecValueTypeBool)) return false;
      native.boolean = holder.payload.boolValue;
      return true;
    case kQdPropertyTypeInt16:
    case kQdPropertyTypeInt32:
      if (!convert(kQdExecValueTypeInt)) return false;
      // The range is checked after the conversion to 32 bits: 40000 converts but is refused here
      // for the 16-bit type.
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
      if (type == kQdPropertyTypeUInt16 && holder.payload.uintValue > 65535) {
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
      native.reference = holder.payload.ref;
      return true;
    }
    case kQdPropertyTypeRectangle:
      if (!convert(kQdExecValueTypeRectangle)) return false;
      native.rectangle = holder.payload.rectangle;
      return true;
    case kQdPropertyTypePoint:
      if (!convert(kQdExecValueTypePoint)) return false;
      native.point = holder.payload.point;
      return true;
    case kQdPropertyTypeRectangle32:
    case kQdPropertyTypeInt32Pair:
    case kQdPropertyTypeInt16Quad: {
      if (!convert(kQdExecValueTypeStringRef)) return false;
      QdStringRef text = QdStringRef(holder.payload.ref);
      int32_t *q = native.quad;
      bool parsed;
      uint16_t error;
      if (type == kQdPropertyTypeRectangle32) {
        parsed = QdStringToRectangle32(text, &q[0], &q[1], &q[2], &q[3]);
        // The text gives two corners and native wants a size, so 10,20,110,70 becomes
        // 10,20,100,50. The 16-bit quad further down keeps its four numbers as they are.
        q[2] -= q[0], q[3] -= q[1];
        error = kErrorBadRectangle;
      } else if (type == kQdPropertyTypeInt32Pair) {
        int16_t x, y;
        parsed = QdStringToPoint(text, &x, &y);
        q[0] = x, q[1] = y;
        error = kErrorBadPoint;
      } else {
        int16_t a, b, c, d;
        parsed = QdStringToRectangle(text, &a, &b, &c, &d);
        q[0] = a, q[1] = b, q[2] = c, q[3] = d;
        error = kErrorBadRectangle;
      }
      if (!parsed) ctx->throwError(error);
      return parsed;
    }
    case kQdPropertyTypeSet:
      return QdExecParseSet(ctx, (const QdExecEnumTypeInfo *)row->typeInfo, value,
                            &native.unsignedInteger);
    case kQdPropertyTypeEnum:
      return QdExecParseEnum(ctx, (const QdExecEnumTypeInfo *)row->typeInfo, value,
                             &native.unsignedInteger);
    case kQdPropertyTypeStringArray: {
      if (!convert(kQdExecValueTypeStringRef)) return false;
      QdStringRef text = QdStringRef(holder.payload.ref);
      // Set before the exits below so that FreeList finds an empty list if no array gets
      // allocated.
      native.list = {0, nullptr};
      // Empty text is a list of no strings, not of one empty string.
      if (QdStringIsEmpty(text)) return true;
      uint32_t length;
      const char *chars = QdStringGetNativeCharPtrAndLength(text, &length);
      // One more than the number of newlines, so text ending in a newline has an empty last
      // string.
      uint32_t lines = 1;
      for (uint32_t i = 0; i < length; i++) lines += chars[i] == '\n';
      QdStringRef *strings;
      if (!QdMemoryAllocate(size_t(lines) * sizeof(QdStringRef), (void **)&strings)) {
        ctx->throwError(kErrorBadList);
        return false;
      }
      uint32_t count = 0, start = 0;
      // The loop runs one past the last character to close the final line. For the four characters
      // a, b, newline, c it copies 2 characters from 0 at i = 2, then 1 character from 3 at i = 4.
      for (uint32_t i = 0; i <= length; i++) {
        if (i < length && chars[i] != '\n') continue;
        if (!QdStringCopySubstring(text, QdRangeMake(start, i - start), &strings[count])) break;
        count++, start = i + 1;
      }
      // Only the strings actually made are counted, so a copy that failed part way leaves exactly
      // those for FreeList.
      native.list = {count, strings};
      if (count == lines) return true;
      ctx->throwError(kErrorBadList);
      return false;
    }
    default:
      QdExecAbort(ctx);
  }
}

// Releases what the string array case of ConvertNative made, after success and failure alike; a
// setter must therefore retain or copy the strings it keeps.
void FreeList(NativeValue &native) {
  QdStringRef *strings = (QdStringRef *)native.list.items;
  for (uint32_t i = 0; i < native.list.count; i++) QdValueRelease(strings[i]);
  QdMemoryDeallocate(strings);
}

}  // namespace

// Converts the value, calls the setter and then drops what it converted. The caller has to choose
// a row with a setter: a read-only one, such as an effective colour row, ends the process.
void QdExecStoreProperty(QdExecContext *ctx, const QdPropertyInfo *row, void *reference,
                         const QdExecValue &value) {
  QdPropertyType type = row->type;
  if (row->setter == nullptr) QdExecAbort(ctx);
  if (type == kQdPropertyTypeExecValue) {
    QdExecValue copy;
    QdExecValueCopy(value, &copy);
    row->setter(ctx, reference, &copy);
    QdExecValueRelease(&copy);
    return;
  }
  if (type == kQdPropertyTypeCustom) {
    const QdExecCustomTypeInfo *custom = (const QdExecCustomTypeInfo *)row->typeInfo;
    QdExecValue text;
    if (!ConvertTo(ctx, value, kQdExecValueTypeStringRef, &text)) return;
    void *native = alloca(custom->size);
    memset(native, 0, custom->size);
    custom->parse(ctx, QdStringRef(text.payload.ref), native);
    // A text that does not parse never reaches the setter, yet free still runs, because parse may
    // have stored something first.
    if (!ctx->hasFailed()) row->setter(ctx, reference, native);
    custom->free(ctx, native);
    QdExecValueRelease(&text);
    return;
  }
  QdPropertyType base = BaseOfOptional(type);
  // An empty value reference written to an optional property passes no value.
  if (base != type && value.type == kQdExecValueTypeValueRef &&
      QdValueIsEmpty(value.payload.ref)) {
    // Null tells the setter to drop the property; the text size setter, for one, turns it into 0.
    row->setter(ctx, reference, nullptr);
    return;
  }
  NativeValue native;
  memset(&native, 0, sizeof(native));
  QdExecValue holder;
  // Optional types pass the address of the native value directly here, not a pointer to a pointer
  // as their getters get.
  if (ConvertNative(ctx, row, base, value, native, holder) && !ctx->hasFailed())
    row->setter(ctx, reference, &native);
  if (base == kQdPropertyTypeStringArray) FreeList(native);
  // This comes last because references in native belong to holder, which must outlive the setter
  // call.
  QdExecValueRelease(&holder);
}

bool QdExecParseEnum(QdExecContext *ctx, const QdExecEnumTypeInfo *type, const QdExecValue &value,
                     uint32_t *r_value) {
  QdAutoRef<QdStringRef> text;
  if (!ctx->convertToString(value, &text)) return false;
  for (uint32_t i = 0; i < type->count; i++) {
    const QdExecEnumEntry &entry = type->entries[i];
    // Hidden entries are refused on input, though formatting does not look at the flag, so such a
    // tag can be read but not written.
    if (!entry.hidden &&
        QdStringIsEqualToNativeChars(text, entry.tag, uint32_t(strlen(entry.tag)), 3)) {
      *r_value = entry.value;
      return true;
    }
  }
  ctx->throwError(kErrorBadTag);
  return false;
}

void QdExecFormatEnum(QdExecContext *ctx, const QdExecEnumTypeInfo *type, uint32_t value,
                      QdExecValue *r_value) {
  for (uint32_t i = 0; i < type->count; i++)
    if (type->entries[i].value == value) {
      QdStringRef tag;
      if (!QdStringCreateWithCString(type->entries[i].tag, &tag)) {
        ctx->setStatus(kQdExecStatusError);
        return;
      }
      SetRef(r_value, kQdExecValueTypeStringRef, tag);
      return;
    }
}

bool QdExecParseSet(QdExecContext *ctx, const QdExecEnumTypeInfo *type, const QdExecValue &value,
                    uint32_t *r_bits) {
  QdAutoRef<QdStringRef> text;
  if (!ctx->convertToString(value, &text)) return false;
  uint32_t length;
  const char *chars = QdStringGetNativeCharPtrAndLength(text, &length);
  uint32_t bits = 0;
  // The bound includes length so that the last piece is handled, after which start is length + 1.
  // The text "x,yz" gives the ranges 0 to 1 and 2 to 4; empty text gives a single empty piece.
  for (uint32_t start = 0; start <= length;) {
    const char *comma = (const char *)memchr(chars + start, ',', length - start);
    uint32_t end = comma != nullptr ? uint32_t(comma - chars) : length;
    // The first entry whose tag is exactly the piece; a piece that is no tag is ignored.
    for (uint32_t i = 0; i < type->count; i++) {
      const QdExecEnumEntry &entry = type->entries[i];
      // The comparison is byte for byte, so case and spaces count: in "a, b" the second piece
      // keeps its space and does not match a tag "b".
      if (strlen(entry.tag) == end - start && memcmp(entry.tag, chars + start, end - start) == 0) {
        // An entry's value is a bit number: 3 sets 8. Naming a tag twice changes nothing.
        bits |= 1u << (entry.value % 32);
        break;
      }
    }
    start = end + 1;
  }
  *r_bits = bits;
  return true;
}

// The inverse of QdExecParseSet. Tags come out in table order, not in the order written, so a set
// stored as "b,a" reads back as "a,b" if the table lists a first.
void QdExecFormatSet(QdExecContext *ctx, const QdExecEnumTypeInfo *type, uint32_t bits,
                     QdExecValue *r_value) {
  QdListRef tags;
  if (!QdListCreateWithDelimiterChar(',', &tags)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  bool made = true;
  for (uint32_t i = 0; i < type->count && made; i++)
    if ((bits & (1u << (type->entries[i].value % 32))) != 0)
      made = QdListAppendCString(tags, type->entries[i].tag);
  QdStringRef text;
  // A successful copy has already released the list, so it is released below only on the failing
  // paths.
  if (!made || !QdListCopyAsStringAndRelease(tags, &text)) {
    QdValueRelease(tags);
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  SetRef(r_value, kQdExecValueTypeStringRef, text);
}
