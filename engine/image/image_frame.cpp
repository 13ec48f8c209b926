// Frame arrays, the stored picture record with its deep copy, and the referrer list.
#include "engine/image/image_frame.h"

#include <cstring>

namespace {

// A null source copies to null and counts as success, whatever the size, so the parts of a record
// that are absent need no test of their own by the caller.
bool CopyBlock(const void *source, size_t size, void **r_copy) {
  if (source == nullptr) {
    *r_copy = nullptr;
    return true;
  }
  return QdMemoryAllocateCopy(source, size, r_copy);
}

}  // namespace

// The count is ignored for a null array. A loader relies on that: its count comes from the header
// and may already be 3 while no frames have been read. Entries whose bitmap was taken out
// beforehand must hold null there, or the bitmap would be destroyed under its new owner.
void QdImageFramesDestroy(QdImageFrame *frames, uint32_t count) {
  if (frames == nullptr) return;
  for (uint32_t i = 0; i < count; ++i) QdImageBitmapDestroy(frames[i].bitmap);
  QdMemoryDeallocate(frames);
}

bool QdImageFramesAppend(QdImageFrame **x_frames, uint32_t *x_count, QdImageBitmap *bitmap,
                         uint32_t duration) {
  // The new record goes into slot *x_count, so a null array has to come with a count of 0. With
  // two frames held, room for three is asked and slot 2 is filled. The array may move, so older
  // pointers into it are stale after a successful call.
  void *grown;
  size_t size = (size_t(*x_count) + 1) * sizeof(QdImageFrame);
  bool ok = *x_frames == nullptr ? QdMemoryAllocate(size, &grown)
                                 : QdMemoryReallocate(*x_frames, size, &grown);
  // The array and its count are left as they were; the bitmap alone is given up, so the caller
  // must not destroy it again.
  if (!ok) {
    QdImageBitmapDestroy(bitmap);
    return false;
  }
  *x_frames = static_cast<QdImageFrame *>(grown);
  (*x_frames)[(*x_count)++] = {bitmap, duration, 1.0f, 1.0f};
  return true;
}

bool QdImageCompressedBitmapCreate(uint32_t compression, QdImageCompressedBitmap **r_record) {
  void *block;
  if (!QdMemoryAllocate(sizeof(QdImageCompressedBitmap), &block)) return false;
  // With the pointers null and the sizes 0, the record can go to QdImageCompressedBitmapDestroy at
  // any point while it is being filled.
  memset(block, 0, sizeof(QdImageCompressedBitmap));
  auto *record = static_cast<QdImageCompressedBitmap *>(block);
  record->compression = compression;
  *r_record = record;
  return true;
}

// Copies the plain fields in one assignment, then replaces the owned blocks one after the other.
// The ok flag chains the steps: after the first failure no later block is allocated, and the
// half-made copy is destroyed as a whole.
bool QdImageCompressedBitmapCopy(const QdImageCompressedBitmap *record,
                                 QdImageCompressedBitmap **r_copy) {
  QdImageCompressedBitmap *copy;
  if (!QdImageCompressedBitmapCreate(record->compression, &copy)) return false;
  *copy = *record;
  // The assignment above also copied the source's pointers. They are cleared before anything can
  // fail, since destroying the copy would otherwise free blocks that belong to the source.
  copy->data = nullptr, copy->colors = nullptr, copy->mask = nullptr;
  copy->planes = nullptr, copy->planeSizes = nullptr;
  void *block;
  bool ok = CopyBlock(record->data, record->dataSize, &block);
  if (ok) copy->data = static_cast<uint8_t *>(block);
  ok = ok && CopyBlock(record->colors, size_t(record->colorCount) * sizeof(QdColor), &block);
  if (ok) copy->colors = static_cast<QdColor *>(block);
  ok = ok && CopyBlock(record->mask, record->maskSize, &block);
  if (ok) copy->mask = static_cast<uint8_t *>(block);
  // colorCount is the number of planes as well as of colours, so planeSizes must have that many
  // entries whenever planes is set.
  if (ok && record->planes != nullptr) {
    ok = CopyBlock(record->planeSizes, size_t(record->colorCount) * sizeof(uint32_t), &block);
    if (ok) copy->planeSizes = static_cast<uint32_t *>(block);
    // The extra byte keeps the request above zero when colorCount is 0.
    ok = ok && QdMemoryAllocate(size_t(record->colorCount) * sizeof(uint8_t *) + 1, &block);
    if (ok) {
      copy->planes = static_cast<uint8_t **>(block);
      // Slots not yet filled must be null: if plane 2 of 4 fails to copy, the destroy below still
      // walks all four.
      memset(block, 0, size_t(record->colorCount) * sizeof(uint8_t *));
    }
    for (uint32_t i = 0; ok && i < record->colorCount; ++i) {
      ok = CopyBlock(record->planes[i], record->planeSizes[i], &block);
      if (ok) copy->planes[i] = static_cast<uint8_t *>(block);
    }
  }
  if (!ok) {
    QdImageCompressedBitmapDestroy(copy);
    return false;
  }
  *r_copy = copy;
  return true;
}

void QdImageCompressedBitmapDestroy(QdImageCompressedBitmap *record) {
  if (record == nullptr) return;
  QdMemoryDeallocate(record->data);
  // The planes go before the array that points to them, and colorCount must still be the value the
  // array was made with.
  if (record->planes != nullptr)
    for (uint32_t i = 0; i < record->colorCount; ++i) QdMemoryDeallocate(record->planes[i]);
  QdMemoryDeallocate(record->planes);
  QdMemoryDeallocate(record->planeSizes);
  QdMemoryDeallocate(record->colors);
  QdMemoryDeallocate(record->mask);
  QdMemoryDeallocate(record);
}

bool QdImageColorTableLacksBlack(const QdColor *colors, uint32_t count) {
  // All three components have to be 0: an entry of 0, 0, 1 doesn't count as black.
  for (uint32_t i = 0; i < count; ++i)
    if (colors[i].red == 0 && colors[i].green == 0 && colors[i].blue == 0) return false;
  return true;
}

// Unlinking the head moves head_ on to the next node, which is what ends the loop.
QdImageReferrerList::~QdImageReferrerList() {
  while (head_ != nullptr) {
    Node *node = head_;
    unlink(node);
    delete node;
  }
}

// Takes the node out without freeing it, and clears its links so that registerReferrer can put the
// same node back at the head.
void QdImageReferrerList::unlink(Node *node) {
  if (node->previous != nullptr)
    node->previous->next = node->next;
  else
    head_ = node->next;
  if (node->next != nullptr) node->next->previous = node->previous;
  node->previous = node->next = nullptr;
}

void QdImageReferrerList::registerReferrer(QdObject *object) {
  Node *found = nullptr;
  // The walk goes on after the object is found, so that dead nodes further down are dropped too.
  // The next pointer is read first because the node may be deleted.
  for (Node *node = head_; node != nullptr;) {
    Node *next = node->next;
    if (!node->object.isValid()) {
      unlink(node);
      delete node;
    } else if (found == nullptr && node->object.refersTo(object)) {
      found = node;
    }
    node = next;
  }
  // A node already at the head stays put; relinking it would make it its own successor. Two nulls,
  // meaning an empty list, must pass on to the creation below.
  if (found == head_ && found != nullptr) return;
  if (found != nullptr)
    unlink(found);
  else
    found = new Node{QdObjectHandle(object), nullptr, nullptr};
  found->next = head_;
  if (head_ != nullptr) head_->previous = found;
  head_ = found;
}

void QdImageReferrerList::notifyReferrers(QdObject *image, bool going_away) {
  for (Node *node = head_; node != nullptr;) {
    Node *next = node->next;
    QdObject *object = node->object.get();
    // going_away is tested last so that a live object is told even when its node is dropped
    // regardless of the answer. A dead object's node is dropped without a call.
    bool keep = object != nullptr && object->imageChanged(image, going_away) && !going_away;
    if (!keep) {
      unlink(node);
      delete node;
    }
    node = next;
  }
}

// Nodes of dead objects are counted until the next registration or notification removes them.
uint32_t QdImageReferrerList::count() const {
  uint32_t n = 0;
  for (Node *node = head_; node != nullptr; node = node->next) ++n;
  return n;
}

// Index 0 is the most recently registered object. The result is null past the end, and can be null
// within the count when the object at that place has died, so callers have to test it.
QdObject *QdImageReferrerList::objectAt(uint32_t index) const {
  Node *node = head_;
  while (node != nullptr && index-- > 0) node = node->next;
  return node != nullptr ? node->object.get() : nullptr;
}
