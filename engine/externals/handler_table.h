// The handler table of a stack (or of the dispatcher): the externals it loaded, in load order,
// and one entry per handler name, sorted by the names' caseless search keys so that a message
// finds its handler by binary search. The first registration of a name wins, whether from an
// earlier library or an earlier row of the same one.
#pragma once

#include <vector>

#include "engine/externals/external.h"
#include "engine/stack/stack.h"

struct QdExternalHandlerEntry {
  QdAutoRef<QdNameRef> name;
  uint16_t external = 0;
  uint16_t handler = 0;
};

class QdExternalHandlerTable final : public QdExternalList {
 public:
  QdExternalHandlerTable() = default;
  ~QdExternalHandlerTable() override;

  // Loads one library into the table; false when it does not load.
  bool loadExternal(QdStringRef name);
  bool isEmpty() const { return entries_.empty(); }
  // True with the entry's position, or false with where it would be inserted.
  bool findEntry(QdNameRef name, uint32_t *r_position) const;
  bool hasHandler(QdNameRef name, QdHandlerType type) const;
  // The registration callback handed to QdExternal::listHandlers.
  static bool registerHandler(void *table, QdExternalHandlerKind kind, const char *name,
                              uint32_t index);

  void load(QdStringRef name) override { loadExternal(name); }
  bool hasHandlers() const override { return !isEmpty(); }
  QdExecStatus handleMessage(QdObject *object, QdHandlerType kind, QdNameRef message,
                             QdParameter *parameters) override;
  bool listHandlerNames(QdHandlerType kind, QdStringRef *r_names) const override;
  bool listExternalNames(QdStringRef *r_names) const override;

 private:
  std::vector<QdExternal *> externals_;  // one reference each
  std::vector<QdExternalHandlerEntry> entries_;
};
