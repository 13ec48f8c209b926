// The running processes and the files they have mapped, read from /proc: what the installer's
// "listTasksWithModule" needs to tell which programs hold a library or program it will replace.
#pragma once

#include <string>

#include "foundation/foundation.h"

// Calls back with each process that can be read: its id and its program's path. Stops (and
// returns false) when the callback returns false.
typedef bool (*QdProcessCallback)(void *context, int pid, const std::string &program);
bool QdProcessEnumerate(QdProcessCallback callback, void *context);

// Calls back once with each file the process has mapped (its program first), in the order of
// its memory map, until the callback returns false.
typedef bool (*QdProcessModuleCallback)(void *context, const std::string &path);
bool QdProcessEnumerateModules(int pid, QdProcessModuleCallback callback, void *context);

// "listTasksWithModule m": one line "program,description" per process that has the file
// `module` (compared ignoring case and form) mapped. Programs carry no version resources here,
// so the description is empty.
bool QdInstallerListTasksWithModule(QdStringRef module, QdStringRef *r_result);
