// The value core: record creation with the free pools, retain and release, the generic
// operations that dispatch on the type code, the null and boolean constants and custom values.
#include "foundation/value.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/record_heap.h"
#include "foundation/value_intern.h"

QdValueRef kQdNull = nullptr;
QdBooleanRef kQdTrue = nullptr;
QdBooleanRef kQdFalse = nullptr;

// A custom value's payload follows its header and type reference.
struct __QdCustomValue : __QdTypedValue {};

namespace {

constexpr uint32_t kQdValueTypeCodeCount = 16;
constexpr uint32_t kQdValuePooledCodeCount = 8;
constexpr uint32_t kQdValuePoolLimit = 32;
constexpr size_t kQdValueMinimumRecordSize = 16;

// A stack of freed records of one type code, with the bytes each can hold (noted as it comes
// back, so that a creation asking for more passes it by without looking it up).
struct QdValuePool {
  uint32_t count;
  QdValueRef records[kQdValuePoolLimit];
  size_t sizes[kQdValuePoolLimit];
};

QdValueTypeOps gTypeOps[kQdValueTypeCodeCount];
QdValuePool *gPools = nullptr;

const QdValueCustomCallbacks kQdDefaultCustomCallbacks = {};

inline QdValueTypeCode QdValueCodeOf(QdValueRef value) {
  return QdValueTypeCodeOf(value);
}

const QdValueCustomCallbacks *QdCustomCallbacksOf(QdValueRef value) {
  // A type that is not custom, or a named type still unbound, gives the default callbacks.
  const QdValueCustomCallbacks *callbacks =
      QdCustomTypeInfoGetCallbacks(static_cast<__QdCustomValue *>(value)->type_info);
  return callbacks != nullptr ? callbacks : &kQdDefaultCustomCallbacks;
}

bool QdValueHandOutSame(QdValueRef value, bool release, QdValueRef *r_copy) {
  *r_copy = release ? value : QdValueRetain(value);
  return true;
}

// The copy step shared by QdValueCopy, QdValueCopyAndRelease and interning.
bool QdValueCopyStep(QdValueRef value, bool release, QdValueRef *r_copy) {
  QdValueTypeCode code = QdValueCodeOf(value);
  if (code == kQdValueTypeCodeCustom) {
    const QdValueCustomCallbacks *callbacks = QdCustomCallbacksOf(value);
    if (callbacks->copy != nullptr) return callbacks->copy(value, release, r_copy);
    if (QdValueIsMutable(value)) return false;
    return QdValueHandOutSame(value, release, r_copy);
  }
  bool has_copy_step = (code >= kQdValueTypeCodeString && code <= kQdValueTypeCodeProperList) ||
                       code == kQdValueTypeCodeRecord;
  if (has_copy_step && gTypeOps[code].copy != nullptr)
    return gTypeOps[code].copy(value, release, r_copy);
  return QdValueHandOutSame(value, release, r_copy);
}

bool QdValueMutableCopyStep(QdValueRef value, bool release, QdValueRef *r_copy) {
  if (QdValueCodeOf(value) != kQdValueTypeCodeCustom) return false;
  const QdValueCustomCallbacks *callbacks = QdCustomCallbacksOf(value);
  if (callbacks->mutable_copy == nullptr) return false;
  return callbacks->mutable_copy(value, release, r_copy);
}

void QdValueFinalizeRecord(QdValueRef value, QdValueTypeCode code) {
  if (code == kQdValueTypeCodeCustom) {
    const QdValueCustomCallbacks *callbacks = QdCustomCallbacksOf(value);
    if (callbacks->destroy != nullptr) callbacks->destroy(value);
    QdValueRelease(static_cast<__QdCustomValue *>(value)->type_info);
    return;
  }
  if (code == kQdValueTypeCodeNull || code == kQdValueTypeCodeBoolean) return;
  if (gTypeOps[code].finalize != nullptr) gTypeOps[code].finalize(value);
}

// A pooled record is reused only when the heap block can hold the requested size. One too small
// stays for a later request of its size: records of a code come in a few sizes, and a larger
// one asked for between two of the common size would otherwise free a record each time.
bool QdValueTakePooled(QdValueTypeCode code, size_t size, QdValueRef *r_value) {
  if (gPools == nullptr || code >= kQdValuePooledCodeCount) return false;
  QdValuePool &pool = gPools[code];
  if (pool.count == 0 || pool.sizes[pool.count - 1] < size) return false;
  *r_value = pool.records[--pool.count];
  return true;
}

}  // namespace

extern "C" {

void QdValueRegisterTypeOps(QdValueTypeCode code, const QdValueTypeOps *ops) {
  gTypeOps[code] = ops != nullptr ? *ops : QdValueTypeOps{};
}

bool QdValueCreateRaw(QdValueTypeCode code, size_t size, QdValueRef *r_value) {
  if (size < kQdValueMinimumRecordSize) size = kQdValueMinimumRecordSize;
  QdValueRef record;
  if (QdValueTakePooled(code, size, &record)) {
    memset(record, 0, size);
  } else {
    void *block;
    if (!QdRecordAllocate(size, &block)) return false;
    record = block;
  }
  QdValueInitializeHeader(record, code);
  *r_value = record;
  return true;
}

namespace {

// Destroying a value releases what it holds, which may destroy more values. Past a few levels
// of that nesting the values to destroy wait in a list that the outermost destroy works
// through, so a value nested arbitrarily deep is freed in bounded stack.
constexpr uint32_t kQdValueDestroyNestingLimit = 32;

struct QdValueDeferredDestroys {
  uint32_t nesting;
  uint32_t count;
  uint32_t capacity;
  QdValueRef *values;
};

thread_local QdValueDeferredDestroys tDeferredDestroys;

bool QdValueDeferDestroy(QdValueRef value) {
  QdValueDeferredDestroys &deferred = tDeferredDestroys;
  if (deferred.count == deferred.capacity) {
    uint32_t capacity = deferred.capacity == 0 ? 64 : deferred.capacity * 2;
    void *grown;
    if (capacity < deferred.capacity ||
        !QdMemoryReallocate(deferred.values, sizeof(QdValueRef) * size_t(capacity), &grown))
      return false;
    deferred.values = static_cast<QdValueRef *>(grown);
    deferred.capacity = capacity;
  }
  deferred.values[deferred.count++] = value;
  return true;
}

void QdValueDestroyNow(QdValueRef value) {
  QdValueTypeCode code = QdValueCodeOf(value);
  if (code != kQdValueTypeCodeName && (QdValueGetFlagsOf(value) & kQdValueFlagInterned) != 0)
    QdValueInternRemove(value);
  QdValueFinalizeRecord(value, code);
  if (gPools != nullptr && code < kQdValuePooledCodeCount &&
      gPools[code].count < kQdValuePoolLimit) {
    QdValuePool &pool = gPools[code];
    pool.sizes[pool.count] = QdRecordUsableSize(value);
    pool.records[pool.count++] = value;
    return;
  }
  QdRecordFree(value);
}

}  // namespace

// Kept out of line so that a release that only counts down saves no registers.
[[gnu::noinline]] void QdValueDestroy(QdValueRef value) {
  QdValueDeferredDestroys &deferred = tDeferredDestroys;
  // Where the list cannot grow, the value is destroyed at once, deeper in the stack.
  if (deferred.nesting >= kQdValueDestroyNestingLimit && QdValueDeferDestroy(value)) return;
  deferred.nesting++;
  QdValueDestroyNow(value);
  if (deferred.nesting == 1 && deferred.values != nullptr) {
    while (deferred.count > 0) QdValueDestroyNow(deferred.values[--deferred.count]);
    QdMemoryDeallocate(deferred.values);
    deferred.values = nullptr;
    deferred.capacity = 0;
  }
  deferred.nesting--;
}

void QdValueDeallocateRaw(QdValueRef value) {
  QdRecordFree(value);
}

static_assert(offsetof(__QdValue, references) == 0 && sizeof(__QdValue::references) == 4,
              "the inline retain and release count the record's first word");

QdValueRef QdValueRetain(QdValueRef value) {
  QdValueHeader(value)->references++;
  return value;
}

void QdValueRelease(QdValueRef value) {
  if (value == nullptr) return;
  __QdValue *header = QdValueHeader(value);
  if (header->references == 1)
    QdValueDestroy(value);
  else
    header->references--;
}

uint32_t QdValueGetRetainCount(QdValueRef value) {
  return QdValueHeader(value)->references;
}

QdValueTypeCode QdValueGetTypeCode(QdValueRef value) {
  return QdValueCodeOf(value);
}

bool QdValueIsMutable(QdValueRef value) {
  if (QdValueCodeOf(value) != kQdValueTypeCodeCustom) return false;
  const QdValueCustomCallbacks *callbacks = QdCustomCallbacksOf(value);
  return callbacks->is_mutable != nullptr && callbacks->is_mutable(value);
}

bool QdValueCopy(QdValueRef value, QdValueRef *r_copy) {
  return QdValueCopyStep(value, false, r_copy);
}

bool QdValueCopyAndRelease(QdValueRef value, QdValueRef *r_copy) {
  return QdValueCopyStep(value, true, r_copy);
}

bool QdValueMutableCopy(QdValueRef value, QdValueRef *r_copy) {
  return QdValueMutableCopyStep(value, false, r_copy);
}

bool QdValueMutableCopyAndRelease(QdValueRef value, QdValueRef *r_copy) {
  return QdValueMutableCopyStep(value, true, r_copy);
}

bool QdValueIsEqualTo(QdValueRef left, QdValueRef right) {
  if (left == right) return true;
  QdValueTypeCode code = QdValueCodeOf(left);
  if (code != QdValueCodeOf(right)) return false;
  if (QdValueIsUnique(left) && QdValueIsUnique(right)) return false;
  switch (code) {
    case kQdValueTypeCodeNull:
    case kQdValueTypeCodeBoolean:
    case kQdValueTypeCodeName:
    case kQdValueTypeCodeHandler:
      return false;
    case kQdValueTypeCodeCustom: {
      if (static_cast<__QdCustomValue *>(left)->type_info !=
          static_cast<__QdCustomValue *>(right)->type_info)
        return false;
      const QdValueCustomCallbacks *callbacks = QdCustomCallbacksOf(left);
      return callbacks->equal != nullptr && callbacks->equal(left, right);
    }
    default:
      return gTypeOps[code].is_equal != nullptr && gTypeOps[code].is_equal(left, right);
  }
}

uint32_t QdValueHash(QdValueRef value) {
  QdValueTypeCode code = QdValueCodeOf(value);
  switch (code) {
    case kQdValueTypeCodeNull:
      return 0xDEADBEEFu;
    case kQdValueTypeCodeBoolean:
      return value == kQdTrue ? 0xFEEDBEEFu : 0xDEADFEEDu;
    case kQdValueTypeCodeCustom: {
      const QdValueCustomCallbacks *callbacks = QdCustomCallbacksOf(value);
      return callbacks->hash != nullptr ? callbacks->hash(value) : QdHashPointer(value);
    }
    case kQdValueTypeCodeHandler:
      return QdHashPointer(value);
    default:
      // A type without a hash step compares by identity, so the address hash agrees with it.
      return gTypeOps[code].hash != nullptr ? gTypeOps[code].hash(value) : QdHashPointer(value);
  }
}

bool QdValueCopyDescription(QdValueRef value, QdStringRef *r_description) {
  QdValueTypeCode code = QdValueCodeOf(value);
  switch (code) {
    case kQdValueTypeCodeNull:
      return QdStringCreateWithCString("<null>", r_description);
    case kQdValueTypeCodeBoolean:
      return QdStringCreateWithCString(value == kQdTrue ? "true" : "false", r_description);
    case kQdValueTypeCodeCustom: {
      const QdValueCustomCallbacks *callbacks = QdCustomCallbacksOf(value);
      if (callbacks->describe != nullptr) return callbacks->describe(value, r_description);
      char text[48];
      snprintf(text, sizeof(text), "<custom: %p>", value);
      return QdStringCreateWithCString(text, r_description);
    }
    case kQdValueTypeCodeRecord:
      return false;
    default:
      return gTypeOps[code].describe != nullptr && gTypeOps[code].describe(value, r_description);
  }
}

bool QdValueIsUnique(QdValueRef value) {
  QdValueTypeCode code = QdValueCodeOf(value);
  switch (code) {
    case kQdValueTypeCodeNull:
    case kQdValueTypeCodeBoolean:
    case kQdValueTypeCodeName:
      return true;
    case kQdValueTypeCodeCustom:
      if ((QdCustomCallbacksOf(value)->flags & kQdValueCustomFlagIsUnique) != 0) return true;
      break;
    default:
      break;
  }
  return (QdValueGetFlagsOf(value) & kQdValueFlagInterned) != 0;
}

bool QdBooleanCreateWithBool(bool truth, QdBooleanRef *r_boolean) {
  *r_boolean = static_cast<QdBooleanRef>(QdValueRetain(truth ? kQdTrue : kQdFalse));
  return true;
}

bool QdValueCreateCustom(QdTypeInfoRef type, size_t payload_size, QdCustomValueRef *r_value) {
  size_t size;
  if (__builtin_add_overflow(sizeof(__QdCustomValue), payload_size, &size))
    return QdErrorThrowOutOfMemory();
  if (size < kQdValueMinimumRecordSize) size = kQdValueMinimumRecordSize;
  void *block;
  if (!QdRecordAllocate(size, &block)) return false;
  __QdCustomValue *custom = static_cast<__QdCustomValue *>(block);
  QdValueInitializeHeader(custom, kQdValueTypeCodeCustom);
  custom->type_info = static_cast<QdTypeInfoRef>(QdValueRetain(type));
  *r_value = custom;
  return true;
}

void *QdValueGetCustomPayload(QdCustomValueRef value) {
  return reinterpret_cast<char *>(value) + sizeof(__QdCustomValue);
}

void QdValueLog(QdValueRef value) {}

bool QdValueInitialize(void) {
  void *pools;
  if (!QdMemoryNewZeroedArray(kQdValuePooledCodeCount, sizeof(QdValuePool), &pools)) return false;
  gPools = static_cast<QdValuePool *>(pools);
  QdValueRef null_value, true_value, false_value;
  if (!QdValueCreateRaw(kQdValueTypeCodeNull, sizeof(__QdValue), &null_value)) return false;
  kQdNull = null_value;
  if (!QdValueCreateRaw(kQdValueTypeCodeBoolean, sizeof(__QdValue), &true_value)) return false;
  kQdTrue = static_cast<QdBooleanRef>(true_value);
  if (!QdValueCreateRaw(kQdValueTypeCodeBoolean, sizeof(__QdValue), &false_value)) return false;
  kQdFalse = static_cast<QdBooleanRef>(false_value);
  return QdValueInternInitialize();
}

void QdValueFinalize(void) {
  QdValueRelease(kQdFalse);
  QdValueRelease(kQdTrue);
  QdValueRelease(kQdNull);
  kQdFalse = nullptr;
  kQdTrue = nullptr;
  kQdNull = nullptr;
  QdValueInternFinalize();
  if (gPools != nullptr) {
    for (uint32_t code = 0; code < kQdValuePooledCodeCount; code++)
      for (uint32_t i = 0; i < gPools[code].count; i++) QdRecordFree(gPools[code].records[i]);
    QdMemoryFreeArray(gPools);
    gPools = nullptr;
  }
}

}  // extern "C"
