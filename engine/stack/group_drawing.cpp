// Drawing a group: the theme's menu bar when it is its stack's menu bar, else its background
// when opaque (the theme's own under the metal decoration), its children clipped to the view
// (the label strip, the scrollbars and the border left out), its scroll bars, then its frame:
// a border of the border width, and with a shown name the label set into a gap of the frame's
// top edge. Under a native theme a three-D border of width 2 is the theme's group box instead.
#include <algorithm>

#include "engine/render/render.h"
#include "engine/stack/card_render.h"
#include "engine/stack/group.h"
#include "engine/stack/object_drawing.h"
#include "engine/stack/stack_menu.h"
#include "engine/stack/stack_object.h"

namespace {

constexpr uint32_t kForeColorSlot = 0;
constexpr uint8_t kInkSrcCopy = 3;
// The "metal" decoration: the theme draws the background of the stack's cards and groups.
constexpr uint16_t kDecorationMetal = 0x40;

// The label's line from the group's font, as the group's layout takes it.
int32_t LabelAscent(QdGroup *group) {
  float ascent, descent;
  if (group->getFontMetrics(&ascent, &descent)) return int32_t(ascent + 0.5f);
  return group->getEffectiveTextSize() * 3 / 4;
}
int32_t LabelDescent(QdGroup *group) {
  float ascent, descent;
  if (group->getFontMetrics(&ascent, &descent)) return int32_t(descent + 0.5f);
  return group->getEffectiveTextSize() / 4;
}

// The text the frame shows, null when none is shown.
QdStringRef ShownLabel(const QdGroup *group) {
  if (!group->getFlag(kQdGroupFlagShowName)) return nullptr;
  QdStringRef text = group->label.get();
  if (text == nullptr || QdStringIsEmpty(text)) {
    QdNameRef name = group->getName();
    text = name != nullptr ? QdNameGetString(name) : nullptr;
  }
  return text != nullptr && !QdStringIsEmpty(text) ? text : nullptr;
}

QdStack *OwningStack(QdGroup *group) {
  QdObject *stack = group->findStack();
  return stack != nullptr && stack->getChunkType() == kQdChunkTypeStack
             ? static_cast<QdStack *>(stack)
             : nullptr;
}

// Whether the group is the menu bar its stack names.
bool IsStackMenuBar(QdGroup *group, const QdStack *stack) {
  QdNameRef name = group->getName();
  return stack != nullptr && stack->menuBar && name != nullptr && !QdNameIsEmpty(name) &&
         QdNameIsEqualToCaseless(name, stack->menuBar.get());
}

// The theme's own background for a stack whose decorations ask for it; false when the
// stack does not or the theme declines.
bool DrawThemedBackground(QdGroup *group, const QdStack *stack, QdDrawContext *context,
                          const QdRectangle &area) {
  if (stack == nullptr || !stack->getFlag(kQdStackFlagDecorations) ||
      (stack->decorations & kDecorationMetal) == 0)
    return false;
  QdDrawContextThemeSink sink(context);
  return gTheme->drawBackgroundHook(&sink, group, area);
}

// One line of a frame side; the top side leaves the label's gap.
void FrameLine(QdDrawContext *context, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  context->drawLine(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));
}

}  // namespace

bool QdGroup::draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) {
  if (!isolated) {
    if (!sprite) {
      context->setOpacity(uint8_t(uint32_t(std::min<uint8_t>(opacity, 100)) * 255 / 100));
      context->setFunction(ink);
    }
    if (bitmapEffects == nullptr)
      context->begin(!sprite && ink != kInkSrcCopy);
    else if (!context->beginWithEffects(bitmapEffects, rect))
      return true;
  }
  const QdRectangle area = sprite ? dirty : QdRectangleIntersect(rect, dirty);
  QdStack *stack = gTheme != nullptr ? OwningStack(this) : nullptr;
  if (IsStackMenuBar(this, stack)) {
    QdDrawContextThemeSink sink(context);
    gTheme->drawMenuBarBackground(&sink, dirty, rect, gStackMenuBar.get() == this);
  } else if (getFlag(kQdObjectFlagOpaque) && !drawThemedBox(context, false) &&
             !(gTheme != nullptr && DrawThemedBackground(this, stack, context, area))) {
    QdObjectSetDrawColor(this, context, kQdColorSlotBack, false);
    context->fillRect(area, false);
  }
  const QdRectangle clip = sprite ? dirty : QdRectangleIntersect(getViewRectangle(), dirty);
  if (clip.width != 0 && clip.height != 0) {
    context->save();
    context->clipToRect(clip);
    for (QdObject *child : QdListRange<QdObject>(children))
      if (QdControl *control = child->asControl()) QdControlDrawIfVisible(control, context, clip);
    context->restore();
  }
  drawScrollbars(context, dirty);
  context->setOpacity(255);
  context->setFunction(kInkSrcCopy);
  drawFrame(context, dirty);
  if (!isolated) context->end();
  return true;
}

bool QdGroup::drawThemedBox(QdDrawContext *context, bool framePass) {
  QdStringRef text = ShownLabel(this);
  const int32_t ascent = LabelAscent(this);
  const int32_t textWidth =
      text == nullptr ? -1
                      : gTextDrawing->measureTextSubstring(font, text, 0, QdStringGetLength(text),
                                                           QdGAffineTransformMakeIdentity());
  // A group with a back colour or pattern of its own fills its background itself.
  uint16_t index = 0;
  if (!framePass &&
      (getColorIndex(kQdColorSlotBack, &index) || getPatternIndex(kQdColorSlotBack, &index)))
    return false;
  if (!drawThemedFrame(context, ascent, LabelDescent(this), textWidth, framePass)) return false;
  if (framePass && text != nullptr) {
    QdObjectSetDrawColor(this, context, kForeColorSlot, false);
    context->drawText(float(rect.x + borderWidth + 6 + 2),
                      int16_t(rect.y + borderWidth / 2 - 2 + ascent), text, font, false, 0, 0);
  }
  return true;
}

void QdGroup::drawFrame(QdDrawContext *context, const QdRectangle &) {
  if (drawThemedBox(context, true)) return;
  const bool border = getFlag(kQdObjectFlagShowBorder);
  const bool threeD = getFlag(kQdObjectFlagThreeD);
  QdStringRef text = ShownLabel(this);
  if (text == nullptr) {
    if (!border) return;
    if (threeD)
      QdObjectDrawThreeDBorder(this, context, rect, 0, borderWidth);
    else
      QdObjectDrawPlainBorder(this, context, rect, borderWidth);
    return;
  }
  const int32_t ascent = LabelAscent(this);
  QdRectangle frame = rect;
  frame.y = int16_t(frame.y + ascent / 2);
  frame.height = uint16_t(std::max<int32_t>(0, frame.height - ascent / 2));
  const int32_t gapLeft = rect.x + borderWidth + 6;
  const int32_t textWidth = gTextDrawing->measureTextSubstring(
      font, text, 0, QdStringGetLength(text), QdGAffineTransformMakeIdentity());
  const int32_t gapRight = gapLeft + textWidth + 4;
  if (border && frame.width > 0 && frame.height > 0) {
    const int32_t lines = std::max<int32_t>(1, borderWidth / 2);
    for (int32_t i = 0; i < lines; ++i) {
      const int32_t left = frame.x + i, top = frame.y + i;
      const int32_t right = frame.x + frame.width - 1 - i;
      const int32_t bottom = frame.y + frame.height - 1 - i;
      QdObjectSetDrawColor(this, context, threeD ? kQdColorSlotTop : kQdColorSlotBorder, false);
      FrameLine(context, left, top, std::min(gapLeft, right), top);
      if (gapRight < right) FrameLine(context, gapRight, top, right, top);
      FrameLine(context, left, top, left, bottom);
      if (threeD) QdObjectSetDrawColor(this, context, kQdColorSlotBottom, false);
      FrameLine(context, left, bottom, right, bottom);
      FrameLine(context, right, top, right, bottom);
    }
  }
  QdObjectSetDrawColor(this, context, kForeColorSlot, false);
  context->drawText(float(gapLeft + 2), int16_t(rect.y + ascent + borderWidth / 2 - 2), text, font,
                    false, 0, 0);
}
