// The pickle writer: writes a record's fields by its schema, stopping at the first failure.
// It nests no deeper than the reader accepts, so whatever it writes reads back.
#include "foundation/api/array.h"
#include "foundation/api/data.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/number.h"
#include "foundation/api/proper_list.h"
#include "foundation/api/string.h"
#include "foundation/api/type_info.h"
#include "foundation/api/value.h"
#include "foundation/pickle.h"
#include "foundation/stream.h"

namespace {

// The state of one write. The depth mirrors the reader's, so a structure that nests too deep is
// refused here instead of when it is read back.
struct Writer {
  QdStreamRef stream;
  uint32_t depth;
};

// Counts one level of nesting, the same levels the reader counts.
class DepthGuard {
 public:
  // Counts first and tests afterwards, as the reader does, so both accept 256 levels and refuse
  // the next one.
  explicit DepthGuard(Writer &writer) : writer_(writer) { writer_.depth++; }
  ~DepthGuard() { writer_.depth--; }
  bool exceeded() const { return writer_.depth > kQdPickleMaxDepth; }

 private:
  Writer &writer_;
};

bool WriteRecord(Writer &writer, const QdPickleInfo *info, const void *record);
bool WriteValue(Writer &writer, QdValueRef value);
bool WriteType(Writer &writer, QdTypeInfoRef type);

bool WriteByte(Writer &writer, uint8_t byte) {
  return QdStreamWriteUInt8(writer.stream, byte);
}

// Emits the lowest seven bits first and sets the high bit on each byte that has a successor. 300
// becomes 0xAC 0x02. The loop body runs before its test, so 0 still takes one byte, and 32 bits
// never need more than the five bytes reserved.
bool WriteVarint(Writer &writer, uint32_t value) {
  uint8_t bytes[kQdPickleMaxVarintLength];
  uint32_t length = 0;
  do {
    uint8_t group = value & 0x7F;
    value >>= 7;
    bytes[length++] = value != 0 ? (group | 0x80) : group;
  } while (value != 0);
  return QdStreamWrite(writer.stream, bytes, length);
}

// The text is converted before anything is written, because its length in UTF-8 has to go first
// and can differ from the string's own length. The converted copy belongs to this function and is
// freed whether or not the writing succeeds.
bool WriteString(Writer &writer, QdStringRef string) {
  if (string == nullptr) return false;
  char *chars;
  uint32_t count;
  if (!QdStringConvertToUTF8(string, &chars, &count)) return false;
  bool ok = WriteVarint(writer, count) && QdStreamWrite(writer.stream, chars, count);
  QdMemoryDeallocate(chars);
  return ok;
}

// A name travels as its string; the reader makes the name again from it. A null name fails, since
// the format has no encoding for it.
bool WriteName(Writer &writer, QdNameRef name) {
  return name != nullptr && WriteString(writer, QdNameGetString(name));
}

bool WriteHandlerType(Writer &writer, QdTypeInfoRef type) {
  uint32_t count = QdHandlerTypeInfoGetParameterCount(type);
  // A variadic handler keeps only a flag for its last parameter. It goes on the stream as one
  // more parameter of the variadic mode, which handler creation turns back into the flag when
  // the type is read; without it the type would read back as a different, fixed-arity one.
  bool variadic = QdHandlerTypeInfoIsVariadic(type);
  // The count goes out before the parameters and already includes the extra variadic one. With two
  // fixed parameters and the flag set it is 3, and three pairs of mode and type follow.
  if (!WriteByte(writer, 30) || !WriteVarint(writer, count + (variadic ? 1 : 0))) return false;
  for (uint32_t i = 0; i < count; i++)
    if (!WriteByte(writer, static_cast<uint8_t>(QdHandlerTypeInfoGetParameterMode(type, i))) ||
        !WriteType(writer, QdHandlerTypeInfoGetParameterType(type, i)))
      return false;
  if (variadic &&
      (!WriteByte(writer, kQdHandlerTypeFieldModeVariadic) || !WriteType(writer, kQdAnyTypeInfo)))
    return false;
  return WriteType(writer, QdHandlerTypeInfoGetReturnType(type));
}

// Each type counts as one level and is written as its tag followed by its parts, in the order
// ReadTypeBody takes them. Records and errors write their tag alone.
bool WriteType(Writer &writer, QdTypeInfoRef type) {
  DepthGuard guard(writer);
  if (guard.exceeded() || type == nullptr) return false;
  if (QdTypeInfoIsAlias(type))
    return WriteByte(writer, 17) && WriteName(writer, QdAliasTypeInfoGetName(type)) &&
           WriteType(writer, QdAliasTypeInfoGetTarget(type));
  if (QdTypeInfoIsNamed(type))
    return WriteByte(writer, 18) && WriteName(writer, QdNamedTypeInfoGetName(type));
  if (QdTypeInfoIsOptional(type))
    return WriteByte(writer, 19) && WriteType(writer, QdOptionalTypeInfoGetBaseTypeInfo(type));
  if (QdTypeInfoIsRecord(type)) return WriteByte(writer, 29);
  if (QdTypeInfoIsHandler(type)) return WriteHandlerType(writer, type);
  if (QdTypeInfoIsError(type)) return WriteByte(writer, 31);
  // The table holds the addresses of the constants, so their values are looked up at each
  // comparison and not copied when the table is set up. The tags must agree with the switch in
  // ReadTypeBody.
  static const struct {
    QdTypeInfoRef *type;
    uint8_t tag;
  } kConstants[] = {
      {&kQdAnyTypeInfo, 20},    {&kQdNullTypeInfo, 21},   {&kQdBooleanTypeInfo, 22},
      {&kQdNumberTypeInfo, 23}, {&kQdStringTypeInfo, 25}, {&kQdNameTypeInfo, 24},
      {&kQdDataTypeInfo, 26},   {&kQdArrayTypeInfo, 27},  {&kQdProperListTypeInfo, 28},
  };
  // The constants are shared objects, so comparing pointers identifies them. A type that matches
  // none of them fails without a byte written.
  for (const auto &constant : kConstants)
    if (type == *constant.type) return WriteByte(writer, constant.tag);
  return false;
}

// The values 0, 1 and -1 take a single byte; other integers are a sign tag with a varint
// magnitude, and other reals a tag with a double. Integers and reals have separate tags for the
// short forms.
bool WriteNumber(Writer &writer, QdNumberRef number) {
  if (QdNumberIsInteger(number)) {
    int32_t integer = QdNumberFetchAsInteger(number);
    if (integer == 0) return WriteByte(writer, 3);
    if (integer == 1) return WriteByte(writer, 4);
    if (integer == -1) return WriteByte(writer, 5);
    if (integer > 1) return WriteByte(writer, 6) && WriteVarint(writer, integer);
    // Negated as unsigned, because INT32_MIN has no positive counterpart in 32 signed bits. It
    // gives 2147483648, which the reader turns back into INT32_MIN.
    return WriteByte(writer, 7) && WriteVarint(writer, 0u - static_cast<uint32_t>(integer));
  }
  double real = QdNumberFetchAsReal(number);
  // The comparisons are exact, so a nearby value such as 0.9999 is written in full. NaN equals
  // nothing and therefore also reaches the last line.
  if (real == 0) return WriteByte(writer, 8);
  if (real == 1) return WriteByte(writer, 9);
  if (real == -1) return WriteByte(writer, 10);
  return WriteByte(writer, 11) && QdStreamWriteDouble(writer.stream, real);
}

// The reader takes exactly as many entries as the count says, so the count has to match what the
// iteration yields. Each entry is its key, then its value.
bool WriteArray(Writer &writer, QdArrayRef array) {
  if (!WriteByte(writer, 15) || !WriteVarint(writer, QdArrayGetCount(array))) return false;
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef value;
  while (QdArrayIterate(array, &iterator, &key, &value))
    if (!WriteName(writer, key) || !WriteValue(writer, value)) return false;
  return true;
}

// Elements follow the count in iteration order, and the reader pushes them onto the back one by
// one, which restores that order.
bool WriteProperList(Writer &writer, QdProperListRef list) {
  if (!WriteByte(writer, 16) || !WriteVarint(writer, QdProperListGetLength(list))) return false;
  uintptr_t iterator = 0;
  QdValueRef element;
  while (QdProperListIterate(list, &iterator, &element))
    if (!WriteValue(writer, element)) return false;
  return true;
}

// Null pointers fail here, which is different from the null value: that one is an object with a
// type code and takes tag 0.
bool WriteValue(Writer &writer, QdValueRef value) {
  DepthGuard guard(writer);
  if (guard.exceeded() || value == nullptr) return false;
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNull:
      return WriteByte(writer, 0);
    case kQdValueTypeCodeBoolean:
      // True is recognised by identity with the shared constant; every other boolean is written as
      // false.
      return WriteByte(writer, value == kQdTrue ? 1 : 2);
    case kQdValueTypeCodeNumber:
      return WriteNumber(writer, static_cast<QdNumberRef>(value));
    case kQdValueTypeCodeName:
      return WriteByte(writer, 12) && WriteName(writer, static_cast<QdNameRef>(value));
    case kQdValueTypeCodeString:
      return WriteByte(writer, 13) && WriteString(writer, static_cast<QdStringRef>(value));
    case kQdValueTypeCodeData: {
      QdDataRef data = static_cast<QdDataRef>(value);
      uint32_t length = QdDataGetLength(data);
      return WriteByte(writer, 14) && WriteVarint(writer, length) &&
             QdStreamWrite(writer.stream, QdDataGetBytePtr(data), length);
    }
    case kQdValueTypeCodeArray:
      return WriteArray(writer, static_cast<QdArrayRef>(value));
    case kQdValueTypeCodeProperList:
      return WriteProperList(writer, static_cast<QdProperListRef>(value));
    case kQdValueTypeCodeTypeInfo:
      // The reader counts a type behind a value tag as one more level.
      return WriteType(writer, static_cast<QdTypeInfoRef>(value));
    // A value of a type the format has no tag for makes the whole write fail.
    default:
      return false;
  }
}

// The count and pointer of a counted field; a count without its block cannot be written.
bool FetchCounted(const void *record, const QdPickleField &field, const void **r_block,
                  uint32_t *r_count) {
  *r_block = *QdPickleFieldAt<const void *>(record, field.offset);
  *r_count = *QdPickleFieldAt<uint32_t>(record, field.count_offset);
  // A null block with a count of 0 is a valid empty field, the state in which release leaves it.
  return *r_block != nullptr || *r_count == 0;
}

// The kind is taken from inside the element and written ahead of its fields, because the reader
// needs it to choose a schema and a block size. The case is looked up first, so an unknown kind
// writes nothing.
bool WriteVariant(Writer &writer, const QdPickleVariantInfo *variant, const void *element) {
  if (element == nullptr) return false;
  int32_t kind = *QdPickleFieldAt<int32_t>(element, variant->kind_offset);
  const QdPickleVariantCase *entry = QdPickleFindVariantCase(variant, kind);
  return entry != nullptr && entry->info != nullptr &&
         WriteVarint(writer, static_cast<uint32_t>(kind)) &&
         WriteRecord(writer, entry->info, element);
}

// Every counted kind starts with its element count; only what follows differs. The elements go
// through the same functions as single fields, so a null value, name, type or variant element
// fails the write.
bool WriteCountedField(Writer &writer, const void *record, const QdPickleField &field) {
  const void *block;
  uint32_t count;
  if (!FetchCounted(record, field, &block, &count) || !WriteVarint(writer, count)) return false;
  switch (field.kind) {
    case kQdPickleFieldKindBytes:
      // Bytes are the one kind written as a single block; the others are encoded element by
      // element.
      return QdStreamWrite(writer.stream, block, count);
    case kQdPickleFieldKindUIntArray:
      for (uint32_t i = 0; i < count; i++)
        if (!WriteVarint(writer, static_cast<const uint32_t *>(block)[i])) return false;
      return true;
    case kQdPickleFieldKindValueArray:
      for (uint32_t i = 0; i < count; i++)
        if (!WriteValue(writer, static_cast<const QdValueRef *>(block)[i])) return false;
      return true;
    case kQdPickleFieldKindNameArray:
      for (uint32_t i = 0; i < count; i++)
        if (!WriteName(writer, static_cast<const QdNameRef *>(block)[i])) return false;
      return true;
    case kQdPickleFieldKindTypeInfoArray:
      for (uint32_t i = 0; i < count; i++)
        if (!WriteType(writer, static_cast<const QdTypeInfoRef *>(block)[i])) return false;
      return true;
    case kQdPickleFieldKindRecordArray: {
      const QdPickleInfo *nested = static_cast<const QdPickleInfo *>(field.nested);
      if (nested == nullptr) return false;
      // Records lie inline, record_size bytes apart, and each one counts as a nesting level of its
      // own.
      for (uint32_t i = 0; i < count; i++)
        if (!WriteRecord(writer, nested,
                         static_cast<const uint8_t *>(block) + i * nested->record_size))
          return false;
      return true;
    }
    case kQdPickleFieldKindVariantArray: {
      const QdPickleVariantInfo *variant = static_cast<const QdPickleVariantInfo *>(field.nested);
      if (variant == nullptr) return false;
      for (uint32_t i = 0; i < count; i++)
        if (!WriteVariant(writer, variant, static_cast<const void *const *>(block)[i]))
          return false;
      return true;
    }
    default:
      return true;
  }
}

// The kinds are the ones ReadField handles, with the same encodings. Strings, names, values and
// types must not be null, so a record cleared by QdPickleRelease can be written only if its schema
// has no such single fields.
bool WriteField(Writer &writer, const void *record, const QdPickleField &field) {
  switch (field.kind) {
    case kQdPickleFieldKindByte:
      return WriteByte(writer, *QdPickleFieldAt<uint8_t>(record, field.offset));
    // Enums are taken as unsigned 32-bit numbers, so a negative one takes the full five bytes: -1
    // is written as 0xFFFFFFFF.
    case kQdPickleFieldKindUInt:
    case kQdPickleFieldKindEnum:
      return WriteVarint(writer, *QdPickleFieldAt<uint32_t>(record, field.offset));
    case kQdPickleFieldKindValue:
      return WriteValue(writer, *QdPickleFieldAt<QdValueRef>(record, field.offset));
    case kQdPickleFieldKindString:
      return WriteString(writer, *QdPickleFieldAt<QdStringRef>(record, field.offset));
    case kQdPickleFieldKindName:
      return WriteName(writer, *QdPickleFieldAt<QdNameRef>(record, field.offset));
    case kQdPickleFieldKindTypeInfo:
      return WriteType(writer, *QdPickleFieldAt<QdTypeInfoRef>(record, field.offset));
    case kQdPickleFieldKindBytes:
    case kQdPickleFieldKindUIntArray:
    case kQdPickleFieldKindValueArray:
    case kQdPickleFieldKindNameArray:
    case kQdPickleFieldKindTypeInfoArray:
    case kQdPickleFieldKindRecordArray:
    case kQdPickleFieldKindVariantArray:
      return WriteCountedField(writer, record, field);
    default:
      return true;
  }
}

// Writes the fields in schema order with no names, tags or field count, so the data can be read
// back only with a schema that lists the same kinds in the same order. Bytes written before a
// failure are not taken back.
bool WriteRecord(Writer &writer, const QdPickleInfo *info, const void *record) {
  DepthGuard guard(writer);
  if (guard.exceeded()) return false;
  for (const QdPickleField *field = info->fields; field->kind != kQdPickleFieldKindEnd; field++)
    if (!WriteField(writer, record, *field)) return false;
  return true;
}

}  // namespace

// Starts at depth 0 like QdPickleRead, so both count the outermost record as level one. The record
// is only read, and its references stay with the caller.
extern "C" bool QdPickleWrite(QdStreamRef stream, const QdPickleInfo *info, const void *record) {
  Writer writer = {stream, 0};
  return WriteRecord(writer, info, record);
}
