// Speed of the script tokenizer: reading every token of a large script and classifying it, with
// each word and sign looked up in the factor table and each statement's first word in the
// command table, as the parsers do.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>

#include "bench/bench_support.h"
#include "engine/script/script.h"
#include "foundation/foundation.h"

namespace {

// The library may call a benchmark function several times, so the function-local static makes both
// initialisers run only once per process. A failure in either aborts.
void StartFoundation() {
  static const bool started = QdInitialize() && QdScriptStateInitialize();
  if (!started) abort();
}

// A handler of the kind installer stacks hold, repeated up to the size asked.
QdStringRef MakeScript(size_t size) {
  static const char kHandler[] =
      "on mouseUp pTarget -- start the next step\r\n"
      "  put the number of lines of field \"log\" into tCount\r\n"
      "  repeat with i = 1 to tCount\r\n"
      "    if line i of field \"log\" contains \"done; ok\" then\r\n"
      "      add 1 to sDone[\"steps\"] # one more\r\n"
      "    else if tCount >= 0x1F and i <> 2.5e3 then\r\n"
      "      put char 1 to -1 of word 2 of it & \" \" && tCount after tResult\r\n"
      "    end if\r\n"
      "  end repeat\r\n"
      "  /* report */ set the itemdelimiter to comma; answer tResult\r\n"
      "  dispatch \"actionNext\" to me with (tCount * 2) \\\r\n"
      "    , \"more\"\r\n"
      "end mouseUp\r\n\r\n";
  std::string text;
  // The loop stops at the first whole handler that reaches the size, so the text can overshoot by
  // almost one handler, and the reserve covers that.
  text.reserve(size + sizeof kHandler);
  while (text.size() < size) text += kHandler;
  // Cutting to the exact size keeps the byte rate true, though the last handler may end in the
  // middle of a statement or a token.
  text.resize(size);
  QdStringRef script = nullptr;
  if (!QdStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), &script))
    abort();
  return script;
}

void BM_TokenizeAndClassify(benchmark::State &state) {
  StartFoundation();
  QdStringRef script = MakeScript(static_cast<size_t>(state.range(0)));
  uint64_t tokens = 0, keywords = 0;
  for (auto _ : state) {
    // A new point for each pass starts again at the first character of the script.
    QdScriptPoint point(nullptr, nullptr, script);
    bool statement_start = true;
    for (;;) {
      QdTokenClass token_class;
      QdParseStatus status = point.next(token_class);
      // An error ends the pass just as the end of the script does, so the "tokens" counter shows
      // how far the reading got.
      if (status == kQdParseStatusEndOfFile || status == kQdParseStatusError) break;
      if (status == kQdParseStatusEndOfLine) {
        if (point.skipToEndOfLine() == kQdParseStatusEndOfFile) break;
        statement_start = true;
        continue;
      }
      ++tokens;
      const QdKeywordEntry *row;
      if (token_class == kQdTokenClassIdentifier || token_class == kQdTokenClassOperator ||
          token_class == kQdTokenClassMinus) {
        // In "add 1 to sDone", "add" is looked up among the commands and "to" among the factors,
        // while "1" is counted but not looked up.
        QdKeywordTableId table = statement_start ? kQdKeywordTableCommands : kQdKeywordTableFactors;
        if (point.lookup(table, row) == kQdParseStatusNormal) ++keywords;
      }
      statement_start = false;
    }
    benchmark::DoNotOptimize(keywords);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  // The counts add up over all passes, so dividing by the iterations gives the figure for one
  // pass.
  state.counters["tokens"] = static_cast<double>(tokens) / state.iterations();
  state.counters["keywords"] = static_cast<double>(keywords) / state.iterations();
  QdValueRelease(script);
}

BENCHMARK(BM_TokenizeAndClassify)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {1 << 20, 10 << 20})->Unit(benchmark::kMillisecond);
});

}  // namespace
