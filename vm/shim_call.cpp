// Calling builtin shims from an invoke's call site. The first call of a site goes the general
// way (foreign_call.cpp), which binds the handler and plans it; a later call notes, once, how
// each parameter reaches the shim, and from then on hands the shim what the registers hold: a
// plain argument's contents where they lie (or a copy, when another holder must not see them
// change), an in reference borrowed from its register, an inout reference moved out of its
// register for the call and back after it. A register whose value the site cannot take as it
// is sends that call the general way, which converts or refuses it as always, so the two ways
// give the same registers and errors.
#include "vm/shim_call.h"

#include <string.h>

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

enum ResultKind : uint32_t { kNoResult, kPlainResult, kReferenceResult };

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
};

}  // namespace

struct QdScriptShimSite {
  QdScriptShim function;  // null: every call takes the general path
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
  return true;
}

bool NoteResult(const QdScriptForeignCallPlan *plan, QdScriptShimSite *site) {
  if (plan->result == kQdScriptForeignPlanNoResult) {
    site->result_kind = kNoResult;
    return true;
  }
  if (plan->result_plain && plan->result_descriptor->size <= kResultBytes) {
    site->result_kind = kPlainResult;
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
// builtin type found conforming before.
bool TakesAsItIs(const SiteArgument &argument, QdValueRef value) {
  QdTypeInfoRef type = QdValueGetTypeInfo(value);
  if (type == argument.type) return true;
  const QdScriptForeignPlanParameter &parameter = *argument.parameter;
  if (parameter.takes_any && QdValueGetTypeCode(value) != kQdValueTypeCodeForeignValue) return true;
  return parameter.conforming_plain_type != nullptr && type == parameter.conforming_plain_type;
}

// Stores a new reference into the register of the declared type, taking it over.
bool StoreOwned(QdScriptExecution *execution, uint32_t index, const QdScriptType *record,
                QdValueRef value) {
  QdValueRef *registers = execution->frame->registers;
  // The value the register holds already was stored there by a typed store.
  if (value == registers[index]) {
    QdValueRelease(value);
    return true;
  }
  bool as_it_is =
      record == nullptr || ((record->shortcuts & kQdScriptTypeTakesPlainValues) != 0
                                ? QdValueGetTypeCode(value) != kQdValueTypeCodeForeignValue ||
                                      QdScriptTypeTakesAsItIs(record, value)
                                : QdScriptTypeTakesAsItIs(record, value));
  if (as_it_is) {
    QdValueRef previous = registers[index];
    registers[index] = value;
    QdValueRelease(previous);
    return true;
  }
  QdScriptExecutionStoreRegister(execution, index, value);
  QdValueRelease(value);
  return !execution->error;
}

// The result into its register as the general path stores it: plain contents into the
// register's own value when it alone holds one of the very type, else as the plain value they
// import into a register that takes plain values, else as a new value.
bool StoreResult(QdScriptExecution *execution, const QdScriptShimSite *site, void *result) {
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

// The references the call left in out and inout arguments, into their registers, and the null
// value for foreign contents the call left undefined; after a failure the references not stored
// are released. A failed call or store leaves an inout register emptied, and the run failed.
void StoreOutputs(QdScriptExecution *execution, const QdScriptShimSite *site,
                  QdValueRef *references, void **slots, bool stored) {
  for (uint32_t outputs = site->outputs; outputs != 0; outputs &= outputs - 1) {
    uint32_t i = static_cast<uint32_t>(__builtin_ctz(outputs));
    const SiteArgument &argument = site->arguments[i];
    if (argument.kind == kForeignInOut) {
      if (stored && !argument.descriptor->isDefined(slots[i])) {
        QdScriptExecutionStoreRegister(execution, argument.register_index, kQdNull);
        stored = !execution->error;
      }
      continue;
    }
    QdValueRef value = references[i];
    if (!stored) {
      QdValueRelease(value);
      continue;
    }
    stored = StoreOwned(execution, argument.register_index, argument.record,
                        value != nullptr ? value : QdValueRetain(kQdNull));
  }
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
bool CallAtSite(QdScriptExecution *execution, const QdScriptShimSite *site) {
  if (execution->frame->handler != site->handler) return false;
  QdValueRef *registers = execution->frame->registers;
  void *pointers[kQdScriptShimSiteMaxArguments];
  void *slots[kQdScriptShimSiteMaxArguments];
  QdValueRef references[kQdScriptShimSiteMaxArguments];
  uint32_t copied = 0;  // a bit per argument whose contents are copied into its reference slot
  uint32_t count = site->count;
  for (uint32_t i = 0; i < count; i++) {
    const SiteArgument &argument = site->arguments[i];
    QdValueRef value = registers[argument.register_index];
    switch (argument.kind) {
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
              (argument.kind == kForeignInOut &&
               QdForeignValueGetTypeIfForeign(value) != argument.type))
            return false;
          if (argument.kind == kForeignInOut)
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
        if (value == nullptr || value == kQdNull) return false;
        if (QdValueGetTypeInfo(value) != argument.type &&
            QdValueGetTypeInfo(value) != argument.parameter->conforming_plain_type)
          return false;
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
  }
  // Every argument is taken as it is; only now do registers change.
  for (uint32_t changes = site->changes; changes != 0; changes &= changes - 1) {
    uint32_t i = static_cast<uint32_t>(__builtin_ctz(changes));
    const SiteArgument &argument = site->arguments[i];
    if (argument.kind == kPlainOut)
      memset(slots[i], 0, argument.size);
    else
      registers[argument.register_index] = nullptr;
  }
  alignas(16) uint8_t result[kResultBytes] = {};
  site->function(site->result_kind == kNoResult ? nullptr : result, pointers);
  if (QdErrorIsPending()) {
    // The native code raised an error; what it made is not used.
    if (site->result_kind == kReferenceResult)
      QdValueRelease(*reinterpret_cast<QdValueRef *>(result));
    if (site->outputs != 0) StoreOutputs(execution, site, references, slots, false);
    QdScriptExecutionFail(execution);
    return true;
  }
  bool stored = StoreResult(execution, site, result);
  if (copied != 0 && stored) stored = StoreCopies(execution, site, references, copied);
  if (site->outputs != 0) StoreOutputs(execution, site, references, slots, stored);
  return true;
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
  return site->function != nullptr && CallAtSite(execution, site);
}

void QdScriptDestroyShimSite(QdScriptShimSite *site) {
  if (site != nullptr && site != &gGeneralSite) QdMemoryDeallocate(site);
}

}  // extern "C"
