// The object and editing statements parsed alone, each form's parse error with its code, and
// the statements that work on variables alone run from a handler: replace in a variable and
// its chunks, and arithmetic on every element of an array.
#include "tests/engine/syntax/command_fixture.h"

namespace {

class ObjectStatementsParseTest : public CommandParseTest {
 protected:
  // The code the statement itself adds: the last of the list, after those of the readers it
  // called; "" when the statement parses.
  std::string StatementCode(QdCommandId command, const std::string &script) {
    const std::string codes = ParseCodes(command, script);
    return codes.substr(codes.rfind(',') == std::string::npos ? 0 : codes.rfind(',') + 1);
  }
};

TEST_F(ObjectStatementsParseTest, EachFormRaisesItsCode) {
  struct Case {
    QdCommandId command;
    const char *script;
    const char *code;
  } const cases[] = {
      {13, "clone", "48"},
      {13, "clone invisible group 1 as", "49"},
      {13, "clone hidden group 1 as \"x\"", ""},
      {19, "copy", ""},
      {19, "copy group 1 and group 2 to card 2", ""},
      {19, "copy group 1 to", "63"},
      {22, "cut group 1 to", "63"},
      {20, "create", "71"},
      {20, "create 5", "70"},
      {20, "create magnifier", "67"},
      {20, "create folder", "69"},
      {20, "create folder \"/tmp/x\"", ""},
      {20, "create alias \"a\"", "68"},
      {20, "create alias \"a\" to file", "66"},
      {20, "create alias \"a\" to file \"b\"", ""},
      {20, "create script", "67"},
      {20, "create script only stack \"s\" in stack 1", "67"},
      {20, "create widget \"w\"", "67"},
      {20, "create invisible group \"g\" in card 1", ""},
      {20, "new card \"c\" in", "65"},
      {20, "create stack \"s\" with group 1", ""},
      {26, "delete session", ""},
      {76, "place", "272"},
      {76, "place group 1 onto", "273"},
      {76, "place group 1 onto card 2", ""},
      {92, "remove", "315"},
      {92, "remove the script of group 1", "316"},
      {92, "remove script of group 1 from middle", "317"},
      {92, "remove all scripts from front", ""},
      {92, "remove group 1 from card 2", ""},
      {90, "relayer", "519"},
      {90, "relayer group 1 to middle of card 1", "520"},
      {90, "relayer group 1 to front", "521"},
      {90, "relayer group 1 to front of group 2", ""},
      {90, "relayer group 1 before layer 3", ""},
      {90, "relayer group 1 after owner", ""},
      {95, "replace", "341"},
      {95, "replace \"a\" with", "341"},
      {95, "replace \"a\" with \"b\" in", "340"},
      {95, "replace \"a\" with \"b\" in x preserving", "570"},
      {95, "replace \"a\" with \"b\" in line 2 of x", ""},
      {49, "group", ""},
      {128, "ungroup", ""},
      {75, "paste", ""},
      {127, "undo", ""},
      {89, "redo", ""},
      {51, "hilite", "79"},
      {37, "enable group 1 and group 2", ""},
      {129, "unhilite", "79"},
      {48, "grab", "162"},
      {109, "select", "364"},
      {109, "select the text of", "366"},
      {109, "select empty", ""},
      {109, "select before text of group 1", ""},
      {25, "define 5", "76"},
      {25, "define x of", "75"},
      {126, "undefine x of group 1", ""},
      {21, "crop", "73"},
      {21, "crop image", "72"},
      {21, "crop image 1 to 0,0,10,10", ""},
      {43, "flip", "133"},
      {43, "flip image 1", "134"},
      {43, "flip horizontal", ""},
      {104, "rotate", "353"},
      {104, "rotate image 1 by", "353"},
      {104, "rotate by 90", ""},
      {99, "reset", "33"},
      {99, "reset the frobs", "349"},
      {99, "reset the templateGroup", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(StatementCode(c.command, c.script), c.code) << c.script;
}

class ObjectStatementsRunTest : public CommandRunTest {};

TEST_F(ObjectStatementsRunTest, ReplaceAndArithmeticOnVariables) {
  struct Case {
    const char *body;
    const char *out;
  } const cases[] = {
      {"put \"aXbXc\" into t\nreplace \"x\" with \"--\" in t\nput t into gOut", "a--b--c"},
      {"put \"a,b\" & return & \"a,b\" into t\nreplace \"a\" with \"z\" in line 2 of t\n"
       "put t into gOut",
       "a,b\nz,b"},
      {"put \"abc\" into t\nreplace \"\" with \"x\" in t\nput t into gOut", "error 498"},
      {"put 1 into a[1]\nput 2 into a[2]\nadd 5 to a\nput a[1] & \",\" & a[2] into gOut", "6,7"},
  };
  for (const Case &c : cases) {
    const std::string out = Run(c.body);
    EXPECT_EQ(out.substr(0, std::string(c.out).size()), c.out) << c.body << " -> " << out;
  }
}

}  // namespace
