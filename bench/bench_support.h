// What the benchmarks share: the input sizes of the throughput benchmarks, and a timer for
// running a peer beside our code in the same iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>

// Each benchmark runs at every size given; with QD_BENCH_SMALLEST set in the environment (as the
// CI sets it) only at the smallest, so a run that only checks the benchmarks work stays quick.
inline benchmark::internal::Benchmark *QdBenchSizes(benchmark::internal::Benchmark *bench,
                                                    std::initializer_list<int64_t> sizes) {
  bool smallest = getenv("QD_BENCH_SMALLEST") != nullptr;
  for (int64_t size : sizes) {
    bench->Arg(size);
    if (smallest) break;
  }
  return bench;
}

// The seconds that running f takes.
template <typename F>
double Seconds(F &&f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds tclsh 8.6 takes for `body` run `n` times inside a procedure after `setup` (the loop
// counter is i, from 0), or a negative number when tclsh cannot be run.
inline double QdBenchTclSeconds(const char *setup, const char *body, int64_t n) {
  std::string script = "proc run {n} {\n" + std::string(setup) +
                       "\nset t [clock microseconds]\nfor {set i 0} {$i < $n} {incr i} {\n" + body +
                       "\n}\nreturn [expr {[clock microseconds] - $t}]\n}\nputs [run " +
                       std::to_string(n) + "]\n";
  std::string path = "/tmp/qd_bench_" + std::to_string(getpid()) + ".tcl";
  FILE *file = fopen(path.c_str(), "w");
  if (file == nullptr) return -1;
  fputs(script.c_str(), file);
  fclose(file);
  std::string command = "tclsh8.6 " + path + " 2>/dev/null";
  FILE *pipe = popen(command.c_str(), "r");
  double micros = -1;
  if (pipe != nullptr) {
    if (fscanf(pipe, "%lf", &micros) != 1) micros = -1;
    pclose(pipe);
  }
  remove(path.c_str());
  return micros < 0 ? -1 : micros / 1e6;
}
