// The system layer's folder listings, the shell's text and the whole-file URLs.
#include "platform/linux-system/system_layer.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/process_table.h"
#include "platform/linux-system/system_host.h"
#include "platform/linux-system/system_paths.h"

namespace {

struct ListingContext {
  QdListRef list;
  bool want_files;
  bool detailed;
  bool failed;
};

bool AddEntry(void *context, const QdFolderEntry &entry) {
  ListingContext *listing = static_cast<ListingContext *>(context);
  if (entry.is_folder == listing->want_files ||
      QdStringIsEqualToCString(entry.name, "..", kQdStringOptionCompareExact))
    return true;
  QdAutoRef<QdStringRef> line;
  bool ok = listing->detailed ? QdOsFormatFolderEntryDetailed(entry, &line)
                              : (line.reset(static_cast<QdStringRef>(QdValueRetain(entry.name))),
                                 true);
  if (!ok || !QdListAppend(listing->list, line.get())) listing->failed = true;
  return !listing->failed;
}

}  // namespace

bool QdOsFormatFolderEntryDetailed(const QdFolderEntry &entry, QdStringRef *r_line) {
  QdAutoRef<QdStringRef> composed;
  QdAutoRef<QdStringRef> encoded;
  if (!QdStringNormalizedCopyNFC(entry.name, &composed) ||
      !QdFilterUrlEncode(composed, true, &encoded))
    return false;
  std::string name = QdOsNativePathOf(encoded.get());
  char numbers[160];
  snprintf(numbers, sizeof numbers, ",%llu,,%u,%u,%u,,,,%03o,",
           static_cast<unsigned long long>(entry.size), entry.creation_time,
           entry.modification_time, entry.access_time, entry.permissions & 0777);
  QdStringRef line = QdOsStringFromNative(name + numbers);
  if (line == nullptr) return false;
  *r_line = line;
  return true;
}

bool QdOsListFolderEntries(QdStringRef folder, bool want_files, bool detailed,
                           QdListRef *r_list) {
  QdAutoRef<QdStringRef> resolved;
  if (folder != nullptr && !QdOsResolvePath(folder, &resolved)) return false;
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiterChar('\n', &list)) return false;
  if (!want_files && !QdListAppendNativeChars(list.get(), "..", 2)) return false;
  ListingContext context = {list.get(), want_files, detailed, false};
  if (!QdOsListNativeFolder(resolved.get(), AddEntry, &context) || context.failed) return false;
  *r_list = list.take();
  return true;
}

uint32_t QdOsShell(QdStringRef command, QdStringRef *r_text, int32_t *r_exit_code) {
  QdAutoRef<QdDataRef> output;
  int32_t exit_code = 0;
  if (!QdShellRun(command, &output, &exit_code)) return kQdOsStatusError;
  QdAutoRef<QdStringRef> decoded;
  if (!QdOsDecodeTextFile(QdDataGetBytePtr(output.get()), QdDataGetLength(output.get()),
                          &decoded)) {
    QdErrorReset();
    decoded.reset(static_cast<QdStringRef>(QdValueRetain(kQdEmptyString)));
  }
  *r_text = decoded.take();
  *r_exit_code = exit_code;
  return kQdOsStatusNormal;
}

bool QdOsDecodeTextFile(const uint8_t *bytes, uint32_t length, QdStringRef *r_text) {
  uint32_t mark = 0;
  uint32_t encoding = QdOsSniffTextEncoding(bytes, length, &mark);
  QdStringEncoding form = kQdStringEncodingUTF8;
  switch (encoding) {
    case kQdOsTextUtf16LE: form = kQdStringEncodingUTF16LE; break;
    case kQdOsTextUtf16BE: form = kQdStringEncodingUTF16BE; break;
    case kQdOsTextUtf32LE: form = kQdStringEncodingUTF32LE; break;
    case kQdOsTextUtf32BE: form = kQdStringEncodingUTF32BE; break;
    default: break;
  }
  // Bytes without a mark that are not UTF-8 are the engine's native 8-bit text.
  if (encoding == kQdOsTextNative &&
      !g_utf8_validate(reinterpret_cast<const gchar *>(bytes), gssize(length), nullptr))
    form = kQdStringEncodingNative;
  QdAutoRef<QdStringRef> decoded;
  bool ok = QdStringCreateWithBytes(bytes + mark, length - mark, form, false, &decoded);
  return ok && QdStringNormalizeLineEndings(decoded.get(), kQdStringLineEndingStyleLF, 0, r_text,
                                            nullptr);
}

namespace {

// Reads a plain file to its end into a new block. Its size is only the first guess: the files
// the system makes up as they are read (those under /proc and /sys) tell 0 or a page, and a
// file may grow while it is read. The block is grown until a read comes up short.
bool ReadToEnd(QdFileHandle *handle, void **r_block, uint64_t *x_size) {
  constexpr uint64_t kLimit = UINT32_MAX - 1;
  if (*x_size > kLimit) return false;
  // One byte more than the size, so that the read of a file that kept its size ends short.
  uint64_t capacity = *x_size > 0 ? *x_size + 1 : 4096;
  void *block = nullptr;
  if (!QdMemoryAllocateUncleared(size_t(capacity), &block)) return false;
  uint64_t filled = 0;
  for (;;) {
    uint64_t read = 0;
    const QdOsStatus status =
        QdOsRead(static_cast<uint8_t *>(block) + filled, capacity - filled, &read, handle);
    filled += read;
    if (status == kQdOsStatusError) break;
    // A file reads until the count is met or its bytes end.
    if (filled < capacity) {
      *r_block = block;
      *x_size = filled;
      return true;
    }
    if (capacity > kLimit) break;
    const uint64_t grown = capacity > kLimit / 2 ? kLimit + 1 : capacity * 2;
    void *larger = nullptr;
    if (!QdMemoryReallocate(block, size_t(grown), &larger)) break;
    block = larger;
    capacity = grown;
  }
  QdMemoryDeallocate(block);
  return false;
}

// The whole file's bytes, or why they cannot be had.
QdOsError ReadWhole(QdStringRef path, QdDataRef *r_data) {
  if (!gSystemHost->allowsDisk()) return kQdOsErrorCantOpen;
  std::string native = QdOsResolvedNativePath(path);
  // A folder opens for reading but holds no bytes: it fails as a missing file does.
  struct stat info;
  const bool found = !native.empty() && stat(native.c_str(), &info) == 0;
  const bool folder = found && S_ISDIR(info.st_mode);
  QdFileHandle *handle = nullptr;
  if (found && S_ISFIFO(info.st_mode)) {
    // A pipe has no size to read, and waiting for a writer to open it would hold the engine.
    const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) handle = QdFdFileHandleCreate(fd, false);
  } else if (!native.empty() && !folder) {
    handle = QdOsOpenNative(native, kQdOsOpenRead, false);
  }
  if (handle == nullptr) return kQdOsErrorCantOpen;
  uint64_t size = QdOsGetFileSize(handle);
  void *block = nullptr;
  bool ok;
  if (found && S_ISREG(info.st_mode)) {
    ok = ReadToEnd(handle, &block, &size);
  } else {
    // The read fills every byte or fails, so the block need not be cleared first.
    ok = size < UINT32_MAX && QdMemoryAllocateUncleared(size > 0 ? size : 1, &block) &&
         QdOsReadFixed(block, size, handle) == kQdOsStatusNormal;
  }
  QdOsCloseFile(handle);
  QdDataRef data = nullptr;
  if (!ok || !QdDataCreateWithBytesAndRelease(static_cast<uint8_t *>(block), uint32_t(size),
                                              &data)) {
    if (block != nullptr) QdMemoryDeallocate(block);
    QdErrorReset();
    return kQdOsErrorReadFailed;
  }
  *r_data = data;
  return kQdOsErrorNone;
}

// Writes the bytes through a replacement of the file at the path (links followed; a file with
// other names, a device or a pipe takes the bytes itself); the old file stays as it was when
// anything fails.
QdOsError ReplaceWhole(QdStringRef path, const uint8_t *bytes, uint64_t count) {
  if (!gSystemHost->allowsDisk()) return kQdOsErrorCantOpen;
  const std::string target = QdOsResolvedNativePath(path);
  QdFileHandle *handle = target.empty() ? nullptr : QdOsOpenNativeReplacement(target);
  if (handle == nullptr) return kQdOsErrorCantOpen;
  if (count > 0 && QdOsWrite(bytes, 1, count, handle) != kQdOsStatusNormal) {
    QdOsCloseFile(handle);
    return kQdOsErrorWriteFailed;
  }
  return QdOsCommitReplacement(handle) == kQdOsReplaced ? kQdOsErrorNone : kQdOsErrorWriteFailed;
}

}  // namespace

QdOsError QdOsLoadTextFileUrl(QdStringRef path, QdValueRef *r_value) {
  QdAutoRef<QdDataRef> data;
  QdOsError error = ReadWhole(path, &data);
  if (error != kQdOsErrorNone) return error;
  QdStringRef text = nullptr;
  if (!QdOsDecodeTextFile(QdDataGetBytePtr(data.get()), QdDataGetLength(data.get()), &text)) {
    QdErrorReset();
    return kQdOsErrorReadFailed;
  }
  *r_value = text;
  return kQdOsErrorNone;
}

QdOsError QdOsLoadBinaryFileUrl(QdStringRef path, QdValueRef *r_value) {
  QdDataRef data = nullptr;
  QdOsError error = ReadWhole(path, &data);
  if (error == kQdOsErrorNone) *r_value = data;
  return error;
}

QdOsError QdOsSaveTextFileUrl(QdStringRef path, QdStringRef text) {
  QdAutoRef<QdStringRef> lines;
  QdAutoRef<QdDataRef> data;
  if (!QdStringNormalizeLineEndings(text, kQdStringLineEndingStyleLF, 0, &lines, nullptr) ||
      !QdStringEncode(lines.get(), kQdStringEncodingUTF8, false, &data)) {
    QdErrorReset();
    return kQdOsErrorWriteFailed;
  }
  return ReplaceWhole(path, QdDataGetBytePtr(data.get()), QdDataGetLength(data.get()));
}

QdOsError QdOsSaveBinaryFileUrl(QdStringRef path, QdDataRef data) {
  return ReplaceWhole(path, QdDataGetBytePtr(data), QdDataGetLength(data));
}

QdOsError QdOsLoadResourceFileUrl(QdStringRef, QdValueRef *) {
  return kQdOsErrorNotSupported;
}
QdOsError QdOsSaveResourceFileUrl(QdStringRef, QdDataRef) {
  return kQdOsErrorNotSupported;
}

// Inter-program events, process types and resource forks belong to other platforms.
QdOsError QdOsSendToProgram() {
  return kQdOsErrorNotSupported;
}
QdOsError QdOsReplyToEvent() {
  return kQdOsErrorNotSupported;
}
QdOsError QdOsRequestFromProgram() {
  return kQdOsErrorNotSupported;
}
QdOsError QdOsRequestEventData() {
  return kQdOsErrorNotSupported;
}
QdOsError QdOsGetProcessType() {
  return kQdOsErrorNotSupported;
}
QdOsError QdOsSetProcessType() {
  return kQdOsErrorNotSupported;
}
QdOsError QdOsResourceNotSupported() {
  return kQdOsErrorNotSupported;
}

void QdOsCopyFileAttributes(QdStringRef, QdStringRef) {}

bool QdIsNan(double x) { return std::isnan(x); }
bool QdIsFinite(double x) { return std::isfinite(x); }
