// The shell: one command through "shellcommand -c", its output read on the engine's thread
// as it arrives, between waits of the engine's loop that end when the pipe has more or has
// hung up, so the engine keeps running its wait loop meanwhile without polling.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/process_spawn.h"
#include "platform/linux-system/process_table.h"
#include "platform/linux-system/system_host.h"
#include "platform/linux-system/system_paths.h"

namespace {

QdStringRef gShellCommand = nullptr;

const uint32_t kErrorShellStart = 539;
const uint32_t kErrorShellAbandoned = 538;

// Reads what the pipe holds now; true once its writer has gone (or it failed).
bool ReadAvailable(int fd, std::string &r_output) {
  char buffer[16384];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (n <= 0) return true;
    r_output.append(buffer, size_t(n));
  }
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
  QdSpawnedChild child;
  if (shell.empty() || !QdSpawnWithPipes({shell, "-c", text}, true, false, &child)) {
    AddError(kErrorShellStart, shell + " -c " + text);
    return false;
  }
  // The running command stands in the process table, so shutdown ends it too.
  gProcesses.push_back({static_cast<QdNameRef>(QdValueRetain(QdNAME("shell"))),
                        kQdOpenModeNeither, nullptr, nullptr, child.pid, 0, false});
  const pid_t pid = child.pid;
  fcntl(child.output_fd, F_SETFL, fcntl(child.output_fd, F_GETFL) | O_NONBLOCK);
  std::string output;
  bool abandoned = false;
  while (!ReadAvailable(child.output_fd, output) && !abandoned)
    abandoned = gSystemHost->waitForInput(child.output_fd, 0.25);
  // Ending the command ends what it started on its pipe too, in time.
  if (abandoned) kill(pid, SIGKILL);
  close(child.output_fd);
  // The command has closed its output; it ends about now.
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  for (QdProcessEntry &e : gProcesses)
    if (e.pid == pid && QdNameIsEqualToCaseless(e.name, QdNAME("shell"))) e.pid = 0;
  QdProcessesCleanUp();
  if (abandoned) {
    AddError(kErrorShellAbandoned, shell + " -c " + text);
    return false;
  }
  if (output.size() >= UINT32_MAX ||
      !QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(output.data()),
                             uint32_t(output.size()), r_output))
    return false;
  *r_exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}
