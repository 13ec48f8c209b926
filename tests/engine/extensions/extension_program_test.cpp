// A library extension through the real program: an installer made by the packaging tool runs
// with -u a stack whose script loads the extension from a module file, reads and writes the
// stack's properties through script objects, passes text through a C string type, and reads
// the description of a card's script.
#include <string>

#include "tests/engine/program/stack_script_fixture.h"
#include "tools/module_assembler.h"

namespace {

// In the invoke lines the name after the handler takes its return value, so inspectProperty keeps
// getprop's own return in ignored and gets the property through value, the last argument. pId
// arrives as plain text such as "this stack" and has to pass through resolve before getprop,
// setprop or owner can use it as a ScriptObject. ownerName goes one step further and reads the
// property from parent, which owner fills in.
const char kExtension[] = R"(module program.lib kind 2
dependency com.zortavel.engine
dependency com.zortavel.foreign
import resolve from com.zortavel.engine handler QdEngineExecResolveScriptObject
import getprop from com.zortavel.engine handler QdEngineExecGetPropertyOfScriptObject
import setprop from com.zortavel.engine handler QdEngineExecSetPropertyOfScriptObject
import owner from com.zortavel.engine handler QdEngineEvalOwnerOfScriptObject
import ScriptObject from com.zortavel.engine type ScriptObject
import utf8 from com.zortavel.foreign type ZStringUTF8
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type object.t defined ScriptObject
type utf8.t defined utf8
type get.type handler (in pId as any.t, in pName as any.t) returns oany.t
type set.type handler (in pId as any.t, in pName as any.t, in pValue as any.t) returns oany.t
type echo.type handler (in pText as utf8.t) returns utf8.t
value shortName "short name"
handler inspectProperty get.type
  local object as object.t
  local value as oany.t
  local ignored as oany.t
  invoke resolve object pId
  invoke getprop ignored pName object value
  return value
end
handler ownerName get.type
  local object as object.t
  local parent as object.t
  local value as oany.t
  local ignored as oany.t
  invoke resolve object pId
  invoke owner ignored object parent
  invoke getprop ignored pName parent value
  return value
end
handler tagObject set.type
  local object as object.t
  local ignored as oany.t
  invoke resolve object pId
  invoke setprop ignored pValue pName object
  return
end
handler echoCText echo.type
  return pText
end
export inspectProperty
export ownerName
export tagObject
export echoCText
)";

class ExtensionProgramTest : public StackScriptProgramTest {};

// The script prints one labelled line per step, so a failed expectation points at the step that
// went wrong.
TEST_F(ExtensionProgramTest, AStackScriptUsesAnExtensionThroughTheProgram) {
  std::vector<uint8_t> module;
  std::string error;
  // Assembly has to succeed before the rest makes sense, so a failure stops the test here and
  // prints the assembler's message.
  ASSERT_TRUE(QdModuleAssemble(kExtension, &module, &error)) << error;
  // The path is spliced into a quoted literal of the script, so it must not contain a double
  // quote.
  const std::string path = work_ / "program.qdm";
  WriteWholeFile(path, module);
  RunResult run = Run("  load extension from file \"" + path +
                      "\"\n"
                      "  put \"loaded:\" && the loadedExtensions into msg\n"
                      "  inspectProperty \"this stack\", \"short name\"\n"
                      "  put \"name:\" && the result into msg\n"
                      "  ownerName \"this card\", \"short name\"\n"
                      "  put \"owner:\" && the result into msg\n"
                      "  tagObject \"this stack\", \"uFlavour\", \"mint\"\n"
                      "  put \"tag:\" && the uFlavour of this stack into msg\n"
                      "  echoCText \"caf\" & numToChar(233)\n"
                      "  put \"echo:\" && the length of the result && charToNum(char 4 of the "
                      "result) into msg\n"
                      "  try\n"
                      "    echoCText \"a\" & numToChar(0) & \"b\"\n"
                      "    put \"nul: accepted\" into msg\n"
                      "  catch tError\n"
                      "    put \"nul:\" && item 1 of line 1 of tError into msg\n"
                      "  end try\n"
                      "  set the script of this card to \"function probe pA, pB\" & return & "
                      "\"  return pA\" & return & \"end probe\"\n"
                      "  put the quvscriptdescription of this card into tD\n"
                      "  put tD[\"handlers\"][\"probe\"] into tP\n"
                      "  put \"describe:\" && tD[\"valid\"] && tP[\"type\"] && tP[\"start_line\"] & "
                      "\"-\" & tP[\"end_line\"] && tP[\"parameters\"][2] into msg\n");
  // The list shows the name in the module's first line, not the file name program.qdm.
  ExpectLines(run, "loaded: program.lib\n");
  ExpectLines(run, "name: Main\n");
  // The card's owner is the stack, so the same name as in the line before is expected.
  ExpectLines(run, "owner: Main\n");
  // The script reads the property back with its own syntax, which shows that setprop changed the
  // stack itself.
  ExpectLines(run, "tag: mint\n");
  // "caf" and character 233 make 4 characters. In UTF-8 that character takes two bytes, so text
  // returned without being decoded would count 5.
  ExpectLines(run, "echo: 4 233\n");
  // The text cannot become the handler's C string: a failed parameter conversion.
  ExpectLines(run, "nul: 899\n");
  // The development tools' description of a script, answered by the engine library.
  ExpectLines(run, "describe: true function 1-3 pB\n");
}

}  // namespace
