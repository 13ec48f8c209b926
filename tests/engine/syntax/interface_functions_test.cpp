// mouse, topStack, controlAtLoc, intersect, fontNames, fontStyles and the selection functions:
// their parse errors, and their answers with no window system, no open stack, no default
// stack and nothing selected. A packaged program asks them about a
// stack with controls (engine_commands_program_test).
#include <gtest/gtest.h>

#include "tests/engine/syntax/eval_fixture.h"

namespace {

using InterfaceFunctionsTest = EvalTest;

TEST_F(InterfaceFunctionsTest, ParseErrorsAndHeadlessAnswers) {
  const EvalCase cases[] = {
      {"the mouse", "up"},
      {"mouse(1)", "up"},
      {"mouse()", "up"},
      {"mouse(1, 2)", "parse 246"},
      {"mouse(\"left\")", "error 323"},
      {"the topStack", ""},
      {"topWindow(3)", ""},
      {"the currentWindow of 1", ""},
      {"topStack(\"first\")", "error 598"},
      {"topStack(1, 2)", "parse 421"},
      {"controlAtLoc(\"10,10\")", ""},
      {"controlAtLoc(\"here\")", "error 777"},
      {"controlAtLoc()", "parse 522"},
      {"intersect(this card)", "parse 202"},
      {"intersect this card", "parse 124"},
      {"intersect(this card, this card, 1", "parse 125"},
      {"line 1 of the fontNames", "(Default)"},
      {"line 7 of fontNames(\"printer\")", "(System)"},
      {"fontNames(1, 2)", "parse 137"},
      {"fontStyles(\"Sans\", 12)", "plain\nbold\nitalic\nbold-italic"},
      {"fontStyles(\"Sans\", empty)", "error 217"},
      {"fontStyles(\"Sans\")", "parse 139"},
      {"the selectedText", ""},
      {"selectedChunk()", ""},
      {"selectedLoc(button 1", "parse 125"},
      {"the selectedObject & the selectedField & selectedImage()", ""},
  };
  for (const EvalCase &c : cases) EXPECT_EQ(Eval(c.script), c.expected) << c.script;
}

// A reference that names nothing adds the function's own code after the reference's error.
TEST_F(InterfaceFunctionsTest, MissingObjectsAddTheFunctionsCode) {
  const EvalCase cases[] = {
      {"intersect(button 1, button 2)", "\n267,"},
      {"the selectedLine of button 1", "\n525,"},
  };
  for (const EvalCase &c : cases) {
    QdExpression *expression = Parse(c.script);
    ASSERT_NE(expression, nullptr) << c.script;
    ctx.setStatus(kQdExecStatusNormal);
    QdAutoRef<QdStringRef> text;
    EXPECT_FALSE(ctx.evalExprAsString(expression, 1, &text)) << c.script;
    const std::string errors = "\n" + ListText(gExecErrors);
    gExecErrors->clear();
    EXPECT_NE(errors.find(c.expected), std::string::npos) << c.script << errors;
  }
}

}  // namespace
