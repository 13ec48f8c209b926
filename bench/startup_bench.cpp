// Start-up to exit of an installer made by the packaging tool whose stack quits in its startUp
// handler: run headless with "-u", and with a display on a private Xvfb. Each iteration starts
// the installer `n` times and, in turn with it, tclsh 8.6 and Python 3 running an empty script,
// so the peers share the machine's load (Python without its site packages, which vary between
// machines); "x_tclsh" and "x_python" are our time over theirs.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/spawn.h"
#include "tests/support/xvfb.h"

namespace {

// Seconds from the start of the program to its exit; negative when it fails.
double SecondsToExit(const std::vector<std::string> &arguments) {
  const int nothing = open("/dev/null", O_WRONLY);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = QdTestSpawn(arguments, nothing);
  int status = 0;
  const bool ran = child > 0 && waitpid(child, &status, 0) > 0;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (nothing >= 0) close(nothing);
  return ran && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// The program's path, found along PATH as the shell finds it; empty when there is none.
std::string PathOf(const std::string &name) {
  const char *path = getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (!name.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// The interpreter's own executable (not a launcher script in front of it, whose start would be
// timed too), as Python reports it.
std::string PythonExecutable() {
  const std::string &python = qd_bench::Python();
  if (python.empty()) return {};
  FILE *pipe = popen((python + " -c 'import sys; print(sys.executable)'").c_str(), "r");
  if (pipe == nullptr) return {};
  char line[4096] = {0};
  const bool read = fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  std::string path = read ? line : "";
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

// The installer packed once, in a folder of its own, with a one-file product.
const std::string &Installer() {
  static const std::string path = [] {
    char pattern[] = "/tmp/qd-startup-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    mkdir((folder + "/product").c_str(), 0755);
    FILE *file = fopen((folder + "/product/a.txt").c_str(), "w");
    FILE *stack = fopen((folder + "/stack.txt").c_str(), "w");
    if (file == nullptr || stack == nullptr) abort();
    fputs("a\n", file);
    fclose(file);
    fputs("script \"Main\"\non startUp\n  quit\nend startUp\n", stack);
    fclose(stack);
    const std::string installer = folder + "/setup";
    if (SecondsToExit({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM, "--payload-folder",
                       folder + "/product", "--output", installer, "--stack",
                       folder + "/stack.txt"}) < 0)
      abort();
    return installer;
  }();
  return path;
}

void RunStarts(benchmark::State &state, const std::vector<std::string> &ours_arguments) {
  const std::string &installer = Installer();
  std::vector<std::string> arguments = {installer};
  arguments.insert(arguments.end(), ours_arguments.begin(), ours_arguments.end());
  char pattern[] = "/tmp/qd-startup-peer-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::string tcl_script = folder + "/exit.tcl";
  FILE *script = fopen(tcl_script.c_str(), "w");
  if (script == nullptr) abort();
  fputs("exit 0\n", script);
  fclose(script);
  const std::string tcl = PathOf(qd_bench::Tcl());
  const std::string python = PythonExecutable();
  const int64_t n = state.range(0);
  double ours = 0, tcl_seconds = 0, python_seconds = 0;
  for (auto _ : state) {
    double iteration = 0;
    for (int64_t i = 0; i < n; ++i) {
      const double seconds = SecondsToExit(arguments);
      if (seconds < 0) {
        state.SkipWithError("the installer did not start and quit");
        return;
      }
      iteration += seconds;
      if (!tcl.empty()) tcl_seconds += SecondsToExit({tcl, tcl_script});
      // Without the site hooks, whose packages differ from machine to machine.
      if (!python.empty()) python_seconds += SecondsToExit({python, "-S", "-c", "pass"});
    }
    ours += iteration;
    state.SetIterationTime(iteration);
  }
  const double starts = double(state.iterations() * n);
  state.counters["start_s"] = ours / starts;
  qd_bench::ReportPeer(state, "tclsh", ours / starts, tcl_seconds / starts);
  qd_bench::ReportPeer(state, "python", ours / starts, python_seconds / starts);
}

void BM_StartUpHeadless(benchmark::State &state) {
  RunStarts(state, {"-u"});
}

void BM_StartUpWithDisplay(benchmark::State &state) {
  if (!QdTestXvfb::Start()) {
    state.SkipWithError("no X server could start");
    return;
  }
  RunStarts(state, {});
}

void Apply(benchmark::internal::Benchmark *bench) {
  qd_bench::Sizes(bench, {1, 20})->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_StartUpHeadless)->Apply(Apply);
BENCHMARK(BM_StartUpWithDisplay)->Apply(Apply);

}  // namespace
