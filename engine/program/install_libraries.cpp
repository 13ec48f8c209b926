// The composition root: every library above the engine's life installs what it gives the
// libraries below it, in the order their start-ups need.
#include "engine/program/program.h"

#include "browser/core/core.h"
#include "engine/app/app.h"
#include "engine/commands/commands.h"
#include "engine/controls/controls.h"
#include "engine/exec/exec.h"
#include "engine/extensions/extensions.h"
#include "engine/externals/externals.h"
#include "engine/image/image.h"
#include "engine/installer/installer.h"
#include "engine/net/net.h"
#include "engine/properties/properties.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"
#include "engine/syntax/syntax.h"
#include "engine/text/text.h"
#include "vm/canvas/canvas.h"
#include "vm/widget/widget.h"

namespace {

// The codecs read the display gamma, the JPEG quality and the paint compression from the
// settings the commands keep.
class CommandImageCodecSettings : public QdImageCodecSettings {
 public:
  double getScreenGamma() override { return gScreenGamma; }
  uint32_t getJpegQuality() override { return gJpegQuality; }
  uint32_t getPaintCompression() override { return gPaintCompression; }
};

// The paint tools take their built-in shapes from the project's stacks, once they are loaded.
bool LoadProjectWithPaintTools() {
  const bool loaded = QdInstallerLoadProject();
  QdPaintToolsInitialize();
  return loaded;
}

}  // namespace

void QdEngineInstallLibraries() {
  QdScriptSystemServicesInstall();
  QdSyntaxInitialize();
  QdInstallerRegisterInternalCommands();
  QdExecInitialize();
  QdStdlibServicesInstall();
  QdCanvasLibraryInitialize();
  QdExtensionInstallCanvasPaths();
  QdExtensionInstallCanvasFonts();
  QdWidgetLibraryInitialize();
  QdObjectPropertiesInitialize();
  QdExecGlobalPropertiesInitialize();
  QdExecPrintingInstallProperties();
  QdExecEnginePropertyRowsInstall();
  QdExecInterfaceScreenPropertyRowsInstall();
  QdExecNetworkPropertiesInstall();
  QdExecTextFontPropertyRowsInstall();
  QdExecPasteboardDataInstall();
  QdExecPropertyTypesInstall();
  QdPropertyExpressionInitialize();
  QdStackLibraryInitialize();
  QdRenderLibraryInitialize();
  QdImageLibraryInitialize();
  static CommandImageCodecSettings image_codec_settings;
  gImageCodecSettings = &image_codec_settings;
  QdTextLibraryInitialize();
  QdControlsLibraryInitialize();
  QdWidgetInstallPopupOperations();
  QdExecTextChunksInstall();
  gGraphicSlices = &gSlices;
  QdBrowserCoreLibraryInitialize();
  QdExternalsInitialize();
  // Extensions scripts load, and the last stop of the message path that reaches them.
  if (!QdExtensionInitialize()) QdErrorReset();
  QdEngineScriptObjectServicesInstall();
  QdExtensionInstallWidgetServices();
  QdNetInitialize();
  QdUrlInstallChunkHooks();
  // This is the installer build: its project comes from the program's own capsule, and a
  // packaged installer's platform modules from its own sections.
  QdModeSetProjectLoader(LoadProjectWithPaintTools);
  QdPlatformModuleSetFinder(QdInstallerFindCarriedModule);
}
