// What a stack answers about how its objects behave: the tool that applies to an object,
// whether invisible objects show, its flag bits as the engine asks them, and the bits of its
// second flag word.
#include "engine/object/object.h"
#include "engine/stack/stack_object.h"

namespace {

enum : uint32_t {
  kFlagHcAddressing = 0x400000,
  kFlagHcStack = 0x800000,
  kStateIconified = 0x40000,
};

}  // namespace

bool gShowInvisibles = false;
int32_t gNewStackOffset = 32;

uint32_t QdStack::getEffectiveTool(QdObject *object) {
  uint32_t tool = gEngineSettings.tool;
  if (tool == kQdToolNumberHelp) return tool;
  if (getMode() != kQdStackModeTopLevelEditable) return kQdToolNumberBrowse;
  if (tool == kQdToolNumberPointer && (object == nullptr || !object->isSelectable(false)))
    return kQdToolNumberBrowse;
  return tool;
}

uint32_t QdStackGetObjectTool(QdObject *object) {
  if (gEngineSettings.tool == kQdToolNumberBrowse) return kQdToolNumberBrowse;
  QdStack *stack = QdObjectAsStack(object->findStack());
  return stack != nullptr ? stack->getEffectiveTool(object) : kQdToolNumberBrowse;
}

bool QdStack::changeStackFlag(bool set, uint32_t bits) {
  uint32_t old = stackFlags;
  stackFlags = set ? stackFlags | bits : stackFlags & ~bits;
  return stackFlags != old;
}

bool QdStack::getHcAddressing() const {
  return getFlag(kFlagHcAddressing);
}

bool QdStack::getCantModify() const {
  return getFlag(kQdStackFlagCantModify);
}

bool QdStack::isHcStack() const {
  return getFlag(kFlagHcStack);
}

uint32_t QdStack::getStyle() const {
  return flags & kQdStackFlagStyleMask;
}

bool QdStack::isIconified() const {
  return getStateFlag(kStateIconified);
}

bool QdStack::showsInvisibleObjects() const {
  return showInvisibles == 0 ? gShowInvisibles : showInvisibles == 1;
}

void QdStack::setShowInvisibles(uint8_t value) {
  // Without a window nothing is drawn, so the stack has nothing to draw again when the
  // answer changes.
  showInvisibles = value;
}
