// What a running external call shares with the callbacks it makes: the execution context of
// the script that called, and the strings handed to a first-interface library that the engine
// frees when the call returns.
#pragma once

#include <vector>

#include "engine/script/script.h"

// The innermost running script's context; null when no script runs.
QdExecContext *QdExternalCurrentContext();

// The strings a callback lends a library for the rest of the handler call in progress.
struct QdExternalScratchList {
  std::vector<char *> strings;  // from QdMemoryAllocate
  ~QdExternalScratchList();
};

// The list of the call in progress; null outside handler calls.
extern QdExternalScratchList *gExternalScratchList;

// Keeps the string in the scratch list and lends it; null (and the string freed) when no call
// is in progress, so a library never holds a string nobody will free.
char *QdExternalScratchKeep(char *string);
