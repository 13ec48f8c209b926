// The foreign value record, and the steps the foreign value, scalar conversion and aggregate
// sources share: the builtin type behind a descriptor and the scalar import and export
// operations the builtin descriptors are filled with.
#pragma once

#include <string.h>

#include "foundation/api/foreign.h"
#include "foundation/type_info.h"
#include "foundation/value.h"

// The record: the header and the type information, then `size` bytes of contents starting at
// kQdForeignValueContentsOffset, which is a multiple of 8.
struct __QdForeignValue : __QdTypedValue {};

constexpr size_t kQdForeignValueContentsOffset = (sizeof(__QdForeignValue) + 7) & ~size_t{7};

inline void *QdForeignValueContentsOf(QdValueRef value) {
  return static_cast<uint8_t *>(value) + kQdForeignValueContentsOffset;
}

// Contents are read and written by copy, since foreign memory handed in from outside need not
// be aligned for its fields.
template <typename T>
T QdForeignLoad(const void *contents) {
  T value;
  memcpy(&value, contents, sizeof(value));
  return value;
}

template <typename T>
void QdForeignStore(void *contents, T value) {
  memcpy(contents, &value, sizeof(value));
}

extern "C" {
// The builtin type constant (a named type) whose foreign type holds the descriptor; null for a
// descriptor that is not a builtin's.
QdTypeInfoRef QdForeignBuiltinTypeOfDescriptor(const QdForeignTypeDescriptor *descriptor);

// Scalar import and export. The boolean operations serve bool and cbool, the integer ones
// every integer type (the width and signedness come from the descriptor's layout code), the
// real ones float, double and naturalfloat.
bool QdForeignBooleanImport(const QdForeignTypeDescriptor *descriptor, void *contents,
                            bool take_over, QdValueRef *r_value);
bool QdForeignBooleanExport(const QdForeignTypeDescriptor *descriptor, QdValueRef value,
                            bool release, void *contents);
bool QdForeignIntegerImport(const QdForeignTypeDescriptor *descriptor, void *contents,
                            bool take_over, QdValueRef *r_value);
bool QdForeignIntegerExport(const QdForeignTypeDescriptor *descriptor, QdValueRef value,
                            bool release, void *contents);
bool QdForeignRealImport(const QdForeignTypeDescriptor *descriptor, void *contents, bool take_over,
                         QdValueRef *r_value);
bool QdForeignRealExport(const QdForeignTypeDescriptor *descriptor, QdValueRef value, bool release,
                         void *contents);

// The foreign values' start-up (value steps, builtin types, error types) and shutdown.
bool QdForeignInitialize(void);
void QdForeignFinalize(void);
}
