// The pickle reader: fills a zero-filled record from a stream by its schema. Counts come from
// the input, so no count is allocated ahead of the bytes that could back it, and nesting is
// limited; on any failure the partly read record is released.
#include <string.h>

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

// Element arrays of a stream that cannot tell its length start with this many elements and
// double as elements arrive.
constexpr uint32_t kInitialElementCapacity = 1024;

// Elements that take no bytes on the stream cannot be bounded by the input's length.
constexpr uint32_t kMaxEmptyElementCount = 65536;

// The state of one read, passed by reference down the recursive calls so that they all share one
// position in the stream and one nesting count.
struct Reader {
  QdStreamRef stream;
  uint32_t depth;
};

// Counts one level of nesting for as long as it lives.
class DepthGuard {
 public:
  // The level is counted before the limit is tested, so 256 open levels pass and the 257th fails.
  // The destructor takes the level back on every return path, the failing one included.
  explicit DepthGuard(Reader &reader) : reader_(reader) { reader_.depth++; }
  ~DepthGuard() { reader_.depth--; }
  bool exceeded() const { return reader_.depth > kQdPickleMaxDepth; }

 private:
  Reader &reader_;
};

// Records, values and types can contain one another, so these three are declared ahead of the
// functions that recurse into them.
bool ReadRecord(Reader &reader, const QdPickleInfo *info, void *record);
bool ReadValue(Reader &reader, QdValueRef *r_value);
bool ReadType(Reader &reader, QdTypeInfoRef *r_type);

// Reads seven bits per byte, lowest group first, until a byte without the high bit. For example
// 0xAC 0x02 gives 0x2C + (2 << 7) = 44 + 256 = 300. The result is stored only on success, so a
// caller's variable keeps its old value after a failure.
bool ReadVarint(Reader &reader, uint32_t *r_value) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < kQdPickleMaxVarintLength; i++) {
    uint8_t byte;
    if (!QdStreamReadUInt8(reader.stream, &byte)) return false;
    uint32_t group = byte & 0x7F;
    // The fifth group holds only the top four bits of a 32-bit number.
    if (i == kQdPickleMaxVarintLength - 1 && group > 0x0F) return false;
    value |= group << (7 * i);
    if ((byte & 0x80) == 0) {
      *r_value = value;
      return true;
    }
  }
  // The fifth byte still had its continuation bit set, so the number is longer than 32 bits allow.
  return false;
}

// Reads a varint element count and checks that the stream can still hold that many elements
// of at least min_bytes each.
bool ReadCount(Reader &reader, uint64_t min_bytes, uint32_t *r_count) {
  uint32_t count = 0;
  if (!ReadVarint(reader, &count)) return false;
  // With min_bytes of 0 the stream's length says nothing about the count, so a fixed ceiling
  // applies instead. Otherwise a short input that claims a huge count is refused here, before its
  // array is allocated.
  if (min_bytes == 0 ? count > kMaxEmptyElementCount
                     : !QdStreamCanSupply(reader.stream, count, min_bytes))
    return false;
  *r_count = count;
  return true;
}

// The capacity to allocate first for count elements: all of them when the stream has already
// vouched for them, else a first chunk.
uint32_t InitialCapacity(Reader &reader, uint32_t count) {
  // Only whether the length is known matters here, not its value: ReadCount has already compared
  // the count with it.
  uint64_t available;
  if (QdStreamGetAvailableForRead(reader.stream, &available)) return count;
  return count < kInitialElementCapacity ? count : kInitialElementCapacity;
}

// Makes room for the element at index in a zero-filled array growing towards count.
bool Reserve(uint32_t index, uint32_t count, size_t element_size, void **x_array,
             uint32_t *x_capacity) {
  // Callers pass consecutive indexes below count, so one doubling is enough to cover the next
  // element. The doubling is done in 64 bits so that it cannot wrap, and it is capped at count:
  // for 3000 elements the capacity goes 1024, 2048, 3000.
  if (index < *x_capacity) return true;
  uint64_t grown = *x_capacity == 0 ? 1 : static_cast<uint64_t>(*x_capacity) * 2;
  if (grown > count) grown = count;
  return QdMemoryResizeCountedArray(static_cast<uint32_t>(grown), element_size, x_array,
                                    x_capacity);
}

// A string is a varint byte count followed by that many bytes of UTF-8. The count is in bytes, not
// characters.
bool ReadString(Reader &reader, QdStringRef *r_string) {
  uint32_t count = 0;
  if (!ReadVarint(reader, &count)) return false;
  // The block callback receives only the bytes, so the lambda captures their count. Ownership of
  // the block goes to the string creation, and nothing is freed here.
  auto adopt = [count](void *bytes, QdStringRef *r_made) {
    return QdStringCreateWithBytesAndRelease(static_cast<uint8_t *>(bytes), count,
                                             kQdStringEncodingUTF8, false, r_made);
  };
  return QdStreamReadValueOnBlock(reader.stream, count, kQdEmptyString, adopt, r_string);
}

// A name is stored as its string. That string is needed only to make the name, so it is released
// whether or not the creation succeeds.
bool ReadName(Reader &reader, QdNameRef *r_name) {
  QdStringRef string;
  if (!ReadString(reader, &string)) return false;
  bool made = QdNameCreate(string, r_name);
  QdValueRelease(string);
  return made;
}

// A value or type that must be present: the record and error type tags read as nothing,
// which cannot stand inside an array, a list or another type.
bool ReadPresentValue(Reader &reader, QdValueRef *r_value) {
  // The result goes through a local, so the caller's slot is written only when a value is really
  // there.
  QdValueRef value;
  if (!ReadValue(reader, &value)) return false;
  if (value == nullptr) return false;
  *r_value = value;
  return true;
}

// Writes the result only on success. ReadHandlerType relies on this: a parameter slot whose type
// failed to read stays null and can go through the common cleanup.
bool ReadPresentType(Reader &reader, QdTypeInfoRef *r_type) {
  QdTypeInfoRef type;
  if (!ReadType(reader, &type)) return false;
  if (type == nullptr) return false;
  *r_type = type;
  return true;
}

// The layout is a count, then a mode byte and a type for each parameter, then the return type.
// Every failure after the allocation falls through to the one cleanup at the end, which also runs
// on success.
bool ReadHandlerType(Reader &reader, QdTypeInfoRef *r_type) {
  uint32_t count = 0;
  // Each parameter takes a mode byte and at least one byte of type.
  if (!ReadCount(reader, 2, &count) || count > INT32_MAX) return false;
  void *array = nullptr;
  uint32_t capacity = 0;
  if (!QdMemoryResizeCountedArray(InitialCapacity(reader, count), sizeof(QdHandlerTypeFieldInfo),
                                  &array, &capacity))
    return false;
  QdHandlerTypeFieldInfo *parameters = static_cast<QdHandlerTypeFieldInfo *>(array);
  uint32_t done = 0;
  QdTypeInfoRef return_type = nullptr;
  bool ok = true;
  for (; ok && done < count; done++) {
    uint8_t mode;
    ok = Reserve(done, count, sizeof(QdHandlerTypeFieldInfo), &array, &capacity) &&
         QdStreamReadUInt8(reader.stream, &mode);
    // Reserve may have moved the block, so the typed pointer is taken again from array before it
    // is used.
    parameters = static_cast<QdHandlerTypeFieldInfo *>(array);
    if (ok) ok = ReadPresentType(reader, &parameters[done].type);
    if (ok) parameters[done].mode = mode;
  }
  if (ok) ok = ReadPresentType(reader, &return_type);
  // The count is passed as a signed 32-bit number, which is why counts above INT32_MAX were
  // refused at the start.
  if (ok)
    ok = QdHandlerTypeInfoCreate(parameters, static_cast<int32_t>(count), return_type, r_type);
  // Runs over the whole capacity rather than the elements read. Slots past the last type read are
  // still zero-filled, so their type is null.
  for (uint32_t i = 0; i < capacity; i++) QdValueRelease(parameters[i].type);
  QdValueRelease(return_type);
  QdMemoryDeallocate(array);
  return ok;
}

// The type information after its tag; the record and error tags give nothing (null).
bool ReadTypeBody(Reader &reader, uint8_t tag, QdTypeInfoRef *r_type) {
  // An alias, an optional or a handler holds further types and recurses through ReadType, so each
  // type counts as one level. A type met as a value costs two levels, one in ReadValue and one
  // here, the same as in the writer.
  DepthGuard guard(reader);
  if (guard.exceeded()) return false;
  switch (tag) {
    // An alias is its name followed by its target. The name is already owned when the target is
    // read, so a failing target has to release it.
    case 17: {
      QdNameRef name;
      if (!ReadName(reader, &name)) return false;
      QdTypeInfoRef target;
      if (!ReadPresentType(reader, &target)) {
        QdValueRelease(name);
        return false;
      }
      // The references held here are given up after the creation, whatever its outcome.
      bool made = QdAliasTypeInfoCreate(name, target, r_type);
      QdValueRelease(target);
      QdValueRelease(name);
      return made;
    }
    case 18: {
      QdNameRef name;
      if (!ReadName(reader, &name)) return false;
      bool made = QdNamedTypeInfoCreate(name, r_type);
      QdValueRelease(name);
      return made;
    }
    case 19: {
      QdTypeInfoRef base;
      if (!ReadPresentType(reader, &base)) return false;
      bool made = QdOptionalTypeInfoCreate(base, r_type);
      QdValueRelease(base);
      return made;
    }
    // The two tags carry no contents, so there is nothing more to consume. Success with a null
    // result lets a record field of type information be null, while ReadPresentType turns the same
    // result into a failure.
    case 29:
    case 31:
      *r_type = nullptr;
      return true;
    case 30:
      return ReadHandlerType(reader, r_type);
    default:
      break;
  }
  // The remaining tags stand for shared constants and have no body on the stream.
  QdTypeInfoRef constant;
  switch (tag) {
    case 20:
      constant = kQdAnyTypeInfo;
      break;
    case 21:
      constant = kQdNullTypeInfo;
      break;
    case 22:
      constant = kQdBooleanTypeInfo;
      break;
    case 23:
      constant = kQdNumberTypeInfo;
      break;
    case 24:
      constant = kQdNameTypeInfo;
      break;
    case 25:
      constant = kQdStringTypeInfo;
      break;
    case 26:
      constant = kQdDataTypeInfo;
      break;
    case 27:
      constant = kQdArrayTypeInfo;
      break;
    case 28:
      constant = kQdProperListTypeInfo;
      break;
    default:
      // Tags 17 to 19 and 29 to 31 have returned above, so what arrives here is outside the range
      // of type tags.
      return false;
  }
  *r_type = static_cast<QdTypeInfoRef>(QdValueRetain(constant));
  return true;
}

// Reads the tag itself and passes the rest on. The two steps are separate because ReadValue has
// already consumed the tag when it finds that a value is a type.
bool ReadType(Reader &reader, QdTypeInfoRef *r_type) {
  uint8_t tag;
  if (!QdStreamReadUInt8(reader.stream, &tag) || tag < 17 || tag > 31) return false;
  return ReadTypeBody(reader, tag, r_type);
}

bool ReadArrayValue(Reader &reader, QdValueRef *r_value) {
  uint32_t count = 0;
  // An entry takes at least two bytes: the length of its key and the tag of its value.
  if (!ReadCount(reader, 2, &count)) return false;
  QdArrayRef array;
  if (!QdArrayCreateMutable(&array)) return false;
  // The array is built in place while its entries arrive, so a failure partway releases it
  // together with the entries it already holds.
  if (!QdStreamReadArrayEntries(
          array, count, [&reader](QdNameRef *r_key) { return ReadName(reader, r_key); },
          [&reader](QdValueRef *r_entry) { return ReadPresentValue(reader, r_entry); })) {
    QdValueRelease(array);
    return false;
  }
  *r_value = array;
  return true;
}

bool ReadProperListValue(Reader &reader, QdValueRef *r_value) {
  uint32_t count = 0;
  // The smallest element is a single tag byte, such as null or true.
  if (!ReadCount(reader, 1, &count)) return false;
  QdProperListRef list;
  if (!QdProperListCreateMutable(&list)) return false;
  for (uint32_t i = 0; i < count; i++) {
    QdValueRef element;
    if (!ReadPresentValue(reader, &element)) {
      QdValueRelease(list);
      return false;
    }
    bool pushed = QdProperListPushElementOntoBack(list, element);
    // The reader's own reference is given up before the outcome of the push is looked at, so
    // neither path leaks the element.
    QdValueRelease(element);
    if (!pushed) {
      QdValueRelease(list);
      return false;
    }
  }
  *r_value = list;
  return true;
}

bool ReadDataValue(Reader &reader, QdValueRef *r_value) {
  uint32_t count = 0;
  // The length is a plain varint without ReadCount's check; the block read that follows is given
  // the same count and has to supply the bytes.
  if (!ReadVarint(reader, &count)) return false;
  auto adopt = [count](void *bytes, QdDataRef *r_made) {
    return QdDataCreateWithBytesAndRelease(static_cast<uint8_t *>(bytes), count, r_made);
  };
  QdDataRef data;
  if (!QdStreamReadValueOnBlock(reader.stream, count, kQdEmptyData, adopt, &data)) return false;
  *r_value = data;
  return true;
}

// Hands out a reference the caller owns, like the values that are newly created, so callers
// release every result in the same way. It returns true so that a case can return it directly.
bool RetainInto(QdValueRef constant, QdValueRef *r_value) {
  *r_value = QdValueRetain(constant);
  return true;
}

// Any value encoding; the record and error type tags give nothing (null).
bool ReadValue(Reader &reader, QdValueRef *r_value) {
  // Arrays and lists come back here for their elements, so this one guard limits how deep they
  // nest.
  DepthGuard guard(reader);
  if (guard.exceeded()) return false;
  uint8_t tag;
  if (!QdStreamReadUInt8(reader.stream, &tag)) return false;
  switch (tag) {
    case 0:
      return RetainInto(kQdNull, r_value);
    case 1:
      return RetainInto(kQdTrue, r_value);
    case 2:
      return RetainInto(kQdFalse, r_value);
    // Tags 3 to 5 are the integers 0, 1 and -1, and tags 8 to 10 are what the writer uses for the
    // reals of the same value. Both groups read as the same shared constants.
    case 3:
    case 8:
      return RetainInto(kQdZero, r_value);
    case 4:
    case 9:
      return RetainInto(kQdOne, r_value);
    case 5:
    case 10:
      return RetainInto(kQdMinusOne, r_value);
    case 6: {
      uint32_t magnitude;
      QdNumberRef number;
      // Above the integer range the number is kept as a real rather than wrapped.
      if (!ReadVarint(reader, &magnitude) || !QdNumberCreateWithUnsignedInteger(magnitude, &number))
        return false;
      *r_value = number;
      return true;
    }
    case 7: {
      uint32_t magnitude;
      if (!ReadVarint(reader, &magnitude)) return false;
      // Negated in 64 bits, where no 32-bit magnitude can overflow. A magnitude of 2147483648
      // gives -2147483648, which is INT32_MIN and stays an integer; 2147483649 falls below it and
      // becomes a real.
      int64_t negative = -static_cast<int64_t>(magnitude);
      QdNumberRef number;
      bool made = negative >= INT32_MIN
                      ? QdNumberCreateWithInteger(static_cast<int32_t>(negative), &number)
                      : QdNumberCreateWithReal(static_cast<double>(negative), &number);
      if (!made) return false;
      *r_value = number;
      return true;
    }
    case 11: {
      double real;
      QdNumberRef number;
      if (!QdStreamReadDouble(reader.stream, &real) || !QdNumberCreateWithReal(real, &number))
        return false;
      *r_value = number;
      return true;
    }
    case 12: {
      QdNameRef name;
      if (!ReadName(reader, &name)) return false;
      *r_value = name;
      return true;
    }
    case 13: {
      QdStringRef string;
      if (!ReadString(reader, &string)) return false;
      *r_value = string;
      return true;
    }
    case 14:
      return ReadDataValue(reader, r_value);
    case 15:
      return ReadArrayValue(reader, r_value);
    case 16:
      return ReadProperListValue(reader, r_value);
    default:
      break;
  }
  // Value tags end at 16 and type tags run from 17 to 31 in the same numbering, so a type needs no
  // tag of its own to mark it as a value.
  if (tag > 31) return false;
  QdTypeInfoRef type;
  if (!ReadTypeBody(reader, tag, &type)) return false;
  *r_value = type;
  return true;
}

// The minimum bytes one record of a schema takes on the stream: every field kind that is
// read takes at least one.
uint64_t MinimumRecordBytes(const QdPickleInfo *info) {
  // The result is a lower bound: a nested array counts as one byte, its element count. A schema
  // with three fields that are read gives 3, so 1000 such records need at least 3000 bytes. The
  // comparison below depends on the enumeration placing every kind that is read no higher than the
  // variant array.
  uint64_t bytes = 0;
  for (const QdPickleField *field = info->fields; field->kind != kQdPickleFieldKindEnd; field++)
    if (field->kind <= kQdPickleFieldKindVariantArray) bytes++;
  return bytes;
}

using ElementReader = bool (*)(Reader &reader, const QdPickleField &field, void *slot);

bool ReadUIntElement(Reader &reader, const QdPickleField &field, void *slot) {
  return ReadVarint(reader, static_cast<uint32_t *>(slot));
}

// Uses ReadValue rather than ReadPresentValue, so a record or error tag is accepted here and
// leaves a null slot.
bool ReadValueElement(Reader &reader, const QdPickleField &field, void *slot) {
  return ReadValue(reader, static_cast<QdValueRef *>(slot));
}

bool ReadNameElement(Reader &reader, const QdPickleField &field, void *slot) {
  return ReadName(reader, static_cast<QdNameRef *>(slot));
}

bool ReadTypeElement(Reader &reader, const QdPickleField &field, void *slot) {
  return ReadType(reader, static_cast<QdTypeInfoRef *>(slot));
}

// The record is read straight into its place in the array. ReadField has already refused a field
// without a nested schema.
bool ReadRecordElement(Reader &reader, const QdPickleField &field, void *slot) {
  return ReadRecord(reader, static_cast<const QdPickleInfo *>(field.nested), slot);
}

// Reads the kind, finds its schema, then reads the record into a block of its own. A kind without
// a case or without a schema fails before anything is allocated.
bool ReadVariantElement(Reader &reader, const QdPickleField &field, void *slot) {
  const QdPickleVariantInfo *variant = static_cast<const QdPickleVariantInfo *>(field.nested);
  uint32_t kind;
  if (!ReadVarint(reader, &kind)) return false;
  const QdPickleVariantCase *entry = QdPickleFindVariantCase(variant, static_cast<int32_t>(kind));
  if (entry == nullptr || entry->info == nullptr) return false;
  void *element;
  if (!QdMemoryNew(entry->info->record_size, &element)) return false;
  // A failing ReadRecord has already released the contents of the element, so only the block is
  // left to free. The slot is filled last, so the array never points at an element that was only
  // partly read.
  if (!ReadRecord(reader, entry->info, element)) {
    QdMemoryDeallocate(element);
    return false;
  }
  *QdPickleFieldAt<int32_t>(element, variant->kind_offset) = static_cast<int32_t>(kind);
  *static_cast<void **>(slot) = element;
  return true;
}

// A counted array field. While it is read, the record's count is the capacity allocated so
// far (zero-filled past the elements read), so a failure can be released like a whole array.
bool ReadArrayField(Reader &reader, void *record, const QdPickleField &field, size_t element_size,
                    uint64_t min_bytes, ElementReader read_element) {
  uint32_t count = 0;
  if (!ReadCount(reader, min_bytes, &count)) return false;
  void **array = QdPickleFieldAt<void *>(record, field.offset);
  uint32_t *capacity = QdPickleFieldAt<uint32_t>(record, field.count_offset);
  *array = nullptr;
  *capacity = 0;
  // The record's own pointer and count serve as the array and its capacity. Growth stops at count
  // and the last index needs that much room, so after a complete read the field holds exactly
  // count.
  if (!QdMemoryResizeCountedArray(InitialCapacity(reader, count), element_size, array, capacity))
    return false;
  for (uint32_t i = 0; i < count; i++) {
    if (!Reserve(i, count, element_size, array, capacity)) return false;
    // The slot is computed from the current pointer each time, because growing can move the array.
    if (!read_element(reader, field, static_cast<uint8_t *>(*array) + i * element_size))
      return false;
  }
  return true;
}

// Reads what WriteField writes for the same kind, so the two switches have to change together. A
// kind that is not listed consumes nothing and succeeds, as it does in the writer.
bool ReadField(Reader &reader, void *record, const QdPickleField &field) {
  switch (field.kind) {
    case kQdPickleFieldKindByte:
      return QdStreamReadUInt8(reader.stream, QdPickleFieldAt<uint8_t>(record, field.offset));
    case kQdPickleFieldKindUInt:
    case kQdPickleFieldKindEnum:
      return ReadVarint(reader, QdPickleFieldAt<uint32_t>(record, field.offset));
    case kQdPickleFieldKindValue:
      return ReadValue(reader, QdPickleFieldAt<QdValueRef>(record, field.offset));
    case kQdPickleFieldKindString:
      return ReadString(reader, QdPickleFieldAt<QdStringRef>(record, field.offset));
    case kQdPickleFieldKindName:
      return ReadName(reader, QdPickleFieldAt<QdNameRef>(record, field.offset));
    case kQdPickleFieldKindTypeInfo:
      return ReadType(reader, QdPickleFieldAt<QdTypeInfoRef>(record, field.offset));
    case kQdPickleFieldKindBytes: {
      uint32_t count = 0;
      void *bytes;
      // Pointer and count are stored only once the whole block has arrived, so a failure leaves
      // both fields as they were.
      if (!ReadVarint(reader, &count) || !QdStreamReadCountedBlock(reader.stream, count, &bytes))
        return false;
      *QdPickleFieldAt<void *>(record, field.offset) = bytes;
      *QdPickleFieldAt<uint32_t>(record, field.count_offset) = count;
      return true;
    }
    case kQdPickleFieldKindUIntArray:
      return ReadArrayField(reader, record, field, sizeof(uint32_t), 1, ReadUIntElement);
    case kQdPickleFieldKindValueArray:
      return ReadArrayField(reader, record, field, sizeof(QdValueRef), 1, ReadValueElement);
    case kQdPickleFieldKindNameArray:
      return ReadArrayField(reader, record, field, sizeof(QdNameRef), 1, ReadNameElement);
    case kQdPickleFieldKindTypeInfoArray:
      return ReadArrayField(reader, record, field, sizeof(QdTypeInfoRef), 1, ReadTypeElement);
    case kQdPickleFieldKindRecordArray: {
      const QdPickleInfo *nested = static_cast<const QdPickleInfo *>(field.nested);
      if (nested == nullptr) return false;
      return ReadArrayField(reader, record, field, nested->record_size, MinimumRecordBytes(nested),
                            ReadRecordElement);
    }
    case kQdPickleFieldKindVariantArray:
      if (field.nested == nullptr) return false;
      return ReadArrayField(reader, record, field, sizeof(void *), 1, ReadVariantElement);
    default:
      return true;
  }
}

// The stream holds no field names or tags, so the fields are read strictly in schema order. The
// record must start zero-filled, because a failure releases all its fields, including those not
// reached yet.
bool ReadRecord(Reader &reader, const QdPickleInfo *info, void *record) {
  DepthGuard guard(reader);
  bool ok = !guard.exceeded();
  for (const QdPickleField *field = info->fields; ok && field->kind != kQdPickleFieldKindEnd;
       field++)
    ok = ReadField(reader, record, *field);
  if (!ok) QdPickleRelease(info, record);
  return ok;
}

}  // namespace

// The depth starts at 0, so the outermost record is level one. After a failure the caller has
// nothing to release.
extern "C" bool QdPickleRead(QdStreamRef stream, const QdPickleInfo *info, void *record) {
  Reader reader = {stream, 0};
  return ReadRecord(reader, info, record);
}
