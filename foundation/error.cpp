// Error values and the one pending error of the process: the error record's value steps,
// its backtrace, the throw, catch, peek and reset operations and the pre-made out-of-memory
// error that reports allocation failures without allocating.
#include "foundation/error.h"

#include <stdlib.h>

#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/error_create.h"

QdTypeInfoRef kQdOutOfMemoryErrorTypeInfo = nullptr;
QdTypeInfoRef kQdGenericErrorTypeInfo = nullptr;
QdTypeInfoRef kQdUnboundTypeErrorTypeInfo = nullptr;
QdTypeInfoRef kQdUnimplementedErrorTypeInfo = nullptr;

namespace {

// Holds its own reference to the error, or is null when nothing is pending.
QdErrorRef gPendingError = nullptr;

// Shared by every out-of-memory report; exists from start-up to shutdown.
QdErrorRef gOutOfMemoryError = nullptr;

// Gives up what the record owns: every backtrace frame with its target, then the info, message and
// type. The next pointer is read before its frame is deleted.
void QdErrorFinalizeValue(QdValueRef value) {
  QdErrorRef error = static_cast<QdErrorRef>(value);
  QdErrorFrame *frame = error->backtrace;
  while (frame != nullptr) {
    QdErrorFrame *next = frame->next;
    QdValueRelease(frame->target);
    QdMemoryDelete(frame);
    frame = next;
  }
  QdValueRelease(error->info);
  QdValueRelease(error->message);
  QdValueRelease(error->type_info);
}

// Only the types count, so two errors with different messages or backtraces can be equal. An error
// without a type equals only another without one.
bool QdErrorIsEqualValue(QdValueRef left, QdValueRef right) {
  QdTypeInfoRef left_type = static_cast<QdErrorRef>(left)->type_info;
  QdTypeInfoRef right_type = static_cast<QdErrorRef>(right)->type_info;
  if (left_type == nullptr || right_type == nullptr) return left_type == right_type;
  return QdValueIsEqualTo(left_type, right_type);
}

uint32_t QdErrorHashValue(QdValueRef value) {
  // Equal errors must have equal hashes, and a constant keeps that rule at the price of every
  // error colliding.
  return 0;
}

// An error describes itself by its message; without one there is nothing to hand out.
bool QdErrorDescribeValue(QdValueRef value, QdStringRef *r_description) {
  QdStringRef message = static_cast<QdErrorRef>(value)->message;
  if (message == nullptr) return false;
  *r_description = static_cast<QdStringRef>(QdValueRetain(message));
  return true;
}

const QdValueTypeOps kQdErrorTypeOps = {
    QdErrorFinalizeValue, nullptr, QdErrorIsEqualValue, QdErrorHashValue, QdErrorDescribeValue,
};

// Level 0 is the frame added first, since QdErrorUnwind appends at the end. A level past the last
// frame gives null.
QdErrorFrame *QdErrorFrameAtLevel(QdErrorRef error, uint32_t level) {
  QdErrorFrame *frame = error->backtrace;
  while (frame != nullptr && level > 0) {
    frame = frame->next;
    level--;
  }
  return frame;
}

}  // namespace

extern "C" {

bool QdErrorInitialize(void) {
  QdValueRegisterTypeOps(kQdValueTypeCodeError, &kQdErrorTypeOps);
  QdValueRef error;
  if (!QdValueCreateRaw(kQdValueTypeCodeError, sizeof(__QdError), &error)) return false;
  gOutOfMemoryError = static_cast<QdErrorRef>(error);
  // Made after the record, so that a failure here can already be reported with it.
  QdStringRef message;
  if (!QdStringCreateWithCString("out of memory", &message)) return false;
  // The record takes over the reference from the creation, and its finalizer releases it.
  gOutOfMemoryError->message = message;
  if (!QdErrorCreateCoreTypes()) return false;
  // Possible only once the core types exist. The extra reference lets the record and the global
  // each release their own.
  gOutOfMemoryError->type_info =
      static_cast<QdTypeInfoRef>(QdValueRetain(kQdOutOfMemoryErrorTypeInfo));
  return true;
}

void QdErrorFinalize(void) {
  // The pending error goes first; it may be the out-of-memory record, which then holds a reference
  // of its own.
  QdErrorReset();
  QdValueRelease(gOutOfMemoryError);
  gOutOfMemoryError = nullptr;
  QdErrorReleaseCoreTypes();
}

// The reference is borrowed: the caller must retain the message to keep it beyond the error's
// life.
QdStringRef QdErrorGetMessage(QdErrorRef error) {
  return error->message;
}

QdArrayRef QdErrorGetInfo(QdErrorRef error) {
  return error->info;
}

uint32_t QdErrorGetDepth(QdErrorRef error) {
  uint32_t depth = 0;
  for (QdErrorFrame *frame = error->backtrace; frame != nullptr; frame = frame->next) depth++;
  return depth;
}

// Null means either that the level does not exist or that the frame was recorded without a target;
// QdErrorGetDepth tells the two apart.
QdValueRef QdErrorGetTargetAtLevel(QdErrorRef error, uint32_t level) {
  QdErrorFrame *frame = QdErrorFrameAtLevel(error, level);
  return frame == nullptr ? nullptr : frame->target;
}

uint32_t QdErrorGetRowAtLevel(QdErrorRef error, uint32_t level) {
  QdErrorFrame *frame = QdErrorFrameAtLevel(error, level);
  return frame == nullptr ? 0 : frame->row;
}

uint32_t QdErrorGetColumnAtLevel(QdErrorRef error, uint32_t level) {
  QdErrorFrame *frame = QdErrorFrameAtLevel(error, level);
  return frame == nullptr ? 0 : frame->column;
}

bool QdErrorUnwind(QdErrorRef error, QdValueRef target, uint32_t row, uint32_t column) {
  void *block;
  // On failure the backtrace is left as it was.
  if (!QdMemoryNew(sizeof(QdErrorFrame), &block)) return false;
  QdErrorFrame *frame = static_cast<QdErrorFrame *>(block);
  frame->target = target == nullptr ? nullptr : QdValueRetain(target);
  frame->row = row;
  frame->column = column;
  QdErrorFrame **link = &error->backtrace;
  while (*link != nullptr) link = &(*link)->next;
  *link = frame;
  return true;
}

bool QdErrorThrow(QdErrorRef error) {
  // Retain first: the error being thrown may be the one already pending.
  QdValueRetain(error);
  // The new error is in place before the old one is released, so the global never points at a
  // released record. The caller keeps its own reference, and the constant false lets a failing
  // function return this call directly.
  QdErrorRef previous = gPendingError;
  gPendingError = error;
  QdValueRelease(previous);
  return false;
}

bool QdErrorCatch(QdErrorRef *r_error) {
  // With nothing pending, r_error is not written. Otherwise the global's reference passes to the
  // caller, who must release it.
  if (gPendingError == nullptr) return false;
  *r_error = gPendingError;
  gPendingError = nullptr;
  return true;
}

void QdErrorReset(void) {
  QdErrorRef previous = gPendingError;
  gPendingError = nullptr;
  QdValueRelease(previous);
}

bool QdErrorIsPending(void) {
  return gPendingError != nullptr;
}

// Borrowed and still pending: a later throw or reset may release it, so retain it to keep it
// longer.
QdErrorRef QdErrorPeek(void) {
  return gPendingError;
}

bool QdErrorThrowOutOfMemory(void) {
  // Before the record is created and after QdErrorFinalize there is nothing to report with, so the
  // process ends here.
  if (gOutOfMemoryError == nullptr) abort();
  if (gPendingError != gOutOfMemoryError) QdErrorThrow(gOutOfMemoryError);
  return false;
}

}  // extern "C"
