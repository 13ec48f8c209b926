// Starting a program without a shell, for the tests and benchmarks that watch one run: its
// standard input, output and error come from and go to the descriptors given (each kept as it
// is for -1).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

inline pid_t QdTestSpawnWith(const std::vector<std::string> &arguments, int input, int output,
                             int error) {
  const pid_t child = fork();
  if (child == 0) {
    if (input >= 0) dup2(input, 0);
    if (output >= 0) dup2(output, 1);
    if (error >= 0) dup2(error, 2);
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
      argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

// Output and error both go to `output`.
inline pid_t QdTestSpawn(const std::vector<std::string> &arguments, int output) {
  return QdTestSpawnWith(arguments, -1, output, output);
}
