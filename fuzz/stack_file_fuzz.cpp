// Feeds arbitrary bytes to the stack file reader (with the record classes of the controls
// library: players and clips) and, through the same bytes, to the readers it is built from:
// array values, the logical font table, object record streams, blob records and script-only
// text. A stack that reads must write again and read back to the same bytes, and the check of
// stored arrays must agree with the array reader, over memory and through calls.
#include <stddef.h>
#include <string.h>

#include "engine/controls/controls.h"
#include "engine/stack/stack.h"
#include "engine/stack/stack_file_header.h"
#include "foundation/foundation.h"
#include "tests/engine/stack/stack_io_support.h"

namespace {

// The bytes a stack writes at a version, or false when it cannot be written.
bool Write(QdStack *stack, uint32_t version, void **r_bytes, uint64_t *r_size) {
  QdFileHandle *out = QdMemoryFileHandleCreate();
  QdIoStatus status = stack->save(out, 0, false, version);
  QdLogicalFontTableClear();
  if (status != kQdIoStatusNormal) {
    QdOsCloseFile(out);
    return false;
  }
  return QdOsTakeFileBuffer(out, r_bytes, r_size);
}

void CheckStack(const uint8_t *bytes, size_t count) {
  QdFileHandle *in = QdMemoryFileHandleCreateWithBuffer(bytes, count);
  QdStack *stack = nullptr;
  QdStringRef message = nullptr;
  QdStackFileReadStack(nullptr, in, nullptr, &stack, &message);
  QdOsCloseFile(in);
  QdValueRelease(message);
  if (stack == nullptr) return;
  stack->resolveBehaviors();
  void *first = nullptr, *second = nullptr;
  uint64_t first_size = 0, second_size = 0;
  if (Write(stack, kQdStackFileVersionNewest, &first, &first_size)) {
    // The record alone, read back as a stack record.
    QdFileHandle *again = QdMemoryFileHandleCreateWithBuffer(first, first_size);
    QdStack *copy = new QdStack;
    uint8_t tag = 0;
    QdStackFileReader reader(kQdStackFileVersionNewest);
    if (QdIoReadUInt8(&tag, again) == kQdIoStatusNormal &&
        copy->loadStackRecord(again, reader, tag) == kQdIoStatusNormal &&
        copy->loadSubstacks(again, reader) == kQdIoStatusNormal) {
      copy->markSharedGroups();
      if (Write(copy, kQdStackFileVersionNewest, &second, &second_size) &&
          (first_size != second_size || memcmp(first, second, first_size) != 0))
        __builtin_trap();
    }
    QdLogicalFontTableClear();
    QdOsCloseFile(again);
    delete copy;
  }
  QdMemoryDeallocate(first);
  QdMemoryDeallocate(second);
  delete stack;
}

// The objects of a blob, read into a card of a stack, as the paste of the clipboard reads them.
void CheckBlob(const uint8_t *bytes, size_t count) {
  static QdStack *destination = [] {
    QdStack *stack = new QdStack;
    stack->currentCard = stack->appendNewCard();
    return stack;
  }();
  QdDataRef blob = nullptr;
  if (count > UINT32_MAX || !QdDataCreateWithBytes(bytes, uint32_t(count), &blob)) return;
  std::vector<QdObject *> objects;
  if (QdObjectBlobReadObjects(blob, destination->currentCard, &objects))
    for (QdObject *object : objects) delete object;
  QdValueRelease(blob);
}

void CheckPieces(const uint8_t *bytes, size_t count) {
  QdFileHandle *in = QdMemoryFileHandleCreateWithBuffer(bytes, count);
  QdValueRef value = nullptr;
  QdIoStatus read = QdIoReadArray(&value, in);
  // Reading over memory and reading through calls must agree on the status, the bytes taken
  // and the value made.
  StreamedHandle streamed(Bytes(bytes, bytes + count));
  QdValueRef through = nullptr;
  QdIoStatus read_through = QdIoReadArray(&through, &streamed);
  if (read_through != read || (read == kQdIoStatusNormal && (QdOsTell(&streamed) != QdOsTell(in) ||
                                                             !QdValueIsEqualTo(value, through))))
    __builtin_trap();
  if (read == kQdIoStatusNormal) QdValueRelease(value);
  if (read_through == kQdIoStatusNormal) QdValueRelease(through);
  // The scan that checks stored property sets must accept exactly what the reader does and
  // step over the same bytes.
  uint64_t end = QdOsTell(in);
  QdOsSeekSet(in, 0);
  bool is_array = false;
  QdIoStatus scanned = QdIoSkipArray(in, &is_array);
  if (scanned != read || (read == kQdIoStatusNormal && QdOsTell(in) != end)) __builtin_trap();
  QdOsSeekSet(in, 0);
  {
    bool odd = count > 0 && (bytes[0] & 1) != 0;
    QdLogicalFontTable fonts;
    fonts.load(in, odd ? 8100 : 5500, odd);
  }
  QdOsSeekSet(in, 0);
  {
    QdObjectInputStream stream(in, uint32_t(count));
    uint32_t tag, length, header;
    while (stream.readTag(&tag, &length, &header) == kQdIoStatusNormal) {
      stream.markRecordStart();
      QdStringRef string = nullptr;
      if (stream.readStringRef(&string, (tag & 1) != 0) == kQdIoStatusNormal)
        QdValueRelease(string);
      if (stream.skipToRecordEnd(length) != kQdIoStatusNormal) break;
    }
  }
  QdOsCloseFile(in);
  std::vector<QdObjectBlobRecord> records;
  QdObjectBlobSplit(bytes, count, &records);
  CheckBlob(bytes, count);
  QdStringRef text = nullptr;
  uint32_t ending;
  if (QdScriptOnlyDecodeText(bytes, count, &text, &ending)) QdValueRelease(text);
  delete QdParseScriptOnlyStack(bytes, count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized =
      QdInitialize() && (QdStackLibraryInitialize(), QdControlsLibraryInitialize(), true);
  if (!initialized) return 0;
  CheckStack(bytes, count);
  CheckPieces(bytes, count);
  return 0;
}
