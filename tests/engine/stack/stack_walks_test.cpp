// Walks over a stack and what a stack answers about its objects: the tree and child-window
// walks, compacting per-card data, whether a card shows a control, the effective tool,
// invisible objects, the second flag word, and saving on request.
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/script/eval_result.h"
#include "engine/script/variable.h"
#include "tests/engine/stack/dispatch_fixture.h"

namespace {

// A control that counts the times it was asked to prune its per-card data.
class PruningControl : public QdControl {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
  const char *getTypeName() const override { return "button"; }
  void pruneCardData() override { ++prunes; }
  int prunes = 0;
};

// One main stack with two cards, two groups and two substacks. The other members are plain
// pointers into that tree, and the destructor deletes main alone, so they must not be used after
// it. Copying is disabled because two copies would both delete the same main.
struct Tree {
  Tree() {
    QdStackLibraryInitialize();
    main = new QdStack;
    main->setNameFromCString("main");
    one = NewCard(main, "one");
    two = NewCard(main, "two");
    shown = NewGroup(main, "shown");
    loose = NewGroup(main, "loose");
    main->appendControl(shown);
    main->appendControl(loose);
    // Both groups belong to the stack, but this entry places just the first one on a card. The
    // card test below relies on that difference.
    one->appendEntry(shown->id);
    for (const char *name : {"sub1", "sub2"}) {
      QdStack *sub = new QdStack;
      sub->setNameFromCString(name);
      main->appendSubstack(sub);
    }
  }
  ~Tree() { delete main; }
  Tree(const Tree &) = delete;

  QdStack *main;
  QdCard *one;
  QdCard *two;
  QdGroup *shown;
  QdGroup *loose;
};

TEST(StackWalks, TreeAndChildWindowWalksStopAtTheFirstFalse) {
  Tree tree;
  struct Walk {
    std::vector<std::string> seen;
    std::string stopAt;
  };
  // The lambda captures nothing and reaches its state through the data pointer. It records the
  // name before comparing it, so the stack that stops the walk is itself in the list: stopping at
  // "sub1" gives main and sub1, and sub2 is not visited.
  auto note = [](QdStack *stack, void *data) {
    Walk *walk = static_cast<Walk *>(data);
    walk->seen.push_back(Utf8(QdNameGetString(stack->getName())));
    return walk->seen.back() != walk->stopAt;
  };
  struct Case {
    const char *stopAt;
    bool result;
    std::vector<std::string> seen;
  } cases[] = {
      {"", true, {"main", "sub1", "sub2"}},
      {"main", false, {"main"}},
      {"sub1", false, {"main", "sub1"}},
  };
  for (const Case &c : cases) {
    Walk walk{{}, c.stopAt};
    EXPECT_EQ(tree.main->forEachInTree(note, &walk), c.result) << c.stopAt;
    EXPECT_EQ(walk.seen, c.seen) << c.stopAt;
  }

  // Being a substack is not enough to be a child window. Until a parentWindowStack is set, the
  // walk visits nothing and still returns true.
  Walk walk;
  EXPECT_TRUE(tree.main->forEachChildWindowStack(note, &walk));
  EXPECT_TRUE(walk.seen.empty());
  QdStack *sub1 = tree.main->substacks;
  QdStack *sub2 = static_cast<QdStack *>(sub1->getNext());
  sub2->parentWindowStack = tree.main;
  {
    // This stack is destroyed at the end of the block while sub1 still has it as its parent
    // window. The walk that follows must cope with that dead parent and report sub2 alone.
    QdStack gone;
    sub1->parentWindowStack = &gone;
  }
  EXPECT_TRUE(tree.main->forEachChildWindowStack(note, &walk));
  EXPECT_EQ(walk.seen, std::vector<std::string>{"sub2"});
  // A fresh Walk drops the names gathered so far and sets a stop at the one child window, so the
  // walk has to return false even though no further stack would follow.
  walk = Walk{{}, "sub2"};
  EXPECT_FALSE(tree.main->forEachChildWindowStack(note, &walk));
}

TEST(StackWalks, CompactAsksEveryControlAtEveryLevel) {
  Tree tree;
  // One control sits directly in the main stack, one inside a group and one in a substack. A count
  // of exactly 1 for each shows that compacting reaches every depth and does not visit a control
  // twice.
  auto *top = new PruningControl, *nested = new PruningControl, *in_sub = new PruningControl;
  tree.main->appendControl(top);
  tree.shown->appendChild(nested);
  tree.main->substacks->appendControl(in_sub);
  tree.main->compact();
  EXPECT_EQ(top->prunes, 1);
  EXPECT_EQ(nested->prunes, 1);
  EXPECT_EQ(in_sub->prunes, 1);
}

TEST(StackWalks, CardContainsControl) {
  Tree tree;
  // Belonging to the stack does not put a control on a card: the loose group is on neither, and
  // the second card has no entry for the shown one. The card id 9999 checks that an unknown card
  // answers false.
  struct Case {
    uint32_t card;
    uint32_t control;
    bool contains;
  } cases[] = {
      {tree.one->id, tree.shown->id, true},
      {tree.one->id, tree.loose->id, false},
      {tree.two->id, tree.shown->id, false},
      {9999, tree.shown->id, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(tree.main->cardContainsControl(c.card, c.control), c.contains) << c.card;
}

TEST(StackWalks, EffectiveToolByModeAndObject) {
  Tree tree;
  // The tool is a global setting shared with other tests, so it is saved here and put back at the
  // end. The checks in between are EXPECTs, which do not return early, so the restore is reached
  // even when one fails.
  const uint32_t saved = gEngineSettings.tool;
  // An object that can't be selected turns the pointer tool into browse, but leaves the button
  // tool as it is, as the second and third cases show.
  tree.loose->extraFlags |= kQdExtraFlagCantSelect;
  struct Case {
    QdStackMode mode;
    uint32_t tool;
    QdObject *object;
    // An editable window uses the chosen tool. The plain top-level, modeless and closed cases fall
    // back to browse whatever was chosen, while the help tool stays in force even in a palette.
    uint32_t effective;
  } cases[] = {
      {kQdStackModeTopLevelEditable, kQdToolNumberPointer, tree.shown, kQdToolNumberPointer},
      {kQdStackModeTopLevelEditable, kQdToolNumberPointer, tree.loose, kQdToolNumberBrowse},
      {kQdStackModeTopLevelEditable, kQdToolNumberButton, tree.loose, kQdToolNumberButton},
      {kQdStackModeTopLevel, kQdToolNumberPointer, tree.shown, kQdToolNumberBrowse},
      {kQdStackModeModeless, kQdToolNumberField, tree.shown, kQdToolNumberBrowse},
      {kQdStackModePalette, kQdToolNumberHelp, tree.shown, kQdToolNumberHelp},
      {kQdStackModeClosed, kQdToolNumberPointer, tree.shown, kQdToolNumberBrowse},
      {kQdStackModeTopLevelEditable, kQdToolNumberBrowse, tree.shown, kQdToolNumberBrowse},
  };
  for (const Case &c : cases) {
    gEngineSettings.tool = c.tool;
    tree.main->mode = c.mode;
    // The open count has to agree with the mode, so that the closed case describes a stack that
    // really is not open.
    tree.main->openCount = c.mode == kQdStackModeClosed ? 0 : 1;
    EXPECT_EQ(tree.main->getEffectiveTool(c.object), c.effective) << c.mode << "/" << c.tool;
    EXPECT_EQ(gStackServices->getEffectiveTool(tree.main, c.object), c.effective);
    // Asked of the object alone, the stack is the one its owners lead to.
    EXPECT_EQ(gStackServices->getObjectTool(c.object), c.effective) << c.mode << "/" << c.tool;
  }
  // Set back to 0 before the tree goes out of scope, so the stack is deleted as one that is not
  // open.
  tree.main->openCount = 0;
  gEngineSettings.tool = saved;
}

TEST(StackWalks, InvisibleObjectsAndFlagBits) {
  Tree tree;
  struct Case {
    uint8_t own;
    bool global;
    // The stack's own setting of 0 follows the global one, and 1 shows invisible objects even when
    // the global setting is off. Both 2 and 7 hide them although the global setting is on, so a
    // value outside the expected few does not fall back to the global one.
    bool shows;
  } cases[] = {
      {0, false, false}, {0, true, true}, {1, false, true}, {2, true, false}, {7, true, false},
  };
  for (const Case &c : cases) {
    gShowInvisibles = c.global;
    tree.main->setShowInvisibles(c.own);
    EXPECT_EQ(tree.main->showsInvisibleObjects(), c.shows) << int(c.own) << c.global;
    // The qualified call runs QdObject's own version, bypassing any override in the group class,
    // to check that an object gets the answer from its stack.
    EXPECT_EQ(tree.shown->QdObject::showsInvisibleObjects(), c.shows) << "its objects follow it";
  }
  gShowInvisibles = false;

  struct FlagCase {
    uint32_t flags, state;
    bool hcAddressing, cantModify, hcStack, iconified;
    // The second row combines 0x400000 with 0x3 and expects style 3, so the style must come from
    // the low bits without the addressing bit leaking into it. The third row sets 0x40000 in both
    // flags and state, which are separate words with their own meanings.
    uint32_t style;
  } flag_cases[] = {
      {0, 0, false, false, false, false, 0},
      {0x400000 | 0x3, 0, true, false, false, false, 3},
      {0x40000 | 0x800000, 0x40000, false, true, true, true, 0},
  };
  for (const FlagCase &c : flag_cases) {
    tree.main->flags = c.flags;
    tree.main->state = c.state;
    EXPECT_EQ(tree.main->getHcAddressing(), c.hcAddressing) << c.flags;
    EXPECT_EQ(tree.main->getCantModify(), c.cantModify) << c.flags;
    EXPECT_EQ(tree.main->isHcStack(), c.hcStack) << c.flags;
    EXPECT_EQ(tree.main->isIconified(), c.iconified) << c.flags;
    EXPECT_EQ(tree.main->getStyle(), c.style) << c.flags;
  }
  // Controls of a stack with card and background addressing name the layer holding them.
  auto *button = new PruningControl;
  button->setNameFromCString("OK");
  tree.main->appendControl(button);
  QdAutoRef<QdStringRef> name;
  tree.main->flags = 0x400000;
  ASSERT_TRUE(button->formatName(kQdPropertyName, &name));
  EXPECT_EQ(Utf8(name.get()), "card button \"OK\"");
  // The same button loses the word "card" once the bit is cleared, so the name is worked out from
  // the stack's current flags at each call.
  tree.main->flags = 0;
  ASSERT_TRUE(button->formatName(kQdPropertyName, &name));
  EXPECT_EQ(Utf8(name.get()), "button \"OK\"");

  // The return value tells whether the word changed, not whether the bit is set: setting a set bit
  // or clearing a clear one gives false.
  EXPECT_TRUE(tree.main->changeStackFlag(true, 0x20000));
  EXPECT_FALSE(tree.main->changeStackFlag(true, 0x20000));
  EXPECT_EQ(tree.main->stackFlags, 0x20000u);
  EXPECT_TRUE(tree.main->changeStackFlag(false, 0x20000));
  EXPECT_FALSE(tree.main->changeStackFlag(false, 0x20000));
}

class SaveRequest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    // mkdtemp writes the folder's final name over the X's, so the pattern has to be a writable
    // array and is copied into folder_ afterwards.
    char pattern[] = "/tmp/qd-save-request-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so the saved file goes first. Where a test has already
    // removed it, unlink merely fails and its result is ignored.
    unlink((folder_ + "/main.qd").c_str());
    rmdir(folder_.c_str());
    DispatchFixture::TearDown();
  }
  std::string folder_;
};

TEST_F(SaveRequest, AHandlerKeepsTheSaveElseTheMainStackIsSaved) {
  // The dispatcher's first stack is the installer's own, which is never saved.
  QdStack *installer = new QdStack;
  installer->setNameFromCString("Installer");
  NewCard(installer, "card");
  gDispatch->addStack(installer);
  QdStack *main = new QdStack;
  main->setNameFromCString("Main");
  NewCard(main, "card");
  gDispatch->addStack(main);
  // A substack whose card has the script; each script needs a card of its own, since a card
  // keeps the handlers it compiled first.
  auto substack = [&](const char *script) {
    // Each call adds another substack to the same main stack, and the earlier ones stay there. The
    // returned pointer is therefore to a stack that main already holds.
    QdStack *sub = new QdStack;
    sub->setNameFromCString("Sub");
    NewCard(sub, "card")->setScriptRef(::Text(script));
    main->appendSubstack(sub);
    return sub;
  };
  const std::string path = folder_ + "/main.qd";
  QdAutoRef<QdStringRef> target = ::Text(path.c_str());

  // The handler does not pass the message, so nothing is written, yet the result is still 0. A
  // return of 0 thus means no error, not that a file exists.
  EXPECT_EQ(substack("on saveStackRequest\nend saveStackRequest")
                ->saveWithRequest(target, kQdStackFileVersionNewest),
            0u);
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "the handler took the save over";

  // The request goes to the substack, but once passed on it is the main stack that is written, and
  // its fileName becomes the target path.
  EXPECT_EQ(substack("on saveStackRequest\n  pass saveStackRequest\nend saveStackRequest")
                ->saveWithRequest(target, kQdStackFileVersionNewest),
            0u);
  EXPECT_EQ(access(path.c_str(), F_OK), 0) << "a passed request saves";
  EXPECT_EQ(::Utf8(main->fileName.get()), path) << "the main stack was saved";
  unlink(path.c_str());

  // The folder does not exist, so the file can't be opened. The failure is reported twice: as the
  // returned status, and as text in gResult, where a script can read it.
  EXPECT_EQ(substack("")->saveWithRequest(::Text("/nonexistent-folder/x/main.qd"),
                                          kQdStackFileVersionNewest),
            uint32_t(kQdIoStatusError));
  QdAutoRef<QdValueRef> result;
  ASSERT_TRUE(gResult->copyValue(&result));
  EXPECT_EQ(Describe(result), "'can't open stack file'");
}

}  // namespace
