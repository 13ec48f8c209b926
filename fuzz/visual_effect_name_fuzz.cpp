// Reads the input as the run-time text of a visual effect's name, the way the visual statement
// reads an evaluated name again: any words, quotes and "with" clauses, never a speed without a
// duration.
#include <stdlib.h>

#include "engine/syntax/visual_statement.h"
#include "fuzz/script_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  QdAutoRef<QdStringRef> name(QdFuzzCreateScript(data, size, 4096));
  if (!name) return 0;
  {
    QdScriptPoint point(nullptr, nullptr, name);
    QdVisualWords words;
    ++gErrorLock;
    QdVisualWordsParse(point, words);
    --gErrorLock;
    if (words.speed < kQdVisualSpeedVerySlow || words.speed > kQdVisualSpeedVeryFast) abort();
    QdVisualEffect effect;
    effect.kind = words.kind;
    effect.speed = int32_t(words.speed);
    if (QdVisualEffectGetDuration(effect, 2000) == 0) abort();
  }
  gParseErrors->clear();
  return 0;
}
