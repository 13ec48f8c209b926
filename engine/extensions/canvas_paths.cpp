// The canvas library's path questions answered by the engine: relative image paths are taken
// from the default stack's file folder, then the process's current folder, and resource files
// from the folder recorded for the extension module that is running.
#include "engine/extensions/canvas_paths.h"

#include "engine/extensions/extension_loading.h"
#include "engine/object/object.h"
#include "engine/stack/stack.h"
#include "platform/linux-system/linux_system.h"
#include "vm/canvas/canvas.h"
#include "vm/machine/machine.h"

namespace {

class EngineCanvasPaths : public QdCanvasPathServices {
 public:
  bool hasDefaultStack() override { return DefaultStack() != nullptr; }
  bool resolveAgainstDefaultStack(QdStringRef path, QdStringRef *r_path) override {
    QdStack *stack = DefaultStack();
    return stack != nullptr && stack->resolveRelativePath(path, r_path);
  }
  bool isAbsolute(QdStringRef path) override { return QdPathIsAbsolute(path); }
  bool fileExists(QdStringRef path) override { return QdOsFileExists(path, 1); }
  bool resolveInCurrentFolder(QdStringRef path, QdStringRef *r_path) override {
    return QdOsResolvePath(path, r_path);
  }
  bool copyResourcesFolder(QdStringRef *r_folder) override {
    QdScriptModule *module = QdScriptGetCurrentModule();
    return module != nullptr && QdExtensionCopyResourcePath(module, r_folder);
  }

 private:
  // There are no widgets yet to host a running one, so the engine's default stack serves;
  // a stack that has died is no stack.
  static QdStack *DefaultStack() {
    QdObject *object = gDefaultStack.get();
    return object != nullptr ? object->asStack() : nullptr;
  }
};

}  // namespace

void QdExtensionInstallCanvasPaths() {
  static EngineCanvasPaths paths;
  gCanvasPathServices = &paths;
}
