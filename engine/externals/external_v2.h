// The named interface: libraries that export "QdExternalDescribe" exchange variable objects
// that stand for the script's arguments, "it" and the result, and reach the engine through
// the interface table of v2_interface.cpp.
#pragma once

#include "engine/externals/external.h"
#include "engine/externals/include/quaverline/external.h"

// A script variable or value as a library holds it. Counted: the engine's own reference on an
// argument, "it" or result object ends with the call; a library that kept one can still
// release it later, and a container object whose call has ended answers as having no value.
struct QdExternalVariable {
  virtual ~QdExternalVariable();
  virtual bool isTemporary() const { return false; }
  virtual bool isTransient() const { return true; }
  // Borrowed; null when there is none.
  virtual QdValueRef getValueRef() = 0;
  virtual bool setValue(QdValueRef value) = 0;

  uint32_t references = 1;
  char *nativeBuffer = nullptr;  // what the last native fetch wrote, freed when replaced
};

// A temporary holding the empty string, with one reference; null when out of memory.
QdExternalVariable *QdExternalVariableCreateTemporary();
QdExternalVariable *QdExternalVariableCreateTemporary(QdValueRef value);
void QdExternalVariableRetain(QdExternalVariable *variable);
void QdExternalVariableRelease(QdExternalVariable *variable);

// The running call's "it" and the engine's result, as the interface's context queries give
// them; null outside a call.
QdExternalVariable *QdExternalGetItVariable();
QdExternalVariable *QdExternalGetResultVariable();

// The external whose entry point or handler runs; null otherwise.
extern QdExternal *gCurrentExternal;

const QdExternalV2Interface *QdExternalV2GetInterface();
