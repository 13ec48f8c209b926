// The registration of a control or clip class with the stack-file reader: a class with
// `load (stream, reader)` and `save (stream, part, version)` operations gets its tag's record
// class from one template instead of three forwarding functions of its own.
#pragma once

#include "engine/stack/stack.h"

template <class T>
void QdControlsRegisterRecordClass(uint8_t tag, QdChunkType type) {
  QdRecordClassRegister(QdRecordClass{
      tag, type, []() -> QdObject * { return new T; },
      [](QdObject *object, QdFileHandle *stream, QdStackFileReader &reader) {
        return static_cast<T *>(object)->load(stream, reader);
      },
      [](QdObject *object, QdFileHandle *stream, uint32_t part, bool, uint32_t version) {
        return static_cast<T *>(object)->save(stream, part, version);
      }});
}
