// The behaviour registry: a hash table of records keyed by {button id, stack name} that grows
// and shrinks with its records, each record listing the uses of the objects that name it.
#include "engine/stack/parent_script.h"

#include <vector>

#include "engine/script/script.h"
#include "engine/stack/stack_object.h"

namespace {

// Lets many objects share one behaviour through a record found by button id and stack name. Each
// object holds a use, which is listed in the record and carries that object's own copies of the
// behaviour's script locals, made at first access. When the behaviour has a behaviour itself,
// further uses are chained behind the first, each listed in its own record. bind attaches a record
// to the actual object and unbind detaches it, while the record itself lives until its last use is
// removed.
constexpr uint32_t kMinimumSize = 1024;

struct Registry {
  std::vector<QdParentScript *> buckets;
  uint32_t count = 0;
};

Registry &Table() {
  static Registry table;
  return table;
}

QdObject *StackOf(QdObject *object) {
  while (object != nullptr && object->getChunkType() != kQdChunkTypeStack)
    object = object->getOwner();
  return object;
}

// A copy of script local `index` of the list: its name, and its declared value when it has one.
QdVariable *NewLocal(QdHandlerList *list, uint16_t index) {
  QdVariable *local = new QdVariable(list->getScriptLocalName(index));
  if (QdValueRef initial = list->getScriptLocalInitialValue(index)) local->setValue(initial);
  return local;
}

}  // namespace

// The table operations that the records and uses share.
class QdParentScriptRegistry {
 public:
  static QdParentScript *find(uint32_t hash, uint32_t id, QdNameRef name) {
    Registry &table = Table();
    // The buckets exist only after the first insert; with none, the mask below would wrap round.
    if (table.buckets.empty()) return nullptr;
    for (QdParentScript *r = table.buckets[hash & (table.buckets.size() - 1)]; r != nullptr;
         r = r->next_)
      if (r->hash_ == hash && r->id_ == id && QdNameIsEqualToCaseless(r->stackName_, name))
        return r;
    return nullptr;
  }
  static void insert(QdParentScript *record) {
    Registry &table = Table();
    if (table.buckets.empty()) table.buckets.assign(kMinimumSize, nullptr);
    // The 1025th record doubles 1024 buckets to 2048. This must come before the head reference is
    // taken, since resizing replaces the bucket array.
    if (table.count == table.buckets.size()) resize(uint32_t(table.buckets.size() * 2));
    QdParentScript *&head = table.buckets[record->hash_ & (table.buckets.size() - 1)];
    record->next_ = head;
    head = record;
    ++table.count;
  }
  static void remove(QdParentScript *record) {
    Registry &table = Table();
    // The record must be in the table, as the walk has no end test. Following links rather than
    // records lets a bucket's head and its later records be unlinked alike.
    QdParentScript **link = &table.buckets[record->hash_ & (table.buckets.size() - 1)];
    while (*link != record) link = &(*link)->next_;
    *link = record->next_;
    --table.count;
    uint32_t size = uint32_t(table.buckets.size());
    // By integer division 2048 buckets halve at 639 records (10224 / 2048 is 4) but not at 640
    // (5). The distance from the growth point keeps a few inserts and removals from resizing back
    // and forth.
    if (size > kMinimumSize && (uint64_t(table.count) * 16) / size <= 4) resize(size / 2);
  }
  static void resize(uint32_t size) {
    Registry &table = Table();
    // The size must be a power of two, because buckets are picked by masking with size - 1.
    // Records are relinked by their stored hash, not copied, so pointers to them stay good.
    std::vector<QdParentScript *> old = std::move(table.buckets);
    table.buckets.assign(size, nullptr);
    for (QdParentScript *head : old) {
      while (head != nullptr) {
        QdParentScript *record = head;
        head = head->next_;
        QdParentScript *&bucket = table.buckets[record->hash_ & (size - 1)];
        record->next_ = bucket;
        bucket = record;
      }
    }
  }
  template <typename Visit>
  static void forEach(Visit visit) {
    // A visitor must not insert or remove records: either could resize the array this loop walks.
    for (QdParentScript *head : Table().buckets)
      for (QdParentScript *r = head; r != nullptr;) {
        QdParentScript *next = r->next_;
        visit(r);
        r = next;
      }
  }
};

uint32_t QdParentScriptHash(uint32_t id, QdNameRef stackName) {
  uint8_t bytes[12];
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(id >> (8 * i));
  // The caseless key gives names that differ only in case the same hash, as the caseless
  // comparison in find needs.
  uint64_t key = uint64_t(uintptr_t(QdNameGetCaselessSearchKey(stackName)));
  for (int i = 0; i < 8; ++i) bytes[4 + i] = uint8_t(key >> (8 * i));
  uint32_t h = 0;
  for (uint8_t byte : bytes) {
    // Bytes are added as signed values: id 1005 is 0x03ED, so its first byte 0xED adds -19 and h
    // becomes -19475 modulo 2^32 before the shift.
    h = (h + uint32_t(int32_t(int8_t(byte)))) * 1025;
    h ^= h >> 6;
  }
  h *= 9;
  h ^= h >> 11;
  h *= 32769;
  return h;
}

// Objects naming the same key share one record. The caller must end the use with
// QdParentScriptUse::destroy, since the record's list points to it. A null name gives null.
QdParentScriptUse *QdParentScriptUseCreate(QdObject *object, uint32_t id, QdNameRef stackName) {
  if (stackName == nullptr) return nullptr;
  uint32_t hash = QdParentScriptHash(id, stackName);
  QdParentScript *record = QdParentScriptRegistry::find(hash, id, stackName);
  if (record == nullptr) {
    record = new QdParentScript;
    record->hash_ = hash;
    record->id_ = id;
    record->stackName_ = static_cast<QdNameRef>(QdValueRetain(stackName));
    QdParentScriptRegistry::insert(record);
  }
  QdParentScriptUse *use = new QdParentScriptUse;
  use->parentScript_ = record;
  use->object_ = object;
  use->next_ = record->firstUse_;
  if (record->firstUse_ != nullptr) record->firstUse_->previous_ = use;
  record->firstUse_ = use;
  return use;
}

void QdParentScript::bind(QdObject *object) {
  // Binding the same object again keeps the script locals and their values.
  if (object_ == object) return;
  if (object_ != nullptr) object_->miscFlags &= ~kQdMiscFlagIsBehavior;
  // Copies made from another object's script locals mean nothing for this one.
  forEachUse([](QdParentScriptUse *use) { use->freeLocals(); });
  object_ = object;
  state_ = 0;
  if (object == nullptr) return;
  object->miscFlags |= kQdMiscFlagIsBehavior;
  // Renaming a stack that holds a behaviour must release the records bound by its old name.
  if (QdStack *stack = QdObjectFindStack(object)) {
    stack->stackFlags |= kQdStackStateBehaviorSource;
    stack->getMainStack()->stackFlags |= kQdStackStateBehaviorSource;
  }
}

// The record and its uses stay, so a later bind can attach an object again; the locals go because
// they were made from the lost object's script.
void QdParentScript::unbind() {
  if (object_ != nullptr) object_->miscFlags &= ~kQdMiscFlagIsBehavior;
  object_ = nullptr;
  forEachUse([](QdParentScriptUse *use) { use->freeLocals(); });
}

// The use must be in this record's list. The call may delete the record, so callers must not touch
// it afterwards.
void QdParentScript::removeUse(QdParentScriptUse *use) {
  if (use->previous_ != nullptr)
    use->previous_->next_ = use->next_;
  else
    firstUse_ = use->next_;
  if (use->next_ != nullptr) use->next_->previous_ = use->previous_;
  use->next_ = use->previous_ = nullptr;
  if (firstUse_ != nullptr) return;
  // The last use is gone: so is the record.
  QdParentScriptRegistry::remove(this);
  if (object_ != nullptr) object_->miscFlags &= ~kQdMiscFlagIsBehavior;
  QdValueRelease(stackName_);
  delete this;
}

bool QdParentScript::rebuildChains() {
  for (QdParentScriptUse *use = firstUse_; use != nullptr; use = use->next_)
    if (!use->rebuildChain()) return false;
  return true;
}

// Chained uses are listed in their records too, so the count includes objects that reach this
// behaviour through another one.
uint32_t QdParentScript::countUses() const {
  uint32_t count = 0;
  for (QdParentScriptUse *use = firstUse_; use != nullptr; use = use->next_) ++count;
  return count;
}

bool QdParentScript::listUserIds(QdArrayRef *r_ids) const {
  QdAutoRef<QdArrayRef> ids;
  if (!QdArrayCreateMutable(&ids)) return false;
  int32_t index = 0;
  for (QdParentScriptUse *use = firstUse_; use != nullptr; use = use->next_) {
    QdAutoRef<QdStringRef> long_id;
    if (!use->object_->formatName(kQdPropertyLongId, &long_id) ||
        !QdArrayStoreValueAtIndex(ids, ++index, long_id))
      return false;
  }
  *r_ids = ids.take();
  return true;
}

void QdParentScriptUse::destroyChain() {
  if (chained_ == nullptr) return;
  destroy(chained_);
  chained_ = nullptr;
}

// Leaving the record comes after the locals and the chain are freed, because removeUse may delete
// the record. Each chained use goes the same way, so the whole chain is unlinked.
void QdParentScriptUse::destroy(QdParentScriptUse *use) {
  if (use == nullptr) return;
  use->freeLocals();
  use->destroyChain();
  use->parentScript_->removeUse(use);
  delete use;
}

QdParentScriptUse *QdParentScriptUse::clone(QdParentScriptUse *use, QdObject *object) {
  // Script locals are not copied: the clone makes its own from the declared values at first
  // access.
  QdParentScript *record = use->parentScript_;
  QdParentScriptUse *copy = QdParentScriptUseCreate(object, record->id_, record->stackName_);
  if (copy != nullptr && use->chained_ != nullptr) copy->chained_ = clone(use->chained_, object);
  return copy;
}

bool QdParentScriptUse::rebuildChain() {
  return rebuildChainFrom(this);
}

bool QdParentScriptUse::rebuildChainFrom(QdParentScriptUse *root) {
  // The next link comes from the behaviour object's own use. An unbound record, or a behaviour
  // without one, gives null and the old chain is dropped.
  QdObject *behavior = parentScript_->object_;
  QdParentScript *next = behavior != nullptr && behavior->parentScript != nullptr
                             ? behavior->parentScript->parentScript_
                             : nullptr;
  // A chain already leading to the same record is kept, and with it the object's copies of
  // that behaviour's script locals: every message resolves the behaviour again.
  if (next != nullptr && chained_ != nullptr && chained_->parentScript_ == next)
    return chained_->rebuildChainFrom(root);
  destroyChain();
  if (next == nullptr) return true;
  // A behaviour that is, through the chain so far, its own behaviour would chain for ever.
  for (QdParentScriptUse *u = root; u != nullptr; u = u->chained_)
    if (u->parentScript_ == next) return true;
  // Reached only for a record not yet on the chain. With O using A, A using B and B using A, the
  // chain from O becomes A, B and stops there, which counts as success.
  chained_ = QdParentScriptUseCreate(object_, next->id_, next->stackName_);
  if (chained_ == nullptr) return false;
  return chained_->rebuildChainFrom(root);
}

QdVariable *QdParentScriptUse::getScriptLocal(uint16_t index) {
  // A flag marks the locals as made, since a script may declare none and leave the vector empty.
  // Without handlers the flag stays unset, so a later call tries again.
  if (!localsMade_) {
    QdObject *behavior = parentScript_->object_;
    QdHandlerList *list = behavior != nullptr ? behavior->handlers : nullptr;
    if (list == nullptr) return nullptr;
    uint16_t count = list->getScriptLocalCount();
    locals_.reserve(count);
    for (uint16_t i = 0; i < count; ++i) locals_.push_back(NewLocal(list, i));
    localsMade_ = true;
  }
  return index < locals_.size() ? locals_[index] : nullptr;
}

void QdParentScriptUse::remapLocals(const uint16_t *map, uint32_t count, QdHandlerList *list) {
  if (!localsMade_) return;
  std::vector<QdVariable *> remapped(list->getScriptLocalCount(), nullptr);
  for (uint32_t old = 0; old < locals_.size(); ++old) {
    // map[old] is the new index. With a, b, c and the map {1, none, 0} for three new locals, a
    // goes to slot 1, c to slot 0, b is deleted and slot 2 is made fresh. If two old locals map to
    // one slot, the first keeps it.
    uint16_t to = old < count ? map[old] : kQdNoScriptLocal;
    if (to < remapped.size() && remapped[to] == nullptr) {
      remapped[to] = locals_[old];
    } else {
      delete locals_[old];
    }
  }
  for (uint16_t i = 0; i < remapped.size(); ++i)
    if (remapped[i] == nullptr) remapped[i] = NewLocal(list, i);
  locals_.swap(remapped);
}

void QdParentScriptUse::freeLocals() {
  for (QdVariable *local : locals_) delete local;
  locals_.clear();
  localsMade_ = false;
}

void QdParentScriptRemapLocals(QdObject *behavior, const uint16_t *map, uint32_t count,
                               QdHandlerList *list) {
  if (QdParentScript *record = QdParentScriptFindByObject(behavior))
    record->forEachUse([&](QdParentScriptUse *use) { use->remapLocals(map, count, list); });
}

// Unlike remapping, this loses the values: each use makes its locals afresh at the next access.
void QdParentScriptFlushLocals(QdObject *behavior) {
  if (QdParentScript *record = QdParentScriptFindByObject(behavior))
    record->forEachUse([](QdParentScriptUse *use) { use->freeLocals(); });
}

// Records are hashed by id and name, not by object, so this walks the whole table, even after a
// match. A null object would match an unbound record.
QdParentScript *QdParentScriptFindByObject(QdObject *object) {
  QdParentScript *found = nullptr;
  QdParentScriptRegistry::forEach([&](QdParentScript *r) {
    if (found == nullptr && r->getObject() == object) found = r;
  });
  return found;
}

void QdParentScriptUnbindObject(QdObject *object) {
  if (QdParentScript *record = QdParentScriptFindByObject(object)) record->unbind();
}

void QdParentScriptUnbindStack(QdObject *stack) {
  QdParentScriptRegistry::forEach([&](QdParentScript *r) {
    if (r->getObject() != nullptr && StackOf(r->getObject()) == stack) r->unbind();
  });
}

uint32_t QdParentScriptTableSize() {
  return uint32_t(Table().buckets.size());
}
uint32_t QdParentScriptTableCount() {
  return Table().count;
}

// Run this only after the last use is destroyed: records are not deleted here, and a later
// removeUse would look for its record in an empty bucket array.
void QdParentScriptTableFinalize() {
  Table().buckets.clear();
  Table().buckets.shrink_to_fit();
  Table().count = 0;
}
