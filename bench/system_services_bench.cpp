// The system services against the plain system calls beside them, in the same run: reading a
// mapped file in 64 KB reads against a read(2) loop, writing a memory handle in 1 KB chunks
// against std::string appends, the shell against posix_spawn + waitpid, and a detailed
// folder listing against readdir + fstatat.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/foundation.h"
#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/process_table.h"
#include "platform/linux-system/system_layer.h"
#include "platform/linux-system/system_paths.h"

// Measures library calls in a loop and sets their mean time against one run of the plain system or
// standard library equivalent, made after the loop. The files and folders it reads stay in /tmp
// under names that carry their size, so a later run finds them ready. Preparing them is kept out
// of the measured sections. The library has to be started before any string is made, which is why
// each benchmark begins with that call.
extern char **environ;

namespace {

void StartFoundation() {
  // The system layer is started only if the foundation came up, and the static keeps the result,
  // so later calls do no more than check it.
  static const bool started = QdInitialize() && QdOsInitialize();
  if (!started) abort();
}

// The returned reference owns the string, so callers pass get() to the library and release nothing
// themselves.
QdAutoRef<QdStringRef> Text(const std::string &text) {
  QdAutoRef<QdStringRef> string;
  QdStringCreateWithCString(text.c_str(), &string);
  return string;
}

// A file of the size in /tmp, made once per size.
std::string BigFile(int64_t size) {
  std::string path = "/tmp/qd_bench_mapped_" + std::to_string(size);
  struct stat info;
  // A file is reused only when its size is exact; one cut short by an interrupted run is truncated
  // and written again.
  if (stat(path.c_str(), &info) == 0 && info.st_size == size) return path;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> block(1 << 20, 'q');
  // Whole 1 MB blocks are written until the last, which is cut to what is left: a 16 MB file takes
  // 16 writes.
  for (int64_t left = size; left > 0; left -= int64_t(block.size()))
    if (write(fd, block.data(), size_t(std::min<int64_t>(left, int64_t(block.size())))) < 0) break;
  close(fd);
  return path;
}

void BM_MappedRead(benchmark::State &state) {
  StartFoundation();
  std::string path = BigFile(state.range(0));
  QdAutoRef<QdStringRef> name = Text(path);
  // Both readers use this buffer, so they ask for the same 64 KB at a time.
  std::vector<char> buffer(64 << 10);
  double ours = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      QdFileHandle *handle = QdOsOpenFileEx(name.get(), kQdOsOpenRead, true, true, 0);
      uint64_t read = 0, total = 0;
      while (QdOsRead(buffer.data(), buffer.size(), &read, handle) == kQdOsStatusNormal)
        total += read;
      // The loop ends at the first status that is not normal, and that last call may still have
      // delivered a short block, so its count is added here. Using the total keeps the reads from
      // being optimised away.
      benchmark::DoNotOptimize(total += read);
      QdOsCloseFile(handle);
    });
  }
  // Runs after the library has read the file, so the pages are usually in the system's cache
  // already.
  double theirs = qd_bench::Seconds([&] {
    int fd = open(path.c_str(), O_RDONLY);
    uint64_t total = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) total += uint64_t(n);
    benchmark::DoNotOptimize(total);
    close(fd);
  });
  qd_bench::ReportPeer(state, "read2", ours / double(state.iterations()), theirs);
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MappedRead)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {16 << 20, 1 << 30});
})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemoryHandleWrite(benchmark::State &state) {
  StartFoundation();
  std::string chunk(1024, 'm');
  // 1 MB makes 1024 writes and 100 MB makes 102400.
  int64_t chunks = state.range(0) / 1024;
  double ours = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      QdFileHandle *handle = QdMemoryFileHandleCreate();
      for (int64_t i = 0; i < chunks; ++i) QdOsWrite(chunk.data(), 1, chunk.size(), handle);
      benchmark::DoNotOptimize(QdOsGetFileSize(handle));
      // Closing is inside the measured section, just as the peer's string is destroyed inside its
      // own.
      QdOsCloseFile(handle);
    });
  }
  double theirs = qd_bench::Seconds([&] {
    std::string text;
    for (int64_t i = 0; i < chunks; ++i) text.append(chunk);
    benchmark::DoNotOptimize(text.size());
  });
  qd_bench::ReportPeer(state, "string", ours / double(state.iterations()), theirs);
}
BENCHMARK(BM_MemoryHandleWrite)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {1 << 20, 100 << 20});
})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Shell(benchmark::State &state) {
  StartFoundation();
  // A command that does nothing and prints nothing, so the time is that of starting the shell and
  // waiting for it.
  QdAutoRef<QdStringRef> command = Text("true");
  double ours = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      for (int64_t i = 0; i < state.range(0); ++i) {
        // Declared inside the loop so that each run begins with an empty reference and releases
        // its output before the next.
        QdAutoRef<QdDataRef> output;
        int32_t exit_code = 0;
        QdShellRun(command.get(), &output, &exit_code);
      }
    });
  }
  double theirs = qd_bench::Seconds([&] {
    for (int64_t i = 0; i < state.range(0); ++i) {
      pid_t pid;
      // The same shell command as above; the null pointer ends the argument list.
      char *argv[] = {const_cast<char *>("/bin/sh"), const_cast<char *>("-c"),
                      const_cast<char *>("true"), nullptr};
      // The child gets this process's environment. Waiting for it at once keeps the runs one after
      // another and leaves no zombie processes.
      if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) == 0)
        waitpid(pid, nullptr, 0);
    }
  });
  qd_bench::ReportPeer(state, "spawn", ours / double(state.iterations()), theirs);
}
BENCHMARK(BM_Shell)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {5, 100});
})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DetailedListing(benchmark::State &state) {
  StartFoundation();
  std::string folder = "/tmp/qd_bench_listing_" + std::to_string(state.range(0));
  // mkdir succeeds only when the folder is new, so the files are made once. A folder that exists
  // is used as it stands; delete it to have it filled again.
  if (mkdir(folder.c_str(), 0755) == 0)
    for (int64_t i = 0; i < state.range(0); ++i)
      close(open((folder + "/file " + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644));
  QdAutoRef<QdStringRef> name = Text(folder);
  double ours = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      QdAutoRef<QdListRef> list;
      QdOsListFolderEntries(name.get(), true, true, &list);
    });
  }
  double theirs = qd_bench::Seconds([&] {
    DIR *dir = opendir(folder.c_str());
    std::string lines;
    while (dirent *entry = readdir(dir)) {
      struct stat info;
      // The name is looked up relative to the open folder, so no full path is built. With flags 0
      // a symbolic link is followed, and an entry that cannot be examined is left out.
      if (fstatat(dirfd(dir), entry->d_name, &info, 0) == 0)
        lines += std::string(entry->d_name) + "," + std::to_string(info.st_size) + "\n";
    }
    closedir(dir);
    benchmark::DoNotOptimize(lines.size());
  });
  qd_bench::ReportPeer(state, "readdir", ours / double(state.iterations()), theirs);
}
BENCHMARK(BM_DetailedListing)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {100, 10000});
})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
