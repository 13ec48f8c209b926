// Calling builtin shims from an invoke's call site. The first call of a site goes the general
// way (foreign_call.cpp), which binds the handler and plans it; a later call notes, once, how
// each parameter reaches the shim, and from then on hands the shim what the registers hold: a
// plain argument's contents where they lie (or a copy, when another holder must not see them
// change), an in reference borrowed from its register, an inout reference moved out of its
// register for the call and back after it. A register whose value the site cannot take as it
// is sends that call the general way, which converts or refuses it as always, so the two ways
// give the same registers and errors. Sites of the common shapes of arguments call a copy of the
// steps compiled for those kinds, so no step tests a kind as it runs.
#include "vm/shim_call.h"

#include <string.h>

#include <array>
#include <utility>

#include "foundation/foundation.h"
#include "vm/foreign_call.h"
#include "vm/foreign_result.h"
#include "vm/frame.h"

namespace {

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

// The largest plain result a site copies back.
constexpr uint32_t kResultBytes = 16;

struct SiteArgument {
  ArgumentKind kind;
  uint32_t register_index;
  QdTypeInfoRef type;  // the parameter's named type
  const QdScriptForeignPlanParameter *parameter;
  const QdForeignTypeDescriptor *descriptor;  // of a foreign type
  const QdScriptType *record;                 // the register's declared type, for outputs
  uint32_t size;  // of plain contents; 0 for other inout contents, which are never copied
  // A bit per value type code of the values an in or inout reference argument takes as they
  // are, so most calls test the argument by its code alone; a code found so later is added.
  uint32_t codes;
};

}  // namespace

typedef bool (*QdScriptShimSiteCall)(QdScriptExecution *execution, const QdScriptShimSite *site);

struct QdScriptShimSite {
  QdScriptShim function;      // null: every call takes the general path
  QdScriptShimSiteCall call;  // compiled for the shape of the site's arguments
  const QdScriptForeignCallPlan *plan;
  // The handler whose frame the site's registers belong to, and the declared type of the
  // result register (null for none or a temporary).
  const QdScriptHandlerDefinition *handler;
  const QdScriptType *result_record;
  uint32_t count;
  ResultKind result_kind;
  uint32_t result_register;
  // A bit per parameter with something to store after the call: a reference that comes back,
  // or foreign contents changed in place that the call may leave undefined.
  uint32_t outputs;
  uint32_t changes;  // a bit per out plain parameter cleared or inout reference moved
  SiteArgument arguments[kQdScriptShimSiteMaxArguments];
};

namespace {

QdScriptShimSite gGeneralSite = {};

QdScriptShimSiteCall ChooseCall(const QdScriptShimSite &site);

// The codes whose values are all of one builtin type, the type information being the code's.
constexpr uint32_t kBuiltinPlainCodes = (1u << (kQdValueTypeCodeProperList + 1)) - 1;
// The codes of every value but a foreign one.
constexpr uint32_t kNonForeignCodes = (1u << kQdValueTypeCodeForeignValue) - 1;

// The value's type code, read from the record header (not null).
inline uint32_t CodeOf(QdValueRef value) {
  return static_cast<const uint32_t *>(value)[1] >> kQdForeignValueHeaderTypeCodeShift;
}

// The bit of the builtin plain type's code, or 0 for any other type.
uint32_t BuiltinCodeBit(QdTypeInfoRef type) {
  const QdTypeInfoRef builtins[] = {kQdNullTypeInfo,      kQdBooleanTypeInfo, kQdNumberTypeInfo,
                                    kQdNameTypeInfo,      kQdStringTypeInfo,  kQdDataTypeInfo,
                                    kQdArrayTypeInfo,     kQdListTypeInfo,    kQdSetTypeInfo,
                                    kQdProperListTypeInfo};
  static_assert(sizeof builtins / sizeof builtins[0] == kQdValueTypeCodeProperList + 1);
  for (uint32_t code = 0; code <= kQdValueTypeCodeProperList; code++)
    if (type != nullptr && type == builtins[code]) return 1u << code;
  return 0;
}

bool NoteArgument(const QdScriptForeignPlanParameter &parameter, SiteArgument *r_argument) {
  bool in = parameter.mode == kQdHandlerTypeFieldModeIn;
  bool out = parameter.mode == kQdHandlerTypeFieldModeOut;
  r_argument->type = parameter.type.named_type;
  r_argument->parameter = &parameter;
  r_argument->descriptor = parameter.descriptor;
  r_argument->size = 0;
  if (parameter.descriptor != nullptr) {
    // Inout contents of any foreign type change where they lie; in and out ones are read or
    // written there only when they are plain bytes, an out parameter's starting all zero as the
    // initial state of plain contents is.
    if (!in && !out) {
      r_argument->kind = kForeignInOut;
      if (parameter.plain && parameter.descriptor->size <= kResultBytes)
        r_argument->size = static_cast<uint32_t>(parameter.descriptor->size);
      return true;
    }
    if (!parameter.plain || (out && parameter.descriptor->initialize != nullptr)) return false;
    r_argument->kind = in ? kPlainIn : kPlainOut;
    r_argument->size = static_cast<uint32_t>(parameter.descriptor->size);
    return true;
  }
  if (!parameter.takes_reference) return false;
  r_argument->kind = in ? kReferenceIn : out ? kReferenceOut : kReferenceInOut;
  r_argument->codes = BuiltinCodeBit(parameter.type.named_type);
  if (in && parameter.takes_any) r_argument->codes |= kNonForeignCodes;
  return true;
}

bool NoteResult(const QdScriptForeignCallPlan *plan, QdScriptShimSite *site) {
  if (plan->result == kQdScriptForeignPlanNoResult) {
    site->result_kind = kNoResult;
    return true;
  }
  if (plan->result_plain && plan->result_descriptor->size <= kResultBytes) {
    const QdScriptType *record = site->result_record;
    bool takes_plain =
        record != nullptr && (record->shortcuts & kQdScriptTypeTakesPlainValues) != 0;
    site->result_kind = takes_plain && plan->result_descriptor->size == 1 &&
                                QdForeignTypeDescriptorImportsBoolean(plan->result_descriptor)
                            ? kBooleanResult
                            : kPlainResult;
    return true;
  }
  if (plan->result_descriptor == nullptr && plan->result_cleanup == QdScriptReleaseValueSlot) {
    site->result_kind = kReferenceResult;
    return true;
  }
  return false;
}

// The site of a call of the shim with these registers, or the general site when its calls
// cannot be made directly; null when out of memory.
QdScriptShimSite *CreateSite(const QdScriptFrame *frame,
                             QdScriptForeignHandlerDefinition *definition, uint32_t result_register,
                             const uint32_t *registers, uint32_t count) {
  const QdScriptForeignCallPlan *plan = definition->call_plan;
  if (count != plan->parameter_count || count > kQdScriptShimSiteMaxArguments) return &gGeneralSite;
  QdScriptShimSite candidate = {};
  candidate.function = reinterpret_cast<QdScriptShim>(definition->function);
  candidate.plan = plan;
  candidate.count = count;
  candidate.result_register = result_register;
  candidate.handler = frame->handler;
  if (result_register != kQdScriptNoRegister)
    candidate.result_record = QdScriptFrameGetRegisterTypeRecord(frame, result_register);
  if (!NoteResult(plan, &candidate)) return &gGeneralSite;
  for (uint32_t i = 0; i < count; i++) {
    SiteArgument &argument = candidate.arguments[i];
    if (!NoteArgument(plan->parameters[i], &argument)) return &gGeneralSite;
    argument.register_index = registers[i];
    argument.record = QdScriptFrameGetRegisterTypeRecord(frame, registers[i]);
    if (argument.kind == kPlainIn || argument.kind == kReferenceIn) continue;
    if (!QdScriptForeignRegisterIsOwn(registers, i, count, result_register)) return &gGeneralSite;
    if (argument.kind == kPlainOut || argument.kind == kReferenceInOut)
      candidate.changes |= 1u << i;
    if (argument.kind != kPlainOut &&
        (argument.kind != kForeignInOut || argument.descriptor->isDefined != nullptr))
      candidate.outputs |= 1u << i;
  }
  void *block;
  if (!QdMemoryAllocate(sizeof(QdScriptShimSite), &block)) {
    QdErrorReset();
    return nullptr;
  }
  auto *site = static_cast<QdScriptShimSite *>(block);
  *site = candidate;
  site->call = ChooseCall(*site);
  return site;
}

// The site the running invoke's callee calls for, or null to look again at a later call: the
// callee is not bound and planned yet, or its import is not resolved (which the general path
// reports).
QdScriptShimSite *ResolveSite(QdScriptExecution *execution, const QdScriptModule *module) {
  QdScriptDefinition *definition = module->definitions[execution->arguments[0]];
  if (definition->kind == kQdScriptDefinitionKindExternal) {
    const auto *external = reinterpret_cast<const QdScriptExternalDefinition *>(definition);
    const QdScriptImportedDefinition &imported = module->imported_definitions[external->index];
    if (imported.resolved_definition == nullptr || imported.resolved_module == nullptr ||
        imported.resolved_module->shared_instance == nullptr)
      return nullptr;
    definition = imported.resolved_definition;
  }
  if (definition->kind != kQdScriptDefinitionKindForeignHandler) return &gGeneralSite;
  auto *foreign = reinterpret_cast<QdScriptForeignHandlerDefinition *>(definition);
  if (foreign->binding_kind == kQdScriptBindingKindUnbound) return nullptr;
  if (foreign->binding_kind != kQdScriptBindingKindBuiltinShim) return &gGeneralSite;
  if (foreign->call_plan == nullptr) return nullptr;
  return CreateSite(execution->frame, foreign, execution->arguments[1], execution->arguments + 2,
                    execution->argument_count - 2);
}

// Whether an in reference goes to the shim as it is, as the general path's planned marshalling
// would pass it: a value of the very type, any plain value for the any type, or a value of a
// builtin type found conforming before. An inout reference is taken only of the very type or
// the conforming one. The answer for a builtin plain type holds for every value of its code.
[[gnu::noinline]] bool TakesByType(SiteArgument &argument, QdValueRef value) {
  QdTypeInfoRef type = QdValueGetTypeInfo(value);
  const QdScriptForeignPlanParameter &parameter = *argument.parameter;
  bool taken =
      type == argument.type ||
      (argument.kind == kReferenceIn && parameter.takes_any &&
       QdValueGetTypeCode(value) != kQdValueTypeCodeForeignValue) ||
      (parameter.conforming_plain_type != nullptr && type == parameter.conforming_plain_type);
  uint32_t bit = 1u << CodeOf(value);
  if (taken && (bit & kBuiltinPlainCodes) != 0) argument.codes |= bit;
  return taken;
}

inline bool TakesAsItIs(const SiteArgument &argument, QdValueRef value) {
  return ((argument.codes >> CodeOf(value)) & 1) != 0 ||
         TakesByType(const_cast<SiteArgument &>(argument), value);
}

// StoreOwned's store of a value that is not plainly taken as it is: converted when it must be.
[[gnu::noinline]] bool StoreOwnedChecked(QdScriptExecution *execution, uint32_t index,
                                         const QdScriptType *record, QdValueRef value) {
  if (QdScriptTypeTakesAsItIs(record, value)) {
    QdValueRef *slot = &execution->frame->registers[index];
    QdValueRef previous = *slot;
    *slot = value;
    QdValueRelease(previous);
    return true;
  }
  QdScriptExecutionStoreRegister(execution, index, value);
  QdValueRelease(value);
  return !execution->error;
}

// Stores a new reference into the register of the declared type, taking it over.
[[gnu::always_inline]] inline bool StoreOwned(QdScriptExecution *execution, uint32_t index,
                                              const QdScriptType *record, QdValueRef value) {
  QdValueRef *slot = &execution->frame->registers[index];
  QdValueRef previous = *slot;
  // The value the register holds already was stored there by a typed store.
  if (value == previous) {
    QdValueReleaseInline(value);
    return true;
  }
  if (record == nullptr || ((record->shortcuts & kQdScriptTypeTakesPlainValues) != 0 &&
                            CodeOf(value) != kQdValueTypeCodeForeignValue)) {
    *slot = value;
    QdValueReleaseInline(previous);
    return true;
  }
  return StoreOwnedChecked(execution, index, record, value);
}

// The result into its register as the general path stores it: plain contents into the
// register's own value when it alone holds one of the very type, else as the plain value they
// import into a register that takes plain values, else as a new value.
[[gnu::always_inline]] inline bool StoreResult(QdScriptExecution *execution,
                                               const QdScriptShimSite *site, void *result) {
  uint32_t index = site->result_register;
  QdValueRef *registers = execution->frame->registers;
  switch (site->result_kind) {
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
      return StoreOwned(execution, index, site->result_record,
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
                                                const QdScriptShimSite *site,
                                                QdValueRef *references, void **slots, bool stored) {
  Shape::each(
      site, [&](uint32_t i, ArgumentKind kind) __attribute__((always_inline)) {
        // Only these kinds have outputs.
        if ((kind != kForeignInOut && kind != kReferenceOut && kind != kReferenceInOut) ||
            (site->outputs & (1u << i)) == 0)
          return true;
        const SiteArgument &argument = site->arguments[i];
        if (kind == kForeignInOut) {
          if (stored && !argument.descriptor->isDefined(slots[i])) {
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
        stored = StoreOwned(execution, argument.register_index, argument.record,
                            value != nullptr ? value : QdValueRetainInline(kQdNull));
        return true;
      });
}

[[gnu::noinline]] void ReleaseOutputs(QdScriptExecution *execution, const QdScriptShimSite *site,
                                      QdValueRef *references, void **slots) {
  StoreOutputs<SiteShape>(execution, site, references, slots, false);
}

// The plain contents the call left in the copies made in reference slots, into their registers
// as new values.
[[gnu::noinline]] bool StoreCopies(QdScriptExecution *execution, const QdScriptShimSite *site,
                                   QdValueRef *copies, uint32_t copied) {
  for (; copied != 0; copied &= copied - 1) {
    uint32_t i = static_cast<uint32_t>(__builtin_ctz(copied));
    const SiteArgument &argument = site->arguments[i];
    if (!QdScriptUnmarshalIntoRegisterWithDescriptor(execution, &argument.parameter->type,
                                                     argument.descriptor, &copies[i],
                                                     argument.register_index))
      return false;
  }
  return true;
}

// Makes the call, or returns false having changed nothing when a register holds a value the
// site cannot take as it is.
template <typename Shape>
bool CallAtSite(QdScriptExecution *execution, const QdScriptShimSite *site) {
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
            if (QdForeignValueGetTypeIfForeign(value) != argument.type) return false;
            pointers[i] = QdForeignValueGetContentsInline(value);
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
        if ((kind != kPlainOut && kind != kReferenceInOut) || (site->changes & (1u << i)) == 0)
          return true;
        const SiteArgument &argument = site->arguments[i];
        if (kind == kPlainOut)
          memset(slots[i], 0, argument.size);
        else
          registers[argument.register_index] = nullptr;
        return true;
      });
  alignas(16) uint8_t result[kResultBytes] = {};
  site->function(site->result_kind == kNoResult ? nullptr : result, pointers);
  if (QdErrorIsPending()) {
    // The native code raised an error; what it made is not used.
    if (site->result_kind == kReferenceResult)
      QdValueRelease(*reinterpret_cast<QdValueRef *>(result));
    if (site->outputs != 0) ReleaseOutputs(execution, site, references, slots);
    QdScriptExecutionFail(execution);
    return true;
  }
  bool stored = StoreResult(execution, site, result);
  if (copied != 0 && stored) stored = StoreCopies(execution, site, references, copied);
  if (site->outputs != 0) StoreOutputs<Shape>(execution, site, references, slots, stored);
  return true;
}

// The calls compiled for shapes of one and two arguments, and for the three-argument shapes of
// the iteration and evaluation forms; other sites take the call that reads the site's kinds.
constexpr uint32_t kKindCount = kReferenceInOut + 1;

template <size_t... Shapes>
constexpr std::array<QdScriptShimSiteCall, sizeof...(Shapes)> OneArgumentCalls(
    std::index_sequence<Shapes...>) {
  return {CallAtSite<FixedShape<ArgumentKind(Shapes)>>...};
}

template <size_t... Shapes>
constexpr std::array<QdScriptShimSiteCall, sizeof...(Shapes)> TwoArgumentCalls(
    std::index_sequence<Shapes...>) {
  return {CallAtSite<
      FixedShape<ArgumentKind(Shapes / kKindCount), ArgumentKind(Shapes % kKindCount)>>...};
}

constexpr auto kOneArgumentCalls = OneArgumentCalls(std::make_index_sequence<kKindCount>());
constexpr auto kTwoArgumentCalls =
    TwoArgumentCalls(std::make_index_sequence<kKindCount * kKindCount>());

struct ThreeArgumentCall {
  ArgumentKind kinds[3];
  QdScriptShimSiteCall call;
};

const ThreeArgumentCall kThreeArgumentCalls[] = {
    {{kForeignInOut, kReferenceOut, kReferenceIn},
     CallAtSite<FixedShape<kForeignInOut, kReferenceOut, kReferenceIn>>},
    {{kReferenceIn, kReferenceIn, kReferenceOut},
     CallAtSite<FixedShape<kReferenceIn, kReferenceIn, kReferenceOut>>},
    {{kReferenceIn, kReferenceIn, kPlainOut},
     CallAtSite<FixedShape<kReferenceIn, kReferenceIn, kPlainOut>>},
    {{kPlainIn, kReferenceIn, kReferenceOut},
     CallAtSite<FixedShape<kPlainIn, kReferenceIn, kReferenceOut>>},
};

QdScriptShimSiteCall ChooseCall(const QdScriptShimSite &site) {
  const SiteArgument *arguments = site.arguments;
  switch (site.count) {
    case 1:
      return kOneArgumentCalls[arguments[0].kind];
    case 2:
      return kTwoArgumentCalls[arguments[0].kind * kKindCount + arguments[1].kind];
    case 3:
      for (const ThreeArgumentCall &shape : kThreeArgumentCalls)
        if (shape.kinds[0] == arguments[0].kind && shape.kinds[1] == arguments[1].kind &&
            shape.kinds[2] == arguments[2].kind)
          return shape.call;
      break;
  }
  return CallAtSite<SiteShape>;
}

}  // namespace

extern "C" {

bool QdScriptExecutionInvokeShimSite(QdScriptExecution *execution) {
  QdScriptModule *module = execution->frame->instance->module;
  QdScriptShimSite **entry = &module->shim_sites[execution->arguments[execution->argument_count]];
  QdScriptShimSite *site = *entry;
  if (site == nullptr) {
    site = ResolveSite(execution, module);
    if (site == nullptr) return false;
    *entry = site;
  }
  return site->function != nullptr && site->call(execution, site);
}

void QdScriptDestroyShimSite(QdScriptShimSite *site) {
  if (site != nullptr && site != &gGeneralSite) QdMemoryDeallocate(site);
}

}  // extern "C"
