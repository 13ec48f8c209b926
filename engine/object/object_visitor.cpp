// The walk of QdObject::visit, the base class's own callback, and the minimum stack-file
// version computed by a visitor that keeps the largest version it sees.
#include "engine/object/object_visitor.h"

#include "engine/object/object_base.h"
#include "engine/object/object_services.h"

bool QdObject::visit(uint32_t options, uint32_t part, QdObjectVisitor *visitor) {
  bool childrenFirst = (options & kQdVisitChildrenFirst) != 0;
  if (!childrenFirst && !acceptVisitor(visitor)) return false;
  bool result = true;
  if ((options & kQdVisitRecurse) != 0) result = visitChildren(options, part, visitor);
  if (result && childrenFirst) return acceptVisitor(visitor);
  return result;
}

// Classes without their own kind answer by chunk type, so the test and engine classes that
// share this base still reach the callback of their kind.
bool QdObject::acceptVisitor(QdObjectVisitor *visitor) {
  switch (getChunkType()) {
    case kQdChunkTypeStack:
      return visitor->onStack(this);
    case kQdChunkTypeCard:
      return visitor->onCard(this);
    case kQdChunkTypeAudioClip:
      return visitor->onAudioClip(this);
    case kQdChunkTypeVideoClip:
      return visitor->onVideoClip(this);
    case kQdChunkTypeGroup:
      return visitor->onGroup(this);
    case kQdChunkTypeButton:
      return visitor->onButton(this);
    case kQdChunkTypeField:
      return visitor->onField(this);
    case kQdChunkTypeImage:
      return visitor->onImage(this);
    case kQdChunkTypeScrollbar:
      return visitor->onScrollbar(this);
    case kQdChunkTypePlayer:
      return visitor->onPlayer(this);
    case kQdChunkTypeGraphic:
      return visitor->onGraphic(this);
    case kQdChunkTypeEps:
      return visitor->onEPS(this);
    case kQdChunkTypeWidget:
      return visitor->onWidget(this);
    default:
      return isControl() ? visitor->onControl(this) : visitor->onObject(this);
  }
}

bool QdMinimumVersionVisitor::onObject(QdObject *object) {
  return note(object->getMinimumFileVersion());
}

bool QdMinimumVersionVisitor::onStack(QdObject *stack) {
  if (!gStackServices->visitSubstacks(stack, kQdVisitRecurse, this)) return false;
  return onObject(stack);
}

uint32_t QdObject::computeMinimumFileVersion() {
  QdMinimumVersionVisitor visitor;
  visit(kQdVisitRecurse, 0, &visitor);
  return visitor.running;
}
