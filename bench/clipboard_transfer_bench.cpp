// Copying 1 MB of text and a 2000 x 2000 image through the engine's clipboard on a private
// Xvfb and reading both in a second process, against a plain GTK program offering the same
// bytes in the same run. Each copy is timed from the copier's start of it to the reader having
// both, the text as UTF-8 and the image as image/png; the two copiers take turns, a process
// each round, so the noise of a shared machine falls on both. The figures are the medians of
// the copies, their ratio, and each copier's peak resident memory over its rounds.
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/spawn.h"
#include "tests/support/xvfb.h"

namespace {

constexpr size_t kTextBytes = size_t(1) << 20;
constexpr int kImageSide = 2000;
constexpr int kRounds = 5;

// A program started with its input and output on pipes of ours.
class Child {
 public:
  explicit Child(const std::vector<std::string> &arguments) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    // The descriptors close on exec, so no other child holds these pipes open.
    pid_ = QdTestSpawnWith(arguments, in[0], out[1], -1);
    close(in[0]);
    close(out[1]);
    commands_ = fdopen(in[1], "w");
    answers_ = fdopen(out[0], "r");
  }
  ~Child() { stop(); }

  // Sends the line and answers the one that comes back, empty when the program has gone.
  std::string ask(const char *line) {
    if (answers_ == nullptr || fputs(line, commands_) < 0 || fflush(commands_) != 0) return {};
    char answer[256];
    return fgets(answer, sizeof answer, answers_) != nullptr ? answer : "";
  }
  // Ends the program; its peak resident memory in kilobytes, or 0.
  long stop() {
    if (pid_ <= 0) return 0;
    if (commands_ != nullptr) fputs("quit\n", commands_);
    if (commands_ != nullptr) fclose(commands_);
    if (answers_ != nullptr) fclose(answers_);
    commands_ = answers_ = nullptr;
    int status = 0;
    rusage usage = {};
    const bool ended = wait4(pid_, &status, 0, &usage) == pid_;
    pid_ = -1;
    return ended ? usage.ru_maxrss : 0;
  }

 private:
  pid_t pid_ = -1;
  FILE *commands_ = nullptr;
  FILE *answers_ = nullptr;
};

// UTF-8 lines with accented letters, cut to the byte count; a letter the cut splits becomes
// dots, and the last line ends.
std::string Text() {
  std::string text;
  for (int line = 0; text.size() < kTextBytes; ++line)
    text += "Ligne " + std::to_string(line) + " du presse-papiers : caf\xc3\xa9, cr\xc3\xa8me.\n";
  text.resize(kTextBytes - 1);
  for (size_t i = text.size(); i > 0 && static_cast<uint8_t>(text[i - 1]) >= 0x80; --i)
    text[i - 1] = '.';
  return text + "\n";
}

// A PNG of bands and a fine pattern, so it compresses as photographs and drawings do.
std::string Png() {
  GdkPixbuf *picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kImageSide, kImageSide);
  guchar *pixels = gdk_pixbuf_get_pixels(picture);
  const int stride = gdk_pixbuf_get_rowstride(picture);
  for (int y = 0; y < kImageSide; ++y)
    for (int x = 0; x < kImageSide; ++x) {
      guchar *p = pixels + y * stride + x * 4;
      p[0] = guchar(x * 255 / kImageSide);
      p[1] = guchar(y * 255 / kImageSide);
      p[2] = guchar((x * 7 + y * 13) ^ (x * y));
      p[3] = 255;
    }
  gchar *bytes = nullptr;
  gsize length = 0;
  const bool saved = gdk_pixbuf_save_to_buffer(picture, &bytes, &length, "png", nullptr, nullptr);
  g_object_unref(picture);
  std::string png = saved ? std::string(bytes, length) : std::string();
  g_free(bytes);
  return png;
}

struct Copies {
  std::vector<double> seconds;
  long peak_kb = 0;
};

// One round: a copier started with the files copies `count` times, each read whole by the
// reader; false when a copy or a read goes wrong.
bool RunRound(const std::vector<std::string> &copier, Child *reader, int64_t count,
              const std::string &expected, Copies *io_copies) {
  Child child(copier);
  for (int64_t i = 0; i < count; ++i) {
    bool whole = false;
    const double seconds = qd_bench::Seconds(
        [&] { whole = child.ask("copy\n") == "copied\n" && reader->ask("read\n") == expected; });
    if (!whole) return false;
    io_copies->seconds.push_back(seconds);
  }
  io_copies->peak_kb = std::max(io_copies->peak_kb, child.stop());
  return true;
}

void BM_ClipboardCopyToAnotherProgram(benchmark::State &state) {
  // A copier that dies shows as a short answer, not as the end of this program.
  signal(SIGPIPE, SIG_IGN);
  if (!QdTestXvfb::Start()) {
    state.SkipWithError("no X server could start (is Xvfb installed?)");
    return;
  }
  const std::string text = qd_bench::TempFile(Text());
  const std::string png_bytes = Png();
  const std::string png = qd_bench::TempFile(png_bytes);
  if (text.empty() || png_bytes.empty() || png.empty()) {
    state.SkipWithError("the text and image files could not be made");
    return;
  }
  const std::string expected =
      std::to_string(kTextBytes) + " " + std::to_string(png_bytes.size()) + "\n";
  Child reader({QD_CLIPBOARD_PEER, "read"});
  const int64_t count = state.range(0);
  Copies ours, peer;
  const char *failure = nullptr;
  for (auto _ : state) {
    for (int round = 0; round < kRounds && failure == nullptr; ++round) {
      if (!RunRound({QD_CLIPBOARD_ENGINE, text, png}, &reader, count, expected, &ours))
        failure = "the engine's copy did not reach the reader whole";
      else if (!RunRound({QD_CLIPBOARD_PEER, "copy", text, png}, &reader, count, expected, &peer))
        failure = "the plain GTK program's copy did not reach the reader whole";
    }
  }
  reader.stop();
  unlink(text.c_str());
  unlink(png.c_str());
  if (failure != nullptr) {
    state.SkipWithError(failure);
    return;
  }
  const double median = qd_bench::Percentile(ours.seconds, 0.5);
  const double peer_median = qd_bench::Percentile(peer.seconds, 0.5);
  state.counters["copy_ms"] = median * 1e3;
  state.counters["peer_copy_ms"] = peer_median * 1e3;
  state.counters["ratio"] = median / peer_median;
  state.counters["peak_mb"] = double(ours.peak_kb) / 1024;
  state.counters["peer_peak_mb"] = double(peer.peak_kb) / 1024;
  printf(
      "1 MB of text and a %dx%d PNG (%zu bytes) copied and read by another program, median of "
      "%zu copies: engine %.1f ms, plain GTK %.1f ms, ratio %.2f (goal: within 1.5); peak "
      "memory: engine %.1f MB, plain GTK %.1f MB\n",
      kImageSide, kImageSide, png_bytes.size(), ours.seconds.size(), median * 1e3,
      peer_median * 1e3, median / peer_median, double(ours.peak_kb) / 1024,
      double(peer.peak_kb) / 1024);
}
BENCHMARK(BM_ClipboardCopyToAnotherProgram)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {1, 4});
    })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
