// Creating, cloning, copying, cutting and deleting objects (see exec_objects.h). The default
// stack is switched only for the time of a copy and always restored while it lives.
#include "engine/commands/exec_objects.h"

#include <new>
#include <string>

#include "engine/controls/controls.h"

namespace {

enum : uint16_t {
  kErrorCantDelete = 76,
  kErrorCloneFailed = 104,
  kErrorCloneCantModify = 105,
  kErrorCopyDestination = 124,
  kErrorCopyType = 126,
  kErrorCreateMainStack = 131,
  kErrorCreateCantModify = 134,
};

// Puts the default stack back on leaving the scope, when it still exists.
class DefaultStackKeeper {
 public:
  DefaultStackKeeper() : saved_(gDefaultStack) {}
  ~DefaultStackKeeper() {
    if (saved_.isValid() && !gDefaultStack.refersTo(saved_.get())) gDefaultStack = saved_;
  }

 private:
  QdObjectHandle saved_;
};

QdStack *AsStack(QdObject *object) {
  return object != nullptr && object->getChunkType() == kQdChunkTypeStack
             ? static_cast<QdStack *>(object)
             : nullptr;
}

bool CantModify(QdStack *stack) {
  return stack != nullptr && stack->getCantModify();
}

void SetNameIfGiven(QdExecContext &ctx, QdObject *object, QdStringRef name) {
  if (name != nullptr) object->setPropertyToString(&ctx, 0, kQdPropertyIdName, false, name);
}

// The failure for a kind of object whose class this build does not have: the kind's word is
// the error's hint, so the report says what could not be made.
void FailMissingKind(QdExecContext &ctx, const char *kind) {
  QdAutoRef<QdStringRef> hint;
  if (!QdStringCreateWithCString(kind, &hint)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  ctx.throwError(kQdExecErrorNotAvailable, hint);
}

// The kind error 856 names when no class of this build makes a control of the type; null for
// the types that are not a kind of control.
const char *KindWord(uint32_t type) {
  if (type == kQdChunkTypeMenu) return "menu";
  if (type < kQdChunkTypeButton || type > kQdChunkTypeField || type == kQdChunkTypeMagnifier ||
      type == kQdChunkTypeColorPalette)
    return nullptr;
  return QdChunkTypeGetName(QdChunkType(type));
}

// The card a control lands on when its container is a stack, or when there is none.
QdObject *ContainerOrCurrentCard(QdObject *container) {
  if (container == nullptr) container = QdStackGetDefault();
  // A stack always shows a card: one that has none yet gets its first card here.
  if (QdStack *stack = AsStack(container))
    return stack->findCard(kQdReferenceThis, nullptr, kQdChunkTypeCard);
  return container;
}

// A copy of the control placed in the container: the copy takes the container as its owner
// while it is made, then the source gets its own owner back.
QdControl *CopyControlInto(QdControl *control, QdObject *container, uint32_t placement) {
  QdObjectHandle owner = control->parent;
  control->parent = container;
  QdControl *copy = control->clone(true, placement, false);
  control->parent = owner;
  return copy;
}

// The template a new object is being copied from. A reset by a handler of the new object's
// message replaces the template but leaves this one to the copy, which frees it when done.
QdObject *gTemplateInUse = nullptr;

// Marks the template in use for the time of one copy; copies nest when a handler of the new
// object's message creates another.
class TemplateUse {
 public:
  explicit TemplateUse(QdObject *pattern) : pattern_(pattern), outer_(gTemplateInUse) {
    gTemplateInUse = pattern;
  }
  // Gives the template its visibility back, or frees it when a reset replaced it meanwhile and
  // no outer copy still uses it.
  void release(QdObject *current, bool visible) {
    gTemplateInUse = outer_;
    if (pattern_ == current)
      pattern_->setFlag(visible, kQdObjectFlagVisible);
    else if (pattern_ != outer_)
      delete pattern_;
  }

 private:
  QdObject *pattern_;
  QdObject *outer_;
};

// A new stack made from the template stack; null, with the error status set, when none is.
QdStack *MakeStackFromTemplate(QdExecContext &ctx, bool invisible) {
  QdStack *made = nullptr;
  if (QdStack *pattern = AsStack(gTemplateStack.get())) {
    const bool visible = pattern->getFlag(kQdObjectFlagVisible);
    if (invisible) pattern->setFlag(false, kQdObjectFlagVisible);
    TemplateUse use(pattern);
    made = pattern->newStack();
    use.release(gTemplateStack.get(), visible);
  }
  if (made == nullptr) ctx.setStatus(kQdExecStatusError);
  return made;
}

// Deletes one object through its own checks; a stack also leaves the stacks to destroy. A
// control goes to the undo list (which owns it from then on) so undo can bring it back.
bool DeleteOne(QdObject *object, bool *x_undo_cleared) {
  if (object->isControl()) {
    const uint32_t layer = QdObjectGetLayer(object);
    if (!object->deleteObject(true)) return false;
    if (!*x_undo_cleared) {
      QdUndoListClear(&gUndoList);
      *x_undo_cleared = true;
    }
    QdUndoRecord *record = new QdUndoRecord;
    record->kind = kQdUndoDelete;
    record->first = int16_t(layer);
    QdUndoListAdd(&gUndoList, object, record);
    return true;
  }
  if (!object->deleteObject(true)) return false;
  if (QdStack *stack = AsStack(object)) gStacksToDestroy.remove(stack);
  object->scheduleDeletion(false);
  return true;
}

// Whether the destination can receive every object: stacks, clips and cards go into a stack,
// controls onto a stack, card or group.
bool DestinationFits(const QdObjectPtr *objects, uint32_t count, QdObject *destination) {
  const QdChunkType to = destination->getChunkType();
  for (uint32_t i = 0; i < count; ++i) {
    const QdChunkType type = objects[i].object->getChunkType();
    const bool fits = type < kQdChunkTypeCard + 1
                          ? to == kQdChunkTypeStack
                          : to == kQdChunkTypeStack || to == kQdChunkTypeCard ||
                                to == kQdChunkTypeGroup;
    if (!fits) return false;
  }
  return true;
}

void CopyOrCutObjectsTo(QdExecContext &ctx, const QdObjectPtr *objects, uint32_t count,
                        QdObject *destination, bool cut) {
  if (!DestinationFits(objects, count, destination)) {
    ctx.throwError(kErrorCopyDestination);
    return;
  }
  QdObjectHandle last;
  bool undo_cleared = false;
  for (uint32_t i = 0; i < count; ++i) {
    QdObject *object = objects[i].object;
    QdObject *made = nullptr;
    // A cut moves: the source must be free to go before anything is copied, so a refusal
    // changes nothing.
    if (cut && !object->isDeletable()) {
      ctx.throwError(kErrorCantDelete);
      return;
    }
    const QdChunkType type = object->getChunkType();
    if (type == kQdChunkTypeCard) {
      DefaultStackKeeper keeper;
      gDefaultStack = destination;
      QdStack *stack = static_cast<QdStack *>(destination);
      made = QdExecInterfaceCardWithEditingEnded(static_cast<QdCard *>(object), stack)
                 ->clone(true, true, stack);
    } else if (object->isControl() && type != kQdChunkTypeMagnifier) {
      QdObject *container = ContainerOrCurrentCard(destination);
      made = container != nullptr ? CopyControlInto(object->asControl(), container, 0) : nullptr;
      if (made == nullptr) {
        FailMissingKind(ctx, object->getTypeName());
        return;
      }
    } else {
      ctx.throwError(kErrorCopyType);
      return;
    }
    last = made;
    if (cut && !DeleteOne(object, &undo_cleared)) {
      ctx.throwError(kErrorCantDelete);
      return;
    }
  }
  if (last.isValid()) QdExecInterfacePutLongIdIntoIt(ctx, last.get());
}

}  // namespace

void QdExecInterfacePutLongIdIntoIt(QdExecContext &ctx, QdObject *object) {
  QdAutoRef<QdStringRef> id;
  if (!object->getLongId(0, &id)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  ctx.setIt(id);
}

// A new control takes its name, its group's bounds follow it, and its long id goes into "it".
static QdControl *FinishCreatedControl(QdExecContext &ctx, QdControl *copy, QdStringRef name) {
  QdObjectHandle made(copy);
  if (!made.isValid()) {
    ctx.setStatus(kQdExecStatusError);
    return nullptr;
  }
  SetNameIfGiven(ctx, copy, name);
  copy->updateParentGroupBounds();
  QdExecInterfacePutLongIdIntoIt(ctx, copy);
  return copy;
}

// A control of a kind a library above registered: a copy of the kind's template, which gives
// the kind's defaults, centred on the card. Kinds without a class in this build fail
// naming the kind; an unnamed kind makes nothing.
static QdControl *CreateRegisteredControl(QdExecContext &ctx, QdStringRef name, uint32_t type,
                                          QdObject *container, bool invisible) {
  // A copy of the kind's template, which scripts may have changed, else a new object.
  QdObject *model = KindWord(type) != nullptr ? QdTemplateObjectGet(QdChunkType(type)) : nullptr;
  QdControl *model_control = model != nullptr ? model->asControl() : nullptr;
  QdControl *pattern = model_control != nullptr ? model_control->clone(false, 0, false)
                       : KindWord(type) != nullptr ? QdRecordClassCreateControl(QdChunkType(type))
                                                   : nullptr;
  if (pattern == nullptr) {
    if (const char *kind = KindWord(type)) FailMissingKind(ctx, kind);
    return nullptr;
  }
  QdObject *owner = ContainerOrCurrentCard(container);
  if (owner == nullptr) {
    delete pattern;
    ctx.setStatus(kQdExecStatusError);
    return nullptr;
  }
  pattern->rect.x = pattern->rect.y = -1;
  if (invisible) pattern->setFlag(false, kQdObjectFlagVisible);
  QdControl *copy = CopyControlInto(pattern, owner, 3);
  delete pattern;
  return FinishCreatedControl(ctx, copy, name);
}

QdControl *QdExecInterfaceCreateRegisteredControl(QdExecContext &ctx, uint32_t type,
                                                  QdObject *container) {
  QdStack *stack = container != nullptr ? QdObjectFindStack(container) : QdStackGetDefault();
  if (CantModify(stack)) {
    ctx.throwError(kErrorCreateCantModify);
    return nullptr;
  }
  return CreateRegisteredControl(ctx, nullptr, type, container, false);
}

void QdExecInterfaceCreateStack(QdExecContext &ctx, QdObject *mainStack, QdStringRef name,
                                bool invisible) {
  QdAutoRef<QdStringRef> main_name;
  if (mainStack != nullptr &&
      !mainStack->getPropertyAsString(&ctx, 0, kQdPropertyIdName, false, &main_name)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  DefaultStackKeeper keeper;
  QdStack *made = MakeStackFromTemplate(ctx, invisible);
  if (made == nullptr) return;
  QdObjectHandle handle(made);
  if (mainStack != nullptr) {
    made->setPropertyToString(&ctx, 0, kQdPropertyIdMainstack, false, main_name);
    if (ctx.hasError()) {
      if (handle.isValid() && made->deleteObject(false)) made->scheduleDeletion(false);
      ctx.throwError(kErrorCreateMainStack);
      return;
    }
  }
  if (!handle.isValid()) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  SetNameIfGiven(ctx, made, name);
  QdExecInterfacePutLongIdIntoIt(ctx, made);
}

void QdExecInterfaceCreateStackWithGroup(QdExecContext &ctx, QdObject *group, QdStringRef name,
                                         bool invisible) {
  DefaultStackKeeper keeper;
  QdStack *made = MakeStackFromTemplate(ctx, invisible);
  if (made == nullptr) return;
  QdObjectHandle handle(made);
  if (QdStack *from = QdObjectFindStack(group)) made->setRectangleAndLayer(from->rect);
  if (made->currentCard == nullptr) made->appendNewCard();
  QdControl *source = group->asControl();
  QdControl *copy = source != nullptr ? source->clone(false, 0, false) : nullptr;
  if (copy != nullptr && made->currentCard != nullptr) {
    copy->parent = made->currentCard;
    copy->id = 0;
    copy->placeNew(0, false);
  }
  if (!handle.isValid()) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  SetNameIfGiven(ctx, made, name);
  QdExecInterfacePutLongIdIntoIt(ctx, made);
}

void QdExecInterfaceCreateScriptOnlyStack(QdExecContext &ctx, QdStringRef name) {
  // A script-only stack is made as its file would be read: one card, an empty script.
  const char kText[] = "script \"Untitled\"\n";
  QdStack *made = QdParseScriptOnlyStack(reinterpret_cast<const uint8_t *>(kText),
                                         sizeof kText - 1);
  if (made == nullptr || gDispatch == nullptr) {
    delete made;
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdStack *first = gDispatch->getStacks();
  made->parent = first != nullptr ? static_cast<QdObject *>(first) : gDispatch;
  gDispatch->addStack(made);
  QdObjectHandle handle(made);
  made->message(QdNAME("newStack"), nullptr);
  if (!handle.isValid()) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  made->setFlag(false, kQdObjectFlagVisible);
  SetNameIfGiven(ctx, made, name);
  QdExecInterfacePutLongIdIntoIt(ctx, made);
}

QdCard *QdExecInterfaceCardWithEditingEnded(QdCard *card, QdStack *target) {
  QdStack *own = card->getStackObject();
  const bool temporary = own != nullptr && own->editedGroup != nullptr && card == own->currentCard;
  if (own != nullptr) own->stopEditingGroup();
  if (target != nullptr) target->stopEditingGroup();
  return temporary ? own->currentCard : card;
}

void QdExecInterfaceCreateCard(QdExecContext &ctx, QdStringRef name, QdObject *stack, bool) {
  QdStack *target = stack != nullptr ? AsStack(stack) : QdStackGetDefault();
  if (target == nullptr) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (CantModify(target)) {
    ctx.throwError(kErrorCreateCantModify);
    return;
  }
  // The new card joins the stack's own cards, not the one that shows an edited background.
  target->stopEditingGroup();
  if (gTemplateCard == nullptr) gTemplateCard = new QdCard;
  QdCard *pattern = gTemplateCard;
  TemplateUse use(pattern);
  QdObjectHandle made(pattern->clone(true, false, target));
  use.release(gTemplateCard, pattern->getFlag(kQdObjectFlagVisible));
  if (!made.isValid()) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  SetNameIfGiven(ctx, made.get(), name);
  QdExecInterfacePutLongIdIntoIt(ctx, made.get());
}

void QdExecInterfaceCreateControl(QdExecContext &ctx, QdStringRef name, uint32_t type,
                                  QdObject *container, bool invisible) {
  QdStack *stack = container != nullptr ? QdObjectFindStack(container) : QdStackGetDefault();
  if (CantModify(stack)) {
    ctx.throwError(kErrorCreateCantModify);
    return;
  }
  if (type != kQdChunkTypeGroup && type != kQdChunkTypeBackground) {
    CreateRegisteredControl(ctx, name, type, container, invisible);
    return;
  }
  QdObject *owner = ContainerOrCurrentCard(container);
  if (owner == nullptr) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (gTemplateGroup == nullptr) gTemplateGroup = new QdGroup;
  QdGroup *pattern = gTemplateGroup;
  const bool visible = pattern->getFlag(kQdObjectFlagVisible);
  if (invisible) pattern->setFlag(false, kQdObjectFlagVisible);
  TemplateUse use(pattern);
  QdControl *copy = CopyControlInto(pattern, owner, 3);
  use.release(gTemplateGroup, visible);
  FinishCreatedControl(ctx, copy, name);
}

// A widget control bound to the kind: made as any registered control, then bound, so that a
// kind with no loaded module still leaves a control that keeps its kind.
void QdExecInterfaceCreateWidget(QdExecContext &ctx, QdStringRef name, QdNameRef kind,
                                 QdObject *container, bool invisible) {
  QdStack *stack = container != nullptr ? QdObjectFindStack(container) : QdStackGetDefault();
  if (CantModify(stack)) {
    ctx.throwError(kErrorCreateCantModify);
    return;
  }
  QdObject *owner = ContainerOrCurrentCard(container);
  if (owner == nullptr) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdControl *pattern = QdRecordClassCreateControl(kQdChunkTypeWidget);
  if (pattern == nullptr) {
    FailMissingKind(ctx, "widget");
    return;
  }
  pattern->rect.x = pattern->rect.y = -1;
  if (invisible) pattern->setFlag(false, kQdObjectFlagVisible);
  QdControl *copy = CopyControlInto(pattern, owner, 3);
  delete pattern;
  if (copy == nullptr) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  static_cast<QdWidget *>(copy)->bind(kind, nullptr);
  FinishCreatedControl(ctx, copy, name);
}

void QdExecInterfaceClone(QdExecContext &ctx, QdObject *object, QdStringRef name,
                          bool invisible) {
  DefaultStackKeeper keeper;
  QdObjectHandle made;
  switch (object->getChunkType()) {
    case kQdChunkTypeStack: {
      QdStack *source = static_cast<QdStack *>(object);
      QdAutoRef<QdStringRef> short_name;
      if (!source->getPropertyAsString(&ctx, 0, kQdPropertyIdShortName, false, &short_name)) {
        ctx.setStatus(kQdExecStatusError);
        return;
      }
      QdStack *copy = source->newStack();
      made = copy;
      if (!made.isValid()) break;
      if (name == nullptr) {
        QdAutoRef<QdStringRef> copy_name;
        if (!QdStringFormat(&copy_name, "Copy of %@", short_name.get())) {
          ctx.setStatus(kQdExecStatusError);
          return;
        }
        copy->setPropertyToString(&ctx, 0, kQdPropertyIdName, false, copy_name);
      }
      if (invisible) copy->setFlag(false, kQdObjectFlagVisible);
      break;
    }
    case kQdChunkTypeCard: {
      QdStack *target = QdStackGetDefault();
      if (target == nullptr) break;
      if (CantModify(target)) {
        ctx.throwError(kErrorCloneCantModify);
        return;
      }
      made = QdExecInterfaceCardWithEditingEnded(static_cast<QdCard *>(object), target)
                 ->clone(true, true, target);
      break;
    }
    case kQdChunkTypeGroup: {
      // While a group is edited in place its children stand on the editing card, and a copy
      // would land inside the group itself.
      QdStack *stack = QdObjectFindStack(object);
      if (stack != nullptr && stack->editedGroup == object) {
        ctx.throwError(kErrorCloneFailed);
        return;
      }
      [[fallthrough]];
    }
    default: {
      QdControl *control = object->isControl() ? object->asControl() : nullptr;
      if (control == nullptr || object->getChunkType() == kQdChunkTypeMagnifier) break;
      if (CantModify(QdObjectFindStack(object))) {
        ctx.throwError(kErrorCloneCantModify);
        return;
      }
      QdControl *copy = control->clone(true, 11, false);
      if (copy == nullptr) {
        FailMissingKind(ctx, object->getTypeName());
        return;
      }
      if (invisible) copy->setFlag(false, kQdObjectFlagVisible);
      made = copy;
      break;
    }
  }
  if (!made.isValid()) {
    ctx.throwError(kErrorCloneFailed);
    return;
  }
  SetNameIfGiven(ctx, made.get(), name);
  QdExecInterfacePutLongIdIntoIt(ctx, made.get());
}

void QdExecInterfaceCopyObjectsTo(QdExecContext &ctx, const QdObjectPtr *objects,
                                  uint32_t count, QdObject *destination) {
  CopyOrCutObjectsTo(ctx, objects, count, destination, false);
}

void QdExecInterfaceCutObjectsTo(QdExecContext &ctx, const QdObjectPtr *objects, uint32_t count,
                                 QdObject *destination) {
  CopyOrCutObjectsTo(ctx, objects, count, destination, true);
}

void QdExecInterfaceDelete(QdExecContext &ctx) {
  const bool deleted = gSelection.deleteObjects();
  if (!deleted && gExecErrors != nullptr && gExecErrors->getCount() != 0)
    ctx.setStatus(kQdExecStatusError);
}

void QdExecInterfaceDeleteObjects(QdExecContext &ctx, const QdObjectPtr *objects,
                                  uint32_t count) {
  // Held by handles: a delete message's handler may delete a later object of the list itself.
  std::vector<QdObjectHandle> handles;
  for (uint32_t i = 0; i < count; ++i) handles.emplace_back(objects[i].object);
  bool undo_cleared = false;
  for (const QdObjectHandle &handle : handles) {
    QdObject *object = handle.get();
    if (object == nullptr) continue;
    if (!DeleteOne(object, &undo_cleared)) {
      ctx.throwError(kErrorCantDelete);
      return;
    }
  }
}

namespace {

// Whether the last undo left the list as it stands; a later editing operation changes the
// list's generation, and then there is nothing to redo.
bool gUndone = false;
uint32_t gUndoneGeneration = 0;

}  // namespace

void QdExecInterfaceUndo(QdExecContext &) {
  gUndone = QdUndoListUndo(&gUndoList);
  gUndoneGeneration = gUndoList.generation;
}

void QdExecInterfaceRedo(QdExecContext &) {
  if (!gUndone || gUndoList.generation != gUndoneGeneration) return;
  QdUndoListUndo(&gUndoList);
  gUndone = false;
}

void QdExecInterfaceResetTemplate(QdExecContext &ctx, uint32_t target) {
  enum : uint32_t { kTemplateCard = 6, kTemplateGroup = 10, kTemplateStack = 14 };
  switch (target) {
    case kTemplateCard:
      if (gTemplateCard != gTemplateInUse) delete gTemplateCard;
      gTemplateCard = new (std::nothrow) QdCard;
      return;
    case kTemplateGroup:
      if (gTemplateGroup != gTemplateInUse) delete gTemplateGroup;
      gTemplateGroup = new (std::nothrow) QdGroup;
      return;
    case kTemplateStack: {
      if (gTemplateStack.get() != gTemplateInUse) delete gTemplateStack.get();
      gTemplateStack.reset();
      if (QdStack *stack = new (std::nothrow) QdStack) gTemplateStack = stack;
      return;
    }
    default: {
      // The template kinds by target from 4; card, group and stack are handled above.
      static const struct {
        const char *kind;
        QdChunkType type;
      } kKinds[] = {{"audioclip", kQdChunkTypeAudioClip}, {"button", kQdChunkTypeButton},
                    {nullptr, kQdChunkTypeCard},          {"eps", kQdChunkTypeEps},
                    {"field", kQdChunkTypeField},         {"graphic", kQdChunkTypeGraphic},
                    {nullptr, kQdChunkTypeGroup},         {"image", kQdChunkTypeImage},
                    {"player", kQdChunkTypePlayer},       {"scrollbar", kQdChunkTypeScrollbar},
                    {nullptr, kQdChunkTypeStack},         {"videoclip", kQdChunkTypeVideoClip}};
      const char *kind = target >= 4 && target <= 15 ? kKinds[target - 4].kind : nullptr;
      if (kind != nullptr && QdTemplateObjectReset(kKinds[target - 4].type)) return;
      FailMissingKind(ctx, kind != nullptr ? kind : "template");
      return;
    }
  }
}
