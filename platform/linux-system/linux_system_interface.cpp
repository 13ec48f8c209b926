// The system-services interface on Linux: POSIX calls for files, folders, the environment and
// processes, the XDG user folders for the standard folders, GIO for opening documents.
#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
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
#include <fstream>
#include <sstream>
#include <string>

#include "platform/linux-system/desktop_interface.h"
#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/process_table.h"
#include "platform/linux-system/system_host.h"
#include "platform/linux-system/system_interface.h"
#include "platform/linux-system/system_paths.h"
#include "platform/linux-system/system_text.h"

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

class LinuxSystemInterface final : public QdSystemInterface {
 public:
  void *queryInterface(uint32_t id) override { return id == 1 ? &desktop_ : nullptr; }

  bool initialize() override {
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
  void finalize() override {}
  void debugLog(QdStringRef message) override {
    std::string text = Native(message);
    fprintf(stderr, "%s\n", text.c_str());
  }
  double getCurrentTime() override { return QdOsClockRead(); }
  bool getSystemVersion(QdStringRef *r_text) override {
    utsname name;
    if (uname(&name) != 0) return Give("Linux", r_text);
    return Give(std::string(name.sysname) + " " + name.release, r_text);
  }
  bool getMachine(QdStringRef *r_text) override { return QdSInfoGetArchitecture(r_text); }
  bool getAddress(QdStringRef *r_text) override {
    char host[65] = {};
    if (gethostname(host, 64) != 0) return Give("unknown", r_text);
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return Give(std::string(host) + ":" + (n > 0 ? std::string(path, size_t(n)) : ""), r_text);
  }
  uint32_t getProcessId() override { return uint32_t(getpid()); }
  void setAlarm(double seconds) override { QdOsAlarmSet(seconds); }
  void sleep(double seconds) override {
    if (!(seconds > 0)) return;
    timespec pause = {time_t(seconds), long(std::fmod(seconds, 1.0) * 1e9)};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }
  bool setEnv(QdStringRef name, QdStringRef value) override {
    std::string key = Native(name);
    if (key.empty() || key.find('=') != std::string::npos) return false;
    if (value == nullptr) return unsetenv(key.c_str()) == 0;
    return setenv(key.c_str(), Native(value).c_str(), 1) == 0;
  }
  bool getEnv(QdStringRef name, QdStringRef *r_value) override {
    const char *value = getenv(Native(name).c_str());
    return value != nullptr && Give(value, r_value);
  }
  bool createFolder(QdStringRef path) override {
    return mkdir(Native(path).c_str(), 0777) == 0;
  }
  bool deleteFolder(QdStringRef path) override { return rmdir(Native(path).c_str()) == 0; }
  bool deleteFile(QdStringRef path) override { return unlink(Native(path).c_str()) == 0; }
  bool renameFile(QdStringRef from, QdStringRef to) override {
    std::string source = Native(from), target = Native(to);
    if (rename(source.c_str(), target.c_str()) == 0) return true;
    // Across file systems the move is a copy and a delete.
    return errno == EXDEV && CopyFile(source, target) && unlink(source.c_str()) == 0;
  }
  bool backupFile(QdStringRef from, QdStringRef to) override { return renameFile(from, to); }
  bool unbackupFile(QdStringRef from, QdStringRef to) override { return renameFile(from, to); }
  bool createAlias(QdStringRef target, QdStringRef alias) override {
    return symlink(Native(target).c_str(), Native(alias).c_str()) == 0;
  }
  bool resolveAlias(QdStringRef alias, QdStringRef *r_target) override {
    std::string path;
    char *resolved = nullptr;
    if (QdOsResolveNativePath(Native(alias), &path)) resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
      gSystemHost->setResult("can't get");
      return false;
    }
    bool ok = Give(resolved, r_target);
    free(resolved);
    return ok;
  }
  bool getCurrentFolder(QdStringRef *r_path) override {
    char *folder = getcwd(nullptr, 0);
    if (folder == nullptr) return false;
    bool ok = Give(folder, r_path);
    free(folder);
    return ok;
  }
  bool setCurrentFolder(QdStringRef path) override { return chdir(Native(path).c_str()) == 0; }
  bool getStandardFolder(QdNameRef name, QdStringRef *r_path) override {
    return Give(StandardFolder(QdNameGetString(name)), r_path);
  }
  double getFreeDiskSpace() override {
    struct statvfs info;
    return statvfs(".", &info) == 0 ? double(info.f_bavail) * double(info.f_frsize) : 0;
  }
  bool listDriverNames(QdStringRef *r_text) override { return Give("", r_text); }
  bool listDrives(QdStringRef *r_text) override { return Give("/", r_text); }
  bool fileExists(QdStringRef path) override { return QdOsFileExists(path, 1); }
  bool folderExists(QdStringRef path) override { return QdOsFileExists(path, 0); }
  bool isReadOnly(QdStringRef path) override { return QdOsIsHidden(path); }
  bool setPermissions(QdStringRef path, uint32_t mode) override {
    return QdOsSetHidden(path, mode);
  }
  uint16_t setUmask(uint16_t mask) override { return uint16_t(umask(mode_t(mask & 0777))); }
  QdFileHandle *openFile(QdStringRef path, uint32_t mode) override {
    return QdOsOpenNative(Native(path), mode, false);
  }
  QdFileHandle *openFileEx(QdStringRef path, uint32_t mode, bool allow_mapping) override {
    return QdOsOpenNative(Native(path), mode, allow_mapping);
  }
  QdFileHandle *openStdFile(uint32_t which) override { return QdOsGetStdFile(int(which)); }
  QdFileHandle *openFileMapped(QdStringRef path, uint32_t mode) override {
    return QdOsOpenNative(Native(path), mode, true);
  }
  bool getTemporaryFileName(QdStringRef *r_path) override {
    std::string pattern = TemporaryFolder() + "/tmpXXXXXX";
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return Give("", r_path);
    close(fd);
    return Give(pattern, r_path);
  }
  bool listFolderEntries(QdStringRef folder, QdFolderEntryCallback callback,
                         void *context) override {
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
  bool pathToNative(QdStringRef path, QdStringRef *r_path) override { return Copy(path, r_path); }
  bool pathFromNative(QdStringRef path, QdStringRef *r_path) override {
    return Copy(path, r_path);
  }
  bool resolvePath(QdStringRef path, QdStringRef *r_path) override {
    return resolveNativePath(path, r_path);
  }
  bool getLongFilePath(QdStringRef path, QdStringRef *r_path) override {
    return getShortFilePath(path, r_path);
  }
  bool getShortFilePath(QdStringRef path, QdStringRef *r_path) override {
    std::string absolute;
    if (!QdOsResolveNativePath(Native(path), &absolute)) return false;
    char *real = realpath(absolute.c_str(), nullptr);
    if (real == nullptr) return false;
    bool ok = Give(real, r_path);
    free(real);
    return ok;
  }
  bool shell(QdStringRef command, QdDataRef *r_output, int32_t *r_exit_code) override {
    return QdShellRun(command, r_output, r_exit_code);
  }
  uint32_t textConvert(const void *input, uint32_t input_bytes, void *output,
                       uint32_t output_capacity, uint32_t from, uint32_t to) override {
    uint32_t code_page = QdOsCodePageForCharset(to), written = 0;
    if (from == 17)
      QdOsConvertCodePage(1200, code_page, input, input_bytes, output, output_capacity, &written);
    else
      QdOsConvertCodePage(code_page, 1200, input, input_bytes, output, output_capacity, &written);
    return written;
  }
  bool nativeToUnicode(uint32_t code_page, const void *input, uint32_t input_bytes, void *output,
                       uint32_t capacity, uint32_t *r_bytes) override {
    *r_bytes = 0;
    if (input_bytes == 0 || code_page < 1024) return true;
    uint32_t windows = code_page < 65536 ? code_page + 8976 : code_page - 65536;
    return QdOsConvertCodePage(windows, 1200, input, input_bytes, output, capacity, r_bytes);
  }
  void checkProcesses() override { QdProcessesCheck(); }
  uint32_t getSystemError() override { return uint32_t(errno); }
  bool startProcess(QdNameRef name, QdStringRef arguments, int32_t mode, bool elevated) override {
    return QdProcessStart(name, arguments, mode, elevated);
  }
  void closeProcess(uint16_t index) override { QdProcessClose(index); }
  void killProcess(int32_t pid, int32_t signal) override { QdProcessKill(pid, signal); }
  void killAllProcesses() override { QdProcessesKillAll(); }
  bool poll(double seconds, int descriptor) override {
    pollfd wait = {descriptor, POLLIN, 0};
    bool watch = descriptor >= 0 && !gQdOsNoUserInterface;
    int milliseconds = seconds > 0 ? int(std::min(seconds, 86400.0) * 1000) : 0;
    ::poll(&wait, watch ? 1 : 0, milliseconds);
    // Sockets would be serviced here; none are yet.
    return false;
  }
  bool isInteractiveConsole(int descriptor) override { return isatty(descriptor) != 0; }
  int getErrno() override { return errno; }
  void setErrno(int value) override { errno = value; }
  void launchDocument(QdStringRef path) override { Launch(path); }
  void launchUrl(QdStringRef url) override { Launch(url); }
  void doAlternateLanguage(QdStringRef script, QdStringRef language) override {
    QdScriptHostDoAs(script, language);
  }
  bool listAlternateLanguages(QdListRef *r_list) override {
    return QdScriptHostListLanguages(r_list);
  }
  bool listDnsServers(QdListRef *r_list) override {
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
  bool showMessageDialog(QdStringRef title, QdStringRef message) override {
    fprintf(stderr, "%s: %s\n", Native(title).c_str(), Native(message).c_str());
    return true;
  }
  bool resolveNativePath(QdStringRef path, QdStringRef *r_path) override {
    std::string absolute;
    return QdOsResolveNativePath(Native(path), &absolute) && Give(absolute, r_path);
  }

 private:
  static bool Copy(QdStringRef path, QdStringRef *r_path) {
    *r_path = static_cast<QdStringRef>(QdValueRetain(path != nullptr ? path : kQdEmptyString));
    return true;
  }
  static bool CopyFile(const std::string &from, const std::string &to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return in.good() && out.good();
  }
  // Opens a document or a URL with the desktop's opener, the target its one argument (never
  // a command line); the opener is collected like any process the engine started.
  static void Launch(QdStringRef target) {
    if (target == nullptr || QdStringIsEmpty(target) ||
        !QdProcessStart(QdNAME("xdg-open"), target, kQdOpenModeNeither, false))
      gSystemHost->setResult("no association");
  }

  QdSystemDesktopInterface desktop_;
};

LinuxSystemInterface gLinuxSystemInterface;

}  // namespace

QdSystemInterface *gSystemInterface = nullptr;

QdSystemInterface *QdOsCreateSystemInterface() {
  gSystemInterface = &gLinuxSystemInterface;
  return gSystemInterface;
}
