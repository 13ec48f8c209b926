// The headless defaults of the services the object model asks of the libraries above it.
#include "engine/object/object_services.h"

#include "engine/object/control_services.h"
#include "engine/object/object_base.h"
#include "engine/object/redraw_services.h"
#include "engine/object/theme_services.h"

namespace {

// These base-class instances are what the global service pointers target until a library installs
// its own. They live as long as the program, so a reset can always point back at them.
QdStackServices gHeadlessStack;
QdScriptServices gHeadlessScript;
QdScreenServices gHeadlessScreen;
QdRenderServices gHeadlessRender;
QdPlatformServices gHeadlessPlatform;
QdSystemServices gHeadlessSystem;

}  // namespace

// getEffectiveTool is virtual, so a stack library that overrides only that one still gets its
// answer here; an object outside any stack gets 1, browse.
uint32_t QdStackServices::getObjectTool(QdObject *object) {
  QdObject *stack = object->findStack();
  return stack != nullptr ? getEffectiveTool(stack, object) : 1;
}

QdStackServices *gStackServices = &gHeadlessStack;
QdScriptServices *gScriptServices = &gHeadlessScript;
QdScreenServices *gScreenServices = &gHeadlessScreen;
QdRenderServices *gRenderServices = &gHeadlessRender;
QdPlatformServices *gPlatformServices = &gHeadlessPlatform;
QdSystemServices *gSystemServices = &gHeadlessSystem;

// Only repoints the globals: an installed service is not deleted, so its library still owns it.
void QdObjectServicesReset() {
  gStackServices = &gHeadlessStack;
  gScriptServices = &gHeadlessScript;
  gScreenServices = &gHeadlessScreen;
  gRenderServices = &gHeadlessRender;
  gPlatformServices = &gHeadlessPlatform;
  gSystemServices = &gHeadlessSystem;
  QdThemeServicesReset();
  QdRedrawServicesReset();
  QdControlServicesReset();
}
