// What the object properties ask of the stacks and cards: the id counter of a stack and the
// ids in use, numbers and layers of controls on a card, the stacks in use as libraries, and
// behaviour records. The stack library installs these when it starts.
#include "engine/properties/properties.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/parent_script.h"
#include "engine/stack/record_class.h"
#include "engine/stack/stack_object.h"

namespace {

QdStack *AsStack(QdObject *object) {
  return object != nullptr && object->getChunkType() == kQdChunkTypeStack
             ? static_cast<QdStack *>(object)
             : nullptr;
}

// The card a reference's part names in the object's stack: the current card for 0.
QdCard *CardOfPart(QdObject *object, uint32_t part) {
  QdStack *stack = QdObjectFindStack(object);
  if (stack == nullptr) return nullptr;
  return part == 0 ? stack->currentCard : stack->findCardById(part);
}

// The behaviour record of the object's use, null without a behaviour.
QdParentScript *RecordOf(QdObject *object) {
  return object->parentScript != nullptr ? object->parentScript->getParentScript() : nullptr;
}

class StackPropertyServices final : public QdPropertyServices {
 public:
  // A stack's own id field is the highest id it has given out.
  uint32_t getStackIdCounter(QdObject *stack) override {
    QdStack *s = AsStack(stack);
    return s != nullptr ? s->id : 0;
  }
  void setStackIdCounter(QdObject *stack, uint32_t id) override {
    if (QdStack *s = AsStack(stack)) s->id = id;
  }
  bool isIdInUse(QdObject *stack, uint32_t id) override {
    QdStack *s = AsStack(stack);
    return s != nullptr && (s->findObjectById(kQdChunkTypeControl, id, true) != nullptr ||
                            s->findCardInRing(id) != nullptr);
  }
  bool isEditingGroup(QdObject *stack) override {
    QdStack *s = AsStack(stack);
    return s != nullptr && s->isEditingGroup();
  }
  void renumberObject(QdObject *object, uint32_t oldId, uint32_t newId) override {
    // No control class of this build keeps per-card data, so a card's new id moves nothing.
    QdObject *owner = object->getOwner();
    if (object->isControl() && owner != nullptr && owner->getChunkType() == kQdChunkTypeCard)
      static_cast<QdCard *>(owner)->replaceEntryId(oldId, newId);
  }
  uint32_t getNumber(QdObject *object, uint32_t part) override {
    QdCard *card = CardOfPart(object, part);
    return card != nullptr ? card->numberOfControl(object->getChunkType(), object) : 0;
  }
  bool getLayer(QdObject *object, uint32_t part, uint32_t *r_layer) override {
    QdCard *card = CardOfPart(object, part);
    if (card == nullptr) return false;
    *r_layer = card->getLayerOfControl(object);
    return true;
  }
  bool setLayer(QdObject *object, uint32_t part, uint16_t layer) override {
    QdCard *card = CardOfPart(object, part);
    return card != nullptr && card->setControlLayer(object, layer);
  }
  void collectStacksInUse(std::vector<QdObject *> *r_objects) override {
    for (const QdObjectHandle &stack : gStacksInUse)
      if (stack.isValid()) r_objects->push_back(stack.get());
  }
  QdObject *getBehaviorObject(QdObject *object) override {
    QdParentScript *record = RecordOf(object);
    return record != nullptr && record->getState() == 0 ? record->getObject() : nullptr;
  }
  bool getBehaviorRecord(QdObject *object, uint32_t *r_buttonId, QdNameRef *r_stackName) override {
    QdParentScript *record = RecordOf(object);
    if (record == nullptr) return false;
    *r_buttonId = record->getId();
    *r_stackName = QdNameRef(QdValueRetain(record->getStackName()));
    return true;
  }
  bool bindBehavior(QdObject *object, QdObject *behavior) override {
    QdParentScript *record = RecordOf(object);
    if (record == nullptr) return false;
    record->bind(behavior);
    return object->parentScript->rebuildChain();
  }
  bool updateBehaviorUsers(QdObject *object) override {
    QdParentScript *record = QdParentScriptFindByObject(object);
    return record == nullptr || record->rebuildChains();
  }
  bool copyBehaviorUses(QdObject *object, QdArrayRef *r_uses) override {
    if (QdParentScript *record = QdParentScriptFindByObject(object))
      return record->listUserIds(r_uses);
    *r_uses = QdArrayRef(QdValueRetain(kQdEmptyArray));
    return true;
  }
  bool cardHoldsBackground(QdObject *card, uint32_t backgroundId) override {
    return card->getChunkType() == kQdChunkTypeCard &&
           static_cast<QdCard *>(card)->matchesFilter(backgroundId, false);
  }
};

StackPropertyServices gStackPropertyServices;

}  // namespace

void QdStackInstallPropertyServices() {
  gPropertyServices = &gStackPropertyServices;
}
