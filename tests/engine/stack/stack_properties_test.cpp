// The stack's properties through its table: the decorations and their text, the box
// properties, style and size limits, the refused object properties, setting the substacks
// (which deletes none unless every left-out one may go), and the document rows.
#include <unistd.h>

#include "engine/stack/dispatch.h"
#include "tests/engine/stack/group_support.h"

namespace {

// Property numbers as the tests hand them to Get and Set along with an object. Both answer in
// text: Get gives the value, Set gives "ok", and a refusal by either reads "error" and its number,
// so one string comparison covers value and failure alike.
enum : uint32_t {
  kDecorations = 354,
  kCloseBox = 320,
  kZoomBox = 323,
  kDraggable = 321,
  kCollapseBox = 378,
  kLiveResizing = 375,
  kSystemWindow = 374,
  kMetal = 373,
  kShadow = 266,
  kMaximizeBox = 377,
  kMinimizeBox = 376,
  kMinWidth = 324,
  kMaxWidth = 326,
  kMinHeight = 325,
  kMaxHeight = 327,
  kStyle = 460,
  kFullscreenMode = 307,
  kScaleFactor = 308,
  kSubstacks = 333,
  kNumber = 226,
  kLayer = 459,
  kFileName = 310,
  kMainStack = 332,
  kTitle = 497,
  kUnicodeTitle = 399,
  kSize = 355,
  kFreeSize = 356,
  kSaveCompressed = 311,
  kMinStackFileVersion = 144,
  kCardNames = 337,
  kBackgroundIds = 334,
  kShowInvisibles = 159,
  kCantDelete = 315,
  kName = 217,
  kId = 221,
  kCurrentCard = 383,
  kDocumentFileName = 650,
};

class StackPropertiesTest : public StackPropertyTest {
 protected:
  // The new substack goes to the end of the list, so the order of the calls is the order the
  // substacks property reads. The returned pointer is only borrowed: once a test sets a substack
  // list without this name, the object is deleted and the pointer must not be used.
  QdStack *AddSubstack(const char *name) {
    QdStack *substack = new QdStack;
    substack->setNameFromCString(name);
    stack_.appendSubstack(substack);
    return substack;
  }

  // googletest builds a new fixture for each test, so what one test sets here never reaches the
  // next.
  QdStack stack_;
};

TEST_F(StackPropertiesTest, DecorationsReadBackAsTheirWords) {
  // A new stack has the five boxes and live resizing, which has no word.
  EXPECT_EQ(Get(&stack_, kDecorations), "title,menu,minimize,maximize,close");
  // What is read can differ from what was set: words come back in lower case, and a box word
  // brings the title with it, so "minimize" reads "title,minimize". A plain number passes through
  // as it is.
  const struct {
    const char *set, *read;
  } cases[] = {
      {"minimize", "title,minimize"},
      {"Close, metal,noshadow", "title,close,metal,noshadow"},
      {"system,forcetaskbar", "system,forcetaskbar"},
      {"12", "12"},
      {"DEFAULT", "default"},
      {"", ""},
  };
  // The cases run on one stack, and each set replaces the whole value: the noshadow of the second
  // case is gone in the third. The last case leaves the decorations empty, which the checks after
  // the loop count on.
  for (const auto &c : cases) {
    EXPECT_EQ(Set(&stack_, kDecorations, c.set), "ok") << c.set;
    EXPECT_EQ(Get(&stack_, kDecorations), c.read) << c.set;
  }
  // One bad item, empty or unknown, refuses the whole list. The valid "title" before it is not
  // applied either, so the value still reads empty.
  EXPECT_EQ(Set(&stack_, kDecorations, "title,,menu"), "error 556");
  EXPECT_EQ(Set(&stack_, kDecorations, "title,sideways"), "error 556");
  EXPECT_EQ(Get(&stack_, kDecorations), "");
}

TEST_F(StackPropertiesTest, BoxPropertiesAreBitsOfTheDecorations) {
  for (uint32_t box : {kCloseBox, kZoomBox, kMaximizeBox, kCollapseBox, kMinimizeBox, kLiveResizing,
                       kDraggable, kShadow})
    EXPECT_EQ(Get(&stack_, box), "true") << box;
  for (uint32_t box : {kMetal, kSystemWindow}) EXPECT_EQ(Get(&stack_, box), "false") << box;
  // Minimize and collapse are two numbers for one bit: clearing the first makes the second read
  // false.
  EXPECT_EQ(Set(&stack_, kMinimizeBox, "false"), "ok");
  EXPECT_EQ(Get(&stack_, kCollapseBox), "false");
  // The shadow works the other way round from the boxes: turning it off adds a word, noshadow,
  // instead of taking one away.
  EXPECT_EQ(Set(&stack_, kShadow, "false"), "ok");
  EXPECT_EQ(Get(&stack_, kDecorations), "title,menu,maximize,close,noshadow");

  // Without set decorations every box reads false and shadow true; the first box set starts
  // from the five boxes.
  EXPECT_EQ(Set(&stack_, kDecorations, "default"), "ok");
  for (uint32_t box : {kCloseBox, kZoomBox, kDraggable}) EXPECT_EQ(Get(&stack_, box), "false");
  // The shadow was switched off above, so reading true here shows that "default" dropped that
  // setting too.
  EXPECT_EQ(Get(&stack_, kShadow), "true");
  // The box being set is cleared from the five, not from nothing: title, menu, minimize, maximize
  // and close, less close, leaves four words.
  EXPECT_EQ(Set(&stack_, kCloseBox, "false"), "ok");
  EXPECT_EQ(Get(&stack_, kDecorations), "title,menu,minimize,maximize");
}

TEST_F(StackPropertiesTest, StyleLimitsAndViewSettingsStoreWhatTheyRead) {
  EXPECT_EQ(Get(&stack_, kStyle), "toplevel");
  // A sheet is accepted but reads back as modal, so this property does not always return the word
  // it was given.
  EXPECT_EQ(Set(&stack_, kStyle, "sheet"), "ok");
  EXPECT_EQ(Get(&stack_, kStyle), "modal");
  EXPECT_EQ(Set(&stack_, kStyle, "palette"), "ok");
  EXPECT_EQ(Get(&stack_, kStyle), "palette");
  EXPECT_NE(Set(&stack_, kStyle, "drawer"), "ok") << "a hidden style never parses";

  // The limits are kept in order by moving the other one: a minimum of 500 over a maximum of 400
  // lifts the maximum to 500. Below, a maximum of 100 under a minimum of 200 pulls the minimum
  // down to 100.
  stack_.maxWidth = 400;
  EXPECT_EQ(Set(&stack_, kMinWidth, "500"), "ok");
  EXPECT_EQ(Get(&stack_, kMaxWidth), "500");
  stack_.minHeight = 200;
  EXPECT_EQ(Set(&stack_, kMaxHeight, "100"), "ok");
  EXPECT_EQ(Get(&stack_, kMinHeight), "100");
  // 70000 is above 65535, the largest 16-bit number. The check takes any error, since only the
  // refusal matters here.
  EXPECT_NE(Set(&stack_, kMinWidth, "70000"), "ok");

  EXPECT_EQ(Set(&stack_, kFullscreenMode, "NOBORDER"), "ok");
  EXPECT_EQ(Get(&stack_, kFullscreenMode), "noborder");
  EXPECT_EQ(Set(&stack_, kScaleFactor, "0"), "error 802");
  EXPECT_EQ(Set(&stack_, kScaleFactor, "2"), "ok");
  EXPECT_EQ(Get(&stack_, kScaleFactor), "2");
}

TEST_F(StackPropertiesTest, ObjectPropertiesAStackRefusesAndRowsItOnlyReads) {
  // Reading a refused property and writing it fail with different numbers: 262 gives 348 on Get
  // and 361 on Set.
  for (uint32_t refused : {227u, 262u, 366u}) EXPECT_EQ(Get(&stack_, refused), "error 348");
  EXPECT_EQ(Set(&stack_, 262, "true"), "error 361");
  EXPECT_EQ(Set(&stack_, kNumber, "2"), "error 361");
  EXPECT_EQ(Set(&stack_, kLayer, "2"), "error 361");
  EXPECT_EQ(Get(&stack_, kSize), "10000");
  EXPECT_EQ(Get(&stack_, kFreeSize), "0");
  // The set is accepted and changes nothing: the property still reads true.
  EXPECT_EQ(Set(&stack_, kSaveCompressed, "false"), "ok");
  EXPECT_EQ(Get(&stack_, kSaveCompressed), "true");
  EXPECT_EQ(Get(&stack_, kMinStackFileVersion), "7.0");
}

TEST_F(StackPropertiesTest, SubstacksKeepTheirObjectsInTheListedOrder) {
  QdStack *one = AddSubstack("One");
  QdStack *two = AddSubstack("Two");
  AddSubstack("Three");
  EXPECT_EQ(Get(&stack_, kSubstacks), "One\nTwo\nThree");
  // The number of a substack is its place in the list, counted from 1.
  EXPECT_EQ(Get(two, kNumber), "2");
  // The main stack was given no name in this test, hence the empty answer.
  EXPECT_EQ(Get(two, kMainStack), "");

  // "Three" is left out and deleted; an unknown name records 559 while the others apply.
  EXPECT_EQ(Set(&stack_, kSubstacks, "two\n\nNobody\none"), "error 559");
  // "two" found "Two", so names match without regard to case, and the empty line added no entry.
  EXPECT_EQ(Get(&stack_, kSubstacks), "Two\nOne");
  // Comparing pointers shows that the stack's own substacks are relinked in the new order, not
  // replaced by copies.
  EXPECT_EQ(stack_.substacks, two);
  EXPECT_EQ(static_cast<QdStack *>(two->getNext()), one);
  // A substack's substacks cannot be set.
  EXPECT_EQ(Set(one, kSubstacks, "Two"), "error 566");
}

TEST_F(StackPropertiesTest, ASubstackThatCannotBeDeletedKeepsEverySubstack) {
  AddSubstack("Keep");
  QdStack *locked = AddSubstack("Locked");
  AddSubstack("Spare");
  EXPECT_EQ(Set(locked, kCantDelete, "true"), "ok");
  // This list leaves out both Locked and Spare. Locked may not go, so Spare stays as well and the
  // order is untouched: the check on all of them has to come before the first deletion.
  EXPECT_EQ(Set(&stack_, kSubstacks, "Keep"), "error 347");
  EXPECT_EQ(Get(&stack_, kSubstacks), "Keep\nLocked\nSpare");
  // Named again, the locked substack stays, and only the spare one goes.
  EXPECT_EQ(Set(&stack_, kSubstacks, "Locked\nKeep"), "ok");
  EXPECT_EQ(Get(&stack_, kSubstacks), "Locked\nKeep");
}

TEST_F(StackPropertiesTest, FileNamesAndTitlesOfMainStacksAndSubstacks) {
  QdStack *sub = AddSubstack("Sub");
  stack_.setNameFromCString("Main");
  EXPECT_EQ(Set(&stack_, kFileName, "/stacks/main.qd"), "ok");
  // A substack has no file name of its own. With the third argument true, Get answers with the one
  // it takes from its main stack.
  EXPECT_EQ(Get(sub, kFileName), "");
  EXPECT_EQ(Get(sub, kFileName, true), "/stacks/main.qd");
  EXPECT_EQ(Set(sub, kFileName, "/elsewhere.qd"), "error 566");
  EXPECT_EQ(Get(sub, kMainStack), "Main");
  EXPECT_EQ(Get(&stack_, kMainStack), "Main");

  EXPECT_EQ(Set(&stack_, kTitle, "\xCE\xA9 window"), "ok");
  // This property gives bytes, not text, so the test calls getProperty and setProperty itself
  // instead of going through Get and Set.
  QdExecContext ctx(&stack_, nullptr, nullptr);
  QdExecValue value = {};
  ASSERT_TRUE(stack_.getProperty(&ctx, 0, kUnicodeTitle, nullptr, false, &value));
  ASSERT_EQ(value.type, kQdExecValueTypeDataRef);
  QdDataRef data = QdDataRef(value.payload.valueRef);
  // Omega and the seven characters of " window" make eight characters of two bytes each, 16 in
  // all.
  ASSERT_EQ(QdDataGetLength(data), 16u);
  // Omega is U+03A9, low byte first.
  EXPECT_EQ(QdDataGetByteAtIndex(data, 0), 0xA9);
  EXPECT_EQ(QdDataGetByteAtIndex(data, 1), 0x03);
  EXPECT_TRUE(stack_.setProperty(&ctx, 0, kUnicodeTitle, nullptr, false, value));
  // The value is released only after setProperty has read it; the data reference taken from it
  // above is not to be used beyond this point.
  QdExecValueRelease(value);
  EXPECT_EQ(Get(&stack_, kTitle), "\xCE\xA9 window");
}

TEST_F(StackPropertiesTest, DocumentFileNamesAreStoredAbsolute) {
  // The "." step drops out and "a/.." cancels itself, which leaves /docs/letter.txt.
  EXPECT_EQ(Set(&stack_, kDocumentFileName, "/docs/./a/../letter.txt"), "ok");
  EXPECT_EQ(Get(&stack_, kDocumentFileName), "/docs/letter.txt");
  // A relative name is completed with the working directory of the process, so the expected path
  // has to be asked for at run time.
  char folder[4096];
  ASSERT_NE(getcwd(folder, sizeof folder), nullptr);
  EXPECT_EQ(Set(&stack_, kDocumentFileName, "notes.txt"), "ok");
  EXPECT_EQ(Get(&stack_, kDocumentFileName), std::string(folder) + "/notes.txt");
  // Empty stays empty; it is not completed to the working directory.
  EXPECT_EQ(Set(&stack_, kDocumentFileName, ""), "ok");
  EXPECT_EQ(Get(&stack_, kDocumentFileName), "");
}

TEST_F(StackPropertiesTest, NamesHoldNoCommaAndIdsOnlyGrow) {
  EXPECT_EQ(Set(&stack_, kName, "a,b,c"), "ok");
  // The name is taken from the object itself because the name property can dress it up: for a card
  // it reads as the word card and the name in quotes.
  EXPECT_EQ(Text(QdNameGetString(stack_.getName())), "a_b_c");
  EXPECT_EQ(Set(&stack_, kName, ""), "ok");
  EXPECT_EQ(Text(QdNameGetString(stack_.getName())), "Untitled");
  const uint32_t id = stack_.id;
  // An id below the present one is refused and leaves the id as it was; a higher one is taken,
  // gaps included.
  EXPECT_EQ(Set(&stack_, kId, std::to_string(id - 1)), "error 557");
  EXPECT_EQ(stack_.id, id);
  EXPECT_EQ(Set(&stack_, kId, std::to_string(id + 100)), "ok");
  EXPECT_EQ(stack_.id, id + 100);
}

TEST_F(StackPropertiesTest, CardAndGroupListsAndInvisibles) {
  QdCard *first = NewCard(&stack_, "First");
  NewCard(&stack_, "Second");
  QdGroup *background = NewBackground(&stack_, "Back");
  stack_.appendControl(background);
  QdGroup *local = NewGroup(&stack_, "Local");
  stack_.appendControl(local);
  first->appendEntry(background->id);
  EXPECT_EQ(Get(&stack_, kCardNames), "First\nSecond");
  // Local sits in the same control list but is no background, so its id is not listed.
  EXPECT_EQ(Get(&stack_, kBackgroundIds), std::to_string(background->id));

  // The setting has three states: empty for not set, true and false. A set "false" therefore reads
  // differently from a stack that was never given a value, and setting empty goes back to the
  // field's 0.
  EXPECT_EQ(Get(&stack_, kShowInvisibles), "");
  EXPECT_EQ(Set(&stack_, kShowInvisibles, "true"), "ok");
  EXPECT_EQ(Get(&stack_, kShowInvisibles, true), "true");
  EXPECT_EQ(Set(&stack_, kShowInvisibles, "false"), "ok");
  EXPECT_EQ(Get(&stack_, kShowInvisibles), "false");
  EXPECT_EQ(Set(&stack_, kShowInvisibles, ""), "ok");
  EXPECT_EQ(stack_.showInvisibles, 0);
}

}  // namespace

namespace {

// Rows that move stacks among the dispatcher's main stacks and go to cards.
class StackDispatchPropertiesTest : public StackPropertyTest {
 protected:
  // The dispatcher must exist before a test body runs, since AddMain puts its stacks into
  // gDispatch.
  void SetUp() override {
    StackPropertyTest::SetUp();
    QdStackLibraryInitialize();
    QdDispatchCreate(nullptr);
  }
  // The default stack reference is let go before the dispatcher is destroyed, so it does not
  // outlast it; the base fixture goes last, in reverse of SetUp.
  void TearDown() override {
    gDefaultStack.reset();
    QdDispatchDestroy();
    StackPropertyTest::TearDown();
  }

  // The order of the calls matters: the stack added first is the one that may not move to another
  // main stack. Its one card is named "card", the name the current card property reads later.
  static QdStack *AddMain(const char *name) {
    QdStack *stack = new QdStack;
    stack->setNameFromCString(name);
    NewCard(stack, "card");
    gDispatch->addStack(stack);
    return stack;
  }
  static std::string MainNames() {
    QdAutoRef<QdStringRef> names;
    return gDispatch->getMainStackNames(&names) ? Text(names) : "<none>";
  }
};

TEST_F(StackDispatchPropertiesTest, MainStackMovesAStackBetweenMainStacks) {
  QdStack *home = AddMain("Home");
  QdStack *tools = AddMain("Tools");
  QdStack *other = AddMain("Other");
  // The handler appends "from>to," for each message, so gMoves records the moves in order.
  tools->setScriptRef(
      Utf8("on mainStackChanged pFrom, pTo\n  global gMoves\n"
           "  put pFrom & \">\" & pTo & \",\" after gMoves\nend mainStackChanged"));
  // The first main stack cannot move, and a name no stack has is refused.
  EXPECT_EQ(Set(home, kMainStack, "Other"), "error 560");
  EXPECT_EQ(Set(tools, kMainStack, "Nowhere"), "error 565");

  // Naming a main stack as its own main stack is a move too: it goes to the end of the list, from
  // Home, Tools, Other to Home, Other, Tools, and the message is sent.
  EXPECT_EQ(Set(tools, kMainStack, "Tools"), "ok");
  EXPECT_EQ(MainNames(), "Home\nOther\nTools");
  EXPECT_EQ(Set(tools, kMainStack, "other"), "ok");
  EXPECT_EQ(MainNames(), "Home\nOther");
  // Here the stack itself moves and leaves the main stacks, unlike setting substacks, which copies
  // a stack held elsewhere.
  EXPECT_EQ(other->substacks, tools);
  EXPECT_EQ(Get(tools, kMainStack), "Other");
  EXPECT_EQ(Get(tools, kNumber), "1");
  // Just the two accepted sets are recorded; the refused "Nowhere" sent no message.
  EXPECT_EQ(Global("gMoves"), "Tools>Tools,Tools>Other,");
  // A substack names only main stacks.
  EXPECT_EQ(Set(home, kMainStack, "Tools"), "error 566");
}

TEST_F(StackDispatchPropertiesTest, SubstacksCopyInStacksHeldElsewhere) {
  QdStack *home = AddMain("Home");
  QdStack *other = AddMain("Other");
  QdStack *tools = new QdStack;
  tools->setNameFromCString("Tools");
  // The card has a name of its own so that it can be recognised in the copy.
  NewCard(tools, "palette card");
  other->appendSubstack(tools);
  tools->setScriptRef(
      Utf8("on mainStackChanged pFrom, pTo\n  global gMoves\n"
           "  put pFrom & \">\" & pTo & \",\" after gMoves\nend mainStackChanged"));

  // A main stack and another stack's substack come in as copies; a name no stack has records
  // 559 while the others apply.
  EXPECT_EQ(Set(home, kSubstacks, "Other\nNowhere\ntools"), "error 559");
  // The entries follow the order of the list, and "tools" was found although it is a substack of
  // Other, not a main stack.
  EXPECT_EQ(Get(home, kSubstacks), "Other\nTools");
  QdStack *first = home->substacks;
  ASSERT_NE(first, nullptr);
  QdStack *second = static_cast<QdStack *>(first->getNext());
  EXPECT_NE(first, other);
  EXPECT_NE(second, tools);
  EXPECT_EQ(first->getOwner(), home);
  EXPECT_EQ(second->getOwner(), home);
  EXPECT_EQ(first->substacks, nullptr) << "substacks are not copied";
  ASSERT_NE(second->cards, nullptr);
  EXPECT_EQ(Get(second->cards, kName), "card \"palette card\"");
  // The copied stack's handler hears of the move from its old main stack.
  EXPECT_EQ(Global("gMoves"), "Other>Home,");
  // The originals stay where they were.
  EXPECT_EQ(MainNames(), "Home\nOther");
  // Tools is still the very object that Other held, under the same owner, so the copy took nothing
  // from it.
  EXPECT_EQ(other->substacks, tools);
  EXPECT_EQ(tools->getOwner(), other);
  // The main stack is held open while it has substacks, and let go when they are gone.
  EXPECT_NE(home->stackFlags & kQdStackStateHeldForSubstacks, 0u);
  EXPECT_EQ(Set(home, kSubstacks, ""), "ok");
  EXPECT_EQ(home->substacks, nullptr);
  EXPECT_EQ(home->stackFlags & kQdStackStateHeldForSubstacks, 0u);
}

TEST_F(StackDispatchPropertiesTest, CurrentCardGoesToANamedOrNumberedCard) {
  QdStack *home = AddMain("Home");
  NewCard(home, "Second");
  EXPECT_EQ(Get(home, kCurrentCard), "card");
  EXPECT_EQ(Set(home, kCurrentCard, "Second"), "ok");
  EXPECT_EQ(Get(home, kCurrentCard), "Second");
  // Cards are numbered from 1, so this returns to the card AddMain made.
  EXPECT_EQ(Set(home, kCurrentCard, "1"), "ok");
  EXPECT_EQ(Get(home, kCurrentCard), "card");
  // Past the last card, or a name no card has: the card stays, and nothing is recorded.
  for (const char *missing : {"7", "0", "Nowhere"}) {
    // The answer is "ok" even when there is no such card, so only the card read afterwards shows
    // that nothing moved.
    EXPECT_EQ(Set(home, kCurrentCard, missing), "ok") << missing;
    EXPECT_EQ(Get(home, kCurrentCard), "card") << missing;
  }
}

}  // namespace

TEST_F(StackPropertiesTest, DraggableIsTheTitleBar) {
  // Only the title goes. Setting a list of words adds the title to a box word, but clearing this
  // bit leaves the other four without it.
  EXPECT_EQ(Set(&stack_, kDraggable, "false"), "ok");
  EXPECT_EQ(Get(&stack_, kDraggable), "false");
  EXPECT_EQ(Get(&stack_, kDecorations), "menu,minimize,maximize,close");
  EXPECT_EQ(Set(&stack_, kDraggable, "true"), "ok");
  EXPECT_EQ(Get(&stack_, kDraggable), "true");
}

TEST_F(StackPropertiesTest, CompositorSettings) {
  enum : uint32_t { kAccelerated = 389, kType = 385, kCacheLimit = 386, kTileSize = 387 };
  // With no compositor type set, acceleration reads false and the tile size reads empty.
  EXPECT_EQ(Get(&stack_, kAccelerated), "false");
  EXPECT_EQ(Get(&stack_, kTileSize), "");
  EXPECT_EQ(Set(&stack_, kType, "opengl"), "error 746");
  EXPECT_EQ(Set(&stack_, kType, "SOFTWARE"), "ok");
  EXPECT_EQ(Get(&stack_, kType), "Software");
  EXPECT_EQ(Get(&stack_, kCacheLimit), "4194304");
  // 48 is not a power of two. 512 is one and is refused all the same, so being a power of two is
  // not enough; 64 is accepted.
  EXPECT_EQ(Set(&stack_, kTileSize, "48"), "error 744");
  EXPECT_EQ(Set(&stack_, kTileSize, "512"), "error 744");
  EXPECT_EQ(Set(&stack_, kTileSize, "64"), "ok");
  EXPECT_EQ(Get(&stack_, kTileSize), "64");
  // Once a type is set the tile size cannot be emptied, while the type itself can, and that turns
  // acceleration off again.
  EXPECT_EQ(Set(&stack_, kTileSize, ""), "error 354");
  EXPECT_EQ(Set(&stack_, kType, ""), "ok");
  EXPECT_EQ(Get(&stack_, kAccelerated), "false");
  EXPECT_EQ(Set(&stack_, kAccelerated, "true"), "ok");
  // Switching acceleration on gives a cache limit of 32 MiB, eight times the 4 MiB read above for
  // the software type.
  EXPECT_EQ(Get(&stack_, kCacheLimit), "33554432");
}
