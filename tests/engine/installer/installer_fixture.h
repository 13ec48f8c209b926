// Helpers of the installer tests: a temporary folder removed with everything in it, whole-file
// reads and writes, native strings, and running a program with its output captured.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"

class TemporaryFolder {
 public:
  TemporaryFolder() {
    char pattern[] = "/tmp/qd-installer-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TemporaryFolder() {
    nftw(
        path_.c_str(),
        [](const char *path, const struct stat *, int, struct FTW *) { return remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline bool ReadWholeFile(const std::string &path, std::vector<uint8_t> *r_bytes) {
  FILE *file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  r_bytes->clear();
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
    r_bytes->insert(r_bytes->end(), buffer, buffer + n);
  fclose(file);
  return true;
}

inline void WriteWholeFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  if (!bytes.empty()) {
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  }
  fclose(file);
}

inline std::vector<uint8_t> Bytes(const std::string &text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A native string that releases itself.
inline QdAutoRef<QdStringRef> Native(const char *text) {
  QdAutoRef<QdStringRef> string;
  EXPECT_TRUE(QdStringCreateWithCString(text, &string));
  return string;
}

// A string's text as UTF-8.
inline std::string Text(QdStringRef string) {
  char *text = nullptr;
  EXPECT_TRUE(QdStringConvertToUTF8String(string, &text));
  std::string result = text != nullptr ? text : "";
  QdMemoryDeallocate(text);
  return result;
}

// Deterministic bytes: text-like when `text`, else noise.
inline std::vector<uint8_t> SampleBytes(size_t count, uint32_t seed, bool text) {
  std::vector<uint8_t> bytes(count);
  uint32_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    bytes[i] = text ? static_cast<uint8_t>("the quick brown fox jumps\n"[(state >> 24) % 26])
                    : static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

// A binary patch: its big-endian header, then the control triples, the diff and extra blocks.
inline void PutBE32(std::vector<uint8_t> *out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

// Built from its triples, diff and extra blocks; `control_bytes` overrides C when not 0.
inline std::vector<uint8_t> MakePatch(const std::vector<int32_t> &control,
                                      const std::vector<uint8_t> &diff,
                                      const std::vector<uint8_t> &extra, uint32_t new_size,
                                      uint32_t control_bytes = 0) {
  std::vector<uint8_t> patch;
  PutBE32(&patch, control_bytes != 0 ? control_bytes : static_cast<uint32_t>(control.size() * 4));
  PutBE32(&patch, static_cast<uint32_t>(diff.size()));
  PutBE32(&patch, static_cast<uint32_t>(extra.size()));
  PutBE32(&patch, new_size);
  for (int32_t word : control) PutBE32(&patch, static_cast<uint32_t>(word));
  patch.insert(patch.end(), diff.begin(), diff.end());
  patch.insert(patch.end(), extra.begin(), extra.end());
  return patch;
}

struct RunResult {
  int exit_code = -1;
  std::string output;  // standard output and standard error together
};

// Runs the program without a shell, with nothing on its standard input, and collects what it
// prints.
inline RunResult RunProgram(const std::vector<std::string> &arguments,
                            const std::string &directory = "") {
  RunResult result;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return result;
  pid_t child = fork();
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, 0);
    dup2(pipe_fds[1], 1);
    dup2(pipe_fds[1], 2);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
      argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
