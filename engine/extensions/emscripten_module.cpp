// The native side of the "com.zortavel.emscripten" module, whose image the build assembles
// from emscripten_module.qdasm. Nothing evaluates JavaScript on this platform: evaluation and
// handler wrapping produce nothing, and an object's pointer is the value itself. A pointer
// turns back into an object only when it was handed out for a value that is still alive.
#include "engine/object/object.h"
#include "vm/machine/machine.h"
#include "vm/stdlib/stdlib.h"

extern "C" const uint8_t kQdEmscriptenModuleImage[];
extern "C" const size_t kQdEmscriptenModuleImageSize;

extern "C" {

QD_EXPORT QdTypeInfoRef QdJSObjectTypeInfo(void) {
  return kQdJSObjectTypeInfo;
}

QD_EXPORT bool QdEmscriptenEvaluateJavaScriptWithArguments(QdStringRef script,
                                                           QdProperListRef arguments,
                                                           QdValueRef *r_result) {
  return false;
}

QD_EXPORT bool QdEmscriptenWrapJSEventHandler(QdValueRef handler, QdValueRef *r_object) {
  return false;
}

QD_EXPORT bool QdEmscriptenPointerFromJSObject(QdValueRef object, void **r_pointer) {
  if (!QdJSObjectNoteHandedOut(object))
    return QdScriptThrowGenericReason("value is not a JavaScript object");
  *r_pointer = object;
  return true;
}

QD_EXPORT bool QdEmscriptenPointerToJSObject(void *pointer, QdValueRef *r_object) {
  if (!QdJSObjectIsHandedOut(pointer))
    return QdScriptThrowGenericReason("pointer is not a live JavaScript object");
  *r_object = QdValueRetain(static_cast<QdValueRef>(pointer));
  return true;
}

}  // extern "C"

namespace {

void TypeShim(void *result, void **) {
  *static_cast<QdTypeInfoRef *>(result) = QdJSObjectTypeInfo();
}

const QdScriptShim kShims[] = {
    TypeShim,
    QdStdlibShim<QdEmscriptenEvaluateJavaScriptWithArguments>,
    QdStdlibShim<QdEmscriptenWrapJSEventHandler>,
    QdStdlibShim<QdEmscriptenPointerFromJSObject>,
    QdStdlibShim<QdEmscriptenPointerToJSObject>,
};
const QdScriptShimTable kShimTable = {kShims, sizeof kShims / sizeof kShims[0]};

bool Initialize() {
  return QdJSObjectInitialize();
}

void Finalize() {}

QdScriptBuiltinModule gEmscriptenModule = {
    nullptr,  nullptr,    kQdEmscriptenModuleImage, kQdEmscriptenModuleImageSize, Initialize,
    Finalize, &kShimTable};

const bool gEmscriptenModuleRegistered = (QdScriptRegisterBuiltinModule(&gEmscriptenModule), true);

}  // namespace

bool QdEmscriptenModuleIsRegistered() {
  return gEmscriptenModuleRegistered;
}
