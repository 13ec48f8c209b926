// Recording: each drawing call of the card becomes a mark appended to the current group, with
// the clip of the moment and the shared style records; setters copy a record only once a mark
// refers to it.
#include "engine/print/meta_context.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "engine/object/object.h"

namespace {

bool SameColor(QdColor a, QdColor b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

// The root group covers the whole area at full opacity with the plain copy ink, and is the one
// group that belongs to no other. If it cannot be allocated, groups stays empty and append drops
// every later mark, so a context without memory records nothing rather than failing in each
// drawing call.
QdMetaContext::QdMetaContext(QdRectangle area) : clip(area) {
  root = static_cast<QdMetaGroupMark *>(newMark(kQdMetaMarkGroup, sizeof(QdMetaGroupMark)));
  if (root != nullptr) {
    root->opacity = 255;
    root->ink = kQdInkSrcCopy;
    groups.push_back({0, root});
  }
}

// The arena frees its blocks without releasing what the records and marks refer to, so the
// patterns, images and fonts retained while recording are given back here, through lists threaded
// through the records and marks. The arena is a member and is destroyed after this body, so the
// lists are still readable.
QdMetaContext::~QdMetaContext() {
  for (QdMetaFillRecord *list : {foregroundRecords, backgroundRecords})
    for (QdMetaFillRecord *record = list; record != nullptr; record = record->next)
      if (record->pattern != nullptr) QdPatternRelease(record->pattern);
  for (QdMetaImageMark *mark = images; mark != nullptr; mark = mark->nextImage)
    QdGImageRelease(mark->image.image);
  for (QdMetaTextMark *mark = texts; mark != nullptr; mark = mark->nextText)
    QdFontRelease(mark->font);
}

// Makes a mark without linking it: callers fill it in and append it last, so one abandoned halfway
// is never reached from the group tree and merely occupies arena space. The storage is zeroed,
// which leaves links and style pointers null. The clip is copied now, so a caller that narrows it
// must do so first.
void *QdMetaContext::newMark(uint32_t kind, size_t size) {
  QdMetaMark *mark = static_cast<QdMetaMark *>(arena.allocate(size));
  if (mark == nullptr) return nullptr;
  mark->kind = kind;
  mark->clip = clip;
  return mark;
}

// Links the mark at the end of the innermost open group, in both directions, so next follows
// drawing order.
void QdMetaContext::append(QdMetaMark *mark) {
  if (groups.empty()) return;
  QdMetaGroupMark *group = groups.back().group;
  mark->previous = group->last;
  if (group->last != nullptr)
    group->last->next = mark;
  else
    group->first = mark;
  group->last = mark;
}

// Looks at the innermost open group only; effects on a group further out are not reported.
QdBitmapEffects *QdMetaContext::currentEffects() const {
  return groups.empty() ? nullptr : groups.back().group->effects;
}

// Opens a real group with the ink and opacity of the moment. When no mark can be allocated, the
// open group counts a nesting level instead, so the caller's matching end() takes that level away
// and does not close the wrong group.
QdMetaGroupMark *QdMetaContext::pushGroup() {
  auto *group =
      static_cast<QdMetaGroupMark *>(newMark(kQdMetaMarkGroup, sizeof(QdMetaGroupMark)));
  if (group == nullptr || groups.empty()) {
    if (!groups.empty()) groups.back().nesting++;
    return nullptr;
  }
  group->opacity = opacity;
  group->ink = ink;
  append(group);
  groups.push_back({0, group});
  return group;
}

void QdMetaContext::begin(bool force) {
  // A group that would change nothing is only counted. For example, begin(false) at opacity 255
  // with the copy ink raises nesting from 0 to 1 and the matching end() lowers it again, while
  // opacity 128 pushes a real group. Content directly inside a group with effects always gets its
  // own.
  if (!force && opacity == 255 && (ink == kQdInkSrcCopy || ink == kQdInkBlendSrcOver) &&
      currentEffects() == nullptr) {
    if (!groups.empty()) groups.back().nesting++;
    return;
  }
  pushGroup();
}

// Returns false when no source pixels are needed. Nothing has been pushed then, so the caller must
// skip both the drawing and the end(), which would otherwise close an outer group.
bool QdMetaContext::beginWithEffects(const QdBitmapEffects *effects, QdRectangle area) {
  QdRectangle needed = QdBitmapEffectsComputeSourceRect(effects, area, clip);
  if (needed.width == 0 || needed.height == 0) return false;
  QdMetaGroupMark *group = pushGroup();
  if (group != nullptr && effects != nullptr) {
    // The group points at an arena copy, so the caller's structure need not outlive this call.
    group->effects =
        static_cast<QdBitmapEffects *>(arena.copy(effects, sizeof(QdBitmapEffects)));
    group->effectsArea = area;
  }
  // Narrowed only after pushGroup, so the group mark keeps the outer clip while the marks inside
  // it get the needed area. end() does not undo this; a save() beforehand and a restore()
  // afterwards do.
  clip = needed;
  return true;
}

// Counted levels are undone before the group itself is closed, the reverse of how begin() added
// them. The root is never popped, so a surplus end() changes nothing.
void QdMetaContext::end() {
  if (groups.empty()) return;
  if (groups.back().nesting > 0)
    groups.back().nesting--;
  else if (groups.size() > 1)
    groups.pop_back();
}

void QdMetaContext::save() { savedClips.push_back(clip); }

// A restore without a matching save leaves the clip as it is.
void QdMetaContext::restore() {
  if (savedClips.empty()) return;
  clip = savedClips.back();
  savedClips.pop_back();
}

// Can only shrink the clip, unlike setClipToRect, which replaces it.
void QdMetaContext::clipToRect(QdRectangle rect) { clip = QdRectangleIntersect(clip, rect); }

// Goes back to the clip the innermost real group was created under, which for the root is the
// whole area. A begin() that was merely counted has no clip of its own, so the enclosing group's
// is used.
void QdMetaContext::clearClip() {
  if (!groups.empty()) clip = groups.back().group->clip;
}

// Hands the setters a record they may write to. Marks hold pointers to records, so once
// attachStroke has set strokeUsed the current one must not change, or marks already recorded would
// change with it. Until then successive setters share one record. On null the current record stays
// in place.
QdMetaStrokeRecord *QdMetaContext::strokeForChange() {
  if (stroke == nullptr || strokeUsed) {
    auto *record = static_cast<QdMetaStrokeRecord *>(arena.allocate(sizeof(QdMetaStrokeRecord)));
    if (record == nullptr) return nullptr;
    // getLineAttributes and getMiterLimit report these same values while no record exists, so both
    // places have to change together.
    record->cap = 1;
    record->join = 2;
    record->miterLimit = 10.0;
    stroke = record;
    strokeUsed = false;
  }
  return stroke;
}

// The counterpart of strokeForChange for the two fills, each with its own current record and used
// flag. A colour set for the background therefore never disturbs a foreground record.
QdMetaFillRecord *QdMetaContext::fillForChange(bool isBackground) {
  QdMetaFillRecord *&current = isBackground ? background : foreground;
  bool &used = isBackground ? backgroundUsed : foregroundUsed;
  if (current == nullptr || used) {
    auto *record = static_cast<QdMetaFillRecord *>(arena.allocate(sizeof(QdMetaFillRecord)));
    if (record == nullptr) return nullptr;
    record->color = isBackground ? getWhite() : getBlack();
    // Every record joins its list, because a pattern it retains later is released only by the
    // destructor's walk over these lists.
    QdMetaFillRecord *&list = isBackground ? backgroundRecords : foregroundRecords;
    record->next = list;
    list = record;
    current = record;
    used = false;
  }
  return current;
}

// Setting the colour already in force returns early, so a run of marks in one colour shares a
// single record even after the first mark has used it.
void QdMetaContext::setForeground(QdColor color) {
  if (foreground != nullptr && SameColor(foreground->color, color)) return;
  if (QdMetaFillRecord *record = fillForChange(false)) record->color = color;
}

void QdMetaContext::setBackground(QdColor color) {
  if (background != nullptr && SameColor(background->color, color)) return;
  if (QdMetaFillRecord *record = fillForChange(true)) record->color = color;
}

void QdMetaContext::setDashes(uint16_t offset, const uint8_t *lengths, uint16_t count) {
  // The count is tested before memcmp, so an empty dash list may come with a null pointer.
  if (stroke != nullptr && stroke->dashOffset == offset && stroke->dashCount == count &&
      (count == 0 || memcmp(stroke->dashes, lengths, count) == 0))
    return;
  // The lengths are copied before a record is requested; if that copy fails, the dashes in force
  // stay untouched.
  uint8_t *copy = nullptr;
  if (count > 0) {
    copy = static_cast<uint8_t *>(arena.copy(lengths, count));
    if (copy == nullptr) return;
  }
  QdMetaStrokeRecord *record = strokeForChange();
  if (record == nullptr) return;
  record->dashOffset = offset;
  record->dashes = copy;
  record->dashCount = count;
}

// Style 1 is the one that carries a pattern. Without one it falls back to style 0 at offset zero,
// so (1, null, 5, 7) is stored as (0, null, 0, 0). Any other style drops the pattern passed in, so
// no reference is held for it.
void QdMetaContext::setFillStyle(uint16_t style, QdPattern *pattern, int16_t x, int16_t y) {
  if (style == 1 && pattern == nullptr) {
    style = 0;
    x = y = 0;
  }
  if (style != 1) pattern = nullptr;
  if (foreground != nullptr && foreground->style == style && foreground->pattern == pattern &&
      foreground->patternX == x && foreground->patternY == y)
    return;
  QdMetaFillRecord *record = fillForChange(false);
  if (record == nullptr) return;
  // Retain comes before release because both may be the same pattern, as when only the offset
  // changes from 0 to 4; the other order could free it in between.
  if (pattern != nullptr) QdPatternRetain(pattern);
  if (record->pattern != nullptr) QdPatternRelease(record->pattern);
  record->style = style;
  record->pattern = pattern;
  record->patternX = x;
  record->patternY = y;
}

// The pattern is handed out without an extra reference; a caller that keeps it has to retain it.
void QdMetaContext::getFillStyle(uint16_t &r_style, QdPattern *&r_pattern, int16_t &r_x,
                                 int16_t &r_y) {
  if (foreground == nullptr) {
    r_style = 0, r_pattern = nullptr, r_x = r_y = 0;
    return;
  }
  r_style = foreground->style;
  r_pattern = foreground->pattern;
  r_x = foreground->patternX;
  r_y = foreground->patternY;
}

void QdMetaContext::setLineAttributes(uint16_t width, uint16_t style, uint16_t cap,
                                      uint16_t join) {
  if (stroke != nullptr && stroke->width == width && stroke->style == style &&
      stroke->cap == cap && stroke->join == join)
    return;
  QdMetaStrokeRecord *record = strokeForChange();
  if (record == nullptr) return;
  record->width = width;
  record->style = style;
  record->cap = cap;
  record->join = join;
}

void QdMetaContext::getLineAttributes(uint16_t &r_width, uint16_t &r_style, uint16_t &r_cap,
                                      uint16_t &r_join) {
  if (stroke == nullptr) {
    r_width = 0, r_style = 0, r_cap = 1, r_join = 2;
    return;
  }
  r_width = stroke->width;
  r_style = stroke->style;
  r_cap = stroke->cap;
  r_join = stroke->join;
}

void QdMetaContext::setMiterLimit(double limit) {
  if (stroke != nullptr && stroke->miterLimit == limit) return;
  if (QdMetaStrokeRecord *record = strokeForChange()) record->miterLimit = limit;
}

void QdMetaContext::getMiterLimit(double &r_limit) {
  r_limit = stroke == nullptr ? 10.0 : stroke->miterLimit;
}

void QdMetaContext::setGradient(const QdGradientFill *gradient) {
  if (foreground != nullptr && foreground->gradient == gradient) return;
  if (QdMetaFillRecord *record = fillForChange(false)) record->gradient = gradient;
}

// Binds the mark to the current foreground and freezes that record. With no colour set yet, a
// black one is created. False means the arena is exhausted and the caller must drop the mark.
bool QdMetaContext::attachFill(QdMetaMark *mark) {
  if (foreground == nullptr && fillForChange(false) == nullptr) return false;
  mark->fill = foreground;
  foregroundUsed = true;
  return true;
}

// A stroked mark needs both records: the stroke holds width, caps, joins and dashes, but the
// colour comes from the fill.
bool QdMetaContext::attachStroke(QdMetaMark *mark) {
  if (stroke == nullptr && strokeForChange() == nullptr) return false;
  if (!attachFill(mark)) return false;
  mark->stroke = stroke;
  strokeUsed = true;
  return true;
}

void QdMetaContext::drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  auto *mark = static_cast<QdMetaLineMark *>(newMark(kQdMetaMarkLine, sizeof(QdMetaLineMark)));
  if (mark == nullptr || !attachStroke(mark)) return;
  mark->x1 = x1, mark->y1 = y1, mark->x2 = x2, mark->y2 = y2;
  append(mark);
}

// The points are copied, so the caller's array may go after the call. The style is attached only
// once that copy exists, and the mark is appended only when both have succeeded.
void QdMetaContext::polygonMark(const QdPoint *points, uint16_t count, bool closed,
                                bool stroked) {
  auto *mark =
      static_cast<QdMetaPolygonMark *>(newMark(kQdMetaMarkPolygon, sizeof(QdMetaPolygonMark)));
  if (mark == nullptr) return;
  mark->points = static_cast<QdPoint *>(arena.copy(points, sizeof(QdPoint) * count));
  if (mark->points == nullptr || !(stroked ? attachStroke(mark) : attachFill(mark))) return;
  mark->count = count;
  mark->closed = closed;
  append(mark);
}

void QdMetaContext::drawLines(const QdPoint *points, uint16_t count, bool closed) {
  polygonMark(points, count, closed, true);
}

void QdMetaContext::fillPolygon(const QdPoint *points, uint16_t count) {
  polygonMark(points, count, true, false);
}

void QdMetaContext::drawSegments(const QdSegment *segments, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i)
    drawLine(segments[i].x1, segments[i].y1, segments[i].x2, segments[i].y2);
}

void QdMetaContext::drawText(float x, int16_t y, QdStringRef text, QdFont *font, bool imageText,
                             uint32_t pieced, uint32_t rightToLeft) {
  if (text == nullptr) return;
  drawTextChars(x, y, text, {0, QdStringGetLength(text)}, font, imageText, pieced, rightToLeft);
}

void QdMetaContext::drawTextChars(float x, int16_t y, QdStringRef text, QdTextRange range,
                                  QdFont *font, bool imageText, uint32_t pieced,
                                  uint32_t rightToLeft) {
  if (text == nullptr || range.length == 0) return;
  uint32_t length = QdStringGetLength(text);
  if (range.start >= length) return;
  // Cuts the range to the string and to what the 16-bit length can hold: range {5, 10} of an
  // 8-character string gives min(10, 3, 65535) = 3. The start test above keeps length -
  // range.start from wrapping.
  uint32_t count = std::min({range.length, length - range.start, uint32_t(UINT16_MAX)});
  auto *mark = static_cast<QdMetaTextMark *>(newMark(kQdMetaMarkText, sizeof(QdMetaTextMark)));
  if (mark == nullptr) return;
  mark->chars = static_cast<char16_t *>(arena.allocate(sizeof(char16_t) * count));
  if (mark->chars == nullptr || !attachFill(mark)) return;
  QdStringGetChars(text, {range.start, count}, mark->chars);
  mark->length = uint16_t(count);
  mark->unicode = 1;
  // The font is retained and the mark listed together, after the last early return, so the
  // destructor releases exactly what was retained.
  mark->font = QdFontRetain(font);
  mark->nextText = texts;
  texts = mark;
  // The fraction is cut toward zero, so 12.9 becomes 12 and -12.9 becomes -12; the clamp keeps the
  // value within int16_t before the cast.
  mark->x = int16_t(std::clamp(truncf(x), -32768.0f, 32767.0f));
  mark->y = y;
  // Without a background colour ever set, the mark's background stays null even for image text.
  if (imageText && background != nullptr) {
    mark->background = background;
    backgroundUsed = true;
  }
  append(mark);
}

// Shared by rectangles, round rectangles and arcs; a kind that is neither of the first two is
// built as an arc. Parameters the chosen kind has no field for are ignored.
void QdMetaContext::shapeMark(uint32_t kind, QdRectangle rect, uint16_t radius, int16_t start,
                              int16_t angle, uint8_t flags, bool stroked, bool inside) {
  size_t size = kind == kQdMetaMarkRectangle        ? sizeof(QdMetaRectangleMark)
                : kind == kQdMetaMarkRoundRectangle ? sizeof(QdMetaRoundRectangleMark)
                                                    : sizeof(QdMetaArcMark);
  auto *mark = static_cast<QdMetaMark *>(newMark(kind, size));
  if (mark == nullptr || !(stroked ? attachStroke(mark) : attachFill(mark))) return;
  // Read after attachStroke, which may just have created the record. A fill drawn inside uses the
  // pen width too, though it refers to no stroke record: with width 3 the inset is 3 for both, so
  // fill and outline keep to the same bounds.
  uint16_t inset = inside && stroke != nullptr ? stroke->width : 0;
  if (kind == kQdMetaMarkRectangle) {
    auto *shape = static_cast<QdMetaRectangleMark *>(mark);
    shape->rect = rect, shape->inset = inset;
  } else if (kind == kQdMetaMarkRoundRectangle) {
    auto *shape = static_cast<QdMetaRoundRectangleMark *>(mark);
    shape->rect = rect, shape->radius = radius, shape->inset = inset;
  } else {
    auto *shape = static_cast<QdMetaArcMark *>(mark);
    shape->rect = rect, shape->start = start, shape->angle = angle;
    shape->flags = flags, shape->inset = inset;
  }
  append(mark);
}

void QdMetaContext::drawRect(QdRectangle rect, bool inside) {
  shapeMark(kQdMetaMarkRectangle, rect, 0, 0, 0, 0, true, inside);
}

void QdMetaContext::fillRect(QdRectangle rect, bool inside) {
  shapeMark(kQdMetaMarkRectangle, rect, 0, 0, 0, 0, false, inside);
}

void QdMetaContext::fillRects(const QdRectangle *rects, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i)
    shapeMark(kQdMetaMarkRectangle, rects[i], 0, 0, 0, 0, false, false);
}

void QdMetaContext::drawRoundRect(QdRectangle rect, uint16_t corner, bool inside) {
  shapeMark(kQdMetaMarkRoundRectangle, rect, corner, 0, 0, 0, true, inside);
}

void QdMetaContext::fillRoundRect(QdRectangle rect, uint16_t corner, bool inside) {
  shapeMark(kQdMetaMarkRoundRectangle, rect, corner, 0, 0, 0, false, inside);
}

// Leaves the arc open, whereas drawSegment and fillArc pass kQdMetaArcClosed. The casts keep the
// bits, so a negative angle passed as unsigned comes back: 65446 is recorded as -90.
void QdMetaContext::drawArc(QdRectangle rect, uint16_t start, uint16_t angle, bool inside) {
  shapeMark(kQdMetaMarkArc, rect, 0, int16_t(start), int16_t(angle), 0, true, inside);
}

void QdMetaContext::drawSegment(QdRectangle rect, uint16_t start, uint16_t angle, bool inside) {
  shapeMark(kQdMetaMarkArc, rect, 0, int16_t(start), int16_t(angle), kQdMetaArcClosed, true,
            inside);
}

void QdMetaContext::fillArc(QdRectangle rect, uint16_t start, uint16_t angle, bool inside) {
  shapeMark(kQdMetaMarkArc, rect, 0, int16_t(start), int16_t(angle), kQdMetaArcClosed, false,
            inside);
}

// Commands and points are both copied, so the path may be changed or released after the call. The
// fill rule matters to fills only; drawPath passes false.
void QdMetaContext::pathMark(const QdPath *path, bool stroked, bool evenOdd) {
  if (path == nullptr) return;
  auto *mark = static_cast<QdMetaPathMark *>(newMark(kQdMetaMarkPath, sizeof(QdMetaPathMark)));
  if (mark == nullptr) return;
  mark->commands = static_cast<uint8_t *>(arena.copy(path->commands, path->commandCount));
  mark->points = static_cast<QdPathPoint *>(
      arena.copy(path->points, sizeof(QdPathPoint) * size_t(path->pointCount)));
  if (mark->commands == nullptr || mark->points == nullptr) return;
  if (!(stroked ? attachStroke(mark) : attachFill(mark))) return;
  mark->commandCount = path->commandCount;
  mark->pointCount = path->pointCount;
  mark->evenOdd = evenOdd;
  append(mark);
}

void QdMetaContext::drawPath(const QdPath *path) { pathMark(path, true, false); }

void QdMetaContext::fillPath(const QdPath *path, bool evenOdd) {
  pathMark(path, false, evenOdd);
}

void QdMetaContext::drawRawData(const void *data, uint32_t length, bool copy, QdRectangle first,
                                QdRectangle second) {
  auto *mark =
      static_cast<QdMetaRawDataMark *>(newMark(kQdMetaMarkRawData, sizeof(QdMetaRawDataMark)));
  if (mark == nullptr) return;
  // Unless copy is set, the mark keeps the caller's pointer, and the bytes must stay valid as long
  // as the recording is used. The owned flag tells the two cases apart.
  mark->data = data;
  if (copy) {
    mark->data = arena.copy(data, length);
    if (mark->data == nullptr) return;
    mark->owned = 1;
  }
  mark->length = length;
  mark->first = first;
  mark->second = second;
  append(mark);
}

void QdMetaContext::drawImage(const QdImageDescriptor &image, int16_t sx, int16_t sy,
                              uint16_t sw, uint16_t sh, int16_t dx, int16_t dy) {
  if (image.image == nullptr) return;
  QdRectangle before = clip;
  // Narrowed before begin(), so the group and the image mark both carry the destination area as
  // their clip. The old clip returns at the end, after the group is closed.
  clip = QdRectangleIntersect(clip, {dx, dy, sw, sh});
  // An opaque image at full opacity with the copy ink simply replaces what is below and needs no
  // group. Anything else is forced into one, which carries the ink and opacity.
  bool grouped = !(QdGImageIsOpaque(image.image) && ink == kQdInkSrcCopy && opacity == 255);
  if (grouped) begin(true);
  auto *mark = static_cast<QdMetaImageMark *>(newMark(kQdMetaMarkImage, sizeof(QdMetaImageMark)));
  if (mark != nullptr && attachFill(mark)) {
    mark->image = image;
    // The compressed bytes belong to the image object, which may go before the page is
    // rendered; the mark keeps its own copy.
    if (image.dataKind != kQdImageDataNone && image.data != nullptr && image.dataLength > 0) {
      mark->image.data = arena.copy(image.data, image.dataLength);
      if (mark->image.data == nullptr) mark->image.dataKind = kQdImageDataNone;
    } else {
      mark->image.dataKind = kQdImageDataNone;
      mark->image.data = nullptr;
      mark->image.dataLength = 0;
    }
    // Balanced by the destructor through the images list, so the caller may release its own
    // reference straight after the call.
    QdGImageRetain(image.image);
    mark->sx = sx, mark->sy = sy, mark->width = int16_t(sw), mark->height = int16_t(sh);
    mark->dx = dx, mark->dy = dy;
    mark->nextImage = images;
    images = mark;
    append(mark);
  }
  if (grouped) end();
  clip = before;
}

void QdMetaContext::drawLink(QdStringRef url, QdRectangle area) {
  if (url == nullptr) return;
  auto *mark = static_cast<QdMetaLinkMark *>(newMark(kQdMetaMarkLink, sizeof(QdMetaLinkMark)));
  if (mark == nullptr) return;
  uint32_t length = 0;
  const char *chars = QdStringGetNativeCharPtrAndLength(url, &length);
  // One byte more than the text: arena storage is zeroed, so that byte already ends the string.
  char *copy = static_cast<char *>(arena.allocate(size_t(length) + 1));
  if (copy == nullptr) return;
  if (chars != nullptr)
    memcpy(copy, chars, length);
  else
    QdStringGetNativeChars(url, {0, QdStringGetLength(url)}, copy);
  mark->url = copy;
  mark->area = area;
  append(mark);
}

int32_t QdMetaContext::drawTheme(uint32_t kind, const QdThemePart &part) {
  // The forced group gives the theme part the current ink and opacity. It is closed even when the
  // mark could not be made, which keeps groups balanced; the result is then 0.
  begin(true);
  auto *mark = static_cast<QdMetaThemeMark *>(newMark(kQdMetaMarkTheme, sizeof(QdMetaThemeMark)));
  if (mark != nullptr) {
    mark->kind = kind;
    mark->part = part;
    append(mark);
  }
  end();
  return mark != nullptr;
}

// Lends the caller a bitmap context the size of the clip. A successful lock leaves one saved clip
// behind, which unlockGContext takes back; a failed one restores it here and must not be followed
// by an unlock.
bool QdMetaContext::lockGContext(QdGContextRef &r_context) {
  save();
  QdGContextRef context = nullptr;
  if (clip.width == 0 || clip.height == 0 ||
      !QdGContextCreate(clip.width, clip.height, true, &context)) {
    restore();
    return false;
  }
  // Lets the caller draw in card coordinates: with a clip at (100, 50), the card point (100, 50)
  // falls on the bitmap's origin.
  QdGContextTranslateCTM(context, -float(clip.x), -float(clip.y));
  r_context = context;
  return true;
}

void QdMetaContext::unlockGContext(QdGContextRef context) {
  // Brings back the clip the bitmap was sized to, so the image recorded below matches it in size
  // and position. It comes before the early return so that a failed copy leaves the saved clips
  // balanced too.
  restore();
  QdGImageRef snapshot = nullptr;
  bool copied = QdGContextCopyImage(context, &snapshot);
  QdGContextRelease(context);
  if (!copied) return;
  QdImageDescriptor image = {};
  image.image = snapshot;
  image.filter = 0;
  drawImage(image, 0, 0, clip.width, clip.height, clip.x, clip.y);
  // The image mark holds its own reference by now, so this drops only the one from the copy.
  QdGImageRelease(snapshot);
}
