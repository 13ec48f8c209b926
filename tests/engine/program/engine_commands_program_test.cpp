// Scripts talking to the engine in a real installer: the packaging tool packs a stack whose
// openStack handler clicks, dispatches, writes the message box, saves, opens, locks messages,
// shows, asserts, asks the interface functions and the media and event commands, and the
// engine program runs it with "-u", printing the message box.
#include "engine/stack/stack.h"
#include "tests/engine/installer/installer_fixture.h"

namespace {

// Each put into the message box prints the box's new text as one line.
const char kStackScript[] =
    "global gOpened\n"
    "on openStack\n"
    "  global $QD_SAVED\n"
    "  put 1 into tValue\n"
    "  dispatch \"bump\" to group \"Lower\" with tValue\n"
    "  put \"by reference:\" && tValue && it into msg\n"
    "  put 3 into msg\n"
    "  put 5 after msg\n"
    "  put 5 before msg\n"
    "  put 5\n"
    "  repeat for each item tForm in \"header,new header,content,markup,binary\"\n"
    "    try\n"
    "      do \"put\" && tForm && quote & \"x\" & quote\n"
    "    catch tError\n"
    "      put tForm & \":\" && item 1 of line 1 of tError into msg\n"
    "    end try\n"
    "  end repeat\n"
    "  try\n"
    "    set the errorMode to \"debugger\"\n"
    "  catch tError\n"
    "    put \"errorMode:\" && item 1 of line 1 of tError && \"[\" & the errorMode & \"]\" into "
    "msg\n"
    "  end try\n"
    "  put \"exists:\" && the exists of group \"Nope\" && exists(group \"Upper\") into msg\n"
    "  put 1 into tArray[\"b\"]\n"
    "  put 2 into tArray[\"a\"]\n"
    "  put the keys of tArray into tKeys\n"
    "  sort lines of tKeys\n"
    "  put \"keys:\" && line 1 of tKeys & comma & line 2 of tKeys && \"stackSpace:\" && "
    "stackSpace() into msg\n"
    "  modal stack \"Missing\"\n"
    "  put \"modal:\" && the result into msg\n"
    "  try\n"
    "    save this stack with format 2.3\n"
    "  catch tError\n"
    "    put \"format:\" && item 1 of line 1 of tError into msg\n"
    "  end try\n"
    // The installer's own stack is never saved: a copy of it is.
    "  clone this stack\n"
    "  save stack \"Copy of Talk\" as $QD_SAVED\n"
    "  put \"saved:\" && the result into msg\n"
    "  lock messages\n"
    "  go card 2\n"
    "  put \"locked:\" && gOpened into msg\n"
    "  unlock messages\n"
    "  go card 1\n"
    "  go card 2\n"
    "  put \"unlocked:\" && gOpened into msg\n"
    "  go card 1\n"
    "  click at 5,5 with shiftKey\n"
    "  click button 3 at 5,5\n"
    "  hide group \"Upper\"\n"
    "  put \"hidden:\" && the visible of group \"Upper\" into msg\n"
    "  show group \"Upper\" at 30,30\n"
    "  put \"shown:\" && the visible of group \"Upper\" && the loc of group \"Upper\" into msg\n"
    "  assert true 1 = 2\n"
    "  put \"after assert\" into msg\n"
    "  set the script of group \"Lower\" to \"on x\" & return & \"show cards\" & return & "
    "\"end x\"\n"
    "  put \"show cards:\" && (the result contains \"381,\") into msg\n"
    "  set the script of group \"Lower\" to \"on x\" & return & \"lock screen for effect\" & "
    "return & \"end x\"\n"
    "  put \"lock for effect:\" && (the result contains \"223,\") into msg\n"
    "  set the script of group \"Lower\" to \"on x\" & return & \"get exists()\" & return & "
    "\"end x\"\n"
    "  put \"exists():\" && (the result contains \"142,\") into msg\n"
    "  set the script of group \"Lower\" to \"on x\" & return & \"dispatch \" & quote & \"x\" & "
    "quote & \" with\" & return & \"end x\"\n"
    "  put \"dispatch with:\" && (the result contains \"479,\") into msg\n"
    "  put \"mouse:\" && the mouse && mouse(1) into msg\n"
    "  put \"30,30\" into tPoint\n"
    "  put \"150,150\" into tAway\n"
    "  put \"controlAtLoc:\" && controlAtLoc(tPoint) && \"[\" & controlAtLoc(tAway) & \"]\" into "
    "msg\n"
    "  put \"intersect:\" && intersect(group \"Upper\", group \"Upper\") && "
    "intersect(group \"Lower\", group \"Upper\") && "
    "intersect(group \"Upper\", group \"Upper\", 256) into msg\n"
    "  try\n"
    "    get intersect(group \"Lower\", group \"Upper\", \"sideways\")\n"
    "  catch tError\n"
    "    put \"threshold:\" && item 1 of line 1 of tError into msg\n"
    "  end try\n"
    "  put \"topStack:\" && (the topStack is the long name of this stack) && "
    "(topStack(1) is the long name of this stack) && \"[\" & topStack(99) & \"]\" into msg\n"
    "  put \"fonts:\" && line 7 of the fontNames && line 2 of fontStyles(\"Sans\", 12) && "
    "\"[\" & the selectedText & \"]\" into msg\n"
    "  play pause videoClip \"intro\"\n"
    "  put \"play:\" && the result into msg\n"
    "  record sound file \"take.wav\"\n"
    "  put \"record:\" && the result into msg\n"
    "  put \"x\" into it\n"
    "  request \"x\" from program \"Other\"\n"
    "  put \"request:\" && \"[\" & it & \"]\" && the result into msg\n"
    "  reply \"done\"\n"
    "  put \"reply:\" && the result into msg\n"
    "end openStack\n"
    // Under the browse tool an empty group is not hit: a click over the groups reaches the
    // card and passes on to the stack.
    "on mouseUp pButton\n"
    "  put \"mouseUp:\" && pButton && the short name of the target && the shiftKey into msg\n"
    "end mouseUp\n"
    "on assertError pHandler, pLine, pColumn, pObject\n"
    "  put \"assertError:\" && pHandler && pLine && pColumn && (pObject is the long id of me) "
    "into msg\n"
    "end assertError\n";

const char kUpperScript[] =
    "on mouseUp pButton\n"
    "  put \"mouseUp:\" && pButton && the short name of me && the shiftKey into msg\n"
    "end mouseUp\n";

const char kLowerScript[] =
    "on mouseUp pButton\n"
    "  put \"mouseUp:\" && pButton && the short name of me && the shiftKey into msg\n"
    "end mouseUp\n"
    "on bump @pValue\n"
    "  add 1 to pValue\n"
    "end bump\n";

const char kSecondCardScript[] =
    "global gOpened\n"
    "on openCard\n"
    "  put \"yes\" into gOpened\n"
    "end openCard\n";

QdObject *AddGroup(QdStack *stack, QdCard *card, const char *name, const char *script,
                   QdRectangle rect) {
  QdGroup *group = new QdGroup;
  group->id = stack->allocateObjectId();
  group->setNameFromCString(name);
  group->rect = rect;
  group->setScriptRef(Native(script));
  group->setFlag(true, kQdObjectFlagHasScript | kQdObjectFlagVisible | kQdObjectFlagOpaque);
  stack->appendControl(group);
  card->appendEntry(group->id);
  return group;
}

QdCard *AddCard(QdStack *stack) {
  QdCard *card = new QdCard;
  card->id = stack->allocateObjectId();
  stack->appendCard(card);
  return card;
}

}  // namespace

TEST(EngineCommandsProgramTest, AStacksScriptClicksSendsWritesTheBoxSavesAndLocks) {
  ASSERT_TRUE(QdSInitialize());
  QdStackLibraryInitialize();
  TemporaryFolder work, payload;
  const std::string stack_file = work / "talk.quv", installer = work / "setup";
  const std::string saved = work / "saved.quv";
  QdStack *stack = new QdStack;
  stack->setNameFromCString("Talk");
  stack->rect = QdRectangle{0, 0, 200, 200};
  stack->setScriptRef(Native(kStackScript));
  stack->setFlag(true, kQdObjectFlagHasScript);
  QdCard *first = AddCard(stack);
  QdCard *second = AddCard(stack);
  second->setScriptRef(Native(kSecondCardScript));
  second->setFlag(true, kQdObjectFlagHasScript);
  stack->currentCard = first;
  AddGroup(stack, first, "Lower", kLowerScript, QdRectangle{0, 0, 100, 100});
  AddGroup(stack, first, "Upper", kUpperScript, QdRectangle{0, 0, 50, 50});
  QdAutoRef<QdStringRef> message;
  ASSERT_EQ(QdStackFileSave(stack, Native(stack_file.c_str()), kQdStackFileVersion7000, &message),
            kQdIoStatusNormal);
  delete stack;
  QdSFinalize();

  RunResult packed =
      RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM, "--stack", stack_file,
                  "--binary-stack", "--payload-folder", payload.path(), "--output", installer});
  ASSERT_EQ(packed.exit_code, 0) << packed.output;
  setenv("QD_SAVED", saved.c_str(), 1);
  RunResult run = RunProgram({installer, "-u"});
  unsetenv("QD_SAVED");
  // The compile errors of the last four scripts set go to stderr between the lines the box
  // showed, in order; a run that reported errors exits with 1.
  EXPECT_EQ(run.exit_code, 1) << run.output;
  const char *const expected[] = {
      "by reference: 2 handled",
      // Into, after and before the box, then a plain put.
      "3\n35\n535\n5",
      "header: 467",
      "new header: 467",
      "content: 467",
      "markup: 467",
      "binary: 467",
      "errorMode: 855 []",
      "exists: false true",
      "keys: a,b stackSpace: 1000000",
      "modal: can't find stack",
      "format: 632",
      "saved: ",
      "locked: ",
      "unlocked: yes",
      // The card under the empty groups takes the click, the shift key down while it lasts.
      "mouseUp: 1 card id 1002 down",
      "mouseUp: 3 card id 1002 up",
      "hidden: false",
      "shown: true 30,30",
      "assertError: openStack 53 3 true",
      "after assert",
      "show cards: true",
      "lock for effect: true",
      "exists(): true",
      "dispatch with: true",
      // The headless display holds no button down; the rectangles say what overlaps (the
      // empty groups shrank to 8 by 8 around their locations).
      "mouse: up up",
      "controlAtLoc: control 2 []",
      "intersect: true false false",
      "threshold: 748",
      "topStack: true true []",
      // Without a user interface no font lists its styles.
      "fonts: (System)  []",
      // No movie player, capture device or inter-program event exists.
      "play: videoClip is not playing",
      "record: not supported",
      "request: [] not supported",
      "reply: not supported",
  };
  size_t at = 0;
  for (const char *line : expected) {
    at = run.output.find(std::string(line) + "\n", at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << run.output;
  }

  // The saved file holds the copy of the stack.
  ASSERT_TRUE(QdSInitialize());
  QdStackLibraryInitialize();
  QdStack *loaded = nullptr;
  ASSERT_EQ(QdStackFileLoad(Native(saved.c_str()), &loaded, &message), kQdIoStatusNormal);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(QdNameIsEqualToCaseless(loaded->getName(), QdNAME("Copy of Talk")));
  EXPECT_EQ(loaded->countCards(), 2u);
  delete loaded;
  QdSFinalize();
}
