// posix_spawn with pipes. The engine's ends are close-on-exec, so no other child inherits them.
#include "platform/linux-system/process_spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "platform/linux-system/file_handle.h"

// Starts argv[0], searched for in PATH when it holds no slash, with its standard streams on new
// pipes or on /dev/null. The file actions set up descriptors 0 to 2 in the child; afterwards the
// engine closes the child's ends and passes its own through r_child to the caller, who then owns
// them.
extern char **environ;

bool QdSpawnWithPipes(const std::vector<std::string> &argv, bool keep_output, bool keep_input,
                      QdSpawnedChild *r_child) {
  // The child sees every byte scripts wrote.
  QdOsFlushWrittenFiles();
  // -1 marks an end that was not opened, which the closing code below skips.
  int output[2] = {-1, -1}, input[2] = {-1, -1};
  if ((keep_output && pipe2(output, O_CLOEXEC) != 0) ||
      (keep_input && pipe2(input, O_CLOEXEC) != 0)) {
    for (int fd : {output[0], output[1], input[0], input[1]})
      if (fd >= 0) close(fd);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies dup2 makes lack close-on-exec, so they outlive the exec while the pipe's own
  // descriptors close.
  if (keep_input)
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (keep_output) {
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  std::vector<char *> args;
  for (const std::string &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the engine held output[1] open, reading output[0] would never reach end of file.
  if (output[1] >= 0) close(output[1]);
  if (input[0] >= 0) close(input[0]);
  if (failed != 0) {
    if (output[0] >= 0) close(output[0]);
    if (input[1] >= 0) close(input[1]);
    return false;
  }
  r_child->pid = pid;
  r_child->output_fd = output[0];
  r_child->input_fd = input[1];
  return true;
}
