// The native side of the "com.zortavel.extensions.libnavkit" module, whose image the build
// assembles from browser_module.qdasm: its start-up switches the browser library on and gives
// it the engine's run-loop wait and break-wait, its finalisation switches it off, and two shims
// pass the rectangle of the calls that take one by reference.
#include "browser/core/core.h"
#include "engine/extensions/engine_library.h"
#include "vm/stdlib/stdlib.h"

extern "C" const uint8_t kQdBrowserModuleImage[];
extern "C" const size_t kQdBrowserModuleImageSize;

namespace {

bool GetRect(QdBrowserRef browser, QdBrowserRect *r_rect) {
  return r_rect != nullptr && QdBrowserGetRect(browser, *r_rect);
}

bool SetRect(QdBrowserRef browser, const QdBrowserRect *rect) {
  return rect != nullptr && QdBrowserSetRect(browser, *rect);
}

const QdScriptShim kShims[] = {QdStdlibShim<GetRect>, QdStdlibShim<SetRect>};
const QdScriptShimTable kShimTable = {kShims, sizeof kShims / sizeof kShims[0]};

bool Initialize() {
  QdBrowserLibrarySetWaitFunction(QdEngineRunloopWait);
  QdBrowserLibrarySetBreakWaitFunction(QdEngineRunloopBreakWait);
  return QdBrowserLibraryInitialize();
}

void Finalize() {
  QdBrowserLibraryFinalize();
  QdBrowserLibrarySetWaitFunction(nullptr);
  QdBrowserLibrarySetBreakWaitFunction(nullptr);
}

QdScriptBuiltinModule gBrowserModule = {
    nullptr,  nullptr,    kQdBrowserModuleImage, kQdBrowserModuleImageSize, Initialize,
    Finalize, &kShimTable};

const bool gBrowserModuleRegistered = (QdScriptRegisterBuiltinModule(&gBrowserModule), true);

}  // namespace

bool QdBrowserModuleIsRegistered() {
  return gBrowserModuleRegistered;
}
