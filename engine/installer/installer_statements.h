// The installer's statements reached through "_internal": the payload commands (open, close,
// list, describe, extract, patch) and the system helpers (listTasksWithModule, canDeleteKey,
// canDeleteFile, bounce, bounceCancel, showBalloon). Each evaluates its operands and hands the
// work to the installer command effects, whose texts go into "the result" and "it".
#pragma once

#include "engine/syntax/syntax.h"

// Adds the installer's rows to the tables "_internal" consults.
void QdInstallerRegisterInternalCommands();
