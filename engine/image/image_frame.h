// The records that travel between the representations, the codecs and the stack-file code: a
// decoded frame and the stored form of a picture; and the list of an image's referrers, the
// objects that show it elsewhere and are told when its picture changes or it goes away.
#pragma once

#include <cstdint>

#include "engine/image/bitmap.h"
#include "engine/object/object.h"

struct QdImageFrame {
  QdImageBitmap *bitmap;
  uint32_t duration;
  float xScale;
  float yScale;
};

// The compression words of stored pictures.
enum : uint32_t {
  kQdImageCompressionRle = 0,
  kQdImageCompressionGif = 0x20000,
  kQdImageCompressionJpeg = 0x40000,
  kQdImageCompressionPng = 0x60000,
  kQdImageCompressionDrawing = 0x400000,
};

struct QdImageCompressedBitmap {
  uint32_t compression;
  uint8_t *data;
  uint32_t dataSize;
  uint32_t width;
  uint32_t height;
  uint32_t depth;
  QdColor *colors;
  uint32_t colorCount;
  uint8_t *mask;
  uint32_t maskSize;
  uint8_t **planes;
  uint32_t *planeSizes;
};

void QdImageFramesDestroy(QdImageFrame *frames, uint32_t count);
// Appends a frame record to an array from QdMemoryAllocate, growing it by one; the bitmap is
// the array's from then on, and is destroyed when the append fails.
bool QdImageFramesAppend(QdImageFrame **x_frames, uint32_t *x_count, QdImageBitmap *bitmap,
                         uint32_t duration);

bool QdImageCompressedBitmapCreate(uint32_t compression, QdImageCompressedBitmap **r_record);
bool QdImageCompressedBitmapCopy(const QdImageCompressedBitmap *record,
                                 QdImageCompressedBitmap **r_copy);
void QdImageCompressedBitmapDestroy(QdImageCompressedBitmap *record);

// True when no entry is black (all three components 0), also for an empty table.
bool QdImageColorTableLacksBlack(const QdColor *colors, uint32_t count);

// The objects showing an image elsewhere, most recently registered first. The image embeds one.
class QdImageReferrerList {
 public:
  QdImageReferrerList() = default;
  QdImageReferrerList(const QdImageReferrerList &) = delete;
  QdImageReferrerList &operator=(const QdImageReferrerList &) = delete;
  ~QdImageReferrerList();

  // Drops the dead on the way; the object's node moves (or is made) at the head.
  void registerReferrer(QdObject *object);
  // Tells every live referrer; a node stays only when its object lives, answered true and the
  // image is not going away.
  void notifyReferrers(QdObject *image, bool going_away);
  uint32_t count() const;
  QdObject *objectAt(uint32_t index) const;

 private:
  struct Node {
    QdObjectHandle object;
    Node *previous;
    Node *next;
  };
  void unlink(Node *node);
  Node *head_ = nullptr;
};
