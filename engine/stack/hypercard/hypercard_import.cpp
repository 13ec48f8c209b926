// The whole HyperCard import: the log is started, the file parsed and the build installed by
// the controls library run; when something was logged and errors are not locked, the "HyperCard
// Import Status" stack, if one exists, opens to show the log.
#include "engine/stack/hypercard/hypercard_import.h"

#include <string>
#include <vector>

#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/hypercard/hypercard_records.h"
#include "engine/stack/stack_object.h"

namespace {

// Files larger than this are not taken for HyperCard stacks.
constexpr uint64_t kMaxFileSize = 256u << 20;

QdHyperCardBuildFunction gBuild = nullptr;

std::string NativeText(QdStringRef text) {
  char *chars = nullptr;
  uint32_t count = 0;
  if (text == nullptr || !QdStringConvertToNative(text, &chars, &count)) {
    QdErrorReset();
    return std::string();
  }
  std::string result(chars, count);
  QdMemoryDeallocate(chars);
  return result;
}

// The caller opens the new stack itself, once it has joined the dispatcher's stacks.
void ShowStatus() {
  QdStack *defaultStack = static_cast<QdStack *>(gDefaultStack.get());
  QdAutoRef<QdStringRef> name;
  if (!QdStringCreateWithCString("HyperCard Import Status", &name)) {
    QdErrorReset();
    return;
  }
  QdStack *status = defaultStack != nullptr ? defaultStack->findStackByNameString(name) : nullptr;
  if (status == nullptr || defaultStack == nullptr) return;
  status->openWindow(defaultStack->rect, kQdStackModeModeless, nullptr, 0, 0);
}

}  // namespace

void QdHyperCardSetBuildFunction(QdHyperCardBuildFunction build) {
  gBuild = build;
}

QdIoStatus QdHyperCardImportStackFromBytes(QdStringRef path, const uint8_t *bytes, size_t length,
                                           QdStack **r_stack) {
  *r_stack = nullptr;
  QdHyperCardSetImportLog(nullptr);
  QdHyperCardImporter importer;
  importer.fileName = NativeText(path);
  QdHcLog("Loading stack %s...", importer.fileName.c_str());
  QdAutoRef<QdStringRef> before;
  if (!QdHyperCardCopyImportLog(&before)) QdErrorReset();
  uint32_t logged = before.get() != nullptr ? QdStringGetLength(before) : 0;
  uint32_t result = importer.parse(bytes, length);
  QdStack *stack = nullptr;
  if (result == 0) {
    if (importer.maxId > UINT32_MAX - kQdHcIdHeadroom) {
      QdHcLog("Error: ids up to %u leave no room for new ones", importer.maxId);
      result = 2;
    } else if (gBuild == nullptr || (stack = gBuild(importer)) == nullptr) {
      result = 2;
    }
  }
  QdAutoRef<QdStringRef> after;
  if (!QdHyperCardCopyImportLog(&after)) QdErrorReset();
  if (stack != nullptr && gErrorLock == 0 && after.get() != nullptr &&
      QdStringGetLength(after) > logged)
    ShowStatus();
  *r_stack = stack;
  return result == 0 ? kQdIoStatusNormal : kQdIoStatusError;
}

QdIoStatus QdHyperCardImportStack(QdStringRef path, QdFileHandle *stream, QdStack **r_stack) {
  *r_stack = nullptr;
  uint64_t size = QdOsGetFileSize(stream);
  if (size > kMaxFileSize || !QdOsSeekSet(stream, 0)) return kQdIoStatusError;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  uint64_t read = 0;
  if (size != 0 &&
      (QdOsRead(bytes.data(), size, &read, stream) != kQdOsStatusNormal || read != size))
    return kQdIoStatusError;
  return QdHyperCardImportStackFromBytes(path, bytes.data(), bytes.size(), r_stack);
}
