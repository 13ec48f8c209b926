// The text engine against tclsh 8.6 doing the same work in the same run: filtering 100,000
// lines by a wildcard, by a regular expression and by a "where" condition, the offset of a word in 1 MB, sorting
// 100,000 lines as text, numbers and dates, and a 10 MB base64 round trip. Each benchmark
// reports tclsh's time for one run of the same work as "tclsh_s" (read from `time` inside the
// script, so start-up and reading the input are not counted) and "x_tclsh" = ours / tclsh's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/script/handler.h"
#include "engine/syntax/syntax.h"

namespace {

// Besides the script state this starts the English date locale, for the date sort. The stages run
// in order and a failed one stops the rest; later calls only test the stored result.
void EnsureStarted() {
  static bool started =
      QdInitialize() && QdScriptStateInitialize() && QdDateTimeInitEnglishLocale();
  if (!started) abort();
}

// Only "beta" contains "beta" or fits b[aeiou]ta, so the three filters below depend on how often
// that one word is drawn.
const char *const kWords[] = {"alpha", "beta",  "gamma", "delta", "epsilon", "zeta",
                              "eta",   "theta", "iota",  "kappa", "lambda",  "mu"};

// 100,000 lines of four words and a number.
const std::string &Lines() {
  // Built on first use and then shared. The fixed seed gives the engine and tclsh the same text in
  // every run. A line looks like "mu beta iota eta 4107", each word followed by a space.
  static const std::string text = [] {
    std::mt19937 random(7);
    std::string out;
    for (int i = 0; i < 100000; i++) {
      if (i > 0) out += '\n';
      for (int w = 0; w < 4; w++) {
        out += kWords[random() % std::size(kWords)];
        out += ' ';
      }
      out += std::to_string(random() % 100000);
    }
    return out;
  }();
  return text;
}

// The caller owns the returned reference; the callers here put it straight into a QdAutoRef. The
// length is passed as 32 bits, so the text must be shorter than 4 GB.
QdStringRef MakeString(const std::string &text) {
  QdStringRef string = nullptr;
  if (!QdStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), &string)) {
    abort();
  }
  return string;
}

void BM_FilterLinesWildcard(benchmark::State &state) {
  EnsureStarted();
  QdAutoRef<QdStringRef> source(MakeString(Lines()));
  // Keeps lines that have "beta" somewhere and end in 7: "mu beta iota eta 4107" stays, the same
  // line ending in 4170 goes.
  QdAutoRef<QdStringRef> pattern(MakeString("*beta*7"));
  double ours = 0;
  uint32_t kept = 0;
  for (auto _ : state) {
    // Declared outside the timed block, so neither reading the length nor letting go of the result
    // counts towards our time.
    QdAutoRef<QdStringRef> result;
    uint32_t error = 0;
    ours += qd_bench::Seconds([&] {
      if (!QdExecStringsExecFilterWildcard(source, pattern, false, kQdLineEndString, 3, &result,
                                           &error)) {
        abort();
      }
    });
    kept = QdStringGetLength(result);
  }
  state.counters["result_chars"] = kept;
  qd_bench::ReportPeer(
      state, "tclsh", ours / double(state.iterations()),
      qd_bench::TclTextSeconds(
          "filter_glob", Lines(),
          "set r [join [lsearch -all -inline -nocase -glob [split $text \\n] *beta*7] "
          "\\n]"));
}

void BM_FilterLinesRegex(benchmark::State &state) {
  EnsureStarted();
  // Emptied once before the loop, so a run does not begin with patterns an earlier one left in the
  // cache; it is not emptied again between rounds.
  QdRegexCacheFlush();
  QdAutoRef<QdStringRef> source(MakeString(Lines()));
  // Every word in the input has a space after it, so this picks the same lines as the wildcard
  // *beta*7 does.
  QdAutoRef<QdStringRef> pattern(MakeString("b[aeiou]ta .*7$"));
  double ours = 0;
  for (auto _ : state) {
    QdAutoRef<QdStringRef> result;
    uint32_t error = 0;
    // Case-sensitive and form-sensitive, the matcher's plain path.
    ours += qd_bench::Seconds([&] {
      if (!QdExecStringsExecFilterRegex(source, pattern, false, kQdLineEndString, 0, &result,
                                        &error)) {
        abort();
      }
    });
  }
  qd_bench::ReportPeer(
      state, "tclsh", ours / double(state.iterations()),
      qd_bench::TclTextSeconds(
          "filter_regexp", Lines(),
          "set r [join [lsearch -all -inline -regexp [split $text \\n] {b[aeiou]ta "
          ".*7$}] \\n]"));
}

// filter lines where each contains "beta" and ends with 7: the condition is script, evaluated
// once a line with "each" holding it.
void BM_FilterLinesWhere(benchmark::State &state) {
  EnsureStarted();
  // The comma runs the initializer and yields true whatever it does; the static keeps it to one
  // run, as the library may call a benchmark function several times.
  static const bool registered = (QdSyntaxInitialize(), true);
  (void)registered;
  QdAutoRef<QdStringRef> source(MakeString(Lines()));
  // The order matters: the handler gets "each" as a global before the condition is parsed, and the
  // script point is given that handler so the name can be found there. The activation begins
  // before the first evaluation and ends after the last.
  QdHandler handler(kQdHandlerTypeMessage, false);
  if (!handler.addGlobal(QdNAME("each"))) abort();
  QdExecContext context(nullptr, nullptr, &handler);
  if (!handler.beginActivation(context, nullptr)) abort();
  QdAutoRef<QdStringRef> script(MakeString("each contains \"beta\" and each ends with \"7\""));
  QdScriptPoint point(nullptr, nullptr, script);
  point.setHandler(&handler);
  // Parsed once, outside the timing, so the rounds measure evaluation alone. The tree belongs to
  // this function, which deletes it after the loop.
  QdExpression *condition = nullptr;
  if (point.parseExpression(false, true, condition) != kQdParseStatusNormal) abort();
  double ours = 0;
  for (auto _ : state) {
    QdStringRef result = nullptr;
    ours += qd_bench::Seconds([&] {
      QdEachExpression each(context, condition);
      QdExecStringsExecFilterExpression(context, source, each.asMatch(), false, true, &result);
    });
    if (result == nullptr) abort();
    QdValueRelease(result);
  }
  delete condition;
  handler.endActivation();
  // Tcl compiles a proc's body to bytecode, so the loop is put in one. "string first" gives -1
  // when the word is absent, hence the test for >= 0.
  qd_bench::ReportPeer(
      state, "tclsh", ours / double(state.iterations()),
      qd_bench::TclTextSeconds(
          "filter_where", Lines(),
          "proc where {text} {\n  set r {}\n  foreach l [split $text \\n] {\n"
          "    if {[string first beta $l] >= 0 && [string match *7 $l]} {lappend r $l}\n  }\n"
          "  return [join $r \\n]\n}",
          "set r [where $text]"));
}

void BM_OffsetOfWordIn1MB(benchmark::State &state) {
  EnsureStarted();
  // 1,048,569 characters and the 7 of " needle" make exactly 1 MB. The shortest possible line,
  // with its newline, is 14 characters, so Lines() always has enough to cut from. The word is not
  // in kWords, so the search must run to the end.
  std::string text = Lines().substr(0, (1 << 20) - 7) + " needle";
  QdAutoRef<QdStringRef> haystack(MakeString(text));
  QdAutoRef<QdStringRef> needle(MakeString("needle"));
  QdExecContext context(nullptr, nullptr, nullptr);
  context.setCaseSensitive(true);
  context.setFormSensitive(true);
  double ours = 0;
  uint32_t offset = 0;
  for (auto _ : state) {
    ours +=
        qd_bench::Seconds([&] { QdExecStringsEvalOffset(context, needle, haystack, 0, &offset); });
  }
  // The offset counts from 1: the word starts at index 1,048,570, which is offset 1,048,571, or
  // the size less 5.
  if (offset != text.size() - 5) abort();
  qd_bench::ReportPeer(
      state, "tclsh", ours / double(state.iterations()),
      qd_bench::TclTextSeconds("offset", text, "set r [string first needle $text]"));
}

// Splits the text into lines, sorts them and joins them again, as the sort command does.
void SortLines(QdStringRef text, uint32_t type, QdStringOptions options) {
  // The pieces are references this function must release. The sorted vector is never released
  // itself, so the pieces are let go only after the joined string is made.
  std::vector<QdStringRef> pieces;
  if (!QdExecStringsSplitAtChar(text, '\n', &pieces)) abort();
  std::vector<QdValueRef> sorted;
  QdExecStringsSortValues(options, QdDateTimeSettings{}, kQdSortAscending, type,
                          reinterpret_cast<QdValueRef *>(pieces.data()),
                          static_cast<uint32_t>(pieces.size()), &sorted);
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiterChar('\n', &list)) abort();
  for (QdValueRef v : sorted) QdListAppend(list, v);
  QdAutoRef<QdStringRef> joined;
  if (!QdListCopyAsString(list, &joined)) abort();
  for (QdStringRef p : pieces) QdValueRelease(p);
}

// The string is made once, outside the timing. Splitting and joining are timed on our side because
// the Tcl scripts passed in do both as well.
void RunSort(benchmark::State &state, const std::string &lines, uint32_t type, const char *key,
             const std::string &tcl_work) {
  EnsureStarted();
  QdAutoRef<QdStringRef> text(MakeString(lines));
  double ours = 0;
  for (auto _ : state) ours += qd_bench::Seconds([&] { SortLines(text, type, 3); });
  qd_bench::ReportPeer(state, "tclsh", ours / double(state.iterations()),
                       qd_bench::TclTextSeconds(key, lines, tcl_work));
}

void BM_SortLinesText(benchmark::State &state) {
  RunSort(state, Lines(), kQdSortText, "sort_text",
          "set r [join [lsort -nocase [split $text \\n]] \\n]");
}

void BM_SortLinesNumeric(benchmark::State &state) {
  static const std::string numbers = [] {
    std::mt19937 random(11);
    std::string out;
    for (int i = 0; i < 100000; i++) {
      if (i > 0) out += '\n';
      // The fraction is not padded, so 5 gives "12.5" and 50 gives "12.50": equal numbers can
      // differ as text.
      out += std::to_string(random() % 1000000) + "." + std::to_string(random() % 100);
    }
    return out;
  }();
  RunSort(state, numbers, kQdSortNumeric, "sort_numeric",
          "set r [join [lsort -real [split $text \\n]] \\n]");
}

void BM_SortLinesDate(benchmark::State &state) {
  static const std::string dates = [] {
    std::mt19937 random(13);
    std::string out;
    for (int i = 0; i < 100000; i++) {
      if (i > 0) out += '\n';
      // Days stop at 28 so that every month has them, and years run from 70 to 99, as in
      // "3/14/85". There are only 10,080 different dates, so many lines are equal.
      out += std::to_string(random() % 12 + 1) + "/" + std::to_string(random() % 28 + 1) + "/" +
             std::to_string(random() % 30 + 70);
    }
    return out;
  }();
  // Puts local time at UTC before the sort, to agree with the -gmt 1 in the Tcl script. The
  // setting holds for the whole process from then on.
  setenv("TZ", "UTC0", 1);
  tzset();
  // lsort has no date order, so the script pairs each line with its time in seconds, sorts on that
  // number and takes the lines back out.
  RunSort(state, dates, kQdSortDateTime, "sort_date",
          "set keyed {}\n"
          "foreach l [split $text \\n] {lappend keyed [list [clock scan $l -format %m/%d/%y "
          "-gmt 1] $l]}\n"
          "set r {}\n"
          "foreach p [lsort -integer -index 0 $keyed] {lappend r [lindex $p 1]}\n"
          "set r [join $r \\n]");
}

void BM_Base64RoundTrip10MB(benchmark::State &state) {
  EnsureStarted();
  static const std::string bytes = [] {
    std::mt19937 random(17);
    std::string out(10 << 20, '\0');
    // Keeps the low 8 bits of each draw, so zero bytes occur and the length has to be passed along
    // with the data.
    for (char &c : out) c = static_cast<char>(random());
    return out;
  }();
  QdAutoRef<QdDataRef> data;
  if (!QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes.data()),
                             static_cast<uint32_t>(bytes.size()), &data)) {
    abort();
  }
  double ours = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      // Both results live inside the timed block, so freeing them is counted here, unlike in the
      // filter benchmarks.
      QdAutoRef<QdStringRef> text;
      QdAutoRef<QdDataRef> back;
      uint32_t error = 0;
      // Decoding runs only if encoding succeeded. Four characters stand for three bytes, so the
      // text has 13,981,016 characters before any line breaks. Checking the length alone adds
      // almost nothing to the time.
      if (!QdExecFiltersEvalBase64encode(data, &text, &error) ||
          !QdExecFiltersEvalBase64decode(text, &back, &error) ||
          QdDataGetLength(back) != bytes.size()) {
        abort();
      }
    });
  }
  qd_bench::ReportPeer(
      state, "tclsh", ours / double(state.iterations()),
      qd_bench::TclTextSeconds(
          "base64", bytes, "set r [binary decode base64 [binary encode base64 -maxlen 72 $text]]"));
}

// No sizes are passed here or below, since each benchmark fixes its own input.
BENCHMARK(BM_FilterLinesWildcard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLinesRegex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLinesWhere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetOfWordIn1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortLinesText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortLinesNumeric)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortLinesDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64RoundTrip10MB)->Unit(benchmark::kMillisecond);

}  // namespace
