// The composition root: every library above the engine's life installs what it gives the
// libraries below it, in the order their start-ups need.
#include "engine/program/program.h"

#include "engine/app/app.h"
#include "engine/commands/commands.h"
#include "engine/controls/controls.h"
#include "engine/exec/exec.h"
#include "engine/extensions/extensions.h"
#include "engine/externals/externals.h"
#include "engine/installer/installer.h"
#include "engine/net/net.h"
#include "engine/properties/properties.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"
#include "engine/syntax/syntax.h"

void QdEngineInstallLibraries() {
  QdSyntaxInitialize();
  QdInstallerRegisterInternalCommands();
  QdExecInitialize();
  QdStdlibServicesInstall();
  QdObjectPropertiesInitialize();
  QdExecGlobalPropertiesInitialize();
  QdExecPrintingInstallProperties();
  QdExecEnginePropertyRowsInstall();
  QdExecInterfaceScreenPropertyRowsInstall();
  QdExecNetworkPropertiesInstall();
  QdExecTextFontPropertyRowsInstall();
  QdExecPasteboardDataInstall();
  QdExecPropertyTypesInstall();
  QdColorParserInstall();
  QdPropertyExpressionInitialize();
  QdStackLibraryInitialize();
  QdRenderLibraryInitialize();
  QdControlsLibraryInitialize();
  QdExternalsInitialize();
  // Extensions scripts load, and the last stop of the message path that reaches them.
  if (!QdExtensionInitialize()) QdErrorReset();
  QdEngineScriptObjectServicesInstall();
  QdNetInitialize();
  QdUrlInstallChunkHooks();
  // This is the installer build: its project comes from the program's own capsule.
  QdModeSetProjectLoader(QdInstallerLoadProject);
}
