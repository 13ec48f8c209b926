// The stacks library's searches behind the object parts of chunks: the default stack, stacks
// and substacks by name, number and id, backgrounds (alone or as a card filter), cards under
// the stack's card filter, this card, and groups and controls of cards and groups, with the
// stack-wide id fallback. Only stacks, cards and groups exist so far, with whatever controls
// they were given; no object here holds text.
#include <algorithm>
#include <string>

#include "engine/properties/properties.h"
#include "engine/script/script.h"
#include "engine/stack/card_controls.h"
#include "engine/stack/card_history.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/open_stack_list.h"
#include "engine/stack/record_class.h"
#include "engine/stack/reference_number.h"
#include "engine/stack/selection.h"
#include "engine/stack/stack_menu.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/template_objects.h"
#include "foundation/api/system.h"
#include "platform/linux-system/linux_system.h"

namespace {

// The kinds of the template objects, in the order of their chunk sources.
constexpr QdChunkType kTemplateKinds[] = {
    kQdChunkTypeButton,    kQdChunkTypeCard,      kQdChunkTypeField,  kQdChunkTypeGroup,
    kQdChunkTypeImage,     kQdChunkTypeGraphic,   kQdChunkTypeEps,    kQdChunkTypeScrollbar,
    kQdChunkTypeAudioClip, kQdChunkTypeVideoClip, kQdChunkTypePlayer, kQdChunkTypeStack,
};
static_assert(sizeof kTemplateKinds / sizeof kTemplateKinds[0] ==
              kQdChunkSourceTemplateStack - kQdChunkSourceTemplateButton + 1);

constexpr uint16_t kOrdinalRecent = 9;

// The stack itself answers at once; other objects walk up to theirs.
QdStack *StackOf(QdObject *object) {
  if (object == nullptr) return nullptr;
  if (QdStack *stack = object->asStack()) return stack;
  return QdObjectFindStack(object);
}

QdStack *MainStackOf(QdStack *stack) {
  return stack->getMainStack();
}

// A name that is a whole number (up to 65535) as that number, else 0.
uint32_t NameNumber(QdNameRef name) {
  uint32_t number;
  return QdReferenceTextToUInt16(QdNameGetString(name), &number) ? number : 0;
}

// The objects whose text chunks name: fields and buttons.
bool HoldsText(const QdObjectPtr &object) {
  if (object.object == nullptr) return false;
  const QdChunkType type = object.object->getChunkType();
  return type == kQdChunkTypeField || type == kQdChunkTypeButton;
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

// Whether a control counts as the chunk type (49: any control).
bool TypeMatches(QdObject *control, uint16_t chunk_type) {
  return chunk_type == kQdChunkTypeControl || control->getChunkType() == chunk_type;
}

// A control by id in a card or group, inside its groups too.
QdObject *FindControlById(QdObject *container, uint16_t chunk_type, uint16_t owner_type,
                          uint32_t id) {
  return QdControlFirstInLayer(container, owner_type, [&](QdObject *control) {
    return control->id == id && TypeMatches(control, chunk_type);
  });
}

uint32_t CountControls(QdObject *container, uint16_t chunk_type, uint16_t owner_type) {
  uint32_t count = 0;
  QdControlFirstInLayer(container, owner_type, [&](QdObject *control) {
    if (TypeMatches(control, chunk_type)) ++count;
    return false;
  });
  return count;
}

QdObject *NthControl(QdObject *container, uint16_t chunk_type, uint16_t owner_type,
                     uint32_t index) {
  return QdControlFirstInLayer(container, owner_type, [&](QdObject *control) {
    return TypeMatches(control, chunk_type) && index-- == 0;
  });
}

// The layer a control named on a card without one is looked for in: in a stack with card and
// background addressing, fields are background fields and other controls card controls; groups
// and the "control" and "menu" words take every layer, as they do in any stack.
uint16_t LayerOnCard(QdObject *container, uint16_t chunk_type, uint16_t owner_type) {
  if (owner_type != 0 || container->getChunkType() != kQdChunkTypeCard) return owner_type;
  if (chunk_type == kQdChunkTypeGroup || chunk_type == kQdChunkTypeControl ||
      chunk_type == kQdChunkTypeMenu)
    return 0;
  QdStack *stack = StackOf(container);
  if (stack == nullptr || !stack->getHcAddressing()) return 0;
  return chunk_type == kQdChunkTypeField ? kQdChunkTypeBackground : kQdChunkTypeCard;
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
    } else if (selector.kind == QdChunkSelector::kName) {
      // Only "window" as written means this card; other names are only names.
      QdStringRef text = QdNameGetString(selector.name);
      stack->setMarkedOnly(marked);
      if (QdStringGetLength(text) == 6 &&
          QdStringIsEqualToCString(text, "window", kQdStringOptionCompareExact))
        card = stack->findCard(kQdReferenceThis, nullptr, kQdChunkTypeCard);
      else
        card = stack->findCardByName(selector.name);
    } else {
      QdObjectReference type;
      QdAutoRef<QdStringRef> text;
      if (ToReference(selector, &type, text)) {
        stack->setMarkedOnly(marked);
        card = stack->findCard(type, text, kQdChunkTypeCard);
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
    if (container.object->getChunkType() == kQdChunkTypeGroup && owner_type == 0) {
      // A group's controls are its descendants, counted in pre-order.
      control =
          findInGroup(static_cast<QdGroup *>(container.object), QdChunkType(chunk_type), selector);
      if (control == nullptr) return false;
      r_control = {control, container.partId};
      return true;
    }
    owner_type = LayerOnCard(container.object, chunk_type, owner_type);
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
          control = QdControlFirstInLayer(container.object, owner_type, [&](QdObject *c) {
            return TypeMatches(c, chunk_type) && QdObjectHasName(c, selector.name);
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

  bool findMenuBar(QdExecContext &, QdObjectPtr &r_group) override {
    QdObject *group = gStackMenuBar.get();
    if (group == nullptr) group = gDefaultMenuBar.get();
    if (group == nullptr || group->getChunkType() != kQdChunkTypeGroup) return false;
    r_group = {group, 0};
    return true;
  }

  bool findSpecialObject(QdExecContext &ctx, uint16_t source_kind, uint16_t function_id,
                         QdObjectPtr &r_object) override {
    QdObject *object = nullptr;
    uint32_t part_id = 0;
    switch (source_kind) {
      case kQdChunkSourceTarget: {
        QdObjectPart target = gTarget.read();
        object = target.object;
        part_id = target.part;
        break;
      }
      case kQdChunkSourceTopStack:
        object = gTopStack.get();
        break;
      case kQdChunkSourceSelectedObject:
        object = gSelection.getFirst();
        break;
      case kQdChunkSourceClickStack:
      case kQdChunkSourceMouseStack:
        return gChunkPointerObjectFinder != nullptr &&
               gChunkPointerObjectFinder(ctx, source_kind, function_id, r_object);
      case kQdChunkSourceFunction:
        return findFunctionObject(ctx, function_id, r_object);
      case kQdChunkSourceMenuObject:
        object = gMenuObject.get();
        break;
      default:
        if (source_kind >= kQdChunkSourceTemplateButton &&
            source_kind <= kQdChunkSourceTemplateStack) {
          object = QdTemplateObjectGet(kTemplateKinds[source_kind - kQdChunkSourceTemplateButton]);
          break;
        }
        return false;
    }
    if (object == nullptr) return false;
    r_object = {object, part_id};
    return true;
  }

  bool findOwner(QdExecContext &, const QdObjectPtr &object, QdObjectPtr &r_owner) override {
    // A main stack belongs to the dispatcher, which is no object a script can name.
    if (object.object->getChunkType() == kQdChunkTypeStack && gDispatch != nullptr &&
        gDispatch->hasStack(static_cast<QdStack *>(object.object)))
      return false;
    QdObject *owner = object.object->getOwner();
    if (owner == nullptr || owner == gDispatch) return false;
    r_owner = {owner, object.partId};
    return true;
  }

  bool copyOwnerText(QdExecContext &ctx, const QdObjectPtr &object, QdStringRef *r_text) override {
    return object.object->getPropertyAsString(&ctx, object.partId, kQdPropertyIdOwner, false,
                                              r_text);
  }

  // The text as the bytes of an unnamed stack file, binary or script-only. The stack is marked
  // before it joins the main stacks, so nothing it brings runs as trusted; one whose name is
  // loaded already gives way to the loaded one, which stays as it was.
  bool buildStackFromText(QdExecContext &, QdStringRef text, bool untrusted,
                          QdObjectPtr &r_stack) override {
    if (gDispatch == nullptr) return false;
    char *chars = nullptr;
    uint32_t count = 0;
    if (!QdStringConvertToNative(text, &chars, &count)) return false;
    QdStack *stack = nullptr;
    QdAutoRef<QdStringRef> message;
    if (QdFileHandle *stream = QdMemoryFileHandleCreateWithBuffer(chars, count)) {
      if (gDispatch->readStack(kQdEmptyString, stream, nullptr, &stack, &message) ==
              kQdIoStatusNormal &&
          stack == nullptr)
        gDispatch->readScriptOnlyStack(kQdEmptyString, stream, nullptr, &stack);
      QdOsCloseFile(stream);
    }
    QdMemoryDeallocate(chars);
    if (stack == nullptr) return false;
    stack->origin = kQdStackOriginData;
    stack->untrusted = untrusted;
    gDispatch->addLoadedStack(kQdEmptyString, &stack);
    if (stack == nullptr) return false;
    r_stack = {stack, 0};
    return true;
  }

  bool findClip(QdExecContext &, const QdObjectPtr &from, uint16_t chunk_type,
                const QdChunkSelector &selector, QdObjectPtr &r_clip) override {
    QdStack *stack = StackOf(from.object);
    QdObjectReference type;
    QdAutoRef<QdStringRef> text;
    if (stack == nullptr || !ToReference(selector, &type, text)) return false;
    QdObject *clip = stack->findClip(type, text, QdChunkType(chunk_type));
    if (clip == nullptr) return false;
    r_clip = {clip, from.partId};
    return true;
  }

  // Stacks, cards and groups hold no text; a field's or a button's is its text property.
  bool copyObjectText(QdExecContext &ctx, const QdObjectPtr &object, QdStringRef *r_text) override {
    if (!HoldsText(object)) return false;
    QdExecValue value;
    if (!object.object->getProperty(&ctx, object.partId, kQdPropertyIdText, nullptr, false, &value))
      return false;
    const bool ok = QdExecValueCopyAsString(ctx, value, r_text);
    QdExecValueRelease(value);
    return ok;
  }

  bool putObjectText(QdExecContext &ctx, const QdObjectPtr &object, uint16_t preposition,
                     QdStringRef text) override {
    if (!HoldsText(object)) return false;
    QdAutoRef<QdStringRef> whole = QdAutoRef<QdStringRef>::Retained(text);
    if (preposition == kQdPrepositionBefore || preposition == kQdPrepositionAfter) {
      QdAutoRef<QdStringRef> old;
      if (!copyObjectText(ctx, object, &old)) return false;
      QdStringRef joined = nullptr;
      const bool ok = preposition == kQdPrepositionAfter
                          ? QdStringFormat(&joined, "%@%@", old.get(), text)
                          : QdStringFormat(&joined, "%@%@", text, old.get());
      if (!ok) return false;
      whole = QdAutoRef<QdStringRef>(joined);
    }
    QdExecValue value;
    QdExecValueSetValueRef(value, QdValueRetain(whole.get()));
    object.object->setProperty(&ctx, object.partId, kQdPropertyIdText, nullptr, false, value);
    QdExecValueRelease(value);
    return true;
  }

  uint32_t countObjects(QdExecContext &, const QdObjectPtr &object, uint16_t chunk_type,
                        uint16_t owner_type) override {
    QdObject *container = object.object;
    if (chunk_type == kQdChunkTypeMarked) {
      // The marked cards of the stack; a group counts the marked cards it is placed on.
      QdStack *stack = StackOf(container);
      if (stack == nullptr) return 0;
      uint32_t filter = stack->backgroundFilter;
      bool group = container->getChunkType() == kQdChunkTypeGroup;
      stack->setBackgroundFilter(group ? container : nullptr);
      stack->setMarkedOnly(true);
      uint32_t count = stack->getCardNumber(nullptr);
      stack->setMarkedOnly(false);
      stack->backgroundFilter = filter;
      return count;
    }
    if (chunk_type == kQdChunkTypeAudioClip || chunk_type == kQdChunkTypeVideoClip) {
      // Clips belong to the stack whatever object the count names.
      QdStack *stack = StackOf(container);
      if (stack == nullptr) return 0;
      uint32_t count = 0;
      QdObject *clips = chunk_type == kQdChunkTypeAudioClip ? stack->audioClips : stack->videoClips;
      for ([[maybe_unused]] QdObject *clip : QdListRange<QdObject>(clips)) ++count;
      return count;
    }
    if (container->getChunkType() == kQdChunkTypeStack) {
      QdStack *stack = static_cast<QdStack *>(container);
      if (chunk_type == kQdChunkTypeCard) return stack->getCardNumber(nullptr);
      if (chunk_type == kQdChunkTypeBackground) {
        uint32_t count = 0;
        for (QdObject *control : QdListRange<QdObject>(stack->controls))
          if (QdControlIsBackgroundGroup(control)) ++count;
        return count;
      }
      // Controls are counted on the stack's current card.
      container = stack->findCard(kQdReferenceThis, nullptr, kQdChunkTypeCard);
      if (container == nullptr) return 0;
    }
    if (container->getChunkType() == kQdChunkTypeGroup && owner_type == 0) {
      // The group's descendants of the type; the group itself is not counted.
      int16_t count = 0;
      static_cast<QdGroup *>(container)->countUpTo(QdChunkType(chunk_type), nullptr, &count);
      if (chunk_type == kQdChunkTypeGroup || chunk_type == kQdChunkTypeControl) --count;
      return uint16_t(count);
    }
    return CountControls(container, chunk_type, LayerOnCard(container, chunk_type, owner_type));
  }

 private:
  static QdObject *findInGroup(QdGroup *group, QdChunkType type, const QdChunkSelector &selector) {
    switch (selector.kind) {
      case QdChunkSelector::kOrdinal:
        return group->findChildByOrdinal(selector.ordinal, type);
      case QdChunkSelector::kId:
        return group->findChildById(selector.id, type);
      case QdChunkSelector::kName:
        return group->findChildByName(QdNameGetString(selector.name), type);
    }
    return nullptr;
  }

  // The objects of the interface state that the stacks library keeps: the drag source and
  // destination, the found field and the focused object (the innermost control with the
  // keyboard focus on the default stack's current card, else that card). The click and
  // selection objects come from the field finder; the pointer's from the interface library's.
  static bool findFunctionObject(QdExecContext &ctx, uint16_t function_id, QdObjectPtr &r_object) {
    QdObject *object = nullptr;
    switch (function_id) {
      case kQdFunctionIdClickcharchunk:
      case kQdFunctionIdClickchunk:
      case kQdFunctionIdClickfield:
      case kQdFunctionIdClickline:
      case kQdFunctionIdClicktext:
      case kQdFunctionIdSelectedchunk:
      case kQdFunctionIdSelectedfield:
      case kQdFunctionIdSelectedlines:
      case kQdFunctionIdSelectedtext:
        object = gChunkFieldFinder != nullptr ? gChunkFieldFinder(function_id) : nullptr;
        break;
      case 57:
        object = gDragDestination.get();
        break;
      case 58:
        object = gDragSource.get();
        break;
      case 61:
        // The field a drop landed in, once a drop has a destination.
        object = gDragDestination.get() != nullptr ? gDropField.get() : nullptr;
        break;
      case 73:
        if (QdStack *stack = StackOf(gDefaultStack.get()); stack != nullptr) {
          QdCard *card = stack->findCard(kQdReferenceThis, nullptr, kQdChunkTypeCard);
          stack->setMarkedOnly(false);
          QdControl *focused = card != nullptr ? card->getInnermostFocusedControl() : nullptr;
          object = focused != nullptr ? static_cast<QdObject *>(focused) : card;
        }
        break;
      case 79:
      case 80:
      case 81:
      case 83:
        object = gFoundField.get();
        break;
      case kQdFunctionIdSelectedimage:
        object = gActivePaintImage.get();
        break;
      case 134:
      case 135:
      case 138:
      case 140:
      case 143:
        return gChunkPointerObjectFinder != nullptr &&
               gChunkPointerObjectFinder(ctx, kQdChunkSourceFunction, function_id, r_object);
      default:
        return false;
    }
    if (object == nullptr) return false;
    r_object = {object, 0};
    return true;
  }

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
