// The queue of visual effects: what each visual command asked the next card change to play,
// in the order the commands ran, and how long an effect plays at the "effectrate".
#pragma once

#include <stdint.h>

#include "foundation/api/auto_ref.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"

// The codes of the visual-effect words.
enum : uint32_t {
  kQdVisualWordEffect = 1,
  kQdVisualDirectionClose = 3,
  kQdVisualDirectionOpen = 4,
  kQdVisualDirectionIn = 5,
  kQdVisualDirectionOut = 6,
  kQdVisualDirectionDown = 7,
  kQdVisualDirectionLeft = 8,
  kQdVisualDirectionRight = 9,
  kQdVisualDirectionUp = 10,
  kQdVisualDirectionBottom = 11,
  kQdVisualDirectionCenter = 12,
  kQdVisualDirectionTop = 13,
  kQdVisualKindBarnDoor = 14,
  kQdVisualKindCheckerboard = 16,
  kQdVisualKindDissolve = 17,
  kQdVisualKindIris = 18,
  kQdVisualKindPlain = 19,
  kQdVisualKindPush = 20,
  kQdVisualKindReveal = 21,
  kQdVisualKindScroll = 22,
  kQdVisualKindShrink = 23,
  kQdVisualKindStretch = 24,
  kQdVisualKindVenetianBlinds = 25,
  kQdVisualKindWipe = 27,
  kQdVisualKindZoom = 28,
  kQdVisualSpeedVery = 29,
  kQdVisualSpeedVerySlow = 30,
  kQdVisualSpeedSlow = 31,
  kQdVisualSpeedNormal = 32,
  kQdVisualSpeedFast = 33,
  kQdVisualSpeedVeryFast = 34,
  kQdVisualImageBlack = 37,
  kQdVisualImageCard = 38,
  kQdVisualImageGray = 39,
  kQdVisualImageInverse = 40,
  kQdVisualImageWhite = 41,
};

struct QdVisualEffectArgument {
  QdVisualEffectArgument *next = nullptr;
  QdAutoRef<QdStringRef> key;
  QdAutoRef<QdStringRef> value;
};

// One queued effect. `image` is what the effect ends with: the new card, a plain colour or the
// inverse of the new card.
struct QdVisualEffect {
  QdVisualEffect *next = nullptr;
  QdAutoRef<QdStringRef> name;
  // Null when the statement named no sound (or an empty one).
  QdAutoRef<QdStringRef> sound;
  // In the order written; not used when playing.
  QdVisualEffectArgument *arguments = nullptr;
  uint32_t kind = 0;
  uint32_t direction = 0;
  int32_t speed = kQdVisualSpeedNormal;
  int32_t image = kQdVisualImageCard;

  // Releases the arguments and the strings; the effect itself is then deleted by its owner.
  void clear();
};

// Head of the queue; effects are appended at the tail.
extern QdVisualEffect *gVisualEffectQueue;
// The area (card coordinates) over which unlocking the screen plays the queue: what the lock
// for a visual effect took its snapshot of.
extern QdRectangle gVisualEffectRect;

// Appends the effect (owned by the queue from now on).
void QdVisualEffectQueueAppend(QdVisualEffect *effect);
// Takes the whole queue, leaving it empty; the caller clears and deletes each effect.
QdVisualEffect *QdVisualEffectQueueTake();
// Clears and deletes every effect of the list.
void QdVisualEffectListFree(QdVisualEffect *list);
// Clears and deletes every queued effect.
void QdVisualEffectQueueDiscard();
// How long the effect plays, in milliseconds, at the rate (the "effectrate"): the rate shared
// by the speed steps above "very", at least 1; a dissolve lasts twice as long. A speed outside
// very slow .. very fast plays at normal speed.
uint32_t QdVisualEffectGetDuration(const QdVisualEffect &effect, uint32_t effect_rate);
