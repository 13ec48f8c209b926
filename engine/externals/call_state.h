// What a running external call shares with the callbacks it makes: the execution context of
// the script that called, and the strings handed to a first-interface library that the engine
// frees when the call returns.
#pragma once

#include <vector>

#include "engine/externals/include/quaverline/external.h"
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

// Parses the text as exactly one chunk expression and resolves the object it names in a copy
// of the calling context (the default stack's when no script runs), with script errors held
// back. kQdExternalErrorNone with the object; kQdExternalErrorMalformedChunk when the text is
// not one chunk expression; kQdExternalErrorNotAnObject when it names no object that exists.
uint32_t QdExternalResolveChunk(QdStringRef text, QdObjectPtr *r_found);
