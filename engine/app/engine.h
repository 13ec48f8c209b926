// Engine start-up, the main loop's step and shutdown: from the command line and the
// environment to a running engine, and back to an exit code.
#pragma once

#include <stdint.h>

#include "engine/exec/exec.h"
#include "foundation/foundation.h"

struct QdFiber;

// Start-up state (argument 0 is the program's path).
extern QdStringRef gEnginePath;
extern QdStringRef gEngineFolder;
extern QdLocaleRef gEnglishLocale;
extern QdArrayRef gEnvironment;  // by case-sensitive name; the first occurrence wins
extern QdStringRef gCommandName;
extern QdArrayRef gCommandArguments;         // arguments 1.. by index
extern QdProperListRef gArgumentStackNames;  // every argument given to QdEngineAddArgument
extern QdStringRef gFileType, gStackFileType, gSerialControlString;

// Runs on the start-up fiber; false when start-up failed. `environment` ends with null.
bool QdEngineInitialize(int count, const QdStringRef *arguments, const QdStringRef *environment);
bool QdEngineOpenGlobals(int count, const QdStringRef *arguments, const QdStringRef *environment);
// Makes the next "$N" global and keeps the argument for opening as a stack.
bool QdEngineAddArgument(QdStringRef argument);
bool QdEngineLoadEnvironment(const QdStringRef *environment);
// Releases gEnvironment and the globals of it not made yet.
void QdEngineReleaseEnvironment();
bool QdEngineStoreEnvironmentVariable(QdArrayRef array, QdStringRef name, QdStringRef value,
                                      bool make_global);
// One turn of the main loop; false when this step shut the engine down.
bool QdEngineLoopStep();
// Tears the engine down; returns the exit code.
int32_t QdEngineFinalize();

// The program entry on top of a started foundation and system layer: runs the engine on
// fibers until it quits and returns the exit code. A start-up failure ends the process with
// exit code -1 after one line on the standard error stream.
int QdEngineRun(int argc, const char *const *argv, const char *const *envp);

// Makes the fiber the main loop runs on, with the wanted stack size when it can be had and
// 1 MB less each time it cannot; null when none can be made. `create` makes a fiber.
typedef QdFiber *(*QdFiberCreateFunction)(size_t reserve, void (*entry)(void *), void *argument);
QdFiber *QdEngineCreateLoopFiber(QdFiberCreateFunction create);
