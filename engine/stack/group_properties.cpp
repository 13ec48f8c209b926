// The group's property table, consulted before the controls' table: its flags, the hilited
// button of its radio group, its label, scrolling and scrollbars, the formatted and bounding
// rectangles, background and shared behaviour, the cards that show it, the lists of its
// controls, and the layout switches. Headless nothing is drawn, so "redraw" steps do nothing.
#include <vector>

#include "engine/stack/group.h"
#include "engine/stack/property_rows.h"
#include "engine/stack/stack_object.h"

namespace {

// The codes given to throwError: the first when a restricted group is asked to become a background
// or shared, the second when sharing cannot be switched off because the group is not on exactly
// one card.
enum : uint16_t {
  kErrorRestrictedGroup = 721,
  kErrorNotOnOneCard = 722,
};

// The opaque reference a property row receives carries both the object and a part number. This
// takes the object out of it; the hilite rows also read the part with QdPropertyPart and use it as
// the card id.
QdGroup *Self(void *reference) {
  return QdPropertySelf<QdGroup>(reference);
}

QdStack *StackOf(QdObject *object) {
  return QdObjectFindStack(object);
}

// Radio behaviour, tab-group behaviour and the rest of the plain flag rows.
void SetRadioBehavior(QdExecContext *, void *reference, const void *value) {
  QdGroup *group = Self(reference);
  group->changeFlag(*static_cast<const bool *>(value), kQdGroupFlagRadioBehavior);
  const uint32_t card = QdPropertyPart(reference);
  // hiliteRadioButton returns at once when the radio flag is off, so these calls change nothing
  // when the behaviour is switched off. When it is switched on, a hilited focused child goes first
  // and has the other radio buttons unhilited, the mouse child among them. With neither child
  // present, existing hilites stay as they are.
  if (group->keyFocusChild != nullptr) group->hiliteRadioButton(card, group->keyFocusChild);
  if (QdControl *mouse = group->getMouseChild()) group->hiliteRadioButton(card, mouse);
}

// The hilited button: the group's direct children that are buttons, numbered from 1.
template <typename Visit>
void ForEachButton(QdGroup *group, Visit visit) {
  // Buttons inside nested groups are neither visited nor numbered. The visitor has no way to end
  // the walk, so one that needs only the first match must ignore the later calls itself.
  for (QdObject *child : QdListRange<QdObject>(group->children))
    if (child->getChunkType() == kQdChunkTypeButton) visit(static_cast<QdControl *>(child));
}

// Answers the number of the first hilited button, or 0 when none is found. With three buttons of
// which the second and third are hilited, the answer is 2.
void GetHilitedButton(QdExecContext *, void *reference, void *r_value) {
  QdGroup *group = Self(reference);
  const uint32_t card = QdPropertyPart(reference);
  int32_t number = 0, found = 0;
  ForEachButton(group, [&](QdControl *button) {
    // The count rises before the early return so that a skipped button keeps its place. If button
    // 2 is being pressed and button 3 is hilited, the answer is 3, not 2.
    ++number;
    // The button pressed through the group is numbered but not tested.
    if (found != 0 || (group->mousePressed == 1 && group->mouseChild.refersTo(button))) return;
    if (button->getCardHilite(card)) found = number;
  });
  *static_cast<int32_t *>(r_value) = found;
}

// One pass hilites the wanted button and unhilites the others. With wanted 2 and three buttons,
// the calls pass false, true, false. A number that matches no button, such as 0 or 4 here, leaves
// them all unhilited. Neither the button's style nor the group's radio flag is consulted.
void SetHilitedButton(QdExecContext *, void *reference, const void *value) {
  const int32_t wanted = *static_cast<const int32_t *>(value);
  const uint32_t card = QdPropertyPart(reference);
  int32_t number = 0;
  ForEachButton(Self(reference),
                [&](QdControl *button) { button->setCardHilite(card, ++number == wanted); });
}

// The search skips a button pressed through the group, as the number row does, so the two agree on
// which button is hilited. The answer is 0 when there is none.
void GetHilitedButtonId(QdExecContext *, void *reference, void *r_value) {
  QdControl *button = Self(reference)->findHilitedButton(QdPropertyPart(reference));
  *static_cast<int32_t *>(r_value) = button != nullptr ? int32_t(button->id) : 0;
}

void SetHilitedButtonId(QdExecContext *, void *reference, const void *value) {
  // The id is compared as a signed number, the same form in which the getter hands it out. An id
  // that no direct child button has unhilites them all.
  const int32_t wanted = *static_cast<const int32_t *>(value);
  const uint32_t card = QdPropertyPart(reference);
  ForEachButton(Self(reference), [&](QdControl *button) {
    button->setCardHilite(card, int32_t(button->id) == wanted);
  });
}

// There are three outcomes: no hilited button gives the empty string, a hilited one gives its
// short name, and a name that cannot be fetched sets the error status. The empty string is
// retained because the result is handed out with a reference of its own.
void GetHilitedButtonName(QdExecContext *ctx, void *reference, void *r_value) {
  QdControl *button = Self(reference)->findHilitedButton(QdPropertyPart(reference));
  QdStringRef text = nullptr;
  if (button == nullptr)
    text = QdStringRef(QdValueRetain(kQdEmptyString));
  else if (!button->getShortName(&text))
    ctx->setStatus(kQdExecStatusError);
  *static_cast<QdStringRef *>(r_value) = text;
}

void SetHilitedButtonName(QdExecContext *, void *reference, const void *value) {
  // A name that no object has cannot match any button, so every button is unhilited.
  QdNameRef wanted = QdNameLookupCaseless(*static_cast<const QdStringRef *>(value));
  const uint32_t card = QdPropertyPart(reference);
  ForEachButton(Self(reference), [&](QdControl *button) {
    // The null test comes first so that the name comparison runs only with a real name. The walk
    // does not stop at a match, so buttons that share the name are all hilited.
    button->setCardHilite(card, wanted != nullptr && QdObjectHasName(button, wanted));
  });
}

void SetShowName(QdExecContext *, void *reference, const void *value) {
  QdGroup *group = Self(reference);
  // The layer is marked and the bounds are computed again only when changeFlag answers true.
  if (group->changeFlag(*static_cast<const bool *>(value), kQdGroupFlagShowName)) {
    group->layerDirty = 1;
    group->computeBounds(false);
  }
}

void GetLabel(QdExecContext *, void *reference, void *r_value) {
  // A group whose label was never set has a null one here; it reads as the empty string, so the
  // caller gets a string in both cases.
  QdStringRef label = Self(reference)->label.get();
  *static_cast<QdStringRef *>(r_value) =
      QdStringRef(QdValueRetain(label != nullptr ? label : kQdEmptyString));
}

// Both label setters end here. An equal label keeps the string object already held; the comparison
// is exact, so a change of case alone replaces it.
void StoreLabel(QdGroup *group, QdStringRef text) {
  if (group->label.get() == nullptr ||
      !QdStringIsEqualTo(group->label, text, kQdStringOptionCompareExact))
    group->label = QdAutoRef<QdStringRef>::Retained(text);
  // The flag goes on even when the text is equal or empty, so an empty label still counts as one
  // that was set.
  group->setFlag(true, kQdGroupFlagLabel);
}

void SetLabel(QdExecContext *, void *reference, const void *value) {
  StoreLabel(Self(reference), *static_cast<const QdStringRef *>(value));
}

void GetUnicodeLabel(QdExecContext *ctx, void *reference, void *r_value) {
  QdPropertyEncodeUtf16(ctx, Self(reference)->label.get(), r_value);
}

void SetUnicodeLabel(QdExecContext *ctx, void *reference, const void *value) {
  QdAutoRef<QdStringRef> text;
  // The label is left alone when the data cannot be decoded. StoreLabel takes its own reference to
  // the text, since the one held here ends with this function.
  if (QdPropertyDecodeUtf16(ctx, value, text)) StoreLabel(Self(reference), text);
}

// Scrolling.
template <int32_t QdGroup::*kOffset>
void GetScroll(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = Self(reference)->*kOffset;
}

// Sets one offset, horizontal when the template argument is true.
template <bool kHorizontal>
void SetScroll(QdExecContext *ctx, void *reference, const void *value) {
  QdGroup *group = Self(reference);
  const int32_t wanted = *static_cast<const int32_t *>(value);
  // A closed group keeps its offset: it scrolls only while it shows.
  if (group->getOpenCount() == 0) return;
  // The scroll methods take a distance, not a position, so the current offset is subtracted first.
  // With vScroll at 40 and 100 wanted, the group scrolls by 60; with 10 wanted, by -30.
  const bool scrolled = kHorizontal ? group->scrollHorizontally(wanted - group->hScroll, true)
                                    : group->scrollVertically(wanted - group->vScroll, true);
  if (!scrolled) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  // Reached only after a scroll that succeeded; a failed one has already returned with the error
  // status.
  group->normalizeScrollOrigin();
}

template <uint32_t kFlag, bool kHorizontal>
void SetUnboundedScroll(QdExecContext *, void *reference, const void *value) {
  QdGroup *group = Self(reference);
  const bool on = *static_cast<const bool *>(value);
  // The flag changes before the scroll below, so that the scroll already works under the new
  // bounds rule.
  group->changeFlag(on, kFlag);
  // Bounded again, an open group's offset is clamped back into its contents.
  if (group->getOpenCount() != 0 && !on) {
    // A distance of 0 asks for no movement of its own; the call is made only for the clamping.
    if (kHorizontal)
      group->scrollHorizontally(0, true);
    else
      group->scrollVertically(0, true);
  }
}

// The template argument has the opposite sense to the one of SetScroll: true is the vertical bar
// here, but the horizontal offset there.
template <bool kVertical>
void SetScrollbar(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setScrollbar(kVertical, *static_cast<const bool *>(value));
}

void GetScrollbarWidth(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = Self(reference)->scrollbarWidth;
}

void SetScrollbarWidth(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setScrollbarWidth(uint16_t(*static_cast<const int32_t *>(value)));
}

// The contents' rectangle and its parts.
enum Part { kLeft, kTop, kWidth, kHeight };

template <Part kPart>
void GetFormatted(QdExecContext *, void *reference, void *r_value) {
  // These are the same bounds that the boundingRect row writes, so after a script sets that
  // rectangle the formatted values follow it.
  const QdRectangle &r = Self(reference)->contentBounds;
  // The order must match the Part enumeration, which indexes this array: kWidth is 2 and picks
  // r.width. Reordering one without the other would mix up the rows.
  const int32_t values[] = {r.x, r.y, r.width, r.height};
  *static_cast<int32_t *>(r_value) = values[kPart];
}

void GetFormattedRect(QdExecContext *, void *reference, void *r_value) {
  *static_cast<QdRectangle *>(r_value) = Self(reference)->contentBounds;
}

// The cards of the group's stack that show it, in card order.
std::vector<QdCard *> CardsShowing(QdGroup *group) {
  // A group that is in no stack gives an empty list. The list is built afresh on each call by
  // walking the stack's cards, so the cost grows with the stack.
  std::vector<QdCard *> cards;
  if (QdStack *stack = StackOf(group))
    for (QdCard *card : QdListRange<QdCard>(stack->cards))
      if (card->containsControl(group->id)) cards.push_back(card);
  return cards;
}

// Fills a list row with one item per card; false, with the context failed, when the array or
// an item cannot be made.
template <typename T, typename Make>
void FillList(QdExecContext *ctx, const std::vector<QdCard *> &cards, void *r_value, Make make) {
  // The list is made empty before anything can fail, so that each early return leaves a count that
  // fits the array. The function returns nothing; a failure shows only in the context's status.
  QdPropertyList *list = static_cast<QdPropertyList *>(r_value);
  *list = {0, nullptr};
  // No cards is an ordinary answer, a count of 0 with a null array, and needs no allocation.
  if (cards.empty()) return;
  if (!QdMemoryAllocate(cards.size() * sizeof(T), &list->items)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  for (QdCard *card : cards) {
    if (!make(card, &static_cast<T *>(list->items)[list->count])) {
      ctx->setStatus(kQdExecStatusError);
      return;
    }
    // The count rises only after an item was made, so it covers finished items alone. If the third
    // of five cards fails, the list holds 2 items and the status is an error.
    ++list->count;
  }
}

void GetCardNames(QdExecContext *ctx, void *reference, void *r_value) {
  FillList<QdStringRef>(
      ctx, CardsShowing(Self(reference)), r_value,
      [](QdCard *card, QdStringRef *r_name) { return card->getShortName(r_name); });
}

void GetCardIds(QdExecContext *ctx, void *reference, void *r_value) {
  FillList<uint32_t>(ctx, CardsShowing(Self(reference)), r_value, [](QdCard *card, uint32_t *r_id) {
    *r_id = card->id;
    // Copying an id cannot fail, so for this row only the allocation can set the error status.
    return true;
  });
}

void GetBackgroundBehavior(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->isBackground();
}

void SetBackgroundBehavior(QdExecContext *ctx, void *reference, const void *value) {
  QdGroup *group = Self(reference);
  const bool on = *static_cast<const bool *>(value);
  // Only switching on is refused for a restricted group, and before either flag has been touched.
  if (on && group->isRestricted()) {
    ctx->throwError(kErrorRestrictedGroup);
    return;
  }
  group->setBackground(on);
  // A background is also shared. The reverse step is not taken: switching the background off
  // leaves the shared flag as it was.
  if (on) group->setFlag(true, kQdGroupFlagShared);
}

void GetSharedBehavior(QdExecContext *, void *reference, void *r_value) {
  QdGroup *group = Self(reference);
  // A group nested directly in another group answers false whatever its own sharing says. One
  // without an owner is judged by isShared alone.
  QdObject *owner = group->getOwner();
  *static_cast<bool *>(r_value) =
      group->isShared() && (owner == nullptr || owner->getChunkType() != kQdChunkTypeGroup);
}

// Switching on needs only an unrestricted group. Switching off depends on the number of cards that
// show the group: with 1 the flag is cleared, with 0 or with 2 and more the request is refused.
void SetSharedBehavior(QdExecContext *ctx, void *reference, const void *value) {
  QdGroup *group = Self(reference);
  const bool on = *static_cast<const bool *>(value);
  if (on) {
    if (group->isRestricted()) {
      ctx->throwError(kErrorRestrictedGroup);
      return;
    }
    group->setFlag(true, kQdGroupFlagShared);
    return;
  }
  // Only a group that stands on exactly one card can stop being shared.
  if (CardsShowing(group).size() != 1) {
    // The refused group is marked as shared before the error is thrown, so it leaves here with the
    // flag on.
    group->setFlag(true, kQdGroupFlagShared);
    ctx->throwError(kErrorNotOnOneCard);
    return;
  }
  group->setFlag(false, kQdGroupFlagShared);
}

void GetBoundingRect(QdExecContext *, void *reference, void *r_value) {
  QdGroup *group = Self(reference);
  // For this optional type the slot holds, on entry, a pointer to the caller's rectangle. Setting
  // the pointer to null means there is no value; otherwise the rectangle is copied through it, and
  // the pointer itself stays.
  void **slot = static_cast<void **>(r_value);
  if (!group->getFlag(kQdGroupFlagBoundingRect))
    *slot = nullptr;
  else
    *static_cast<QdRectangle *>(*slot) = group->contentBounds;
}

void SetBoundingRect(QdExecContext *, void *reference, const void *value) {
  QdGroup *group = Self(reference);
  // Null takes the fixed rectangle away. The flag must go off before the bounds are computed, so
  // that the computation sees a group without one.
  if (value == nullptr) {
    group->setFlag(false, kQdGroupFlagBoundingRect);
    group->computeBounds(false);
    return;
  }
  const QdRectangle &bounds = *static_cast<const QdRectangle *>(value);
  // An equal rectangle skips the work on the bars and the redraw, yet the flag is still set at the
  // end. Setting the bounds the group already has therefore fixes them.
  if (!QdRectangleIsEqual(bounds, group->contentBounds)) {
    // The bars and their offsets follow the new contents.
    group->contentBounds = bounds;
    group->resetScrollbars(false);
    // Only a group that is open has something on show to redraw.
    if (group->getOpenCount() != 0) group->layerRedrawAll();
  }
  group->setFlag(true, kQdGroupFlagBoundingRect);
}

// This is the size of the group's own rectangle, not that of its contents. A point holds signed
// 16-bit numbers, so a width of 40000 comes out as -25536.
void GetBackSize(QdExecContext *, void *reference, void *r_value) {
  const QdRectangle &r = Self(reference)->rect;
  *static_cast<QdPoint *>(r_value) = QdPoint{int16_t(r.width), int16_t(r.height)};
}

void SetBackSize(QdExecContext *, void *reference, const void *value) {
  QdGroup *group = Self(reference);
  const QdPoint size = *static_cast<const QdPoint *>(value);
  // The unsigned cast undoes the one in the getter: -25536 becomes 40000 again. Only the size is
  // written, so the top left corner stays where it is.
  group->rect.width = uint16_t(size.x);
  group->rect.height = uint16_t(size.y);
  // The rectangle was written directly, so the native layer has to be brought in line with it
  // here.
  group->updateNativeLayerGeometry();
}

// The property is the inverse of the flag: true means the flag is clear. With the flag set,
// editsAsWhole answers true, and the pointer tool then takes the group rather than the child under
// the mouse.
void GetSelectGroupedControls(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = !Self(reference)->getFlag(kQdGroupFlagSelectGroup);
}

void SetSelectGroupedControls(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setFlag(!*static_cast<const bool *>(value), kQdGroupFlagSelectGroup);
}

// One function serves four rows: kIds picks ids over names, and kExpand is true for the controlIds
// and controlNames rows and false for the two childControl rows.
template <bool kIds, bool kExpand>
void GetControlList(QdExecContext *ctx, void *reference, void *r_value) {
  QdControlsCopyList(ctx, QdGroupChildList(Self(reference)), kIds, kExpand,
                     static_cast<QdStringRef *>(r_value));
}

// These bits live in groupFlags, apart from the flags that getFlag reads, so the shared flag
// getters do not fit them.
template <uint8_t kBit>
void GetGroupBit(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = (Self(reference)->groupFlags & kBit) != 0;
}

void SetLockUpdates(QdExecContext *, void *reference, const void *value) {
  QdGroup *group = Self(reference);
  const bool on = *static_cast<const bool *>(value);
  group->groupFlags =
      on ? group->groupFlags | kQdGroupLockUpdates : group->groupFlags & ~kQdGroupLockUpdates;
  // The bounds are computed again only on unlocking, and after the bit is cleared, so that the
  // computation no longer finds the group locked.
  if (!on) group->computeBounds(true);
}

void SetClipsToRect(QdExecContext *, void *reference, const void *value) {
  QdGroup *group = Self(reference);
  const bool on = *static_cast<const bool *>(value);
  group->groupFlags =
      on ? group->groupFlags | kQdGroupClipsToRect : group->groupFlags & ~kQdGroupClipsToRect;
  // Both directions compute the bounds again, even when the value is the one already set.
  group->computeBounds(true);
}

// The object rows a group answers itself: disabling passes down to its children, and the
// border is part of its layout.
template <bool kEnabled>
void SetDisabledRow(QdExecContext *, void *reference, const void *value) {
  // The comparison flips the value for the enabled row only. Setting enabled to true gives true !=
  // true, so setDisabled(false); setting disabled to true gives true != false, so
  // setDisabled(true).
  Self(reference)->setDisabled(*static_cast<const bool *>(value) != kEnabled);
}

void GetEnabled(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = !Self(reference)->getFlag(kQdObjectFlagDisabled);
}

void SetShowBorder(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setShowBorder(*static_cast<const bool *>(value));
}

void GetBorderWidth(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->borderWidth;
}

void SetBorderWidth(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setBorderWidth(uint8_t(*static_cast<const uint32_t *>(value)));
}

// Each row ties a property to its value type, getter and setter; a null setter marks a value that
// can only be read. The functions cast an untyped pointer, so the type and the casts must agree:
// the Int16 and UInt16 rows here exchange their values as 32-bit integers. The showPict row reads
// as true and ignores what is written.
const QdPropertyInfo kGroupRows[] = {
    QdPropertyRow(kQdPropertyIdCantdelete, kQdPropertyTypeBool,
                  QdPropertyGetFlag<kQdGroupFlagCantDelete>,
                  QdPropertySetFlag<kQdGroupFlagCantDelete>),
    QdPropertyRow(kQdPropertyIdDontsearch, kQdPropertyTypeBool,
                  QdPropertyGetFlag<kQdGroupFlagDontSearch>,
                  QdPropertySetFlag<kQdGroupFlagDontSearch>),
    QdPropertyRow(kQdPropertyIdShowpict, kQdPropertyTypeBool, QdPropertyGetTrue, QdPropertyIgnore),
    QdPropertyRow(kQdPropertyIdRadiobehavior, kQdPropertyTypeBool,
                  QdPropertyGetFlag<kQdGroupFlagRadioBehavior>, SetRadioBehavior),
    QdPropertyRow(kQdPropertyIdTabgroupbehavior, kQdPropertyTypeBool,
                  QdPropertyGetFlag<kQdGroupFlagTabGroupBehavior>,
                  QdPropertySetFlag<kQdGroupFlagTabGroupBehavior>),
    QdPropertyRow(kQdPropertyIdHilitedbutton, kQdPropertyTypeInt16, GetHilitedButton,
                  SetHilitedButton),
    QdPropertyRow(kQdPropertyIdHilitedbuttonid, kQdPropertyTypeInt16, GetHilitedButtonId,
                  SetHilitedButtonId),
    QdPropertyRow(kQdPropertyIdHilitedbuttonname, kQdPropertyTypeString, GetHilitedButtonName,
                  SetHilitedButtonName),
    QdPropertyRow(kQdPropertyIdShowname, kQdPropertyTypeBool,
                  QdPropertyGetFlag<kQdGroupFlagShowName>, SetShowName),
    QdPropertyRow(kQdPropertyIdLabel, kQdPropertyTypeString, GetLabel, SetLabel),
    QdPropertyRow(kQdPropertyIdUnicodelabel, kQdPropertyTypeData, GetUnicodeLabel, SetUnicodeLabel),
    QdPropertyRow(kQdPropertyIdHscroll, kQdPropertyTypeInt32, GetScroll<&QdGroup::hScroll>,
                  SetScroll<true>),
    QdPropertyRow(kQdPropertyIdVscroll, kQdPropertyTypeInt32, GetScroll<&QdGroup::vScroll>,
                  SetScroll<false>),
    QdPropertyRow(kQdPropertyIdUnboundedhscroll, kQdPropertyTypeBool,
                  QdPropertyGetFlag<kQdGroupFlagUnboundedHScroll>,
                  SetUnboundedScroll<kQdGroupFlagUnboundedHScroll, true>),
    QdPropertyRow(kQdPropertyIdUnboundedvscroll, kQdPropertyTypeBool,
                  QdPropertyGetFlag<kQdGroupFlagUnboundedVScroll>,
                  SetUnboundedScroll<kQdGroupFlagUnboundedVScroll, false>),
    QdPropertyRow(kQdPropertyIdHscrollbar, kQdPropertyTypeBool,
                  QdPropertyGetFlag<kQdGroupFlagHScrollbar>, SetScrollbar<false>),
    QdPropertyRow(kQdPropertyIdVscrollbar, kQdPropertyTypeBool,
                  QdPropertyGetFlag<kQdGroupFlagVScrollbar>, SetScrollbar<true>),
    QdPropertyRow(kQdPropertyIdScrollbarwidth, kQdPropertyTypeInt16, GetScrollbarWidth,
                  SetScrollbarWidth),
    QdPropertyRow(kQdPropertyIdFormattedleft, kQdPropertyTypeInt16, GetFormatted<kLeft>, nullptr),
    QdPropertyRow(kQdPropertyIdFormattedheight, kQdPropertyTypeInt16, GetFormatted<kHeight>,
                  nullptr),
    QdPropertyRow(kQdPropertyIdFormattedtop, kQdPropertyTypeInt16, GetFormatted<kTop>, nullptr),
    QdPropertyRow(kQdPropertyIdFormattedwidth, kQdPropertyTypeInt16, GetFormatted<kWidth>, nullptr),
    QdPropertyRow(kQdPropertyIdFormattedrect, kQdPropertyTypeRectangle, GetFormattedRect, nullptr),
    QdPropertyRow(kQdPropertyIdBackgroundbehavior, kQdPropertyTypeBool, GetBackgroundBehavior,
                  SetBackgroundBehavior),
    QdPropertyRow(kQdPropertyIdSharedbehavior, kQdPropertyTypeBool, GetSharedBehavior,
                  SetSharedBehavior),
    QdPropertyRow(kQdPropertyIdBoundingrect, kQdPropertyTypeOptionalRectangle, GetBoundingRect,
                  SetBoundingRect),
    QdPropertyRow(kQdPropertyIdBacksize, kQdPropertyTypePoint, GetBackSize, SetBackSize),
    QdPropertyRow(kQdPropertyIdSelectgroupedcontrols, kQdPropertyTypeBool, GetSelectGroupedControls,
                  SetSelectGroupedControls),
    QdPropertyRow(kQdPropertyIdCardnames, kQdPropertyTypeStringArray, GetCardNames, nullptr),
    QdPropertyRow(kQdPropertyIdCardids, kQdPropertyTypeUIntArrayOfLines, GetCardIds, nullptr),
    QdPropertyRow(kQdPropertyIdControlids, kQdPropertyTypeString, GetControlList<true, true>,
                  nullptr),
    QdPropertyRow(kQdPropertyIdControlnames, kQdPropertyTypeString, GetControlList<false, true>,
                  nullptr),
    QdPropertyRow(kQdPropertyIdChildcontrolids, kQdPropertyTypeString, GetControlList<true, false>,
                  nullptr),
    QdPropertyRow(kQdPropertyIdChildcontrolnames, kQdPropertyTypeString,
                  GetControlList<false, false>, nullptr),
    QdPropertyRow(kQdPropertyIdLockupdates, kQdPropertyTypeBool, GetGroupBit<kQdGroupLockUpdates>,
                  SetLockUpdates),
    QdPropertyRow(kQdPropertyIdClipstorect, kQdPropertyTypeBool, GetGroupBit<kQdGroupClipsToRect>,
                  SetClipsToRect),
    QdPropertyRow(kQdPropertyIdDisabled, kQdPropertyTypeBool,
                  QdPropertyGetFlag<kQdObjectFlagDisabled>, SetDisabledRow<false>),
    QdPropertyRow(kQdPropertyIdEnabled, kQdPropertyTypeBool, GetEnabled, SetDisabledRow<true>),
    QdPropertyRow(kQdPropertyIdShowborder, kQdPropertyTypeBool,
                  QdPropertyGetFlag<kQdObjectFlagShowBorder>, SetShowBorder),
    QdPropertyRow(kQdPropertyIdBorderwidth, kQdPropertyTypeUInt16, GetBorderWidth, SetBorderWidth),
};

}  // namespace

// The table names the controls' table as its parent, which is how the properties without a row
// here are still found.
const QdPropertyTable *QdGroup::getPropertyTable() const {
  // Before the property library starts, objects answer as having no properties.
  const QdPropertyTable *parent = gObjectPropertyAccess->getControlTable();
  // This return must come before the static table. A static is initialised once, so building it
  // with a null parent would leave groups without the controls' properties for good.
  if (parent == nullptr) return nullptr;
  // Built on the first call that gets this far and then shared by the groups. The row count is
  // worked out from the array, so a new row needs no other change here.
  static const QdPropertyTable table = {parent, sizeof kGroupRows / sizeof kGroupRows[0],
                                        kGroupRows};
  return &table;
}
