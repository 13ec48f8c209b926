// What the benchmarks share: the sizes each runs at, wall-clock and CPU timers for timing work by
// hand, the engine's loop services for the benchmarks that send messages, and running the same
// work in a peer interpreter (Python, Tcl or Lua) in the same run, to report its seconds and the
// ratio of ours to them.
#pragma once

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/app/app.h"

namespace qd_bench {

// With QD_BENCH_SMALLEST set in the environment (as the CI sets it) every benchmark runs only at
// its smallest size, so a run that only checks the benchmarks work stays quick.
inline bool SmallestOnly() {
  return getenv("QD_BENCH_SMALLEST") != nullptr;
}

// Each benchmark runs at every size given, or only at the first, the smallest.
inline benchmark::internal::Benchmark *Sizes(benchmark::internal::Benchmark *bench,
                                             std::initializer_list<int64_t> sizes) {
  for (int64_t size : sizes) {
    bench->Arg(size);
    if (SmallestOnly()) break;
  }
  return bench;
}

// The size argument of a benchmark whose other arguments vary too.
inline int64_t Size(int64_t smallest, int64_t full) {
  return SmallestOnly() ? smallest : full;
}

// An object of the engine's to send messages to and to own sockets.
class Target : public QdObject {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
};

// Starts the foundation and the engine's loop services once for the whole program, on the
// screen the first caller makes (the plain one without `make_screen`), and ends them at exit.
inline void StartEngineLoop(QdScreen *(*make_screen)() = nullptr) {
  struct EngineRun {
    explicit EngineRun(QdScreen *(*make_screen)()) {
      QdInitialize();
      QdPredefinedNamesCreate();
      QdDeletedObjectPoolsInitialize();
      QdEngineGlobalsCreate();
      QdEventQueueInitialize();
      gScreen = make_screen != nullptr ? make_screen() : new QdScreen;
    }
    ~EngineRun() {
      delete gScreen;
      gScreen = nullptr;
      QdEngineGlobalsDestroy();
      QdDeletedObjectPoolsFinalize();
      QdPredefinedNamesRelease();
      QdFinalize();
    }
  };
  static EngineRun run(make_screen);
}

// Wall-clock seconds of one call, for the benchmarks that time their phases by hand.
template <typename Work>
double Seconds(Work &&work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU seconds the process spends in one call, counted as Lua's os.clock counts them, so a
// benchmark compares like with like against a peer that times itself on the CPU clock.
template <typename Work>
double CpuSeconds(Work &&work) {
  timespec start, end;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
  work();
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
  return double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
}

// The peers print the best of three runs; our side is timed in as many rounds, best kept.
constexpr int kPeerRounds = 3;

// Keeps the shorter of the best time so far (0 before the first round) and a round's.
inline void KeepBest(double *x_best, double seconds) {
  if (*x_best == 0 || seconds < *x_best) *x_best = seconds;
}

// Makes the C library merge the small blocks freed so far, which it otherwise leaves to the
// next large allocation: a request too large for its caches merges them first.
inline void SettleHeap() {
  void *block = malloc(size_t(64) << 10);
  benchmark::DoNotOptimize(block);
  free(block);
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

inline const std::string &Lua() {
  static const std::string name = FindInterpreter({"lua5.4"});
  return name;
}

// A new file in /tmp holding the bytes; its path, or empty when it cannot be written.
inline std::string TempFile(const std::string &bytes) {
  char path[] = "/tmp/qd_peer_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return {};
  FILE *file = fdopen(fd, "wb");
  bool written = file != nullptr && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file == nullptr || fclose(file) != 0 || !written) {
    unlink(path);
    return {};
  }
  return path;
}

// Runs the script through the interpreter with the argument after it and returns the numbers it
// prints (the seconds of each phase it timed), cached per interpreter, script and argument so
// that the peer runs once per benchmark size. Empty when the interpreter is missing or the
// script failed.
inline const std::vector<double> &PeerSeconds(const std::string &interpreter,
                                              const std::string &script,
                                              const std::string &argument) {
  static std::map<std::string, std::vector<double>> cache;
  std::string key = interpreter + '\0' + script + '\0' + argument;
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  std::vector<double> &seconds = cache[key];
  if (interpreter.empty()) return seconds;
  std::string path = TempFile(script);
  if (path.empty()) return seconds;
  std::string command = interpreter + " " + path + " " + argument + " 2>/dev/null";
  FILE *output = popen(command.c_str(), "r");
  if (output != nullptr) {
    double value;
    while (fscanf(output, "%lf", &value) == 1) seconds.push_back(value);
    if (pclose(output) != 0) seconds.clear();
  }
  unlink(path.c_str());
  return seconds;
}

inline const std::vector<double> &PeerSeconds(const std::string &interpreter,
                                              const std::string &script, int64_t size) {
  return PeerSeconds(interpreter, script, std::to_string(size));
}

// A peer script from its body, which sees the size as n and defines run, a function of no
// arguments that times the phases of one run of the work and returns their seconds (Python) or
// microseconds (Tcl), or times its one phase in seconds (Lua); the script prints the best of
// three runs of each phase, in seconds.
inline std::string PythonScript(const std::string &body) {
  return "import sys, time\nn = int(sys.argv[1])\n" + body +
         "runs = [run() for _ in range(3)]\n"
         "print(*(min(r[k] for r in runs) for k in range(len(runs[0]))))\n";
}

inline std::string TclScript(const std::string &body) {
  return "set n [lindex $argv 0]\n" + body +
         "set best [run]\n"
         "for {set r 1} {$r < 3} {incr r} {\n"
         "  set best [lmap a $best b [run] { expr {min($a, $b)} }]\n"
         "}\n"
         "puts [lmap t $best { expr {$t / 1e6} }]\n";
}

inline std::string LuaScript(const std::string &body) {
  return "local n = tonumber(arg[1])\n" + body +
         "local best\n"
         "for r = 1, 3 do\n"
         "  local t = run()\n"
         "  if best == nil or t < best then best = t end\n"
         "end\n"
         "print(best)\n";
}

// Seconds Tcl takes for `body` run `n` times inside a procedure after `setup` (the loop counter
// is i, from 0), or a negative number when Tcl cannot be run.
inline double TclLoopSeconds(const std::string &setup, const std::string &body, int64_t n) {
  std::string script = "proc run {n} {\n" + setup +
                       "\nset t [clock microseconds]\nfor {set i 0} {$i < $n} {incr i} {\n" + body +
                       "\n}\nreturn [expr {[clock microseconds] - $t}]\n}\n" +
                       "puts [expr {[run [lindex $argv 0]] / 1e6}]\n";
  const std::vector<double> &seconds = PeerSeconds(Tcl(), script, n);
  return seconds.empty() ? -1 : seconds[0];
}

// Seconds Tcl takes for one run of `work` after `setup` (procedures the work calls, say), with
// `input` in $text (its bytes read as ISO-8859-1), or a negative number when Tcl cannot be run.
// Start-up and reading the input are not counted. The answer is kept per key, so each benchmark
// size runs Tcl once.
inline double TclTextSeconds(const std::string &key, const std::string &input,
                             const std::string &setup, const std::string &work) {
  static std::map<std::string, double> cache;
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  double &seconds = cache[key];
  seconds = -1;
  std::string path = TempFile(input);
  if (path.empty()) return seconds;
  std::string script =
      "set f [open [lindex $argv 0] r]\nfconfigure $f -translation binary -encoding iso8859-1\n"
      "set text [read $f]\nclose $f\n" +
      setup + "\nputs [expr {[lindex [time {" + work + "} 1] 0] / 1e6}]\n";
  const std::vector<double> &printed = PeerSeconds(Tcl(), script, path);
  if (!printed.empty()) seconds = printed[0];
  unlink(path.c_str());
  return seconds;
}

inline double TclTextSeconds(const std::string &key, const std::string &input,
                             const std::string &work) {
  return TclTextSeconds(key, input, "", work);
}

// Sets "<peer>_s" to the peer's seconds and "x_<peer>" to our mean seconds per iteration divided
// by them (below 1: ours is faster); nothing when the peer did not run.
inline void ReportPeer(benchmark::State &state, const std::string &peer, double ours,
                       double theirs) {
  if (theirs <= 0) return;
  state.counters[peer + "_s"] = theirs;
  state.counters["x_" + peer] = ours / theirs;
}

// The value below which the fraction of the values lies (by nearest rank); 0 for none.
inline double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// Sets "p50_us", "p99_us", their "peer_" twins and "ratio_p50"/"ratio_p99" from latencies in
// seconds, and prints them on one line after `what`, naming the peer.
inline void ReportLatencies(benchmark::State &state, const std::string &what,
                            const std::string &peer_name, const std::vector<double> &ours,
                            const std::vector<double> &peer) {
  const double p50 = Percentile(ours, 0.5), p99 = Percentile(ours, 0.99);
  const double peer50 = Percentile(peer, 0.5), peer99 = Percentile(peer, 0.99);
  state.counters["p50_us"] = p50 * 1e6;
  state.counters["p99_us"] = p99 * 1e6;
  state.counters["peer_p50_us"] = peer50 * 1e6;
  state.counters["peer_p99_us"] = peer99 * 1e6;
  state.counters["ratio_p50"] = p50 / peer50;
  state.counters["ratio_p99"] = p99 / peer99;
  printf("%s: p50 %.1f us, p99 %.1f us; %s p50 %.1f us, p99 %.1f us; ratio p50 %.2f, p99 %.2f\n",
         what.c_str(), p50 * 1e6, p99 * 1e6, peer_name.c_str(), peer50 * 1e6, peer99 * 1e6,
         p50 / peer50, p99 / peer99);
}

// Reports one phase of a peer script's output (by its position) when the script ran.
inline void ReportScriptPeer(benchmark::State &state, const std::string &peer,
                             const std::string &interpreter, const std::string &script,
                             size_t phase, double ours) {
  const std::vector<double> &seconds = PeerSeconds(interpreter, script, state.range(0));
  if (phase < seconds.size()) ReportPeer(state, peer, ours, seconds[phase]);
}

}  // namespace qd_bench
