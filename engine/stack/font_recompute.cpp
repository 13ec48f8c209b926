// Font changes down the tree: the dispatcher recomputes every main stack, a stack its open card
// and open substacks, a card the controls it shows and a group its children, each from the
// font of the one above; and the word that fonts changed, passed the same way down. A stack
// laid out in ideal metrics (for printing, or scaled to the full screen) puts printer fonts at
// the top of its own tree. The dispatcher also answers for the platform font table the fonts
// are bound to.
#include "engine/stack/card.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/group.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_view_geometry.h"

bool QdDispatch::recomputeFonts(QdFont *ownerFont, bool force) {
  QdObject::recomputeFonts(ownerFont, force);
  for (QdStack *stack : QdListRange<QdStack>(getStacks())) stack->recomputeFonts(font, force);
  return true;
}

QdPlatformFont *QdDispatch::lookupPlatformFont(QdNameRef name, uint16_t size, uint16_t style,
                                               bool printer) {
  return QdFontLookupPlatformFont(name, size, style, printer);
}

QdPlatformFont *QdDispatch::getDefaultPlatformFont() {
  uint16_t size = 0, style = 0;
  QdAutoRef<QdNameRef> name(getFontAttributes(&size, &style));
  if (name.get() == nullptr) return nullptr;
  // Style 0 sets nothing: at the top of the chain it is plain.
  return lookupPlatformFont(name.get(), size, style != 0 ? style : 0x55, false);
}

void QdDispatch::clearPrinterFonts() {
  QdFontClearPrinterFonts();
}

bool QdStack::usesScaledFonts() const {
  if (getFlag(kQdStackFlagFormatForPrinting)) return true;
  return isFullscreenInForce() && viewFullscreenMode != kQdFullscreenModeNone &&
         viewFullscreenMode != kQdFullscreenModeNoScale;
}

bool QdStack::recomputeFonts(QdFont *ownerFont, bool force) {
  bool changed;
  if (usesScaledFonts()) {
    // The stack's own attributes in a printer font stand in for the owner's font.
    uint16_t size = 0, style = 0;
    QdAutoRef<QdNameRef> name(getFontAttributes(&size, &style));
    QdFont *scaled = nullptr;
    if (name.get() == nullptr ||
        !QdFontCreate(name.get(), QdTextStyleToFontFlags(style) | kQdFontFlagsPrinter, size,
                      &scaled))
      scaled = nullptr;
    changed = QdObject::recomputeFonts(scaled, force);
    QdFontRelease(scaled);
  } else {
    changed = QdObject::recomputeFonts(ownerFont, force);
  }
  if (!changed) return false;
  if (openCount != 0) {
    if (currentCard != nullptr) currentCard->recomputeFonts(font, force);
    for (QdStack *substack : QdListRange<QdStack>(substacks))
      if (substack->getOpenCount() != 0) substack->recomputeFonts(font, force);
  }
  return true;
}

void QdStack::refreshFonts() {
  QdObject *owner = getOwner();
  recomputeFonts(owner != nullptr ? owner->getFont() : nullptr, true);
  fontsChanged();
  redrawAll();
}

void QdStack::fontsChanged() {
  if (currentCard != nullptr) currentCard->fontsChanged();
}

bool QdCard::recomputeFonts(QdFont *ownerFont, bool force) {
  if (!QdObject::recomputeFonts(ownerFont, force)) return false;
  bool changed = false;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects))
    if (QdObject *control = resolveEntry(entry))
      changed = control->recomputeFonts(font, force) || changed;
  return changed;
}

void QdCard::fontsChanged() {
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects))
    if (QdObject *control = resolveEntry(entry)) control->fontsChanged();
}

bool QdGroup::recomputeFonts(QdFont *ownerFont, bool force) {
  if (!QdObject::recomputeFonts(ownerFont, force)) return false;
  bool changed = false;
  for (QdObject *child : QdListRange<QdObject>(children))
    changed = child->recomputeFonts(font, force) || changed;
  const bool labelled =
      getFlag(kQdGroupFlagShowName) && ((label.get() != nullptr && !QdStringIsEmpty(label.get())) ||
                                        (getName() != nullptr && !QdNameIsEmpty(getName())));
  return labelled || changed;
}

void QdGroup::fontsChanged() {
  for (QdObject *child : QdListRange<QdObject>(children)) child->fontsChanged();
}
