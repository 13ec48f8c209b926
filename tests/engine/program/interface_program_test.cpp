// The interface functions, synthetic input and interface settings in a real installer: the
// packaging tool packs a stack whose openStack handler types, drags and clicks onto its own
// card and group, and reads and sets interface settings; the engine program runs it with "-u".
#include "engine/stack/stack.h"
#include "tests/engine/installer/installer_fixture.h"

namespace {

// Each line put into the message box is one line of the output.
const char kStackScript[] =
    "global gKeys, gPad\n"
    "on openStack\n"
    "  set the jpegQuality to 150\n"
    "  put \"jpeg:\" && the jpegQuality into msg\n"
    "  repeat 3\n"
    "    set the cursor to busy\n"
    "    put the cursor & comma after tCursors\n"
    "  end repeat\n"
    "  put \"cursors:\" && tCursors into msg\n"
    "  set the userModify to false\n"
    "  put \"userModify:\" && the userModify into msg\n"
    "  try\n"
    "    set the textAlign to \"left\"\n"
    "  catch tError\n"
    "    put \"textAlign:\" && item 1 of line 1 of tError into msg\n"
    "  end try\n"
    "  set the typingRate to 1\n"
    "  type \"ab\"\n"
    "  put \"typed:\" && gKeys into msg\n"
    // An empty group takes its children's bounds when the stack loads; this one gets a size.
    "  set the rect of group \"Pad\" to \"0,0,100,100\"\n"
    "  set the dragSpeed to 0\n"
    "  drag from 10,10 to 20,30\n"
    "  put \"dragged:\" && gPad into msg\n"
    "  click at 40,50\n"
    "  put \"clicked:\" && the clickLoc && the clickV into msg\n"
    "  put \"controlAtLoc:\" && controlAtLoc(\"40,50\") & \"|\" & controlAtLoc(\"300,300\") "
    "& \"|\" into msg\n"
    "  put \"screenLoc:\" && the screenLoc into msg\n"
    "  put \"flushEvents:\" && flushEvents(\"all\") & \"|\" into msg\n"
    "  put \"menubar:\" && the menubar & \"|\" into msg\n"
    "  put \"selectedButton:\" && the selectedButton of family 1 & \"|\" into msg\n"
    "  put \"globalLoc:\" && globalLoc(\"7,8\") into msg\n"
    "end openStack\n";

// Under the browse tool an empty group is not hit, so the pointer's messages over the group
// "Pad" go to the card.
const char kCardScript[] =
    "global gKeys, gPad\n"
    "on keyDown pKey\n"
    "  put pKey after gKeys\n"
    "end keyDown\n"
    "on mouseMove pX, pY\n"
    "  put \"move\" && pX & comma & pY & \";\" after gPad\n"
    "end mouseMove\n"
    "on mouseDown pButton\n"
    "  put \"down\" && pButton & \";\" after gPad\n"
    "end mouseDown\n"
    "on mouseUp pButton\n"
    "  put \"up\" && pButton & \";\" after gPad\n"
    "end mouseUp\n";

}  // namespace

TEST(InterfaceProgramTest, AStacksScriptDrivesInputAndReadsInterfaceState) {
  ASSERT_TRUE(QdSInitialize());
  QdStackLibraryInitialize();
  TemporaryFolder work, payload;
  const std::string stack_file = work / "input.quv", installer = work / "setup";
  QdStack *stack = new QdStack;
  stack->setNameFromCString("Input");
  stack->setScriptRef(Native(kStackScript));
  stack->setFlag(true, kQdObjectFlagHasScript);
  stack->rect = QdRectangle{0, 0, 400, 400};
  QdCard *card = new QdCard;
  card->id = stack->allocateObjectId();
  card->setScriptRef(Native(kCardScript));
  card->setFlag(true, kQdObjectFlagHasScript);
  stack->appendCard(card);
  stack->currentCard = card;
  QdGroup *pad = new QdGroup;
  pad->id = stack->allocateObjectId();
  pad->setNameFromCString("Pad");
  pad->setFlag(true, kQdObjectFlagVisible | kQdObjectFlagOpaque);
  stack->appendControl(pad);
  card->appendEntry(pad->id);
  QdAutoRef<QdStringRef> message;
  ASSERT_EQ(QdStackFileSave(stack, Native(stack_file.c_str()), kQdStackFileVersion7000, &message),
            kQdIoStatusNormal);
  delete stack;
  QdSFinalize();

  RunResult packed =
      RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM, "--stack", stack_file,
                  "--binary-stack", "--payload-folder", payload.path(), "--output", installer});
  ASSERT_EQ(packed.exit_code, 0) << packed.output;
  RunResult run = RunProgram({installer, "-u"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("jpeg: 100\n"
                            "cursors: 16,17,18,\n"
                            "userModify: true\n"
                            "textAlign: 448\n"
                            "typed: ab\n"
                            // The drag's four events, then the move by which the stack
                            // judges the pointer again after a release.
                            "dragged: move 10,10;down 1;move 20,30;up 1;move 20,30;\n"
                            "clicked: 40,50 50\n"
                            "controlAtLoc: control 1||\n"
                            "screenLoc: 960,540\n"
                            "flushEvents: |\n"
                            "menubar: |\n"
                            "selectedButton: |\n"
                            "globalLoc: 7,8\n"),
            std::string::npos)
      << run.output;
}
