// Stacks: construction with the defaults of a new stack, ownership of cards, controls and
// substacks, look-up by id, shared groups and the stack-files text.
#include "engine/stack/stack_object.h"

#include <algorithm>

#include "engine/stack/card_history.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/parent_script.h"
#include "engine/stack/reference_number.h"
#include "engine/stack/stack_view.h"

QdStack::QdStack() {
  id = 1001;
  flags = 0x1000840 | 0x200000;
  rect = QdRectangle{0, 0, 256, 256};
}

QdStack::~QdStack() {
  // A main stack deleted by a script leaves the dispatcher's list first.
  if (gDispatch != nullptr) gDispatch->removeStack(this);
  // Its cards leave the histories now, so that popping a card skips them.
  gRecentCards.removeStack(this);
  gPushedCards.removeStack(this);
  unloadExternals();
  // The window goes with its stack, unless it was taken from another stack.
  if (!getStateFlag(kQdStackStateForeignWindow)) destroyWindow();
  freeWindowShape();
  delete objectIdCache;
  objectIdCache = nullptr;
  QdDeleteObjectRing(reinterpret_cast<QdObject **>(&substacks));
  currentCard = nullptr;
  QdDeleteObjectRing(reinterpret_cast<QdObject **>(&cards));
  QdDeleteObjectRing(&controls);
  delete view;
  view = nullptr;
  QdDeleteObjectRing(&audioClips);
  QdDeleteObjectRing(&videoClips);
  delete linkAttributes;
  // Marked as going, so the open stacks do not make it the top stack again.
  setStateFlag(true, kQdStackStateBeingDeleted);
  QdStackListForgetStack(this);
}

void QdStack::appendCard(QdCard *card) {
  card->parent = this;
  card->appendTo(reinterpret_cast<QdListNode **>(&cards));
  QdObjectReferencesChanged();
  if (currentCard == nullptr) currentCard = card;
}

void QdStack::appendControl(QdObject *control) {
  control->parent = this;
  control->appendTo(reinterpret_cast<QdListNode **>(&controls));
  // Entries of closed cards that name it by id find it from now on.
  if (control->getChunkType() == kQdChunkTypeGroup &&
      static_cast<QdGroup *>(control)->isBackground())
    QdCard::forgetAllBackgrounds();
}

void QdStack::appendSubstack(QdStack *substack) {
  substack->parent = this;
  substack->appendTo(reinterpret_cast<QdListNode **>(&substacks));
}

QdObject *QdStack::findControlById(uint32_t controlId) const {
  for (QdObject *control : QdListRange<QdObject>(controls)) {
    if (control->id == controlId) return control;
    if (control->getChunkType() == kQdChunkTypeGroup)
      if (QdObject *found = static_cast<QdGroup *>(control)->findChildById(controlId)) return found;
  }
  return nullptr;
}

namespace {

bool TypeMatches(const QdObject *object, QdChunkType type) {
  QdChunkType own = object->getChunkType();
  return own == type || (type == kQdChunkTypeControl && own > kQdChunkTypeCard);
}

QdObject *FindInGroup(QdObject *group, QdChunkType type, uint32_t objectId) {
  if (group->id == objectId && TypeMatches(group, type)) return group;
  for (QdObject *child : QdListRange<QdObject>(static_cast<QdGroup *>(group)->children)) {
    if (child->getChunkType() == kQdChunkTypeGroup) {
      if (QdObject *found = FindInGroup(child, type, objectId)) return found;
    } else if (child->id == objectId && TypeMatches(child, type)) {
      return child;
    }
  }
  return nullptr;
}

}  // namespace

bool QdStack::cacheObject(QdObject *object) {
  if (objectIdCache == nullptr) objectIdCache = new QdObjectIdCache;
  return objectIdCache->cacheObject(object);
}

void QdStack::uncacheObject(QdObject *object) {
  if (objectIdCache != nullptr) objectIdCache->uncacheObject(object);
}

QdObject *QdStack::findCachedObject(uint32_t objectId) {
  return objectIdCache != nullptr ? objectIdCache->findCachedObject(objectId) : nullptr;
}

QdCard *QdStack::findCardById(uint32_t cardId) {
  QdObject *cached = findCachedObject(cardId);
  if (cached != nullptr && cached->getChunkType() == kQdChunkTypeCard)
    return static_cast<QdCard *>(cached);
  for (QdCard *card : QdListRange<QdCard>(cards)) {
    if (card->id == cardId) {
      cacheObject(card);
      return card;
    }
  }
  return nullptr;
}

QdObject *QdStack::findObjectById(QdChunkType type, uint32_t objectId, bool groupsDeep) {
  if (controls == nullptr) return nullptr;
  QdObject *cached = findCachedObject(objectId);
  if (cached != nullptr && TypeMatches(cached, type)) return cached;
  // A miss walks the whole list and enters every control it passes, so that the look-ups that
  // follow (each card's entries on its first visit) hit the cache instead of walking again.
  // Only free ids are taken: an object already cached under an id keeps it.
  QdObject *found = nullptr;
  for (QdObject *control : QdListRange<QdObject>(controls)) {
    if (found == nullptr) {
      if (groupsDeep && control->getChunkType() == kQdChunkTypeGroup)
        found = FindInGroup(control, type, objectId);
      else if (control->id == objectId && TypeMatches(control, type))
        found = control;
    }
    if ((control->watchFlags & kQdWatchFlagInIdCache) == 0) {
      if (objectIdCache == nullptr) objectIdCache = new QdObjectIdCache;
      objectIdCache->cacheObjectUnlessTaken(control);
    }
  }
  if (found != nullptr) cacheObject(found);
  return found;
}

uint32_t QdStack::countCards() const {
  uint32_t count = 0;
  for (QdCard *card : QdListRange<QdCard>(cards)) {
    (void)card;
    ++count;
  }
  return count;
}

void QdStack::markSharedGroups() {
  struct Counted {
    uint32_t id;
    QdObject *group;
    uint32_t cards;
  };
  std::vector<Counted> groups;
  for (QdObject *control : QdListRange<QdObject>(controls))
    if (control->getChunkType() == kQdChunkTypeGroup && !control->getFlag(kQdGroupFlagShared))
      groups.push_back(Counted{control->id, control, 0});
  if (groups.empty()) return;
  auto by_id = [](const Counted &a, const Counted &b) { return a.id < b.id; };
  std::sort(groups.begin(), groups.end(), by_id);
  for (QdCard *card : QdListRange<QdCard>(cards)) {
    for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
      auto hit = std::lower_bound(groups.begin(), groups.end(),
                                  Counted{entry->controlId, nullptr, 0}, by_id);
      if (hit != groups.end() && hit->id == entry->controlId) ++hit->cards;
    }
  }
  for (const Counted &counted : groups)
    if (counted.cards != 1) counted.group->flags |= kQdGroupFlagShared;
}

QdAutoRef<QdStringRef> QdStack::getStackFilesText() const {
  QdAutoRef<QdStringRef> text;
  if (!QdStringCreateMutable(0, &text)) return text;
  for (size_t i = 0; i < stackFiles.size(); ++i)
    QdStringAppendFormat(text, i == 0 ? "%@,%@" : "\n%@,%@", stackFiles[i].first.get(),
                         stackFiles[i].second.get());
  return text;
}

bool QdStack::setStackFilesText(QdStringRef text) {
  stackFiles.clear();
  uint32_t length = QdStringGetLength(text), start = 0;
  while (start < length) {
    uint32_t end = start;
    while (end < length && QdStringGetCharAtIndex(text, end) != '\n') ++end;
    uint32_t comma = start;
    while (comma < end && QdStringGetCharAtIndex(text, comma) != ',') ++comma;
    if (comma < end) {
      QdAutoRef<QdStringRef> stack_name, path;
      if (!QdStringCopySubstring(text, QdRange{start, comma - start}, &stack_name) ||
          !QdStringCopySubstring(text, QdRange{comma + 1, end - comma - 1}, &path))
        return false;
      stackFiles.emplace_back(stack_name, path);
    }
    start = end + 1;
  }
  setFlag(!stackFiles.empty(), kQdStackFlagStackFiles);
  return true;
}

void QdObjectForEachInTree(QdObject *object, const std::function<void(QdObject *)> &visit) {
  visit(object);
  switch (object->getChunkType()) {
    case kQdChunkTypeStack: {
      QdStack *stack = static_cast<QdStack *>(object);
      for (QdCard *card : QdListRange<QdCard>(stack->cards)) QdObjectForEachInTree(card, visit);
      for (QdObject *control : QdListRange<QdObject>(stack->controls))
        QdObjectForEachInTree(control, visit);
      for (QdStack *substack : QdListRange<QdStack>(stack->substacks))
        QdObjectForEachInTree(substack, visit);
      break;
    }
    case kQdChunkTypeCard:
      for (QdObject *control : QdListRange<QdObject>(static_cast<QdCard *>(object)->blobControls))
        QdObjectForEachInTree(control, visit);
      break;
    case kQdChunkTypeGroup:
      for (QdObject *child : QdListRange<QdObject>(static_cast<QdGroup *>(object)->children))
        QdObjectForEachInTree(child, visit);
      break;
    default:
      break;
  }
}

QdStack *QdObjectAsStack(QdObject *object) {
  return object != nullptr ? object->asStack() : nullptr;
}

QdStack *QdStack::getOwnerStack() const {
  return QdObjectAsStack(getOwner());
}

QdStack *QdStack::getMainStack() {
  // A stack read without a parent names the first main stack as its owner without being one
  // of its substacks: only a stack in its owner's substack ring has a main stack above it.
  QdStack *main = getOwnerStack();
  if (main == nullptr) return this;
  for (QdStack *substack : QdListRange<QdStack>(main->substacks))
    if (substack == this) return main;
  return this;
}

QdStack *QdStackGetDefault() {
  return QdObjectAsStack(gDefaultStack.get());
}

QdStack *QdStack::findSubstackByName(QdNameRef stackName) {
  if (stackName == nullptr) return nullptr;
  if (matchesName(kQdChunkTypeStack, stackName) != nullptr) return this;
  uint32_t number;
  if (QdReferenceTextToUInt16(QdNameGetString(stackName), &number)) {
    // A number counts this stack's own substacks.
    for (QdStack *substack : QdListRange<QdStack>(substacks))
      if (--number == 0) return substack;
    return nullptr;
  }
  QdStack *main = getMainStack();
  if (main != this && main->matchesName(kQdChunkTypeStack, stackName) != nullptr) return main;
  for (QdStack *substack : QdListRange<QdStack>(main->substacks))
    if (substack->matchesName(kQdChunkTypeStack, stackName) != nullptr) return substack;
  return nullptr;
}

bool QdObjectResolveParentScript(QdObject *object) {
  QdParentScriptUse *use = object->parentScript;
  if (use == nullptr || use->getParentScript()->getState() == 1) return true;
  QdParentScript *record = use->getParentScript();
  QdObject *owner = object;
  while (owner != nullptr && owner->getChunkType() != kQdChunkTypeStack) owner = owner->getOwner();
  // The object's own family first, then every stack the dispatcher finds by the name, which
  // loads a stack named in stackFiles or along the search path when none of that name is
  // loaded yet.
  QdStack *stack = nullptr;
  if (owner != nullptr)
    stack = static_cast<QdStack *>(owner)->findStackByName(record->getStackName());
  else if (gDispatch != nullptr)
    stack = gDispatch->findStackByName(record->getStackName());
  QdObject *behavior = nullptr;
  if (stack != nullptr)
    behavior = record->getId() == 0
                   ? static_cast<QdObject *>(stack)
                   : stack->findObjectById(kQdChunkTypeButton, record->getId(), true);
  if (behavior == nullptr || behavior == object) {
    record->markUnresolved();
    return true;
  }
  // Already bound: its behaviour was resolved then, and resolving again could go round a
  // cycle of behaviours for ever.
  if (record->getObject() == behavior) return use->rebuildChain();
  record->bind(behavior);
  if (!QdObjectResolveParentScript(behavior)) return false;
  return use->rebuildChain();
}

bool QdStack::resolveBehaviors() {
  bool ok = true;
  QdObjectForEachInTree(this, [&](QdObject *object) {
    if (ok) ok = QdObjectResolveParentScript(object);
  });
  return ok;
}

QdStack *QdStack::matchesId(QdChunkType type, uint32_t stackId, bool allowAlternative) {
  if (type != kQdChunkTypeStack) return nullptr;
  return stackId == id || (allowAlternative && altId != 0 && stackId == altId) ? this : nullptr;
}

QdStack *QdStack::matchesName(QdChunkType type, QdNameRef searched) {
  if (type != kQdChunkTypeStack || searched == nullptr) return nullptr;
  QdStringRef text = QdNameGetString(searched);
  QdNameRef own = getName() != nullptr ? getName() : kQdEmptyName;
  if (QdObjectNameMatches(text, type, QdNameGetString(own))) return this;
  QdStringRef file = fileName.get();
  if (file != nullptr && !QdStringIsEmpty(file) &&
      QdStringIsEqualTo(text, file, kQdStringOptionCompareCaseless))
    return this;
  return nullptr;
}
