// The handler value record: its type, the creator's callbacks, the closure made on the first
// request for a native function pointer, and the creator's context bytes after the fields.
#pragma once

#include <ffi.h>
#include <stddef.h>

#include "foundation/api/handler.h"
#include "foundation/value.h"

struct __QdHandler : __QdTypedValue {
  const QdHandlerCallbacks *callbacks;
  ffi_closure *closure;  // null until a function pointer is requested
  void *function;        // the closure's code address
};

// The context bytes start here, aligned for any type the creator may keep in them.
constexpr size_t kQdHandlerContextOffset =
    (sizeof(__QdHandler) + alignof(max_align_t) - 1) / alignof(max_align_t) * alignof(max_align_t);
