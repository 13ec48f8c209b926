// Feeds arbitrary bytes to arrayDecode. Whatever decodes must encode again in the current form
// and decode once more.
#include <stdlib.h>

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdScriptStateInitialize();
  if (!initialized) abort();
  // Inputs above 1 MiB (1 << 20 bytes) are skipped, so the cast to uint32_t below keeps the whole
  // count.
  if (count > (1 << 20)) return 0;

  QdAutoRef<QdDataRef> data;
  if (!QdDataCreateWithBytes(bytes, static_cast<uint32_t>(count), &data)) abort();
  QdExecContext ctx(nullptr, nullptr, nullptr);
  QdArrayRef decoded = nullptr;
  QdExecArraysEvalArraydecode(ctx, data, decoded);
  QdAutoRef<QdArrayRef> held(decoded);
  // A null array ends the run without a failure. The context is not reset before encoding, so an
  // error left beside a non-null array aborts too.
  if (held) {
    QdDataRef encoded = nullptr;
    QdExecArraysEvalArrayencode(ctx, held, nullptr, encoded);
    QdAutoRef<QdDataRef> held_encoded(encoded);
    if (ctx.hasError() || !held_encoded) abort();
    QdArrayRef again = nullptr;
    QdExecArraysEvalArraydecode(ctx, held_encoded, again);
    QdAutoRef<QdArrayRef> held_again(again);
    if (ctx.hasError() || !held_again) abort();
  }
  // These errors outlive the call, and the next input runs in the same process.
  gExecErrors->clear();
  QdErrorReset();
  return 0;
}
