// Basic types shared by every family of the foundation's exported interface.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define QD_EXTERN_C_BEGIN extern "C" {
#define QD_EXTERN_C_END }
#else
#define QD_EXTERN_C_BEGIN
#define QD_EXTERN_C_END
#include <stdbool.h>
#endif

// Exported foundation functions keep default visibility so the engine program can publish
// them in its dynamic symbol table for extension modules.
#define QD_EXPORT __attribute__((visibility("default")))

QD_EXTERN_C_BEGIN

// Any value. Like a generic object pointer, every typed reference converts to it implicitly.
typedef void *QdValueRef;

typedef struct __QdBoolean *QdBooleanRef;
typedef struct __QdNumber *QdNumberRef;
typedef struct __QdName *QdNameRef;
typedef struct __QdString *QdStringRef;
typedef struct __QdData *QdDataRef;
typedef struct __QdArray *QdArrayRef;
typedef struct __QdList *QdListRef;
typedef struct __QdSet *QdSetRef;
typedef struct __QdProperList *QdProperListRef;
typedef struct __QdCustomValue *QdCustomValueRef;
typedef struct __QdRecord *QdRecordRef;
typedef struct __QdHandler *QdHandlerRef;
typedef struct __QdTypeInfo *QdTypeInfoRef;
typedef struct __QdError *QdErrorRef;
typedef struct __QdForeignValue *QdForeignValueRef;
typedef struct __QdStream *QdStreamRef;

// A range of code units, bytes or elements. Every operation clamps it to its container, so
// {0, UINT32_MAX} means the whole.
typedef struct QdRange {
  uint32_t offset;
  uint32_t length;
} QdRange;

static inline QdRange QdRangeMake(uint32_t offset, uint32_t length) {
  QdRange range = {offset, length};
  return range;
}

#define kQdRangeAll (QdRangeMake(0, UINT32_MAX))

QD_EXTERN_C_END
