// The records a recording context keeps: shared stroke and fill styles, and the marks, one per
// drawing call, each a header followed by the fields of its kind. All live in the context's
// arena; a record that a mark refers to is never changed again.
#pragma once

#include <stdint.h>

#include "engine/render/render.h"

struct QdMetaStrokeRecord {
  uint16_t style;
  uint16_t width;
  uint16_t cap;
  uint16_t join;
  uint8_t *dashes;
  uint16_t dashCount;
  uint16_t dashOffset;
  double miterLimit;
};

// Fill styles: 0 solid, 1 tiled pattern, 2 stippled, 3 opaque stippled.
struct QdMetaFillRecord {
  uint16_t style;
  QdColor color;
  QdPattern *pattern;  // referenced
  int16_t patternX, patternY;
  const QdGradientFill *gradient;  // not referenced: its owner outlives the context
  QdMetaFillRecord *next;
};

enum QdMetaMarkKind : uint32_t {
  kQdMetaMarkLine = 1,
  kQdMetaMarkPolygon = 2,
  kQdMetaMarkText = 3,
  kQdMetaMarkRectangle = 4,
  kQdMetaMarkRoundRectangle = 5,
  kQdMetaMarkArc = 6,
  kQdMetaMarkImage = 7,
  kQdMetaMarkRawData = 8,
  kQdMetaMarkTheme = 10,
  kQdMetaMarkGroup = 11,
  kQdMetaMarkLink = 12,
  kQdMetaMarkPath = 13,
};

struct QdMetaMark {
  uint32_t kind;
  QdMetaMark *next, *previous;
  QdRectangle clip;
  QdMetaStrokeRecord *stroke;  // none for filled shapes
  QdMetaFillRecord *fill;
};

struct QdMetaLineMark : QdMetaMark {
  int16_t x1, y1, x2, y2;
};

struct QdMetaPolygonMark : QdMetaMark {
  QdPoint *points;
  uint16_t count;
  uint8_t closed;
};

struct QdMetaTextMark : QdMetaMark {
  QdMetaFillRecord *background;
  QdFont *font;  // retained, or null
  QdMetaTextMark *nextText;
  int16_t x, y;
  char16_t *chars;
  uint16_t length;
  uint8_t unicode;  // always 1: the characters are UTF-16
};

struct QdMetaRectangleMark : QdMetaMark {
  QdRectangle rect;
  uint16_t inset;
};

struct QdMetaRoundRectangleMark : QdMetaMark {
  QdRectangle rect;
  uint16_t radius;
  uint16_t inset;
};

enum : uint8_t { kQdMetaArcClosed = 1 };

struct QdMetaArcMark : QdMetaMark {
  QdRectangle rect;
  int16_t start, angle;
  uint8_t flags;
  uint16_t inset;
};

struct QdMetaImageMark : QdMetaMark {
  QdImageDescriptor image;  // the image is referenced
  int16_t sx, sy, width, height;
  int16_t dx, dy;
  QdMetaImageMark *nextImage;
};

struct QdMetaRawDataMark : QdMetaMark {
  uint32_t owned;
  const void *data;
  uint32_t length;
  QdRectangle second, first;
};

struct QdMetaThemeMark : QdMetaMark {
  uint32_t kind;
  QdThemePart part;
};

struct QdMetaGroupMark : QdMetaMark {
  QdMetaMark *first, *last;
  uint8_t opacity;
  uint8_t ink;
  QdBitmapEffects *effects;  // a copy owned by the context, or none
  QdRectangle effectsArea;
};

struct QdMetaLinkMark : QdMetaMark {
  char *url;  // native, NUL-terminated
  QdRectangle area;
};

struct QdMetaPathMark : QdMetaMark {
  uint32_t commandCount;
  uint8_t *commands;
  uint32_t pointCount;
  QdPathPoint *points;
  uint8_t evenOdd;
};
