// The widget library through the real program: an installer made by the packaging tool runs
// with -u a stack whose script loads a widget module built on "com.zortavel.widget", creates a
// widget of it and reads the module's properties, whose getters ask the library about the
// widget they run in: its width, and a placement of the widget inside itself, which is refused;
// and "do … in widget" and "go back in widget" reach the widget's own handlers.
#include <string>

#include "tests/engine/program/stack_script_fixture.h"
#include "tools/module_assembler.h"

namespace {

const char kWidgetModule[] = R"(module widget.program kind 3
dependency __builtin__
dependency com.zortavel.widget
dependency com.zortavel.foreign
import mywidth from com.zortavel.widget foreign-handler QdWidgetGetMyWidth
import thiswidget from com.zortavel.widget foreign-handler QdWidgetEvalThisWidget
import place from com.zortavel.widget foreign-handler QdWidgetExecPlaceWidget
import Widget from com.zortavel.widget type Widget
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type widget.t defined Widget
type get.type handler () returns oany.t
handler getWidth get.type
  local w as oany.t
  local ignored as oany.t
  invoke mywidth ignored w
  return w
end
handler getItself get.type
  local me as widget.t
  local ignored as oany.t
  invoke thiswidget ignored me
  invoke place ignored me
  return me
end
property width getWidth none
property itself getItself none
export getWidth
export getItself
export width
export itself
)";

class WidgetProgramTest : public StackScriptProgramTest {};

TEST_F(WidgetProgramTest, AWidgetModuleAsksTheLibraryAboutItsWidget) {
  std::vector<uint8_t> module;
  std::string error;
  ASSERT_TRUE(QdModuleAssemble(kWidgetModule, &module, &error)) << error;
  const std::string path = work_ / "widget.qdm";
  WriteWholeFile(path, module);
  RunResult run = Run(
      "  load extension from file \"" + path +
      "\"\n"
      "  put \"loaded:\" && the loadedExtensions into msg\n"
      "  create widget \"Dial\" as \"widget.program\"\n"
      "  set the rect of widget \"Dial\" to 10,10,130,40\n"
      "  put \"width:\" && the width of widget \"Dial\" into msg\n"
      "  try\n"
      "    get the itself of widget \"Dial\"\n"
      "    put \"itself: placed\" into msg\n"
      "  catch tError\n"
      "    put \"itself:\" && item -1 of line 2 of tError into msg\n"
      "  end try\n");
  ExpectLines(run, "loaded: widget.program\n");
  ExpectLines(run, "width: 120\n");
  ExpectLines(run, "itself: Widget cannot be placed inside itself or its owners\n");
}

// "do … in widget" and "go back in widget" reach the widget's own handlers, which record what
// they heard for a property to read back.
const char kForwardsModule[] = R"(module widget.forwards kind 3
dependency __builtin__
dependency com.zortavel.widget
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type get.type handler () returns oany.t
type heard.type handler (in said as oany.t) returns oany.t
type plain.type handler () returns oany.t
variable last oany.t
value backword "back"
handler OnDo heard.type
  store said last
  return said
end
handler OnGoBack plain.type
  local word as oany.t
  assign-constant word backword
  store word last
  return word
end
handler getLast get.type
  local heard as oany.t
  fetch heard last
  return heard
end
property heard getLast none
export OnDo
export OnGoBack
export getLast
export heard
)";

TEST_F(WidgetProgramTest, DoAndGoBackReachTheWidgetsHandlers) {
  std::vector<uint8_t> module;
  std::string error;
  ASSERT_TRUE(QdModuleAssemble(kForwardsModule, &module, &error)) << error;
  const std::string path = work_ / "forwards.qdm";
  WriteWholeFile(path, module);
  RunResult run = Run(
      "  load extension from file \"" + path +
      "\"\n"
      "  create widget \"Web\" as \"widget.forwards\"\n"
      "  do \"put 1 into x\" in widget \"Web\"\n"
      "  put \"do:\" && the heard of widget \"Web\" into msg\n"
      "  go back in widget \"Web\"\n"
      "  put \"back:\" && the heard of widget \"Web\" into msg\n");
  ExpectLines(run, "do: put 1 into x\nback: back\n");
}

}  // namespace
