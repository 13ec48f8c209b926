// Calling builtin shims from an invoke's call site. The first call of a site goes the general
// way (foreign_call.cpp), which binds the handler and plans it; a later call notes, once, how
// each parameter reaches the shim, and from then on hands the shim what the registers hold: a
// plain argument's contents where they lie (or a copy, when another holder must not see them
// change), an in reference borrowed from its register, an inout reference moved out of its
// register for the call and back after it. A register whose value the site cannot take as it
// is sends that call the general way, which converts or refuses it as always, so the two ways
// give the same registers and errors. Sites of the common shapes of arguments call a copy of the
// steps (shim_site.h) compiled for those kinds, so no step tests a kind as it runs; a site of a
// native function that the library compiled a call for, in its shape, runs that call instead.
#include "vm/machine/shim_call.h"

#include <string.h>

#include <array>
#include <utility>

#include "foundation/foundation.h"
#include "vm/machine/shim_site.h"

using namespace qd_shim_site;

namespace {

// Whether the register of the type record (null for a temporary) takes every plain value as it is.
bool TakesPlainValues(const QdScriptType *record) {
  return record == nullptr || (record->shortcuts & kQdScriptTypeTakesPlainValues) != 0;
}

// Every call of the general site takes the general path.
bool DeclineCall(QdScriptExecution *, const QdScriptShimSite *) {
  return false;
}

QdScriptShimSite gGeneralSite = {nullptr, DeclineCall};

QdScriptShimSiteCall ChooseCall(const QdScriptShimSite &site);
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
  r_argument->defined_when_not_null = false;
  if (parameter.descriptor != nullptr) {
    // Inout contents of any foreign type change where they lie; in and out ones are read or
    // written there only when they are plain bytes, an out parameter's starting all zero as the
    // initial state of plain contents is.
    if (!in && !out) {
      r_argument->kind = kForeignInOut;
      r_argument->defined_when_not_null =
          parameter.descriptor->isDefined != nullptr &&
          parameter.descriptor->isDefined ==
              QdForeignTypeInfoGetDescriptor(QdForeignPointerTypeInfo())->isDefined;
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
    bool takes_plain = record != nullptr && TakesPlainValues(record);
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
  if (candidate.function == nullptr) return &gGeneralSite;
  candidate.plan = plan;
  candidate.count = count;
  candidate.result_register = result_register;
  candidate.handler = frame->handler;
  if (result_register != kQdScriptNoRegister)
    candidate.result_record = QdScriptFrameGetRegisterTypeRecord(frame, result_register);
  candidate.result_takes_plain = TakesPlainValues(candidate.result_record);
  if (!NoteResult(plan, &candidate)) return &gGeneralSite;
  for (uint32_t i = 0; i < count; i++) {
    SiteArgument &argument = candidate.arguments[i];
    if (!NoteArgument(plan->parameters[i], &argument)) return &gGeneralSite;
    argument.register_index = registers[i];
    argument.record = QdScriptFrameGetRegisterTypeRecord(frame, registers[i]);
    argument.takes_plain = TakesPlainValues(argument.record);
    if (argument.kind == kPlainIn || argument.kind == kReferenceIn) continue;
    if (!QdScriptForeignRegisterIsOwn(registers, i, count, result_register)) return &gGeneralSite;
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

}  // namespace

namespace qd_shim_site {

bool TakesByType(SiteArgument &argument, QdValueRef value) {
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

bool StoreOwnedChecked(QdScriptExecution *execution, uint32_t index, const QdScriptType *record,
                       QdValueRef value) {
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

void ReleaseOutputs(QdScriptExecution *execution, const QdScriptShimSite *site,
                    QdValueRef *registers, QdValueRef *references, void **slots) {
  StoreOutputs<SiteShape>(execution, site, registers, references, slots, false);
}

bool StoreCopies(QdScriptExecution *execution, const QdScriptShimSite *site, QdValueRef *copies,
                 uint32_t copied) {
  for (; copied != 0; copied &= copied - 1) {
    uint32_t i = static_cast<uint32_t>(__builtin_ctz(copied));
    const SiteArgument &argument = site->arguments[i];
    // A register that takes plain values gets the one the contents import, made directly.
    if (!QdScriptStorePlainAsValue(execution, &argument.parameter->type, argument.descriptor,
                                   argument.record, &copies[i], argument.register_index))
      return false;
  }
  return true;
}

}  // namespace qd_shim_site

namespace {

// The calls compiled for shapes of one and two arguments, and for the three-argument shapes of
// the iteration and evaluation forms; other sites take the call that reads the site's kinds.
constexpr uint32_t kKindCount = kReferenceInOut + 1;

template <typename Shape>
bool CallShape(QdScriptExecution *execution, const QdScriptShimSite *site) {
  return CallAtSite<Shape>(execution, site);
}

template <size_t... Shapes>
constexpr std::array<QdScriptShimSiteCall, sizeof...(Shapes)> OneArgumentCalls(
    std::index_sequence<Shapes...>) {
  return {CallShape<FixedShape<ArgumentKind(Shapes)>>...};
}

template <size_t... Shapes>
constexpr std::array<QdScriptShimSiteCall, sizeof...(Shapes)> TwoArgumentCalls(
    std::index_sequence<Shapes...>) {
  return {CallShape<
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
     CallShape<FixedShape<kForeignInOut, kReferenceOut, kReferenceIn>>},
    {{kReferenceIn, kReferenceIn, kReferenceOut},
     CallShape<FixedShape<kReferenceIn, kReferenceIn, kReferenceOut>>},
    {{kReferenceIn, kReferenceIn, kPlainOut},
     CallShape<FixedShape<kReferenceIn, kReferenceIn, kPlainOut>>},
    {{kPlainIn, kReferenceIn, kReferenceOut},
     CallShape<FixedShape<kPlainIn, kReferenceIn, kReferenceOut>>},
};

// The calls compiled for one shim each, most recently registered first.
QdScriptShimSiteCompiled *gCompiledCalls = nullptr;

QdScriptShimSiteCall ChooseCall(const QdScriptShimSite &site) {
  const SiteArgument *arguments = site.arguments;
  for (const QdScriptShimSiteCompiled *compiled = gCompiledCalls; compiled != nullptr;
       compiled = compiled->next) {
    if (compiled->shim != site.function || compiled->count != site.count) continue;
    bool same = true;
    for (uint32_t i = 0; i < site.count; i++) same &= compiled->kinds[i] == arguments[i].kind;
    if (same) return compiled->calls[site.result_kind];
  }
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
  return CallShape<SiteShape>;
}

}  // namespace

QdScriptShimSiteCall gQdScriptListElementSiteCall = nullptr;

bool QdScriptSetListElementSiteCall(QdScriptShimSiteCall call) {
  gQdScriptListElementSiteCall = call;
  return true;
}

bool QdScriptRegisterShimSiteCall(QdScriptShimSiteCompiled *compiled) {
  compiled->next = gCompiledCalls;
  gCompiledCalls = compiled;
  return true;
}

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
  return site->call(execution, site);
}

void QdScriptDestroyShimSite(QdScriptShimSite *site) {
  if (site != nullptr && site != &gGeneralSite) QdMemoryDeallocate(site);
}

}  // extern "C"