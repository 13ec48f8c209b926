// After the program's own start-up (the composition root, then the engine's initialisation),
// every service a lower library declares is the implementation of the library that owns the
// work, except the services of libraries this build does not have yet.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/app/app.h"
#include "engine/controls/controls.h"
#include "engine/image/image.h"
#include "engine/object/object.h"
#include "engine/print/print.h"
#include "engine/program/program.h"
#include "engine/properties/properties.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "platform/linux-system/linux_system.h"
#include "vm/canvas/canvas.h"
#include "vm/stdlib/stdlib.h"

namespace {

// A service still at its headless default is an object of the interface class itself.
template <typename Service>
void NoteHeadless(const char *name, Service *service, std::vector<std::string> *r_headless) {
  if (typeid(*service) == typeid(Service)) r_headless->push_back(name);
}

std::vector<std::string> HeadlessServices() {
  std::vector<std::string> headless;
  NoteHeadless("stack", gStackServices, &headless);
  NoteHeadless("script", gScriptServices, &headless);
  NoteHeadless("screen", gScreenServices, &headless);
  NoteHeadless("render", gRenderServices, &headless);
  NoteHeadless("platform", gPlatformServices, &headless);
  NoteHeadless("system", gSystemServices, &headless);
  NoteHeadless("control", gControlServices, &headless);
  NoteHeadless("player", gPlayerServices, &headless);
  NoteHeadless("redraw", gRedrawServices, &headless);
  NoteHeadless("layer", gLayerServices, &headless);
  NoteHeadless("theme", gThemeServices, &headless);
  NoteHeadless("property", gPropertyServices, &headless);
  NoteHeadless("script object", gScriptObjectServices, &headless);
  NoteHeadless("external", gExternalServices, &headless);
  NoteHeadless("field search", gFieldSearchServices, &headless);
  NoteHeadless("field drop", gFieldDropServices, &headless);
  NoteHeadless("stack events", gStackEventServices, &headless);
  NoteHeadless("pattern images", gPatternImages, &headless);
  NoteHeadless("text drawing", gTextDrawing, &headless);
  NoteHeadless("standard library", gStdlibServices, &headless);
  NoteHeadless("stack window", gStackWindowServices, &headless);
  NoteHeadless("player reports", gPlatformPlayerReports, &headless);
  NoteHeadless("visual effect clock", gVisualEffectClock, &headless);
  NoteHeadless("paint colors", gPaintColorServices, &headless);
  NoteHeadless("alternate languages", gAlternateLanguageHost, &headless);
  NoteHeadless("menu items", gMenuItemServices, &headless);
  NoteHeadless("object properties", gObjectPropertyAccess, &headless);
  NoteHeadless("canvas images", gCanvasImageServices, &headless);
  NoteHeadless("canvas paths", gCanvasPathServices, &headless);
  NoteHeadless("image codec settings", gImageCodecSettings, &headless);
  NoteHeadless("canvas fonts", gCanvasFontServices, &headless);
  if (gChunkObjectLookup == nullptr) headless.push_back("chunk objects");
  // The widget host's conversions and script access, which the extension side gives.
  if (gWidgetScriptServices.convertToScriptValue == nullptr ||
      gWidgetScriptServices.disallowScriptAccess == nullptr)
    headless.push_back("widget script");
  // The widget library's table of host operations.
  if (QdWidgetGetHostServices() == nullptr) headless.push_back("widget host");
  // Its popup operations, which the engine's popups fill after the host's own.
  if (QdWidgetGetHostServices() != nullptr && (QdWidgetGetHostServices()->popup_menu == nullptr ||
                                               QdWidgetGetHostServices()->close_popup == nullptr))
    headless.push_back("widget popups");
  // What the widget learns of its control, its stack and native layers.
  if (const QdWidgetHostServices *host = QdWidgetGetHostServices()) {
    const bool filled[] = {host->copy_host_name != nullptr,
                           host->create_host_script_object != nullptr,
                           host->get_host_paint != nullptr,
                           host->get_pixel_scale != nullptr,
                           host->get_font != nullptr,
                           host->is_edit_mode != nullptr,
                           host->get_live_mouse_position != nullptr,
                           host->get_live_click_position != nullptr,
                           host->get_native_layer != nullptr,
                           host->get_native_layer_can_render != nullptr,
                           host->set_native_layer_can_render != nullptr,
                           host->get_stack_native_view != nullptr,
                           host->get_stack_native_display != nullptr,
                           host->is_native_layer_view != nullptr};
    for (bool entry : filled)
      if (!entry) {
        headless.push_back("widget host entries");
        break;
      }
  }
  if (gChunkObjectTextPutter == nullptr) headless.push_back("chunk object text");
  // The fields the click and selection functions name, which the fields library gives.
  if (gChunkFieldFinder == nullptr || gChunkFieldRangeFinder == nullptr)
    headless.push_back("chunk fields");
  // The scroll bars fields and groups embed, which the controls give.
  if (QdEmbeddedScrollbarsGet() == nullptr || QdFieldGetScrollbarServices() == nullptr)
    headless.push_back("embedded scrollbars");
  // The system services' host: the engine's own once it has started.
  if (gSystemHost == QdSystemHostGetDefault() || gSystemHost == QdScriptSystemHostGet())
    headless.push_back("system host");
  return headless;
}

TEST(ProgramServicesTest, OnlyServicesOfLibrariesNotBuiltYetStayHeadless) {
  ASSERT_TRUE(QdSInitialize());
  QdEngineInstallLibraries();
  // The program's project is its capsule; this test program has none, so start-up loads none.
  QdModeSetProjectLoader([] { return true; });
  QdStringRef program = nullptr;
  ASSERT_TRUE(QdStringCreateWithCString("/opt/quaverline", &program));
  const QdStringRef arguments[] = {program, nullptr};
  const QdStringRef environment[] = {nullptr};
  ASSERT_TRUE(QdEngineInitialize(1, arguments, environment));
  EXPECT_EQ(HeadlessServices(), (std::vector<std::string>{
                                    // Objects' theme colours and fonts, which only the
                                    // desktop's style gives.
                                    "theme",
                                }));
  // Messages no script handled go on to the handlers of script-loaded extensions.
  EXPECT_NE(gDispatchLastStop, nullptr);
  // The system printer is made when printing first needs it, never at start-up.
  EXPECT_NE(gSystemPrinterCreate, nullptr);
  EXPECT_EQ(gSystemPrinter, nullptr);
  ASSERT_NE(QdPrinterGetCurrent(), nullptr);
  EXPECT_EQ(gPrinter, gSystemPrinter);
  QdEngineFinalize();
  QdModeSetProjectLoader(nullptr);
  QdValueRelease(program);
  QdSFinalize();
}

}  // namespace
