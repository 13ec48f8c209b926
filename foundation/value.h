// The value record header shared by every foundation type, its flag bits, and the table
// through which each type module supplies the steps the generic value operations call.
#pragma once

#include "foundation/api/value.h"

// Every value record begins with this header.
struct __QdValue {
  uint32_t references;
  uint32_t flags;
};

constexpr uint32_t kQdValueTypeCodeShift = 28;
constexpr uint32_t kQdValueFlagInterned = 1u << 27;  // not for names

inline __QdValue *QdValueHeader(QdValueRef value) {
  return static_cast<__QdValue *>(value);
}

inline uint32_t QdValueGetFlagsOf(QdValueRef value) {
  return QdValueHeader(value)->flags;
}

inline QdValueTypeCode QdValueTypeCodeOf(QdValueRef value) {
  return static_cast<QdValueTypeCode>(QdValueHeader(value)->flags >> kQdValueTypeCodeShift);
}

// The header of a new record: one reference, the code and no flags.
inline void QdValueInitializeHeader(QdValueRef value, QdValueTypeCode code) {
  __QdValue *header = QdValueHeader(value);
  header->references = 1;
  header->flags = static_cast<uint32_t>(code) << kQdValueTypeCodeShift;
}

// Records of codes 10, 11, 12, 14 and 15 hold their type information right after the header.
struct __QdTypedValue : __QdValue {
  QdTypeInfoRef type_info;
};

// The type-specific steps of the generic operations. A null entry means the type has no such
// step (for example, no finaliser).
struct QdValueTypeOps {
  void (*finalize)(QdValueRef value);
  bool (*copy)(QdValueRef value, bool release, QdValueRef *r_copy);
  bool (*is_equal)(QdValueRef left, QdValueRef right);
  uint32_t (*hash)(QdValueRef value);
  bool (*describe)(QdValueRef value, QdStringRef *r_description);
};

extern "C" {
// A type module registers its steps from its start-up function.
void QdValueRegisterTypeOps(QdValueTypeCode code, const QdValueTypeOps *ops);

// A zero-filled record of at least the given size with count 1 and the code set; records of
// codes 0-7 come from the free pools when they can.
QD_EXPORT bool QdValueCreateRaw(QdValueTypeCode code, size_t size, QdValueRef *r_value);
QD_EXPORT void QdValueDestroy(QdValueRef value);
// Frees a record from QdValueCreateRaw that was never finished, without its finaliser.
void QdValueDeallocateRaw(QdValueRef value);

// The value module's start-up (pools, constants, uniquing table) and shutdown.
bool QdValueInitialize(void);
void QdValueFinalize(void);
}
