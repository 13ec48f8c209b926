// The shared list of fill patterns: objects that fill with the same image object share one
// pattern, locked once and counted, released when its last user lets go.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

class QdObject;
class QdPattern;

// What the list and the shaped stack windows need of the image objects: the image an id names
// for an object, a new pattern over its pixels, and its current frame drawn at a size. The
// images library installs its own; the headless one finds none.
class QdPatternImages {
 public:
  virtual ~QdPatternImages() = default;
  virtual QdObject *resolveImageById(QdObject *object, uint32_t id) { return nullptr; }
  // The image a name gives as the object sees it: a whole number tries the id first, then the
  // names of the object's stack and its substacks.
  virtual QdObject *resolveImageByName(QdObject *object, QdStringRef name) { return nullptr; }
  virtual bool lockPattern(QdObject *image, QdPattern *&r_pattern) { return false; }
  // The image's current frame at the size (premultiplied ARGB), lent until unlockBitmap; false
  // when it cannot be drawn at that size.
  virtual bool lockBitmapAtSize(QdObject *image, uint32_t width, uint32_t height,
                                QdGRaster *r_bitmap) {
    return false;
  }
  virtual void unlockBitmap(QdObject *image, QdGRaster *bitmap) {}
};

// Never null.
extern QdPatternImages *gPatternImages;

struct QdPatternListNode {
  QdPatternListNode *next, *previous;
  QdObject *image;
  QdPattern *pattern;  // retained
  uint32_t useCount;
};

// The head of a circular list; null when empty.
extern QdPatternListNode *gPatternList;

// The shared pattern of the image the id names for the object, counted; null when there is no
// such image or it cannot be locked (then nothing is counted and the next acquire tries again).
QdPattern *QdPatternListAcquire(QdPatternListNode *&list, uint32_t id, QdObject *object);
// Gives back a pattern taken from the list and clears the field.
void QdPatternListRelease(QdPatternListNode *&list, QdPattern *&x_pattern);
void QdPatternListFree(QdPatternListNode *&list);
