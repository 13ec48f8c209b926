// The calling context and the scratch strings of a running external call.
#include "engine/externals/call_state.h"

QdExternalScratchList *gExternalScratchList = nullptr;

QdExecContext *QdExternalCurrentContext() {
  return gDebugContextCount > 0 ? gDebugContexts[gDebugContextCount - 1] : nullptr;
}

QdExternalScratchList::~QdExternalScratchList() {
  for (char *string : strings) QdMemoryDeallocate(string);
}

char *QdExternalScratchKeep(char *string) {
  if (string == nullptr) return nullptr;
  if (gExternalScratchList == nullptr) {
    QdMemoryDeallocate(string);
    return nullptr;
  }
  gExternalScratchList->strings.push_back(string);
  return string;
}
