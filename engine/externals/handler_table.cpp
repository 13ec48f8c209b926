// Registration, lookup and listing of a handler table's entries.
#include "engine/externals/handler_table.h"

#include <string.h>

namespace {

// Keeps two vectors in step: the loaded libraries in load order, and entries sorted by the numeric
// value of each name's caseless key. Loading a library makes it report its handlers through
// registerHandler, which inserts entries that point back at the library by index. Messages and
// queries then go through findEntry to reach an entry, and from there the library and its handler
// number. Libraries are only appended until the table is destroyed, so stored indexes stay valid.
uintptr_t KeyOf(QdNameRef name) {
  return reinterpret_cast<uintptr_t>(QdNameGetCaselessSearchKey(name));
}

// Appends the text and a line end unless it is the first.
bool AppendLine(QdStringRef list, bool first, QdStringRef text) {
  return (first || QdStringAppendChar(list, u'\n')) && QdStringAppend(list, text);
}

}  // namespace

QdExternalHandlerTable::~QdExternalHandlerTable() {
  for (QdExternal *external : externals_) QdExternalRelease(external);
}

// Halves the range low..high until the key is found or the range is empty, when low is the
// insertion point. With keys 10, 20, 30 and a search for 25, mid goes 1, then 2, and the result is
// false with position 2.
bool QdExternalHandlerTable::findEntry(QdNameRef name, uint32_t *r_position) const {
  const uintptr_t key = KeyOf(name);
  uint32_t low = 0, high = static_cast<uint32_t>(entries_.size());
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    const uintptr_t at = KeyOf(entries_[mid].name);
    if (key < at) {
      high = mid;
    } else if (key > at) {
      low = mid + 1;
    } else {
      *r_position = mid;
      return true;
    }
  }
  *r_position = low;
  return false;
}

bool QdExternalHandlerTable::hasHandler(QdNameRef name, QdHandlerType type) const {
  uint32_t position = 0;
  if (!findEntry(name, &position)) return false;
  const QdExternalHandlerEntry &entry = entries_[position];
  return static_cast<QdHandlerType>(externals_[entry.external]->getHandlerType(entry.handler)) ==
         type;
}

bool QdExternalHandlerTable::registerHandler(void *context, QdExternalHandlerKind, const char *name,
                                             uint32_t index) {
  auto *table = static_cast<QdExternalHandlerTable *>(context);
  QdAutoRef<QdNameRef> key;
  if (name == nullptr || !QdNameCreateWithNativeChars(name, strlen(name), &key)) {
    QdErrorReset();
    return false;
  }
  uint32_t position = 0;
  // A name already present counts as success and keeps its first entry.
  if (table->findEntry(key, &position)) return true;
  // Both indexes are 16-bit in an entry; a library past that many cannot be reached.
  if (table->externals_.size() > UINT16_MAX || index > UINT16_MAX) return false;
  QdExternalHandlerEntry entry;
  entry.name = std::move(key);
  // The library is not in externals_ yet, so the current size is the index it will get: with two
  // loaded, the third's handlers store 2.
  entry.external = static_cast<uint16_t>(table->externals_.size());
  entry.handler = static_cast<uint16_t>(index);
  table->entries_.insert(table->entries_.begin() + position, std::move(entry));
  return true;
}

bool QdExternalHandlerTable::loadExternal(QdStringRef name) {
  QdExternal *external = QdExternalLoad(name);
  if (external == nullptr) return false;
  // Must run before the push_back, because registerHandler takes the library's index from the size
  // of externals_.
  external->listHandlers(registerHandler, this);
  externals_.push_back(external);
  return true;
}

QdExecStatus QdExternalHandlerTable::handleMessage(QdObject *object, QdHandlerType kind,
                                                   QdNameRef message, QdParameter *parameters) {
  uint32_t position = 0;
  if (!findEntry(message, &position)) return kQdExecStatusNotHandled;
  const QdExternalHandlerEntry &entry = entries_[position];
  return externals_[entry.external]->handle(object, kind, entry.handler, parameters);
}

bool QdExternalHandlerTable::listHandlerNames(QdHandlerType kind, QdStringRef *r_names) const {
  QdAutoRef<QdStringRef> list;
  if (!QdStringCreateMutable(0, &list)) return false;
  bool first = true;
  // Names come out in key order, which is neither alphabetical nor load order.
  for (const QdExternalHandlerEntry &entry : entries_) {
    if (static_cast<QdHandlerType>(externals_[entry.external]->getHandlerType(entry.handler)) !=
        kind)
      continue;
    if (!AppendLine(list, first, QdNameGetString(entry.name))) return false;
    first = false;
  }
  return QdStringCopy(list, r_names);
}

bool QdExternalHandlerTable::listExternalNames(QdStringRef *r_names) const {
  QdAutoRef<QdStringRef> list;
  if (!QdStringCreateMutable(0, &list)) return false;
  bool first = true;
  for (QdExternal *external : externals_) {
    QdAutoRef<QdStringRef> name;
    const char *text = external->getName();
    if (!QdStringCreateWithNativeChars(text, text != nullptr ? strlen(text) : 0, &name) ||
        !AppendLine(list, first, name))
      return false;
    first = false;
  }
  return QdStringCopy(list, r_names);
}
