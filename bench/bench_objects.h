// What benchmarks that run scripts share: the script engine started once, and an object of a
// given kind under its owner, whose stack is itself when it is a stack.
#pragma once

#include <stdlib.h>

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/syntax/syntax.h"

namespace qd_bench {

// The foundation, the script state, the deleted-object pools, the syntax classes and the
// execution library, once for the whole program; aborts when one cannot start.
inline void StartScriptEngine() {
  static const bool started = [] {
    if (!QdInitialize() || !QdScriptStateInitialize() || !QdDeletedObjectPoolsInitialize())
      return false;
    QdSyntaxInitialize();
    QdExecInitialize();
    return true;
  }();
  if (!started) abort();
}

}  // namespace qd_bench

template <QdChunkType kType>
class BenchObject : public QdObject {
 public:
  explicit BenchObject(QdObject *owner) { parent = owner; }
  QdChunkType getChunkType() const override { return kType; }
  QdObject *findStack() override {
    return kType == kQdChunkTypeStack ? this : QdObject::findStack();
  }
};
