// Stream values: the custom type "zortavel.lang.Stream", the generic operations over a
// stream's callbacks, typed big-endian reads and writes, the value readers, and the memory
// input and output streams. The pickle reader and writer and the system layer's file streams
// are built on these.
#include "foundation/stream.h"

#include <stdlib.h>
#include <string.h>

#include <bit>

#include "foundation/api/array.h"
#include "foundation/api/byte_order.h"
#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/number.h"
#include "foundation/api/set.h"
#include "foundation/api/string.h"
#include "foundation/api/type_info.h"
#include "foundation/api/value.h"
#include "foundation/array.h"

// Wraps byte sources and sinks in reference-counted values whose behaviour comes from a callback
// table. QdStreamCreate allocates one payload that holds the table's address and, right behind it,
// the creator's state. The generic operations fetch the table and fail when the slot they need is
// null, except that a skip can fall back on tell and seek. Multi-byte numbers pass through a small
// buffer on top of QdStreamRead and QdStreamWrite, and the value readers build on those, taking a
// tag or a count first and the contents after it. QdStreamInitialize has to succeed before the
// first stream is created, because creation uses the type info it sets.
QdTypeInfoRef kQdStreamTypeInfo = nullptr;

namespace {

// The stream value type's custom steps: streams are unique, compared by identity, and have no
// description.

void StreamDestroy(QdValueRef value) {
  QdStreamRef stream = static_cast<QdStreamRef>(value);
  const QdStreamCallbacks *callbacks = QdStreamGetCallbacks(stream);
  // Gives the creator a chance to free what its state owns. A null destroy slot, as in the memory
  // input table, means the state owns nothing that needs freeing.
  if (callbacks != nullptr && callbacks->destroy != nullptr) callbacks->destroy(stream);
}

// A copy is the same stream with one more reference, so both holders share one position. With
// release set, the caller's own reference becomes the result and the count stays as it was.
bool StreamCopy(QdValueRef value, bool release, QdValueRef *r_copy) {
  *r_copy = release ? value : QdValueRetain(value);
  return true;
}

bool StreamEqual(QdValueRef left, QdValueRef right) {
  return left == right;
}

// Hashes the address because StreamEqual compares addresses; the two have to agree for streams to
// work as keys.
uint32_t StreamHash(QdValueRef value) {
  return QdHashPointer(value);
}

// Returns false without touching r_description, so a caller must not read it.
bool StreamDescribe(QdValueRef value, QdStringRef *r_description) {
  return false;
}

const QdValueCustomCallbacks kStreamCustomCallbacks = {
    kQdValueCustomFlagIsUnique,
    StreamDestroy,
    StreamCopy,
    StreamEqual,
    StreamHash,
    StreamDescribe,
    nullptr,
    nullptr,
};

// The payload starts with QdStreamPayload for each stream type, which lets the generic code find
// the callbacks before it knows whose state follows.
QdStreamPayload *PayloadOf(QdStreamRef stream) {
  return static_cast<QdStreamPayload *>(
      QdValueGetCustomPayload(reinterpret_cast<QdCustomValueRef>(stream)));
}

// Memory input stream: the caller's bytes, read from the position.

struct MemoryInputState {
  // Borrowed: the bytes are not copied, and the table has no destroy step to free them. They must
  // stay valid for as long as the stream is read.
  const uint8_t *bytes;
  size_t size;
  // Stays at or below size. The read, skip and seek steps check this before moving it, which keeps
  // size - position from wrapping below zero.
  size_t position;
  size_t mark;
};

// Valid only for streams made with kMemoryInputCallbacks; the cast checks nothing. The callbacks
// below meet this because they are reached through that table.
MemoryInputState *InputStateOf(QdStreamRef stream) {
  return static_cast<MemoryInputState *>(QdStreamGetState(stream));
}

bool MemoryInputIsFinished(QdStreamRef stream, bool *r_finished) {
  MemoryInputState *state = InputStateOf(stream);
  *r_finished = state->position == state->size;
  return true;
}

bool MemoryInputGetAvailableForRead(QdStreamRef stream, uint64_t *r_count) {
  MemoryInputState *state = InputStateOf(stream);
  *r_count = state->size - state->position;
  return true;
}

bool MemoryInputRead(QdStreamRef stream, void *buffer, uint64_t count) {
  MemoryInputState *state = InputStateOf(stream);
  // Comparing with the remainder avoids the overflow that position + count could have. A read is
  // all or nothing: with 3 bytes left, a request for 4 fails and the position stays, so the 3
  // bytes can still be read.
  if (count > state->size - state->position) return false;
  // An empty stream may have null bytes, and memcpy must not be given a null pointer even for a
  // zero length.
  if (count != 0) memcpy(buffer, state->bytes + state->position, count);
  state->position += count;
  return true;
}

bool MemoryInputSkip(QdStreamRef stream, uint64_t count) {
  MemoryInputState *state = InputStateOf(stream);
  if (count > state->size - state->position) return false;
  state->position += count;
  return true;
}

// The size hint is ignored: the whole input stays in memory, so a reset works however far the
// reading has gone since the mark.
bool MemoryInputMark(QdStreamRef stream, size_t size) {
  MemoryInputState *state = InputStateOf(stream);
  state->mark = state->position;
  return true;
}

// The mark is kept, so the same place can be returned to repeatedly.
bool MemoryInputReset(QdStreamRef stream) {
  MemoryInputState *state = InputStateOf(stream);
  state->position = state->mark;
  return true;
}

bool MemoryInputTell(QdStreamRef stream, uint64_t *r_position) {
  *r_position = InputStateOf(stream)->position;
  return true;
}

bool MemoryInputSeek(QdStreamRef stream, uint64_t position) {
  MemoryInputState *state = InputStateOf(stream);
  // Seeking to size itself is allowed and leaves the stream finished; anything beyond fails and
  // keeps the old position.
  if (position > state->size) return false;
  state->position = position;
  return true;
}

// The entries are positional and must follow the field order of QdStreamCallbacks. The null slots
// here are destroy and the two write-side steps, so QdStreamIsWritable answers false for these
// streams.
const QdStreamCallbacks kMemoryInputCallbacks = {
    nullptr,
    MemoryInputIsFinished,
    MemoryInputGetAvailableForRead,
    MemoryInputRead,
    nullptr,
    nullptr,
    MemoryInputSkip,
    MemoryInputMark,
    MemoryInputReset,
    MemoryInputTell,
    MemoryInputSeek,
};

// Memory output stream: an owned buffer grown in steps of 64 KiB.

constexpr uint64_t kMemoryOutputGrowthStep = 65536;

// The first length bytes of buffer are written data, and length never exceeds capacity. The buffer
// comes from the C heap through realloc, so it must be given back with free.
struct MemoryOutputState {
  uint8_t *buffer;
  size_t length;
  size_t capacity;
};

MemoryOutputState *OutputStateOf(QdStreamRef stream) {
  return static_cast<MemoryOutputState *>(QdStreamGetState(stream));
}

void MemoryOutputDestroy(QdStreamRef stream) {
  MemoryOutputState *state = OutputStateOf(stream);
  free(state->buffer);
  // Cleared so that the state holds no pointer to freed memory.
  state->buffer = nullptr;
}

bool MemoryOutputIsFinished(QdStreamRef stream, bool *r_finished) {
  *r_finished = false;
  return true;
}

// No fixed limit is known in advance, so the largest count is reported; a write can still fail
// when memory runs out.
bool MemoryOutputGetAvailableForWrite(QdStreamRef stream, uint64_t *r_count) {
  *r_count = UINT64_MAX;
  return true;
}

bool MemoryOutputWrite(QdStreamRef stream, const void *buffer, uint64_t count) {
  MemoryOutputState *state = OutputStateOf(stream);
  // The subtraction cannot wrap because length is at most capacity. The buffer is replaced only
  // when the free tail is too short.
  if (count > state->capacity - state->length) {
    uint64_t capacity;
    // Both sums are checked, since a wrapped capacity would give a buffer smaller than the bytes
    // copied into it.
    if (__builtin_add_overflow(static_cast<uint64_t>(state->length), count, &capacity) ||
        __builtin_add_overflow(capacity, kMemoryOutputGrowthStep, &capacity))
      return false;
    // Rounds down after a whole step was added, which gives the next multiple above the needed
    // size. Needing 10 bytes gives 65546 - 10 = 65536; needing exactly 65536 gives 131072, so a
    // full step is added even there.
    capacity -= capacity % kMemoryOutputGrowthStep;
    void *grown = realloc(state->buffer, capacity);
    // A failed realloc leaves the old block in place. The state still points to it, so what was
    // written before is kept and the failed write adds nothing.
    if (grown == nullptr) return false;
    state->buffer = static_cast<uint8_t *>(grown);
    state->capacity = capacity;
  }
  if (count != 0) memcpy(state->buffer + state->length, buffer, count);
  state->length += count;
  return true;
}

// Only destroy, the finished query and the two write-side steps are filled in. Reading, skipping,
// marking, telling and seeking fail through the generic operations.
const QdStreamCallbacks kMemoryOutputCallbacks = {
    MemoryOutputDestroy,
    MemoryOutputIsFinished,
    nullptr,
    nullptr,
    MemoryOutputGetAvailableForWrite,
    MemoryOutputWrite,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Typed numbers travel through a byte buffer in big-endian order.

template <typename T>
bool ReadBigEndian(QdStreamRef stream, T *r_value) {
  uint8_t bytes[sizeof(T)];
  // The result is assigned only after all bytes have arrived, so a failed read leaves r_value as
  // it was.
  if (!QdStreamRead(stream, bytes, sizeof(T))) return false;
  *r_value = QdReadBigEndian<T>(bytes);
  return true;
}

// T decides how many bytes go out. The signed writers cast to the unsigned type of the same width
// first, which keeps the bit pattern: -2 as 16 bits goes out as FF FE.
template <typename T>
bool WriteBigEndian(QdStreamRef stream, T value) {
  uint8_t bytes[sizeof(T)];
  QdWriteBigEndian(bytes, value);
  return QdStreamWrite(stream, bytes, sizeof(T));
}

}  // namespace

extern "C" {

bool QdStreamReadCountedBlock(QdStreamRef stream, uint64_t count, void **r_block) {
  // Keeps the count within what size_t can express, since on a platform with a 32-bit size_t a
  // larger count would be cut short when passed to the allocator.
  if (count > SIZE_MAX - 1) return false;
  uint64_t available;
  bool known = QdStreamGetAvailableForRead(stream, &available);
  // Rejects an impossible count before anything is allocated.
  if (known && count > available) return false;
  // When the stream knows its length the whole count is there; otherwise allocate a chunk at
  // a time, doubling, as the bytes arrive.
  uint64_t capacity = known || count <= kQdStreamReadChunkSize ? count : kQdStreamReadChunkSize;
  void *block;
  // A zero count still yields a real block, so success always hands the caller something to
  // deallocate.
  if (!QdMemoryAllocate(capacity == 0 ? 1 : capacity, &block)) return false;
  uint64_t done = 0;
  while (done < count) {
    if (done == capacity) {
      // Doubles up to the exact count. For 200000 bytes from a stream of unknown length the
      // capacity goes 65536, 131072, 200000, and the three reads take 65536, 65536 and 68928
      // bytes.
      uint64_t grown = capacity * 2 < count ? capacity * 2 : count;
      void *resized;
      if (!QdMemoryReallocate(block, grown, &resized)) {
        // The failed resize leaves the old block with this function, so it is released here before
        // returning.
        QdMemoryDeallocate(block);
        return false;
      }
      block = resized;
      capacity = grown;
    }
    // Fills the block to its current capacity, so the next pass either grows it or ends the loop.
    uint64_t step = capacity - done;
    if (!QdStreamRead(stream, static_cast<uint8_t *>(block) + done, step)) {
      QdMemoryDeallocate(block);
      return false;
    }
    done += step;
  }
  *r_block = block;
  return true;
}

bool QdStreamCanSupply(QdStreamRef stream, uint64_t count, uint64_t min_bytes) {
  uint64_t available;
  // An unknown length counts as possible. A true answer is therefore no promise, and the reads
  // that follow must still be checked.
  if (!QdStreamGetAvailableForRead(stream, &available)) return true;
  uint64_t needed;
  // A product beyond 64 bits is more than an available count could ever report, so the answer is
  // no.
  if (__builtin_mul_overflow(count, min_bytes, &needed)) return false;
  return needed <= available;
}

QdTypeInfoRef QdStreamTypeInfo(void) {
  return kQdStreamTypeInfo;
}

// The callback table is kept by address, not copied, so it must outlive the stream. The caller
// fills the state afterwards through QdStreamGetState.
bool QdStreamCreate(const QdStreamCallbacks *callbacks, size_t state_size, QdStreamRef *r_stream) {
  size_t payload_size;
  if (__builtin_add_overflow(sizeof(QdStreamPayload), state_size, &payload_size))
    return QdErrorThrowOutOfMemory();
  QdCustomValueRef value;
  if (!QdValueCreateCustom(kQdStreamTypeInfo, payload_size, &value)) return false;
  QdStreamRef stream = reinterpret_cast<QdStreamRef>(value);
  PayloadOf(stream)->callbacks = callbacks;
  *r_stream = stream;
  return true;
}

const QdStreamCallbacks *QdStreamGetCallbacks(QdStreamRef stream) {
  return PayloadOf(stream)->callbacks;
}

// The state begins one QdStreamPayload past the start, in the same allocation; it lives exactly as
// long as the stream and must not be freed separately.
void *QdStreamGetState(QdStreamRef stream) {
  return PayloadOf(stream) + 1;
}

bool QdMemoryInputStreamCreate(const void *bytes, size_t size, QdStreamRef *r_stream) {
  QdStreamRef stream;
  if (!QdStreamCreate(&kMemoryInputCallbacks, sizeof(MemoryInputState), &stream)) return false;
  MemoryInputState *state = InputStateOf(stream);
  state->bytes = static_cast<const uint8_t *>(bytes);
  state->size = size;
  *r_stream = stream;
  return true;
}

// Writes no state itself: the first write depends on the new payload holding a null buffer with
// zero length and capacity, which makes realloc act as a plain allocation.
bool QdMemoryOutputStreamCreate(QdStreamRef *r_stream) {
  return QdStreamCreate(&kMemoryOutputCallbacks, sizeof(MemoryOutputState), r_stream);
}

// Hands the buffer over to the caller, who must release it with free. If nothing was written, the
// result is a null pointer with size 0.
bool QdMemoryOutputStreamFinish(QdStreamRef stream, void **r_bytes, size_t *r_size) {
  // Only a memory output stream has this state; any other stream would be misread.
  if (QdStreamGetCallbacks(stream) != &kMemoryOutputCallbacks) return false;
  MemoryOutputState *state = OutputStateOf(stream);
  if (state->buffer != nullptr && state->length != 0 && state->length < state->capacity) {
    // A failed shrink keeps the larger buffer, which is just as valid.
    void *shrunk = realloc(state->buffer, state->length);
    if (shrunk != nullptr) state->buffer = static_cast<uint8_t *>(shrunk);
  }
  *r_bytes = state->buffer;
  *r_size = state->length;
  // Emptying the state keeps StreamDestroy from freeing the buffer the caller now owns, and lets
  // the stream be written again from the start.
  state->buffer = nullptr;
  state->length = 0;
  state->capacity = 0;
  return true;
}

// These four queries look only at whether the slot is filled, so they say what the stream type
// supports, not whether the next call will succeed.
bool QdStreamIsReadable(QdStreamRef stream) {
  return QdStreamGetCallbacks(stream)->read != nullptr;
}

bool QdStreamIsWritable(QdStreamRef stream) {
  return QdStreamGetCallbacks(stream)->write != nullptr;
}

bool QdStreamIsMarkable(QdStreamRef stream) {
  return QdStreamGetCallbacks(stream)->mark != nullptr;
}

bool QdStreamIsSeekable(QdStreamRef stream) {
  return QdStreamGetCallbacks(stream)->seek != nullptr;
}

// False means that the amount is unknown, not that it is zero; QdStreamReadCountedBlock and
// QdStreamCanSupply both rely on that difference.
bool QdStreamGetAvailableForRead(QdStreamRef stream, uint64_t *r_count) {
  const QdStreamCallbacks *callbacks = QdStreamGetCallbacks(stream);
  return callbacks->get_available_for_read != nullptr &&
         callbacks->get_available_for_read(stream, r_count);
}

bool QdStreamRead(QdStreamRef stream, void *buffer, uint64_t count) {
  const QdStreamCallbacks *callbacks = QdStreamGetCallbacks(stream);
  return callbacks->read != nullptr && callbacks->read(stream, buffer, count);
}

bool QdStreamGetAvailableForWrite(QdStreamRef stream, uint64_t *r_count) {
  const QdStreamCallbacks *callbacks = QdStreamGetCallbacks(stream);
  return callbacks->get_available_for_write != nullptr &&
         callbacks->get_available_for_write(stream, r_count);
}

bool QdStreamWrite(QdStreamRef stream, const void *buffer, uint64_t count) {
  const QdStreamCallbacks *callbacks = QdStreamGetCallbacks(stream);
  return callbacks->write != nullptr && callbacks->write(stream, buffer, count);
}

bool QdStreamSkip(QdStreamRef stream, uint64_t count) {
  const QdStreamCallbacks *callbacks = QdStreamGetCallbacks(stream);
  if (callbacks->skip != nullptr) return callbacks->skip(stream, count);
  // Without a skip step the move is made by position, so it needs both tell and seek. From
  // position 100 a skip of 20 seeks to 120. Bytes are not read and thrown away as a last resort.
  if (callbacks->tell == nullptr || callbacks->seek == nullptr) return false;
  uint64_t position, target;
  if (!callbacks->tell(stream, &position)) return false;
  // A target past the last position is past any end the stream could have.
  if (__builtin_add_overflow(position, count, &target)) return false;
  return callbacks->seek(stream, target);
}

bool QdStreamMark(QdStreamRef stream, size_t size) {
  const QdStreamCallbacks *callbacks = QdStreamGetCallbacks(stream);
  return callbacks->mark != nullptr && callbacks->mark(stream, size);
}

bool QdStreamReset(QdStreamRef stream) {
  const QdStreamCallbacks *callbacks = QdStreamGetCallbacks(stream);
  return callbacks->reset != nullptr && callbacks->reset(stream);
}

bool QdStreamTell(QdStreamRef stream, uint64_t *r_position) {
  const QdStreamCallbacks *callbacks = QdStreamGetCallbacks(stream);
  return callbacks->tell != nullptr && callbacks->tell(stream, r_position);
}

bool QdStreamSeek(QdStreamRef stream, uint64_t position) {
  const QdStreamCallbacks *callbacks = QdStreamGetCallbacks(stream);
  return callbacks->seek != nullptr && callbacks->seek(stream, position);
}

bool QdStreamReadUInt8(QdStreamRef stream, uint8_t *r_value) {
  return QdStreamRead(stream, r_value, 1);
}

bool QdStreamReadInt8(QdStreamRef stream, int8_t *r_value) {
  return QdStreamRead(stream, r_value, 1);
}

bool QdStreamReadUInt16(QdStreamRef stream, uint16_t *r_value) {
  return ReadBigEndian(stream, r_value);
}

bool QdStreamReadInt16(QdStreamRef stream, int16_t *r_value) {
  return ReadBigEndian(stream, r_value);
}

bool QdStreamReadUInt32(QdStreamRef stream, uint32_t *r_value) {
  return ReadBigEndian(stream, r_value);
}

bool QdStreamReadInt32(QdStreamRef stream, int32_t *r_value) {
  return ReadBigEndian(stream, r_value);
}

bool QdStreamReadUInt64(QdStreamRef stream, uint64_t *r_value) {
  return ReadBigEndian(stream, r_value);
}

bool QdStreamReadInt64(QdStreamRef stream, int64_t *r_value) {
  return ReadBigEndian(stream, r_value);
}

// Moves the 64 bits as an integer so that the byte order is handled once, then reinterprets them
// without conversion. The value 1.0 travels as 3F F0 followed by six zero bytes.
bool QdStreamReadDouble(QdStreamRef stream, double *r_value) {
  uint64_t bits;
  if (!ReadBigEndian(stream, &bits)) return false;
  *r_value = std::bit_cast<double>(bits);
  return true;
}

bool QdStreamWriteUInt8(QdStreamRef stream, uint8_t value) {
  return QdStreamWrite(stream, &value, 1);
}

bool QdStreamWriteInt8(QdStreamRef stream, int8_t value) {
  return QdStreamWrite(stream, &value, 1);
}

bool QdStreamWriteUInt16(QdStreamRef stream, uint16_t value) {
  return WriteBigEndian(stream, value);
}

bool QdStreamWriteInt16(QdStreamRef stream, int16_t value) {
  return WriteBigEndian(stream, static_cast<uint16_t>(value));
}

bool QdStreamWriteUInt32(QdStreamRef stream, uint32_t value) {
  return WriteBigEndian(stream, value);
}

bool QdStreamWriteInt32(QdStreamRef stream, int32_t value) {
  return WriteBigEndian(stream, static_cast<uint32_t>(value));
}

bool QdStreamWriteUInt64(QdStreamRef stream, uint64_t value) {
  return WriteBigEndian(stream, value);
}

bool QdStreamWriteInt64(QdStreamRef stream, int64_t value) {
  return WriteBigEndian(stream, static_cast<uint64_t>(value));
}

bool QdStreamWriteDouble(QdStreamRef stream, double value) {
  return WriteBigEndian(stream, std::bit_cast<uint64_t>(value));
}

bool QdStreamReadBoolean(QdStreamRef stream, QdBooleanRef *r_value) {
  uint8_t byte;
  if (!QdStreamReadUInt8(stream, &byte)) return false;
  // Any non-zero byte reads as true. This coding differs from QdStreamReadValue, where tag 2
  // stands for false.
  return QdBooleanCreateWithBool(byte != 0, r_value);
}

bool QdStreamReadNumber(QdStreamRef stream, QdNumberRef *r_value) {
  uint8_t tag;
  if (!QdStreamReadUInt8(stream, &tag)) return false;
  // Tag 0 is followed by a 32-bit integer, and every other tag is taken as a double. The tag is
  // local to this reader and unrelated to those of QdStreamReadValue.
  if (tag == 0) {
    int32_t integer;
    return QdStreamReadInt32(stream, &integer) && QdNumberCreateWithInteger(integer, r_value);
  }
  double real;
  return QdStreamReadDouble(stream, &real) && QdNumberCreateWithReal(real, r_value);
}

// Layout: a 32-bit byte count, then that many native characters without a terminator. The block
// passes to the new string on success and is freed by the shared helper on failure.
bool QdStreamReadString(QdStreamRef stream, QdStringRef *r_string) {
  uint32_t count;
  if (!QdStreamReadUInt32(stream, &count)) return false;
  auto adopt = [count](void *chars, QdStringRef *r_made) {
    return QdStringCreateWithNativeCharsAndRelease(static_cast<char *>(chars), count, r_made);
  };
  return QdStreamReadValueOnBlock(stream, count, kQdEmptyString, adopt, r_string);
}

bool QdStreamReadName(QdStreamRef stream, QdNameRef *r_name) {
  QdStringRef string;
  if (!QdStreamReadString(stream, &string)) return false;
  bool ok = QdNameCreate(string, r_name);
  // The name is made from the string without taking it over, so this reference is dropped whether
  // or not the name was created.
  QdValueRelease(string);
  return ok;
}

bool QdStreamReadSet(QdStreamRef stream, QdSetRef *r_set) {
  uint32_t count;
  if (!QdStreamReadUInt32(stream, &count)) return false;
  auto adopt = [count](void *limbs, QdSetRef *r_made) {
    return QdSetCreateWithLimbsAndRelease(static_cast<uint32_t *>(limbs), count, r_made);
  };
  // The count is in limbs while the helper wants bytes. Widening first matters where size_t has 32
  // bits: 0x40000000 limbs times 4 would wrap to 0 and read as an empty set.
  return QdStreamReadValueOnBlock(stream, static_cast<uint64_t>(count) * sizeof(uint32_t),
                                  kQdEmptySet, adopt, r_set);
}

bool QdStreamReadArray(QdStreamRef stream, QdArrayRef *r_array) {
  uint32_t count;
  if (!QdStreamReadUInt32(stream, &count)) return false;
  if (count == 0) {
    *r_array = static_cast<QdArrayRef>(QdValueRetain(kQdEmptyArray));
    return true;
  }
  // Fills the array while it is still being built: each entry is a name without a tag, followed by
  // a tagged value. A failed entry makes the fill fail, and with it the creation.
  auto fill = [stream, count](QdArrayRef array) {
    return QdStreamReadArrayEntries(
        array, count, [stream](QdNameRef *r_key) { return QdStreamReadName(stream, r_key); },
        [stream](QdValueRef *r_entry) { return QdStreamReadValue(stream, r_entry); });
  };
  return QdArrayCreateFilled(fill, r_array);
}

// The result is always a reference the caller must release, which is why even the shared constants
// are retained. Arrays have no tag here, so the values inside an array cannot nest further.
bool QdStreamReadValue(QdStreamRef stream, QdValueRef *r_value) {
  uint8_t tag;
  if (!QdStreamReadUInt8(stream, &tag)) return false;
  switch (tag) {
    case 0:
      *r_value = QdValueRetain(kQdNull);
      return true;
    case 1:
      *r_value = QdValueRetain(kQdTrue);
      return true;
    case 2:
      *r_value = QdValueRetain(kQdFalse);
      return true;
    case 3: {
      int32_t integer;
      QdNumberRef number;
      if (!QdStreamReadInt32(stream, &integer) || !QdNumberCreateWithInteger(integer, &number))
        return false;
      *r_value = number;
      return true;
    }
    case 4: {
      QdStringRef string;
      if (!QdStreamReadString(stream, &string)) return false;
      *r_value = string;
      return true;
    }
    case 5: {
      QdNameRef name;
      if (!QdStreamReadName(stream, &name)) return false;
      *r_value = name;
      return true;
    }
    case 6: {
      QdSetRef set;
      if (!QdStreamReadSet(stream, &set)) return false;
      *r_value = set;
      return true;
    }
    default:
      // An unknown tag gives no length to skip by, so reading cannot continue past it.
      return false;
  }
}

bool QdStreamInitialize(void) {
  QdStringRef text;
  if (!QdStringCreateWithCString("zortavel.lang.Stream", &text)) return false;
  QdNameRef name;
  bool made = QdNameCreateAndRelease(text, &name);
  if (!made) {
    // The name creator takes the text over only on success, so on failure it still has to be
    // released here.
    QdValueRelease(text);
    return false;
  }
  QdTypeInfoRef type;
  made = QdNamedCustomTypeInfoCreate(name, kQdNullTypeInfo, &kStreamCustomCallbacks, &type);
  // The local reference to the name is dropped on both outcomes, before the result is tested.
  QdValueRelease(name);
  if (!made) return false;
  kQdStreamTypeInfo = type;
  return true;
}

// Clearing the pointer makes QdStreamTypeInfo return null again instead of a released object.
void QdStreamFinalize(void) {
  QdValueRelease(kQdStreamTypeInfo);
  kQdStreamTypeInfo = nullptr;
}

}  // extern "C"
