// The object visitor: operations that walk an object and everything inside it override the
// callbacks for the kinds they care about; each class calls the callback of its own kind and
// each container visits its children (QdObject::visit).
#pragma once

#include <stdint.h>

#include "engine/stream/stream.h"

class QdObject;

// Each callback returns true to go on and false to stop the walk. Paragraphs and blocks are
// the field's text records; they are passed untyped until the field classes exist.
class QdObjectVisitor {
 public:
  virtual ~QdObjectVisitor() = default;
  virtual bool onObject(QdObject *object) { return true; }
  virtual bool onControl(QdObject *control) { return onObject(control); }
  virtual bool onStack(QdObject *stack) { return onObject(stack); }
  virtual bool onAudioClip(QdObject *clip) { return onObject(clip); }
  virtual bool onVideoClip(QdObject *clip) { return onObject(clip); }
  virtual bool onCard(QdObject *card) { return onObject(card); }
  virtual bool onGroup(QdObject *group) { return onControl(group); }
  virtual bool onField(QdObject *field) { return onControl(field); }
  virtual bool onButton(QdObject *button) { return onControl(button); }
  virtual bool onImage(QdObject *image) { return onControl(image); }
  virtual bool onScrollbar(QdObject *scrollbar) { return onControl(scrollbar); }
  virtual bool onPlayer(QdObject *player) { return onControl(player); }
  virtual bool onGraphic(QdObject *graphic) { return onControl(graphic); }
  virtual bool onEPS(QdObject *eps) { return onControl(eps); }
  virtual bool onParagraph(void *paragraph) { return true; }
  virtual bool onBlock(void *block) { return true; }
  virtual bool onStyledText(QdObject *styledText) { return onObject(styledText); }
  virtual bool onWidget(QdObject *widget) { return onControl(widget); }
};

enum : uint32_t {
  kQdVisitRecurse = 0x1,
  kQdVisitChildrenFirst = 0x2,
  // A stack's walk goes into its cards' controls and its substacks too.
  kQdVisitDeep = 0x4,
};

// The minimum stack-file version: the walk visits each object before its children, and a
// stack's substacks (through the stack services) before the stack itself; it stops once the
// newest version is reached.
class QdMinimumVersionVisitor : public QdObjectVisitor {
 public:
  bool onObject(QdObject *object) override;
  bool onStack(QdObject *stack) override;
  // Paragraphs and blocks report their own minimum through note.
  bool note(uint32_t version) {
    if (version > running) running = version;
    return running < kQdStackFileVersionNewest;
  }
  uint32_t running = kQdStackFileVersionOldest;
};
