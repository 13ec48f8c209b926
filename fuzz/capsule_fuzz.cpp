// Fuzzes the capsule reader: the input is the compressed data of a project capsule. It is read
// both as a project (collected and verified) and by a reader whose callback reads each body in
// small steps, stepping back and seeking forward.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "engine/installer/capsule.h"
#include "engine/installer/project_capsule.h"
#include "foundation/foundation.h"

namespace {

bool Walk(void *context, const uint8_t *, uint32_t, uint32_t length, QdCapsuleSection *body) {
  uint8_t buffer[7];
  uint64_t got = 0;
  for (int step = 0; step < 64; ++step) {
    if (!QdCapsuleSectionRead(body, buffer, 1 + step % sizeof buffer, &got) || got == 0) break;
    if (step % 3 == 0) QdCapsuleSectionStepBack(body, -1);
    if (step % 5 == 0) QdCapsuleSectionSeek(body, QdCapsuleSectionTell(body) + 3);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started = QdInitialize();
  if (!started) return 0;
  std::vector<QdProjectSection> sections;
  const char *failure = nullptr;
  if (QdProjectCapsuleReadMemory(data, size, &sections, &failure))
    QdProjectLoadSections(sections, &failure);
  QdCapsule *reader = nullptr;
  if (QdCapsuleCreate(Walk, nullptr, &reader)) {
    QdCapsuleAddMemory(reader, data, size, true);
    QdCapsuleFill(reader);
    QdCapsuleDestroy(reader);
  }
  QdErrorReset();
  return 0;
}
