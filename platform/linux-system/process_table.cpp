// Starting, collecting, closing and killing processes, and the open-file table.
#include "platform/linux-system/process_table.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/process_spawn.h"
#include "platform/linux-system/system_host.h"
#include "platform/linux-system/system_paths.h"

std::vector<QdProcessEntry> gProcesses;
std::vector<QdOpenFileEntry> gOpenFiles;

namespace {

bool SameName(QdNameRef left, QdNameRef right) {
  return QdNameIsEqualTo(left, right, kQdStringOptionCompareExact);
}

void CloseHandles(QdProcessEntry &entry) {
  if (entry.read_handle != nullptr) QdOsCloseFile(entry.read_handle);
  if (entry.write_handle != nullptr) QdOsCloseFile(entry.write_handle);
  entry.read_handle = entry.write_handle = nullptr;
  // Output read ahead of the script goes with the pipe it came from.
  entry.ahead.clear();
}

// Records the exit of a collected child.
void Collect(QdProcessEntry &entry, int status) {
  entry.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  entry.pid = 0;
  entry.signalled = false;
}

// The words of a process name given as a command line, as scripts write it ("ls -l",
// "\"/opt/my tools/run\" -v"): words part at spaces and tabs, and a double-quoted run keeps
// its spaces, without its quotes. A name that is a file as it stands is the program alone, so
// a path holding spaces still starts. No shell reads the line.
std::vector<std::string> CommandLineWords(const std::string &line) {
  struct stat info;
  if (line.empty() || stat(line.c_str(), &info) == 0) return {line};
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, in_word = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

}  // namespace

QdOsError QdProcessStart(QdNameRef name, QdStringRef arguments, int32_t mode, bool elevated) {
  // Starting with other rights needs a helper this platform does not have.
  if (elevated) return kQdOsErrorNotSupported;
  std::vector<std::string> argv = CommandLineWords(QdOsNativePathOf(QdNameGetString(name)));
  const std::string program = argv.empty() ? std::string() : argv[0];
  if (arguments != nullptr && !QdStringIsEmpty(arguments))
    argv.push_back(QdOsNativePathOf(arguments));
  bool reads = mode == kQdOpenModeRead || mode == kQdOpenModeUpdate;
  bool writes = mode == kQdOpenModeAppend || mode == kQdOpenModeWrite || mode == kQdOpenModeUpdate;
  QdSpawnedChild child;
  if (program.empty() || !QdSpawnWithPipes(argv, reads, writes, &child)) return kQdOsErrorNotOpened;
  QdProcessEntry entry = {
      static_cast<QdNameRef>(QdValueRetain(name)), mode, nullptr, nullptr, child.pid, 0, false};
  entry.serial = QdOpenEntryNewSerial();
  if (child.output_fd >= 0) entry.read_handle = QdFdFileHandleCreate(child.output_fd, true);
  if (child.input_fd >= 0) entry.write_handle = QdFdFileHandleCreate(child.input_fd, true);
  gProcesses.push_back(entry);
  return kQdOsErrorNone;
}

void QdProcessesCheck() {
  // Every ended child is collected, also those whose output is still unread: the entry keeps
  // its pipe until the script has read it, and no child is left a zombie.
  for (QdProcessEntry &entry : gProcesses) {
    if (entry.pid == 0) continue;
    int status = 0;
    pid_t ended = waitpid(entry.pid, &status, WNOHANG);
    if (ended == entry.pid)
      Collect(entry, status);
    else if (ended < 0)
      entry.pid = 0;
  }
}

uint16_t QdProcessesCleanUp() {
  QdProcessesCheck();
  for (size_t i = 0; i < gProcesses.size();) {
    QdProcessEntry &entry = gProcesses[i];
    if (entry.pid == 0 && entry.ahead.remaining() == 0 &&
        (entry.read_handle == nullptr || QdOsIsEof(entry.read_handle))) {
      CloseHandles(entry);
      QdValueRelease(entry.name);
      gProcesses.erase(gProcesses.begin() + long(i));
    } else {
      ++i;
    }
  }
  return uint16_t(gProcesses.size());
}

bool QdProcessFind(QdNameRef name, uint16_t *r_index) {
  QdProcessesCleanUp();
  for (size_t i = gProcesses.size(); i-- > 0;) {
    if (!gProcesses[i].signalled && SameName(gProcesses[i].name, name)) {
      *r_index = uint16_t(i);
      return true;
    }
  }
  return false;
}

void QdProcessClose(uint16_t index) {
  if (index >= gProcesses.size()) return;
  CloseHandles(gProcesses[index]);
  gProcesses[index].mode = kQdOpenModeNeither;
}

void QdProcessKill(int32_t pid, int32_t signal) {
  if (pid <= 0) return;
  for (QdProcessEntry &entry : gProcesses) {
    if (entry.pid != pid || entry.signalled) continue;
    kill(entry.pid, signal > 0 ? signal : SIGKILL);
    int status = 0;
    if (signal <= 0 || signal == SIGKILL) {
      if (waitpid(entry.pid, &status, 0) == entry.pid) Collect(entry, status);
    } else {
      // A signal the child may catch: it is collected once it ends.
      entry.signalled = true;
    }
    return;
  }
}

void QdProcessesKillAll() {
  for (QdProcessEntry &entry : gProcesses) {
    const bool talking = entry.read_handle != nullptr || entry.write_handle != nullptr;
    CloseHandles(entry);
    if (entry.pid == 0) continue;
    int status = 0;
    if (talking) {
      // A killed child ends at once; waiting for it leaves no zombie.
      kill(entry.pid, SIGKILL);
      while (waitpid(entry.pid, &status, 0) < 0 && errno == EINTR) {
      }
    } else {
      // Children that run on without pipes are left to run; one that has ended is collected.
      waitpid(entry.pid, &status, WNOHANG);
    }
  }
  // The table empties: the engine keeps no handle on what still runs.
  for (QdProcessEntry &entry : gProcesses) QdValueRelease(entry.name);
  gProcesses.clear();
}

uint32_t QdOpenEntryNewSerial() {
  static uint32_t sLast = 0;
  return ++sLast;
}

bool QdOpenFileFind(QdNameRef name, uint16_t *r_index) {
  for (size_t i = gOpenFiles.size(); i-- > 0;) {
    if (QdNameIsEqualTo(gOpenFiles[i].name, name, kQdStringOptionCompareExact)) {
      *r_index = uint16_t(i);
      return true;
    }
  }
  return false;
}

bool QdOpenFileAdd(QdNameRef name, int32_t mode, uint32_t encoding, QdFileHandle *read_handle,
                   QdFileHandle *write_handle) {
  if (gOpenFiles.size() >= UINT16_MAX) return false;
  QdOpenFileEntry entry = {static_cast<QdNameRef>(QdValueRetain(name)), mode, encoding, read_handle,
                           write_handle};
  entry.serial = QdOpenEntryNewSerial();
  QdFileHandle *handle = read_handle != nullptr ? read_handle : write_handle;
  struct stat info;
  if (handle != nullptr && handle->descriptor() >= 0 && fstat(handle->descriptor(), &info) == 0) {
    entry.device = uint64_t(info.st_dev);
    entry.inode = uint64_t(info.st_ino);
    for (QdOpenFileEntry &other : gOpenFiles) {
      if (other.inode == entry.inode && other.device == entry.device)
        other.shares_file = entry.shares_file = true;
    }
  }
  gOpenFiles.push_back(std::move(entry));
  return true;
}

bool QdOpenFileClose(QdNameRef name, bool *r_written) {
  uint16_t index = 0;
  if (!QdOpenFileFind(name, &index)) return false;
  QdOpenFileEntry &entry = gOpenFiles[index];
  // An update handle serves both places; it is closed once.
  bool written =
      QdOsCloseFile(entry.read_handle != nullptr ? entry.read_handle : entry.write_handle);
  if (entry.write_handle != nullptr && entry.write_handle != entry.read_handle &&
      entry.read_handle != nullptr)
    written = QdOsCloseFile(entry.write_handle) && written;
  if (r_written != nullptr) *r_written = written;
  QdValueRelease(entry.name);
  gOpenFiles.erase(gOpenFiles.begin() + index);
  return true;
}
