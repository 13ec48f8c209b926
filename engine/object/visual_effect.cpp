// The visual-effect queue and the effect's duration.
#include "engine/object/visual_effect.h"

QdVisualEffect *gVisualEffectQueue = nullptr;
QdRectangle gVisualEffectRect = {0, 0, 0, 0};

void QdVisualEffect::clear() {
  while (arguments != nullptr) {
    QdVisualEffectArgument *next = arguments->next;
    delete arguments;
    arguments = next;
  }
  name.reset();
  sound.reset();
}

void QdVisualEffectQueueAppend(QdVisualEffect *effect) {
  effect->next = nullptr;
  QdVisualEffect **tail = &gVisualEffectQueue;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = effect;
}

QdVisualEffect *QdVisualEffectQueueTake() {
  QdVisualEffect *list = gVisualEffectQueue;
  gVisualEffectQueue = nullptr;
  return list;
}

void QdVisualEffectListFree(QdVisualEffect *list) {
  while (list != nullptr) {
    QdVisualEffect *next = list->next;
    list->clear();
    delete list;
    list = next;
  }
}

void QdVisualEffectQueueDiscard() {
  QdVisualEffectListFree(QdVisualEffectQueueTake());
}

uint32_t QdVisualEffectGetDuration(const QdVisualEffect &effect, uint32_t effect_rate) {
  int32_t speed = effect.speed;
  // A speed of "very" alone (or anything else outside the steps) would divide by zero or by
  // a negative step.
  if (speed < int32_t(kQdVisualSpeedVerySlow) || speed > int32_t(kQdVisualSpeedVeryFast))
    speed = kQdVisualSpeedNormal;
  uint32_t duration = effect_rate / uint32_t(speed - kQdVisualSpeedVery);
  if (duration == 0) duration = 1;
  if (effect.kind == kQdVisualKindDissolve) duration *= 2;
  return duration;
}
