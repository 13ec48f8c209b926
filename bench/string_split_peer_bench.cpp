// Splitting text into arrays and walking its words, against Python and Tcl doing the same work
// as subprocesses: n "key<i>=value<i>" lines split into an array of pairs and released, the
// same lines split into an array keyed by line number, and the words of a text of n bytes
// walked with the word iterator (a byte loop that counts the same words runs in process).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "bench/bench_support.h"
#include "foundation/foundation.h"

namespace {

void StartFoundation() {
  static const bool started = QdInitialize();
  if (!started) abort();
}

// The peers' runs: split, then release (words: the walk alone).
constexpr const char *kPythonPairs =
    R"(text = "".join(f"key{i}=value{i}\n" for i in range(1, n + 1))
def run():
    t0 = time.perf_counter()
    d = dict(line.split("=", 1) for line in text.splitlines())
    t1 = time.perf_counter()
    del d
    t2 = time.perf_counter()
    return (t1 - t0, t2 - t1)
)";

constexpr const char *kPythonLines =
    R"(text = "".join(f"key{i}=value{i}\n" for i in range(1, n + 1))
def run():
    t0 = time.perf_counter()
    d = dict(enumerate(text.splitlines(), 1))
    t1 = time.perf_counter()
    del d
    t2 = time.perf_counter()
    return (t1 - t0, t2 - t1)
)";

// Tcl's split leaves an empty last element after the final line feed, so the text it splits
// ends before that.
constexpr const char *kTclPairs = R"(set text {}
for {set i 1} {$i <= $n} {incr i} { append text key$i=value$i\n }
proc run {} {
  global text
  set t0 [clock microseconds]
  set d [dict create]
  foreach line [split [string range $text 0 end-1] \n] {
    set p [string first = $line]
    dict set d [string range $line 0 [expr {$p - 1}]] [string range $line [expr {$p + 1}] end]
  }
  set t1 [clock microseconds]
  unset d
  set t2 [clock microseconds]
  return [list [expr {$t1 - $t0}] [expr {$t2 - $t1}]]
}
)";

constexpr const char *kTclLines = R"(set text {}
for {set i 1} {$i <= $n} {incr i} { append text key$i=value$i\n }
proc run {} {
  global text
  set t0 [clock microseconds]
  set d [dict create]
  set i 0
  foreach line [split [string range $text 0 end-1] \n] { dict set d [incr i] $line }
  set t1 [clock microseconds]
  unset d
  set t2 [clock microseconds]
  return [list [expr {$t1 - $t0}] [expr {$t2 - $t1}]]
}
)";

// Python makes the list of words (str.split); Tcl counts them with a regular expression. Both
// walk n bytes of random letters and spaces, like this library.
constexpr const char *kPythonWords = R"(import random
random.seed(12345)
words = "".join(random.choice("abcdefghijklmnopqrstuvwxyz ") for _ in range(4096))
text = (words * (n // len(words) + 1))[:n]
def run():
    t0 = time.perf_counter()
    count = len(text.split())
    return (time.perf_counter() - t0,)
)";

constexpr const char *kTclWords = R"(set letters "abcdefghijklmnopqrstuvwxyz "
set words {}
expr {srand(12345)}
for {set i 0} {$i < 4096} {incr i} {
  append words [string index $letters [expr {int(rand() * 27)}]]
}
set text [string range [string repeat $words [expr {$n / 4096 + 1}]] 0 [expr {$n - 1}]]
proc run {} {
  global text
  set t0 [clock microseconds]
  set count [regexp -all {\S+} $text]
  return [list [expr {[clock microseconds] - $t0}]]
}
)";

// n lines "key<i>=value<i>", each ended by a line feed.
QdStringRef MakeLines(int64_t count) {
  std::string text;
  for (int64_t i = 1; i <= count; ++i)
    text += "key" + std::to_string(i) + "=value" + std::to_string(i) + "\n";
  QdStringRef string;
  if (!QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &string)) abort();
  return string;
}

// Splits the lines (into pairs when a key delimiter is given) and times the split or the release.
void RunSplit(benchmark::State &state, QdStringRef key_delimiter, const char *python,
              const char *tcl, size_t phase) {
  StartFoundation();
  QdStringRef text = MakeLines(state.range(0));
  double ours = 0;
  for (auto _ : state) {
    qd_bench::SettleHeap();
    QdArrayRef array = nullptr;
    double times[2];
    times[0] = qd_bench::Seconds([&] {
      if (!QdStringSplit(text, kQdLineEndString, key_delimiter, kQdStringOptionCompareExact,
                         &array))
        abort();
    });
    if (QdArrayGetCount(array) != uint32_t(state.range(0))) abort();
    // With the merging of the freed blocks that the C library would leave to later work.
    times[1] = qd_bench::Seconds([&] {
      QdValueRelease(array);
      qd_bench::SettleHeap();
    });
    state.SetIterationTime(times[phase]);
    ours += times[phase];
  }
  QdValueRelease(text);
  double mean = ours / double(state.iterations());
  qd_bench::ReportScriptPeer(state, "python", qd_bench::Python(), qd_bench::PythonScript(python),
                             phase, mean);
  qd_bench::ReportScriptPeer(state, "tcl", qd_bench::Tcl(), qd_bench::TclScript(tcl), phase, mean);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SplitPairs(benchmark::State &state) {
  RunSplit(state, QdSTR("="), kPythonPairs, kTclPairs, 0);
}
void BM_SplitPairsRelease(benchmark::State &state) {
  RunSplit(state, QdSTR("="), kPythonPairs, kTclPairs, 1);
}
void BM_SplitLines(benchmark::State &state) {
  RunSplit(state, nullptr, kPythonLines, kTclLines, 0);
}
void BM_SplitLinesRelease(benchmark::State &state) {
  RunSplit(state, nullptr, kPythonLines, kTclLines, 1);
}

void LineSizes(benchmark::internal::Benchmark *bench) {
  bench->UseManualTime()->Unit(benchmark::kMillisecond);
  qd_bench::Sizes(bench, {1000, 1'000'000});
}
BENCHMARK(BM_SplitPairs)->Apply(LineSizes);
BENCHMARK(BM_SplitPairsRelease)->Apply(LineSizes);
BENCHMARK(BM_SplitLines)->Apply(LineSizes);
BENCHMARK(BM_SplitLinesRelease)->Apply(LineSizes);

// The same text as the scripts make: 4096 random letters and spaces, repeated to n bytes.
std::string MakeWordText(int64_t size) {
  std::string words;
  uint32_t state = 12345;
  for (int i = 0; i < 4096; ++i) {
    state = state * 1103515245u + 12345u;
    uint32_t pick = (state >> 16) % 27;
    words.push_back(pick == 26 ? ' ' : char('a' + pick));
  }
  std::string text;
  while (int64_t(text.size()) < size) text += words;
  text.resize(size_t(size));
  return text;
}

// The number of runs of bytes that are not spaces: the peer that shows the cost of the walk.
uint32_t CountWordsByBytes(const std::string &text) {
  uint32_t count = 0;
  bool in_word = false;
  for (char c : text) {
    bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    count += !space && !in_word;
    in_word = !space;
  }
  return count;
}

void BM_WordWalk(benchmark::State &state) {
  StartFoundation();
  std::string bytes = MakeWordText(state.range(0));
  QdStringRef text;
  if (!QdStringCreateWithNativeChars(bytes.data(), uint32_t(bytes.size()), &text)) abort();
  uint32_t expected = CountWordsByBytes(bytes);
  double ours = 0;
  double loop = 0;
  for (auto _ : state) {
    uint32_t words = 0;
    double seconds = qd_bench::Seconds([&] {
      QdTextChunkIterator *iterator =
          QdChunkCreateTextIterator(text, nullptr, kQdTextUnitWord, kQdLineEndString,
                                    kQdCommaString, kQdStringOptionCompareCaselessNormalized);
      while (iterator->next()) ++words;
      delete iterator;
    });
    if (words != expected) state.SkipWithError("wrong word count");
    state.SetIterationTime(seconds);
    ours += seconds;
    loop += qd_bench::Seconds([&] { benchmark::DoNotOptimize(CountWordsByBytes(bytes)); });
  }
  QdValueRelease(text);
  double mean = ours / double(state.iterations());
  qd_bench::ReportPeer(state, "byte_loop", mean, loop / double(state.iterations()));
  qd_bench::ReportScriptPeer(state, "python", qd_bench::Python(),
                             qd_bench::PythonScript(kPythonWords), 0, mean);
  qd_bench::ReportScriptPeer(state, "tcl", qd_bench::Tcl(), qd_bench::TclScript(kTclWords), 0,
                             mean);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WordWalk)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply([](auto *bench) {
  qd_bench::Sizes(bench, {64 << 10, 50 << 20});
});

}  // namespace
