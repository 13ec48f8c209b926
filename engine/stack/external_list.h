// What stacks need of the externals interface: a list of external libraries loaded by name,
// whose handlers join the stack's message path. The externals subsystem installs its own
// services; until then no external library loads, as in an engine built without externals.
#pragma once

#include "engine/object/object.h"

class QdExternalList {
 public:
  virtual ~QdExternalList() = default;
  // Loads the library a line of the externals property names; one that fails is skipped.
  virtual void load(QdStringRef name) = 0;
  virtual bool hasHandlers() const = 0;
  // NotHandled when no library of the list has a handler of that name and kind.
  virtual QdExecStatus handleMessage(QdObject *object, QdHandlerType kind, QdNameRef message,
                                     QdParameter *parameters) = 0;
  // The names of the commands or functions, one per line, in the list's order.
  virtual bool listHandlerNames(QdHandlerType kind, QdStringRef *r_names) const = 0;
  // The names the libraries give themselves, one per line, in load order.
  virtual bool listExternalNames(QdStringRef *r_names) const = 0;
};

class QdExternalServices {
 public:
  virtual ~QdExternalServices() = default;
  // A new empty list, or null when externals cannot be loaded at all.
  virtual QdExternalList *createList() { return nullptr; }
};

// Never null.
extern QdExternalServices *gExternalServices;
