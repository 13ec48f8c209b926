// Feeds arbitrary bytes to the readers of stored arrays (tagged values, the object-stream form,
// the legacy form) and of custom property sets in both stored forms. A value read whole must
// write and read back.
#include <stdlib.h>

#include "engine/object/object.h"
#include "foundation/foundation.h"

namespace {

void RoundTrip(QdArrayRef array) {
  QdIoMemoryFile out;
  QdObjectOutputStream writer(&out);
  if (QdArrayWriteToObjectStream(array, false, &writer) != kQdIoStatusNormal) abort();
  QdIoMemoryFile in(out.getBytes(), out.getWrittenSize());
  QdObjectInputStream reader(&in);
  QdArrayRef again;
  if (!QdArrayCreateMutable(&again)) abort();
  if (QdArrayReadFromObjectStream(again, &reader) != kQdIoStatusNormal) abort();
  if (QdArrayGetCount(again) != QdArrayGetCount(array)) abort();
  QdValueRelease(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdDeletedObjectPoolsInitialize();
  if (!initialized) abort();
  if (count > UINT32_MAX) return 0;

  QdArrayRef array;
  if (!QdArrayCreateMutable(&array)) abort();
  QdIoMemoryFile streamInput(bytes, uint32_t(count));
  QdObjectInputStream reader(&streamInput);
  if (QdArrayReadFromObjectStream(array, &reader) == kQdIoStatusNormal) RoundTrip(array);
  QdValueRelease(array);

  if (!QdArrayCreateMutable(&array)) abort();
  QdIoMemoryFile legacyInput(bytes, uint32_t(count));
  QdArrayReadFromFile(array, &legacyInput);
  QdValueRelease(array);

  QdValueRef tagged;
  QdIoMemoryFile taggedInput(bytes, uint32_t(count));
  if (QdIoReadArray(&tagged, &taggedInput) == kQdIoStatusNormal) {
    QdIoMemoryFile out;
    if (QdIoWriteArray(tagged, &out) != kQdIoStatusNormal) abort();
    QdIoMemoryFile in(out.getBytes(), out.getWrittenSize());
    QdValueRef again;
    if (QdIoReadArray(&again, &in) != kQdIoStatusNormal || !QdValueIsEqualTo(again, tagged))
      abort();
    QdValueRelease(again);
  }
  QdValueRelease(tagged);

  QdObject current;
  QdIoMemoryFile currentInput(bytes, uint32_t(count));
  current.loadPropertySets(&currentInput, 7000);

  QdObject object;
  QdIoMemoryFile setsInput(bytes, uint32_t(count));
  if (object.loadDefaultPropertySet(&setsInput) == kQdIoStatusNormal &&
      object.loadPropertySets(&setsInput, 5500) == kQdIoStatusNormal)
    object.loadNestedPropertySets(&setsInput);
  return 0;
}
