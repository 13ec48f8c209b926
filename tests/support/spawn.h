// Starting a program without a shell, for the tests and benchmarks that watch one run: its
// standard output and error go to the descriptor given (kept as they are for -1).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

inline pid_t QdTestSpawn(const std::vector<std::string> &arguments, int output) {
  const pid_t child = fork();
  if (child == 0) {
    if (output >= 0) {
      dup2(output, 1);
      dup2(output, 2);
    }
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
      argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}
