// What the script fuzz targets share: the script language started once per process, and the
// input read as UTF-8 script text up to a size cap.
#pragma once

#include <stddef.h>
#include <stdlib.h>

#include "engine/script/script.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

// Starts the foundation, the script core and the syntax classes the first time it is called.
inline void QdFuzzStartScripts() {
  static const bool started = [] {
    if (!QdInitialize() || !QdScriptStateInitialize()) return false;
    QdSyntaxInitialize();
    return true;
  }();
  if (!started) abort();
}

// The input as a new string, or null when it is longer than cap or no UTF-8 text.
inline QdStringRef QdFuzzCreateScript(const uint8_t *data, size_t size, size_t cap) {
  QdFuzzStartScripts();
  if (size > cap) return nullptr;
  QdStringRef script = nullptr;
  if (!QdStringCreateWithBytes(data, static_cast<uint32_t>(size), kQdStringEncodingUTF8, false,
                               &script)) {
    QdErrorReset();
    return nullptr;
  }
  return script;
}
