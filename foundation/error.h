// The error value record with its backtrace, and the error module's start-up and shutdown.
#pragma once

#include "foundation/api/error.h"
#include "foundation/value.h"

// One frame of a backtrace; frames are linked oldest first.
struct QdErrorFrame {
  QdErrorFrame *next;
  QdValueRef target;  // retained, or null
  uint32_t row;
  uint32_t column;
};

struct __QdError : __QdTypedValue {
  QdStringRef message;  // owned
  QdArrayRef info;      // retained, or null
  QdErrorFrame *backtrace;
};

extern "C" {
bool QdErrorInitialize(void);
void QdErrorFinalize(void);
}
