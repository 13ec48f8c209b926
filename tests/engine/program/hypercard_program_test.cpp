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
  // The page list names 3002 before 3001 while the card blocks come the other way round, so the
  // expected "cards: 2 Back 1" shows that card order follows the page list. The true beside 3001
  // makes it the one marked card. "ODD!" is a block type the importer does not know; the log gives
  // its four bytes in hex, 4f 44 44 21.
  const hc::Bytes dataFork =
      hc::Join({hc::Stak(2, 400, 300, "on openCard\r  put 1 into x\rend openCard"), hc::List(5),
                hc::Page({{3002, false}, {3001, true}}), hc::CardBlock(first),
                hc::CardBlock(second), hc::Block("ODD!", 0, {}), hc::Tail()});
  const hc::Bytes file = hc::MacBinary("Old Stack", dataFork, {});
  const std::string path = work / "Old Stack.bin";
  WriteWholeFile(path, file);
  // The script reads the path as the global $QD_HC, so it has to be in the environment before the
  // installer starts.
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
  // The whole block is searched for as one string, so the lines must also come in this order with
  // nothing between them.
  EXPECT_NE(run.output.find(lines), std::string::npos) << run.output;
}

}  // namespace

// An imported stack is saved as a stack file of the engine's own and opens again with what the
// import made: the standard icon its button shows, the card picture, the imported icon and the
// sound.
TEST(HyperCardProgramTest, AnImportedStackSavesAndOpensAgain) {
  TemporaryFolder work;
  hc::Card card;
  card.id = 3001;
  card.name = "Front";
  card.bitmapId = 5000;
  hc::Part standard;
  standard.id = 1;
  standard.name = "Standard";
  // This icon number is translated on import and reads back as 379, while the 128 of the next
  // button names the ICON resource below and stays 128.
  standard.iconId = 1002;
  hc::Part own;
  own.id = 2;
  own.name = "Own";
  own.iconId = 128;
  hc::Part field;
  field.type = 2;
  field.id = 3;
  field.name = "Notes";
  card.parts = {standard, own, field};
  card.contents = {{-3, "kept", {}}};
  // The order is top, left, bottom, right: 8 high and 32 wide, as "picture: 32 8" expects.
  const int16_t rect[4] = {0, 0, 8, 32};
  // The bytes run up to index 41 and are followed by 10 zero bytes, the count written at offset
  // 24: 42 + 10 = 52.
  hc::Bytes sound(52, 0);
  hc::PutAt(sound, 0, 1, 2);
  hc::PutAt(sound, 16, 20, 4);
  hc::PutAt(sound, 24, 10, 4);
  hc::PutAt(sound, 28, 11127, 2);
  sound[41] = 60;
  const hc::Bytes resources =
      hc::ResourceFork({{"ICON", 128, "Mine", hc::Bytes(128, 0x0F)}, {"snd ", 9, "Boing", sound}});
  const hc::Bytes dataFork = hc::Join(
      {hc::Stak(2, 400, 300), hc::Bmap(5000, rect, {0xA8, 0x82}), hc::CardBlock(card), hc::Tail()});
  const std::string path = work / "Old.bin", saved = work / "Saved.quv";
  WriteWholeFile(path, hc::MacBinary("Old", dataFork, resources));
  setenv("QD_HC", path.c_str(), 1);
  setenv("QD_SAVED", saved.c_str(), 1);
  // The imported stack is deleted before the saved file is opened because both are called "Old";
  // otherwise the checks could be answered by the stack still in memory. The two spaces in "open:
  // Old" surround an empty result.
  RunResult run = RunStackScript(
      work,
      "  global $QD_HC, $QD_SAVED\n"
      "  go stack $QD_HC\n"
      "  save stack \"Old\" as $QD_SAVED\n"
      "  put \"save:\" && the result into msg\n"
      "  delete stack \"Old\"\n"
      "  go stack $QD_SAVED\n"
      "  put \"open:\" && the result && the short name of this stack into msg\n"
      "  put \"field:\" && card field \"Notes\" into msg\n"
      "  put \"icons:\" && the icon of button \"Standard\" && "
      "(there is an image id 379 of this stack) && the icon of button \"Own\" && "
      "(there is an image id 128 of this stack) into msg\n"
      "  put \"picture:\" && the width of image id 5000 && the height of image id 5000 into msg\n"
      "  put \"sound:\" && the number of audioClips of this stack into msg\n");
  unsetenv("QD_HC");
  unsetenv("QD_SAVED");
  const std::string lines =
      "save: \n"
      "open:  Old\n"
      "field: kept\n"
      "icons: 379 true 128 true\n"
      "picture: 32 8\n"
      "sound: 1\n";
  EXPECT_NE(run.output.find(lines), std::string::npos) << run.output;
}
