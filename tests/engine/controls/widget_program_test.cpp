// A widget through the real program: an installer made by the packaging tool runs with -u a
// stack whose script loads a widget module from a file, creates a widget of that kind in a new
// stack, sets a property the module keeps as its state, saves the stack and reads the widget
// back from the saved file.
#include <string>

#include "tests/engine/program/stack_script_fixture.h"
#include "tools/module_assembler.h"

namespace {

const char kWidgetModule[] = R"(module program.widget kind 3
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type save.type handler (out state as oany.t) returns oany.t
type load.type handler (in state as oany.t) returns oany.t
variable kept oany.t
handler OnSave save.type
  fetch state kept
  return
end
handler OnLoad load.type
  store state kept
  return
end
property Label kept kept
export OnSave
export OnLoad
export Label
)";

class WidgetProgramTest : public StackScriptProgramTest {};

TEST_F(WidgetProgramTest, AWidgetIsCreatedSavedAndLoadedThroughTheProgram) {
  std::vector<uint8_t> module;
  std::string error;
  ASSERT_TRUE(QdModuleAssemble(kWidgetModule, &module, &error)) << error;
  const std::string path = work_ / "widget.qdm";
  WriteWholeFile(path, module);
  const std::string saved = work_ / "saved.qd";
  RunResult run = Run("  load extension from file \"" + path +
                      "\"\n"
                      "  create stack \"Saved\"\n"
                      "  go stack \"Saved\"\n"
                      "  create widget \"w\" as \"program.widget\"\n"
                      "  put \"kind:\" && the kind of widget \"w\" into msg\n"
                      "  set the Label of widget \"w\" to \"kept text\"\n"
                      "  save stack \"Saved\" as \"" +
                      saved +
                      "\"\n"
                      "  delete stack \"Saved\"\n"
                      "  put \"again:\" && the Label of widget \"w\" of card 1 of stack \"" +
                      saved +
                      "\" into msg\n"
                      "  put \"kind again:\" && the kind of widget \"w\" of card 1 of stack \"" +
                      saved + "\" into msg\n");
  ExpectLines(run, "kind: program.widget\n");
  ExpectLines(run, "again: kept text\n");
  ExpectLines(run, "kind again: program.widget\n");
}

}  // namespace
