// The builtin descriptor of the "com.zortavel.widget" module: the image the build assembles from
// widget_module.qdasm, started and stopped by the library's initialiser and finaliser. Its type
// and handlers bind to the program's exported functions by name.
#include "vm/widget/widget_library.h"
#include "vm/machine/machine.h"

extern "C" const uint8_t kQdWidgetModuleImage[];
extern "C" const size_t kQdWidgetModuleImageSize;

namespace {

QdScriptBuiltinModule gWidgetModule = {nullptr,
                                       nullptr,
                                       kQdWidgetModuleImage,
                                       kQdWidgetModuleImageSize,
                                       QdWidgetModuleInitialize,
                                       QdWidgetModuleFinalize,
                                       nullptr};

// Registered before the program's entry, so the machine finds the module when it is first needed.
const bool gWidgetModuleRegistered = (QdScriptRegisterBuiltinModule(&gWidgetModule), true);

}  // namespace

bool QdWidgetModuleIsRegistered() {
  return gWidgetModuleRegistered;
}

bool QdWidgetModuleEnsureStarted() {
  QdScriptModule *module = QdScriptGetBuiltinModule(&gWidgetModule);
  return module != nullptr && QdScriptIsModuleUsable(module);
}
