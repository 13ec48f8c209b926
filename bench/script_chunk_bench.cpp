// Chunk expressions of scripts against tclsh 8.6 doing the same work in the same run: reading
// `line i of x` for every line of a text, walking every line and every word of a text as
// `repeat for each` does, and putting into item 500 of line 5000 of a 10,000-line text. Each
// reports tclsh's time as "tclsh_s" and "x_tclsh" = ours / tclsh's (below 1 means faster).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_objects.h"
#include "bench/bench_support.h"
#include "engine/script/handler.h"
#include "engine/script/script.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

namespace {

// Returns a new reference that the caller must release; the callers here hand it straight to a
// QdAutoRef.
QdStringRef MakeString(const std::string &text) {
  QdStringRef string = nullptr;
  if (!QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                               static_cast<uint32_t>(text.size()), kQdStringEncodingNative, false,
                               &string))
    abort();
  return string;
}

// `lines` lines of `items` comma-separated items each, every item a short word.
std::string Text(int64_t lines, int64_t items) {
  std::string text;
  for (int64_t line = 0; line < lines; ++line) {
    if (line > 0) text += '\n';
    for (int64_t item = 0; item < items; ++item) {
      if (item > 0) text += (item % 3 == 0) ? ", " : ",";
      text += 'w';
      text += std::to_string((line + item) % 97);
    }
  }
  return text;
}

// A handler whose locals the expressions and destination chunks read.
struct Script {
  // Declared first because ctx takes its address, and so destroyed last, after the expressions
  // parsed against it.
  QdHandler handler{kQdHandlerTypeMessage, false};
  QdExecContext ctx{nullptr, nullptr, &handler};
  // Parse does not check this bound: a benchmark that parses a fifth expression needs a larger
  // array.
  std::unique_ptr<QdExpression> owned[4];
  int used = 0;

  // Parse everything before Begin, as both users do: names are resolved against the shared
  // handler, so "x" parsed alone and the x inside a chunk mean the same local. The Script keeps
  // ownership of the returned node.
  QdExpression *Parse(const char *text, bool destination = false) {
    QdAutoRef<QdStringRef> script(MakeString(text));
    QdScriptPoint point(nullptr, nullptr, script);
    point.setHandler(&handler);
    QdExpression *root = nullptr;
    if (destination) {
      // A destination is a container to write to, so the chunk node is made here and parses
      // itself; that is what lets a caller cast the result to QdChunk.
      root = new QdChunk(true);
      if (root->parse(point, false) != kQdParseStatusNormal) abort();
    } else if (point.parseExpression(false, true, root) != kQdParseStatusNormal) {
      abort();
    }
    owned[used++].reset(root);
    return root;
  }
  // Must be called once before a local is set or read, and before the Script goes away, since the
  // destructor ends the activation unconditionally.
  void Begin() {
    if (!handler.beginActivation(ctx, nullptr)) abort();
  }
  ~Script() { handler.endActivation(); }
};

void LineByIndex(benchmark::State &state) {
  qd_bench::StartScriptEngine();
  int64_t lines = state.range(0);
  // Three items leave no spaces in a line: the first is "w0,w1,w2".
  std::string text = Text(lines, 3);
  Script script;
  QdExpression *x = script.Parse("x");
  QdExpression *i = script.Parse("i");
  QdExpression *line = script.Parse("line i of x");
  script.Begin();
  QdAutoRef<QdStringRef> value(MakeString(text));
  x->getRootVarRef()->set(script.ctx, value, kQdPutInto);
  double ours = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      for (int64_t n = 1; n <= lines; ++n) {
        QdAutoRef<QdNumberRef> number;
        QdNumberCreateWithInteger(static_cast<int32_t>(n), &number);
        // The expression is parsed once and only i changes between evaluations, so parsing is not
        // timed, while making and storing the number is.
        i->getRootVarRef()->set(script.ctx, number, kQdPutInto);
        QdExecValue result;
        line->eval(script.ctx, result);
        QdExecValueRelease(result);
      }
    });
  }
  // The Tcl loop splits the whole text again for each index, so its time grows with the square of
  // the line count. It counts from 0 where ours counts from 1.
  qd_bench::ReportPeer(state, "tclsh", ours / double(state.iterations()),
                       qd_bench::TclTextSeconds("line_" + std::to_string(lines), text,
                                                "proc run {x n} {for {set i 0} {$i < $n} {incr i} "
                                                "{set y [lindex [split $x \\n] $i]}}",
                                                "run $text " + std::to_string(lines)));
}

// Every chunk of the text copied out in turn, as `repeat for each` hands it to the loop.
void ForEach(benchmark::State &state, uint16_t chunk_type, const char *tcl_split) {
  qd_bench::StartScriptEngine();
  int64_t size = state.range(0);
  std::string text = Text(size / 64 + 1, 10);
  text.resize(static_cast<size_t>(size));
  // Overwrites bytes 0, 37, 74 and so on whatever they held, line ends included, so these spaces
  // fall independently of the line layout.
  for (size_t n = 0; n < text.size(); n += 37) text[n] = ' ';
  QdAutoRef<QdStringRef> value(MakeString(text));
  QdExecContext ctx(nullptr, nullptr, nullptr);
  double ours = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      // Created inside the timed span, so any work done on creation counts, as Tcl's building of
      // its list does.
      std::unique_ptr<QdTextChunkIterator> iterator(
          QdExecCreateTextChunkIterator(ctx, chunk_type, value, kQdRangeAll));
      while (iterator->next()) {
        QdStringRef chunk;
        QdStringCopySubstring(value, iterator->getChunk(), &chunk);
        // Keeps the copy observable so the compiler can't drop it; the release after it stops the
        // copies piling up.
        benchmark::DoNotOptimize(chunk);
        QdValueRelease(chunk);
      }
    });
  }
  // Keeps the two walks apart at the same size: "lines_65536" and "words_65536".
  std::string key =
      std::string(chunk_type == kQdChunkTypeLine ? "lines_" : "words_") + std::to_string(size);
  qd_bench::ReportPeer(
      state, "tclsh", ours / double(state.iterations()),
      qd_bench::TclTextSeconds(key, text,
                               std::string("proc run {x} {foreach c ") + tcl_split + " {set y $c}}",
                               "run $text"));
}

void ForEachLine(benchmark::State &state) {
  ForEach(state, kQdChunkTypeLine, "[split $x \\n]");
}
void ForEachWord(benchmark::State &state) {
  ForEach(state, kQdChunkTypeWord, "[regexp -all -inline {\\S+} $x]");
}

void PutIntoItemOfLine(benchmark::State &state) {
  qd_bench::StartScriptEngine();
  int64_t puts = state.range(0);
  std::string text = Text(10000, 520);
  Script script;
  QdExpression *x = script.Parse("x");
  auto *chunk = static_cast<QdChunk *>(script.Parse("item 500 of line 5000 of x", true));
  script.Begin();
  QdAutoRef<QdStringRef> value(MakeString(text));
  QdAutoRef<QdStringRef> item(MakeString("new"));
  x->getRootVarRef()->set(script.ctx, value, kQdPutInto);
  // Drops this function's reference, so that it does not keep the text shared while the puts
  // change it.
  value.reset();
  double ours = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      for (int64_t n = 0; n < puts; ++n)
        if (!chunk->putValue(script.ctx, kQdPrepositionInto, item)) abort();
    });
  }
  qd_bench::ReportPeer(
      state, "tclsh", ours / double(state.iterations()),
      qd_bench::TclTextSeconds("put_" + std::to_string(puts), text,
                               "proc run {x n} {for {set i 0} {$i < $n} {incr i} {"
                               "set ls [split $x \\n]; set l [split [lindex $ls 4999] ,]; "
                               "lset l 499 new; lset ls 4999 [join $l ,]; set x [join $ls \\n]}}",
                               "run $text " + std::to_string(puts)));
}

}  // namespace

BENCHMARK(LineByIndex)->Apply([](auto *b) {
                        qd_bench::Sizes(b, {1000, 10000});
                      }) -> Unit(benchmark::kMillisecond);
// Sizes are bytes of text, 64 KB and 1 MB.
BENCHMARK(ForEachLine)->Apply([](auto *b) {
                        qd_bench::Sizes(b, {65536, 1 << 20});
                      }) -> Unit(benchmark::kMillisecond);
BENCHMARK(ForEachWord)->Apply([](auto *b) {
                        qd_bench::Sizes(b, {65536, 1 << 20});
                      }) -> Unit(benchmark::kMillisecond);
// Sizes are puts per iteration; the text has 10,000 lines at both.
BENCHMARK(PutIntoItemOfLine)->Apply([](auto *b) {
                              qd_bench::Sizes(b, {1, 20});
                            }) -> Unit(benchmark::kMillisecond);
