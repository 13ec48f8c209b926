// Property tables: one row per scriptable property form (plain or effective, whole or indexed,
// object or text range) with its value type and its getter and setter, the lookup that walks a
// class's table and its parents, the type records of enumerated, set and custom values, and the
// generic read and write that convert between execution values and each row's native type.
#pragma once

#include <stdint.h>

#include "engine/script/script.h"
#include "foundation/api/base.h"

enum QdPropertyType : uint32_t {
  kQdPropertyTypeAny = 0,
  kQdPropertyTypeBool = 1,
  kQdPropertyTypeInt16 = 2,
  kQdPropertyTypeInt32 = 3,
  kQdPropertyTypeUInt16 = 5,
  kQdPropertyTypeUInt32 = 8,
  kQdPropertyTypeDouble = 9,
  kQdPropertyTypeString = 11,
  kQdPropertyTypeData = 12,
  kQdPropertyTypeRectangle = 14,
  kQdPropertyTypeRectangle32 = 15,
  kQdPropertyTypePoint = 16,
  kQdPropertyTypeInt32Pair = 17,
  kQdPropertyTypeInt16Quad = 18,
  kQdPropertyTypeArray = 21,
  kQdPropertyTypeSet = 22,
  kQdPropertyTypeEnum = 23,
  kQdPropertyTypeCustom = 24,
  kQdPropertyTypeOptionalBool = 25,
  kQdPropertyTypeOptionalInt16 = 27,
  kQdPropertyTypeOptionalUInt16 = 28,
  kQdPropertyTypeOptionalUInt32 = 29,
  kQdPropertyTypeOptionalDouble = 30,
  kQdPropertyTypeOptionalString = 31,
  kQdPropertyTypeOptionalRectangle = 32,
  kQdPropertyTypeOptionalPoint = 33,
  kQdPropertyTypeOptionalEnum = 35,
  kQdPropertyTypeName = 36,
  kQdPropertyTypeProperListOfLines = 37,
  kQdPropertyTypeStringArray = 38,
  kQdPropertyTypeUIntArrayOfLines = 39,
  kQdPropertyTypeDoubleArray = 41,
  kQdPropertyTypeUIntArrayOfItems = 44,
  kQdPropertyTypeMixedBool = 47,
  kQdPropertyTypeMixedInt16 = 48,
  kQdPropertyTypeMixedUInt8 = 49,
  kQdPropertyTypeMixedUInt16 = 50,
  kQdPropertyTypeMixedOptionalBool = 52,
  kQdPropertyTypeMixedOptionalInt16 = 53,
  kQdPropertyTypeMixedOptionalUInt8 = 55,
  kQdPropertyTypeMixedOptionalUInt16 = 56,
  kQdPropertyTypeMixedOptionalString = 58,
  kQdPropertyTypeMixedCustom = 59,
  kQdPropertyTypeMixedEnum = 60,
  kQdPropertyTypeMixedOptionalEnum = 61,
  kQdPropertyTypeMixedUIntArrayOfItems = 62,
  kQdPropertyTypeExecValue = 65,
  kQdPropertyTypeLoosePointArray = 66,
};

// The modes of a row: an object property, or a property of a range of characters or lines.
enum : uint32_t {
  kQdPropertyModeObject = 0,
  kQdPropertyModeCharacters = 1,
  kQdPropertyModeParagraphs = 2,
};

struct QdExecCustomTypeInfo {
  const char *name;
  uint32_t size;
  // Raises a numbered error through the context for text it refuses.
  void (*parse)(QdExecContext *ctx, QdStringRef string, void *r_native);
  void (*format)(QdExecContext *ctx, const void *native, QdExecValue *r_value);
  void (*free)(QdExecContext *ctx, void *native);
};

// A count and a foundation-allocated array: the shape of the list types.
struct QdPropertyList {
  uint32_t count;
  void *items;
};

// What the getter of a mixed type receives: the flag it raises when the value is mixed, and
// where the value goes (what the getter of the plain type would receive).
struct QdPropertyMixedOut {
  bool mixed;
  void *value;
};

// What a getter writes into and a setter receives: a pointer to the row type's native shape
// (for the optional types the getter receives a pointer to a pointer it may set to null, and the
// setter a null pointer for no value).
typedef void (*QdPropertyGetter)(QdExecContext *ctx, void *reference, void *r_value);
typedef void (*QdPropertySetter)(QdExecContext *ctx, void *reference, const void *value);

struct QdPropertyInfo {
  uint32_t property;
  uint8_t effective;
  QdPropertyType type;
  const void *typeInfo;  // QdExecEnumTypeInfo or QdExecCustomTypeInfo, else null
  QdPropertyGetter getter;
  QdPropertySetter setter;  // null: read-only
  uint8_t hasEffective;
  uint8_t isArray;
  uint32_t mode;
};

struct QdPropertyTable {
  const QdPropertyTable *parent;
  uint32_t count;
  const QdPropertyInfo *rows;
};

// What the getter or setter of an object property receives.
struct QdObjectPropertyRef {
  QdObject *object;
  uint32_t part;
  QdNameRef index;
};

// What the getter or setter of a text-range row (modes 1 and 2) receives: the object record,
// whose part is the card whose text is meant, and the range [start, finish) in code units of
// that card's text, each paragraph break counting one. For writing, `extendedText` is the
// object's text with the line or item delimiters the chunk lacked added (`insertedLength`
// code units), or null when none were missing; the row adds them to the object first.
struct QdTextRangePropertyRef {
  QdObjectPropertyRef object;
  int32_t start;
  int32_t finish;
  uint16_t chunkType;
  QdStringRef extendedText;
  uint32_t insertedLength;
};

// Reads or writes a text-range property of a field: the row of the line form (mode 2) for a
// line chunk, else the character form (mode 1), the other form when that finds none. No row
// is error 348 (read) or 361 (write); false when the context failed.
bool QdObjectGetTextRangeProperty(QdExecContext *ctx, QdTextRangePropertyRef &reference,
                                  uint32_t property, QdNameRef index, bool effective,
                                  bool lineChunk, QdExecValue *r_value);
bool QdObjectSetTextRangeProperty(QdExecContext *ctx, QdTextRangePropertyRef &reference,
                                  uint32_t property, QdNameRef index, bool effective,
                                  bool lineChunk, const QdExecValue &value);

// The first row of the table or its parents for the property in that form, or null.
const QdPropertyInfo *QdPropertyTableLookup(const QdPropertyTable *table, uint32_t property,
                                            bool effective, bool isArray, uint32_t mode);

// Reads through the row's getter into an execution value; no result is formed when the getter
// failed the context.
void QdExecFetchProperty(QdExecContext *ctx, const QdPropertyInfo *row, void *reference,
                         QdExecValue *r_value);
// Converts the value to the row's type (raising 453, 849, 853, 854, 855 for values the type
// refuses) and calls the setter when the conversion succeeded.
void QdExecStoreProperty(QdExecContext *ctx, const QdPropertyInfo *row, void *reference,
                         const QdExecValue &value);

// Conversions of an execution value the caller keeps: the input is copied, so only the result
// is new. A failure sets the status Error.
bool QdExecValueConvert(QdExecContext &ctx, const QdExecValue &value, QdExecValueType type,
                        QdExecValue *r_value);
bool QdExecValueCopyAsString(QdExecContext &ctx, const QdExecValue &value, QdStringRef *r_string);
bool QdExecValueCopyAsValueRef(QdExecContext &ctx, const QdExecValue &value, QdValueRef *r_value);

// A property row of an unknown type is an internal error: the process stops.
[[noreturn]] void QdExecAbort(QdExecContext *ctx);
