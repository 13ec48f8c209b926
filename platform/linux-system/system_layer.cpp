// The QdOs* functions over the system-services interface.
#include "platform/linux-system/system_layer.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/replacing_file.h"
#include "platform/linux-system/system_host.h"
#include "platform/linux-system/system_paths.h"

namespace {

std::string gHttpProxy;

QdSystemInterface *System() {
  if (gSystemInterface == nullptr) QdOsCreateSystemInterface();
  return gSystemInterface;
}

// Resolves an engine path; null when it cannot be.
QdAutoRef<QdStringRef> Resolved(QdStringRef path) {
  QdAutoRef<QdStringRef> resolved;
  if (path == nullptr || !QdOsResolvePath(path, &resolved)) resolved.reset(nullptr);
  return resolved;
}

bool GiveEmpty(QdStringRef *r_text) {
  *r_text = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  return true;
}

}  // namespace

void QdOsSetHttpProxy(const char *proxy) {
  gHttpProxy = proxy != nullptr ? proxy : "";
}

const char *QdOsGetHttpProxy() {
  return gHttpProxy.c_str();
}

bool QdOsInitialize() {
  return System()->initialize();
}

void QdOsFinalize() {
  if (gSystemInterface != nullptr) gSystemInterface->finalize();
}

double QdOsGetCurrentTime() { return System()->getCurrentTime(); }
void QdOsSleep(double seconds) { System()->sleep(seconds); }
void QdOsAlarm(double seconds) { System()->setAlarm(seconds); }
bool QdOsGetEnv(QdStringRef name, QdStringRef *r_value) { return System()->getEnv(name, r_value); }
bool QdOsSetEnv(QdStringRef name, QdStringRef value) { return System()->setEnv(name, value); }
bool QdOsUnsetEnv(QdStringRef name) { return System()->setEnv(name, nullptr); }
bool QdOsGetTemporaryFileName(QdStringRef *r_path) { return System()->getTemporaryFileName(r_path); }
bool QdOsGetSystemVersion(QdStringRef *r_text) { return System()->getSystemVersion(r_text); }
bool QdOsGetMachine(QdStringRef *r_text) { return System()->getMachine(r_text); }
bool QdOsGetProcessor(QdStringRef *r_text) { return QdSInfoGetArchitecture(r_text); }
bool QdOsGetAddress(QdStringRef *r_text) { return System()->getAddress(r_text); }
uint32_t QdOsGetProcessId() { return System()->getProcessId(); }
double QdOsGetFreeDiskSpace() { return System()->getFreeDiskSpace(); }
bool QdOsListDrives(QdStringRef *r_text) { return System()->listDrives(r_text); }
bool QdOsListDriverNames(QdStringRef *r_text) { return System()->listDriverNames(r_text); }
bool QdOsListDnsServers(QdListRef *r_list) { return System()->listDnsServers(r_list); }
uint16_t QdOsSetUmask(uint16_t mask) { return System()->setUmask(mask); }
void QdOsLaunchDocument(QdStringRef path) { System()->launchDocument(path); }
void QdOsLaunchUrl(QdStringRef url) { System()->launchUrl(url); }
bool QdOsStartProcess(QdNameRef name, QdStringRef arguments, int32_t mode, bool elevated) {
  return System()->startProcess(name, arguments, mode, elevated);
}
void QdOsCheckProcesses() { System()->checkProcesses(); }
void QdOsCloseProcess(uint16_t index) { System()->closeProcess(index); }
void QdOsKillProcess(int32_t pid, int32_t signal) { System()->killProcess(pid, signal); }
void QdOsKillAllProcesses() { System()->killAllProcesses(); }
void QdOsDoAlternateLanguage(QdStringRef script, QdStringRef language) {
  System()->doAlternateLanguage(script, language);
}
bool QdOsListAlternateLanguages(QdListRef *r_list) {
  return System()->listAlternateLanguages(r_list);
}
bool QdOsIsInteractiveConsole(int descriptor) { return System()->isInteractiveConsole(descriptor); }
int QdOsGetErrno() { return System()->getErrno(); }
void QdOsSetErrno(int value) { System()->setErrno(value); }

bool QdOsRenameFile(QdStringRef from, QdStringRef to) {
  auto source = Resolved(from), target = Resolved(to);
  return source.get() && target.get() && System()->renameFile(source.get(), target.get());
}

bool QdOsBackupFile(QdStringRef from, QdStringRef to) {
  auto source = Resolved(from), target = Resolved(to);
  return source.get() && target.get() && System()->backupFile(source.get(), target.get());
}

bool QdOsUnbackupFile(QdStringRef from, QdStringRef to) {
  auto source = Resolved(from), target = Resolved(to);
  return source.get() && target.get() && System()->unbackupFile(source.get(), target.get());
}

bool QdOsCreateFolder(QdStringRef path) {
  auto resolved = Resolved(path);
  return resolved.get() && System()->createFolder(resolved.get());
}

bool QdOsDeleteFolder(QdStringRef path) {
  auto resolved = Resolved(path);
  return resolved.get() && System()->deleteFolder(resolved.get());
}

bool QdOsSetCurrentFolder(QdStringRef path) {
  auto resolved = Resolved(path);
  return resolved.get() && System()->setCurrentFolder(resolved.get());
}

bool QdOsGetCurrentFolder(QdStringRef *r_path) {
  return System()->getCurrentFolder(r_path) || GiveEmpty(r_path);
}

bool QdOsIsReadOnly(QdStringRef path) {
  auto resolved = Resolved(path);
  return resolved.get() && System()->isReadOnly(resolved.get());
}

bool QdOsSetPermissions(QdStringRef path, uint32_t mode) {
  auto resolved = Resolved(path);
  return resolved.get() && System()->setPermissions(resolved.get(), mode);
}

bool QdOsGetLongFilePath(QdStringRef path, QdStringRef *r_path) {
  auto resolved = Resolved(path);
  return resolved.get() && System()->getLongFilePath(resolved.get(), r_path);
}

bool QdOsGetShortFilePath(QdStringRef path, QdStringRef *r_path) {
  auto resolved = Resolved(path);
  return resolved.get() && System()->getShortFilePath(resolved.get(), r_path);
}

bool QdOsGetStandardFolder(QdNameRef name, QdStringRef *r_path) {
  return System()->getStandardFolder(name, r_path);
}

bool QdOsCreateAlias(QdStringRef target, QdStringRef alias) {
  auto source = Resolved(target), link = Resolved(alias);
  return source.get() && link.get() && System()->createAlias(source.get(), link.get());
}

bool QdOsResolveAlias(QdStringRef alias, QdStringRef *r_target) {
  auto link = Resolved(alias);
  return link.get() && System()->resolveAlias(link.get(), r_target);
}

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
  if (folder != nullptr) {
    resolved = Resolved(folder);
    if (resolved.get() == nullptr) return false;
  }
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiterChar('\n', &list)) return false;
  if (!want_files && !QdListAppendNativeChars(list.get(), "..", 2)) return false;
  ListingContext context = {list.get(), want_files, detailed, false};
  if (!System()->listFolderEntries(resolved.get(), AddEntry, &context) || context.failed)
    return false;
  *r_list = list.take();
  return true;
}

uint32_t QdOsShell(QdStringRef command, QdStringRef *r_text) {
  QdAutoRef<QdDataRef> output;
  int32_t exit_code = 0;
  if (!System()->shell(command, &output, &exit_code)) return kQdOsStatusError;
  if (exit_code != 0) {
    char number[16];
    snprintf(number, sizeof number, "%d", exit_code);
    gSystemHost->setResult(number);
  } else {
    gSystemHost->setResult(nullptr);
  }
  QdAutoRef<QdStringRef> decoded;
  if (!QdOsDecodeTextFile(QdDataGetBytePtr(output.get()), QdDataGetLength(output.get()),
                          &decoded)) {
    QdErrorReset();
    decoded.reset(static_cast<QdStringRef>(QdValueRetain(kQdEmptyString)));
  }
  *r_text = decoded.take();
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

bool OpenRefused() {
  if (gSystemHost->allowsDisk()) return false;
  gSystemHost->setResult("can't open file");
  return true;
}

// The whole file's bytes; the result says why when it cannot be read.
bool ReadWhole(QdStringRef path, QdDataRef *r_data) {
  if (OpenRefused()) return false;
  auto resolved = Resolved(path);
  const std::string native = resolved.get() ? QdOsNativePathOf(resolved.get()) : std::string();
  // A folder opens for reading but holds no bytes: it fails as a missing file does.
  struct stat info;
  const bool folder = stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  QdFileHandle *handle =
      resolved.get() && !folder ? QdOsOpenNative(native, kQdOsOpenRead, false) : nullptr;
  if (handle == nullptr) {
    gSystemHost->setResult("can't open file");
    return false;
  }
  uint64_t size = QdOsGetFileSize(handle);
  void *block = nullptr;
  bool ok = size < UINT32_MAX && QdMemoryAllocate(size > 0 ? size : 1, &block) &&
            QdOsReadFixed(block, size, handle) == kQdOsStatusNormal;
  QdOsCloseFile(handle);
  QdDataRef data = nullptr;
  if (!ok || !QdDataCreateWithBytesAndRelease(static_cast<uint8_t *>(block), uint32_t(size),
                                              &data)) {
    if (block != nullptr) QdMemoryDeallocate(block);
    QdErrorReset();
    gSystemHost->setResult("error reading file");
    return false;
  }
  *r_data = data;
  return true;
}

// Writes the bytes to a new file in the path's folder and moves it over the path once they
// are on the disk, keeping the old file's permissions; the old file stays as it was when
// anything fails.
bool ReplaceWhole(QdStringRef path, const uint8_t *bytes, uint64_t count) {
  if (OpenRefused()) return false;
  auto resolved = Resolved(path);
  std::string target = resolved.get() ? QdOsNativePathOf(resolved.get()) : std::string();
  size_t slash = target.rfind('/');
  struct stat old;
  QdReplacingFile file;
  if (target.empty() || slash == std::string::npos || slash + 1 == target.size() ||
      (stat(target.c_str(), &old) == 0 && S_ISDIR(old.st_mode)) ||
      file.open(slash == 0 ? "/" : target.substr(0, slash).c_str(),
                target.c_str() + slash + 1, false, true) != kQdReplacingFileOpened) {
    gSystemHost->setResult("can't open file");
    return false;
  }
  if (!file.write(bytes, count) || !file.commit(true)) {
    gSystemHost->setResult("error writing file");
    return false;
  }
  gSystemHost->setResult(nullptr);
  return true;
}

}  // namespace

bool QdOsLoadTextFileUrl(QdStringRef path, QdValueRef *r_value) {
  QdAutoRef<QdDataRef> data;
  if (!ReadWhole(path, &data)) return false;
  QdStringRef text = nullptr;
  if (!QdOsDecodeTextFile(QdDataGetBytePtr(data.get()), QdDataGetLength(data.get()), &text)) {
    QdErrorReset();
    gSystemHost->setResult("error reading file");
    return false;
  }
  gSystemHost->setResult(nullptr);
  *r_value = text;
  return true;
}

bool QdOsLoadBinaryFileUrl(QdStringRef path, QdValueRef *r_value) {
  QdDataRef data = nullptr;
  if (!ReadWhole(path, &data)) return false;
  gSystemHost->setResult(nullptr);
  *r_value = data;
  return true;
}

bool QdOsSaveTextFileUrl(QdStringRef path, QdStringRef text) {
  QdAutoRef<QdStringRef> lines;
  QdAutoRef<QdDataRef> data;
  if (!QdStringNormalizeLineEndings(text, kQdStringLineEndingStyleLF, 0, &lines, nullptr) ||
      !QdStringEncode(lines.get(), kQdStringEncodingUTF8, false, &data)) {
    QdErrorReset();
    gSystemHost->setResult("error writing file");
    return false;
  }
  return ReplaceWhole(path, QdDataGetBytePtr(data.get()), QdDataGetLength(data.get()));
}

bool QdOsSaveBinaryFileUrl(QdStringRef path, QdDataRef data) {
  return ReplaceWhole(path, QdDataGetBytePtr(data), QdDataGetLength(data));
}

bool QdOsLoadResourceFileUrl(QdStringRef, QdValueRef *) {
  gSystemHost->setResult("not supported");
  return false;
}

bool QdOsSaveResourceFileUrl(QdStringRef, QdDataRef) {
  gSystemHost->setResult("not supported");
  return false;
}

namespace {

bool NotSupported(bool answer) {
  gSystemHost->setResult("not supported");
  return answer;
}

}  // namespace

bool QdOsSendToProgram() { return NotSupported(false); }
bool QdOsReplyToEvent() { return NotSupported(false); }
bool QdOsRequestFromProgram() { return NotSupported(false); }
bool QdOsRequestEventData() { return NotSupported(true); }
bool QdOsGetProcessType() { return NotSupported(true); }
bool QdOsSetProcessType() { return NotSupported(true); }

bool QdOsResourceNotSupported(QdStringRef *r_error) {
  return QdStringCreateWithCString("not supported", r_error);
}

void QdOsCopyFileAttributes(QdStringRef, QdStringRef) {}

bool QdIsNan(double x) { return std::isnan(x); }
bool QdIsFinite(double x) { return std::isfinite(x); }
