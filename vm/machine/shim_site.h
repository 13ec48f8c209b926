// The steps of a call made at a builtin shim's call site, shared by the machine's own calls
// (shim_call.cpp) and the standard library's calls compiled for one native function each, so
// that function's body runs inside the steps with no argument array or shim between them.
#pragma once

#include <stdint.h>
#include <string.h>

#include <bit>
#include <utility>

#include "foundation/foundation.h"
#include "vm/machine/foreign_call.h"
#include "vm/machine/foreign_result.h"
#include "vm/machine/frame.h"
#include "vm/machine/shim_call.h"

namespace qd_shim_site {

// The most parameters a shim called at its site may have; more take the general call.
constexpr uint32_t kQdScriptShimSiteMaxArguments = 8;

enum ArgumentKind : uint32_t {
  kPlainIn,
  kPlainOut,
  kForeignInOut,
  kReferenceIn,
  kReferenceOut,
  kReferenceInOut,
};

// A boolean result goes into a register that takes plain values as the true or false value
// its import makes, without calling the import.
enum ResultKind : uint32_t { kNoResult, kPlainResult, kBooleanResult, kReferenceResult };
constexpr uint32_t kResultKindCount = kReferenceResult + 1;
// In place of a result kind fixed when a call is compiled: the kind the site notes.
constexpr uint32_t kResultOfSite = kResultKindCount;

// The largest plain result a site copies back.
constexpr uint32_t kResultBytes = 16;

struct SiteArgument {
  ArgumentKind kind;
  uint32_t register_index;
  QdTypeInfoRef type;  // the parameter's named type
  const QdScriptForeignPlanParameter *parameter;
  const QdForeignTypeDescriptor *descriptor;  // of a foreign type
  const QdScriptType *record;                 // the register's declared type, for outputs
  // Whether the register takes every plain value as it is: a temporary, or a register of a type
  // that takes plain values.
  bool takes_plain;
  uint32_t size;  // of plain contents; 0 for other inout contents, which are never copied
  // A bit per value type code of the values an in or inout reference argument takes as they
  // are, so most calls test the argument by its code alone; a code found so later is added.
  uint32_t codes;
  // Inout foreign contents that are defined when the pointer they hold is not null, tested so
  // without calling the type's test.
  bool defined_when_not_null;
};

}  // namespace qd_shim_site

// A call neither reads nor changes the execution's next record: the interpreter sets it only
// after a call that failed or declined.
typedef bool (*QdScriptShimSiteCall)(QdScriptExecution *execution, const QdScriptShimSite *site);

struct QdScriptShimSite {
  QdScriptShim function;  // null for the site whose every call takes the general path
  // Compiled for the shape of the site's arguments; false declines. A compiled call whose
  // conditions that depend on the site alone have held puts in its place a call that tests only
  // what each call may change. Those conditions never stop holding: the site's kinds and
  // register types are fixed and an argument's codes only grow.
  mutable QdScriptShimSiteCall call;
  const QdScriptForeignCallPlan *plan;
  // The handler whose frame the site's registers belong to, and the declared type of the
  // result register (null for none or a temporary).
  const QdScriptHandlerDefinition *handler;
  const QdScriptType *result_record;
  bool result_takes_plain;  // as SiteArgument's takes_plain, for the result register
  uint32_t count;
  qd_shim_site::ResultKind result_kind;
  uint32_t result_register;
  // A bit per parameter with something to store after the call: a reference that comes back,
  // or foreign contents changed in place that the call may leave undefined. Every out plain
  // parameter is cleared and every inout reference moved out of its register for the call.
  uint32_t outputs;
  qd_shim_site::SiteArgument arguments[qd_shim_site::kQdScriptShimSiteMaxArguments];
};

namespace qd_shim_site {

// The codes whose values are all of one builtin type, the type information being the code's.
constexpr uint32_t kBuiltinPlainCodes = (1u << (kQdValueTypeCodeProperList + 1)) - 1;
// The codes of every value but a foreign one.
constexpr uint32_t kNonForeignCodes = (1u << kQdValueTypeCodeForeignValue) - 1;

// Whether the pointer the contents hold is not null.
[[gnu::always_inline]] inline bool PointerIsNotNull(const void *contents) {
  void *pointer;
  memcpy(&pointer, contents, sizeof pointer);
  return pointer != nullptr;
}

// The value's type code, read from the record header (not null).
[[gnu::always_inline]] inline uint32_t CodeOf(QdValueRef value) {
  return static_cast<const uint32_t *>(value)[1] >> kQdForeignValueHeaderTypeCodeShift;
}

// Whether an in reference goes to the shim as it is, as the general path's planned marshalling
// would pass it: a value of the very type, any plain value for the any type, or a value of a
// builtin type found conforming before. An inout reference is taken only of the very type or
// the conforming one. The answer for a builtin plain type holds for every value of its code.
bool TakesByType(SiteArgument &argument, QdValueRef value);

[[gnu::always_inline]] inline bool TakesAsItIs(const SiteArgument &argument, QdValueRef value) {
  return ((argument.codes >> CodeOf(value)) & 1) != 0 ||
         TakesByType(const_cast<SiteArgument &>(argument), value);
}
// StoreOwned's store of a value that is not plainly taken as it is: converted when it must be.
bool StoreOwnedChecked(QdScriptExecution *execution, uint32_t index, const QdScriptType *record,
                       QdValueRef value);

// Stores a new reference into the register of the declared type, taking it over; the registers
// are the running frame's, and takes_plain is what the site noted of the register's type.
[[gnu::always_inline]] inline bool StoreOwned(QdScriptExecution *execution, QdValueRef *registers,
                                              uint32_t index, const QdScriptType *record,
                                              bool takes_plain, QdValueRef value) {
  QdValueRef *slot = &registers[index];
  QdValueRef previous = *slot;
  // The value the register holds already was stored there by a typed store.
  if (value == previous) {
    QdValueReleaseInline(value);
    return true;
  }
  if (record == nullptr || (takes_plain && CodeOf(value) != kQdValueTypeCodeForeignValue)) {
    *slot = value;
    QdValueReleaseInline(previous);
    return true;
  }
  return StoreOwnedChecked(execution, index, record, value);
}

// The result into its register as the general path stores it: plain contents into the
// register's own value when it alone holds one of the very type, else as the plain value they
// import into a register that takes plain values, else as a new value. Result is the kind the
// call was compiled for, or kResultOfSite.
template <uint32_t Result>
[[gnu::always_inline]] inline bool StoreResult(QdScriptExecution *execution,
                                               const QdScriptShimSite *site, QdValueRef *registers,
                                               void *result) {
  uint32_t index = site->result_register;
  switch (Result == kResultOfSite ? site->result_kind : ResultKind(Result)) {
    case kNoResult:
      if (index == kQdScriptNoRegister || registers[index] == kQdNull) return true;
      QdScriptExecutionStoreRegister(execution, index, kQdNull);
      return !execution->error;
    case kPlainResult:
      if (index == kQdScriptNoRegister) return true;
      return QdScriptStorePlainResult(execution, site->plan, site->result_record, result, index);
    case kBooleanResult: {
      QdValueRef made = *static_cast<const uint8_t *>(result) != 0 ? kQdTrue : kQdFalse;
      QdValueRef previous = registers[index];
      if (previous == made) return true;
      // A foreign value the register holds alone takes the result in place, as in the general
      // store.
      if (QdForeignValueGetTypeIfForeign(previous) != nullptr)
        return QdScriptStorePlainResult(execution, site->plan, site->result_record, result, index);
      registers[index] = QdValueRetainInline(made);
      QdValueReleaseInline(previous);
      return true;
    }
    case kReferenceResult: {
      QdValueRef value = *static_cast<QdValueRef *>(result);
      if (index == kQdScriptNoRegister) {
        QdValueRelease(value);
        return true;
      }
      return StoreOwned(execution, registers, index, site->result_record, site->result_takes_plain,
                        value != nullptr ? value : QdValueRetain(kQdNull));
    }
  }
  return true;
}

// The shape of a site's arguments: their kinds fixed when the call is compiled for a common
// shape, so each argument's steps are chosen then, or read from the site for any other.
// Each runs a step on every argument in order, given its index and kind, until one fails.
template <ArgumentKind... Kinds>
struct FixedShape {
  template <typename Step>
  [[gnu::always_inline]] static bool each(const QdScriptShimSite *, Step &&step) {
    return Unrolled(step, std::make_index_sequence<sizeof...(Kinds)>());
  }
  template <typename Step, size_t... I>
  [[gnu::always_inline]] static bool Unrolled(Step &step, std::index_sequence<I...>) {
    return (step(uint32_t(I), Kinds) && ...);
  }
};

struct SiteShape {
  template <typename Step>
  [[gnu::always_inline]] static bool each(const QdScriptShimSite *site, Step &&step) {
    for (uint32_t i = 0; i < site->count; i++)
      if (!step(i, site->arguments[i].kind)) return false;
    return true;
  }
};

// The references the call left in out and inout arguments, into their registers, and the null
// value for foreign contents the call left undefined; after a failure the references not stored
// are released. A failed call or store leaves an inout register emptied, and the run failed.
template <typename Shape>
[[gnu::always_inline]] inline void StoreOutputs(QdScriptExecution *execution,
                                                const QdScriptShimSite *site, QdValueRef *registers,
                                                QdValueRef *references, void **slots, bool stored) {
  Shape::each(
      site, [&](uint32_t i, ArgumentKind kind) __attribute__((always_inline)) {
        // Only these kinds have outputs, and every out and inout reference has one.
        if ((kind != kForeignInOut && kind != kReferenceOut && kind != kReferenceInOut) ||
            (kind == kForeignInOut && (site->outputs & (1u << i)) == 0))
          return true;
        const SiteArgument &argument = site->arguments[i];
        if (kind == kForeignInOut) {
          if (stored &&
              !(argument.defined_when_not_null ? PointerIsNotNull(slots[i])
                                               : argument.descriptor->isDefined(slots[i]))) {
            QdScriptExecutionStoreRegister(execution, argument.register_index, kQdNull);
            stored = !execution->error;
          }
          return true;
        }
        QdValueRef value = references[i];
        if (!stored) {
          QdValueRelease(value);
          return true;
        }
        stored = StoreOwned(execution, registers, argument.register_index, argument.record,
                            argument.takes_plain,
                            value != nullptr ? value : QdValueRetainInline(kQdNull));
        return true;
      });
}

// The references a failed call left in out and inout arguments, released.
void ReleaseOutputs(QdScriptExecution *execution, const QdScriptShimSite *site,
                    QdValueRef *registers, QdValueRef *references, void **slots);

// The plain contents the call left in the copies made in reference slots, into their registers
// as new values.
bool StoreCopies(QdScriptExecution *execution, const QdScriptShimSite *site, QdValueRef *copies,
                 uint32_t copied);

// The call of the site's own shim through its argument array.
struct CallThroughShim {
  [[gnu::always_inline]] static void Call(const QdScriptShimSite *site, void *result,
                                          void **arguments) {
    site->function(result, arguments);
  }
};

// Makes the call, or returns false having changed nothing when a register holds a value the
// site cannot take as it is.
// Invoke calls the native code with the result storage and the argument array; Result is the
// site's result kind when the call is compiled for one, else kResultOfSite.
template <typename Shape, typename Invoke = CallThroughShim, uint32_t Result = kResultOfSite>
[[gnu::always_inline]] inline bool CallAtSite(QdScriptExecution *execution,
                                              const QdScriptShimSite *site) {
  if (execution->frame->handler != site->handler) return false;
  QdValueRef *registers = execution->frame->registers;
  void *pointers[kQdScriptShimSiteMaxArguments];
  void *slots[kQdScriptShimSiteMaxArguments];
  QdValueRef references[kQdScriptShimSiteMaxArguments];
  uint32_t copied = 0;  // a bit per argument whose contents are copied into its reference slot
  bool taken = Shape::each(
      site, [&](uint32_t i, ArgumentKind kind) __attribute__((always_inline)) {
        const SiteArgument &argument = site->arguments[i];
        QdValueRef value = registers[argument.register_index];
        switch (kind) {
          case kPlainIn:
            if (QdForeignValueGetTypeIfForeign(value) == argument.type) {
              pointers[i] = QdForeignValueGetContentsInline(value);
              break;
            }
            // A plain value of the type the general call found conforming is exported into the
            // reference slot, as the general call exports it into its storage.
            if (value == nullptr || argument.size > sizeof references[i] ||
                argument.parameter->conforming_plain_type == nullptr ||
                QdValueGetTypeInfo(value) != argument.parameter->conforming_plain_type ||
                argument.descriptor->exportValue == nullptr)
              return false;
            if (!argument.descriptor->exportValue(argument.descriptor, value, false,
                                                  &references[i])) {
              // The general call raises the error this export met.
              QdErrorReset();
              return false;
            }
            pointers[i] = &references[i];
            break;
          case kPlainOut:
          case kForeignInOut:
            slots[i] = QdForeignValueGetContentsIfSoleHolderInline(value, argument.type);
            if (slots[i] == nullptr) {
              // Plain contents the register does not hold alone are copied in, and come back as a
              // new value, as the general call does with them.
              if (argument.size == 0 || argument.size > sizeof references[i] ||
                  (kind == kForeignInOut && QdForeignValueGetTypeIfForeign(value) != argument.type))
                return false;
              if (kind == kForeignInOut)
                memcpy(&references[i], QdForeignValueGetContentsInline(value), argument.size);
              slots[i] = &references[i];
              copied |= 1u << i;
            }
            pointers[i] = &slots[i];
            break;
          case kReferenceIn:
            if (value == nullptr || !TakesAsItIs(argument, value)) return false;
            references[i] = value == kQdNull ? nullptr : value;
            pointers[i] = &references[i];
            break;
          case kReferenceInOut:
            if (value == nullptr || value == kQdNull || !TakesAsItIs(argument, value)) return false;
            references[i] = value;
            slots[i] = &references[i];
            pointers[i] = &slots[i];
            break;
          case kReferenceOut:
            references[i] = nullptr;
            slots[i] = &references[i];
            pointers[i] = &slots[i];
            break;
        }
        return true;
      });
  if (!taken) return false;
  // Every argument is taken as it is; only now do registers change.
  Shape::each(
      site, [&](uint32_t i, ArgumentKind kind) __attribute__((always_inline)) {
        // Only these kinds change their registers before the call.
        if (kind != kPlainOut && kind != kReferenceInOut) return true;
        const SiteArgument &argument = site->arguments[i];
        if (kind == kPlainOut)
          memset(slots[i], 0, argument.size);
        else
          registers[argument.register_index] = nullptr;
        return true;
      });
  ResultKind result_kind = Result == kResultOfSite ? site->result_kind : ResultKind(Result);
  alignas(16) uint8_t result[kResultBytes] = {};
  Invoke::Call(site, result_kind == kNoResult ? nullptr : result, pointers);
  if (QdErrorIsPending()) {
    // The native code raised an error; what it made is not used.
    if (result_kind == kReferenceResult) QdValueRelease(*reinterpret_cast<QdValueRef *>(result));
    if (site->outputs != 0) ReleaseOutputs(execution, site, registers, references, slots);
    QdScriptExecutionFail(execution);
    return true;
  }
  bool stored = StoreResult<Result>(execution, site, registers, result);
  if (copied != 0 && stored) stored = StoreCopies(execution, site, references, copied);
  if (site->outputs != 0)
    StoreOutputs<Shape>(execution, site, registers, references, slots, stored);
  return true;
}

}  // namespace qd_shim_site

// A call compiled for one shim and one shape of arguments, one for each kind of result, which a
// site of that shim and shape runs in place of the machine's own.
struct QdScriptShimSiteCompiled {
  QdScriptShim shim;
  uint32_t count;
  qd_shim_site::ArgumentKind kinds[qd_shim_site::kQdScriptShimSiteMaxArguments];
  QdScriptShimSiteCall calls[qd_shim_site::kResultKindCount];
  QdScriptShimSiteCompiled *next;
};

// Adds the compiled call to those sites choose from (static initialisers call it).
bool QdScriptRegisterShimSiteCall(QdScriptShimSiteCompiled *compiled);

// The steady call of a list iteration's site, whose step the interpreter's loop takes in place of
// calling it (null until the list library sets it; true).
extern QdScriptShimSiteCall gQdScriptListElementSiteCall;
bool QdScriptSetListElementSiteCall(QdScriptShimSiteCall call);

namespace qd_shim_site {

// Whether the value (not null) is a foreign value of the type, held by its register alone and
// not interned: the test of QdForeignValueGetContentsIfSoleHolderInline, with the count and the
// flags word read as one little-endian word.
[[gnu::always_inline]] inline bool IsSoleForeignOfType(QdValueRef value, QdTypeInfoRef type) {
  static_assert(std::endian::native == std::endian::little);
  constexpr uint64_t kMask = uint64_t(0x1F) << (32 + 27) | 0xFFFFFFFFu;
  constexpr uint64_t kSole =
      uint64_t(kQdValueTypeCodeForeignValue) << (32 + kQdForeignValueHeaderTypeCodeShift) | 1;
  static_assert(kQdForeignValueHeaderInternedFlag == 1u << 27);
  uint64_t header;
  QdTypeInfoRef held;
  memcpy(&header, value, sizeof header);
  memcpy(&held, static_cast<const uint8_t *>(value) + sizeof header, sizeof held);
  return (header & kMask) == kSole && held == type;
}

// The step of a list iteration's site whose conditions on the site alone held (iterator, element,
// list) that has an element to give, with what the registers of a loop hold known: an iterator of
// pointer contents held alone, a list taken as it is, the true value in the result register, and an
// element register that takes the element as it is in place of one another holder keeps alive. Only
// then is anything changed, and only what the site's steps would change; false, having changed
// nothing, for any other iteration, the last one included, which takes the site's steps.
[[gnu::always_inline]] inline bool StepListElement(const QdScriptExecution *execution,
                                                   const QdScriptShimSite *site) {
  const SiteArgument &iterator = site->arguments[0], &element = site->arguments[1],
                     &container = site->arguments[2];
  const QdScriptFrame *frame = execution->frame;
  if (frame->handler != site->handler) return false;
  QdValueRef *registers = frame->registers;
  QdValueRef held = registers[iterator.register_index];
  auto list = static_cast<QdProperListRef>(registers[container.register_index]);
  if (held == nullptr || !IsSoleForeignOfType(held, iterator.type) || list == nullptr ||
      CodeOf(list) != kQdValueTypeCodeProperList || registers[site->result_register] != kQdTrue ||
      QdErrorIsPending())
    return false;
  void **position = static_cast<void **>(QdForeignValueGetContentsInline(held));
  auto index = reinterpret_cast<uintptr_t>(*position);
  uint32_t length;
  const QdValueRef *elements = QdProperListGetElements(list, &length);
  if (index >= length) return false;
  QdValueRef next = elements[index];
  QdValueRef *slot = &registers[element.register_index];
  QdValueRef previous = *slot;
  if (next == previous || (previous != nullptr && *static_cast<uint32_t *>(previous) == 1) ||
      (CodeOf(next) == kQdValueTypeCodeForeignValue && element.record != nullptr))
    return false;
  // As the list iteration's shim: the result stays true; the iterator's pointer, one past the
  // index, is not null; the element register takes the element's new reference, and the one it
  // held another holder keeps.
  *position = reinterpret_cast<void *>(index + 1);
  *slot = QdValueRetainInline(next);
  if (previous != nullptr) --*static_cast<uint32_t *>(previous);
  return true;
}

}  // namespace qd_shim_site
