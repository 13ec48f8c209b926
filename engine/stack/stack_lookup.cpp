// Finding objects from a stack outwards: its own controls and clips by name, its main stack's
// family by id and by name, and then every main stack the dispatcher holds. Look-ups by id
// through the id cache live with the stack (stack_object.cpp).
#include "engine/stack/dispatch.h"
#include "engine/stack/reference_number.h"
#include "engine/stack/stack_object.h"

namespace {

// Every type but the audio clip gives the video list, so callers settle beforehand that the type
// is a clip type.
QdObject *ClipList(QdStack *stack, QdChunkType type) {
  return type == kQdChunkTypeAudioClip ? stack->audioClips : stack->videoClips;
}

bool IsClipType(QdChunkType type) {
  return type == kQdChunkTypeAudioClip || type == kQdChunkTypeVideoClip;
}

// The main stack, then each of its substacks in ring order, until the search answers.
template <typename Search>
auto SearchFamily(QdStack *stack, Search search) -> decltype(search(stack)) {
  // Starting from the main stack makes the answer the same whichever member of the family asks.
  // The asking stack gets no precedence here; callers that want its own objects first search it
  // before coming here.
  QdStack *main = stack->getMainStack();
  if (auto *found = search(main)) return found;
  for (QdStack *substack : QdListRange<QdStack>(main->substacks))
    if (auto *found = search(substack)) return found;
  return nullptr;
}

}  // namespace

QdCard *QdStack::findCardInRing(uint32_t cardId) {
  // Walks the ring itself rather than the id cache, so the cost grows with the number of cards.
  for (QdCard *card : QdListRange<QdCard>(cards))
    if (card->id == cardId) return card;
  return nullptr;
}

QdObject *QdStack::findControlByName(QdChunkType type, QdStringRef name) {
  if (name == nullptr) return nullptr;
  // The first match in ring order wins. Entries of the ring that are not controls are passed over
  // before the cast.
  for (QdObject *control : QdListRange<QdObject>(controls))
    if (control->isControl())
      if (QdObject *found = static_cast<QdControl *>(control)->findByName(type, name)) return found;
  return nullptr;
}

QdObject *QdStack::findClipById(QdChunkType type, uint32_t clipId) {
  for (QdObject *clip : QdListRange<QdObject>(ClipList(this, type)))
    if (clip->id == clipId) return clip;
  return nullptr;
}

QdObject *QdStack::findClipByName(QdChunkType type, QdStringRef name) {
  if (name == nullptr) return nullptr;
  QdChunkType kind = type == kQdChunkTypeAudioClip ? kQdChunkTypeAudioClip : kQdChunkTypeVideoClip;
  uint32_t number;
  // Text that reads as a number is a position, not a name: "3" counts down 2, 1, 0 and stops at
  // the third clip. A clip actually named "3" is then not matched by its name. For "0" the first
  // decrement wraps the unsigned number round, so no clip answers.
  bool numbered = QdReferenceTextToUInt16(name, &number);
  for (QdObject *clip : QdListRange<QdObject>(ClipList(this, kind))) {
    if (numbered ? --number == 0
                 : QdObjectNameMatches(name, kind, QdNameGetString(clip->getName())))
      return clip;
  }
  return nullptr;
}

QdStack *QdStack::findSubstackById(uint32_t stackId) {
  if (stackId == 0) return nullptr;
  // This stack comes before its main stack, and that before the other substacks, so a duplicate id
  // resolves to the nearest one.
  if (matchesId(kQdChunkTypeStack, stackId, true) != nullptr) return this;
  QdStack *main = getMainStack();
  if (main != this && main->matchesId(kQdChunkTypeStack, stackId, true) != nullptr) return main;
  for (QdStack *substack : QdListRange<QdStack>(main->substacks))
    if (substack->matchesId(kQdChunkTypeStack, stackId, true) != nullptr) return substack;
  return nullptr;
}

QdStack *QdStack::findStackByName(QdNameRef stackName) {
  if (stackName == nullptr) return nullptr;
  // The family is asked before the dispatcher, so a substack hides a stack of the same name
  // elsewhere.
  if (QdStack *own = findSubstackByName(stackName)) return own;
  return gDispatch != nullptr ? gDispatch->findStackByName(stackName, this) : nullptr;
}

QdStack *QdStack::findStackByNameString(QdStringRef stackName) {
  QdAutoRef<QdNameRef> name;
  // Text that cannot be made into a name finds nothing, as null does.
  if (stackName == nullptr || !QdNameCreate(stackName, &name)) return nullptr;
  return findStackByName(name);
}

QdStack *QdStack::findStackById(uint32_t stackId) {
  if (stackId == 0) return nullptr;
  if (QdStack *own = findSubstackById(stackId)) return own;
  return gDispatch != nullptr ? gDispatch->findStackById(stackId) : nullptr;
}

QdObject *QdStack::findObjectByIdAcrossSubstacks(QdChunkType type, uint32_t objectId) {
  return SearchFamily(this, [&](QdStack *stack) {
    return IsClipType(type) ? stack->findClipById(type, objectId)
                            : stack->findObjectById(type, objectId, false);
  });
}

QdObject *QdStack::findObjectByNameAcrossSubstacks(QdChunkType type, QdStringRef name) {
  return SearchFamily(this, [&](QdStack *stack) {
    return IsClipType(type) ? stack->findClipByName(type, name)
                            : stack->findControlByName(type, name);
  });
}

QdObject *QdStack::resolveObjectById(QdChunkType type, uint32_t objectId) {
  if (objectId == 0) return nullptr;
  QdObject *found =
      IsClipType(type) ? findClipById(type, objectId) : findObjectById(type, objectId, false);
  // The stack's own object wins over one with the same id in its main stack, although the family
  // search alone would reach the main stack first. That search also covers this stack a second
  // time, which changes nothing.
  if (found == nullptr) found = findObjectByIdAcrossSubstacks(type, objectId);
  if (found == nullptr && gDispatch != nullptr) found = gDispatch->findObjectById(type, objectId);
  return found;
}

QdObject *QdStack::findObjectByIdName(QdChunkType type, QdStringRef name) {
  if (name == nullptr) return nullptr;
  uint32_t number;
  // An id is tried before a name: "1042" finds the object with id 1042 anywhere in reach before a
  // control named "1042" on this stack. When no object has the id, the text goes on to the name
  // searches, where for clips a small number counts as a position.
  if (QdReferenceTextToId(name, &number))
    if (QdObject *found = resolveObjectById(type, number)) return found;
  QdObject *found = IsClipType(type) ? findClipByName(type, name) : findControlByName(type, name);
  if (found == nullptr) found = findObjectByNameAcrossSubstacks(type, name);
  if (found == nullptr && gDispatch != nullptr) found = gDispatch->findImageByName(type, name);
  return found;
}
