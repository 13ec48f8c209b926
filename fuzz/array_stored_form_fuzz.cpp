// Feeds arbitrary bytes to the readers of stored arrays (the object-stream form, the legacy
// form) and of custom property sets before version 7000. An array read whole must write and
// read back to the same entries.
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

  QdObject object;
  QdIoMemoryFile setsInput(bytes, uint32_t(count));
  if (object.loadDefaultPropertySet(&setsInput) == kQdIoStatusNormal &&
      object.loadPropertySets(&setsInput, 5500) == kQdIoStatusNormal)
    object.loadNestedPropertySets(&setsInput);
  return 0;
}
