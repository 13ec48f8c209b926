// The stack's property table is made of its document rows and its window and display rows;
// each half adds its rows through one of these.
#pragma once

#include <vector>

#include "engine/stack/property_rows.h"
#include "engine/stack/stack_object.h"

void QdStackAppendDocumentPropertyRows(std::vector<QdPropertyInfo> &rows);
void QdStackAppendWindowPropertyRows(std::vector<QdPropertyInfo> &rows);

// Rows of one bit of the stack's stackFlags word.
template <uint32_t kBit>
void QdStackGetStackFlag(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = (QdPropertySelf<QdStack>(reference)->stackFlags & kBit) != 0;
}

template <uint32_t kBit>
void QdStackSetStackFlag(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = QdPropertySelf<QdStack>(reference);
  stack->stackFlags =
      *static_cast<const bool *>(value) ? stack->stackFlags | kBit : stack->stackFlags & ~kBit;
}
