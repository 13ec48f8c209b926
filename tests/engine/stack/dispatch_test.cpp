// The dispatcher: the end of the message path (stacks in use newest first, then the back
// scripts), its ownership of the main stacks, reading and registering stacks, and the default
// properties it answers at the end of every owner chain.
#include <unistd.h>

#include <string>

#include "engine/object/message_path.h"
#include "engine/stack/stack_file_header.h"
#include "tests/engine/object/test_objects.h"
#include "tests/engine/stack/dispatch_fixture.h"
#include "tests/support/value_text.h"

namespace {

// The string is held by the returned reference, so a call given Str("...") directly can use it
// until the whole expression ends.
QdAutoRef<QdStringRef> Str(const char *text) {
  return ::Text(text);
}
Bytes Chars(const std::string &text) {
  return Bytes(text.begin(), text.end());
}

class DispatchTest : public DispatchFixture {
 protected:
  // The base goes first because RunScript needs the dispatcher it creates. The handlers in these
  // tests append to gOut, so it has to start empty.
  void SetUp() override {
    DispatchFixture::SetUp();
    RunScript("global gOut\nput empty into gOut");
  }
  // The back scripts refer to stacks the dispatcher owns, so the list is emptied before the base
  // destroys the dispatcher.
  void TearDown() override {
    gBackScripts.clear();
    DispatchFixture::TearDown();
  }

  // A main stack with one card, each with the script.
  static QdStack *AddStack(const char *name, const char *script, const char *cardScript = "") {
    QdStack *stack = new QdStack;
    stack->setNameFromCString(name);
    stack->setScriptRef(Str(script));
    NewCard(stack, "card")->setScriptRef(Str(cardScript));
    // From here the dispatcher owns the stack, so tests don't delete it at their end. A test may
    // still delete one early, which takes it out of the dispatcher's list.
    gDispatch->addStack(stack);
    return stack;
  }
  // A handler of the message that notes the object's name, then passes or not.
  static std::string Noting(const char *name, bool passes) {
    // Noting("Home", true) gives a ping handler that appends "Home " and then passes ping. The
    // trailing space separates the names, so gOut reads as the order in which the handlers ran.
    return std::string("on ping\n  global gOut\n  put \"") + name + " \" after gOut\n" +
           (passes ? "  pass ping\n" : "") + "end ping\n";
  }
  // Runs statements in a temporary stack whose owner is the dispatcher but which is never added to
  // it, so the main stack list stays as the test made it. Globals set here outlive the scratch
  // stack.
  static void RunScript(const char *text) {
    QdStack scratch;
    scratch.parent = gDispatch;
    scratch.doScript(Str(text), nullptr, true);
  }
  // Sends ping to the current card, the start of the path: card, stack, dispatcher, then the
  // stacks in use and the back scripts. The stack must have a current card; AddStack makes one.
  static QdExecStatus Ping(QdStack *stack) {
    return stack->currentCard->message(QdNAME("ping"), nullptr);
  }
};

TEST_F(DispatchTest, UnhandledMessagesEndNotHandledAndPassesStayPass) {
  QdStack *home = AddStack("Home", "");
  EXPECT_EQ(Ping(home), kQdExecStatusNotHandled);
  QdStack *library = AddStack("Library", Noting("Library", true).c_str());
  gStacksInUse.push_back(library);
  // Library's handler ran but passed the message, so the result is Pass and not NotHandled. A
  // caller can tell "seen and passed on" from "no handler at all".
  EXPECT_EQ(Ping(home), kQdExecStatusPass);
  EXPECT_EQ(Global("gOut"), "Library ");
}

// Ping goes through Home, then Newer and Older, each passing it. Removed is skipped, Back handles
// the message without passing, and so Never is not reached.
TEST_F(DispatchTest, StacksInUseNewestFirstThenBackScriptsUntilOneHandles) {
  QdStack *home = AddStack("Home", Noting("Home", true).c_str());
  QdStack *older = AddStack("Older", Noting("Older", true).c_str());
  QdStack *newer = AddStack("Newer", Noting("Newer", true).c_str());
  QdStack *removed = AddStack("Removed", Noting("Removed", false).c_str());
  QdStack *back = AddStack("Back", Noting("Back", false).c_str());
  QdStack *never = AddStack("Never", Noting("Never", false).c_str());
  // The vector keeps the newest stack last, so the path walks it from the back: newer, then older.
  gStacksInUse = {older, newer};
  // The true marks an entry that is still in the list but no longer takes part. Its handler
  // doesn't pass, so running it by mistake would end the path before Back.
  gBackScripts.push_back({removed, true});
  gBackScripts.push_back({back, false});
  gBackScripts.push_back({never, false});
  EXPECT_EQ(Ping(home), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "Home Newer Older Back ");
}

// The back scripts come after the stacks in use, so a library that handles ping without passing it
// keeps it from Back.
TEST_F(DispatchTest, AHandlingStackInUseStopsThePath) {
  QdStack *home = AddStack("Home", "");
  QdStack *library = AddStack("Library", Noting("Library", false).c_str());
  QdStack *back = AddStack("Back", Noting("Back", false).c_str());
  gStacksInUse.push_back(library);
  gBackScripts.push_back({back, false});
  EXPECT_EQ(Ping(home), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "Library ");
}

TEST_F(DispatchTest, EveryOwnerChainEndsAtTheDispatcher) {
  QdStack *home = AddStack("Home", "");
  QdStack *sub = new QdStack;
  sub->setNameFromCString("Palette");
  home->appendSubstack(sub);
  // The climb starts at a card of a substack, so it goes through both the substack and its main
  // stack before it reaches the dispatcher, the one object here without an owner.
  QdObject *owner = NewCard(sub, "x");
  while (owner->getOwner() != nullptr) owner = owner->getOwner();
  EXPECT_EQ(owner, gDispatch);
  // Look-up by name ignores case and also searches substacks, not just the main stacks.
  EXPECT_EQ(gDispatch->findStackByName(QdNAME("palette")), sub);
  sub->id = 5000;
  EXPECT_EQ(gDispatch->findStackById(5000), sub);
  EXPECT_EQ(gDispatch->findStackById(home->id), home);
  // Zero is no id: the look-up answers null and doesn't match some stack.
  EXPECT_EQ(gDispatch->findStackById(0), nullptr);
  EXPECT_EQ(gDispatch->findStackByName(QdNAME("")), nullptr);
  EXPECT_TRUE(gStackServices->isMainStack(home));
  EXPECT_FALSE(gStackServices->isMainStack(sub));
}

TEST_F(DispatchTest, MainStackNamesFollowAddingAndDeleting) {
  AddStack("One", "");
  QdStack *two = AddStack("Two", "");
  AddStack("Three", "");
  QdAutoRef<QdStringRef> names;
  ASSERT_TRUE(gDispatch->getMainStackNames(&names));
  EXPECT_EQ(Text(names), "One\nTwo\nThree");
  // Adding the stacks may have set the flag already, so it is lowered to show that the deletion
  // alone raises it.
  gStackListChanged = false;
  // Deleting the stack is enough: no call to the dispatcher is needed for the list to close up
  // around it.
  delete two;
  EXPECT_TRUE(gStackListChanged);
  ASSERT_TRUE(gDispatch->getMainStackNames(&names));
  EXPECT_EQ(Text(names), "One\nThree");
}

TEST_F(DispatchTest, ALoadedStackOfAKnownNameGivesWayToTheLoadedOne) {
  QdStack *first = AddStack("Home", "");
  // The known stack has the same file path as the one being loaded. With another path, the
  // dispatcher would send reloadStack.
  first->fileName = Str("/stacks/home.qd");
  QdStack *twin = new QdStack;
  twin->setNameFromCString("HOME");
  // The pointer is both input and output. After the call the caller must use the stack it now
  // holds, here first, and not the one it passed in.
  QdStack *result = twin;
  gDispatch->addLoadedStack(Str("/stacks/home.qd"), &result);
  EXPECT_EQ(result, first);
  QdStack *fresh = new QdStack;
  fresh->setNameFromCString("Other");
  result = fresh;
  gDispatch->addLoadedStack(Str("/stacks/other.qd"), &result);
  EXPECT_EQ(result, fresh);
  EXPECT_TRUE(gDispatch->hasStack(fresh));
  EXPECT_EQ(fresh->getOwner(), first) << "stacks loaded later hang below the first";
}

// The message carries the stack's name and the path of the new file, which the handler joins with
// a space. Afterwards the pointer again holds the stack that was already loaded.
TEST_F(DispatchTest, AStackOfAKnownNameFromAnotherFileAsksForReloadStack) {
  QdStack *first = AddStack("Home",
                            "on reloadStack pName, pPath\n  global gOut\n"
                            "  put pName && pPath after gOut\nend reloadStack\n");
  first->fileName = Str("/stacks/home.qd");
  gDefaultStack = first;
  QdStack *twin = new QdStack;
  twin->setNameFromCString("Home");
  gDispatch->addLoadedStack(Str("/elsewhere/home.qd"), &twin);
  EXPECT_EQ(twin, first);
  EXPECT_EQ(Global("gOut"), "Home /elsewhere/home.qd");
}

TEST_F(DispatchTest, ReadingAStackFileOfEitherKindRegistersIt) {
  QdAutoRef<QdStringRef> message;
  // The process id keeps test runs at the same time from writing to one another's file.
  std::string path = "/tmp/dispatch_test_" + std::to_string(getpid()) + ".qd";
  QdStack *saved = MakeSampleStack();
  ASSERT_EQ(QdStackFileSave(saved, Str(path.c_str()), kQdStackFileVersionNewest, &message),
            kQdIoStatusNormal);
  // The original is deleted before the read, so what is checked below can only come from the file.
  delete saved;
  QdFileHandle *stream = QdOsOpenFile(Str(path.c_str()), kQdOsOpenRead);
  ASSERT_NE(stream, nullptr);
  QdStack *loaded = nullptr;
  EXPECT_EQ(gDispatch->loadStackFromFile(Str(path.c_str()), stream, &loaded, &message),
            kQdIoStatusNormal);
  QdOsCloseFile(stream);
  unlink(path.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(gDispatch->hasStack(loaded));
  // With no other main stack present, the loaded one belongs directly to the dispatcher. The
  // script stack read next belongs to this one instead.
  EXPECT_EQ(loaded->getOwner(), gDispatch);
  EXPECT_EQ(Text(loaded->fileName), path);

  // The first line of a script-only file names the stack and the rest is its script. Such a stack
  // arrives hidden.
  Reader script(Chars("script \"Tools\"\non ping\nend ping\n"));
  QdStack *tools = nullptr;
  EXPECT_EQ(gDispatch->loadStackFromFile(Str("/s/tools"), script.get(), &tools, &message),
            kQdIoStatusNormal);
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->getOwner(), loaded);
  EXPECT_FALSE(tools->getFlag(kQdObjectFlagVisible));

  // Stacks are loaded by now, so a file of neither kind is refused with a message. With none
  // loaded, it would be run as a script.
  Reader neither(Bytes{'n', 'o', 'p', 'e'});
  QdStack *none = nullptr;
  EXPECT_EQ(gDispatch->loadStackFromFile(Str("/s/x"), neither.get(), &none, &message),
            kQdIoStatusError);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(Text(message), "file is not a stack");
}

TEST_F(DispatchTest, OnlyAStackWhoseFileNamesBehavioursIsLeftWithThemPending) {
  // A behaviour set elsewhere beforehand says nothing about the stacks read after it.
  QdStack *other = AddStack("Other", "");
  // Sets a behaviour through the object itself and not through a file, to show that this doesn't
  // mark stacks read later.
  ASSERT_TRUE(other->setParentScriptRef(0, QdNAME("Library")));
  const char plain[] = "script \"Plain\"\non ping\nend ping\n";
  // The size leaves out the literal's closing zero byte, which is no part of the script.
  QdStack *stack = QdParseScriptOnlyStack(reinterpret_cast<const uint8_t *>(plain),
                                          sizeof plain - 1);
  ASSERT_NE(stack, nullptr);
  gDispatch->addLoadedStack(Str("/s/plain"), &stack);
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->stackFlags & kQdStackStateBehaviorsPending, 0u);

  const char named[] = "script \"Named\" with behavior \"Library\"\n";
  stack = QdParseScriptOnlyStack(reinterpret_cast<const uint8_t *>(named), sizeof named - 1);
  ASSERT_NE(stack, nullptr);
  gDispatch->addLoadedStack(Str("/s/named"), &stack);
  ASSERT_NE(stack, nullptr);
  EXPECT_NE(stack->stackFlags & kQdStackStateBehaviorsPending, 0u) << "Library is not loaded";
}

// Started on a file that is neither kind of stack, the engine runs the file as a script.
TEST_F(DispatchTest, AFileThatIsNoStackRunsAsAScriptWhileNoStackIsLoaded) {
  const bool savedInterface = gNoUserInterface;
  // Only a file that compiles and has a handler counts as a script. A lone comment and a syntax
  // error both end in an error.
  const struct {
    const char *text;
    QdIoStatus status;
  } cases[] = {{"on startUp\n  put 1 into x\nend startUp", kQdIoStatusNormal},
               {"-- nothing but a comment", kQdIoStatusError},
               {"on broken\n  put (\nend broken", kQdIoStatusError}};
  for (const auto &c : cases) {
    // Lowered before each case, so that finding it raised afterwards shows this load did it, on
    // failure as well as on success.
    gNoUserInterface = false;
    Reader file(Chars(c.text));
    QdStack *none = nullptr;
    QdAutoRef<QdStringRef> message;
    EXPECT_EQ(gDispatch->loadStackFromFile(Str("/s/run"), file.get(), &none, &message), c.status)
        << c.text;
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(gNoUserInterface);
    // The stack made for the script stays as the first main stack and the default stack even when
    // the load reports an error.
    QdStack *script = gDispatch->getStacks();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(Text(QdNameGetString(script->getName())), "quvScript");
    EXPECT_EQ(script->getOwner(), gDispatch);
    EXPECT_EQ(QdStackGetDefault(), script);
    if (c.status == kQdIoStatusNormal) {
      EXPECT_NE(script->findHandler(kQdHandlerTypeMessage, QdNAME("startUp"), false), nullptr);
    }
    // The next case needs an empty dispatcher again, because files run as scripts only while no
    // stack is loaded.
    delete script;
  }
  gNoUserInterface = savedInterface;
}

TEST_F(DispatchTest, TheMainStackReplacesEveryOtherAndCarriesTheProgramPath) {
  AddStack("Old", "");
  Reader script(Chars("script \"Project\"\n"));
  QdStack *main = nullptr;
  QdAutoRef<QdStringRef> message;
  ASSERT_TRUE(gDispatch->readMainScriptOnlyStack(script.get(), &main, &message));
  EXPECT_EQ(gDispatch->getStacks(), main);
  // The main stacks form a ring, so a stack that is its own next is the only one.
  EXPECT_EQ(main->getNext(), main) << "the only main stack";
  // The call is given no path. The name comes from the program path the fixture passed when it
  // created the dispatcher.
  EXPECT_EQ(Text(main->fileName), "/opt/program");
  Reader junk(Bytes{1, 2, 3});
  QdStack *none = nullptr;
  EXPECT_FALSE(gDispatch->readMainStack(junk.get(), &none, &message));
  EXPECT_EQ(gDispatch->getStacks(), main) << "a failed read keeps the main stack";
}

TEST_F(DispatchTest, StartUpReachesTheDefaultStacksCardWhileMarked) {
  QdStack *home =
      AddStack("Home", "", "on startUp\n  global gOut\n  put \"started\" into gOut\nend startUp\n");
  gDefaultStack = home;
  EXPECT_EQ(gDispatch->startUp(), home);
  EXPECT_EQ(Global("gOut"), "started");
  // The starting-up flag is down again once startUp returns.
  EXPECT_EQ(home->stackFlags & kQdStackStateStartingUp, 0u);
}

TEST_F(DispatchTest, DefaultPropertiesAtTheEndOfTheOwnerChain) {
  QdExecContext ctx(nullptr, nullptr, nullptr);
  struct Case {
    uint32_t property;
    const char *text;
  } cases[] = {{298, "Helvetica"}, {300, "14"},       {299, "18"},    {239, "black"},
               {240, "white"},     {241, "white"},    {246, "black"}, {231, "0"},
               {235, "16777215"},  {232, "12632256"}, {249, "0"}};
  // Values come back as text, numbers included. The property number goes into the failure message
  // because all cases share these lines.
  for (const Case &c : cases) {
    QdAutoRef<QdStringRef> value;
    ASSERT_TRUE(gDispatch->getPropertyAsString(&ctx, 0, c.property, false, &value)) << c.property;
    EXPECT_EQ(Text(value), c.text) << c.property;
  }
}

// Starting A, B and A again leaves B, A in the vector, since a second start moves a stack to the
// end. The script reads it newest first, as A, B. The first stop leaves B, the second changes
// nothing, and gList ends as "A", "B", "B".
TEST_F(DispatchTest, StartAndStopUsingKeepTheListNewestLast) {
  auto library = [](const std::string &name) {
    return "on libraryStack\n  global gOut\n  put \"+" + name +
           "\" after gOut\nend libraryStack\n"
           "on releaseStack\n  global gOut\n  put \"-" +
           name + "\" after gOut\nend releaseStack\n";
  };
  QdStack *home =
      AddStack("Home", "",
               "on exercise\n  global gList\n  start using stack \"A\"\n  start using \"B\"\n"
               "  start using stack \"A\"\n  put the stacksInUse into gList\n"
               "  stop using \"A\"\n  stop using stack \"A\"\n"
               "  put return & the stacksInUse after gList\nend exercise\n"
               "on missing\n  start using \"Nowhere\"\nend missing\n");
  QdStack *a = AddStack("A", library("A").c_str());
  AddStack("B", library("B").c_str());
  RunScript("global gList\nput empty into gList");
  EXPECT_EQ(home->currentCard->message(QdNAME("exercise"), nullptr), kQdExecStatusNormal)
      << ListText(gParseErrors) << ListText(gExecErrors);
  EXPECT_EQ(Global("gList"), "A\nB\nB");
  EXPECT_EQ(Global("gOut"), "+A+B+A-A-A") << "stop sends releaseStack even when not in use";
  ASSERT_EQ(gStacksInUse.size(), 1u);
  EXPECT_FALSE(gStacksInUse[0].refersTo(a));

  // Emptied so that the error code looked for below can only come from the missing handler.
  gExecErrors->clear();
  EXPECT_EQ(home->currentCard->message(QdNAME("missing"), nullptr), kQdExecStatusError);
  EXPECT_NE(ListText(gExecErrors).find("568"), std::string::npos) << ListText(gExecErrors);
}

TEST_F(DispatchTest, ClipsTakeTheNextIdAndHearTheirMessages) {
  QdStack *home = AddStack("Home",
                           "on newAudioclip\n  global gOut\n  put \"new\" after gOut\n"
                           "end newAudioclip\n"
                           "on deleteVideoclip\n  global gOut\n  put \" gone\" after "
                           "gOut\nend deleteVideoclip\n");
  // The stack's own id doubles as the highest id given out: at 1020 the next object gets 1021 and
  // the stack's id moves up with it.
  home->id = 1020;
  auto *audio = new TestObject<kQdChunkTypeAudioClip>;
  auto *video = new TestObject<kQdChunkTypeVideoClip>;
  EXPECT_EQ(home->addAudioClip(audio), kQdExecStatusNormal);
  EXPECT_EQ(audio->id, 1021u);
  EXPECT_EQ(home->id, 1021u);
  // The script has no handler for a new video clip. The result only reports that; the clip is
  // added all the same, as its removal on the next line shows.
  EXPECT_EQ(home->addVideoClip(video), kQdExecStatusNotHandled);
  // Removal hands the clip back to the caller, who must delete it. The audio clip stays with the
  // stack.
  EXPECT_EQ(home->removeVideoClip(video), video);
  EXPECT_EQ(home->videoClips, nullptr);
  delete video;
  EXPECT_EQ(Global("gOut"), "new gone");
  // A stack with no link attributes of its own answers with the shared defaults.
  EXPECT_EQ(home->getLinkAttributes(), &gDefaultLinkAttributes);
}

TEST_F(DispatchTest, SaveStackAsLowersTheVersionWhenNothingNeedsTheNewest) {
  // The dispatcher's first stack is the installer's own, which is never saved.
  AddStack("Installer", "");
  QdStack *home = AddStack("Home", "");
  std::string path = "/tmp/dispatch_save_" + std::to_string(getpid()) + ".qd";
  QdAutoRef<QdStringRef> message;
  ASSERT_EQ(gDispatch->saveStackAs(home, Str(path.c_str()), 0xFFFFFFFF, &message),
            kQdIoStatusNormal);
  QdFileHandle *stream = QdOsOpenFile(Str(path.c_str()), kQdOsOpenRead);
  ASSERT_NE(stream, nullptr);
  uint32_t version = 0;
  // The version is read back from the file's header, so it shows what was written and not what was
  // asked for.
  EXPECT_EQ(QdStackFileReadHeader(stream, &version, nullptr), kQdIoStatusNormal);
  EXPECT_EQ(version, 7000u);
  QdOsCloseFile(stream);
  unlink(path.c_str());
}

// An image as far as look-ups go: a control of the image type.
class TestImage : public QdControl {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeImage; }
  const char *getTypeName() const override { return "image"; }
};

TEST_F(DispatchTest, TheInstallersOwnStackIsNeverSaved) {
  // The only stack is also the dispatcher's first, the one that saveStackAs refuses.
  QdStack *installer = AddStack("Installer", "");
  std::string path = "/tmp/dispatch_installer_" + std::to_string(getpid()) + ".qd";
  QdAutoRef<QdStringRef> message;
  EXPECT_EQ(gDispatch->saveStackAs(installer, Str(path.c_str()), 0xFFFFFFFF, &message),
            kQdIoStatusError);
  EXPECT_EQ(QdTestText(message), "can't save into installer");
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "nothing is written";
}

TEST_F(DispatchTest, ObjectsAreFoundByNameLocallyEvenWithAColon) {
  AddStack("Home", "");
  QdStack *other = AddStack("Other", "");
  QdStack *sub = new QdStack;
  sub->setNameFromCString("Sub");
  other->appendSubstack(sub);
  auto *image = new TestImage;
  // The id must come from the stack the image goes into, because the look-up by id below relies on
  // it.
  image->id = sub->allocateObjectId();
  image->setNameFromCString("http://example.com/logo.png");
  sub->appendControl(image);
  // The name looks like a web address but is matched against the names of loaded objects, ignoring
  // case.
  EXPECT_EQ(gDispatch->findImageByName(kQdChunkTypeImage, Str("HTTP://example.com/logo.png")),
            image)
      << "a substack of a later main stack";
  EXPECT_EQ(gDispatch->findImageByName(kQdChunkTypeImage, Str("http://example.com/x.png")),
            nullptr);
  // The name is right but the kind is not, so nothing is found. The look-up by id below applies
  // the same rule.
  EXPECT_EQ(gDispatch->findImageByName(kQdChunkTypeButton, Str("http://example.com/logo.png")),
            nullptr);
  EXPECT_EQ(gDispatch->findObjectById(kQdChunkTypeImage, image->id), image);
  EXPECT_EQ(gDispatch->findObjectById(kQdChunkTypeButton, image->id), nullptr);
}

TEST_F(DispatchTest, TheTargetHearsWhetherAMessageEndingThePathWasHandled) {
  QdStack *home = AddStack("Home",
                           "on messageHandled pKind, pName\n  global gOut\n"
                           "  put \"handled:\" & pKind & \",\" & pName & \" \" after gOut\n"
                           "end messageHandled\n"
                           "on messageNotHandled pKind, pName\n  global gOut\n"
                           "  put \"not:\" & pKind & \",\" & pName & \" \" after gOut\n"
                           "end messageNotHandled\n");
  QdStack *quiet = AddStack("Quiet", "");
  // Added but not yet in use, so Library is not on the path and the first pings go unhandled.
  QdStack *library = AddStack("Library", Noting("Library", false).c_str());
  gNotifyMessageHandled = true;
  EXPECT_EQ(Ping(home), kQdExecStatusNotHandled);
  EXPECT_EQ(Global("gOut"), "not:message,ping ");
  // A target that ignores the notification: the unhandled notification is not reported again.
  EXPECT_EQ(Ping(quiet), kQdExecStatusNotHandled);
  gStacksInUse.push_back(library);
  EXPECT_EQ(Ping(home), kQdExecStatusNormal);
  // The second "not:" is missing because that ping went to Quiet. Library's own note comes before
  // "handled:", as the target is told only after the path has ended.
  EXPECT_EQ(Global("gOut"), "not:message,ping Library handled:message,ping ");
  gNotifyMessageHandled = false;
  EXPECT_EQ(Ping(home), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "not:message,ping Library handled:message,ping Library ");
}

// Each of the three grounds is enough by itself, and with none of them editing is refused.
TEST_F(DispatchTest, EditingIsAllowedWhenForcedHeadlessOrByTheDispatchersFlag) {
  const struct {
    bool force, noInterface, flag, allowed;
  } cases[] = {{false, false, false, false},
               {true, false, false, true},
               {false, true, false, true},
               {false, false, true, true}};
  const bool savedInterface = gNoUserInterface;
  const uint32_t savedFlags = gDispatch->flags;
  for (const auto &c : cases) {
    gNoUserInterface = c.noInterface;
    // Only the one bit is set or cleared, so the dispatcher's other flags keep their values in
    // every case.
    gDispatch->flags = c.flag ? savedFlags | kQdDispatchFlagEditingAllowed
                              : savedFlags & ~kQdDispatchFlagEditingAllowed;
    EXPECT_EQ(gDispatch->isEditingAllowed(c.force), c.allowed)
        << c.force << c.noInterface << c.flag;
  }
  gNoUserInterface = savedInterface;
  gDispatch->flags = savedFlags;
}

}  // namespace
