// Stacks found by name: on the folders of "QdPATH", beside the requesting stack and the
// program, never in the current folder or on "PATH"; file names made from stack names; the
// stackFiles table and relative paths; and external libraries, which load only for a stack
// opened deliberately and only from absolute paths in the allowed folders.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/object/library_path.h"
#include "engine/stack/parent_script.h"
#include "tests/engine/stack/dispatch_fixture.h"

namespace {

namespace fs = std::filesystem;

// The text goes through c_str(), so the engine string ends at the first zero byte; multi-line
// lists are fine, binary data is not.
QdAutoRef<QdStringRef> Str(const std::string &text) {
  return ::Text(text.c_str());
}

// Notes each library it is asked to load; every list it makes has handlers.
class RecordingExternals : public QdExternalServices {
 public:
  // Each list writes into the one vector of the RecordingExternals that made it, so what was
  // loaded can still be read after a list is gone. The recorder must outlive its lists, since they
  // hold only a pointer.
  class List : public QdExternalList {
   public:
    explicit List(std::vector<std::string> *loaded) : loaded_(loaded) {}
    // Records the path exactly as handed over and reports no failure. No folder check happens
    // here, so the tests see each line the stack passes on, including those a real loader would
    // turn down.
    void load(QdStringRef path) override { loaded_->push_back(Utf8(path)); }
    bool hasHandlers() const override { return true; }
    // Handles "fromExternal" only.
    QdExecStatus handleMessage(QdObject *, QdHandlerType, QdNameRef message,
                               QdParameter *) override {
      // Case does not matter in the comparison. Any other message is reported as not handled,
      // which lets a test tell a message that reached the list from one that passed by.
      return QdNameIsEqualTo(message, QdNAME("fromExternal"), kQdStringOptionCompareCaseless)
                 ? kQdExecStatusNormal
                 : kQdExecStatusNotHandled;
    }

    bool listHandlerNames(QdHandlerType, QdStringRef *) const override { return false; }
    bool listExternalNames(QdStringRef *) const override { return false; }

   private:
    std::vector<std::string> *loaded_;
  };
  // The new list goes to the caller as a plain pointer; the recorder keeps no copy and never
  // deletes it.
  QdExternalList *createList() override { return new List(&loaded); }
  // Paths from all lists in the order of the load calls. The tests compare the whole vector, so
  // both order and repeats count.
  std::vector<std::string> loaded;
};

// Gives each test its own folder tree and points everything a search could consult at it: library
// folder, current folder, "QdPATH", "PATH" and "HOME". These are settings of the whole process, so
// tests of this class cannot run in parallel threads.
class StackSearchTest : public DispatchFixture {
 protected:
  void SetUp() override {
    // The folders come first: changing to "cwd" below throws if it does not exist, and SaveStack
    // makes no folders of its own.
    for (const char *folder : {"program", "a", "b", "cwd", "path", "home", "requester"})
      fs::create_directories(root_ / folder);
    DispatchFixture::SetUp();
    QdLibrarySetFolder(Str(At("program")));
    saved_cwd_ = fs::current_path();
    fs::current_path(root_ / "cwd");
    // Four entries: folder "a", the word "relative", an empty one, and folder "b". The middle two
    // could only mean something under the current folder, so they check that such entries never
    // lead there.
    setenv("QdPATH", (At("a") + ":relative::" + At("b")).c_str(), 1);
    // Copied into a string at once, because the setenv below may invalidate the pointer getenv
    // returned.
    saved_path_ = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", At("path").c_str(), 1);
    setenv("HOME", At("home").c_str(), 1);
    gExternalServices = &externals_;
  }
  void TearDown() override {
    DispatchFixture::TearDown();
    gExternalServices = &headless_;
    QdLibrarySetFolder(nullptr);
    unsetenv("QdPATH");
    setenv("PATH", saved_path_.c_str(), 1);
    // Leaves "cwd" before the tree is removed; otherwise the process would be left standing in a
    // deleted folder.
    fs::current_path(saved_cwd_);
    fs::remove_all(root_);
    ScriptRunFixture::TearDown();
  }

  // Joins without tidying, so At("program/../a/escape.so") keeps its "..". The externals test
  // relies on that.
  std::string At(const std::string &relative) const { return (root_ / relative).string(); }
  // The fixture makes no file of this name; what counts is its folder, "program", the same one
  // SetUp gives to QdLibrarySetFolder.
  std::string programPath() const override { return At("program/quaverline"); }

  // Saves a stack of that name, with the script and externals, at the path under the root.
  void SaveStack(const std::string &relative, const char *name, const std::string &script = "",
                 const std::string &externals = "") {
    // A local stack that is never added to gDispatch, so after the save only the file remains and
    // a later Find has to load it.
    QdStack stack;
    stack.setNameFromCString(name);
    stack.setScriptRef(Utf8(script));
    stack.externals = Str(externals);
    NewCard(&stack, "first");
    QdAutoRef<QdStringRef> message;
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // fails again where it looks for the stack.
    ASSERT_EQ(QdStackFileSave(&stack, Str(At(relative)), kQdStackFileVersionNewest, &message),
              kQdIoStatusNormal);
  }
  // Without a requester there is no stack folder to look beside, so only the loaded stacks, their
  // stackFiles, "QdPATH" and the program's folder can answer.
  static QdStack *Find(const char *name, QdObject *requester = nullptr) {
    return gDispatch->findStackByName(QdNAME(name), requester);
  }
  static std::string FileOf(QdStack *stack) {
    return stack != nullptr ? Text(stack->fileName) : "<none>";
  }
  static void Open(QdStack *stack) {
    ASSERT_EQ(stack->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeDefault, nullptr, 0, 0), 1u);
  }

  // The process id keeps test programs running at the same time out of each other's folders.
  fs::path root_ = fs::temp_directory_path() / ("stack_search_" + std::to_string(getpid()));
  fs::path saved_cwd_;
  std::string saved_path_;
  RecordingExternals externals_;
  QdExternalServices headless_;
};

TEST_F(StackSearchTest, AStackOnQdPathIsFoundByNameLoadedAndOpened) {
  // Each handler appends its own name to one global, so the text of gLog is the order in which the
  // messages arrived.
  const std::string logger =
      "global gLog\n"
      "on preOpenStack\n  put \"preOpenStack;\" after gLog\nend preOpenStack\n"
      "on preOpenCard\n  put \"preOpenCard;\" after gLog\nend preOpenCard\n"
      "on openStack\n  put \"openStack;\" after gLog\nend openStack\n"
      "on openCard\n  put \"openCard;\" after gLog\nend openCard\n";
  // "My Tools" is looked for as "my_tools.qd": lower case, with an underscore for the space. The
  // file lies in the last "QdPATH" folder, so the search must get past "a" and the two unusable
  // entries first.
  SaveStack("b/my_tools.qd", "My Tools", logger);
  QdStack *tools = Find("My Tools");
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(FileOf(tools), At("b/my_tools.qd"));
  EXPECT_TRUE(gDispatch->hasStack(tools));
  EXPECT_EQ(tools->origin, kQdStackOriginSearchPath);
  EXPECT_EQ(Find("my tools"), tools) << "loaded once, then found among the main stacks";

  Open(tools);
  EXPECT_EQ(Global("gLog"), "preOpenStack;preOpenCard;openStack;openCard;");
  EXPECT_TRUE(gOpenStacks.contains(tools));
  EXPECT_TRUE(gTopStack.refersTo(tools));
  tools->close();
  EXPECT_FALSE(gOpenStacks.contains(tools));
}

TEST_F(StackSearchTest, SearchFoldersComeInOrderAndNeverTheCurrentFolderOrPath) {
  // The stack names differ from the file names, so "both.qd" can match only as a file name.
  SaveStack("a/both.qd", "Both in A");
  SaveStack("b/both.qd", "Both in B");
  SaveStack("cwd/here.qd", "Here");
  SaveStack("path/onpath.qd", "On Path");
  SaveStack("home/athome.qd", "At Home");
  SaveStack("program/beside.qd", "Beside");
  SaveStack("requester/sibling.qd", "Sibling");
  EXPECT_EQ(FileOf(Find("both.qd")), At("a/both.qd")) << "QdPATH folders left to right";
  EXPECT_EQ(Find("here.qd"), nullptr);
  // A leading "./" does not bring the current folder back in.
  EXPECT_EQ(Find("./here.qd"), nullptr);
  EXPECT_EQ(Find("onpath.qd"), nullptr);
  EXPECT_EQ(Find("athome.qd"), nullptr);
  EXPECT_EQ(FileOf(Find("beside.qd")), At("program/beside.qd"));
  // Nobody is asking here, so "requester" is not searched; the same file is found further down
  // once a requester is given.
  EXPECT_EQ(Find("sibling.qd"), nullptr);
  QdStack requester;
  // setFileName resolves the "..", as the next check shows, so the folder searched beside this
  // stack is the tidied one.
  requester.setFileName(Str(At("requester/../requester/main.qd")));
  EXPECT_EQ(Text(requester.fileName), At("requester/main.qd"));
  EXPECT_EQ(FileOf(Find("Sibling", &requester)), At("requester/sibling.qd"))
      << "the file name made from the stack name, beside the requester";
  EXPECT_EQ(FileOf(Find("elsewhere/dir/../beside.qd")), At("program/beside.qd"))
      << "a relative path is looked for by its last part";
  EXPECT_EQ(FileOf(Find(At("cwd/here.qd").c_str())), At("cwd/here.qd"))
      << "a full path opens as named";
  EXPECT_EQ(Find(".."), nullptr);
}

TEST_F(StackSearchTest, StackFilesEntriesAndRelativePaths) {
  fs::create_directories(root_ / "a/lib");
  SaveStack("a/lib/library.qd", "Library");
  QdStack *home = new QdStack;
  home->setNameFromCString("Home");
  home->setFileName(Str(At("a/home.qd")));
  // Three lines give two entries: "Broken" has no comma and so no path, and is dropped without
  // making the call fail.
  ASSERT_TRUE(home->setStackFilesText(Str("Library,lib/library.qd\nBroken\nAbs,/x/y.qd")));
  gDispatch->addStack(home);
  EXPECT_EQ(home->stackFiles.size(), 2u);
  struct Case {
    const char *name;
    std::string path;
  } cases[] = {{"library", At("a/lib/library.qd")}, {"ABS", "/x/y.qd"}, {"Broken", ""}};
  // Names match without regard to case. "lib/library.qd" is joined to the folder of a/home.qd and
  // gives a/lib/library.qd, while "/x/y.qd" stays as it is. For a name with no entry the call
  // still succeeds, with an empty path.
  for (const Case &c : cases) {
    QdAutoRef<QdStringRef> path;
    ASSERT_TRUE(home->resolveStackFile(QdNAME(c.name), &path));
    EXPECT_EQ(Text(path), c.path) << c.name;
  }
  // "a/lib" is not a "QdPATH" folder, so the file can be reached only through Home's stackFiles
  // entry, although Home is not passed as the requester.
  QdStack *library = Find("Library");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(FileOf(library), At("a/lib/library.qd"));

  QdStack *sub = new QdStack;
  home->appendSubstack(sub);
  QdAutoRef<QdStringRef> resolved;
  ASSERT_TRUE(sub->resolveRelativePath(Str("./images/logo.png"), &resolved));
  EXPECT_EQ(Text(resolved), At("a/images/logo.png")) << "a substack uses its main stack's file";
  ASSERT_TRUE(home->resolveRelativePath(Str("images/logo.png"), &resolved));
  EXPECT_EQ(Text(resolved), At("a/images/logo.png"));
  // A stack with no file has no folder to resolve against, so the call returns false.
  QdStack unsaved;
  EXPECT_FALSE(unsaved.resolveRelativePath(Str("images/logo.png"), &resolved));
}

// A file that is found but does not load gives no stack, and its loader's reason stays in the
// result for the script that asked; a name that finds no file leaves the result as it was.
TEST_F(StackSearchTest, AFileFoundThatDoesNotLoadLeavesItsReasonInTheResult) {
  SaveStack("a/whole.qd", "Whole");
  std::ifstream saved(At("a/whole.qd"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(saved)), {});
  // The cases below cut this data up, and substr(8) throws on a string shorter than 8 bytes.
  ASSERT_GT(bytes.size(), 20u);
  // With a null name the file is asked for by its full path; otherwise by that name. The damaged
  // files are cut from a good one: half of it, all but its last byte, its first 30 bytes, or the
  // whole with only the first eight bytes replaced.
  struct Case {
    const char *file;
    std::string content;
    const char *name;
    const char *result;
  } cases[] = {
      {"a/garbage.qd", "garbage", nullptr, "file is not a stack"},
      {"a/short.qd", bytes.substr(0, bytes.size() / 2), nullptr,
       "stack is corrupted, check for ~ backup file"},
      {"a/no_end.qd", bytes.substr(0, bytes.size() - 1), nullptr,
       "stack is corrupted, check for ~ backup file"},
      {"a/newer.qd", "QUAV9100" + bytes.substr(8), nullptr,
       "stack was produced by a newer version"},
      // Found on the search path through the file name made from the stack name.
      {"b/cut_short.qd", bytes.substr(0, 30), "Cut Short",
       "stack is corrupted, check for ~ backup file"},
  };
  // Gives "?" when the result cannot be read as text; no expected value equals it, so that fails
  // the check too.
  auto result = [] {
    QdAutoRef<QdValueRef> value;
    QdAutoRef<QdStringRef> text;
    QdExecContext ctx(nullptr, nullptr, nullptr);
    if (!gResult->copyValue(&value) || !ctx.convertToString(value, &text)) return std::string("?");
    return Text(text);
  };
  // With a main stack loaded, a file that is no stack is not run as a script.
  QdResultClear();
  ASSERT_NE(Find(At("a/whole.qd").c_str()), nullptr);
  EXPECT_EQ(result(), "");
  for (const Case &c : cases) {
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before Find opens it.
    std::ofstream(At(c.file), std::ios::binary) << c.content;
    // Cleared for each case, or the same message left by the case before could make this one pass.
    QdResultClear();
    const std::string name = c.name != nullptr ? c.name : At(c.file);
    EXPECT_EQ(Find(name.c_str()), nullptr) << c.file;
    EXPECT_EQ(result(), c.result) << c.file;
  }
  QdResultSetCStringCopy("before");
  EXPECT_EQ(Find("Nowhere At All"), nullptr);
  EXPECT_EQ(result(), "before");
  EXPECT_EQ(FileOf(Find("Whole")), At("a/whole.qd")) << "the stack loaded before stays";
}

TEST_F(StackSearchTest, ABehaviourInAStackNotLoadedYetLoadsItAndLetsGoWhenItGoes) {
  SaveStack("a/library.qd", "Library");
  QdStack *home = new QdStack;
  home->setNameFromCString("Home");
  home->setFileName(Str(At("requester/home.qd")));
  ASSERT_TRUE(home->setStackFilesText(Str("Library," + At("a/library.qd"))));
  QdCard *card = NewCard(home, "first");
  gDispatch->addStack(home);
  EXPECT_EQ(home->findStackInStackFiles(QdNAME("Nowhere")), nullptr);

  // The reference gives id 0 and only a stack name, and what it binds to below is the stack
  // itself.
  ASSERT_TRUE(card->setParentScriptRef(0, QdNAME("library")));
  ASSERT_TRUE(home->resolveBehaviors());
  QdStack *library = gDispatch->findLoadedStackByName(QdNAME("Library"));
  ASSERT_NE(library, nullptr) << "loaded through the stackFiles entry";
  // The same record is read through the rest of the test; only the object it points to changes.
  QdParentScript *record = card->getParentScript();
  EXPECT_EQ(record->getObject(), library);
  EXPECT_NE(library->stackFlags & kQdStackStateBehaviorSource, 0u);
  EXPECT_EQ(home->findStackInStackFiles(QdNAME("Library")), library) << "the loaded one";

  // Renamed, the stack no longer answers to the name the card gives: the record lets go.
  QdExecContext ctx(nullptr, nullptr, nullptr);
  library->setName(&ctx, Str("Renamed"));
  EXPECT_EQ(record->getObject(), nullptr);
  EXPECT_EQ(library->stackFlags & kQdStackStateBehaviorSource, 0u);
  library->setName(&ctx, Str("RENAMED"));  // a rename of a stack serving nobody changes nothing

  // Resolved again by its name, the file is loaded afresh; deleting that stack unbinds.
  ASSERT_TRUE(home->resolveBehaviors());
  QdStack *reloaded = gDispatch->findLoadedStackByName(QdNAME("Library"));
  ASSERT_NE(reloaded, nullptr);
  EXPECT_NE(reloaded, library);
  EXPECT_EQ(record->getObject(), reloaded);
  gDispatch->destroyStack(reloaded);
  EXPECT_EQ(record->getObject(), nullptr);
  EXPECT_EQ(record->getState(), 0u) << "a later resolution may bind it again";
  // With its behaviour's stack deleted, the card still takes messages and reports this one as not
  // handled.
  EXPECT_EQ(card->message(QdNAME("ping"), nullptr), kQdExecStatusNotHandled);
}

TEST_F(StackSearchTest, ExternalsLoadOnlyForStacksOpenedDeliberately) {
  // Four kinds of line: inside the program's folder, relative, absolute elsewhere, and one that
  // starts in the program's folder but leaves it through "..".
  const std::string list =
      At("program/ext.so") + "\nrelative.so\n/elsewhere/other.so\n" + At("program/../a/escape.so");
  SaveStack("a/externals.qd", "With Externals", "", list);

  // Read from data, as a stack from a URL or the clipboard is: nothing loads when it opens.
  std::ifstream in(At("a/externals.qd"), std::ios::binary);
  Reader data(Bytes(std::istreambuf_iterator<char>(in), {}));
  QdStack *fromUrl = nullptr;
  QdAutoRef<QdStringRef> message;
  ASSERT_EQ(
      gDispatch->loadStackFromFile(Str("http://example.com/x.qd"), data.get(), &fromUrl, &message),
      kQdIoStatusNormal);
  ASSERT_NE(fromUrl, nullptr);
  Open(fromUrl);
  EXPECT_TRUE(externals_.loaded.empty());
  EXPECT_EQ(fromUrl->externalsList, nullptr);
  fromUrl->close();
  // Deleted so that the lookup below has to read the file again and gets an origin of its own.
  delete fromUrl;

  // Found along the search path: nothing either.
  QdStack *found = Find("externals.qd");
  ASSERT_NE(found, nullptr);
  Open(found);
  EXPECT_TRUE(externals_.loaded.empty());
  found->close();
  delete found;

  // Opened by its path: every line goes to the loader, which finds each only in the folders
  // libraries may come from.
  QdStack *opened = nullptr;
  ASSERT_EQ(gDispatch->loadStackFromPath(Str(At("a/externals.qd")), kQdStackOriginOpened, &opened,
                                         &message),
            kQdIoStatusNormal);
  Open(opened);
  EXPECT_EQ(externals_.loaded,
            (std::vector<std::string>{At("program/ext.so"), "relative.so", "/elsewhere/other.so",
                                      At("program/../a/escape.so")}));
  EXPECT_NE(opened->externalsList, nullptr);
  // Sent to the card, which has no such handler; only the recording list answers to
  // "fromExternal".
  EXPECT_EQ(opened->currentCard->message(QdNAME("fromExternal"), nullptr), kQdExecStatusNormal)
      << "the loaded libraries' handlers join the stack's message path";
  EXPECT_EQ(opened->currentCard->message(QdNAME("other"), nullptr), kQdExecStatusNotHandled);
  opened->close();
  EXPECT_NE(opened->externalsList, nullptr) << "closing keeps them: they go with the window";
}

}  // namespace
