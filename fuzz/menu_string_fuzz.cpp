// Feeds arbitrary text to the menu text parser: the first byte picks the menu mode, the rest
// is UTF-8 text. Every item must carry a label and a tag, and a depth no larger than the line.
#include <stddef.h>

#include "engine/controls/controls.h"
#include "foundation/foundation.h"

namespace {

class Check : public QdMenuBuilder {
 public:
  void addItem(const QdMenuItem &item) override {
    if (item.label.get() == nullptr || item.tag.get() == nullptr) __builtin_trap();
    if (item.depth > limit) __builtin_trap();
  }
  uint32_t limit = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize();
  if (!initialized || count == 0) return 0;
  static const uint8_t kModes[] = {0, 1, 7, 8, 9, 10, 11};
  QdStringRef text = nullptr;
  if (!QdStringCreateWithBytes(bytes + 1, uint32_t(count - 1), kQdStringEncodingUTF8, false, &text))
    return 0;
  Check check;
  check.limit = QdStringGetLength(text);
  QdMenuStringParse(text, &check, kModes[bytes[0] % sizeof kModes]);
  QdValueRelease(text);
  return 0;
}
