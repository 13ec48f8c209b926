// The common shapes of whole scripts, each run as a handler of an object script and timed from
// the message to its return, against the same work in tclsh 8.6 and Python 3 in the same run:
// chunks by number inside a loop (lines in order, in an order jumping about the text and
// backwards, items, true words and tokens), array elements with keys made by concatenation,
// word frequencies counted into an array, calls of command handlers (one without statements, one
// with a statement) and of function handlers, text built from numbers, appends, an arithmetic
// loop and walks over every line, word and item. "x_tclsh" and "x_python" are our time over
// theirs (below 1 means faster).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_objects.h"
#include "bench/bench_support.h"
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

namespace {

// Each shape has a set-up handler (untimed: it builds the texts and arrays in globals) and a
// timed one; both take the size as their parameter and the timed one leaves a check value in
// gResult.
const char *const kShapesScript = R"(global gText, gResult, gArray
on makeLines pN
  put empty into gText
  repeat with i = 1 to pN
    put "w" & i & " alpha beta gamma delta" & i & " zeta,i" & i & ",end" & return after gText
  end repeat
end makeLines

on wordOfLine pN
  put gText into t
  repeat with i = 1 to pN
    put word 5 of line i of t into w
  end repeat
  put w into gResult
end wordOfLine

-- Lines in an order that jumps about the text, and backwards. The jump is the whole number
-- nearest 0.618 of the size that is prime to it, so every line is read once and neighbouring
-- reads land far apart at every size (a fixed stride would step by a few lines at some sizes).
function spreadStride pN
  put round(pN * 0.618034) into tStride
  repeat while greatestCommonDivisor(tStride, pN) <> 1
    add 1 to tStride
  end repeat
  return tStride
end spreadStride

function greatestCommonDivisor pA, pB
  repeat while pB <> 0
    put pA mod pB into tRest
    put pB into pA
    put tRest into pB
  end repeat
  return pA
end greatestCommonDivisor

on wordOfLineRandom pN
  put gText into t
  put spreadStride(pN) into tStride
  repeat with j = 1 to pN
    put word 5 of line ((j * tStride) mod pN + 1) of t into w
  end repeat
  put w into gResult
end wordOfLineRandom

on wordOfLineReverse pN
  put gText into t
  repeat with i = pN down to 1
    put word 5 of line i of t into w
  end repeat
  put w into gResult
end wordOfLineReverse

on itemOfLine pN
  put gText into t
  repeat with i = 1 to pN
    put item 2 of line i of t into w
  end repeat
  put w into gResult
end itemOfLine

on trueWordByNumber pN
  put gText into t
  repeat with i = 1 to pN
    put trueword (i * 8 - 3) of t into w
  end repeat
  put w into gResult
end trueWordByNumber

on tokenByNumber pN
  put gText into t
  repeat with i = 1 to pN
    put token (i * 10 - 3) of t into w
  end repeat
  put w into gResult
end tokenByNumber

on makeItems pN
  put empty into gText
  repeat with i = 1 to pN
    put "x" & i & "," after gText
  end repeat
end makeItems

on itemByNumber pN
  put gText into s
  repeat with i = 1 to pN
    put item (i * 50 + 1) of s into w
  end repeat
  put w into gResult
end itemByNumber

on fillArray pN
  put empty into gArray
  repeat with i = 1 to pN
    put i into gArray["k" & i]
  end repeat
end fillArray

on fetchKeys pN
  put 0 into s
  repeat with i = 1 to pN
    put gArray["k" & i] into v
  end repeat
  put v into gResult
end fetchKeys

on storeKeys pN
  repeat with i = 1 to pN
    put i into a["k" & i]
  end repeat
  put a["k" & pN] into gResult
end storeKeys

on buildText pN
  put empty into t
  repeat with i = 1 to pN
    put "line " & i & " of the text" & return after t
  end repeat
  put the length of t into gResult
end buildText

on arithmetic pN
  put 0 into x
  repeat with i = 1 to pN
    put (x + i * 3) mod 1000003 into x
  end repeat
  put x into gResult
end arithmetic

on appendText pN
  put empty into t
  repeat with i = 1 to pN
    put "abc" after t
  end repeat
  put the length of t into gResult
end appendText

on appendMeasuring pN
  put empty into t
  repeat while the length of t < pN * 3
    put "abc" after t
  end repeat
  put the length of t into gResult
end appendMeasuring

on doNothing pA, pB
end doNothing

function identity pA, pB
  return pA
end identity

on commandCalls pN
  repeat with i = 1 to pN
    doNothing i, 2
  end repeat
  put i into gResult
end commandCalls

-- A called handler that runs a statement binds its parameters, which one without any skips.
on keepFirst pA, pB
  put pA into tLast
end keepFirst

on commandCallsWithAStatement pN
  repeat with i = 1 to pN
    keepFirst i, 2
  end repeat
  put i into gResult
end commandCallsWithAStatement

on functionCalls pN
  repeat with i = 1 to pN
    put identity(i, 2) into x
  end repeat
  put x into gResult
end functionCalls

-- pN kilobytes of words, a few hundred different ones, in lines.
on makeWords pN
  put empty into gText
  put 0 into k
  repeat while the length of gText < pN * 1024
    add 1 to k
    put "word" & (k * 7919 mod 613) & " the" && "w" & (k mod 37) & return after gText
  end repeat
end makeWords

on wordFrequencies pN
  put gText into t
  repeat for each word w in t
    add 1 to a[w]
  end repeat
  put a["the"] into gResult
end wordFrequencies

on walkLines pN
  put gText into t
  put 0 into c
  repeat for each line l in t
    repeat for each word w in l
      add 1 to c
    end repeat
    repeat for each item m in l
      add 1 to c
    end repeat
  end repeat
  put c into gResult
end walkLines
)";

// The set-up and the timed handler of a shape, with the same work in Tcl and Python: the peers'
// set-up runs once at the top level (where the harness's own loop uses the names a, b and t),
// and their work is timed inside `run`, which sees the size in n and the set-up's text in text.
// Our handler's locals are freed before it returns, inside its timed span, so a peer's work
// frees the large array or text it built before its clock stops.
struct Shape {
  // Null when the shape needs no prepared data; RunShape then sends no set-up message and ignores
  // the scale.
  const char *setUp;
  int setUpScale;  // the set-up's size over the timed handler's
  const char *handler;
  // Runs at the top level, so it is also where a shape defines the procs its work calls. It is
  // pasted directly before "proc run", so text that isn't empty must end with a line end.
  const char *tclSetUp;
  // Becomes part of the body of `run`, which declares only n and text as globals; work that needs
  // another global must declare it itself, as kFetchKeys does with arr.
  const char *tclWork;
  const char *pythonSetUp;
  // Pasted into the body of a Python function, so each line must be indented by at least two
  // spaces.
  const char *pythonWork;
};

const char *const kTclLines =
    "set text {}\nfor {set i 1} {$i <= $n} {incr i} "
    "{append text \"w$i alpha beta gamma delta$i zeta,i$i,end\\n\"}\n";
const char *const kPythonLines =
    "text = ''.join('w%d alpha beta gamma delta%d zeta,i%d,end\\n' % (i, i, i) "
    "for i in range(1, n + 1))\n";
// Multiplies n by 100 itself, because the peers get the unscaled size; this must agree with the
// setUpScale of kItemByNumber.
const char *const kTclItems =
    "set text {}\nfor {set i 1} {$i <= $n * 100} {incr i} {append text \"x$i,\"}\n";
const char *const kPythonItems =
    "text = ''.join('x%d,' % i for i in range(1, n * 100 + 1))\n";

// The clock is read inside `run`, so the set-up and the start of tclsh stay out of the time. The
// result is a list of one element, in microseconds.
std::string TclPeer(const Shape &shape) {
  return qd_bench::TclScript(std::string(shape.tclSetUp) +
                             "proc run {} {\n  global n text\n  set t [clock microseconds]\n" +
                             shape.tclWork +
                             "\n  return [list [expr {[clock microseconds] - $t}]]\n}\n");
}

// Python reads n and text as module globals without declaring them, which holds only while the
// work doesn't assign to them. The time returned is in seconds.
std::string PythonPeer(const Shape &shape) {
  return qd_bench::PythonScript(std::string(shape.pythonSetUp) +
                                "def run():\n  t = time.perf_counter()\n" + shape.pythonWork +
                                "\n  return [time.perf_counter() - t]\n");
}

// The size travels as decimal text, such as "1000", so the handler turns it into a number itself.
// A status other than normal stops the whole run, so a script that fails early can't be reported
// as a fast one.
void Send(QdObject &stack, const char *message, int64_t n) {
  QdAutoRef<QdStringRef> count;
  if (!QdStringFormat(&count, "%lld", static_cast<long long>(n))) abort();
  QdParameter parameter;
  parameter.setValue(count);
  if (stack.message(QdNAME(message), &parameter) != kQdExecStatusNormal) abort();
}

// The set-up is sent once, before the loop, and its result stays in the script's globals, so each
// iteration works on the same data. The handlers must therefore leave gText and gArray unchanged,
// which is why they copy the text to a local or only read from it.
void RunShape(benchmark::State &state, const Shape &shape) {
  qd_bench::StartScriptEngine();
  int64_t n = state.range(0);
  // Declared before the stack, which points to it as its parent, so it outlives the stack.
  QdObject root;
  BenchObject<kQdChunkTypeStack> stack(&root);
  QdAutoRef<QdStringRef> script;
  if (!QdStringCreateWithCString(kShapesScript, &script)) abort();
  stack.setScriptRef(script);
  // For kItemByNumber a size of 200 sends makeItems 20000.
  if (shape.setUp != nullptr) Send(stack, shape.setUp, n * shape.setUpScale);
  double ours = 0;
  // Times the entire Send, including the formatting of the size; that is a fixed cost per message,
  // which matters less as n grows.
  for (auto _ : state) ours += qd_bench::Seconds([&] { Send(stack, shape.handler, n); });
  ours /= double(state.iterations());
  // An item here is one unit of the size: a line, a call or an append, but a kilobyte of text for
  // the word frequencies.
  state.SetItemsProcessed(state.iterations() * n);
  qd_bench::ReportScriptPeer(state, "tclsh", qd_bench::Tcl(), TclPeer(shape), 0, ours);
  qd_bench::ReportScriptPeer(state, "python", qd_bench::Python(), PythonPeer(shape), 0, ours);
}

// The peers split the text once and then index the list, while our handler asks for each line by
// number in the text itself. Word 5 is index 4 in the peers, since they count from 0; both end on
// "delta1000" for 1000 lines.
const Shape kWordOfLine = {
    "makeLines", 1, "wordOfLine", kTclLines,
    "set ls [split $text \\n]\nfor {set i 0} {$i < $n} {incr i} "
    "{set w [lindex [lindex $ls $i] 4]}",
    kPythonLines,
    "  ls = text.split('\\n')\n  for i in range(n):\n    w = ls[i].split()[4]"};

// The peers find the same stride as spreadStride.
const Shape kWordOfLineRandom = {
    "makeLines", 1, "wordOfLineRandom", kTclLines,
    "set s [expr {round($n * 0.618034)}]\n"
    "while 1 {set a $s; set b $n; while {$b} {set r [expr {$a % $b}]; set a $b; set b $r}; "
    "if {$a == 1} break; incr s}\n"
    "set ls [split $text \\n]\nfor {set j 1} {$j <= $n} {incr j} "
    "{set w [lindex [lindex $ls [expr {($j * $s) % $n}]] 4]}",
    kPythonLines,
    "  s = round(n * 0.618034)\n  while True:\n    a, b = s, n\n    while b:\n"
    "      a, b = b, a % b\n    if a == 1:\n      break\n    s += 1\n"
    "  ls = text.split('\\n')\n  for j in range(1, n + 1):\n    w = ls[(j * s) % n].split()[4]"};

// Index n - 1 down to 0 matches lines pN down to 1, so the last word read is "delta1".
const Shape kWordOfLineReverse = {
    "makeLines",
    1,
    "wordOfLineReverse",
    kTclLines,
    "set ls [split $text \\n]\nfor {set i [expr {$n - 1}]} {$i >= 0} {incr i -1} "
    "{set w [lindex [lindex $ls $i] 4]}",
    kPythonLines,
    "  ls = text.split('\\n')\n  for i in range(n - 1, -1, -1):\n    w = ls[i].split()[4]"};

// The called handler is empty on all three sides, so what is measured is the call with two
// arguments plus the loop around it.
const Shape kCommandCalls = {nullptr,
                             0,
                             "commandCalls",
                             "proc doNothing {a b} {}\n",
                             "for {set i 1} {$i <= $n} {incr i} {doNothing $i 2}",
                             "def doNothing(a, b):\n  pass\n",
                             "  for i in range(1, n + 1):\n    doNothing(i, 2)"};

// Differs from kCommandCalls only in the one assignment in the called handler, so the gap between
// the two shows what binding the parameters and running a statement add to a call.
const Shape kCommandCallsWithAStatement = {nullptr,
                                           0,
                                           "commandCallsWithAStatement",
                                           "proc keepFirst {a b} {set last $a}\n",
                                           "for {set i 1} {$i <= $n} {incr i} {keepFirst $i 2}",
                                           "def keepFirst(a, b):\n  last = a\n",
                                           "  for i in range(1, n + 1):\n    keepFirst(i, 2)"};

// The returned value is stored on each turn, so this covers passing a result back as well as the
// call.
const Shape kFunctionCalls = {nullptr,
                              0,
                              "functionCalls",
                              "proc identity {a b} {return $a}\n",
                              "for {set i 1} {$i <= $n} {incr i} {set x [identity $i 2]}",
                              "def identity(a, b):\n  return a\n",
                              "  for i in range(1, n + 1):\n    x = identity(i, 2)"};

// Line k is "word" and k * 7919 mod 613, then "the", then "w" and k mod 37; the first is "word563
// the w1". As 613 is prime, the first word takes all 613 values before repeating, which gives 613
// + 37 + 1 = 651 different words. The smallest size, 16 KB, has over 1000 lines and so already
// reaches them all.
const char *const kTclWords =
    "set text {}\nset k 0\nwhile {[string length $text] < $n * 1024} "
    "{incr k; append text \"word[expr {$k * 7919 % 613}] the w[expr {$k % 37}]\n\"}\n";
// Adds up the length as it goes, so the loop stops at the same line as the other two without
// joining the parts to measure them.
const char *const kPythonWords =
    "parts = []\nk = 0\nsize = 0\nwhile size < n * 1024:\n  k += 1\n"
    "  p = 'word%d the w%d\\n' % (k * 7919 % 613, k % 37)\n  parts.append(p)\n  size += len(p)\n"
    "text = ''.join(parts)\n";

// The number of keys stays at 651 for both sizes, so a larger text adds increments of existing
// elements, not a larger array. The array is local and starts empty for each message.
const Shape kWordFrequencies = {
    "makeWords",
    1,
    "wordFrequencies",
    kTclWords,
    "foreach w [regexp -all -inline {\\S+} $text] {incr a($w)}\nset c [array size a]\nunset a",
    kPythonWords,
    "  a = {}\n  for w in text.split():\n    a[w] = a.get(w, 0) + 1\n  c = len(a)\n  del a"};

const Shape kItemOfLine = {
    "makeLines", 1, "itemOfLine", kTclLines,
    "set ls [split $text \\n]\nfor {set i 0} {$i < $n} {incr i} "
    "{set w [lindex [split [lindex $ls $i] ,] 1]}",
    kPythonLines,
    "  ls = text.split('\\n')\n  for i in range(n):\n    w = ls[i].split(',')[1]"};

// The true words of a line are its eight runs of letters and digits; its tokens are those
// of the script tokenizer, the two commas among them.
const Shape kTrueWordByNumber = {
    "makeLines", 1, "trueWordByNumber", kTclLines,
    "set ws [regexp -all -inline {\\w+} $text]\nfor {set i 1} {$i <= $n} {incr i} "
    "{set w [lindex $ws [expr {$i * 8 - 4}]]}",
    kPythonLines,
    "  import re\n  ws = re.findall(r'\\w+', text)\n"
    "  for i in range(1, n + 1):\n    w = ws[i * 8 - 4]"};

const Shape kTokenByNumber = {
    "makeLines", 1, "tokenByNumber", kTclLines,
    "set ws [regexp -all -inline {\\w+|,} $text]\nfor {set i 1} {$i <= $n} {incr i} "
    "{set w [lindex $ws [expr {$i * 10 - 4}]]}",
    kPythonLines,
    "  import re\n  ws = re.findall(r'\\w+|,', text)\n"
    "  for i in range(1, n + 1):\n    w = ws[i * 10 - 4]"};

// The set-up makes 100 items for each read and the reads are 50 apart, so the furthest one, n * 50
// + 1, stays near the middle of the text. The first read is item 51, "x51", at index 50 in the
// peers.
const Shape kItemByNumber = {
    "makeItems", 100, "itemByNumber", kTclItems,
    "set l [split $text ,]\nfor {set i 1} {$i <= $n} {incr i} "
    "{set w [lindex $l [expr {$i * 50}]]}",
    kPythonItems,
    "  l = text.split(',')\n  for i in range(1, n + 1):\n    w = l[i * 50]"};

// The array is filled untimed at Tcl's top level under its global name, and `run` has to declare
// it to see it. The key is built anew for each fetch, so the time covers concatenation and lookup
// together.
const Shape kFetchKeys = {
    "fillArray", 1, "fetchKeys",
    "for {set i 1} {$i <= $n} {incr i} {set ::arr(k$i) $i}\n",
    "global arr\nfor {set i 1} {$i <= $n} {incr i} {set v $arr(k$i)}",
    "a = {'k' + str(i): i for i in range(1, n + 1)}\n",
    "  for i in range(1, n + 1):\n    v = a['k' + str(i)]"};

// The array is a local on all sides, so each run inserts n new keys into an empty array and then
// pays for freeing it.
const Shape kStoreKeys = {nullptr, 0, "storeKeys", "",
                          "for {set i 1} {$i <= $n} {incr i} {set a(k$i) $i}\nunset a", "",
                          "  a = {}\n  for i in range(1, n + 1):\n    a['k' + str(i)] = i\n  del a"};

const Shape kBuildText = {
    nullptr, 0, "buildText", "",
    "set s {}\nfor {set i 1} {$i <= $n} {incr i} {append s \"line $i of the text\\n\"}\nunset s",
    "",
    "  s = ''\n  for i in range(1, n + 1):\n    s += 'line ' + str(i) + ' of the text\\n'\n"
    "  del s"};

// The remainder keeps x below 1000003 (it runs 3, 9, 18 and so on), so at the largest size x + i *
// 3 stays under 32 million: small enough to be exact in a double and to fit 32 bits.
const Shape kArithmetic = {
    nullptr, 0, "arithmetic", "",
    "set x 0\nfor {set i 1} {$i <= $n} {incr i} {set x [expr {($x + $i * 3) % 1000003}]}", "",
    "  x = 0\n  for i in range(1, n + 1):\n    x = (x + i * 3) % 1000003"};

// The piece is constant, so this is the append alone, without the number conversion and joining of
// kBuildText; 10000 appends give a length of 30000.
const Shape kAppendText = {nullptr, 0, "appendText", "",
                           "set s {}\nfor {set i 1} {$i <= $n} {incr i} {append s abc}\nunset s", "",
                           "  s = ''\n  for i in range(1, n + 1):\n    s += 'abc'\n  del s"};

// Appends that read the length of the text they grow before each one (tclsh reads the length
// in bytes, the same for this ASCII text, since counting its characters walks the text).
const Shape kAppendMeasuring = {
    nullptr, 0, "appendMeasuring", "",
    "set s {}\nwhile {[string bytelength $s] < $n * 3} {append s abc}\nunset s", "",
    "  s = ''\n  while len(s) < n * 3:\n    s += 'abc'\n  del s"};

// Each line adds six words and three items, so 1000 lines count 9000. The inner walks start afresh
// on each line, so the cost of setting up a walk over a short text weighs heavily here.
const Shape kWalkLines = {
    "makeLines", 1, "walkLines", kTclLines,
    "set c 0\nforeach l [split $text \\n] {\n"
    "  foreach w [regexp -all -inline {\\S+} $l] {incr c}\n"
    "  foreach m [split $l ,] {incr c}\n}",
    kPythonLines,
    "  c = 0\n  for l in text.split('\\n'):\n    for w in l.split():\n      c += 1\n"
    "    for m in l.split(','):\n      c += 1"};

// The benchmark library calls a function that takes only the state, so these wrappers tie each
// shape to a name in the report.
void BM_WordOfLineByNumber(benchmark::State &state) { RunShape(state, kWordOfLine); }
void BM_WordOfLineRandomOrder(benchmark::State &state) { RunShape(state, kWordOfLineRandom); }
void BM_WordOfLineReverseOrder(benchmark::State &state) { RunShape(state, kWordOfLineReverse); }
void BM_CommandHandlerCalls(benchmark::State &state) { RunShape(state, kCommandCalls); }
void BM_CommandHandlerCallsWithAStatement(benchmark::State &state) {
  RunShape(state, kCommandCallsWithAStatement);
}
void BM_FunctionHandlerCalls(benchmark::State &state) { RunShape(state, kFunctionCalls); }
void BM_WordFrequencies(benchmark::State &state) { RunShape(state, kWordFrequencies); }
void BM_ItemOfLineByNumber(benchmark::State &state) { RunShape(state, kItemOfLine); }
// A line has eight true words, so i * 8 - 3 is the fifth of line i: number 13 is "delta2". The
// number counts from the start of the whole text, not of a line.
void BM_TrueWordByNumber(benchmark::State &state) { RunShape(state, kTrueWordByNumber); }
void BM_TokenByNumber(benchmark::State &state) { RunShape(state, kTokenByNumber); }
void BM_ItemByNumber(benchmark::State &state) { RunShape(state, kItemByNumber); }
void BM_FetchTextKeys(benchmark::State &state) { RunShape(state, kFetchKeys); }
void BM_StoreTextKeys(benchmark::State &state) { RunShape(state, kStoreKeys); }
void BM_BuildTextFromNumbers(benchmark::State &state) { RunShape(state, kBuildText); }
void BM_ArithmeticLoop(benchmark::State &state) { RunShape(state, kArithmetic); }
void BM_AppendText(benchmark::State &state) { RunShape(state, kAppendText); }
// Makes the same n appends as BM_AppendText, since the loop stops once the length reaches 3 * n;
// the difference between the two is the n + 1 length checks.
void BM_AppendWhileMeasuring(benchmark::State &state) { RunShape(state, kAppendMeasuring); }
void BM_WalkLinesWordsItems(benchmark::State &state) { RunShape(state, kWalkLines); }

// The one place that sets the unit for this file's benchmarks; each registration below passes only
// its sizes.
void Apply(benchmark::internal::Benchmark *bench, std::initializer_list<int64_t> sizes) {
  qd_bench::Sizes(bench, sizes)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_WordOfLineByNumber)->Apply([](auto *b) { Apply(b, {1000, 10000, 100000}); });
// The sizes double from 10000 on, so the growth can be read off directly: time that doubles with
// each step is linear in the lines, time that quadruples is quadratic.
BENCHMARK(BM_WordOfLineRandomOrder)->Apply([](auto *b) {
  Apply(b, {1000, 10000, 20000, 40000, 80000});
});
BENCHMARK(BM_WordOfLineReverseOrder)->Apply([](auto *b) {
  Apply(b, {1000, 10000, 20000, 40000, 80000});
});
BENCHMARK(BM_CommandHandlerCalls)->Apply([](auto *b) { Apply(b, {10000, 1000000}); });
BENCHMARK(BM_CommandHandlerCallsWithAStatement)->Apply([](auto *b) { Apply(b, {10000, 1000000}); });
BENCHMARK(BM_FunctionHandlerCalls)->Apply([](auto *b) { Apply(b, {10000, 1000000}); });
// Kilobytes of text.
BENCHMARK(BM_WordFrequencies)->Apply([](auto *b) { Apply(b, {16, 1024}); });
BENCHMARK(BM_ItemOfLineByNumber)->Apply([](auto *b) { Apply(b, {1000, 10000}); });
BENCHMARK(BM_TrueWordByNumber)->Apply([](auto *b) { Apply(b, {1000, 10000}); });
BENCHMARK(BM_TokenByNumber)->Apply([](auto *b) { Apply(b, {1000, 10000}); });
// The size counts reads; the texts hold 20,000 and 200,000 items.
BENCHMARK(BM_ItemByNumber)->Apply([](auto *b) { Apply(b, {200, 2000}); });
BENCHMARK(BM_FetchTextKeys)->Apply([](auto *b) { Apply(b, {10000, 1000000}); });
BENCHMARK(BM_StoreTextKeys)->Apply([](auto *b) { Apply(b, {10000, 1000000}); });
BENCHMARK(BM_BuildTextFromNumbers)->Apply([](auto *b) { Apply(b, {10000, 1000000}); });
BENCHMARK(BM_ArithmeticLoop)->Apply([](auto *b) { Apply(b, {100000, 10000000}); });
BENCHMARK(BM_AppendText)->Apply([](auto *b) { Apply(b, {10000, 1000000}); });
BENCHMARK(BM_AppendWhileMeasuring)->Apply([](auto *b) { Apply(b, {10000, 100000}); });
// Sizes are lines of text, which give about nine times as many steps of the inner walks.
BENCHMARK(BM_WalkLinesWordsItems)->Apply([](auto *b) { Apply(b, {1000, 100000}); });

}  // namespace
