// The owner-chain queries of objects, their default focus and geometry answers, and the
// forwarding of native-layer notifications.
#include "engine/object/native_layer.h"
#include "engine/object/object_base.h"
#include "engine/object/object_services.h"

QdObject *QdObject::findStack() {
  QdObject *owner = parent.get();
  return owner != nullptr ? owner->findStack() : gDefaultStack.get();
}

QdObject *QdObject::getCard(uint32_t cardId) {
  QdObject *stack = findStack();
  return stack != nullptr ? gStackServices->findCard(stack, cardId) : nullptr;
}

void *QdObject::getStackWindow() {
  QdObject *stack = findStack();
  return stack != nullptr ? gStackServices->getWindow(stack) : nullptr;
}

bool QdObject::showsInvisibleObjects() {
  QdObject *stack = findStack();
  return stack != nullptr && gStackServices->showsInvisibleObjects(stack);
}

bool QdObject::isVisible(bool effective) const {
  if ((flags & kQdObjectFlagVisible) == 0) return false;
  if (!effective) return true;
  // Only groups hide what they hold: the walk stops at the first owner that is not a group.
  for (QdObject *owner = parent.get();
       owner != nullptr && owner->getChunkType() == kQdChunkTypeGroup;
       owner = owner->parent.get()) {
    if ((owner->flags & kQdObjectFlagVisible) == 0) return false;
  }
  return true;
}

bool QdObject::isSelectable(bool selfOnly) const {
  if ((extraFlags & kQdExtraFlagCantSelect) != 0) return false;
  if (selfOnly) return true;
  // Owners up to the first stack or clip count too.
  for (QdObject *owner = parent.get();
       owner != nullptr && owner->getChunkType() >= kQdChunkTypeBackground;
       owner = owner->parent.get()) {
    if ((owner->extraFlags & kQdExtraFlagCantSelect) != 0) return false;
  }
  return true;
}

bool QdObject::canTakeFocus() {
  return (flags & kQdObjectFlagTraversalOn) != 0 && (state & kQdObjectStateFocused) == 0 &&
         ((flags & kQdObjectFlagVisible) != 0 || showsInvisibleObjects()) &&
         (flags & kQdObjectFlagDisabled) == 0;
}

bool QdObject::takeMouseFocus(QdObject *control) {
  QdObject *owner = parent.get();
  return owner != nullptr && owner->takeMouseFocus(control);
}

QdRectangle QdObject::getRectangle(bool effective) const {
  if (!effective) return rect;
  int32_t border = getFocusBorderWidth();
  QdRectangle grown = rect;
  grown.x = static_cast<int16_t>(rect.x - border);
  grown.y = static_cast<int16_t>(rect.y - border);
  grown.width = static_cast<uint16_t>(rect.width + 2 * border);
  grown.height = static_cast<uint16_t>(rect.height + 2 * border);
  return grown;
}

void *QdObject::getNativeView() const {
  return nativeLayer != nullptr ? nativeLayer->getView() : nullptr;
}

void QdObject::updateNativeLayerTool(uint32_t tool) {
  if (nativeLayer != nullptr) nativeLayer->setTool(tool);
}

void QdObject::relayerNativeLayer() {
  if (nativeLayer != nullptr) nativeLayer->relayer();
}

void QdObject::updateNativeLayerVisibility(bool visible) {
  if (nativeLayer != nullptr) nativeLayer->setVisible(visible);
}

void QdObject::updateNativeLayerGeometry() {
  if (nativeLayer != nullptr) nativeLayer->setGeometry(getNativeLayerRectangle(rect));
}

void QdObject::updateNativeLayerViewport(const QdRectangle &viewport) {
  if (nativeLayer != nullptr) nativeLayer->setViewport(viewport);
}

void QdObject::updateNativeLayerTransform() {
  if (nativeLayer != nullptr) nativeLayer->updateTransform();
}

void QdObject::openNativeLayer() {
  if (nativeLayer != nullptr) nativeLayer->attach();
}

void QdObject::closeNativeLayer() {
  if (nativeLayer != nullptr) nativeLayer->detach();
}

void QdObject::attachNativeLayer() {
  if (nativeLayer != nullptr) nativeLayer->attach();
}

void QdObject::detachNativeLayer() {
  if (nativeLayer != nullptr) nativeLayer->detach();
}

bool QdObject::setNativeLayerView(void *view) {
  if (view == nullptr) {
    delete nativeLayer;
    nativeLayer = nullptr;
    return true;
  }
  QdNativeLayer *layer = gPlatformServices->createNativeLayer(this, view);
  if (layer == nullptr) return false;
  delete nativeLayer;
  nativeLayer = layer;
  if (openCount == 0) return true;
  layer->attach();
  layer->setGeometry(getNativeLayerRectangle(rect));
  QdObject *owner = parent.get();
  bool inGroup = owner != nullptr && owner->getChunkType() == kQdChunkTypeGroup;
  layer->setViewport(inGroup ? gStackServices->getGroupViewport(owner)
                             : QdRectangle{-32768, -32768, 65535, 65535});
  QdObject *stack = findStack();
  if (stack != nullptr) layer->setTool(gStackServices->getEffectiveTool(stack, this));
  layer->setVisible(isVisible(false) && (!inGroup || owner->isVisible(true)));
  return true;
}

