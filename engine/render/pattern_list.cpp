// The pattern list. A node exists only while its pattern has users: an acquire whose lock
// fails leaves no node behind, so the image is locked again on the next acquire.
#include "engine/render/pattern_list.h"

#include <new>

#include "engine/render/pattern.h"

namespace {

// The default source finds no image, so until another is installed QdPatternListAcquire returns
// null without needing a null test on gPatternImages.
QdPatternImages gHeadlessPatternImages;

void Unlink(QdPatternListNode *&list, QdPatternListNode *node) {
  if (node->next == node) {
    list = nullptr;
  } else {
    node->previous->next = node->next;
    node->next->previous = node->previous;
    // The head must move on before its node is deleted.
    if (list == node) list = node->next;
  }
  QdPatternRelease(node->pattern);
  delete node;
}

}  // namespace

QdPatternImages *gPatternImages = &gHeadlessPatternImages;
QdPatternListNode *gPatternList = nullptr;

// Matches on the resolved image, so different ids naming one image share a node. The result is
// counted by the node and not retained for the caller: give it back with QdPatternListRelease,
// never QdPatternRelease.
QdPattern *QdPatternListAcquire(QdPatternListNode *&list, uint32_t id, QdObject *object) {
  QdObject *image = gPatternImages->resolveImageById(object, id);
  if (image == nullptr) return nullptr;
  QdPatternListNode *node = list;
  if (node != nullptr) {
    do {
      if (node->image == image) break;
      node = node->next;
    } while (node != list);
    // The loop also stops after a full circle, so the match is tested again.
    if (node->image != image) node = nullptr;
  }
  if (node != nullptr) {
    if (node->pattern == nullptr && !gPatternImages->lockPattern(image, node->pattern))
      return nullptr;
    node->useCount++;
    return node->pattern;
  }
  QdPattern *pattern = nullptr;
  if (!gPatternImages->lockPattern(image, pattern) || pattern == nullptr) return nullptr;
  node = new (std::nothrow) QdPatternListNode{nullptr, nullptr, image, pattern, 1};
  if (node == nullptr) {
    QdPatternRelease(pattern);
    return nullptr;
  }
  if (list == nullptr) {
    node->next = node->previous = node;
    list = node;
  } else {
    // Linking just before the head appends at the tail.
    node->next = list;
    node->previous = list->previous;
    list->previous->next = node;
    list->previous = node;
  }
  return node->pattern;
}

// A pattern that is not in the list leaves the field as it was.
void QdPatternListRelease(QdPatternListNode *&list, QdPattern *&x_pattern) {
  if (x_pattern == nullptr || list == nullptr) return;
  QdPatternListNode *node = list;
  do {
    if (node->pattern == x_pattern) {
      x_pattern = nullptr;
      if (--node->useCount == 0) Unlink(list, node);
      return;
    }
    node = node->next;
  } while (node != list);
}

// Ignores use counts, so pointers still held by users may dangle afterwards.
void QdPatternListFree(QdPatternListNode *&list) {
  while (list != nullptr) Unlink(list, list);
}
