// The "__builtin__" module's native side: the repeat and throw operations, the shims that the
// module's foreign types and handlers bind to by number (definition index = shim number), and
// the descriptor that registers the module image the build generates from
// builtin_module.qdasm.
#include "vm/machine/builtin_module.h"

#include <string.h>

#include "foundation/foundation.h"
#include "vm/machine/machine_life.h"
#include "vm/machine/shim_site.h"

namespace {

template <QdTypeInfoRef (*Accessor)(void)>
void TypeShim(void *result, void **arguments) {
  *static_cast<QdTypeInfoRef *>(result) = Accessor();
}

template <typename T>
T In(void **arguments, int index) {
  return *static_cast<T *>(arguments[index]);
}

// Out and inout arguments arrive as a slot holding their storage's address.
template <typename T>
T *InOut(void **arguments, int index) {
  return *static_cast<T **>(arguments[index]);
}

void RepeatCountedShim(void *result, void **arguments) {
  *static_cast<bool *>(result) = QdScriptBuiltinRepeatCounted(InOut<uint32_t>(arguments, 0));
}

// The steps of the counted repeat's site with the shim inline. Kept out of line so the fast
// path below stays small enough to be compiled whole.
struct RepeatCountedInvoke {
  [[gnu::always_inline]] static void Call(const QdScriptShimSite *, void *result,
                                          void **arguments) {
    RepeatCountedShim(result, arguments);
  }
};

[[gnu::noinline]] bool RepeatCountedSiteSteps(QdScriptExecution *execution,
                                              const QdScriptShimSite *site) {
  return qd_shim_site::CallAtSite<qd_shim_site::FixedShape<qd_shim_site::kForeignInOut>,
                                  RepeatCountedInvoke>(execution, site);
}

// A count and a one-byte result that their registers alone hold change in place, which is what
// the site's steps make of them (the count cannot be left undefined and the call cannot fail);
// any other registers take the steps.
[[gnu::flatten]] bool RepeatCountedSiteCall(QdScriptExecution *execution,
                                            const QdScriptShimSite *site) {
  const QdScriptFrame *frame = execution->frame;
  if (frame->handler == site->handler && site->result_kind == qd_shim_site::kPlainResult &&
      site->result_register != kQdScriptNoRegister && site->outputs == 0 &&
      site->plan->result_descriptor->size == 1) {
    QdValueRef *registers = frame->registers;
    const qd_shim_site::SiteArgument &argument = site->arguments[0];
    void *count = QdForeignValueGetContentsIfSoleHolderInline(registers[argument.register_index],
                                                              argument.type);
    void *more = QdForeignValueGetContentsIfSoleHolderInline(registers[site->result_register],
                                                             site->plan->result_value_type);
    if (count != nullptr && more != nullptr) {
      bool result = QdScriptBuiltinRepeatCounted(static_cast<uint32_t *>(count));
      memcpy(more, &result, 1);
      return true;
    }
  }
  return RepeatCountedSiteSteps(execution, site);
}

QdScriptShimSiteCompiled gRepeatCountedSite = {
    RepeatCountedShim,
    1,
    {qd_shim_site::kForeignInOut},
    {RepeatCountedSiteCall, RepeatCountedSiteCall, RepeatCountedSiteCall, RepeatCountedSiteCall},
    nullptr};
const bool gRepeatCountedSiteRegistered = QdScriptRegisterShimSiteCall(&gRepeatCountedSite);

template <bool (*Condition)(double, double)>
void ConditionShim(void *result, void **arguments) {
  *static_cast<bool *>(result) = Condition(In<double>(arguments, 0), In<double>(arguments, 1));
}

template <double (*Iterate)(double, double)>
void IterateShim(void *result, void **arguments) {
  *static_cast<double *>(result) = Iterate(In<double>(arguments, 0), In<double>(arguments, 1));
}

// Returns nothing: the pending error is the result.
void ThrowShim(void *result, void **arguments) {
  QdScriptBuiltinThrow(In<QdStringRef>(arguments, 0));
}

const QdScriptShim kShims[] = {
    TypeShim<QdAnyTypeInfo>,
    TypeShim<QdNullTypeInfo>,
    TypeShim<QdBooleanTypeInfo>,
    TypeShim<QdNumberTypeInfo>,
    TypeShim<QdStringTypeInfo>,
    TypeShim<QdDataTypeInfo>,
    TypeShim<QdArrayTypeInfo>,
    TypeShim<QdProperListTypeInfo>,
    TypeShim<QdForeignBoolTypeInfo>,
    TypeShim<QdForeignSIntTypeInfo>,
    TypeShim<QdForeignUIntTypeInfo>,
    TypeShim<QdForeignFloatTypeInfo>,
    TypeShim<QdForeignDoubleTypeInfo>,
    TypeShim<QdForeignPointerTypeInfo>,
    RepeatCountedShim,
    ConditionShim<QdScriptBuiltinRepeatUpToCondition>,
    IterateShim<QdScriptBuiltinRepeatUpToIterate>,
    ConditionShim<QdScriptBuiltinRepeatDownToCondition>,
    IterateShim<QdScriptBuiltinRepeatDownToIterate>,
    ThrowShim,
};

bool InitializeBuiltinModule(void) {
  return true;
}

void FinalizeBuiltinModule(void) {}

QdScriptBuiltinModule gBuiltinModule = {
    nullptr,
    nullptr,
    kQdScriptBuiltinModuleImage,
    kQdScriptBuiltinModuleImageSize,
    InitializeBuiltinModule,
    FinalizeBuiltinModule,
    &kQdScriptBuiltinShims,
};

// Registered before the program's entry point runs.
const bool gBuiltinModuleRegistered = (QdScriptRegisterBuiltinModule(&gBuiltinModule), true);

}  // namespace

extern "C" {

const QdScriptShimTable kQdScriptBuiltinShims = {kShims, sizeof kShims / sizeof kShims[0]};

bool QdScriptBuiltinRepeatCounted(uint32_t *x_count) {
  if (*x_count == 0) return false;
  --*x_count;
  return true;
}

// Comparisons with NaN are false, so a counter or limit that is not a number ends the loop.
bool QdScriptBuiltinRepeatUpToCondition(double counter, double limit) {
  return counter <= limit;
}

double QdScriptBuiltinRepeatUpToIterate(double counter, double step) {
  return counter + step;
}

bool QdScriptBuiltinRepeatDownToCondition(double counter, double limit) {
  return counter >= limit;
}

double QdScriptBuiltinRepeatDownToIterate(double counter, double step) {
  return counter + step;
}

bool QdScriptBuiltinThrow(QdStringRef reason) {
  return QdErrorThrowGeneric(reason);
}

}  // extern "C"
