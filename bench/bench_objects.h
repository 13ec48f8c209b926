// Objects for benchmarks that run scripts: an object of a given kind under its owner, whose
// stack is itself when it is a stack.
#pragma once

#include "engine/object/object.h"

template <QdChunkType kType>
class BenchObject : public QdObject {
 public:
  explicit BenchObject(QdObject *owner) { parent = owner; }
  QdChunkType getChunkType() const override { return kType; }
  QdObjectHandle getStack() override {
    return kType == kQdChunkTypeStack ? QdObjectHandle(this) : QdObject::getStack();
  }
};
