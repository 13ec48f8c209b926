// Object properties that reach the stacks and the script core, bitmap effects among them, read
// and set by a stack's own script in a real installer: the packaging tool packs a stack with groups, and the engine
// program runs it with "-u".
#include "engine/stack/stack.h"
#include "tests/engine/installer/installer_fixture.h"

namespace {

// The stack's script: each line it puts into the message box is one line of the output.
const char kScript[] =
    "on openStack\n"
    "  set the script of group \"Lower\" to \"on x\" & return & \"put 1 +\" & return & \"end x\"\n"
    "  put \"compile error:\" && line 1 of the result into msg\n"
    "  put \"layer:\" && the layer of group \"Lower\" into msg\n"
    "  set the layer of group \"Lower\" to top\n"
    "  put \"layer:\" && the layer of group \"Lower\" & comma & the layer of group \"Upper\" into "
    "msg\n"
    "  set the id of group \"Upper\" to 500\n"
    "  put \"id:\" && the id of group \"Upper\" into msg\n"
    "  insert the script of group \"Front\" into front\n"
    "  put \"getProp:\" && the secret of group \"Upper\" into msg\n"
    "  put \"Renamed\" into tValues[\"name\"]\n"
    "  put 7 into tValues[\"altid\"]\n"
    "  set the properties of group id 500 to tValues\n"
    "  put \"properties:\" && the short name of group id 500 && the altid of group id 500 into "
    "msg\n"
    "  set the dropShadow[\"size\"] of group \"Lower\" to 12\n"
    "  put \"shadow:\" && the dropShadow[\"size\"] of group \"Lower\" && "
    "the dropShadow[\"angle\"] of group \"Lower\" && the dropShadow[\"opacity\"] of group "
    "\"Lower\" into msg\n"
    "  try\n"
    "    set the outerGlow[\"angle\"] of group \"Lower\" to 3\n"
    "  catch tError\n"
    "    put \"glow:\" && item 1 of line 1 of tError into msg\n"
    "  end try\n"
    "end openStack\n";

const char kFrontScript[] =
    "getProp secret\n"
    "  return \"from the front\"\n"
    "end secret\n";

QdGroup *AddGroup(QdStack *stack, QdCard *card, const char *name, const char *script) {
  QdGroup *group = new QdGroup;
  group->id = stack->allocateObjectId();
  group->setNameFromCString(name);
  if (script != nullptr) {
    group->setScriptRef(Native(script));
    group->setFlag(true, kQdObjectFlagHasScript);
  }
  stack->appendControl(group);
  card->appendEntry(group->id);
  return group;
}

// Packs a stack of the script, with the groups "Lower", "Upper" and "Front" on its card, into an
// installer and runs it with "-u"; the installer's output, or empty after a failed step. A run
// that reported a script error exits with 1.
std::string RunPackedStack(const char *script, int exit_code = 0) {
  EXPECT_TRUE(QdSInitialize());
  QdStackLibraryInitialize();
  TemporaryFolder work, payload;
  const std::string stack_file = work / "props.quv", installer = work / "setup";
  QdStack *stack = new QdStack;
  stack->setNameFromCString("Props");
  stack->setScriptRef(Native(script));
  stack->setFlag(true, kQdObjectFlagHasScript);
  QdCard *card = new QdCard;
  card->id = stack->allocateObjectId();
  stack->appendCard(card);
  stack->currentCard = card;
  AddGroup(stack, card, "Lower", nullptr);
  AddGroup(stack, card, "Upper", nullptr);
  AddGroup(stack, card, "Front", kFrontScript);
  QdAutoRef<QdStringRef> message;
  const QdIoStatus saved =
      QdStackFileSave(stack, Native(stack_file.c_str()), kQdStackFileVersion7000, &message);
  delete stack;
  QdSFinalize();
  EXPECT_EQ(saved, kQdIoStatusNormal);
  if (saved != kQdIoStatusNormal) return "";

  RunResult packed =
      RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM, "--stack", stack_file,
                  "--binary-stack", "--payload-folder", payload.path(), "--output", installer});
  EXPECT_EQ(packed.exit_code, 0) << packed.output;
  if (packed.exit_code != 0) return "";
  RunResult run = RunProgram({installer, "-u"});
  EXPECT_EQ(run.exit_code, exit_code) << run.output;
  return run.output;
}

// Colours by name, in hexadecimal and as numbers, read back as the program's own start-up
// parses them; a text that is no colour is error 415.
const char kColorScript[] =
    "on openStack\n"
    "  set the foreColor of group \"Lower\" to \"Alice Blue\"\n"
    "  set the backColor of group \"Lower\" to \"#FF8000\"\n"
    "  set the borderColor of group \"Lower\" to \" 0, 128, 255\"\n"
    "  put \"colors:\" && the foreColor of group \"Lower\" & \"|\" & "
    "the backColor of group \"Lower\" & \"|\" & the borderColor of group \"Lower\" into msg\n"
    "  set the foreColor of group \"Lower\" to empty\n"
    "  put \"cleared:\" && the foreColor of group \"Lower\" & \"|\" & "
    "the effective foreColor of group \"Lower\" into msg\n"
    "  try\n"
    "    set the foreColor of group \"Lower\" to \"no such colour\"\n"
    "  catch tError\n"
    "    put \"refused:\" && item 1 of line 1 of tError into msg\n"
    "  end try\n"
    "end openStack\n";

}  // namespace

TEST(ProgramPropertiesTest, AStacksScriptReadsAndSetsPropertiesThatNeedTheStacksAndScripts) {
  // The script sets a script that does not compile, whose report reaches stderr.
  const std::string output = RunPackedStack(kScript, 1);
  EXPECT_NE(output.find("compile error: 114,2,7\n"
                        "layer: 1\n"
                        "layer: 3,1\n"
                        "id: 500\n"
                        "getProp: from the front\n"
                        "properties: Renamed 7\n"
                        "shadow: 12 60 191\n"
                        "glow: 687\n"),
            std::string::npos)
      << output;
}

TEST(ProgramPropertiesTest, ObjectColoursKeepTheirNamesAndNumbersReadBackAsComponents) {
  const std::string output = RunPackedStack(kColorScript);
  EXPECT_NE(output.find("colors: Alice Blue|#FF8000|0,128,255\n"
                        "cleared: |black\n"
                        "refused: 415\n"),
            std::string::npos)
      << output;
}
