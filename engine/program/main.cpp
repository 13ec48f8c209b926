// The engine program: starts the foundation, its system layer and the extension-language
// machine, runs the engine until it quits, and returns the engine's exit code (-1 when a
// library fails to start).
#include <stdio.h>
#include <unistd.h>

#include "engine/app/engine.h"
#include "engine/app/mode.h"
#include "engine/installer/project_capsule.h"
#include "engine/installer/project_stacks.h"
#include "engine/exec/exec.h"
#include "engine/exec/exec_network.h"
#include "engine/exec/global_property_workers.h"
#include "engine/net/net.h"
#include "engine/properties/local_url.h"
#include "engine/properties/properties.h"
#include "engine/properties/property_expression.h"
#include "engine/stack/record_class.h"
#include "engine/installer/installer_statements.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"
#include "platform/linux-system/elevated_helper.h"
#include "vm/vm.h"

int main(int argc, char **argv) {
  // A copy started as another's privileged helper is refused: there is no such helper here.
  if (argc == 2 && QdOsIsElevatedHelperSwitch(argv[1])) {
    fputs("quaverline: the elevated helper is not supported on this system\n", stderr);
    return 1;
  }
  if (!QdInitialize()) return -1;
  if (!QdSInitialize()) {
    QdFinalize();
    return -1;
  }
  // The extension-language machine reads and makes usable its builtin modules.
  if (!QdScriptInitialize()) {
    QdSFinalize();
    QdFinalize();
    return -1;
  }
  // The libraries above the engine's life install their classes, routines and services.
  QdSyntaxInitialize();
  QdInstallerRegisterInternalCommands();
  QdExecInitialize();
  QdObjectPropertiesInitialize();
  QdExecGlobalPropertiesInitialize();
  QdExecEnginePropertyRowsInstall();
  QdExecNetworkPropertiesInstall();
  QdExecPropertyTypesInstall();
  QdPropertyExpressionInitialize();
  QdStackLibraryInitialize();
  QdNetInitialize();
  QdUrlInstallChunkHooks();
  // This program is the installer build: its project comes from its own capsule.
  QdModeSetProjectLoader(QdInstallerLoadProject);
  QdProjectSetServices(&kQdProjectStackServices);
  const int exit_code = QdEngineRun(argc, argv, environ);
  QdNetFinalize();
  QdExecFinalize();
  QdScriptFinalize();
  QdSFinalize();
  QdFinalize();
  return exit_code;
}
