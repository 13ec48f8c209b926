// Rendering a recording: marks the device draws itself go to it; the others are rasterised.
// A raster shows every earlier mark of its group under the rasterised one, so the marks are
// replayed once, in order, into one raster of the group kept for the whole pass, and each
// rasterised mark copies its bounds out of it.
#include <algorithm>

#include "engine/print/meta_context.h"

namespace {

// One zero side is enough to count as empty, wherever the rectangle lies.
bool IsEmpty(QdRectangle r) { return r.width == 0 || r.height == 0; }

QdGRectangle ToGRectangle(QdRectangle r) {
  return {{float(r.x), float(r.y)}, {float(r.width), float(r.height)}};
}

// The area a top-level mark can paint.
QdRectangle MarkBounds(const QdMetaMark *mark) {
  // With effects the bounds come from the effects and their area, and the group's own clip is not
  // consulted.
  if (mark->kind == kQdMetaMarkGroup) {
    auto *group = static_cast<const QdMetaGroupMark *>(mark);
    if (group->effects != nullptr)
      return QdBitmapEffectsComputeClip(group->effects, group->effectsArea);
  }
  // For the rest the recorded clip is the bounds, so a loose clip costs a larger raster.
  return mark->clip;
}

// The marks of one group replayed so far, in a raster covering every mark of the group.
class PrefixRaster {
 public:
  // Nothing is allocated here. The raster is made on the first drawThrough, so a group whose marks
  // all go straight to the device never pays for one.
  explicit PrefixRaster(QdMetaGroupMark *group) : group(group) {}
  // The target draws through gcontext, so it is deleted before gcontext is released.
  ~PrefixRaster() {
    delete target;
    if (gcontext != nullptr) QdGContextRelease(gcontext);
  }

  // Replays the marks up to and including this one, then copies its bounds into the raster.
  void drawThrough(QdMetaMark *mark, QdRectangle bounds, QdGContextRef raster) {
    if (!ready && !prepare()) return;
    // Replay resumes after the last mark already drawn. With marks A, B, C, D of which B and D are
    // rasterised, the first call draws A and B and the second only C and D. Marks must therefore
    // arrive in list order: an earlier one would never be met, and the loop would run to the end
    // of the group.
    QdMetaMark *from = replayed == nullptr ? group->first : replayed->next;
    if (replayed != mark) {
      for (QdMetaMark *m = from; m != nullptr; m = m->next) {
        QdMetaContext::renderMarkInto(target, m, mark, area);
        if (m == mark) break;
      }
      replayed = mark;
    }
    // Without an image nothing is copied, and the caller's raster keeps what it had.
    QdGImageRef image = nullptr;
    if (!QdGContextCopyImage(gcontext, &image)) return;
    QdGContextSave(raster);
    // The image covers the whole group, so this clip is what limits the copy to the mark's own
    // bounds.
    QdGContextClipToRect(raster, ToGRectangle(bounds));
    // Copying replaces alpha as well as colour, so transparent parts of the replay stay
    // transparent in the raster.
    QdGContextSetBlendMode(raster, kQdGBlendModeCopy);
    QdGContextDrawImage(raster, image, ToGRectangle(area), 0);
    QdGContextRestore(raster);
    QdGImageRelease(image);
  }

 private:
  // Sizes the raster from the bounds of every mark in the group, later ones included, so it never
  // has to grow between calls.
  bool prepare() {
    ready = true;
    bool any = false;
    for (QdMetaMark *m = group->first; m != nullptr; m = m->next) {
      QdRectangle bounds = MarkBounds(m);
      // An empty mark is left out so that its position cannot stretch the area.
      if (IsEmpty(bounds)) continue;
      area = any ? QdRectangleUnion(area, bounds) : bounds;
      any = true;
    }
    if (!any || !QdGContextCreate(area.width * kQdMetaRasterScale,
                                  area.height * kQdMetaRasterScale, true, &gcontext)) {
      // Left null so the destructor has nothing to release.
      gcontext = nullptr;
      return false;
    }
    // Scaling before translating keeps the offset in recording units. With the area at x = 40, a
    // point at x = 45 lands 5 units, or 5 times the scale in pixels, from the raster's left edge.
    QdGContextScaleCTM(gcontext, kQdMetaRasterScale, kQdMetaRasterScale);
    QdGContextTranslateCTM(gcontext, -float(area.x), -float(area.y));
    target = new QdGraphicsContext(gcontext);
    // renderMarkInto sets neither ink nor opacity for a plain mark, so the starting values come
    // from here.
    target->setFunction(kQdInkSrcCopy);
    target->setOpacity(255);
    return true;
  }

  QdMetaGroupMark *group;
  bool ready = false;
  // In recording coordinates; the union of all non-empty mark bounds.
  QdRectangle area = {};
  QdGContextRef gcontext = nullptr;
  QdGraphicsContext *target = nullptr;
  // The last mark already in the raster, or null before the first replay.
  QdMetaMark *replayed = nullptr;
};

}  // namespace

void QdMetaContext::render() {
  if (root != nullptr) renderGroup(root);
}

// Walks the group in order. A mark sent straight to the device is not lost to the raster: when a
// later mark needs rasterising, drawThrough replays it underneath.
void QdMetaContext::renderGroup(QdMetaGroupMark *group) {
  PrefixRaster prefix(group);
  for (QdMetaMark *mark = group->first; mark != nullptr; mark = mark->next) {
    if (canRender(mark)) {
      renderMark(mark);
      continue;
    }
    QdRectangle bounds = MarkBounds(mark);
    if (IsEmpty(bounds)) continue;
    QdGContextRef raster = nullptr;
    if (!beginRaster(bounds, raster)) {
      endRaster(nullptr);
      continue;
    }
    prefix.drawThrough(mark, bounds, raster);
    // The graphics context reports no coverage, so the whole raster is placed.
    endRaster(nullptr);
  }
}

// Draws one mark, or a group with its children, clipped to the area. The result tells an enclosing
// group to stop after the stop mark; drawThrough ignores it and compares the marks itself.
bool QdMetaContext::renderMarkInto(QdDrawContext *target, QdMetaMark *mark, QdMetaMark *stop,
                                   QdRectangle area) {
  QdRectangle clip = QdRectangleIntersect(mark->clip, area);
  if (IsEmpty(clip)) return false;
  if (mark->kind == kQdMetaMarkGroup) {
    auto *group = static_cast<QdMetaGroupMark *>(mark);
    // Opacity, ink and clip are set before the group opens, so they apply to its combined result.
    target->setOpacity(group->opacity);
    target->setFunction(group->ink);
    target->setClipToRect(clip);
    if (group->effects == nullptr)
      target->begin(true);
    else if (!target->beginWithEffects(group->effects, group->effectsArea))
      return mark == stop;
    // Reset inside the group, or the children would be faded once on their own and again with the
    // group.
    target->setOpacity(255);
    target->setFunction(kQdInkSrcCopy);
    bool reached = false;
    for (QdMetaMark *child = group->first; child != nullptr && !reached; child = child->next)
      reached = renderMarkInto(target, child, stop, area);
    // Runs even when the stop mark cut the children short, so each opened group is closed.
    target->end();
    return reached || mark == stop;
  }
  if (QdMetaStrokeRecord *stroke = mark->stroke) {
    // A mark without dashes clears those of the mark before it.
    target->setDashes(stroke->dashOffset, stroke->dashes, stroke->dashCount);
    target->setLineAttributes(stroke->width, stroke->style, stroke->cap, stroke->join);
    target->setMiterLimit(stroke->miterLimit);
  }
  // Stroked marks use the fill record too, for their colour. A null gradient is passed on as well,
  // which replaces the one left by the mark before.
  if (QdMetaFillRecord *fill = mark->fill) {
    target->setForeground(fill->color);
    target->setFillStyle(fill->style, fill->pattern, fill->patternX, fill->patternY);
    target->setGradient(fill->gradient);
  }
  target->setQuality(mark->fill != nullptr && mark->fill->gradient != nullptr);
  target->setClipToRect(clip);
  // The presence of a stroke record is what chooses between outlining and filling below.
  bool stroked = mark->stroke != nullptr;
  switch (mark->kind) {
    case kQdMetaMarkLine: {
      auto *line = static_cast<QdMetaLineMark *>(mark);
      target->drawLine(line->x1, line->y1, line->x2, line->y2);
      break;
    }
    case kQdMetaMarkPolygon: {
      auto *polygon = static_cast<QdMetaPolygonMark *>(mark);
      if (stroked)
        target->drawLines(polygon->points, polygon->count, polygon->closed != 0);
      else
        target->fillPolygon(polygon->points, polygon->count);
      break;
    }
    case kQdMetaMarkText: {
      auto *text = static_cast<QdMetaTextMark *>(mark);
      QdStringRef string = nullptr;
      // If the string cannot be made the text is skipped, but the switch still falls through to
      // the result, so the stop mark is recognised.
      if (!QdStringCreateWithChars(text->chars, text->length, &string)) break;
      if (text->background != nullptr) target->setBackground(text->background->color);
      target->drawText(text->x, text->y, string, text->font, text->background != nullptr, 1, 0);
      QdValueRelease(string);
      break;
    }
    case kQdMetaMarkRectangle: {
      auto *shape = static_cast<QdMetaRectangleMark *>(mark);
      if (stroked)
        target->drawRect(shape->rect, shape->inset > 0);
      else
        target->fillRect(shape->rect, false);
      break;
    }
    case kQdMetaMarkRoundRectangle: {
      auto *shape = static_cast<QdMetaRoundRectangleMark *>(mark);
      if (stroked)
        target->drawRoundRect(shape->rect, shape->radius, shape->inset > 0);
      else
        target->fillRoundRect(shape->rect, shape->radius, false);
      break;
    }
    case kQdMetaMarkArc: {
      auto *arc = static_cast<QdMetaArcMark *>(mark);
      // Negative angles keep their bits: -90 is passed as 65446.
      uint16_t start = uint16_t(arc->start), angle = uint16_t(arc->angle);
      if (!stroked)
        target->fillArc(arc->rect, start, angle, false);
      else if (arc->flags & kQdMetaArcClosed)
        target->drawSegment(arc->rect, start, angle, arc->inset > 0);
      else
        target->drawArc(arc->rect, start, angle, arc->inset > 0);
      break;
    }
    case kQdMetaMarkImage: {
      auto *image = static_cast<QdMetaImageMark *>(mark);
      // The sizes are stored signed and read back unsigned, so 40000, held as -25536, comes out as
      // 40000 again.
      target->drawImage(image->image, image->sx, image->sy, uint16_t(image->width),
                        uint16_t(image->height), image->dx, image->dy);
      break;
    }
    case kQdMetaMarkRawData: {
      auto *raw = static_cast<QdMetaRawDataMark *>(mark);
      target->drawRawData(raw->data, raw->length, false, raw->first, raw->second);
      break;
    }
    case kQdMetaMarkTheme: {
      auto *theme = static_cast<QdMetaThemeMark *>(mark);
      // This kind is the theme record's own field, which hides the mark kind of the same name in
      // the base.
      target->drawTheme(theme->kind, theme->part);
      break;
    }
    case kQdMetaMarkPath: {
      auto *recorded = static_cast<QdMetaPathMark *>(mark);
      // The path only borrows the recorded arrays, which stay in the arena.
      QdPath path = {recorded->commands, recorded->commandCount, recorded->points,
                     recorded->pointCount};
      if (stroked)
        target->drawPath(&path);
      else
        target->fillPath(&path, recorded->evenOdd != 0);
      break;
    }
    // A link, for example, ends up here: it paints nothing but still counts as reached.
    default:
      break;
  }
  return mark == stop;
}
