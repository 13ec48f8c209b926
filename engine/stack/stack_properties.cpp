// The stack's property table: the object properties a stack refuses, its document rows
// (identity and structure, files, flags, title, the card and group lists, link and invisible
// settings) and, from stack_window_properties.cpp, its window rows. Rows whose work needs the
// dispatcher or card navigation refuse the set until those exist.
#include <string>
#include <vector>

#include "engine/object/object.h"
#include "engine/stack/card_history.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/external_list.h"
#include "engine/stack/parent_script.h"
#include "engine/stack/property_rows.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_properties.h"
#include "engine/stack/stack_mode.h"
#include "foundation/api/system.h"

namespace {

enum : uint16_t {
  kErrorCannotDelete = 347,
  kErrorIdBelowStack = 557,
  kErrorNoSuchSubstack = 559,
  kErrorCannotBecomeSubstack = 560,
  kErrorNoSuchStack = 565,
  kErrorNotMainStack = 566,
  kErrorBadDocumentPath = 882,
};

// These masks belong to different words and can't be swapped: the kQdStackFlag ones go through the
// property flag helpers, kQdStackStateMacCharset through getStateFlag, kQdStackModifiedMark
// through the stack flag helpers, and kQdStackMenuScriptOnly is a bit of menuFlags.
enum : uint32_t {
  kQdStackFlagAlwaysBuffer = 0x8000,
  kQdStackFlagCantAbort = 0x10000,
  kQdStackFlagHcAddressing = 0x400000,
  kQdStackFlagHcStack = 0x800000,
  kQdStackStateMacCharset = 0x10000000,
  kQdStackModifiedMark = 0x200000,
  kQdStackMenuScriptOnly = 0x2,
};

QdStack *Self(void *reference) {
  return QdPropertySelf<QdStack>(reference);
}

// Printer fonts are made anew for an open stack whose text metrics the change alters.
void SetFormatForPrinting(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  // The flag change is passed in as a closure, so that changeFontScaling can run it between its
  // own steps; setting the flag outside the call would lose that.
  stack->changeFontScaling(
      [&] { stack->changeFlag(*static_cast<const bool *>(value), kQdStackFlagFormatForPrinting); });
}

// A stack the dispatcher holds is a main stack; without a dispatcher, a stack owned by no
// stack is one.
bool IsMainStack(QdStack *stack) {
  return gDispatch != nullptr ? gDispatch->hasStack(stack) : stack->getOwnerStack() == nullptr;
}

// Climbs the owner links and stops early at a stack without an owner, so the result is never null
// for a real stack, though in that case it may be one the dispatcher doesn't hold.
QdStack *MainStackOf(QdStack *stack) {
  while (!IsMainStack(stack)) {
    QdStack *owner = stack->getOwnerStack();
    if (owner == nullptr) break;
    stack = owner;
  }
  return stack;
}

// The result carries a reference of its own, which passes to whoever receives the slot. Null turns
// into the empty string, so rows of the plain string type never hand out null.
QdStringRef RetainedOrEmpty(QdStringRef text) {
  return QdStringRef(QdValueRetain(text != nullptr ? text : kQdEmptyString));
}

// The text is borrowed from the object's name and not retained. A caller that needs it after the
// object may have been renamed or deleted has to retain it, as SetMainStack and SetSubstacks do
// for the old name.
QdStringRef NameText(QdObject *object) {
  QdNameRef name = object->getName();
  return name != nullptr ? QdNameGetString(name) : kQdEmptyString;
}

// Sends "mainStackChanged" with the stack it came from and its new main stack.
void SendMainStackChanged(QdStack *stack, QdStringRef from, QdStringRef to) {
  // The array only borrows both texts, so they have to stay alive until the send returns.
  QdValueRef values[2] = {from, to};
  QdObjectSendMessage(stack, QdNAME("mainStackChanged"), values, 2);
}

// The title changed: the window title is recomputed from it.
void MarkTitleStale(QdStack *stack) {
  stack->setStateFlag(true, kQdStackStateTitleStale);
}

// The position counts from 1 in the owner's ring: the third substack reads 3. A stack without an
// owner reads 0.
void GetNumber(QdExecContext *, void *reference, void *r_value) {
  QdStack *stack = Self(reference);
  QdStack *owner = stack->getOwnerStack();
  uint32_t number = 0;
  if (owner != nullptr) {
    for (QdStack *substack : QdListRange<QdStack>(owner->substacks)) {
      ++number;
      if (substack == stack) break;
    }
  }
  *static_cast<uint32_t *>(r_value) = number;
}

// Rows of a 16-bit type are still written through a 32-bit slot, here as in GetNumber and GetMode.
// A new getter for such a row has to fill the full width too.
void GetZero(QdExecContext *, void *, void *r_value) {
  *static_cast<int32_t *>(r_value) = 0;
}

// An optional text row carries a plain text reference, null reading as empty.
void PutOptionalText(void *r_value, QdStringRef text) {
  *static_cast<QdStringRef *>(r_value) =
      text != nullptr ? QdStringRef(QdValueRetain(text)) : nullptr;
}

// Reads the stack's own field, which may be null for a substack because SetFileName refuses those.
// The effective row reads the field of the main stack instead.
void GetFileName(QdExecContext *, void *reference, void *r_value) {
  PutOptionalText(r_value, Self(reference)->fileName.get());
}

void GetEffectiveFileName(QdExecContext *, void *reference, void *r_value) {
  PutOptionalText(r_value, MainStackOf(Self(reference))->fileName.get());
}

void SetFileName(QdExecContext *ctx, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  if (!IsMainStack(stack)) {
    ctx->throwError(kErrorNotMainStack);
    return;
  }
  // Only the name changes; no file is touched.
  const QdStringRef *text = static_cast<const QdStringRef *>(value);
  // Null is stored as the empty string, so after such a set the row reads back as empty text and
  // no longer as null.
  stack->fileName = QdAutoRef<QdStringRef>::Retained(text != nullptr ? *text : kQdEmptyString);
}

void GetTitle(QdExecContext *, void *reference, void *r_value) {
  *static_cast<QdStringRef *>(r_value) = RetainedOrEmpty(Self(reference)->title.get());
}

// The title and its UTF-16 row share one field, so a set through either is seen by both, and both
// have to mark the window title stale.
void SetTitle(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  stack->title = QdAutoRef<QdStringRef>::Retained(*static_cast<const QdStringRef *>(value));
  MarkTitleStale(stack);
}

void GetUnicodeTitle(QdExecContext *ctx, void *reference, void *r_value) {
  QdPropertyEncodeUtf16(ctx, Self(reference)->title.get(), r_value);
}

void SetUnicodeTitle(QdExecContext *ctx, void *reference, const void *value) {
  // Decoding goes into a local first: data that can't be decoded leaves the old title and the
  // stale mark as they were.
  QdAutoRef<QdStringRef> text;
  if (!QdPropertyDecodeUtf16(ctx, value, text)) return;
  QdStack *stack = Self(reference);
  stack->title = text;
  MarkTitleStale(stack);
}

template <uint32_t kKind>
void GetRecentCards(QdExecContext *ctx, void *reference, void *r_value) {
  // The slot is written on failure as well, so text starts as null to keep an unset pointer out of
  // it.
  QdStringRef text = nullptr;
  if (!gRecentCards.formatList(Self(reference), kKind, &text)) ctx->setStatus(kQdExecStatusError);
  *static_cast<QdStringRef *>(r_value) = text;
}

void GetMainStackId(QdExecContext *ctx, void *reference, void *r_value) {
  QdStack *stack = Self(reference);
  QdStringRef *slot = static_cast<QdStringRef *>(r_value);
  *slot = nullptr;
  // For a main stack the first test ends the expression and the slot stays null, which the
  // optional type reads as no owner. Only a substack asks for the long id, and only there can the
  // getter fail.
  if (!IsMainStack(stack) && !MainStackOf(stack)->getLongId(0, slot))
    ctx->setStatus(kQdExecStatusError);
}

void GetMainStack(QdExecContext *, void *reference, void *r_value) {
  *static_cast<QdStringRef *>(r_value) = RetainedOrEmpty(NameText(MainStackOf(Self(reference))));
}

// Moves the stack under another main stack, or makes it a main stack of its own.
void SetMainStack(QdExecContext *ctx, void *reference, const void *value) {
  // All refusals come before the first change to any list. Past them the stack leaves its old
  // list, joins the new one, and only then is the message sent, so handlers see the finished
  // structure.
  QdStack *stack = Self(reference);
  QdAutoRef<QdNameRef> name;
  if (!QdNameCreate(*static_cast<const QdStringRef *>(value), &name)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  // Without a dispatcher the target stays null and the set ends just below, which is why the later
  // lines can use gDispatch without testing it.
  QdStack *target = gDispatch != nullptr ? gDispatch->findStackByName(name) : nullptr;
  if (target == nullptr) {
    ctx->throwError(kErrorNoSuchStack);
    return;
  }
  // Naming the stack itself is the way to make a substack a main stack, so that one target is let
  // through although it isn't a main stack yet.
  if (target != stack && !IsMainStack(target)) {
    ctx->throwError(kErrorNotMainStack);
    return;
  }
  // Three cases are refused: a stack whose parent link isn't valid, the stack at the head of the
  // dispatcher's list, and a stack with substacks of its own that would move under another. The
  // last rule keeps the tree two levels deep; a stack with substacks may still name itself.
  if (!stack->parent.isValid() || gDispatch->getStacks() == stack ||
      (stack->substacks != nullptr && target != stack)) {
    ctx->throwError(kErrorCannotBecomeSubstack);
    return;
  }
  // For a main stack the message names the stack itself as the place it came from; for a substack
  // it names its former owner.
  QdStack *from = stack;
  // A stack is linked into one list at a time, either the dispatcher's or its owner's, and has to
  // be unlinked from that one before it is added to another. The owner's head pointer is passed by
  // address because removing the first substack changes it.
  if (IsMainStack(stack)) {
    gDispatch->removeStack(stack);
  } else {
    from = stack->getOwnerStack();
    stack->removeFrom(reinterpret_cast<QdListNode **>(&from->substacks));
  }
  // Retained because the send comes later, after the stack has been relinked, and the borrowed
  // text of NameText would depend on the name staying in place until then.
  const QdAutoRef<QdStringRef> from_name = QdAutoRef<QdStringRef>::Retained(NameText(from));
  if (target == stack) {
    // The link to the former owner goes first, so that the stack doesn't enter the dispatcher's
    // list while still pointing at an owner.
    stack->parent.reset();
    gDispatch->addStack(stack);
  } else {
    target->appendSubstack(stack);
  }
  SendMainStackChanged(stack, from_name, NameText(target));
}

// Substacks.
void GetSubstacks(QdExecContext *ctx, void *reference, void *r_value) {
  std::vector<QdObject *> substacks;
  for (QdStack *substack : QdListRange<QdStack>(Self(reference)->substacks))
    substacks.push_back(substack);
  // The first false asks for names instead of ids; it is the argument that GetGroupList fills from
  // kIds.
  QdControlsCopyList(ctx, substacks, false, false, static_cast<QdStringRef *>(r_value));
}

std::vector<QdAutoRef<QdStringRef>> SplitLines(QdStringRef text) {
  std::vector<QdAutoRef<QdStringRef>> lines;
  const uint32_t length = QdStringGetLength(text);
  uint32_t start = 0;
  // The loop runs one step past the last character, so that the end of the text closes a line just
  // as a line feed does. "A", two line feeds and "B" give length 4: i 1 yields A, i 2 finds an
  // empty line, and i 4 yields B.
  for (uint32_t i = 0; i <= length; ++i) {
    if (i < length && QdStringGetCharAtIndex(text, i) != '\n') continue;
    QdAutoRef<QdStringRef> line;
    // Empty lines are skipped; names are taken as they stand.
    if (i > start && QdStringCopySubstring(text, QdRange{start, i - start}, &line))
      lines.push_back(std::move(line));
    start = i + 1;
  }
  return lines;
}

// Case is ignored, so "Tools" in the list keeps a substack named "tools". A stack without a name
// compares as empty text, which SplitLines never yields, so it counts as left out.
bool NamedIn(QdStack *stack, const std::vector<QdAutoRef<QdStringRef>> &names) {
  for (const QdAutoRef<QdStringRef> &name : names)
    if (QdStringIsEqualTo(NameText(stack), name, kQdStringOptionCompareCaseless)) return true;
  return false;
}

// Every substack the new list leaves out is deleted, so each must agree first: one that cannot
// be deleted refuses the whole set and none is deleted.
bool CanDeleteLeftOut(QdExecContext *ctx, QdStack *stack,
                      const std::vector<QdAutoRef<QdStringRef>> &names) {
  // Runs while the ring is still whole and changes nothing, which lets SetSubstacks return on
  // false with the stack untouched.
  for (QdStack *substack : QdListRange<QdStack>(stack->substacks)) {
    if (NamedIn(substack, names)) continue;
    if (substack->getFlag(kQdStackFlagCantDelete)) {
      QdAutoRef<QdStringRef> long_name;
      // If the long name can't be made, the error is still thrown, only with null in place of the
      // name.
      if (!substack->formatName(kQdPropertyLongName, &long_name)) long_name.reset();
      ctx->throwError(kErrorCannotDelete, long_name.get());
      return false;
    }
    if (!substack->isDeletable()) {
      ctx->setStatus(kQdExecStatusError);
      return false;
    }
  }
  return true;
}

// Builds the new ring in the order of the lines. The old ring is set aside, kept substacks are
// moved back one by one, names from elsewhere come in as copies, and what is still aside at the
// end is deleted.
void SetSubstacks(QdExecContext *ctx, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  if (!IsMainStack(stack)) {
    ctx->throwError(kErrorNotMainStack);
    return;
  }
  const std::vector<QdAutoRef<QdStringRef>> names =
      SplitLines(*static_cast<const QdStringRef *>(value));
  if (!CanDeleteLeftOut(ctx, stack, names)) return;
  QdStack *aside = stack->substacks;
  // Noted now, because aside loses its members in the loop and may be null by the time the open
  // hold is settled.
  const bool had_substacks = aside != nullptr;
  // Emptied so that appendSubstack starts a fresh ring; appending to the old one would keep the
  // former order and the substacks left out.
  stack->substacks = nullptr;
  bool missing = false;
  for (const QdAutoRef<QdStringRef> &name : names) {
    QdStack *found = nullptr;
    // Old substacks are searched before the loaded stacks, so a name that already belongs here
    // moves the existing substack and makes no copy. Once claimed, it is gone from aside, and a
    // second line with the same name goes on to the lookup below.
    for (QdStack *substack : QdListRange<QdStack>(aside))
      if (QdStringIsEqualTo(NameText(substack), name, kQdStringOptionCompareCaseless)) {
        found = substack;
        break;
      }
    if (found != nullptr) {
      // Passing the address of aside keeps it on a remaining member, or null after the last one,
      // so that the next search and the final delete work on what is left.
      found->removeFrom(reinterpret_cast<QdListNode **>(&aside));
      stack->appendSubstack(found);
      // A kept substack gets the message too, with the same main stack name as both old and new.
      SendMainStackChanged(found, NameText(stack), NameText(stack));
      continue;
    }
    // A stack held elsewhere comes in as a copy and stays where it was.
    QdAutoRef<QdNameRef> stack_name;
    // No dispatcher, or a name that can't be made, ends as a null source, the same as a stack that
    // isn't loaded.
    QdStack *source = gDispatch != nullptr && QdNameCreate(name, &stack_name)
                          ? gDispatch->findLoadedStackByName(stack_name)
                          : nullptr;
    // A name that can't be found doesn't stop the loop: later names are still placed, and the flag
    // turns the outcome into an error at the end.
    if (source == nullptr) {
      ctx->throwError(kErrorNoSuchSubstack, name.get());
      missing = true;
      continue;
    }
    QdStack *copy = QdModeCopyStack(*source);
    if (copy == nullptr) {
      ctx->setStatus(kQdExecStatusError);
      missing = true;
      continue;
    }
    // The message for a copy names the main stack that the source belongs to: the source itself if
    // it is one, otherwise its owner, and empty text if there is no owner.
    QdStack *previous = IsMainStack(source) ? source : source->getOwnerStack();
    QdAutoRef<QdStringRef> from =
        QdAutoRef<QdStringRef>::Retained(previous != nullptr ? NameText(previous) : kQdEmptyString);
    stack->appendSubstack(copy);
    SendMainStackChanged(copy, from, NameText(stack));
  }
  // The members still here were claimed by no line of the list. This comes after the loop, since
  // until then a later line could still claim one.
  QdDeleteObjectRing(reinterpret_cast<QdObject **>(&aside));
  // The substacks hold their main stack open: the hold follows whether any are left.
  if (had_substacks && stack->substacks == nullptr)
    stack->closeForSubstack(true);
  else if (!had_substacks && stack->substacks != nullptr)
    stack->openForSubstack(false);
  gRedrawServices->redrawAllStacks();
  // Names that failed don't undo the others: the new ring stays in place and the set reports an
  // error all the same.
  if (missing) ctx->setStatus(kQdExecStatusError);
}

// The stack's groups: backgrounds or shared groups, by id or name.
template <bool kShared, bool kIds>
void GetGroupList(QdExecContext *ctx, void *reference, void *r_value) {
  std::vector<QdObject *> groups;
  for (QdObject *control : QdListRange<QdObject>(Self(reference)->controls)) {
    // The type test has to come before the cast, as the ring of controls holds other kinds of
    // objects as well.
    if (control->getChunkType() != kQdChunkTypeGroup) continue;
    QdGroup *group = static_cast<QdGroup *>(control);
    if (kShared ? group->isShared() : group->isBackground()) groups.push_back(group);
  }
  QdControlsCopyList(ctx, groups, kIds, false, static_cast<QdStringRef *>(r_value));
}

void GetCardIds(QdExecContext *, void *reference, void *r_value) {
  // The slot of these list rows is a count with an item pointer, not a single value; the collector
  // fills both in place.
  QdPropertyList *list = static_cast<QdPropertyList *>(r_value);
  QdCardsCollectIds(Self(reference)->cards, true, 0, &list->count,
                    reinterpret_cast<uint32_t **>(&list->items));
}

void GetCardNames(QdExecContext *ctx, void *reference, void *r_value) {
  QdPropertyList *list = static_cast<QdPropertyList *>(r_value);
  QdCardsCollectNames(ctx, Self(reference)->cards, true, 0, &list->count,
                      reinterpret_cast<QdStringRef **>(&list->items));
}

void GetEditBackground(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->isEditingGroup();
}

// The group to edit: the current card's first group, else the stack's first background.
QdGroup *GroupToEdit(QdStack *stack) {
  // The result may be null when neither the card nor the stack has a group. In that case
  // SetEditBackground starts no editing and still marks the title stale.
  if (QdCard *card = stack->currentCard) {
    for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects))
      if (QdGroup *group = QdGroupFromObject(card->resolveEntry(entry))) return group;
  }
  return QdGroupFromObject(stack->findBackgroundByOrdinal(kQdReferenceFirst));
}

void SetEditBackground(QdExecContext *ctx, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  // Editing a group needs an open stack. On a closed one both true and false are refused with an
  // error.
  if (stack->getOpenCount() == 0) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  if (!*static_cast<const bool *>(value))
    stack->stopEditingGroup();
  else if (QdGroup *group = GroupToEdit(stack))
    stack->startEditingGroup(group);
  MarkTitleStale(stack);
}

void GetExternals(QdExecContext *, void *reference, void *r_value) {
  *static_cast<QdStringRef *>(r_value) = RetainedOrEmpty(Self(reference)->externals.get());
}

// Only the text is stored; nothing is loaded.
void SetExternals(QdExecContext *, void *reference, const void *value) {
  Self(reference)->externals =
      QdAutoRef<QdStringRef>::Retained(*static_cast<const QdStringRef *>(value));
}

// The loaded libraries' listings; empty while the stack holds none.
template <QdHandlerType kKind>
void GetExternalHandlers(QdExecContext *, void *reference, void *r_value) {
  // A list that can't be read gives empty text, as a missing one does, and raises no error. Either
  // way the slot receives one reference: the list's own result as it comes, or a retained empty
  // string.
  QdExternalList *list = Self(reference)->externalsList;
  QdStringRef names = nullptr;
  if (list == nullptr || !list->listHandlerNames(kKind, &names)) names = RetainedOrEmpty(nullptr);
  *static_cast<QdStringRef *>(r_value) = names;
}

void GetExternalPackages(QdExecContext *, void *reference, void *r_value) {
  QdExternalList *list = Self(reference)->externalsList;
  QdStringRef names = nullptr;
  if (list == nullptr || !list->listExternalNames(&names)) names = RetainedOrEmpty(nullptr);
  *static_cast<QdStringRef *>(r_value) = names;
}

// These rows answer the same number for every stack and never look at the reference.
template <uint32_t kValue>
void GetConstant(QdExecContext *, void *, void *r_value) {
  *static_cast<uint32_t *>(r_value) = kValue;
}

void GetStackFiles(QdExecContext *, void *reference, void *r_value) {
  *static_cast<QdStringRef *>(r_value) = Self(reference)->getStackFilesText().take();
}

void SetStackFiles(QdExecContext *ctx, void *reference, const void *value) {
  // The text is judged by the stack, and a refusal is passed on as an error status without an
  // error number.
  if (!Self(reference)->setStackFilesText(*static_cast<const QdStringRef *>(value)))
    ctx->setStatus(kQdExecStatusError);
}

void GetMenuBar(QdExecContext *, void *reference, void *r_value) {
  QdNameRef menu_bar = Self(reference)->menuBar.get();
  *static_cast<QdStringRef *>(r_value) =
      RetainedOrEmpty(menu_bar != nullptr ? QdNameGetString(menu_bar) : nullptr);
}

void SetMenuBar(QdExecContext *ctx, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  QdAutoRef<QdNameRef> name;
  if (!QdNameCreate(*static_cast<const QdStringRef *>(value), &name)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  // The same name in other letter case counts as no change: with "Main" set, a set to "main"
  // returns here, keeps the old spelling and skips the menu update. A stack that has no menu bar
  // name yet always goes on.
  if (stack->menuBar.get() != nullptr &&
      QdStringIsEqualTo(QdNameGetString(stack->menuBar), QdNameGetString(name),
                        kQdStringOptionCompareCaseless))
    return;
  // The flag says whether there is a menu bar name at all and follows the text: empty clears it.
  // Flag and name are both stored before updateMenuBar, so that it sees the pair in agreement.
  stack->setFlag(!QdStringIsEmpty(QdNameGetString(name)), kQdStackFlagMenuBar);
  stack->menuBar = name;
  stack->updateMenuBar();
}

void SetEditMenus(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  // The state is set first because updateMenuBar has to work from the new value.
  stack->setStateFlag(*static_cast<const bool *>(value), kQdStackStateEditMenus);
  stack->updateMenuBar();
}

// GetCharset puts the state flag straight into the enum slot, so ISO has to stay 0 and MacOS 1.
// The 2 in kCharsetType is the number of entries here and changes with them.
const QdExecEnumEntry kCharsets[] = {{"ISO", 0, 0}, {"MacOS", 1, 0}};
const QdExecEnumTypeInfo kCharsetType = {"Interface.Charset", 2, kCharsets};

void GetCharset(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getStateFlag(kQdStackStateMacCharset);
}

void GetCurrentCard(QdExecContext *ctx, void *reference, void *r_value) {
  QdCard *card = Self(reference)->currentCard;
  QdStringRef *slot = static_cast<QdStringRef *>(r_value);
  *slot = nullptr;
  // Without a current card the slot stays null, which is a valid answer for an optional row; only
  // a card whose name can't be made is an error.
  if (card != nullptr && !card->getShortName(slot)) ctx->setStatus(kQdExecStatusError);
}

// Goes to the card of that number or name among the cards that pass the stack's filters;
// nothing happens when none does.
void SetCurrentCard(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  QdCard *card = stack->findCardByName(*static_cast<const QdStringRef *>(value));
  if (card != nullptr) stack->goToCard(card, true, false);
}

// An open stack in one of the top-level modes follows cantModify with its mode.
void SetCantModify(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  const bool on = *static_cast<const bool *>(value);
  // Ends here when changeFlag reports no change, or when the stack is closed. A closed stack
  // therefore gets only the flag; its mode and title are left alone.
  if (!stack->changeFlag(on, kQdStackFlagCantModify) || stack->getOpenCount() == 0) return;
  // Only the two top-level modes are exchanged: on gives kQdStackModeTopLevel, off the editable
  // one. Stacks shown in other modes, such as dialogs or menus, keep theirs.
  if (stack->mode == kQdStackModeTopLevelEditable || stack->mode == kQdStackModeTopLevel)
    stack->mode = on ? kQdStackModeTopLevel : kQdStackModeTopLevelEditable;
  MarkTitleStale(stack);
}

void GetMode(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = int32_t(Self(reference)->getMode());
}

void GetDocumentFileName(QdExecContext *, void *reference, void *r_value) {
  *static_cast<QdStringRef *>(r_value) = RetainedOrEmpty(Self(reference)->documentFileName.get());
}

// Empty text is stored as it is; other text becomes an absolute path, a relative one taken
// from the current folder. Only the name is stored: no file is touched.
void SetDocumentFileName(QdExecContext *ctx, void *reference, const void *value) {
  QdStringRef text = *static_cast<const QdStringRef *>(value);
  QdStack *stack = Self(reference);
  if (QdStringIsEmpty(text)) {
    stack->documentFileName = QdAutoRef<QdStringRef>::Retained(text);
    return;
  }
  QdAutoRef<QdStringRef> folder, joined, resolved;
  bool ok;
  // The relative branch stops at its first failing step. With the current folder "/work", the text
  // "a.txt" is joined to "/work/a.txt" and then normalized. Whichever step fails, the old name
  // stays and the same error is thrown.
  if (QdPathIsAbsolute(text))
    ok = QdPathNormalize(text, &resolved);
  else
    ok = QdSFileGetCurrentDirectory(&folder) && QdPathAppend(folder, text, &joined) &&
         QdPathNormalize(joined, &resolved);
  if (!ok) {
    ctx->throwError(kErrorBadDocumentPath);
    return;
  }
  stack->documentFileName = resolved;
}

void GetScriptOnly(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = (Self(reference)->menuFlags & kQdStackMenuScriptOnly) != 0;
}

void SetScriptOnly(QdExecContext *, void *reference, const void *value) {
  QdStack *stack = Self(reference);
  // The arithmetic is done in int, hence the cast back to the 8-bit field. Only the one bit
  // changes and the others in menuFlags are kept.
  stack->menuFlags =
      uint8_t(*static_cast<const bool *>(value) ? stack->menuFlags | kQdStackMenuScriptOnly
                                                : stack->menuFlags & ~kQdStackMenuScriptOnly);
}

// The number holds major, minor and patch as decimal digits: 8100 prints as "8.1" and 8150 as
// "8.1.5". The last digit is never printed. Versions below kQdStackFileVersion7000 are raised to
// it first.
void GetMinimumVersion(QdExecContext *ctx, void *reference, void *r_value) {
  uint32_t version = Self(reference)->computeMinimumFileVersion();
  if (version < kQdStackFileVersion7000) version = kQdStackFileVersion7000;
  char text[32];
  if (version % 100 == 0)
    snprintf(text, sizeof text, "%u.%u", version / 1000, version / 100 % 10);
  else
    snprintf(text, sizeof text, "%u.%u.%u", version / 1000, version / 100 % 10, version / 10 % 10);
  if (!QdStringCreateWithCString(text, static_cast<QdStringRef *>(r_value)))
    ctx->setStatus(kQdExecStatusError);
}

// Invisible objects: 0 takes the engine-wide setting, 1 shows them, 2 hides them.
void GetShowInvisibles(QdExecContext *, void *reference, void *r_value) {
  const uint8_t setting = Self(reference)->showInvisibles;
  // The slot arrives holding a pointer to a bool. Setting 0 replaces that pointer with null to say
  // that the stack has no setting of its own; otherwise the answer is written through it, so the
  // pointer has to be valid on entry.
  void **slot = static_cast<void **>(r_value);
  if (setting == 0)
    *slot = nullptr;
  else
    *static_cast<bool *>(*slot) = setting == 1;
}

void GetEffectiveShowInvisibles(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->showsInvisibleObjects();
}

void SetShowInvisibles(QdExecContext *, void *reference, const void *value) {
  // Null returns the stack to the engine-wide setting, true stores 1 and false stores 2, the same
  // three values that GetShowInvisibles reads back.
  const bool *on = static_cast<const bool *>(value);
  Self(reference)->setShowInvisibles(on == nullptr ? 0 : *on ? 1 : 2);
}

}  // namespace

// Adds to the end of rows and leaves what is already there, so the caller decides the order of the
// groups of rows.
void QdStackAppendDocumentPropertyRows(std::vector<QdPropertyInfo> &rows) {
  // Getters and setters see their values only as void pointers, so the type named in a row has to
  // match what its functions read and write; the compiler can't check it. A null setter leaves the
  // row without a set. File name and show-invisibles each have two rows under one id, told apart
  // by the argument before the last: 0 for the stack's own value, 1 for the effective one.
  const QdPropertyInfo document_rows[] = {
      QdPropertyRow(kQdPropertyIdNumber, kQdPropertyTypeUInt16, GetNumber, nullptr),
      QdPropertyRow(kQdPropertyIdLayer, kQdPropertyTypeInt16, GetZero, nullptr),
      QdPropertyRow(kQdPropertyIdFilename, kQdPropertyTypeOptionalString, GetFileName, SetFileName,
                    nullptr, 0, 1),
      QdPropertyRow(kQdPropertyIdFilename, kQdPropertyTypeOptionalString, GetEffectiveFileName,
                    nullptr, nullptr, 1, 1),
      QdPropertyRow(kQdPropertyIdSavecompressed, kQdPropertyTypeBool, QdPropertyGetTrue,
                    QdPropertyIgnore),
      QdPropertyRow(kQdPropertyIdCantabort, kQdPropertyTypeBool,
                    QdPropertyGetFlag<kQdStackFlagCantAbort>,
                    QdPropertySetFlag<kQdStackFlagCantAbort>),
      QdPropertyRow(kQdPropertyIdCantdelete, kQdPropertyTypeBool,
                    QdPropertyGetFlag<kQdStackFlagCantDelete>,
                    QdPropertySetFlag<kQdStackFlagCantDelete>),
      QdPropertyRow(kQdPropertyIdCantmodify, kQdPropertyTypeBool,
                    QdPropertyGetFlag<kQdStackFlagCantModify>, SetCantModify),
      QdPropertyRow(kQdPropertyIdMode, kQdPropertyTypeInt16, GetMode, nullptr),
      QdPropertyRow(kQdPropertyIdStackAlwaysTrue, kQdPropertyTypeBool, QdPropertyGetTrue,
                    QdPropertyIgnore),
      QdPropertyRow(kQdPropertyIdDestroystack, kQdPropertyTypeBool,
                    QdPropertyGetFlag<kQdStackFlagDestroyStack>,
                    QdPropertySetFlag<kQdStackFlagDestroyStack>),
      QdPropertyRow(kQdPropertyIdDestroywindow, kQdPropertyTypeBool,
                    QdPropertyGetFlag<kQdStackFlagDestroyWindow>,
                    QdPropertySetFlag<kQdStackFlagDestroyWindow>),
      QdPropertyRow(kQdPropertyIdDynamicpaths, kQdPropertyTypeBool,
                    QdPropertyGetFlag<kQdStackFlagDynamicPaths>,
                    QdPropertySetFlag<kQdStackFlagDynamicPaths>),
      QdPropertyRow(kQdPropertyIdAlwaysbuffer, kQdPropertyTypeBool,
                    QdPropertyGetFlag<kQdStackFlagAlwaysBuffer>,
                    QdPropertySetFlag<kQdStackFlagAlwaysBuffer>),
      QdPropertyRow(kQdPropertyIdLabel, kQdPropertyTypeString, GetTitle, SetTitle),
      QdPropertyRow(kQdPropertyIdUnicodelabel, kQdPropertyTypeData, GetUnicodeTitle,
                    SetUnicodeTitle),
      QdPropertyRow(kQdPropertyIdRecentnames, kQdPropertyTypeString,
                    GetRecentCards<kQdPropertyShortName>, nullptr),
      QdPropertyRow(kQdPropertyIdRecentcards, kQdPropertyTypeString,
                    GetRecentCards<kQdPropertyLongId>, nullptr),
      QdPropertyRow(kQdPropertyIdOwner, kQdPropertyTypeOptionalString, GetMainStackId, nullptr),
      QdPropertyRow(kQdPropertyIdMainstack, kQdPropertyTypeString, GetMainStack, SetMainStack),
      QdPropertyRow(kQdPropertyIdSubstacks, kQdPropertyTypeOptionalString, GetSubstacks,
                    SetSubstacks),
      QdPropertyRow(kQdPropertyIdBackgroundnames, kQdPropertyTypeString, GetGroupList<false, false>,
                    nullptr),
      QdPropertyRow(kQdPropertyIdBackgroundids, kQdPropertyTypeString, GetGroupList<false, true>,
                    nullptr),
      QdPropertyRow(kQdPropertyIdSharedgroupnames, kQdPropertyTypeString, GetGroupList<true, false>,
                    nullptr),
      QdPropertyRow(kQdPropertyIdSharedgroupids, kQdPropertyTypeString, GetGroupList<true, true>,
                    nullptr),
      QdPropertyRow(kQdPropertyIdCardids, kQdPropertyTypeUIntArrayOfLines, GetCardIds, nullptr),
      QdPropertyRow(kQdPropertyIdCardnames, kQdPropertyTypeStringArray, GetCardNames, nullptr),
      QdPropertyRow(kQdPropertyIdEditbackground, kQdPropertyTypeBool, GetEditBackground,
                    SetEditBackground),
      QdPropertyRow(kQdPropertyIdExternals, kQdPropertyTypeString, GetExternals, SetExternals),
      QdPropertyRow(kQdPropertyIdExternalcommands, kQdPropertyTypeString,
                    GetExternalHandlers<kQdHandlerTypeMessage>, nullptr),
      QdPropertyRow(kQdPropertyIdExternalfunctions, kQdPropertyTypeString,
                    GetExternalHandlers<kQdHandlerTypeFunction>, nullptr),
      QdPropertyRow(kQdPropertyIdExternalpackages, kQdPropertyTypeString, GetExternalPackages,
                    nullptr),
      QdPropertyRow(kQdPropertyIdHcaddressing, kQdPropertyTypeBool,
                    QdPropertyGetFlag<kQdStackFlagHcAddressing>,
                    QdPropertySetFlag<kQdStackFlagHcAddressing>),
      QdPropertyRow(kQdPropertyIdHcstack, kQdPropertyTypeBool,
                    QdPropertyGetFlag<kQdStackFlagHcStack>, nullptr),
      QdPropertyRow(kQdPropertyIdSize, kQdPropertyTypeUInt16, GetConstant<10000>, nullptr),
      QdPropertyRow(kQdPropertyIdFreesize, kQdPropertyTypeUInt16, GetConstant<0>, nullptr),
      QdPropertyRow(kQdPropertyIdStackfiles, kQdPropertyTypeString, GetStackFiles, SetStackFiles),
      QdPropertyRow(kQdPropertyIdMenubar, kQdPropertyTypeString, GetMenuBar, SetMenuBar),
      QdPropertyRow(kQdPropertyIdEditmenus, kQdPropertyTypeBool,
                    QdPropertyGetStateFlag<kQdStackStateEditMenus>, SetEditMenus),
      QdPropertyRow(kQdPropertyIdCharset, kQdPropertyTypeEnum, GetCharset, nullptr, &kCharsetType),
      QdPropertyRow(kQdPropertyIdFormatforprinting, kQdPropertyTypeBool,
                    QdPropertyGetFlag<kQdStackFlagFormatForPrinting>, SetFormatForPrinting),
      QdPropertyRow(kQdPropertyIdCurrentcard, kQdPropertyTypeOptionalString, GetCurrentCard,
                    SetCurrentCard),
      QdPropertyRow(kQdPropertyIdModifiedmark, kQdPropertyTypeBool,
                    QdStackGetStackFlag<kQdStackModifiedMark>,
                    QdStackSetStackFlag<kQdStackModifiedMark>),
      QdPropertyRow(kQdPropertyIdScriptonly, kQdPropertyTypeBool, GetScriptOnly, SetScriptOnly),
      QdPropertyRow(kQdPropertyIdDocumentfilename, kQdPropertyTypeString, GetDocumentFileName,
                    SetDocumentFileName),
      QdPropertyRow(kQdPropertyIdMinstackfileversion, kQdPropertyTypeString, GetMinimumVersion,
                    nullptr),
      QdPropertyRow(kQdPropertyIdShowinvisibles, kQdPropertyTypeOptionalBool, GetShowInvisibles,
                    SetShowInvisibles, nullptr, 0, 1),
      QdPropertyRow(kQdPropertyIdShowinvisibles, kQdPropertyTypeBool, GetEffectiveShowInvisibles,
                    nullptr, nullptr, 1, 1),
  };
  rows.insert(rows.end(), std::begin(document_rows), std::end(document_rows));
}

// Cleans the text, lets QdObject store it, then refreshes what depends on the name. Each failure
// returns before the title is marked or any behaviour is unbound.
void QdStack::setName(QdExecContext *ctx, QdStringRef newName) {
  QdAutoRef<QdStringRef> text;
  // A stack can't be left without a name through this call: empty text becomes "Untitled".
  if (QdStringIsEmpty(newName)) {
    if (!QdStringCreateWithCString("Untitled", &text)) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
  } else {
    std::u16string units;
    const uint32_t length = QdStringGetLength(newName);
    for (uint32_t i = 0; i < length; ++i) {
      // Every comma is replaced, so "a,b" is stored as "a_b" and reads back that way; a script
      // that looks the stack up has to use the changed form.
      const char16_t c = QdStringGetCharAtIndex(newName, i);
      units.push_back(c == ',' ? u'_' : c);
    }
    if (!QdStringCreateWithChars(units.data(), uint32_t(units.size()), &text)) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
  }
  // Retained before the rename, because the object gives up its old name there and the comparison
  // further down still needs it.
  QdAutoRef<QdNameRef> oldName = QdAutoRef<QdNameRef>::Retained(getName());
  QdObject::setName(ctx, text);
  // If the base class refused the name, the old one still holds, so title and bindings are left as
  // they are.
  if (ctx->getStatus() == kQdExecStatusError) return;
  MarkTitleStale(this);
  // Behaviours bound to this stack's objects were found by the old name: they let go, to be
  // resolved again by the name their users give.
  if ((stackFlags & kQdStackStateBehaviorSource) != 0 &&
      (oldName.get() == nullptr || getName() == nullptr ||
       !QdNameIsEqualToCaseless(oldName, getName()))) {
    // Reached only when the names differ beyond letter case: "Main" to "main" keeps the bindings,
    // since a caseless lookup still finds the stack. The flag is cleared afterwards, so further
    // renames skip this step until the flag is set again.
    QdParentScriptUnbindStack(this);
    stackFlags &= ~kQdStackStateBehaviorSource;
  }
}

// Ids only grow. For a stack with id 1050, setting 1050 does nothing and sends no message, 1049
// throws an error, and 1060 is taken.
void QdStack::setId(QdExecContext *ctx, uint32_t newId) {
  if (newId == id) return;
  if (newId < id) {
    ctx->throwError(kErrorIdBelowStack);
    return;
  }
  QdAutoRef<QdNumberRef> old_id, new_id;
  const uint32_t before = id;
  // Stored before the message, so that a handler of idChanged already reads the new id. If one of
  // the numbers can't be made, the id stays changed and only the message is dropped.
  id = newId;
  if (!QdNumberCreateWithUnsignedInteger(before, &old_id) ||
      !QdNumberCreateWithUnsignedInteger(newId, &new_id))
    return;
  QdValueRef values[2] = {old_id.get(), new_id.get()};
  QdObjectSendMessage(this, QdNAME("idChanged"), values, 2);
}

const QdObjectPropertyList *QdStack::getPropertiesList() const {
  return &kQdStackPropertiesList;
}

const QdPropertyTable *QdStack::getPropertyTable() const {
  // Before the property library starts, objects answer as having no properties.
  const QdPropertyTable *parent = gObjectPropertyAccess->getObjectTable();
  // Has to return before the statics below are reached: they are initialised once, and a null
  // parent taken at that moment would stay in the table for good.
  if (parent == nullptr) return nullptr;
  // Built on the first call that gets this far and shared by all stacks from then on. The vector
  // must not change afterwards, because the table keeps a bare pointer to its data.
  static const std::vector<QdPropertyInfo> rows = [] {
    std::vector<QdPropertyInfo> made;
    // These ids get refusing rows in the stack's own table instead of being left to the object
    // table that is its parent.
    for (uint32_t refused :
         {kQdPropertyIdShowborder, kQdPropertyIdBorderwidth, kQdPropertyIdEnabled,
          kQdPropertyIdDisabled, kQdPropertyIdThreed, kQdPropertyIdLocklocation,
          kQdPropertyIdTooltip, kQdPropertyIdUnicodetooltip})
      made.push_back(QdPropertyRefusedRow(refused));
    QdStackAppendDocumentPropertyRows(made);
    QdStackAppendWindowPropertyRows(made);
    return made;
  }();
  static const QdPropertyTable table = {parent, uint32_t(rows.size()), rows.data()};
  return &table;
}
