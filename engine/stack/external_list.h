// What stacks need of the externals interface: a list of external libraries loaded by path,
// whose handlers join the stack's message path. The externals subsystem installs its own
// services; until then no external library loads, as in an engine built without externals.
#pragma once

#include "engine/object/object.h"

class QdExternalList {
 public:
  virtual ~QdExternalList() = default;
  // Loads the library at the absolute path into the list; one that fails is skipped.
  virtual void load(QdStringRef path) = 0;
  virtual bool hasHandlers() const = 0;
  // NotHandled when no library of the list has a handler of that name.
  virtual QdExecStatus handleMessage(QdNameRef message, QdParameter *parameters) = 0;
};

class QdExternalServices {
 public:
  virtual ~QdExternalServices() = default;
  // A new empty list, or null when externals cannot be loaded at all.
  virtual QdExternalList *createList() { return nullptr; }
};

// Never null.
extern QdExternalServices *gExternalServices;
