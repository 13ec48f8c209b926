// The builtin descriptor of the "com.zortavel.canvas" module: the image the build assembles from
// canvas_module.qdasm, started and stopped by the library's initialiser and finaliser. The module
// has no shims: its types and handlers bind to the program's exported functions by name.
#include "vm/canvas/canvas_library.h"
#include "vm/canvas/canvas_values.h"
#include "vm/machine/machine.h"

extern "C" const uint8_t kQdCanvasModuleImage[];
extern "C" const size_t kQdCanvasModuleImageSize;

namespace {

QdScriptBuiltinModule gCanvasModule = {nullptr,
                                       nullptr,
                                       kQdCanvasModuleImage,
                                       kQdCanvasModuleImageSize,
                                       QdCanvasModuleInitialize,
                                       QdCanvasModuleFinalize,
                                       nullptr};

// Registered before the program's entry, so the machine finds the module when it is first needed.
const bool gCanvasModuleRegistered = (QdScriptRegisterBuiltinModule(&gCanvasModule), true);

}  // namespace

bool QdCanvasModuleIsRegistered() {
  return gCanvasModuleRegistered;
}

bool QdCanvasModuleEnsureStarted() {
  QdScriptModule *module = QdScriptGetBuiltinModule(&gCanvasModule);
  return module != nullptr && QdScriptIsModuleUsable(module);
}
