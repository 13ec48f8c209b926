// Feeds arbitrary bytes to the readers of stored arrays (tagged values, the object-stream form,
// the legacy form) and of custom property sets in both stored forms. A value read whole must
// write and read back.
#include <stdlib.h>

#include <memory>

#include "engine/object/object.h"
#include "foundation/foundation.h"

namespace {

struct HandleCloser {
  void operator()(QdFileHandle *handle) const { QdOsCloseFile(handle); }
};
using Handle = std::unique_ptr<QdFileHandle, HandleCloser>;

Handle Over(const uint8_t *bytes, size_t count) {
  return Handle(QdMemoryFileHandleCreateWithBuffer(bytes, count));
}

// A growable handle's bytes, read back through a handle of their own.
struct Written {
  void *bytes = nullptr;
  uint64_t size = 0;
  // Giving up the handle with release() keeps HandleCloser from closing it as well; the buffer
  // taken from it is freed by the destructor.
  explicit Written(Handle handle) {
    if (!QdOsTakeFileBuffer(handle.release(), &bytes, &size)) abort();
  }
  ~Written() { QdMemoryDeallocate(bytes); }
  Handle read() const { return Over(static_cast<const uint8_t *>(bytes), size); }
};

// Writes the array, checks the length against the measured one, then reads the bytes into a new
// array. Only the element counts are compared, not the contents.
void RoundTrip(QdArrayRef array) {
  Handle out(QdMemoryFileHandleCreate());
  QdObjectOutputStream writer(out.get());
  if (QdArrayWriteToObjectStream(array, false, &writer) != kQdIoStatusNormal ||
      writer.flush() != kQdIoStatusNormal)
    abort();
  // The size is taken after the flush above, so bytes still held by the writer cannot make it fall
  // short.
  if (QdOsGetFileSize(out.get()) != QdArrayMeasureForObjectStream(array, false)) abort();
  Written written(std::move(out));
  Handle in = written.read();
  QdObjectInputStream reader(in.get(), uint32_t(written.size));
  QdArrayRef again;
  if (!QdArrayCreateMutable(&again)) abort();
  if (QdArrayReadFromObjectStream(again, &reader) != kQdIoStatusNormal) abort();
  if (QdArrayGetCount(again) != QdArrayGetCount(array)) abort();
  QdValueRelease(again);
}

}  // namespace

// Runs the same bytes through each reader in turn, with a new handle for each stage so that none
// starts where another stopped. Refused input is a normal outcome; only a failed setup or round
// trip aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdDeletedObjectPoolsInitialize();
  if (!initialized) abort();
  if (count > UINT32_MAX) return 0;

  QdArrayRef array;
  if (!QdArrayCreateMutable(&array)) abort();
  Handle streamInput = Over(bytes, count);
  QdObjectInputStream reader(streamInput.get(), uint32_t(count));
  if (QdArrayReadFromObjectStream(array, &reader) == kQdIoStatusNormal) RoundTrip(array);
  QdValueRelease(array);

  if (!QdArrayCreateMutable(&array)) abort();
  // The result is ignored, as this form is only read here. The temporary handle lives until the
  // call returns.
  QdArrayReadFromFile(array, false, Over(bytes, count).get());
  QdValueRelease(array);

  // Starts null so that the release after the block never sees an unset pointer when the read
  // fails.
  QdValueRef tagged = nullptr;
  if (QdIoReadArray(&tagged, Over(bytes, count).get()) == kQdIoStatusNormal) {
    Handle out(QdMemoryFileHandleCreate());
    if (QdIoWriteArray(tagged, out.get()) != kQdIoStatusNormal) abort();
    Written written(std::move(out));
    QdValueRef again = nullptr;
    // Stricter than RoundTrip: the value read back must equal the first one, and it is compared
    // only once its read has succeeded.
    if (QdIoReadArray(&again, written.read().get()) != kQdIoStatusNormal ||
        !QdValueIsEqualTo(again, tagged))
      abort();
    QdValueRelease(again);
  }
  QdValueRelease(tagged);

  QdObject current;
  current.loadPropertySets(Over(bytes, count).get(), 7000, false);

  QdObject object;
  // One handle serves all three loads, each going on from where the last stopped, so their order
  // matters.
  Handle setsInput = Over(bytes, count);
  if (object.loadDefaultPropertySet(setsInput.get(), false) == kQdIoStatusNormal &&
      object.loadPropertySets(setsInput.get(), 5500, false) == kQdIoStatusNormal) {
    // The nested reader is limited to what the two loads left: if they used 60 of 100 bytes, it
    // gets 40.
    QdObjectInputStream nested(setsInput.get(), uint32_t(QdOsGetRemaining(setsInput.get())));
    object.loadNestedPropertySets(&nested);
  }
  return 0;
}
