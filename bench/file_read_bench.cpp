// Reading and writing open files and running shell commands against tclsh 8.6 and Python 3
// doing the same work in the same run: a file read line by line (native text, which is UTF-8
// here, and UTF-8 named) and whole until its end, 1,000,000 lines written, and 1,000 runs of
// shell("true"); the line-by-line read also as a handler's loop runs it. "tclsh_s" and
// "python_s" are the peers' seconds, "x_tclsh" and "x_python" ours divided by theirs (below 1:
// ours is faster).
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bench/bench_objects.h"
#include "bench/bench_support.h"
#include "engine/commands/open_files.h"
#include "engine/commands/processes.h"
#include "engine/script/eval_result.h"
#include "engine/script/handler.h"
#include "engine/script/variable.h"
#include "engine/script/script.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"
#include "platform/linux-system/system_layer.h"

namespace {

// Each benchmark calls Start, prepares its input outside the clock and hands Timed a callable for
// our side plus Tcl and Python source for the peers. Timed averages our seconds, then Report runs
// the peers and records the ratios. Apart from LinesScript, which sends a message to a stack, the
// benchmarks call the QdExecFiles functions directly with a Script's context. The static in Start
// runs QdOsInitialize once, after the script engine is up, and a failure aborts the program.
void Start() {
  qd_bench::StartScriptEngine();
  static const bool started = QdOsInitialize();
  if (!started) abort();
}

// A text file of `megabytes` MB in lines of about 60 bytes, a few of them not ASCII.
const std::string &TextFile(int64_t megabytes) {
  // Keeps one path per size, so later benchmarks reuse the file. The returned reference stays good
  // when other sizes are added, because std::map does not move its elements.
  static std::map<int64_t, std::string> files;
  std::string &path = files[megabytes];
  if (!path.empty()) return path;
  std::string text;
  const size_t size = size_t(megabytes) << 20;
  // The loop stops at the first line that reaches size, so the text overshoots by less than one
  // line of about 60 bytes; the spare 100 avoid a regrowth.
  text.reserve(size + 100);
  for (int64_t line = 0; text.size() < size; ++line) {
    text += "line " + std::to_string(line) + " of the benchmark text, some words to read";
    if (line % 16 == 0) text += " caf\xC3\xA9";
    text += '\n';
  }
  path = qd_bench::TempFile(text);
  return path;
}

// A handler whose "it" the reads fill.
struct Script {
  // Must stand before ctx, which is built from its address. The activation lasts as long as the
  // Script, so the Script has to outlive the calls that use ctx.
  QdHandler handler{kQdHandlerTypeMessage, false};
  QdExecContext ctx{nullptr, nullptr, &handler};
  Script() {
    handler.declareIt();
    if (!handler.beginActivation(ctx, nullptr)) abort();
  }
  ~Script() { handler.endActivation(); }
};

QdNameRef Name(const std::string &path) {
  QdNameRef name = nullptr;
  if (!QdNameCreateWithNativeChars(path.data(), uint32_t(path.size()), &name)) abort();
  return name;
}

// A null or non-string result counts as no match, and the type test has to come before the cast.
bool ResultIs(const char *text) {
  QdValueRef result = gResult->getValueRef();
  return result != nullptr && QdValueGetTypeCode(result) == kQdValueTypeCodeString &&
         QdStringIsEqualToCString(static_cast<QdStringRef>(result), text,
                                  kQdStringOptionCompareExact);
}

// Adds no figures for a peer whose PeerSeconds comes back empty. A Python script whose first
// characters are exactly "def run" gets a bare header here, runs three times and prints its
// fastest time; kPythonLines takes this way, while the script in WriteLines starts with "n =
// int(n)" and goes through the shared PythonScript. A new script that reads a path must therefore
// begin with "def run".
void Report(benchmark::State &state, const std::string &tcl, const std::string &python,
            const std::string &argument, double ours) {
  const auto &tcl_seconds = qd_bench::PeerSeconds(qd_bench::Tcl(), qd_bench::TclScript(tcl),
                                                  argument);
  if (!tcl_seconds.empty()) qd_bench::ReportPeer(state, "tclsh", ours, tcl_seconds[0]);
  // The reads hand the peers a path, which the shared Python prologue would take for a size.
  const std::string python_script =
      python.rfind("def run", 0) == 0
          ? "import sys, time\n" + python +
                "runs = [run() for _ in range(3)]\nprint(min(r[0] for r in runs))\n"
          : qd_bench::PythonScript(python);
  const auto &python_seconds =
      qd_bench::PeerSeconds(qd_bench::Python(), python_script, argument);
  if (!python_seconds.empty()) qd_bench::ReportPeer(state, "python", ours, python_seconds[0]);
}

// The peers start only after our last iteration, so they do not compete with it for the machine.
// With the single iteration registered below, the average is that one run.
template <typename Work>
void Timed(benchmark::State &state, Work work, const std::string &tcl, const std::string &python,
           const std::string &argument) {
  double total = 0;
  for (auto _ : state) total += qd_bench::Seconds(work);
  Report(state, tcl, python, argument, total / double(state.iterations()));
}

// The peers' scripts see the argument as n in Python; in Tcl as $n.
const char kTclLines[] =
    "proc run {} {\n  global n enc\n  set f [open [lindex $::argv 0] r]\n"
    "  fconfigure $f -encoding utf-8 -translation auto\n"
    "  set t [clock microseconds]\n  while {[gets $f line] >= 0} {}\n"
    "  set t [expr {[clock microseconds] - $t}]\n  close $f\n  return [list $t]\n}\n";
// The path comes from sys.argv, and opening and closing stay outside the timed span. newline=None
// accepts the usual line endings, as -translation auto does in Tcl.
const char kPythonLines[] =
    "def run():\n  f = open(sys.argv[1], encoding='utf-8', newline=None)\n"
    "  t = time.perf_counter()\n  for line in f: pass\n  t = time.perf_counter() - t\n"
    "  f.close()\n  return [t]\n";
const char kTclWhole[] =
    "proc run {} {\n  set f [open [lindex $::argv 0] r]\n"
    "  fconfigure $f -encoding utf-8 -translation auto\n"
    "  set t [clock microseconds]\n  set text [read $f]\n"
    "  set t [expr {[clock microseconds] - $t}]\n  close $f\n  return [list $t]\n}\n";
// Naming the text keeps it alive until run returns, so freeing it falls after the clock has been
// read.
const char kPythonWhole[] =
    "def run():\n  f = open(sys.argv[1], encoding='utf-8', newline=None)\n"
    "  t = time.perf_counter()\n  text = f.read()\n  t = time.perf_counter() - t\n"
    "  f.close()\n  return [t]\n";

void LineByLine(benchmark::State &state, QdFileEncoding encoding) {
  Start();
  const std::string &path = TextFile(state.range(0));
  QdAutoRef<QdNameRef> name(Name(path));
  Script script;
  Timed(
      state,
      [&] {
        QdExecFilesOpenFile(script.ctx, name, 3, encoding);
        // The result tells of this file only after a read, hence the test at the bottom. A read
        // that leaves anything but "eof" goes round again.
        do {
          QdExecFilesReadFromFileFor(script.ctx, name, QdFilePosition(), 1, kQdReadUnitLine,
                                     4294967295.0, 0);
        } while (!ResultIs("eof"));
        QdExecFilesCloseFile(script.ctx, name);
      },
      kTclLines, kPythonLines, path);
}

void LinesNative(benchmark::State &state) {
  LineByLine(state, kQdFileEncodingText);
}

void LinesUTF8(benchmark::State &state) {
  LineByLine(state, kQdFileEncodingUTF8);
}

// A stack whose script reads the file given line by line to its end.
class LinesStack : public QdObject {
 public:
  explicit LinesStack(QdObject &root) { parent = &root; }
  QdChunkType getChunkType() const override { return kQdChunkTypeStack; }
  QdObject *findStack() override { return this; }
};

// Mirrors LineByLine with kQdFileEncodingText, so the gap to LinesNative shows what running the
// loop as script adds. The handler name must match the message sent below.
const char kLinesScript[] =
    "on readLines pPath\n  open file pPath for text read\n  repeat forever\n"
    "    read from file pPath for 1 line\n    if the result is \"eof\" then exit repeat\n"
    "  end repeat\n  close file pPath\nend readLines\n";

// The same reads as a handler runs them, statement by statement.
void LinesScript(benchmark::State &state) {
  Start();
  const std::string &path = TextFile(state.range(0));
  // Declared before the stack that points to it as parent, so it is destroyed after it.
  QdObject root;
  LinesStack stack(root);
  QdAutoRef<QdStringRef> script, argument;
  if (!QdStringCreateWithCString(kLinesScript, &script) ||
      !QdStringCreateWithNativeChars(path.data(), uint32_t(path.size()), &argument))
    abort();
  stack.setScriptRef(script);
  Timed(
      state,
      [&] {
        QdParameter parameter;
        parameter.setValue(argument);
        if (stack.message(QdNAME("readLines"), &parameter) != kQdExecStatusNormal) abort();
      },
      kTclLines, kPythonLines, path);
}

void UntilEnd(benchmark::State &state) {
  Start();
  const std::string &path = TextFile(state.range(0));
  QdAutoRef<QdNameRef> name(Name(path));
  QdAutoRef<QdStringRef> end;
  // TextFile never writes U+0004, so no character of the text stops the read before the end of the
  // file.
  const char16_t eot = 4;
  if (!QdStringCreateWithChars(&eot, 1, &end)) abort();
  Script script;
  Timed(
      state,
      [&] {
        QdExecFilesOpenFile(script.ctx, name, 3, kQdFileEncodingText);
        QdExecFilesReadFromFileUntil(script.ctx, name, QdFilePosition(), end, 4294967295.0, 0);
        QdExecFilesCloseFile(script.ctx, name);
      },
      kTclWhole, kPythonWhole, path);
}

void WriteLines(benchmark::State &state) {
  Start();
  const int64_t count = state.range(0);
  const std::string path = "/tmp/qd_bench_write_lines.txt";
  QdAutoRef<QdNameRef> name(Name(path));
  QdAutoRef<QdStringRef> line;
  // The string carries its own newline, while Tcl's puts adds one, so every side writes the same
  // 36 bytes a line, about 36 MB for 1,000,000 lines.
  if (!QdStringCreateWithCString("a line of text that a script writes\n", &line)) abort();
  Script script;
  const std::string tcl =
      "proc run {} {\n  global n\n  set f [open /tmp/qd_bench_peer_lines.txt w]\n"
      "  set t [clock microseconds]\n"
      "  for {set i 0} {$i < $n} {incr i} { puts $f {a line of text that a script writes} }\n"
      "  close $f\n  return [list [expr {[clock microseconds] - $t}]]\n}\n";
  const std::string python =
      "n = int(n)\ndef run():\n  t = time.perf_counter()\n"
      "  with open('/tmp/qd_bench_peer_lines.txt', 'w') as f:\n"
      "    for i in range(n): f.write('a line of text that a script writes\\n')\n"
      "  return [time.perf_counter() - t]\n";
  Timed(
      state,
      [&] {
        QdExecFilesOpenFile(script.ctx, name, 4, kQdFileEncodingText);
        for (int64_t i = 0; i < count; ++i)
          QdExecFilesWriteToFile(script.ctx, name, line, kQdReadUnitCharacter, QdFilePosition());
        // Closing is part of the timed work, as it is in both peers, so text still held in a
        // buffer is counted on every side.
        QdExecFilesCloseFile(script.ctx, name);
      },
      tcl, python, std::to_string(count));
  // Timed has already run the peers, so both files are finished with. If no peer made its file,
  // unlink just fails and the result is ignored.
  unlink(path.c_str());
  unlink("/tmp/qd_bench_peer_lines.txt");
}

void ShellTrue(benchmark::State &state) {
  Start();
  const int64_t count = state.range(0);
  QdAutoRef<QdStringRef> command;
  if (!QdStringCreateWithCString("true", &command)) abort();
  Script script;
  // Goes through /bin/sh explicitly because exec by itself starts the program without a shell;
  // shell=True does the same for Python.
  const std::string tcl =
      "proc run {} {\n  global n\n  set t [clock microseconds]\n"
      "  for {set i 0} {$i < $n} {incr i} { exec /bin/sh -c true }\n"
      "  return [list [expr {[clock microseconds] - $t}]]\n}\n";
  const std::string python =
      "import subprocess\n"
      "def run():\n  t = time.perf_counter()\n"
      "  for i in range(n): subprocess.run('true', shell=True, stdout=subprocess.PIPE)\n"
      "  return [time.perf_counter() - t]\n";
  Timed(
      state,
      [&] {
        for (int64_t i = 0; i < count; ++i) {
          QdStringRef output = nullptr;
          QdExecFilesEvalShell(script.ctx, command, output);
          // Each pass starts from a null pointer and releases what the call put there, or the
          // strings would pile up over 1,000 runs.
          if (output != nullptr) QdValueRelease(output);
        }
      },
      tcl, python, std::to_string(count));
}

}  // namespace

// The sizes are megabytes for TextFile, and Iterations(1) keeps the library from repeating the 100
// MB read to gain accuracy.
BENCHMARK(LinesNative)->Apply([](auto *b) { qd_bench::Sizes(b, {1, 100}); })
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LinesUTF8)->Apply([](auto *b) { qd_bench::Sizes(b, {1, 100}); })
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LinesScript)->Apply([](auto *b) { qd_bench::Sizes(b, {1, 100}); })
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(UntilEnd)->Apply([](auto *b) { qd_bench::Sizes(b, {1, 100}); })
    ->Unit(benchmark::kMillisecond)->Iterations(1);
// Here the sizes count lines, not megabytes.
BENCHMARK(WriteLines)->Apply([](auto *b) { qd_bench::Sizes(b, {10000, 1000000}); })
    ->Unit(benchmark::kMillisecond)->Iterations(1);
// Here they count shell runs within the one iteration.
BENCHMARK(ShellTrue)->Apply([](auto *b) { qd_bench::Sizes(b, {20, 1000}); })
    ->Unit(benchmark::kMillisecond)->Iterations(1);
