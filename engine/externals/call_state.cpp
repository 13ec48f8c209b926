// The calling context and the scratch strings of a running external call, and the objects
// its callbacks name by chunk expressions.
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

uint32_t QdExternalResolveChunk(QdStringRef text, QdObjectPtr *r_found) {
  QdExecContext *caller = QdExternalCurrentContext();
  QdExecContext ctx = caller != nullptr ? QdExecContext(*caller)
                                        : QdExecContext(gDefaultStack.get(), nullptr, nullptr);
  ++gErrorLock;
  QdScriptPoint point;
  point.initFromString(text);
  QdChunk parsed(false);
  QdTokenClass token;
  bool parses = point.next(token) == kQdParseStatusNormal &&
                (point.backup(), parsed.parse(point, false) == kQdParseStatusNormal);
  if (parses) {
    QdParseStatus rest = point.next(token);
    parses = rest == kQdParseStatusEndOfFile || rest == kQdParseStatusEndOfLine;
  }
  QdObjectPtr found;
  bool resolved =
      parses && parsed.namesObject() && parsed.getObject(ctx, found) && found.object != nullptr;
  --gErrorLock;
  if (!parses) return kQdExternalErrorMalformedChunk;
  if (!resolved) return kQdExternalErrorNotAnObject;
  *r_found = found;
  return kQdExternalErrorNone;
}
