// Copies of a stack: the copy of a whole stack with its controls and cards under their own ids,
// a new stack made from a pattern, and a stack pasted from the clipboard. An unnamed copy is
// named from the time, so copies made in one second still differ.
#include <ctime>

#include "engine/object/object.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/script_only_stack.h"
#include "engine/stack/stack_mode.h"

namespace {

time_t ClockNow() {
  return time(nullptr);
}

// The run-time state a copy does not take over: it starts closed, unfocused and not deleted.
constexpr uint32_t kWindowStateBits =
    kQdStackStateKeyFocus | kQdStackStateRaiseDeferred | kQdStackStateOpening |
    kQdStackStateResumeOwed | kQdStackStateClosing | kQdStackStateBeingDeleted |
    kQdStackStateTitleStale | kQdStackStateGeometrySync | kQdStackStateForeignWindow |
    // iconified, a reshape waiting, geometry sync suspended
    0x40000 | 0x800000 | 0x2000000;

// The second of the last name made from the time, and the suffix the next name of that second
// takes.
time_t gLastNamingTime = -1;
uint32_t gNamingCounter = 2;

void NameFromTime(QdStack *stack) {
  time_t now = gStackCopyClock();
  QdAutoRef<QdStringRef> text;
  bool made;
  if (now == gLastNamingTime) {
    made = QdStringFormat(&text, "Stack %lld.%u", static_cast<long long>(now), gNamingCounter++);
  } else {
    made = QdStringFormat(&text, "Stack %lld", static_cast<long long>(now));
    gLastNamingTime = now;
    gNamingCounter = 2;
  }
  QdAutoRef<QdNameRef> name;
  if (made && QdNameCreate(text, &name))
    stack->setNameRef(name);
  else
    QdErrorReset();
}

// A copy of the control that is not placed; a group's children keep their ids too.
QdControl *CopyControl(QdObject *control) {
  if (control->getChunkType() == kQdChunkTypeGroup)
    return static_cast<QdGroup *>(control)->duplicate(false, 0, true, false);
  QdControl *as_control = control->asControl();
  return as_control != nullptr ? as_control->clone(false, 0, false) : nullptr;
}

bool SameName(QdStack *stack, QdStringRef name) {
  QdNameRef own = stack->getName() != nullptr ? stack->getName() : kQdEmptyName;
  return QdStringIsEqualTo(QdNameGetString(own), name, kQdStringOptionCompareCaseless);
}

// Whether a main stack or substack the dispatcher holds has the name (the empty name too).
bool IsKnownName(QdStringRef name) {
  for (QdStack *stack : QdListRange<QdStack>(gDispatch->getStacks())) {
    if (SameName(stack, name)) return true;
    for (QdStack *substack : QdListRange<QdStack>(stack->substacks))
      if (SameName(substack, name)) return true;
  }
  return false;
}

// A main stack of the dispatcher: owned by its first stack (the dispatcher when it has none).
// Before the dispatcher exists the stack stays with the owner it has.
void AddToDispatcher(QdStack *stack) {
  if (gDispatch == nullptr) return;
  QdStack *first = gDispatch->getStacks();
  stack->parent = first != nullptr ? static_cast<QdObject *>(first) : gDispatch;
  gDispatch->addStack(stack);
}

void CentreOnDefaultStack(QdStack *stack, int32_t offset) {
  QdStack *target = QdStackGetDefault();
  if (target == nullptr || target == stack) return;
  const QdRectangle &around = target->rect;
  stack->rect.x = int16_t(around.x + (int32_t(around.width) - stack->rect.width) / 2 + offset);
  stack->rect.y = int16_t(around.y + (int32_t(around.height) - stack->rect.height) / 2 + offset);
}

}  // namespace

time_t (*gStackCopyClock)() = ClockNow;
QdObjectHandle gTemplateStack;

QdStack::QdStack(const QdStack &source) : QdObject(source) {
  // A copy takes the stack's own cards and controls, not those of a background edited in place.
  const_cast<QdStack &>(source).stopEditingGroup();
  id = source.id;
  state &= ~kWindowStateBits;
  if (getName() == nullptr || QdNameIsEmpty(getName())) NameFromTime(this);
  title = source.title;
  minWidth = source.minWidth;
  minHeight = source.minHeight;
  maxWidth = source.maxWidth;
  maxHeight = source.maxHeight;
  decorations = source.decorations;
  windowShapeId = source.windowShapeId;
  externals = source.externals;
  menuBar = source.menuBar;
  stackFiles = source.stackFiles;
  if (source.linkAttributes != nullptr)
    linkAttributes = new QdLinkAttributes(*source.linkAttributes);
  menuFlags = uint8_t(source.menuFlags & (kQdStackMenuFlagScriptOnly | kQdStackMenuFlagTextMenu));
  viewFullscreenMode = source.viewFullscreenMode;
  scaleFactor = source.scaleFactor;
  // A copy of a stack read from outside is no more trusted than the stack itself.
  untrusted = source.untrusted;
  rect.height = uint16_t(rect.height + source.verticalScroll);
  recomputeView(false);

  for (QdObject *control : QdListRange<QdObject>(source.controls)) {
    QdControl *copy = CopyControl(control);
    // A control of a class that has no copy yet stays with the source alone.
    if (copy == nullptr) continue;
    copy->id = control->id;
    appendControl(copy);
  }
  // The controls keep their ids, so the cards' entries and the per-card data the controls
  // carry under the cards' ids stay bound to the copied cards.
  for (QdCard *card : QdListRange<QdCard>(source.cards)) {
    QdCard *copy = new QdCard(*card);
    copy->id = card->id;
    appendCard(copy);
  }
}

QdStack *QdStack::newStack() {
  QdStack *stack = QdModeCopyStack(*this);
  if (stack == nullptr) return nullptr;
  AddToDispatcher(stack);
  QdStack *pattern_template = static_cast<QdStack *>(gTemplateStack.get());
  if (this != pattern_template || (pattern_template->rect.x == 0 && pattern_template->rect.y == 0))
    CentreOnDefaultStack(stack, gNewStackOffset);
  QdObjectHandle made(stack);
  stack->message(gNameNewStack, nullptr);
  return static_cast<QdStack *>(made.get());
}

void QdStack::paste() {
  if (gDispatch == nullptr) return;
  QdStringRef own = getName() != nullptr ? QdNameGetString(getName()) : kQdEmptyString;
  if (IsKnownName(own)) {
    QdAutoRef<QdStringRef> base;
    if (QdStringIsEmpty(own))
      QdStringCreateWithCString("Unnamed", &base);
    else
      base = QdAutoRef<QdStringRef>::Retained(own);
    QdAutoRef<QdStringRef> candidate;
    for (uint32_t i = 1; base; ++i) {
      bool made = i == 1 ? QdStringFormat(&candidate, "Copy of %@", base.get())
                         : QdStringFormat(&candidate, "Copy (%u) of %@", i, base.get());
      if (!made) break;
      if (IsKnownName(candidate)) continue;
      QdAutoRef<QdNameRef> name;
      if (QdNameCreate(candidate, &name)) setNameRef(name);
      break;
    }
    QdErrorReset();
  }
  AddToDispatcher(this);
  CentreOnDefaultStack(this, 0);
  openWindow(rect, kQdStackModeDefault, nullptr, 0, 0);
}
