// Throughput of each message digest over 1 MB and 256 MB, beside OpenSSL's EVP digest of the
// same bytes in the same run. "ratio" is our time over OpenSSL's (1.0 means as fast).
#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "engine/object/object.h"

namespace {

constexpr int64_t kMegabyte = int64_t{1} << 20;

// Random bytes, the same at every size.
const std::vector<uint8_t> &Input(size_t size) {
  // One buffer serves every digest and only grows. Growth reseeds the generator and refills from
  // the start, so the smaller input is a prefix of the larger. It may also move the storage, which
  // ends pointers taken from earlier calls.
  static std::vector<uint8_t> input;
  if (input.size() < size) {
    input.resize(size);
    std::mt19937_64 random(7);
    // Each step writes eight whole bytes, so the size must be a multiple of 8, as 1 MB and 256 MB
    // are.
    for (size_t i = 0; i < size; i += 8) {
      uint64_t v = random();
      memcpy(&input[i], &v, 8);
    }
  }
  // This can be longer than the size asked for, so callers keep their own count.
  return input;
}

// The digest's functions are template arguments, so each instantiation is a plain function that
// fits DigestFunction. An input of 256 MB takes four updates, one of 1 MB a single short one.
template <typename Context, void (*Init)(Context *), auto Update, auto Final>
void Ours(const uint8_t *bytes, size_t count, uint8_t *out) {
  Context context;
  Init(&context);
  // MD5 takes a signed 32-bit length, so feed every digest in 64 MB pieces.
  for (size_t done = 0; done < count; done += size_t{64} << 20)
    Update(&context, bytes + done, std::min(count - done, size_t{64} << 20));
  Final(&context, out);
}

using DigestFunction = void (*)(const uint8_t *, size_t, uint8_t *);

// Both digests run back to back in each iteration, and the ratio divides the summed times instead
// of averaging a ratio per iteration.
void Compare(benchmark::State &state, DigestFunction ours, const EVP_MD *(*evp)()) {
  size_t size = static_cast<size_t>(state.range(0));
  const uint8_t *input = Input(size).data();
  uint8_t out[EVP_MAX_MD_SIZE];
  double ours_total = 0, theirs_total = 0;
  for (auto _ : state) {
    double ours_time = qd_bench::Seconds([&] { ours(input, size, out); });
    benchmark::DoNotOptimize(out);
    double theirs_time = qd_bench::Seconds([&] {
      unsigned int digest_size = 0;
      // The one-shot call sets up and frees its own context, so that cost is timed here as the
      // context setup is in ours.
      EVP_Digest(input, size, out, &digest_size, evp(), nullptr);
    });
    benchmark::DoNotOptimize(out);
    // Only our time counts as the iteration's time, which takes effect because the registration
    // asks for manual time.
    state.SetIterationTime(ours_time);
    ours_total += ours_time;
    theirs_total += theirs_time;
  }
  // Three iterations of 256 MB make 768; over 1.5 seconds that is 512 MB/s.
  double megabytes = static_cast<double>(size) * state.iterations() / kMegabyte;
  state.counters["ours_MBps"] = megabytes / ours_total;
  state.counters["openssl_MBps"] = megabytes / theirs_total;
  state.counters["ratio"] = ours_total / theirs_total;
}

#define QD_DIGEST_BENCH(name, Context, Init, Update, Final, evp)     \
  void name(benchmark::State &state) {                               \
    Compare(state, Ours<Context, Init, Update, Final>, evp);         \
  }                                                                  \
  BENCHMARK(name)->Apply([](benchmark::internal::Benchmark *bench) { \
    qd_bench::Sizes(bench, {kMegabyte, 256 * kMegabyte})             \
        ->UseManualTime()                                            \
        ->Unit(benchmark::kMillisecond);                             \
  });

// Variants of a family share context, update and final, and the init function alone selects the
// digest: SHA-224 runs through QdSha256Update after QdSha224Init.
QD_DIGEST_BENCH(BM_Md5, QdMd5Context, QdMd5Init, QdMd5Update, QdMd5Final, EVP_md5)
QD_DIGEST_BENCH(BM_Sha1, QdSha1Context, QdSha1Init, QdSha1Update, QdSha1Final, EVP_sha1)
QD_DIGEST_BENCH(BM_Sha224, QdSha256Context, QdSha224Init, QdSha256Update, QdSha256Final, EVP_sha224)
QD_DIGEST_BENCH(BM_Sha256, QdSha256Context, QdSha256Init, QdSha256Update, QdSha256Final, EVP_sha256)
QD_DIGEST_BENCH(BM_Sha384, QdSha512Context, QdSha384Init, QdSha512Update, QdSha512Final, EVP_sha384)
QD_DIGEST_BENCH(BM_Sha512, QdSha512Context, QdSha512Init, QdSha512Update, QdSha512Final, EVP_sha512)
QD_DIGEST_BENCH(BM_Sha3_224, QdSha3Context, QdSha3Init224, QdSha3Update, QdSha3Final, EVP_sha3_224)
QD_DIGEST_BENCH(BM_Sha3_256, QdSha3Context, QdSha3Init256, QdSha3Update, QdSha3Final, EVP_sha3_256)
QD_DIGEST_BENCH(BM_Sha3_384, QdSha3Context, QdSha3Init384, QdSha3Update, QdSha3Final, EVP_sha3_384)
QD_DIGEST_BENCH(BM_Sha3_512, QdSha3Context, QdSha3Init512, QdSha3Update, QdSha3Final, EVP_sha3_512)

}  // namespace
