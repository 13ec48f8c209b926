// The handler-provider registry: outside providers that may answer handler calls no script
// handles. The engine only asks it; nothing in the engine registers a provider.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "foundation/foundation.h"

class QdExecContext;
class QdHandler;

// The operations of a kind-0 provider.
struct QdHandlerProviderTable {
  // True when the provider has a handler of that name.
  bool (*has_handler)(QdNameRef name);
  // True when the provider ran the handler; the status it ended with goes to r_status.
  bool (*run_handler)(QdExecContext *context, QdHandler *handler, QdExecStatus *r_status);
};

// Newest first. False when memory runs out.
bool QdHandlerProviderAdd(int32_t kind, const QdHandlerProviderTable *table);
// Removes the newest entry of that kind and table, and only that one.
void QdHandlerProviderRemove(int32_t kind, const QdHandlerProviderTable *table);
// Calls `visit` with each table of the kind, newest first, until one call returns true.
bool QdHandlerProviderVisit(int32_t kind,
                            bool (*visit)(const QdHandlerProviderTable *table, void *user_data),
                            void *user_data);
bool QdHandlerProvidersKnowHandler(QdNameRef name);
// Offers a call no script handled; the first provider that runs it decides the status, else
// the status is not handled.
bool QdHandlerProvidersCallHandler(QdExecContext *context, QdHandler *handler,
                                   QdExecStatus *r_status);
