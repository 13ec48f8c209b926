// The clock visual effects run on in the engine: the "effectrate" and "syncrate" of the
// engine's settings, the engine clock, and waits through the wait loop (without dispatching,
// so that the frames keep their pace while pending messages and events wait their turn).
#pragma once

#include "engine/stack/stack.h"

class QdEngineEffectClock : public QdVisualEffectClock {
 public:
  uint32_t getEffectRate() override;
  uint32_t getSyncRate() override;
  double now() override;
  bool waitUntil(double time, bool anyEvent) override;
};

// Makes the engine's clock the one effects run on (start-up).
void QdEngineInstallEffectClock();
