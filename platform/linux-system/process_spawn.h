// One child started with posix_spawn from an argument array, with pipes to its input and
// output (its standard error joins the output) or /dev/null where the engine keeps none.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct QdSpawnedChild {
  pid_t pid = 0;
  int output_fd = -1;  // the engine's read end of the child's output
  int input_fd = -1;   // the engine's write end of the child's input
};

bool QdSpawnWithPipes(const std::vector<std::string> &argv, bool keep_output, bool keep_input,
                      QdSpawnedChild *r_child);
