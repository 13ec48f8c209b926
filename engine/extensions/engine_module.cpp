// The "com.zortavel.engine" module's shims (the module's type and foreign handlers bind to them
// by number, through the standard library's argument-unpacking shim) and the builtin descriptor
// that registers the image the build assembles from engine_module.qdasm.
#include "engine/extensions/engine_library.h"
#include "vm/machine/machine.h"
#include "vm/stdlib/stdlib.h"

extern "C" const uint8_t kQdEngineModuleImage[];
extern "C" const size_t kQdEngineModuleImageSize;

namespace {

void ScriptObjectTypeShim(void *result, void **) {
  *static_cast<QdTypeInfoRef *>(result) = QdEngineScriptObjectTypeInfo();
}

const QdScriptShim kShims[] = {
    ScriptObjectTypeShim,
    QdStdlibShim<QdEngineExecResolveScriptObject>,
    QdStdlibShim<QdEngineEvalScriptObjectExists>,
    QdStdlibShim<QdEngineEvalScriptObjectDoesNotExist>,
    QdStdlibShim<QdEngineExecSendToScriptObject>,
    QdStdlibShim<QdEngineExecSendToScriptObjectWithArguments>,
    QdStdlibShim<QdEngineExecPostToScriptObject>,
    QdStdlibShim<QdEngineExecPostToScriptObjectWithArguments>,
    QdStdlibShim<QdEngineExecSend>,
    QdStdlibShim<QdEngineExecSendWithArguments>,
    QdStdlibShim<QdEngineExecPost>,
    QdStdlibShim<QdEngineExecPostWithArguments>,
    QdStdlibShim<QdEngineEvalCaller>,
    QdStdlibShim<QdEngineEvalMessageWasHandled>,
    QdStdlibShim<QdEngineEvalMessageWasNotHandled>,
    QdStdlibShim<QdEngineExecExecuteScript>,
    QdStdlibShim<QdEngineExecExecuteScriptWithArguments>,
    QdStdlibShim<QdEngineExecExecuteScriptInScriptObject>,
    QdStdlibShim<QdEngineExecExecuteScriptInScriptObjectWithArguments>,
    QdStdlibShim<QdEngineExecLog>,
    QdStdlibShim<QdEngineExecLogWithValues>,
    QdStdlibShim<QdEngineAddRunloopAction>,
    QdStdlibShim<QdEngineRemoveRunloopAction>,
    QdStdlibShim<QdEngineRunloopWait>,
    QdStdlibShim<QdEngineRunloopBreakWait>,
    QdStdlibShim<QdEngineEvalTheColumnDelimiter>,
    QdStdlibShim<QdEngineEvalTheRowDelimiter>,
    QdStdlibShim<QdEngineEvalTheLineDelimiter>,
    QdStdlibShim<QdEngineEvalTheItemDelimiter>,
    QdStdlibShim<QdEngineEvalMyResourcesFolder>,
    QdStdlibShim<QdEngineExecGetPropertyOfScriptObject>,
    QdStdlibShim<QdEngineExecSetPropertyOfScriptObject>,
    QdStdlibShim<QdEngineEvalOwnerOfScriptObject>,
    QdStdlibShim<QdEngineEvalChildrenOfScriptObject>,
    QdStdlibShim<QdEngineEvalKeyIsDown>,
    QdStdlibShim<QdEngineExecResolveFilePath>,
    QdStdlibShim<QdEngineExecResolveFilePathRelativeToObject>,
};

const QdScriptShimTable kShimTable = {kShims, sizeof kShims / sizeof kShims[0]};

bool Initialize() {
  return QdEngineModuleInitialize();
}

QdScriptBuiltinModule gEngineModule = {nullptr,
                                       nullptr,
                                       kQdEngineModuleImage,
                                       kQdEngineModuleImageSize,
                                       Initialize,
                                       QdEngineModuleFinalize,
                                       &kShimTable};

// Registered before the program's entry, so the machine finds the module when it is first needed.
const bool gEngineModuleRegistered = (QdScriptRegisterBuiltinModule(&gEngineModule), true);

}  // namespace

bool QdEngineModuleIsRegistered() {
  return gEngineModuleRegistered;
}
