// Start-up shared by the benchmarks that run scripts on stacks in memory: the foundation, the
// script core, the syntax classes, the execution routines and the stacks library, once per
// program, and script text made from C++ strings.
#pragma once

#include <stdlib.h>

#include <string>

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/object/object.h"
#include "engine/stack/stack.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

namespace qd_bench {

// Aborts when a library cannot start: no figure would mean anything.
inline void StartStacks() {
  static const bool started = [] {
    if (!QdInitialize() || !QdScriptStateInitialize() || !QdDeletedObjectPoolsInitialize() ||
        !QdPredefinedNamesCreate())
      return false;
    QdSyntaxInitialize();
    QdExecInitialize();
    QdStackLibraryInitialize();
    return true;
  }();
  if (!started) abort();
}

inline QdAutoRef<QdStringRef> ScriptText(const std::string &text) {
  QdAutoRef<QdStringRef> string;
  if (!QdStringCreateWithCString(text.c_str(), &string)) abort();
  return string;
}

}  // namespace qd_bench
