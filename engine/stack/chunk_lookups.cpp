// The stacks library's searches behind the object parts of chunks: the default stack, stacks
// and substacks by name, number and id, backgrounds (alone or as a card filter), cards under
// the stack's card filter, this card, and groups and controls of cards and groups, with the
// stack-wide id fallback. Only stacks, cards and groups exist so far; a search for any other
// kind of control finds none, and no object here holds text.
#include <algorithm>
#include <string>

#include "engine/script/chunk_lookup.h"
#include "engine/stack/card_history.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/record_class.h"
#include "engine/stack/stack_object.h"
#include "foundation/api/system.h"

namespace {

constexpr uint16_t kOrdinalRecent = 9;

// The stack an object belongs to (itself for a stack), else null.
QdStack *StackOf(QdObject *object) {
  while (object != nullptr && object->getChunkType() != kQdChunkTypeStack)
    object = object->getOwner();
  return static_cast<QdStack *>(object);
}

QdStack *MainStackOf(QdStack *stack) {
  while (stack->getOwner() != nullptr && stack->getOwner()->getChunkType() == kQdChunkTypeStack)
    stack = static_cast<QdStack *>(stack->getOwner());
  return stack;
}

// A name that is a whole number (up to 65535) as that number, else 0.
uint32_t NameNumber(QdNameRef name) {
  QdStringRef text = QdNameGetString(name);
  uint32_t length = QdStringGetLength(text);
  if (length == 0 || length > 5) return 0;
  uint32_t number = 0;
  for (uint32_t i = 0; i < length; ++i) {
    char16_t c = QdStringGetCharAtIndex(text, i);
    if (c < '0' || c > '9') return 0;
    number = number * 10 + uint32_t(c - '0');
  }
  return number <= 0xFFFF ? number : 0;
}

// The selector as the stack's card and background references take it.
bool ToReference(const QdChunkSelector &selector, QdObjectReference *r_type,
                 QdAutoRef<QdStringRef> &r_text) {
  switch (selector.kind) {
    case QdChunkSelector::kOrdinal:
      *r_type = QdObjectReference(selector.ordinal);
      return true;
    case QdChunkSelector::kId:
      *r_type = kQdReferenceId;
      return QdStringCreateWithCString(std::to_string(selector.id).c_str(), &r_text);
    case QdChunkSelector::kName:
      *r_type = kQdReferenceExpression;
      r_text = QdAutoRef<QdStringRef>::Retained(QdNameGetString(selector.name));
      return true;
  }
  return false;
}

// The index (0-based) an ordinal names among n candidates: first..tenth, last, middle, any.
bool OrdinalIndex(uint16_t ordinal, uint32_t n, uint32_t *r_index) {
  QdObjectReference type = QdObjectReference(ordinal);
  if (type >= kQdReferenceFirst && type < kQdReferenceFirst + 10)
    *r_index = type - kQdReferenceFirst;
  else if (type == kQdReferenceLast && n > 0)
    *r_index = n - 1;
  else if (type == kQdReferenceMiddle && n > 0)
    *r_index = n / 2;
  else if (type == kQdReferenceAny && n > 0)
    *r_index = std::min(uint32_t(QdSRandomReal() * n), n - 1);
  else
    return false;
  return *r_index < n;
}

// Whether a control counts as the chunk type (49: any control) under the layer qualifier
// (45: background groups only, 46: card-layer controls only, 0: both).
bool ControlMatches(QdObject *control, uint16_t chunk_type, uint16_t owner_type) {
  if (chunk_type != kQdChunkTypeControl && control->getChunkType() != chunk_type) return false;
  bool background = control->getChunkType() == kQdChunkTypeGroup &&
                    static_cast<QdGroup *>(control)->isBackground();
  if (owner_type == kQdChunkTypeBackground) return background;
  if (owner_type == kQdChunkTypeCard) return !background;
  return true;
}

// Calls the visitor on the controls of a card (its object list, bottom first) or of a group
// (its children) until it answers true; answers the control it stopped at.
template <typename Visit>
QdObject *FirstControl(QdObject *container, Visit visit) {
  if (container->getChunkType() == kQdChunkTypeCard) {
    QdCard *card = static_cast<QdCard *>(container);
    for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
      QdObject *control = card->resolveEntry(entry);
      if (control != nullptr && visit(control)) return control;
    }
  } else if (container->getChunkType() == kQdChunkTypeGroup) {
    for (QdObject *child : QdListRange<QdObject>(static_cast<QdGroup *>(container)->children))
      if (visit(child)) return child;
  }
  return nullptr;
}

// A control by id in a card or group, groups on it searched too.
QdObject *FindControlById(QdObject *container, uint16_t chunk_type, uint16_t owner_type,
                          uint32_t id) {
  QdObject *found = nullptr;
  FirstControl(container, [&](QdObject *control) {
    if (control->id == id && ControlMatches(control, chunk_type, owner_type))
      found = control;
    else if (control->getChunkType() == kQdChunkTypeGroup)
      found = FindControlById(control, chunk_type, 0, id);
    return found != nullptr;
  });
  return found;
}

uint32_t CountControls(QdObject *container, uint16_t chunk_type, uint16_t owner_type) {
  uint32_t count = 0;
  FirstControl(container, [&](QdObject *control) {
    if (ControlMatches(control, chunk_type, owner_type)) ++count;
    return false;
  });
  return count;
}

QdObject *NthControl(QdObject *container, uint16_t chunk_type, uint16_t owner_type,
                     uint32_t index) {
  return FirstControl(container, [&](QdObject *control) {
    return ControlMatches(control, chunk_type, owner_type) && index-- == 0;
  });
}

class StackChunkLookup final : public QdChunkObjectLookup {
 public:
  bool findDefaultStack(QdExecContext &, QdObjectPtr &r_stack) override {
    QdStack *stack = StackOf(gDefaultStack.get());
    if (stack == nullptr) return false;
    r_stack = {stack, 0};
    return true;
  }

  bool findStack(QdExecContext &, const QdObjectPtr &from, const QdChunkSelector &selector,
                 bool substack, QdObjectPtr &r_stack) override {
    QdStack *stack = StackOf(from.object);
    if (stack == nullptr) return false;
    QdStack *found = nullptr;
    if (selector.kind == QdChunkSelector::kOrdinal) {
      // "this stack" keeps the stack; other ordinals name no stack.
      found = selector.ordinal == kQdReferenceThis ? stack : nullptr;
    } else if (selector.kind == QdChunkSelector::kId) {
      found = findStackById(substack ? stack : MainStackOf(stack), selector.id);
    } else if (uint32_t n = substack ? 0 : NameNumber(selector.name); n != 0) {
      // A number counts the substacks of the stack itself.
      for (QdStack *s : QdListRange<QdStack>(stack->substacks))
        if (--n == 0) found = s;
    } else {
      found = stack->findSubstackByName(selector.name);
    }
    // Past the stack's own family, the dispatcher's stacks: the loaded ones, then the stack
    // files along the search path.
    if (found == nullptr && !substack && gDispatch != nullptr) {
      if (selector.kind == QdChunkSelector::kId)
        found = gDispatch->findStackById(selector.id);
      else if (selector.kind == QdChunkSelector::kName)
        found = gDispatch->findStackByName(selector.name, stack);
    }
    if (found == nullptr) return false;
    r_stack = {found, from.partId};
    return true;
  }

  bool findBackground(QdExecContext &, const QdObjectPtr &from, const QdChunkSelector &selector,
                      bool filter_only, QdObjectPtr &r_object) override {
    QdStack *stack = StackOf(from.object);
    QdObjectReference type;
    QdAutoRef<QdStringRef> text;
    if (stack == nullptr || !ToReference(selector, &type, text)) return false;
    QdObject *background = stack->findBackground(type, text, kQdChunkTypeGroup);
    if (filter_only) {
      // The background narrows the cards the card part counts; none found leaves them all.
      stack->setBackgroundFilter(background);
      r_object = {stack, from.partId};
      return background != nullptr;
    }
    if (background == nullptr) return false;
    r_object = {background, from.partId};
    return true;
  }

  bool findCard(QdExecContext &, const QdObjectPtr &from, const QdChunkSelector &selector,
                bool marked, QdObjectPtr &r_card) override {
    QdStack *stack = StackOf(from.object);
    if (stack == nullptr) return false;
    // A background as the container counts only the cards that show it.
    if (from.object->getChunkType() == kQdChunkTypeGroup) stack->setBackgroundFilter(from.object);
    QdCard *card = nullptr;
    if (selector.kind == QdChunkSelector::kOrdinal && selector.ordinal == kOrdinalRecent) {
      card = gRecentCards.getCard(-1);
    } else if (selector.kind == QdChunkSelector::kName &&
               QdStringIsEqualToCString(QdNameGetString(selector.name), "window",
                                        kQdStringOptionCompareExact)) {
      card = stack->findCard(kQdReferenceThis, nullptr, kQdChunkTypeCard);
    } else {
      QdObjectReference type;
      QdAutoRef<QdStringRef> text;
      if (ToReference(selector, &type, text)) {
        stack->setMarkedOnly(marked);
        // Only "window" as written means this card; other names are only names.
        card = type == kQdReferenceExpression ? stack->findCardByName(text)
                                              : stack->findCard(type, text, kQdChunkTypeCard);
      }
    }
    // The filters hold for this search only.
    stack->setMarkedOnly(false);
    stack->setBackgroundFilter(nullptr);
    if (card == nullptr) return false;
    r_card = {card, card->id};
    return true;
  }

  bool findThisCard(QdExecContext &, const QdObjectPtr &from, QdObjectPtr &r_card) override {
    QdChunkType type = from.object->getChunkType();
    if (type == kQdChunkTypeCard || type == kQdChunkTypeGroup) {
      r_card = from;
      return true;
    }
    if (type != kQdChunkTypeStack) return false;
    QdStack *stack = static_cast<QdStack *>(from.object);
    QdCard *card = stack->findCard(kQdReferenceThis, nullptr, kQdChunkTypeCard);
    stack->setMarkedOnly(false);
    if (card == nullptr) return false;
    r_card = {card, card->id};
    return true;
  }

  bool findControl(QdExecContext &, const QdObjectPtr &container, uint16_t chunk_type,
                   const QdChunkSelector &selector, uint16_t owner_type, bool stack_wide,
                   QdObjectPtr &r_control) override {
    QdObject *control = nullptr;
    switch (selector.kind) {
      case QdChunkSelector::kOrdinal: {
        uint32_t index;
        if (OrdinalIndex(selector.ordinal, CountControls(container.object, chunk_type, owner_type),
                         &index))
          control = NthControl(container.object, chunk_type, owner_type, index);
        break;
      }
      case QdChunkSelector::kId:
        control = FindControlById(container.object, chunk_type, owner_type, selector.id);
        break;
      case QdChunkSelector::kName:
        if (uint32_t n = NameNumber(selector.name); n != 0) {
          control = NthControl(container.object, chunk_type, owner_type, n - 1);
        } else {
          control = FirstControl(container.object, [&](QdObject *c) {
            return ControlMatches(c, chunk_type, owner_type) && QdObjectHasName(c, selector.name);
          });
        }
        break;
    }
    // Found on a card, the control is seen on that card.
    uint32_t part_id = container.object->getChunkType() == kQdChunkTypeCard ? container.object->id
                                                                            : container.partId;
    if (control == nullptr && stack_wide && selector.kind == QdChunkSelector::kId) {
      QdStack *stack = StackOf(container.object);
      if (stack != nullptr)
        control = stack->findObjectById(QdChunkType(chunk_type), selector.id, true);
      part_id = 0;
    }
    if (control == nullptr) return false;
    r_control = {control, part_id};
    return true;
  }

  // Stacks, cards and groups hold no text; the objects that do are still to come.
  bool copyObjectText(QdExecContext &, const QdObjectPtr &, QdStringRef *) override {
    return false;
  }

  uint32_t countObjects(QdExecContext &, const QdObjectPtr &object, uint16_t chunk_type,
                        uint16_t owner_type) override {
    QdObject *container = object.object;
    if (container->getChunkType() == kQdChunkTypeStack) {
      QdStack *stack = static_cast<QdStack *>(container);
      if (chunk_type == kQdChunkTypeCard) return stack->getCardNumber(nullptr);
      if (chunk_type == kQdChunkTypeBackground) {
        uint32_t count = 0;
        for (QdObject *control : QdListRange<QdObject>(stack->controls))
          if (ControlMatches(control, kQdChunkTypeGroup, kQdChunkTypeBackground)) ++count;
        return count;
      }
      // Controls are counted on the stack's current card.
      container = stack->findCard(kQdReferenceThis, nullptr, kQdChunkTypeCard);
      if (container == nullptr) return 0;
    }
    return CountControls(container, chunk_type, owner_type);
  }

 private:
  // The stack or one of its substacks with the id; id 0 finds none.
  static QdStack *findStackById(QdStack *main, uint32_t id) {
    if (id == 0) return nullptr;
    if (main->id == id) return main;
    for (QdStack *s : QdListRange<QdStack>(main->substacks))
      if (s->id == id) return s;
    return nullptr;
  }
};

StackChunkLookup gStackChunkLookup;

}  // namespace

void QdStackInstallChunkLookups() {
  gChunkObjectLookup = &gStackChunkLookup;
}
