// Throughput of the base64 and gzip filters over text-like data of 1 MB and 100 MB. The gzip
// filters run beside zlib (compress2 and uncompress, level 6) and libdeflate (raw deflate,
// level 6) on the same bytes in the same run; each "ratio" is our time over that peer's.
#include <libdeflate.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/foundation.h"

namespace {

constexpr int64_t kMegabyte = int64_t{1} << 20;

void EnsureFoundation() {
  static bool started = QdInitialize();
  if (!started) abort();
}

// Text-like input: words from a small vocabulary, so compression has something to find.
const std::vector<uint8_t> &Input(size_t size) {
  static std::map<size_t, std::vector<uint8_t>> inputs;
  std::vector<uint8_t> &bytes = inputs[size];
  if (bytes.size() == size) return bytes;
  static const char *const kWords[] = {"stack ",  "card ",    "button ", "field ", "the ",
                                       "script ", "mouseUp ", "put ",    "into ",  "of ",
                                       "line ",   "end\n",    "if ",     "then ",  "repeat "};
  bytes.reserve(size);
  std::mt19937 random(5);
  while (bytes.size() < size) {
    const char *word = kWords[random() % std::size(kWords)];
    bytes.insert(bytes.end(), word, word + strlen(word));
    if (random() % 8 == 0) bytes.push_back(static_cast<uint8_t>(random()));
  }
  bytes.resize(size);
  return bytes;
}

QdAutoRef<QdDataRef> InputData(size_t size) {
  EnsureFoundation();
  QdAutoRef<QdDataRef> data;
  if (!QdDataCreateWithBytes(Input(size).data(), static_cast<uint32_t>(size), &data)) abort();
  return data;
}

// Our rate, and each peer's rate with our time over theirs; a peer time of 0 is no peer.
void SetRates(benchmark::State &state, size_t size, double ours, double zlib, double deflate) {
  double megabytes = static_cast<double>(size) * state.iterations() / kMegabyte;
  state.counters["ours_MBps"] = megabytes / ours;
  if (zlib > 0) {
    state.counters["zlib_MBps"] = megabytes / zlib;
    state.counters["ratio_zlib"] = ours / zlib;
  }
  if (deflate > 0) {
    state.counters["libdeflate_MBps"] = megabytes / deflate;
    state.counters["ratio_libdeflate"] = ours / deflate;
  }
}

void BM_Base64Encode(benchmark::State &state) {
  size_t size = static_cast<size_t>(state.range(0));
  QdAutoRef<QdDataRef> data = InputData(size);
  double total = 0;
  for (auto _ : state) {
    QdAutoRef<QdStringRef> text;
    double t = qd_bench::Seconds([&] {
      if (!QdFilterEncodeBase64(data, &text)) abort();
    });
    state.SetIterationTime(t);
    total += t;
  }
  SetRates(state, size, total, 0, 0);
}

void BM_Base64Decode(benchmark::State &state) {
  size_t size = static_cast<size_t>(state.range(0));
  QdAutoRef<QdDataRef> data = InputData(size);
  QdAutoRef<QdStringRef> text;
  if (!QdFilterEncodeBase64(data, &text)) abort();
  double total = 0;
  for (auto _ : state) {
    QdAutoRef<QdDataRef> decoded;
    double t = qd_bench::Seconds([&] {
      if (!QdFilterDecodeBase64(text, &decoded)) abort();
    });
    state.SetIterationTime(t);
    total += t;
  }
  SetRates(state, size, total, 0, 0);  // rate in bytes of decoded data
}

struct Compressor {
  libdeflate_compressor *compressor = libdeflate_alloc_compressor(6);
  ~Compressor() { libdeflate_free_compressor(compressor); }
};

void BM_GzipCompress(benchmark::State &state) {
  size_t size = static_cast<size_t>(state.range(0));
  QdAutoRef<QdDataRef> data = InputData(size);
  const std::vector<uint8_t> &input = Input(size);
  Compressor peer;
  double ours = 0, zlib = 0, deflate = 0;
  size_t our_size = 0, zlib_size = 0, deflate_size = 0;
  for (auto _ : state) {
    // Each side allocates its output and frees it inside its own timing.
    double t = qd_bench::Seconds([&] {
      QdAutoRef<QdDataRef> member;
      if (!QdFilterCompress(data, &member)) abort();
      our_size = QdDataGetLength(member);
    });
    state.SetIterationTime(t);
    ours += t;
    zlib += qd_bench::Seconds([&] {
      uLongf out_size = compressBound(size);
      std::unique_ptr<uint8_t[]> out(new uint8_t[out_size]);
      if (compress2(out.get(), &out_size, input.data(), size, Z_DEFAULT_COMPRESSION) != Z_OK)
        abort();
      zlib_size = out_size;
    });
    deflate += qd_bench::Seconds([&] {
      size_t bound = libdeflate_deflate_compress_bound(peer.compressor, size);
      std::unique_ptr<uint8_t[]> out(new uint8_t[bound]);
      deflate_size =
          libdeflate_deflate_compress(peer.compressor, input.data(), size, out.get(), bound);
      if (deflate_size == 0) abort();
    });
  }
  SetRates(state, size, ours, zlib, deflate);
  state.counters["ours_bytes"] = static_cast<double>(our_size);
  state.counters["zlib_bytes"] = static_cast<double>(zlib_size);
  state.counters["libdeflate_bytes"] = static_cast<double>(deflate_size);
}

void BM_GzipDecompress(benchmark::State &state) {
  size_t size = static_cast<size_t>(state.range(0));
  QdAutoRef<QdDataRef> data = InputData(size);
  const std::vector<uint8_t> &input = Input(size);
  QdAutoRef<QdDataRef> member;
  if (!QdFilterCompress(data, &member)) abort();
  // The peers do the same work: inflate into a new buffer and check the CRC. libdeflate reads
  // our member; zlib reads its own stream of the same bytes.
  const uint8_t *gzip = QdDataGetBytePtr(member);
  size_t gzip_size = QdDataGetLength(member);
  std::vector<uint8_t> zlib_in(compressBound(size));
  uLongf zlib_in_size = zlib_in.size();
  if (compress2(zlib_in.data(), &zlib_in_size, input.data(), size, Z_DEFAULT_COMPRESSION) != Z_OK)
    abort();
  libdeflate_decompressor *peer = libdeflate_alloc_decompressor();
  double ours = 0, zlib = 0, deflate = 0;
  for (auto _ : state) {
    // Each side allocates its output and frees it inside its own timing.
    double t = qd_bench::Seconds([&] {
      QdAutoRef<QdDataRef> plain;
      if (!QdFilterDecompress(member, &plain)) abort();
    });
    state.SetIterationTime(t);
    ours += t;
    zlib += qd_bench::Seconds([&] {
      std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
      uLongf out_size = size;
      if (uncompress(out.get(), &out_size, zlib_in.data(), zlib_in_size) != Z_OK) abort();
      benchmark::DoNotOptimize(out.get());
    });
    deflate += qd_bench::Seconds([&] {
      std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
      if (libdeflate_gzip_decompress(peer, gzip, gzip_size, out.get(), size, nullptr) !=
          LIBDEFLATE_SUCCESS)
        abort();
      benchmark::DoNotOptimize(out.get());
    });
  }
  libdeflate_free_decompressor(peer);
  SetRates(state, size, ours, zlib, deflate);
}

void Sizes(benchmark::internal::Benchmark *bench) {
  qd_bench::Sizes(bench, {kMegabyte, 100 * kMegabyte})
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Base64Encode)->Apply(Sizes);
BENCHMARK(BM_Base64Decode)->Apply(Sizes);
BENCHMARK(BM_GzipCompress)->Apply(Sizes);
BENCHMARK(BM_GzipDecompress)->Apply(Sizes);

}  // namespace
