// Stream values: a byte stream behind a table of optional callbacks, the generic operations
// over them, typed big-endian reads and writes, readers of a few value kinds, and the memory
// input and output streams.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// The operations of a stream; any of them may be null. Reads read exactly the count asked or
// fail.
typedef struct QdStreamCallbacks {
  void (*destroy)(QdStreamRef stream);
  bool (*is_finished)(QdStreamRef stream, bool *r_finished);
  bool (*get_available_for_read)(QdStreamRef stream, uint64_t *r_count);
  bool (*read)(QdStreamRef stream, void *buffer, uint64_t count);
  bool (*get_available_for_write)(QdStreamRef stream, uint64_t *r_count);
  bool (*write)(QdStreamRef stream, const void *buffer, uint64_t count);
  bool (*skip)(QdStreamRef stream, uint64_t count);
  bool (*mark)(QdStreamRef stream, size_t size);
  bool (*reset)(QdStreamRef stream);
  bool (*tell)(QdStreamRef stream, uint64_t *r_position);
  bool (*seek)(QdStreamRef stream, uint64_t position);
} QdStreamCallbacks;

// The custom type "zortavel.lang.Stream", alive from QdStreamInitialize to QdStreamFinalize.
QD_EXPORT extern QdTypeInfoRef kQdStreamTypeInfo;
QD_EXPORT QdTypeInfoRef QdStreamTypeInfo(void);

// Creation. A stream's payload is its callbacks pointer followed by state_size bytes of
// zero-filled state.
QD_EXPORT bool QdStreamCreate(const QdStreamCallbacks *callbacks, size_t state_size,
                              QdStreamRef *r_stream);
QD_EXPORT const QdStreamCallbacks *QdStreamGetCallbacks(QdStreamRef stream);
// The state that follows the callbacks pointer in the payload.
QD_EXPORT void *QdStreamGetState(QdStreamRef stream);
// The bytes are neither owned nor copied: the caller keeps them alive while the stream lives.
QD_EXPORT bool QdMemoryInputStreamCreate(const void *bytes, size_t size, QdStreamRef *r_stream);
QD_EXPORT bool QdMemoryOutputStreamCreate(QdStreamRef *r_stream);
// Hands the written bytes (freed with QdMemoryDeallocate) to the caller and empties the stream.
QD_EXPORT bool QdMemoryOutputStreamFinish(QdStreamRef stream, void **r_bytes, size_t *r_size);

// Capabilities: whether the callback of that name is present.
QD_EXPORT bool QdStreamIsReadable(QdStreamRef stream);
QD_EXPORT bool QdStreamIsWritable(QdStreamRef stream);
QD_EXPORT bool QdStreamIsMarkable(QdStreamRef stream);
QD_EXPORT bool QdStreamIsSeekable(QdStreamRef stream);

// Generic operations. A missing callback gives false with no pending error.
QD_EXPORT bool QdStreamGetAvailableForRead(QdStreamRef stream, uint64_t *r_count);
QD_EXPORT bool QdStreamRead(QdStreamRef stream, void *buffer, uint64_t count);
QD_EXPORT bool QdStreamGetAvailableForWrite(QdStreamRef stream, uint64_t *r_count);
QD_EXPORT bool QdStreamWrite(QdStreamRef stream, const void *buffer, uint64_t count);
// Without a skip callback, a stream that can tell and seek seeks past the count.
QD_EXPORT bool QdStreamSkip(QdStreamRef stream, uint64_t count);
QD_EXPORT bool QdStreamMark(QdStreamRef stream, size_t size);
QD_EXPORT bool QdStreamReset(QdStreamRef stream);
QD_EXPORT bool QdStreamTell(QdStreamRef stream, uint64_t *r_position);
QD_EXPORT bool QdStreamSeek(QdStreamRef stream, uint64_t position);

// Typed reads and writes; multi-byte numbers are big-endian on the stream.
QD_EXPORT bool QdStreamReadUInt8(QdStreamRef stream, uint8_t *r_value);
QD_EXPORT bool QdStreamReadInt8(QdStreamRef stream, int8_t *r_value);
QD_EXPORT bool QdStreamReadUInt16(QdStreamRef stream, uint16_t *r_value);
QD_EXPORT bool QdStreamReadInt16(QdStreamRef stream, int16_t *r_value);
QD_EXPORT bool QdStreamReadUInt32(QdStreamRef stream, uint32_t *r_value);
QD_EXPORT bool QdStreamReadInt32(QdStreamRef stream, int32_t *r_value);
QD_EXPORT bool QdStreamReadUInt64(QdStreamRef stream, uint64_t *r_value);
QD_EXPORT bool QdStreamReadInt64(QdStreamRef stream, int64_t *r_value);
QD_EXPORT bool QdStreamReadDouble(QdStreamRef stream, double *r_value);
QD_EXPORT bool QdStreamWriteUInt8(QdStreamRef stream, uint8_t value);
QD_EXPORT bool QdStreamWriteInt8(QdStreamRef stream, int8_t value);
QD_EXPORT bool QdStreamWriteUInt16(QdStreamRef stream, uint16_t value);
QD_EXPORT bool QdStreamWriteInt16(QdStreamRef stream, int16_t value);
QD_EXPORT bool QdStreamWriteUInt32(QdStreamRef stream, uint32_t value);
QD_EXPORT bool QdStreamWriteInt32(QdStreamRef stream, int32_t value);
QD_EXPORT bool QdStreamWriteUInt64(QdStreamRef stream, uint64_t value);
QD_EXPORT bool QdStreamWriteInt64(QdStreamRef stream, int64_t value);
QD_EXPORT bool QdStreamWriteDouble(QdStreamRef stream, double value);

// Value reads; each hands out a new reference.
QD_EXPORT bool QdStreamReadBoolean(QdStreamRef stream, QdBooleanRef *r_value);
QD_EXPORT bool QdStreamReadNumber(QdStreamRef stream, QdNumberRef *r_value);
QD_EXPORT bool QdStreamReadString(QdStreamRef stream, QdStringRef *r_string);
QD_EXPORT bool QdStreamReadName(QdStreamRef stream, QdNameRef *r_name);
QD_EXPORT bool QdStreamReadSet(QdStreamRef stream, QdSetRef *r_set);
QD_EXPORT bool QdStreamReadArray(QdStreamRef stream, QdArrayRef *r_array);
// Null, true, false, integers, strings, names and sets; any other tag fails.
QD_EXPORT bool QdStreamReadValue(QdStreamRef stream, QdValueRef *r_value);

// Module start-up and shutdown, called by QdInitialize and QdFinalize.
QD_EXPORT bool QdStreamInitialize(void);
QD_EXPORT void QdStreamFinalize(void);

QD_EXTERN_C_END
