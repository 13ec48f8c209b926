// Pickles: the compact binary form of a plain record described by a schema. Fields go one
// after another in schema order, integers as variable-length numbers, text as UTF-8, values
// and type information behind a tag byte. The form carries no field names and no version, so
// reader and writer must use the same schema.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// The kind of a field and the memory it occupies at its offset in the record.
typedef uint32_t QdPickleFieldKind;
enum {
  kQdPickleFieldKindEnd = 0,             // ends the field list
  kQdPickleFieldKindByte = 1,            // uint8_t
  kQdPickleFieldKindUInt = 2,            // uint32_t
  kQdPickleFieldKindEnum = 3,            // uint32_t
  kQdPickleFieldKindValue = 4,           // retained QdValueRef
  kQdPickleFieldKindString = 5,          // retained QdStringRef
  kQdPickleFieldKindName = 6,            // retained QdNameRef
  kQdPickleFieldKindTypeInfo = 7,        // retained QdTypeInfoRef
  kQdPickleFieldKindBytes = 8,           // uint8_t * from the foundation allocator; count
  kQdPickleFieldKindUIntArray = 9,       // uint32_t *; count
  kQdPickleFieldKindValueArray = 10,     // QdValueRef *; count
  kQdPickleFieldKindNameArray = 11,      // QdNameRef *; count
  kQdPickleFieldKindTypeInfoArray = 12,  // QdTypeInfoRef *; count
  kQdPickleFieldKindRecordArray = 13,    // count records of the nested schema, back to back
  kQdPickleFieldKindVariantArray = 14,   // count pointers to separately allocated records
};

typedef struct QdPickleInfo QdPickleInfo;

typedef struct QdPickleField {
  QdPickleFieldKind kind;
  const char *name;  // documentation only
  uint64_t offset;
  uint64_t count_offset;  // of the uint32_t element count, for kinds 8-14
  const void *nested;     // QdPickleInfo (kind 13) or QdPickleVariantInfo (kind 14)
} QdPickleField;

struct QdPickleInfo {
  uint64_t record_size;
  const QdPickleField *fields;  // ended by a field of kind 0
};

typedef struct QdPickleVariantCase {
  int32_t kind;
  const QdPickleInfo *info;
} QdPickleVariantCase;

typedef struct QdPickleVariantInfo {
  uint64_t kind_offset;              // of the int32_t variant kind inside every variant record
  const QdPickleVariantCase *cases;  // ended by a case of kind -1
} QdPickleVariantInfo;

// The record must be zero-filled before reading; on failure what was read is released.
QD_EXPORT bool QdPickleRead(QdStreamRef stream, const QdPickleInfo *info, void *record);
// Stops at the first failure; the bytes written so far stay in the stream.
QD_EXPORT bool QdPickleWrite(QdStreamRef stream, const QdPickleInfo *info, const void *record);
// Releases what the fields hold and clears them; the record itself is the caller's.
QD_EXPORT void QdPickleRelease(const QdPickleInfo *info, void *record);

QD_EXTERN_C_END
