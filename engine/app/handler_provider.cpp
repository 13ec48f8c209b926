// The handler-provider registry, a list newest first.
#include "engine/app/handler_provider.h"

#include <new>

namespace {

// The entry only borrows its table: removal deletes the entry alone, so the table must outlive its
// registration.
struct QdHandlerProvider {
  QdHandlerProvider *next;
  int32_t kind;
  const QdHandlerProviderTable *table;
};

QdHandlerProvider *gHandlerProviders = nullptr;

// Carries a call's three arguments through the visitor's single `void *`, as a captureless lambda
// cannot hold them.
struct CallRequest {
  QdExecContext *context;
  QdHandler *handler;
  QdExecStatus *status;
};

}  // namespace

bool QdHandlerProviderAdd(int32_t kind, const QdHandlerProviderTable *table) {
  // The old head becomes `next`, which gives the newest-first order. Duplicates are not checked: a
  // pair added twice gets two entries and needs two removals.
  auto *entry = new (std::nothrow) QdHandlerProvider{gHandlerProviders, kind, table};
  if (entry == nullptr) return false;
  gHandlerProviders = entry;
  return true;
}

void QdHandlerProviderRemove(int32_t kind, const QdHandlerProviderTable *table) {
  // `link` addresses the pointer that leads to the entry, the head or a predecessor's `next`, so
  // removing the head needs no special case.
  for (QdHandlerProvider **link = &gHandlerProviders; *link != nullptr; link = &(*link)->next) {
    QdHandlerProvider *entry = *link;
    if (entry->kind == kind && entry->table == table) {
      *link = entry->next;
      delete entry;
      return;
    }
  }
}

bool QdHandlerProviderVisit(int32_t kind,
                            bool (*visit)(const QdHandlerProviderTable *table, void *user_data),
                            void *user_data) {
  // `entry->next` is read after a visit returns false, so such a visit must not remove its own
  // entry.
  for (QdHandlerProvider *entry = gHandlerProviders; entry != nullptr; entry = entry->next)
    if (entry->kind == kind && visit(entry->table, user_data)) return true;
  return false;
}

bool QdHandlerProvidersKnowHandler(QdNameRef name) {
  return QdHandlerProviderVisit(
      0,
      [](const QdHandlerProviderTable *table, void *name) {
        return table->has_handler(static_cast<QdNameRef>(name));
      },
      name);
}

bool QdHandlerProvidersCallHandler(QdExecContext *context, QdHandler *handler,
                                   QdExecStatus *r_status) {
  CallRequest request = {context, handler, r_status};
  // If every provider declines, whatever one of them left in the status is overwritten below.
  if (QdHandlerProviderVisit(
          0,
          [](const QdHandlerProviderTable *table, void *user_data) {
            auto *call = static_cast<CallRequest *>(user_data);
            return table->run_handler(call->context, call->handler, call->status);
          },
          &request))
    return true;
  *r_status = kQdExecStatusNotHandled;
  return false;
}
