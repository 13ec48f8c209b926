// The system layer's services over POSIX: start-up, the clock, the environment, folders and
// paths, the standard folders (the XDG user folders), processes, the shell and the desktop's
// opener for documents.
#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/linux-system/desktop_interface.h"
#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/process_table.h"
#include "platform/linux-system/script_host.h"
#include "platform/linux-system/system_host.h"
#include "platform/linux-system/system_layer.h"
#include "platform/linux-system/system_paths.h"

namespace {

std::string Native(QdStringRef path) {
  return QdOsNativePathOf(path);
}

bool Give(const std::string &text, QdStringRef *r_text) {
  QdStringRef string = QdOsStringFromNative(text);
  if (string == nullptr) return false;
  *r_text = string;
  return true;
}

// The executable's folder, which "engine" and "resources" name.
std::string ExecutableFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  std::string text(path, size_t(n));
  size_t slash = text.rfind('/');
  return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

std::string TemporaryFolder() {
  const char *folder = getenv("TMPDIR");
  std::string text = folder != nullptr && folder[0] == '/' ? folder : "/tmp";
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string UserDirectory(GUserDirectory which, const char *fallback) {
  const char *folder = g_get_user_special_dir(which);
  if (folder != nullptr) return folder;
  return std::string(g_get_home_dir()) + fallback;
}

// The standard folder of a name, or empty for a name the table does not hold.
std::string StandardFolder(QdStringRef name) {
  auto is = [name](const char *text) {
    return QdStringIsEqualToCString(name, text, kQdStringOptionCompareCaseless);
  };
  if (is("temporary")) return TemporaryFolder();
  if (is("engine") || is("resources")) return ExecutableFolder();
  if (is("home")) return g_get_home_dir();
  if (is("desktop")) return UserDirectory(G_USER_DIRECTORY_DESKTOP, "/Desktop");
  if (is("documents")) return UserDirectory(G_USER_DIRECTORY_DOCUMENTS, "/Documents");
  if (is("support")) return g_get_user_data_dir();
  if (is("fonts")) return std::string(g_get_user_data_dir()) + "/fonts";
  if (is("start")) return std::string(g_get_user_data_dir()) + "/applications";
  if (is("system")) return "/usr";
  return std::string();
}

uint32_t Seconds(const timespec &time) {
  return uint32_t(time.tv_sec);
}

bool CopyFile(const std::string &from, const std::string &to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  return in.good() && out.good();
}

bool MoveNative(const std::string &source, const std::string &target) {
  if (rename(source.c_str(), target.c_str()) == 0) return true;
  // Across file systems the move is a copy and a delete.
  return errno == EXDEV && CopyFile(source, target) && unlink(source.c_str()) == 0;
}

std::string gHttpProxy;

}  // namespace

void QdOsSetHttpProxy(const char *proxy) {
  gHttpProxy = proxy != nullptr ? proxy : "";
}

const char *QdOsGetHttpProxy() {
  return gHttpProxy.c_str();
}

bool QdOsInitialize() {
  // Writes to a process whose reader has gone fail instead of ending the engine.
  signal(SIGPIPE, SIG_IGN);
  setlocale(LC_CTYPE, "");
  setlocale(LC_COLLATE, "");
  QdOsClockReset();
  const char *proxy = getenv("http_proxy");
  if (proxy == nullptr) proxy = getenv("HTTP_PROXY");
  if (proxy != nullptr && proxy[0] != '\0') QdOsSetHttpProxy(proxy);
  return true;
}

void QdOsFinalize() {}

double QdOsGetCurrentTime() {
  return QdOsClockRead();
}
void QdOsAlarm(double seconds) {
  QdOsAlarmSet(seconds);
}

void QdOsSleep(double seconds) {
  if (!(seconds > 0)) return;
  timespec pause = {time_t(seconds), long(std::fmod(seconds, 1.0) * 1e9)};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

bool QdOsGetSystemVersion(QdStringRef *r_text) {
  utsname name;
  if (uname(&name) != 0) return Give("Linux", r_text);
  return Give(std::string(name.sysname) + " " + name.release, r_text);
}

bool QdOsGetMachine(QdStringRef *r_text) {
  return QdSInfoGetArchitecture(r_text);
}
bool QdOsGetProcessor(QdStringRef *r_text) {
  return QdSInfoGetArchitecture(r_text);
}

bool QdOsGetAddress(QdStringRef *r_text) {
  char host[65] = {};
  if (gethostname(host, 64) != 0) return Give("unknown", r_text);
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return Give(std::string(host) + ":" + (n > 0 ? std::string(path, size_t(n)) : ""), r_text);
}

uint32_t QdOsGetProcessId() {
  return uint32_t(getpid());
}

bool QdOsSetEnv(QdStringRef name, QdStringRef value) {
  std::string key = Native(name);
  if (key.empty() || key.find('=') != std::string::npos) return false;
  if (value == nullptr) return unsetenv(key.c_str()) == 0;
  return setenv(key.c_str(), Native(value).c_str(), 1) == 0;
}

bool QdOsUnsetEnv(QdStringRef name) {
  return QdOsSetEnv(name, nullptr);
}

bool QdOsGetEnv(QdStringRef name, QdStringRef *r_value) {
  const char *value = getenv(Native(name).c_str());
  return value != nullptr && Give(value, r_value);
}

bool QdOsCreateFolder(QdStringRef path) {
  std::string native = QdOsResolvedNativePath(path);
  return !native.empty() && mkdir(native.c_str(), 0777) == 0;
}

bool QdOsDeleteFolder(QdStringRef path) {
  std::string native = QdOsResolvedNativePath(path);
  return !native.empty() && rmdir(native.c_str()) == 0;
}

bool QdOsRenameFile(QdStringRef from, QdStringRef to) {
  std::string source = QdOsResolvedNativePath(from), target = QdOsResolvedNativePath(to);
  return !source.empty() && !target.empty() && MoveNative(source, target);
}

bool QdOsBackupFile(QdStringRef from, QdStringRef to) {
  return QdOsRenameFile(from, to);
}
bool QdOsUnbackupFile(QdStringRef from, QdStringRef to) {
  return QdOsRenameFile(from, to);
}

bool QdOsCreateAlias(QdStringRef target, QdStringRef alias) {
  std::string source = QdOsResolvedNativePath(target), link = QdOsResolvedNativePath(alias);
  return !source.empty() && !link.empty() && symlink(source.c_str(), link.c_str()) == 0;
}

bool QdOsResolveAlias(QdStringRef alias, QdStringRef *r_target) {
  std::string link = QdOsResolvedNativePath(alias);
  char *resolved = link.empty() ? nullptr : realpath(link.c_str(), nullptr);
  if (resolved == nullptr) return false;
  bool ok = Give(resolved, r_target);
  free(resolved);
  return ok;
}

bool QdOsGetCurrentFolder(QdStringRef *r_path) {
  char *folder = getcwd(nullptr, 0);
  bool ok = folder != nullptr && Give(folder, r_path);
  free(folder);
  return ok || Give("", r_path);
}

bool QdOsSetCurrentFolder(QdStringRef path) {
  std::string native = QdOsResolvedNativePath(path);
  return !native.empty() && chdir(native.c_str()) == 0;
}

bool QdOsGetStandardFolder(QdNameRef name, QdStringRef *r_path) {
  return Give(StandardFolder(QdNameGetString(name)), r_path);
}

double QdOsGetFreeDiskSpace() {
  struct statvfs info;
  return statvfs(".", &info) == 0 ? double(info.f_bavail) * double(info.f_frsize) : 0;
}

bool QdOsListDriverNames(QdStringRef *r_text) {
  return Give("", r_text);
}
bool QdOsListDrives(QdStringRef *r_text) {
  return Give("/", r_text);
}

bool QdOsIsReadOnly(QdStringRef path) {
  QdAutoRef<QdStringRef> resolved;
  return path != nullptr && QdOsResolvePath(path, &resolved) && QdOsIsHidden(resolved.get());
}

bool QdOsSetPermissions(QdStringRef path, uint32_t mode) {
  QdAutoRef<QdStringRef> resolved;
  return path != nullptr && QdOsResolvePath(path, &resolved) && QdOsSetHidden(resolved.get(), mode);
}

uint16_t QdOsSetUmask(uint16_t mask) {
  return uint16_t(umask(mode_t(mask & 0777)));
}

bool QdOsGetTemporaryFileName(QdStringRef *r_path) {
  std::string pattern = TemporaryFolder() + "/tmpXXXXXX";
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return Give("", r_path);
  close(fd);
  return Give(pattern, r_path);
}

bool QdOsListNativeFolder(QdStringRef folder, QdFolderEntryCallback callback, void *context) {
  std::string path = folder != nullptr ? Native(folder) : ".";
  // Sizes and dates include what scripts wrote.
  QdOsFlushWrittenFiles();
  DIR *dir = opendir(path.empty() ? "." : path.c_str());
  if (dir == nullptr) return false;
  int fd = dirfd(dir);
  while (dirent *item = readdir(dir)) {
    if (strcmp(item->d_name, ".") == 0) continue;
    struct stat info;
    if (fstatat(fd, item->d_name, &info, 0) != 0 &&
        fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    QdStringRef name = QdOsStringFromNative(item->d_name);
    QdFolderEntry entry = {name != nullptr ? name : kQdEmptyString,
                           uint64_t(info.st_size),
                           0,
                           Seconds(info.st_ctim),
                           Seconds(info.st_mtim),
                           Seconds(info.st_atim),
                           uint32_t(info.st_uid),
                           uint32_t(info.st_gid),
                           0,
                           uint32_t(info.st_mode & 0777),
                           0,
                           0,
                           S_ISDIR(info.st_mode)};
    bool go_on = callback(context, entry);
    if (name != nullptr) QdValueRelease(name);
    if (!go_on) break;
  }
  closedir(dir);
  return true;
}

bool QdOsGetLongFilePath(QdStringRef path, QdStringRef *r_path) {
  return QdOsGetShortFilePath(path, r_path);
}

bool QdOsGetShortFilePath(QdStringRef path, QdStringRef *r_path) {
  std::string native = QdOsResolvedNativePath(path);
  char *real = native.empty() ? nullptr : realpath(native.c_str(), nullptr);
  if (real == nullptr) return false;
  bool ok = Give(real, r_path);
  free(real);
  return ok;
}

void QdOsCheckProcesses() {
  QdProcessesCheck();
}
QdOsError QdOsStartProcess(QdNameRef name, QdStringRef arguments, int32_t mode, bool elevated) {
  return QdProcessStart(name, arguments, mode, elevated);
}
void QdOsCloseProcess(uint16_t index) {
  QdProcessClose(index);
}
void QdOsKillProcess(int32_t pid, int32_t signal) {
  QdProcessKill(pid, signal);
}
void QdOsKillAllProcesses() {
  QdProcessesKillAll();
}
bool QdOsIsInteractiveConsole(int descriptor) {
  return isatty(descriptor) != 0;
}
int QdOsGetErrno() {
  return errno;
}
void QdOsSetErrno(int value) {
  errno = value;
}

// Opens a document or a URL with the desktop's opener, the target its one argument (never a
// command line); the opener is collected like any process the engine started.
QdOsError QdOsLaunchDocument(QdStringRef path) {
  if (path == nullptr || QdStringIsEmpty(path) ||
      QdProcessStart(QdNAME("xdg-open"), path, kQdOpenModeNeither, false) != kQdOsErrorNone)
    return kQdOsErrorNoAssociation;
  return kQdOsErrorNone;
}

QdOsError QdOsLaunchUrl(QdStringRef url) {
  return QdOsLaunchDocument(url);
}

QdOsError QdOsDoAlternateLanguage(QdStringRef script, QdStringRef language, QdStringRef *r_result) {
  return QdScriptHostDoAs(script, language, r_result);
}

bool QdOsListAlternateLanguages(QdListRef *r_list) {
  return QdScriptHostListLanguages(r_list);
}

bool QdOsListDnsServers(QdListRef *r_list) {
  std::ifstream file("/etc/resolv.conf");
  std::stringstream text;
  text << file.rdbuf();
  QdListRef list = nullptr;
  if (!QdListCreateWithDelimiterChar('\n', &list)) return false;
  for (const std::string &server : QdResolvConfParse(text.str()))
    QdListAppendNativeChars(list, server.data(), uint32_t(server.size()));
  *r_list = list;
  return true;
}
