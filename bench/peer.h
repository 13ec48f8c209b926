// What the benchmarks that race a peer share: running the same work as a Python or Tcl script
// through its interpreter and reading the seconds it reports, the counters that print the
// ratio, and the sizes a benchmark runs at.
#pragma once

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace qd_bench {

// The sizes a benchmark registers: the smallest alone, so that a plain run (the CI's) stays
// cheap, and the full size too when QD_BENCH_FULL is set in the environment.
inline void ApplySizes(benchmark::internal::Benchmark *bench, int64_t smallest, int64_t full) {
  bench->Arg(smallest);
  const char *wanted = getenv("QD_BENCH_FULL");
  if (wanted != nullptr && *wanted != '\0' && *wanted != '0') bench->Arg(full);
}

// The first of the interpreters that the shell can find, or empty.
inline std::string FindInterpreter(const std::vector<std::string> &names) {
  for (const std::string &name : names) {
    std::string probe = "command -v " + name + " >/dev/null 2>&1";
    if (system(probe.c_str()) == 0) return name;
  }
  return {};
}

inline const std::string &Python() {
  static const std::string name = FindInterpreter({"python3.11", "python3"});
  return name;
}

inline const std::string &Tcl() {
  static const std::string name = FindInterpreter({"tclsh8.6", "tclsh"});
  return name;
}

// Runs the script with the size as its one argument and returns the numbers it prints (the
// seconds of each phase it timed), cached per interpreter, script and size so that the peer
// runs once per benchmark size. Empty when the interpreter is missing or the script failed.
inline const std::vector<double> &PeerSeconds(const std::string &interpreter,
                                              const std::string &script, int64_t size) {
  static std::map<std::string, std::vector<double>> cache;
  std::string key = interpreter + '\0' + script + '\0' + std::to_string(size);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  std::vector<double> &seconds = cache[key];
  if (interpreter.empty()) return seconds;
  char path[] = "/tmp/qd_peer_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return seconds;
  FILE *file = fdopen(fd, "w");
  fputs(script.c_str(), file);
  fclose(file);
  std::string command = interpreter + " " + path + " " + std::to_string(size);
  FILE *output = popen(command.c_str(), "r");
  if (output != nullptr) {
    double value;
    while (fscanf(output, "%lf", &value) == 1) seconds.push_back(value);
    if (pclose(output) != 0) seconds.clear();
  }
  unlink(path);
  return seconds;
}

// Sets "<peer>_s" to the peer's seconds and "x_<peer>" to this library's mean seconds per
// iteration divided by them (below 1: this library is faster).
inline void ReportPeer(benchmark::State &state, const std::string &peer, double ours,
                       double theirs) {
  if (theirs <= 0) return;
  state.counters[peer + "_s"] = theirs;
  state.counters["x_" + peer] = ours / theirs;
}

// A peer script from its body, which sees the size as n and defines run, a function of no
// arguments that times the phases of one run of the work and returns their seconds (Python) or
// microseconds (Tcl); the script prints the best of three runs of each phase.
inline std::string PythonScript(const char *body) {
  return std::string("import sys, time\nn = int(sys.argv[1])\n") + body +
         "runs = [run() for _ in range(3)]\n"
         "print(*(min(r[k] for r in runs) for k in range(len(runs[0]))))\n";
}

inline std::string TclScript(const char *body) {
  return std::string("set n [lindex $argv 0]\n") + body +
         "set best [run]\n"
         "for {set r 1} {$r < 3} {incr r} {\n"
         "  set best [lmap a $best b [run] { expr {min($a, $b)} }]\n"
         "}\n"
         "puts [lmap t $best { expr {$t / 1e6} }]\n";
}

// Reports one phase of a peer script's output (by its position) when the script ran.
inline void ReportScriptPeer(benchmark::State &state, const std::string &peer,
                             const std::string &interpreter, const std::string &script,
                             size_t phase, double ours) {
  const std::vector<double> &seconds = PeerSeconds(interpreter, script, state.range(0));
  if (phase < seconds.size()) ReportPeer(state, peer, ours, seconds[phase]);
}

// Makes the C library merge the small blocks freed so far, which it otherwise leaves to the
// next large allocation: a request too large for its caches merges them first.
inline void SettleHeap() {
  void *block = malloc(size_t(64) << 10);
  benchmark::DoNotOptimize(block);
  free(block);
}

// Wall-clock seconds of one call, for the benchmarks that time their phases by hand.
template <typename Work>
double Seconds(Work &&work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace qd_bench
