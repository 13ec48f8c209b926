// A HyperCard stack opened in a real installer: "go stack" on a MacBinary file the test writes
// imports it, and the script reads the imported cards, the field's text, the button's icon and
// the import log.
#include <stdlib.h>

#include "tests/engine/program/stack_script_fixture.h"
#include "tests/engine/stack/hypercard_writer.h"

namespace {

TEST(HyperCardProgramTest, GoStackImportsAHyperCardFile) {
  TemporaryFolder work;
  hc::Card first;
  first.id = 3001;
  first.name = "Front";
  hc::Part field;
  field.type = 2;
  field.id = 1;
  field.name = "Notes";
  hc::Part button;
  button.id = 2;
  button.name = "Go";
  button.iconId = 1002;
  first.parts = {field, button};
  first.contents = {{-1, "hello\rworld", {}}};
  hc::Card second;
  second.id = 3002;
  second.name = "Back";
  const hc::Bytes dataFork =
      hc::Join({hc::Stak(2, 400, 300, "on openCard\r  put 1 into x\rend openCard"), hc::List(5),
                hc::Page({{3002, false}, {3001, true}}), hc::CardBlock(first),
                hc::CardBlock(second), hc::Block("ODD!", 0, {}), hc::Tail()});
  const hc::Bytes file = hc::MacBinary("Old Stack", dataFork, {});
  const std::string path = work / "Old Stack.bin";
  WriteWholeFile(path, file);
  setenv("QD_HC", path.c_str(), 1);
  RunResult run = RunStackScript(
      work,
      "  global $QD_HC\n"
      "  go stack $QD_HC\n"
      "  put \"result:\" && the result into msg\n"
      "  put \"stack:\" && (the short name of this stack) && (the width of this stack) into msg\n"
      "  put \"cards:\" && the number of cards && (the short name of card 1) && "
      "(the number of marked cards) into msg\n"
      "  go card \"Front\"\n"
      "  put \"field:\" && line 2 of card field \"Notes\" into msg\n"
      "  put \"icon:\" && the icon of card button \"Go\" into msg\n"
      "  put \"log:\" && line 2 of the hcimportstat into msg\n");
  unsetenv("QD_HC");
  const std::string lines =
      "result: \n"
      "stack: Old Stack 400\n"
      "cards: 2 Back 1\n"
      "field: world\n"
      "icon: 379\n"
      "log: Error: unknown section type -> 4f444421\n";
  EXPECT_NE(run.output.find(lines), std::string::npos) << run.output;
}

}  // namespace
