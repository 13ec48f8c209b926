// Input sizes of the throughput benchmarks. Each benchmark runs at every size given; with
// QD_BENCH_SMALLEST set in the environment (as the CI sets it) only at the smallest, so a run
// that only checks the benchmarks still work stays quick.
#pragma once

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <initializer_list>

inline benchmark::internal::Benchmark *QdBenchSizes(benchmark::internal::Benchmark *bench,
                                                    std::initializer_list<int64_t> sizes) {
  bool smallest = getenv("QD_BENCH_SMALLEST") != nullptr;
  for (int64_t size : sizes) {
    bench->Arg(size);
    if (smallest) break;
  }
  return bench;
}
