// The top level of binary stack files: header, charset byte, prologue, the main stack, its
// substacks and the end marker; and saving them through a file beside the target.
#include <utility>

#include "engine/stack/stack_file.h"

#include "engine/stack/logical_font_table.h"
#include "engine/stack/object_record.h"
#include "engine/stack/record_class.h"
#include "engine/stack/script_only_stack.h"
#include "engine/stack/stack_file_header.h"
#include "engine/stack/stack_mode.h"

namespace {

constexpr uint8_t kPrologueByte = 2;

QdIoStatus Fail(const char *text, QdStringRef *r_message) {
  if (r_message != nullptr) {
    QdStringRef message = nullptr;
    if (QdStringCreateWithCString(text, &message))
      QdValueRelease(std::exchange(*r_message, message));
  }
  return kQdIoStatusError;
}

// Everything after the header and before the end marker, for the main stack.
QdIoStatus ReadBody(QdStack *stack, QdStackFileReader &reader, QdFileHandle *stream) {
  uint8_t tag;
  QdIoStatus status = QdIoReadUInt8(&tag, stream);
  if (status == kQdIoStatusNormal) status = stack->loadStackRecord(stream, reader, tag);
  if (status != kQdIoStatusNormal) return status;
  stack->markSharedGroups();
  status = stack->loadSubstacks(stream, reader);
  if (status == kQdIoStatusNormal) status = QdIoReadUInt8(&tag, stream);
  if (status == kQdIoStatusNormal && tag != kQdObjectTagEnd) status = kQdIoStatusError;
  return status;
}

}  // namespace

QdIoStatus QdStackFileReadStack(QdStringRef file_name, QdFileHandle *stream, QdObject *parent,
                                QdStack **r_stack, QdStringRef *r_message) {
  *r_stack = nullptr;
  uint32_t version;
  if (QdStackFileReadHeader(stream, &version, r_message) != kQdIoStatusNormal)
    return kQdIoStatusNormal;
  if (version > kQdStackFileVersionNewest)
    return Fail("stack was produced by a newer version", r_message);
  uint8_t charset, prologue;
  QdIoStatus status = QdIoReadUInt8(&charset, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadUInt8(&prologue, stream);
  if (status == kQdIoStatusNormal) status = QdIoSkipCString(2, stream);
  if (status != kQdIoStatusNormal)
    return Fail("stack is corrupted, check for ~ backup file", r_message);

  QdStackFileReader reader(version, charset != 0);
  QdStack *stack = QdModeCreateStack();
  if (stack == nullptr) return Fail("out of memory", r_message);
  if (parent != nullptr) stack->parent = parent;
  if (file_name != nullptr) stack->setFileName(file_name);
  {
    QdIoKeyCacheScope keys;
    status = ReadBody(stack, reader, stream);
  }
  if (status != kQdIoStatusNormal) {
    delete stack;
    if (reader.loadMessage && r_message != nullptr) {
      QdValueRelease(std::exchange(*r_message, reader.loadMessage.take()));
      return kQdIoStatusError;
    }
    return Fail("stack is corrupted, check for ~ backup file", r_message);
  }
  // Behaviours the file named are bound once the stack is among the loaded ones.
  if (reader.behaviorReferenceLoaded) stack->stackFlags |= kQdStackStateBehaviorsPending;
  *r_stack = stack;
  return kQdIoStatusNormal;
}

QdIoStatus QdStackFileLoad(QdStringRef path, QdStack **r_stack, QdStringRef *r_message) {
  *r_stack = nullptr;
  QdFileHandle *stream = QdOsOpenFile(path, kQdOsOpenRead);
  if (stream == nullptr) return Fail("can't open stack file", r_message);
  QdStack *stack = nullptr;
  QdIoStatus status = QdStackFileReadStack(path, stream, nullptr, &stack, r_message);
  if (status == kQdIoStatusNormal && stack == nullptr) {
    // Not a binary stack: perhaps a script-only one.
    if (QdStackFileReadScriptOnlyStack(path, stream, nullptr, &stack) != kQdIoStatusNormal) {
      QdOsCloseFile(stream);
      return Fail("failed to load script only stack", r_message);
    }
  }
  QdOsCloseFile(stream);
  if (status == kQdIoStatusNormal && stack == nullptr)
    return Fail("file is not a stack", r_message);
  // Behaviours the file named are bound now where the file's own stacks hold them; the flag
  // the read left asks for another try once other stacks are loaded.
  if (stack != nullptr && (stack->stackFlags & kQdStackStateBehaviorsPending) != 0)
    stack->resolveBehaviors();
  *r_stack = stack;
  return status;
}

QdIoStatus QdStackFileSave(QdStack *stack, QdStringRef path, uint32_t version,
                           QdStringRef *r_message) {
  if (!QdModeCanSaveStack(stack, r_message)) return kQdIoStatusError;
  QdAutoRef<QdStringRef> target = QdAutoRef<QdStringRef>::Retained(
      path != nullptr && !QdStringIsEmpty(path) ? path : stack->fileName.get());
  if (!target || QdStringIsEmpty(target)) return Fail("stack does not have a filename", r_message);
  if (QdOsIsHidden(target)) return Fail("can't open stack file, no permission", r_message);

  // The new file is written beside the old one and replaces it only when complete.
  QdFileHandle *stream = QdOsOpenReplacement(target);
  if (stream == nullptr) return Fail("can't open stack file", r_message);
  auto abandon = [&](const char *text) {
    QdOsCloseFile(stream);
    QdLogicalFontTableClear();
    return Fail(text, r_message);
  };

  uint32_t header_size;
  const uint8_t *header = QdStackFileMakeHeader(version, &header_size);
  QdIoStatus status = QdIoWriteBytes(header, 1, header_size, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt8(0, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt8(kPrologueByte, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(0, stream);
  if (status != kQdIoStatusNormal) return abandon("Error writing stack (disk full?)");

  gSaveOffset = QdPoint{0, 0};
  status = stack->save(stream, 0, false, version);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt8(kQdObjectTagEnd, stream);
  QdLogicalFontTableClear();
  if (status != kQdIoStatusNormal) return abandon("Error writing stack (disk full?)");
  switch (QdOsCommitReplacement(stream)) {
    case kQdOsReplaced:
      break;
    case kQdOsReplaceRenameFailed:
      return Fail("can't open stack file", r_message);
    default:
      return Fail("Error writing stack (disk full?)", r_message);
  }
  stack->setFileName(target);
  return kQdIoStatusNormal;
}
