// The file-system global properties. The standard folders follow the desktop conventions of
// this platform: the home folder from HOME (else the password database), documents and desktop
// as its "Documents" and "Desktop" subfolders, the temporary folder from TMPDIR (else /tmp).
#include "engine/commands/exec_files_properties.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/app/app.h"
#include "engine/script/script.h"
#include "foundation/api/auto_ref.h"
#include "platform/linux-system/linux_system.h"

namespace {

// Both stay null until a script stores a value. HandStored turns that null into the empty string,
// and the reset brings it back.
QdAutoRef<QdStringRef> sFileType, sSerialControlString;
bool sHideConsoleWindows = false;

bool CreateText(const std::string &text, QdStringRef *r_string) {
  return QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                                 uint32_t(text.size()), kQdStringEncodingUTF8, false, r_string);
}

// An absolute folder without its trailing slashes (the root stays "/").
std::string TrimFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // "/srv/data//" comes back as "/srv/data"; the size test stops "//" at "/" instead of emptying
  // it.
  return folder;
}

// A relative HOME is passed over, not resolved, and the password database is asked next. The
// result is empty when neither gives an absolute path, so callers test for that before adding a
// subfolder.
std::string HomeFolder() {
  const char *home = getenv("HOME");
  if (home != nullptr && home[0] == '/') return TrimFolder(home);
  // The entry lives in storage that the C library owns and may overwrite on a later lookup, so the
  // folder is copied into a string at once and nothing is freed.
  struct passwd *entry = getpwuid(getuid());
  if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
    return TrimFolder(entry->pw_dir);
  return std::string();
}

// Clears the result first, so a message left by an earlier command does not pass for this one's. A
// failed conversion shows in the status.
void Hand(QdExecContext &ctx, const std::string &folder, QdStringRef &r_value) {
  QdResultClear();
  if (!CreateText(folder, &r_value)) ctx.setStatus(kQdExecStatusError);
}

// The caller gets a reference of its own, which stays valid when a setter or the reset later drops
// the stored one.
void HandStored(const QdAutoRef<QdStringRef> &stored, QdStringRef &r_value) {
  r_value = QdStringRef(QdValueRetain(stored.get() != nullptr ? stored.get() : kQdEmptyString));
}

}  // namespace

void QdExecFilesGetEngineFolder(QdExecContext &ctx, QdStringRef &r_value) {
  QdResultClear();
  r_value = QdStringRef(QdValueRetain(gEngineFolder != nullptr ? gEngineFolder : kQdEmptyString));
}

void QdExecFilesGetHomeFolder(QdExecContext &ctx, QdStringRef &r_value) {
  Hand(ctx, HomeFolder(), r_value);
}

void QdExecFilesGetDocumentsFolder(QdExecContext &ctx, QdStringRef &r_value) {
  std::string home = HomeFolder();
  // An empty home stays empty, since adding to it would name "/Documents" at the root. A home of
  // "/" is dropped before joining, which gives "/Documents" and not "//Documents".
  Hand(ctx, home.empty() ? home : (home == "/" ? "" : home) + "/Documents", r_value);
}

void QdExecFilesGetDesktopFolder(QdExecContext &ctx, QdStringRef &r_value) {
  std::string home = HomeFolder();
  Hand(ctx, home.empty() ? home : (home == "/" ? "" : home) + "/Desktop", r_value);
}

void QdExecFilesGetTemporaryFolder(QdExecContext &ctx, QdStringRef &r_value) {
  const char *folder = getenv("TMPDIR");
  // A relative TMPDIR counts as unset, so "tmp" gives "/tmp", while "/var/tmp/" gives "/var/tmp".
  Hand(ctx, folder != nullptr && folder[0] == '/' ? TrimFolder(folder) : "/tmp", r_value);
}

void QdExecFilesGetDefaultFolder(QdExecContext &ctx, QdStringRef &r_value) {
  if (!ctx.ensureDiskAllowed()) return;
  if (!QdSFileGetCurrentDirectory(&r_value) || QdStringIsEmpty(r_value)) {
    // An empty string counts as failure too, and its reference must be released. As r_value is
    // also read after a failed call, the caller passes it in as null.
    if (r_value != nullptr) QdValueRelease(r_value);
    r_value = nullptr;
    QdErrorReset();
    ctx.setStatus(kQdExecStatusError);
  }
}

void QdExecFilesSetDefaultFolder(QdExecContext &ctx, QdStringRef value) {
  if (!ctx.ensureDiskAllowed()) return;
  char *path = nullptr;
  if (!QdStringConvertToUTF8String(value, &path)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // chdir moves the whole process, so relative paths used elsewhere follow it. An empty path is
  // refused without the call, and the path is freed after its last use here.
  bool changed = path[0] != '\0' && chdir(path) == 0;
  QdMemoryDeallocate(path);
  if (changed)
    QdResultClear();
  else
    QdResultSetCString("can't open directory");
}

// The system has no read-only query: set a mask to learn the old one, then put it back.
uint32_t QdExecFilesGetUmask(QdExecContext &ctx) {
  // The mask is 0 between the two calls, so nothing that creates a file may be put between them.
  mode_t old = umask(0);
  umask(old);
  return uint32_t(old);
}

// Keeps the nine permission bits: octal 4022 is set as 022.
void QdExecFilesSetUmask(QdExecContext &ctx, uint32_t value) { umask(mode_t(value & 0777)); }

void QdExecFilesGetFileType(QdExecContext &ctx, QdStringRef &r_value) {
  HandStored(sFileType, r_value);
}
void QdExecFilesSetFileType(QdExecContext &ctx, QdStringRef value) {
  sFileType = QdAutoRef<QdStringRef>::Retained(value);
}
void QdExecFilesGetSerialControlString(QdExecContext &ctx, QdStringRef &r_value) {
  HandStored(sSerialControlString, r_value);
}
void QdExecFilesSetSerialControlString(QdExecContext &ctx, QdStringRef value) {
  sSerialControlString = QdAutoRef<QdStringRef>::Retained(value);
}

// The shell command runs "shell" commands; until a script sets one it is the system shell.
void QdExecFilesGetShellCommand(QdExecContext &ctx, QdStringRef &r_value) {
  r_value = QdStringRef(QdValueRetain(QdShellGetCommand()));
}
void QdExecFilesSetShellCommand(QdExecContext &ctx, QdStringRef value) {
  QdShellSetCommand(value);
}

bool QdExecFilesGetHideConsoleWindows(QdExecContext &ctx) { return sHideConsoleWindows; }
void QdExecFilesSetHideConsoleWindows(QdExecContext &ctx, bool value) {
  sHideConsoleWindows = value;
}

void QdExecFilesResetProperties() {
  sFileType.reset();
  sSerialControlString.reset();
  // The command is held by the shell code, so null goes through its setter in place of a reset
  // here.
  QdShellSetCommand(nullptr);
  sHideConsoleWindows = false;
}
