// The math module's global property workers: the random seed reads back the last seed set and
// setting it restarts the random sequence from that seed.
#include "engine/commands/math_properties.h"

#include "engine/exec/exec.h"
#include "engine/properties/properties.h"

namespace {

void GetRandomSeed(QdExecContext *ctx, void *, void *r_value) {
  uint32_t seed = 0;
  QdExecMathGetRandomSeed(*ctx, seed);
  *(int32_t *)r_value = int32_t(seed);
}

void SetRandomSeed(QdExecContext *ctx, void *, const void *value) {
  QdExecMathSetRandomSeed(*ctx, uint32_t(*(const int32_t *)value));
}

}  // namespace

void QdExecMathPropertiesInitialize() {
  QdGlobalPropertyInstall(kQdPropertyIdRandomseed, false, false, GetRandomSeed, SetRandomSeed,
                          nullptr);
}
