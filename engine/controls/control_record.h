// The registration of a control or clip class with the stack-file reader: a class with
// `load (stream, reader)` and `save (stream, part, version)` operations gets its tag's record
// class from one template instead of three forwarding functions of its own; and the one
// conversion of doubles to the integer fields of records.
#pragma once

#include <math.h>

#include "engine/stack/stack.h"

// A double truncated to a whole number in 64 bits, for a record field that keeps its low bits:
// values beyond the 64-bit range saturate first and NaN is 0, so no conversion is undefined.
inline uint64_t QdControlsRecordBits(double value) {
  if (!(value == value)) return 0;
  const double limited = value < -9.2e18 ? -9.2e18 : value > 9.2e18 ? 9.2e18 : trunc(value);
  return uint64_t(int64_t(limited));
}

// A scale as records keep it: 16 bits of fraction (value x 65535, truncated), the low 32 bits.
constexpr double kQdControlsFixedOne = 65535.0;
inline int32_t QdControlsFixedFromReal(double value) {
  return int32_t(uint32_t(QdControlsRecordBits(value * kQdControlsFixedOne)));
}

// The record of a control with no values of its own beyond the object record: the tag, the
// object record and the custom property sets.
inline QdIoStatus QdControlsSavePlainRecord(QdObject *control, uint8_t tag, QdFileHandle *stream,
                                            uint32_t part, uint32_t version) {
  QdIoStatus status = QdIoWriteUInt8(tag, stream);
  if (status == kQdIoStatusNormal)
    status = QdObjectRecordSave(control, stream, part, false, version, QdObjectRecordClassPart{});
  if (status == kQdIoStatusNormal) status = control->savePropertySets(stream, version);
  return status;
}
inline QdIoStatus QdControlsLoadPlainRecord(QdObject *control, QdFileHandle *stream,
                                            QdStackFileReader &reader) {
  QdObjectRecordClassPart classPart;
  QdIoStatus status = QdObjectRecordLoad(control, stream, reader, &classPart);
  if (status != kQdIoStatusNormal) return status;
  return control->loadPropertySets(stream, reader.version, reader.charsetMapped);
}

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
