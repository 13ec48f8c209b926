// Speed of importing sound files into audio clips: a WAVE and an AIFF file of 16-bit stereo
// samples opened as a read-only file is (mapped) and walked by the clip's importer, beside Python 3 reading the same
// file's frames with its wave and aifc modules in the same run ("x_python": our time over
// Python's, below 1 meaning faster).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/controls/controls.h"

namespace {

// Appends exactly four bytes, the length of a chunk identifier, so shorter names need padding, as
// the space in "fmt " does.
void Put(std::string &out, const char *text) {
  out.append(text, 4);
}
// Lowest byte first, as WAVE stores numbers: 44100 in four bytes becomes 44 AC 00 00. PutBe writes
// the reverse order for AIFF. Neither may be asked for more than four bytes, as the shift would
// pass the width of the value.
void PutLe(std::string &out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char(value >> (8 * i)));
}
void PutBe(std::string &out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(char(value >> (8 * i)));
}

// A file of `megabytes` of samples at 44100 Hz, 16-bit stereo.
std::string SoundFile(bool aiff, int64_t megabytes) {
  const uint32_t size = uint32_t(megabytes) << 20;
  std::string out;
  if (aiff) {
    Put(out, "FORM");
    // The size leaves out the eight bytes of the FORM header itself: 4 for "AIFF", 26 for the COMM
    // chunk with its header, 16 for the start of SSND, then the samples.
    PutBe(out, 4 + 26 + 16 + size, 4);
    Put(out, "AIFF");
    Put(out, "COMM");
    PutBe(out, 18, 4);
    PutBe(out, 2, 2);
    // Frames, not bytes: two channels of two bytes make 4 per frame, so 4 MB gives 1048576.
    PutBe(out, size / 4, 4);
    PutBe(out, 16, 2);
    // The length is given because the text contains zero bytes, where a plain append would stop.
    out.append("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10);
    Put(out, "SSND");
    PutBe(out, size + 8, 4);
    PutBe(out, 0, 4);
    PutBe(out, 0, 4);
  } else {
    Put(out, "RIFF");
    // 4 for "WAVE", 24 for the format chunk with its header and 8 for the data header.
    PutLe(out, 36 + size, 4);
    Put(out, "WAVE");
    Put(out, "fmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, 2, 2);
    PutLe(out, 44100, 4);
    PutLe(out, 44100 * 4, 4);
    PutLe(out, 4, 2);
    PutLe(out, 16, 2);
    Put(out, "data");
    PutLe(out, size, 4);
  }
  // With equal bytes a sample is 0x1111 in either byte order, so both formats carry the same
  // sound.
  out.append(size, '\x11');
  return out;
}

const char kPeer[] = R"(
import sys, time, wave
try:
    import warnings
    warnings.simplefilter("ignore")
    import aifc
except ImportError:
    aifc = None
path = sys.argv[1]
kind = sys.argv[2]
def run():
    start = time.perf_counter()
    module = aifc if kind == "aiff" else wave
    with module.open(path, "rb") as f:
        f.readframes(f.getnframes())
    return time.perf_counter() - start
print(min(run() for _ in range(3)))
)";

void BM_ImportSound(benchmark::State &state, bool aiff) {
  static const bool started = QdInitialize();
  if (!started) abort();
  const int64_t megabytes = state.range(0);
  const std::string path = qd_bench::TempFile(SoundFile(aiff, megabytes));
  if (path.empty()) abort();
  QdAutoRef<QdStringRef> name;
  if (!QdStringCreateWithCString(path.c_str(), &name)) abort();
  double ours = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      QdFileHandle *stream = QdOsOpenFileEx(name, kQdOsOpenRead, true, false, 0);
      if (stream == nullptr) abort();
      QdAudioClip clip;
      // The size check makes sure that the whole sound was imported, so that a partial import
      // cannot pass for a fast one.
      if (!clip.import(name, stream) || clip.samples.size() != size_t(megabytes) << 20) abort();
      QdOsCloseFile(stream);
    });
  }
  // The peer opens the same file, so this must come before the unlink.
  const std::vector<double> &peer =
      qd_bench::PeerSeconds(qd_bench::Python(), kPeer, path + " " + (aiff ? "aiff" : "wave"));
  unlink(path.c_str());
  state.SetBytesProcessed(state.iterations() * (megabytes << 20));
  if (!peer.empty())
    qd_bench::ReportPeer(state, "python", ours / double(state.iterations()), peer[0]);
}

void BM_ImportWave(benchmark::State &state) {
  BM_ImportSound(state, false);
}
void BM_ImportAiff(benchmark::State &state) {
  BM_ImportSound(state, true);
}
BENCHMARK(BM_ImportWave)->Apply([](auto *b) {
                          qd_bench::Sizes(b, {4, 100});
                        }) -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAiff)->Apply([](auto *b) {
                          qd_bench::Sizes(b, {4, 100});
                        }) -> Unit(benchmark::kMillisecond);

}  // namespace
