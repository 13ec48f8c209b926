// Throughput of the base64 and gzip filters over 100 MB; the gzip filters run beside plain
// zlib (compress2 and uncompress of the same bytes) in the same run, and "ratio" is our time
// over zlib's.
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/foundation.h"

namespace {

constexpr size_t kSize = size_t{100} << 20;

void EnsureFoundation() {
  static bool started = QdInitialize();
  if (!started) abort();
}

// Text-like input: words from a small vocabulary, so compression has something to find.
const std::vector<uint8_t> &Input() {
  static const std::vector<uint8_t> input = [] {
    static const char *const kWords[] = {"stack ",  "card ",    "button ", "field ", "the ",
                                         "script ", "mouseUp ", "put ",    "into ",  "of ",
                                         "line ",   "end\n",    "if ",     "then ",  "repeat "};
    std::vector<uint8_t> bytes;
    bytes.reserve(kSize);
    std::mt19937 random(5);
    while (bytes.size() < kSize) {
      const char *word = kWords[random() % std::size(kWords)];
      bytes.insert(bytes.end(), word, word + strlen(word));
      if (random() % 8 == 0) bytes.push_back(static_cast<uint8_t>(random()));
    }
    bytes.resize(kSize);
    return bytes;
  }();
  return input;
}

QdDataRef InputData() {
  EnsureFoundation();
  static QdDataRef data = [] {
    QdDataRef made;
    if (!QdDataCreateWithBytes(Input().data(), static_cast<uint32_t>(kSize), &made)) abort();
    return made;
  }();
  return data;
}

template <typename F>
double Seconds(F &&f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SetRates(benchmark::State &state, double ours, double theirs) {
  double megabytes = static_cast<double>(kSize) * state.iterations() / (1 << 20);
  state.counters["ours_MBps"] = megabytes / ours;
  if (theirs > 0) {
    state.counters["zlib_MBps"] = megabytes / theirs;
    state.counters["ratio"] = ours / theirs;
  }
}

void BM_Base64Encode(benchmark::State &state) {
  QdDataRef data = InputData();
  double total = 0;
  for (auto _ : state) {
    QdStringRef text = nullptr;
    double t = Seconds([&] {
      if (!QdFilterEncodeBase64(data, &text)) abort();
    });
    QdValueRelease(text);
    state.SetIterationTime(t);
    total += t;
  }
  SetRates(state, total, 0);
}

void BM_Base64Decode(benchmark::State &state) {
  QdDataRef data = InputData();
  QdStringRef text;
  if (!QdFilterEncodeBase64(data, &text)) abort();
  double total = 0;
  for (auto _ : state) {
    QdDataRef decoded = nullptr;
    double t = Seconds([&] {
      if (!QdFilterDecodeBase64(text, &decoded)) abort();
    });
    QdValueRelease(decoded);
    state.SetIterationTime(t);
    total += t;
  }
  QdValueRelease(text);
  SetRates(state, total, 0);  // rate in bytes of decoded data
}

void BM_GzipCompress(benchmark::State &state) {
  QdDataRef data = InputData();
  std::vector<uint8_t> zlib_out(compressBound(kSize));
  double ours = 0, theirs = 0;
  size_t our_size = 0, zlib_size = 0;
  for (auto _ : state) {
    QdDataRef member = nullptr;
    double t = Seconds([&] {
      if (!QdFilterCompress(data, &member)) abort();
    });
    our_size = QdDataGetLength(member);
    QdValueRelease(member);
    state.SetIterationTime(t);
    ours += t;
    theirs += Seconds([&] {
      uLongf size = zlib_out.size();
      if (compress2(zlib_out.data(), &size, Input().data(), kSize, Z_DEFAULT_COMPRESSION) != Z_OK)
        abort();
      zlib_size = size;
    });
  }
  SetRates(state, ours, theirs);
  state.counters["ours_bytes"] = static_cast<double>(our_size);
  state.counters["zlib_bytes"] = static_cast<double>(zlib_size);
}

void BM_GzipDecompress(benchmark::State &state) {
  QdDataRef data = InputData();
  QdDataRef member;
  if (!QdFilterCompress(data, &member)) abort();
  std::vector<uint8_t> zlib_in(compressBound(kSize));
  uLongf zlib_in_size = zlib_in.size();
  if (compress2(zlib_in.data(), &zlib_in_size, Input().data(), kSize, Z_DEFAULT_COMPRESSION) !=
      Z_OK)
    abort();
  std::vector<uint8_t> zlib_out(kSize);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    QdDataRef plain = nullptr;
    double t = Seconds([&] {
      if (!QdFilterDecompress(member, &plain)) abort();
    });
    QdValueRelease(plain);
    state.SetIterationTime(t);
    ours += t;
    theirs += Seconds([&] {
      uLongf size = zlib_out.size();
      if (uncompress(zlib_out.data(), &size, zlib_in.data(), zlib_in_size) != Z_OK) abort();
    });
  }
  QdValueRelease(member);
  SetRates(state, ours, theirs);
}

BENCHMARK(BM_Base64Encode)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Decode)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GzipCompress)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GzipDecompress)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
