// The shell: one command through "shellcommand -c", its output collected by a reader thread
// that blocks on the pipe and wakes the engine's wait when the pipe ends, so the engine keeps
// running its wait loop meanwhile without polling.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/process_spawn.h"
#include "platform/linux-system/process_table.h"
#include "platform/linux-system/system_host.h"
#include "platform/linux-system/system_paths.h"

namespace {

QdStringRef gShellCommand = nullptr;

const uint32_t kErrorShellStart = 539;
const uint32_t kErrorShellAbandoned = 538;

// Reads the pipe to its end into the collector; the collector is touched by no one else
// until the thread has been joined.
void ReadAll(int fd, QdFileHandle *collector, std::atomic<bool> *finished) {
  uint8_t buffer[16384];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || collector->write(buffer, uint64_t(n)) != kQdOsStatusNormal) break;
  }
  finished->store(true);
  gSystemHost->wake();
}

void AddError(uint32_t code, const std::string &command_line) {
  QdStringRef hint = QdOsStringFromNative(command_line);
  gSystemHost->addExecError(code, hint);
  if (hint != nullptr) QdValueRelease(hint);
}

}  // namespace

QdStringRef QdShellGetCommand() {
  return gShellCommand != nullptr ? gShellCommand : QdSTR("/bin/sh");
}

void QdShellSetCommand(QdStringRef command) {
  if (command != nullptr) QdValueRetain(command);
  if (gShellCommand != nullptr) QdValueRelease(gShellCommand);
  gShellCommand = command;
}

bool QdShellRun(QdStringRef command, QdDataRef *r_output, int32_t *r_exit_code) {
  QdProcessesCleanUp();
  std::string shell = QdOsNativePathOf(QdShellGetCommand());
  std::string text = QdOsNativePathOf(command);
  std::string command_line = shell + " -c " + text;
  QdSpawnedChild child;
  if (shell.empty() || !QdSpawnWithPipes({shell, "-c", text}, true, false, &child)) {
    AddError(kErrorShellStart, command_line);
    return false;
  }
  // The running command stands in the process table, so shutdown ends it too.
  QdFileHandle *collector = QdMemoryFileHandleCreate();
  gProcesses.push_back({static_cast<QdNameRef>(QdValueRetain(QdNAME("shell"))),
                        kQdOpenModeNeither, nullptr, nullptr, child.pid, 0, false});
  std::atomic<bool> finished{false};
  std::thread reader(ReadAll, child.output_fd, collector, &finished);
  pid_t pid = child.pid;
  auto entry = [pid]() -> QdProcessEntry * {
    for (QdProcessEntry &e : gProcesses)
      if (e.pid == pid && QdNameIsEqualToCaseless(e.name, QdNAME("shell"))) return &e;
    return nullptr;
  };

  bool abandoned = false;
  while (!finished.load() && !abandoned) abandoned = gSystemHost->wait(0.25);
  if (abandoned) {
    // Ending the command (and whatever holds its pipe) ends the reader's read.
    kill(pid, SIGKILL);
    reader.join();
  } else {
    reader.join();
  }
  close(child.output_fd);
  // The command has closed its output; it ends about now.
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (QdProcessEntry *e = entry()) {
    e->pid = 0;
  }
  QdProcessesCleanUp();
  if (abandoned) {
    QdOsCloseFile(collector);
    AddError(kErrorShellAbandoned, command_line);
    return false;
  }
  void *bytes = nullptr;
  uint32_t length = 0;
  QdDataRef output = nullptr;
  if (!QdOsTakeFileBufferLimited(collector, &bytes, &length)) return false;
  if (!QdDataCreateWithBytesAndRelease(static_cast<uint8_t *>(bytes), length, &output)) {
    QdMemoryDeallocate(bytes);
    return false;
  }
  *r_output = output;
  *r_exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}
