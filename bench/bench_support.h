// What the benchmarks share: the input sizes of the throughput benchmarks, and a timer for
// running a peer beside our code in the same iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>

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
