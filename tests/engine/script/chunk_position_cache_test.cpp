// The memory of chunk positions never answers for a text that changed: a script reads chunks
// by number, edits the text or the options, and reads again; what it reads is what the same
// script reads with the memory switched off.
#include <string>
#include <vector>

#include "engine/script/chunk_position_cache.h"
#include "script_run_fixture.h"
#include "tests/engine/object/test_objects.h"

namespace {

using TestRoot = TestObject<kQdChunkTypeNone>;

struct EditCase {
  const char *name;
  const char *setUp;  // statements before the first reads
  const char *text;   // an expression
  const char *read;   // a chunk of t that depends on i
  const char *edit;
};

const EditCase kCases[] = {
    {"put into a line", "",
     R"("a,b,c" & return & "d,e,f" & return & "g,h" & return & "j" & return & "k")", "line i of t",
     R"(put "X" into line 2 of t)"},
    {"put before the text", "", R"("a,b,c" & return & "d,e,f" & return & "g,h" & return & "j,k,l")",
     "item 2 of line i of t", R"(put "Y," before line 1 of t)"},
    {"put after the text", "", R"("a,b,c,d,e,f")", "item i + 1 of t",
     R"(put ",z" after item 3 of t)"},
    {"item delimiter", "", R"("a,b;c,d;e,f;g,h;i")", "item i of t",
     R"(set the itemDelimiter to ";")"},
    {"line delimiter", "", R"("a" & return & "b|c" & return & "d|e|f")", "line i of t",
     R"(set the lineDelimiter to "|")"},
    {"case sensitive", R"(set the itemDelimiter to "x")", R"("1x2X3x4X5x6")", "item i of t",
     "set the caseSensitive to true"},
    {"same length", "", R"("a,b,c,d,e,f")", "item i of t",
     R"(put "q,rr,s,t,uu" & return & gTail into t)"},
    {"put into chars, same length", "", R"("a,b,c,d,e,f")", "item i of t",
     R"(put ",,,," into char 3 to 6 of t)"},
    {"put into a word", "", R"("one two  three four five six")", "word i of t",
     R"(put "X Y" into word 2 of t)"},
    {"quoted words and the line delimiter", "", R"("a " & quote & "b|c d" & quote & " e f g")",
     "word i of t", R"(set the lineDelimiter to "|")"},
    {"delete a paragraph", "",
     R"("p1" & return & "p2" & return & "p3" & return & "p4" & return & "p5")", "paragraph i of t",
     "delete line 1 of t"},
    {"put into a char of a line", "", R"("abc" & return & "def" & return & "ghi" & return & "jkl")",
     "char 2 of line i of t", R"(put "ZZ" & return into char 1 of line 2 of t)"},
    {"put into a true word", "", R"("one, two; three-four (five) six: seven eight")",
     "trueword i of t", R"(put "X, Y" into trueword 2 of t)"},
    {"put into a sentence", "", R"("A b. C d! E f? G h. I j. K l. M n.")", "sentence i of t",
     R"(put "Q. R. " before sentence 2 of t)"},
    {"put into a token", "",
     R"("put x into y -- note" & return & quote & "s t" & quote & " + 12 * z")", "token i of t",
     R"(put quote & "a" after token 1 of t)"},
    {"true words, same length", "", R"("one two three four five six seven")", "trueword i of t",
     R"(put "o n" into char 1 to 3 of t)"},
    {"sentences, same length", "", R"("A b. C d. E f. G h. I j. K l. M n.")", "sentence i of t",
     R"(put "Q R " into char 1 to 4 of t)"},
    {"tokens, same length", "", R"("put x into y + 12 * z - w / v")", "token i of t",
     R"(put "a b" into char 1 to 3 of t)"},
    // Combining accents and a pair of surrogates, so that characters and code points are not
    // code units.
    {"characters of combined text", "",
     "\"ae\xcc\x81"
     "bcde\xcc\x81"
     "fgh\"",
     "char i of t", R"(put "xy" into char 1 of t)"},
    {"code points past a pair", "",
     "\"a\xf0\x9f\x98\x80"
     "bc\xf0\x9f\x98\x80"
     "defg\"",
     "codepoint i of t", "put \"\xf0\x9f\x98\x80\" before char 1 of t"},
    {"characters of a true word", "",
     "\"ab e\xcc\x81"
     "cd fgh ijklm\"",
     "char 2 of trueword i of t", R"(put "zz" before trueword 1 of t)"},
};

// A last line that makes each text long enough for its positions to be remembered.
const char *const kTailScript =
    "  put \"tail:\" into gTail\n"
    "  repeat 64\n    put \"w\" after gTail\n  end repeat\n";

// Reads chunks 1 to 6 before the edit and 6 down to 1 after it, so the first read after the
// edit asks for the position the last read before it remembered.
std::string ProbeScript(const EditCase &c) {
  auto reads = [&](const char *loop) {
    return std::string("  put empty into gOut\n  repeat with i = ") + loop + "\n" +
           "    put \"[\" & " + c.read + " & \"]\" after gOut\n  end repeat\n";
  };
  return std::string("global gOut, gBefore, gTail\non probe\n") + kTailScript + "  " + c.setUp +
         "\n  put " + c.text + " & return & gTail into t\n" + reads("1 to 6") +
         "  put gOut into gBefore\n  " + c.edit + "\n" + reads("6 down to 1") + "end probe\n";
}

class ChunkPositionCacheTest : public ScriptRunPropertiesFixture {
 protected:
  void TearDown() override {
    QdChunkPositionCacheSetEnabled(true);
    ScriptRunPropertiesFixture::TearDown();
  }
  // What gOut holds after the probe, with the memory of positions on or off; `before` gets
  // what the reads gave before the edit.
  std::string Probe(const EditCase &c, bool remembering, std::string *before) {
    QdChunkPositionCacheSetEnabled(remembering);
    // A button of its own for each script: a button compiles its script once.
    TestButton button{&card, "Go"};
    button.setScriptRef(Utf8(ProbeScript(c).c_str()));
    EXPECT_EQ(button.message(QdNAME("probe"), nullptr), kQdExecStatusNormal)
        << c.name << ": " << ListText(gExecErrors);
    *before = Global("gBefore");
    return Global("gOut");
  }

  TestRoot root;
  TestStack stack{&root, "Main"};
  TestCard card{&stack, "First"};
};

TEST_F(ChunkPositionCacheTest, ReadsAfterAnEditMatchReadsWithoutTheMemory) {
  for (const EditCase &c : kCases) {
    std::string before_cached, before_reference;
    std::string cached = Probe(c, true, &before_cached);
    std::string reference = Probe(c, false, &before_reference);
    EXPECT_EQ(cached, reference) << c.name;
    EXPECT_EQ(before_cached, before_reference) << c.name;
    // The edit changes what is read, so a stale position would show.
    EXPECT_NE(reference, before_reference) << c.name;
  }
}

TEST_F(ChunkPositionCacheTest, ReadsInAnyOrderMatchReadsWithoutTheMemory) {
  const char *const kScript = R"(global gOut
on probe
  put empty into gOut
  repeat with i = 1 to 40
    put "w" & i & "," & i & " x" & return after t
  end repeat
  repeat for each item k in "3,4,1,40,39,2,41,20,21,19"
    put "[" & line k of t & "|" & item 2 of line k of t & "|" & word 2 of line k of t & "|" & word (k mod 7) of t & "]" after gOut
  end repeat
end probe
)";
  std::string results[2];
  for (int remembering = 0; remembering < 2; ++remembering) {
    QdChunkPositionCacheSetEnabled(remembering != 0);
    TestButton button{&card, "Go"};
    button.setScriptRef(Utf8(kScript));
    ASSERT_EQ(button.message(QdNAME("probe"), nullptr), kQdExecStatusNormal)
        << ListText(gExecErrors);
    results[remembering] = Global("gOut");
  }
  EXPECT_EQ(results[1], results[0]);
  EXPECT_NE(results[0].find("[w40,40 x|40 x|x|"), std::string::npos) << results[0];
}

// Chunks by number read in random, reverse and repeated order over a text long enough for
// many kept rungs, with the text changed between reads (in place, by a new text and by its
// delimiters): what the script reads is what it reads with the memory switched off, and the
// lines are those a plain split of the text gives.
TEST_F(ChunkPositionCacheTest, ReadsInRandomReverseAndRepeatedOrderMatchAPlainWalk) {
  const char *const kScript = R"(global gOut, gLines
on probe pText, pOrder, pEdit
  put pText into t
  put empty into gOut
  put empty into gLines
  put 0 into n
  repeat for each item k in pOrder
    add 1 to n
    put "[" & line k of t & "|" & item 2 of line k of t & "|" & word 3 of line k of t & "|" & word k of t & "|" & paragraph k of t & "|" & token k of t & "|" & item k of t & "]" after gOut
    put line k of t & return after gLines
    if pEdit and n mod 37 = 0 then put "E" & n & ",e f" into line (k + 1) of t
    if pEdit and n mod 53 = 0 then put "N" & n & " n,n" & return & t into t
    if pEdit and n mod 71 = 0 then delete line 2 of t
    if pEdit and n mod 97 = 0 then set the itemDelimiter to (char (n mod 2 + 1) of ", ")
  end repeat
end probe
)";
  const int kLines = 700;
  std::vector<std::string> lines;
  std::string text;
  for (int i = 1; i <= kLines; ++i) {
    lines.push_back("w" + std::to_string(i) + " a" + std::to_string(i % 13) + ",b" +
                    std::to_string(i) + " c" + (i % 5 == 0 ? std::string("  \"q r\"") : ""));
    text += lines.back() + (i < kLines ? "\n" : "");
  }
  // Indexes past the end too, so missing units are asked for between present ones.
  std::vector<int> random;
  uint32_t seed = 12345;
  for (int i = 0; i < 900; ++i) {
    seed = seed * 1103515245u + 12345u;
    random.push_back(1 + static_cast<int>((seed >> 8) % (kLines + 40)));
  }
  std::vector<int> reverse;
  for (int i = kLines + 5; i >= 1; --i) reverse.push_back(i);
  std::vector<int> repeated;
  for (int i = 1; i <= 300; ++i)
    for (int k : {i * 2, i * 2, 3, i * 2 + 1, i * 2 + 1, i * 2 + 1}) repeated.push_back(k);
  struct Order {
    const char *name;
    const std::vector<int> *indexes;
  } orders[] = {{"random", &random}, {"reverse", &reverse}, {"repeated", &repeated}};
  for (const Order &order : orders) {
    std::string list;
    for (int k : *order.indexes) list += (list.empty() ? "" : ",") + std::to_string(k);
    for (bool edit : {false, true}) {
      std::string results[2];
      for (int remembering = 0; remembering < 2; ++remembering) {
        QdChunkPositionCacheSetEnabled(remembering != 0);
        TestButton button{&card, "Go"};
        button.setScriptRef(Utf8(kScript));
        QdParameter text_parameter, order_parameter, edit_parameter;
        text_parameter.setValue(Utf8(text.c_str()));
        order_parameter.setValue(Utf8(list.c_str()));
        edit_parameter.setValue(Utf8(edit ? "true" : "false"));
        text_parameter.next = &order_parameter;
        order_parameter.next = &edit_parameter;
        ASSERT_EQ(button.message(QdNAME("probe"), &text_parameter), kQdExecStatusNormal)
            << ListText(gExecErrors);
        results[remembering] = Global("gOut");
        if (edit) continue;
        std::string expected;
        for (int k : *order.indexes) expected += (k <= kLines ? lines[k - 1] : "") + "\n";
        EXPECT_EQ(Global("gLines"), expected) << order.name << " " << remembering;
      }
      EXPECT_EQ(results[1], results[0]) << order.name << (edit ? " edited" : "");
      EXPECT_GT(results[0].size(), 10000u);
    }
  }
}

// Two texts that differ only in their form (native bytes and UTF-16) give the same chunks.
TEST_F(ChunkPositionCacheTest, UnicodeTextReadsAsNativeTextDoes) {
  const char *const kScript = R"(global gOut
on probe
  put "a,b" & return & "c,d" & return & "e,f" & return & "tail: long enough for the memory of chunk positions to keep it" into t
  put "Ω,b" & return & "c,d" & return & "e,f" & return & "tail: long enough for the memory of chunk positions to keep it" into u
  put empty into gOut
  repeat with i = 1 to 3
    put item 2 of line i of t & item 2 of line i of u after gOut
  end repeat
end probe
)";
  TestButton button{&card, "Go"};
  button.setScriptRef(Utf8(kScript));
  ASSERT_EQ(button.message(QdNAME("probe"), nullptr), kQdExecStatusNormal) << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"), "bbddff");
}

// Tokens and true words by number, with the memory on and off, are those a walk over the whole
// text finds: long literals and comments lie across the parts of the text a look-up reads at a
// time, and the true words are native text with upper-half characters and UTF-16 text with
// letters of scripts broken by dictionary.
TEST_F(ChunkPositionCacheTest, TokensAndTrueWordsByNumberMatchAWalkOfTheText) {
  const char *const kScript = R"(global gEach, gByNumber
on probe pText
  put pText into t
  put empty into gEach
  repeat for each KIND w in t
    put "[" & w & "]" after gEach
  end repeat
  put empty into gByNumber
  repeat with i = 1 to 100000
    put KIND i of t into w
    if w is empty then exit repeat
    put "[" & w & "]" after gByNumber
  end repeat
end probe
)";
  std::string tokens;
  for (int i = 1; i <= 40; ++i) {
    tokens += "put x" + std::to_string(i) + " into y -- a note\n\"" + std::string(i * 13, 'z') +
              "\" & /* a comment " + std::string(i * 11, 'c') + " */ 1.5e+3 <= w" +
              std::string(i % 9, ' ') + "; z\n";
  }
  std::string words;
  for (int i = 1; i <= 60; ++i)
    words +=
        "\xe2\x80\x9c"
        "caf\xc3\xa9 " +
        std::to_string(i) + "\xe2\x80\x9d na\xc3\xafve, " + std::string(i % 7, '-') + " ";
  std::string thai;
  for (int i = 1; i <= 30; ++i)
    thai +=
        "\xe0\xb8\xa0\xe0\xb8\xb2\xe0\xb8\xa9\xe0\xb8\xb2\xe0\xb9\x84\xe0\xb8\x97\xe0\xb8\xa2"
        " \xce\xa9mega " +
        std::to_string(i) + " \xf0\x9f\x98\x80 ";
  struct Case {
    const char *kind;
    std::string text;
  } cases[] = {{"token", tokens}, {"trueword", words}, {"trueword", thai}};
  for (const Case &c : cases) {
    for (int remembering = 0; remembering < 2; ++remembering) {
      QdChunkPositionCacheSetEnabled(remembering != 0);
      std::string script = kScript;
      for (size_t at; (at = script.find("KIND")) != std::string::npos;)
        script.replace(at, 4, c.kind);
      TestButton button{&card, "Go"};
      button.setScriptRef(Utf8(script));
      QdParameter parameter;
      parameter.setValue(Utf8(c.text));
      ASSERT_EQ(button.message(QdNAME("probe"), &parameter), kQdExecStatusNormal)
          << ListText(gExecErrors);
      EXPECT_EQ(Global("gByNumber"), Global("gEach")) << c.kind << " " << remembering;
      EXPECT_GT(Global("gEach").size(), 200u);
    }
  }
}

}  // namespace
