// A picture of an object as it would be drawn: a card with its background and controls, a
// control alone (with its focus border and, when asked, what its bitmap effects paint), into a
// new image of the size asked. A closed object is opened for the drawing and closed again. A
// control's picture waits for the screen to settle first; an object that the wait deleted
// gives no picture.
#include <math.h>

#include <algorithm>
#include <vector>

#include "engine/stack/card_render.h"
#include "engine/stack/object_drawing.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_window.h"

QdGImageRef QdObjectSnapshot(QdObject *object, const QdRectangle *clip, const QdPoint *size,
                             float scale, bool withEffects) {
  if (object == nullptr || object->getChunkType() == kQdChunkTypeStack) return nullptr;
  QdControl *control = object->asControl();
  QdRectangle area = object->rect;
  if (control != nullptr) {
    area = QdRectangleInset(area, -control->getFocusBorderWidth());
    if (withEffects && control->bitmapEffects != nullptr)
      area = QdBitmapEffectsComputeClip(control->bitmapEffects, area);
  }
  if (clip != nullptr) area = QdRectangleIntersect(area, *clip);
  if (area.width == 0 || area.height == 0) return nullptr;
  if (scale <= 0) scale = 1;
  const float out_width = size != nullptr ? float(size->x) : float(area.width);
  const float out_height = size != nullptr ? float(size->y) : float(area.height);
  const int32_t width = int32_t(ceilf(out_width * scale));
  const int32_t height = int32_t(ceilf(out_height * scale));
  if (width <= 0 || height <= 0) return nullptr;

  QdGContextRef gcontext = nullptr;
  if (!QdGContextCreate(width, height, true, &gcontext)) return nullptr;
  QdGContextScaleCTM(gcontext, scale, scale);
  if (size != nullptr)
    QdGContextScaleCTM(gcontext, out_width / area.width, out_height / area.height);
  QdGContextTranslateCTM(gcontext, float(-area.x), float(-area.y));

  // A closed object and its closed owners are opened for the drawing (an unowned one on the
  // default stack's current card), and closed again in reverse.
  bool borrowed_owner = false;
  if (object->getOpenCount() == 0 && object->parent.get() == nullptr) {
    QdStack *stack = QdStackGetDefault();
    if (stack != nullptr && stack->currentCard != nullptr) {
      object->parent = QdObjectHandle(stack->currentCard);
      borrowed_owner = true;
    }
  }
  QdObjectHandle self(object);
  std::vector<QdObjectHandle> opened;
  for (QdObject *o = object; o != nullptr && o->getOpenCount() == 0 &&
                             o->getChunkType() != kQdChunkTypeStack;
       o = o->parent.get())
    opened.emplace_back(o);
  for (auto it = opened.rbegin(); it != opened.rend(); ++it) it->get()->open();
  bool drawn = true;
  {
    QdSnapshotGraphicsContext context(gcontext);
    context.clipToRect(area);
    if (object->getChunkType() == kQdChunkTypeCard) {
      QdCard *card = static_cast<QdCard *>(object);
      context.setFunction(3);
      context.setOpacity(255);
      QdCardDrawBackground(card, &context, area);
      QdCardDrawControls(card, &context, area);
      QdCardDrawForegroundLayer(card, &context, area);
    } else if (control != nullptr) {
      context.setOpacity(uint8_t(uint32_t(std::min<uint8_t>(control->opacity, 100)) * 255 / 100));
      context.setFunction(29);
      // A player shown in a native view draws nothing into a picture until it is told.
      gPlayerServices->sync(object->getStack().get(), &context);
      // Pending updates are drawn and native views settle before the picture is taken.
      gStackWindowServices->waitForScreen(0, true);
      drawn = self.isValid();
      // A layer with effects that could not begin draws nothing and has no end.
      bool begun = false;
      if (drawn && withEffects && control->bitmapEffects != nullptr) {
        begun = context.beginWithEffects(control->bitmapEffects, control->rect);
      } else if (drawn) {
        context.begin(false);
        begun = true;
      }
      if (begun) {
        control->draw(&context, area, true, false);
        context.end();
      }
    }
  }
  // What the wait deleted is not closed again.
  for (QdObjectHandle &o : opened)
    if (QdObject *still = o.get()) still->close();
  if (borrowed_owner && drawn) object->parent = QdObjectHandle();
  QdGImageRef image = nullptr;
  if (!drawn || !QdGContextCopyImage(gcontext, &image)) image = nullptr;
  QdGContextRelease(gcontext);
  return image;
}
