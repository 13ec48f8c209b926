// The "__builtin__" module's native side: the repeat and throw operations, the shims that the
// module's foreign types and handlers bind to by number (definition index = shim number), and
// the descriptor that registers the module image the build generates from
// builtin_module.qdasm.
#include "vm/builtin_module.h"

#include "foundation/foundation.h"
#include "vm/machine.h"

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
