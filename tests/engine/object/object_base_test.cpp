// The object base class: defaults of a new object, copies, nested opening and closing, the
// flag helpers and the owner-chain queries.
#include "engine/object/object_base.h"

#include "tests/engine/object/test_objects.h"

namespace {

using ObjectBaseTest = ObjectTest;

// Later tests in this file count on these values, for example the flags 0x960 with the visible bit
// already set.
TEST_F(ObjectBaseTest, NewObjectDefaults) {
  TestButton button;
  EXPECT_EQ(button.id, 0u);
  EXPECT_EQ(button.flags, 0x960u);
  EXPECT_EQ(button.borderWidth, 2);
  EXPECT_EQ(button.shadowOffset, 4);
  EXPECT_EQ(button.ink, 3);
  EXPECT_EQ(button.opacity, 100);
  EXPECT_TRUE(QdNameIsEmpty(button.getName()));
  EXPECT_TRUE(QdStringIsEmpty(button.getScript()));
  EXPECT_TRUE(QdStringIsEmpty(button.tooltip));
  EXPECT_EQ(button.getOwner(), nullptr);
  // An object that is in no list is a ring of one, so its next node is itself.
  EXPECT_EQ(button.getNext(), &button);
  EXPECT_EQ(button.getProxy()->object, &button);
  EXPECT_EQ(button.getDeletionPool(), gCurrentDeletedObjectPool);
  EXPECT_EQ(button.getChunkType(), kQdChunkTypeButton);
  QdObject base;
  EXPECT_STREQ(base.getTypeName(), "control");
  EXPECT_EQ(base.getMinimumFileVersion(), 2400u);
}

// A copy takes over the look, name and script, but not what ties the source to its place: the id,
// the selected state, the behaviour flag, the compiled handlers, the native layer, the proxy and
// the list links.
TEST_F(ObjectBaseTest, CopyHasIdZeroAndKeepsLiveOwner) {
  TestStack stack;
  TestCard card(&stack, "Home");
  TestButton source(&card, "OK");
  source.id = 7;
  source.state = kQdObjectStateSelected | kQdObjectStateHilited;
  source.miscFlags = kQdMiscFlagScriptProperty | kQdMiscFlagIsBehavior;
  source.borderWidth = 5;
  QdAutoRef<QdStringRef> script;
  ASSERT_TRUE(QdStringCreateWithCString("on mouseUp\nend mouseUp", &script));
  source.setScriptRef(script);

  TestButton copy(source);
  EXPECT_EQ(copy.id, 0u);
  EXPECT_EQ(copy.getOwner(), &card);
  EXPECT_TRUE(copy.hasName(source.getName()));
  // The script is shared by reference, so the comparison is of the same string and not just of
  // equal text.
  EXPECT_EQ(copy.getScript(), source.getScript());
  EXPECT_EQ(copy.state, kQdObjectStateHilited);
  EXPECT_EQ(copy.miscFlags, kQdMiscFlagScriptProperty);
  EXPECT_EQ(copy.borderWidth, 5);
  EXPECT_EQ(copy.handlers, nullptr);
  EXPECT_EQ(copy.nativeLayer, nullptr);
  EXPECT_NE(copy.getProxy(), source.getProxy());
  EXPECT_EQ(copy.getNext(), &copy);

  // Once the owner is gone the copy belongs to the default stack.
  gDefaultStack = &stack;
  // The card still exists as a C++ object here. Dropping the references to it is enough for a copy
  // of source to find no owner and fall back to gDefaultStack.
  card.removeReferences();
  TestButton orphanCopy(source);
  EXPECT_EQ(orphanCopy.getOwner(), &stack);
}

// Builds the optional parts by hand, since a new button has none. The arrays are zeroed, so
// entries left alone, such as colorNames[0], also check that a missing value is copied as missing.
TEST_F(ObjectBaseTest, CopyDuplicatesColoursPatternsSetsAndFont) {
  TestButton source;
  // One count covers both colors and colorNames, so the two arrays must have the same length.
  source.colorCount = 2;
  ASSERT_TRUE(
      QdMemoryNewZeroedArray(2, sizeof(QdColor), reinterpret_cast<void **>(&source.colors)));
  ASSERT_TRUE(QdMemoryNewZeroedArray(2, sizeof(QdStringRef),
                                     reinterpret_cast<void **>(&source.colorNames)));
  source.colors[1] = {0xFFFF, 0, 0};
  ASSERT_TRUE(QdStringCreateWithCString("red", &source.colorNames[1]));
  source.patternCount = 1;
  ASSERT_TRUE(QdMemoryNewZeroedArray(1, sizeof(QdObjectPattern),
                                     reinterpret_cast<void **>(&source.patterns)));
  source.patterns[0].id = 136;
  ASSERT_TRUE(QdMemoryNewZeroedArray(1, sizeof(QdObjectPropertySet),
                                     reinterpret_cast<void **>(&source.propertySets)));
  // The set holds its own reference to the shared empty name, hence the retain.
  source.propertySets->name = static_cast<QdNameRef>(QdValueRetain(kQdEmptyName));
  QdAutoRef<QdArrayRef> properties;
  ASSERT_TRUE(source.propertySets->getMutableArray(&properties));
  ASSERT_TRUE(QdArrayStoreValue(properties, false, kQdTrueName, kQdTrueString));
  // Only the size is flagged as owned. The style set below has no flag, which is why the copy ends
  // up with style 0.
  source.fontFlags = kQdFontFlagOwnSize;
  ASSERT_TRUE(QdMemoryNewZeroedArray(1, sizeof(QdObjectFontAttributes),
                                     reinterpret_cast<void **>(&source.fontAttributes)));
  source.fontAttributes->size = 14;
  source.fontAttributes->style = 3;

  TestButton copy(source);
  ASSERT_EQ(copy.colorCount, 2);
  EXPECT_EQ(copy.colors[1].red, 0xFFFF);
  EXPECT_EQ(copy.colorNames[0], nullptr);
  // Names are shared strings, so the copy points to the same one.
  EXPECT_EQ(copy.colorNames[1], source.colorNames[1]);
  ASSERT_EQ(copy.patternCount, 1);
  EXPECT_EQ(copy.patterns[0].id, 136u);
  EXPECT_EQ(copy.patterns[0].pattern, nullptr);
  ASSERT_NE(copy.propertySets, nullptr);
  // The arrays must differ, or a custom property changed on the copy would change on the source
  // too. The count on the next line shows that the contents still came across.
  EXPECT_NE(copy.propertySets->getArray(), source.propertySets->getArray());
  EXPECT_EQ(QdArrayGetCount(copy.propertySets->getArray()), 1u);
  ASSERT_NE(copy.fontAttributes, nullptr);
  EXPECT_EQ(copy.fontAttributes->size, 14);
  // Only the attributes the flags name are copied.
  EXPECT_EQ(copy.fontAttributes->style, 0);
}

// open and close return the new nesting count. The id is taken from the stack's counter only while
// it is 0: the first open gives 1001 and moves nextId to 1002, and the second open changes
// neither.
TEST_F(ObjectBaseTest, FirstOpenTakesIdFromStack) {
  TestStack stack;
  TestCard card(&stack);
  TestButton button(&card);
  EXPECT_EQ(button.open(), 1u);
  EXPECT_EQ(button.id, 1001u);
  EXPECT_EQ(button.open(), 2u);
  EXPECT_EQ(button.id, 1001u);
  EXPECT_EQ(stack.nextId, 1002u);

  // Closing more often than opening stops at 0.
  EXPECT_EQ(button.close(), 1u);
  EXPECT_EQ(button.close(), 0u);
  // One close too many must leave the count at 0; an unsigned count that went below would become a
  // huge number.
  EXPECT_EQ(button.close(), 0u);
  EXPECT_EQ(button.getOpenCount(), 0u);

  // Without an owner no id is given.
  TestButton loose;
  loose.open();
  EXPECT_EQ(loose.id, 0u);
  loose.close();
}

// The button is opened twice and never closed by the test, so its destruction has to undo both
// levels itself.
TEST_F(ObjectBaseTest, DestructionClosesAndDropsGlobals) {
  TestStack stack;
  TestCard card(&stack);
  QdObjectHandle handle;
  {
    TestButton button(&card);
    button.open();
    button.open();
    // The handle is declared outside the block so that it outlives the button and can be asked
    // about it afterwards.
    handle = &button;
    gErrorObject = &button;
    gDragSource = &button;
  }
  EXPECT_FALSE(handle.isValid());
  EXPECT_EQ(gErrorObject.getProxy(), nullptr);
  // Closing at destruction drops the drag handles that refer to the object.
  EXPECT_EQ(gDragSource.getProxy(), nullptr);
}

// The change functions report whether the flag really changed, so setting a flag that is already
// set returns false. The set functions report nothing.
TEST_F(ObjectBaseTest, FlagHelpers) {
  TestButton button;
  EXPECT_FALSE(button.changeFlag(true, kQdObjectFlagVisible));
  EXPECT_TRUE(button.changeFlag(false, kQdObjectFlagVisible));
  // A mask may name several flags at once, and both are set in one call.
  button.setFlag(true, kQdObjectFlagDisabled | kQdObjectFlagLockLocation);
  // Starting from 0x960, the hidden button loses 0x800 and gains 0x1000 and 0x8000000, which gives
  // 0x8001160.
  EXPECT_EQ(button.flags, 0x960u - 0x800u + 0x1000u + 0x8000000u);
  EXPECT_TRUE(button.changeStateFlag(true, kQdObjectStateHilited));
  EXPECT_FALSE(button.changeStateFlag(true, kQdObjectStateHilited));
  // The stored flag has the opposite sense of the argument: refusing messages sets it and
  // accepting them clears it.
  button.setReceivesMessages(false);
  EXPECT_TRUE(button.getStateFlag(kQdObjectStateNoMessages));
  button.setReceivesMessages(true);
  EXPECT_FALSE(button.getStateFlag(kQdObjectStateNoMessages));
  EXPECT_TRUE(button.changeExtraFlag(true, kQdExtraFlagCantSelect));
  EXPECT_FALSE(button.changeExtraFlag(true, kQdExtraFlagCantSelect));
}

// A null name counts as the empty name, and names match regardless of case, so OK answers to ok.
TEST_F(ObjectBaseTest, UnnamedObjectsHaveTheEmptyName) {
  TestButton unnamed;
  unnamed.setNameRef(nullptr);
  EXPECT_TRUE(unnamed.hasName(kQdEmptyName));
  EXPECT_FALSE(unnamed.hasName(QdNAME("ok")));
  TestButton named(nullptr, "OK");
  EXPECT_TRUE(named.hasName(QdNAME("ok")));
}

TEST_F(ObjectBaseTest, ChangeMarksOnlyWatchedObjects) {
  TestButton button;
  // gObjectChanged is shared by all objects, so it is cleared before anything is measured.
  gObjectChanged = false;
  button.markPropertyChanged(217);
  button.markChangeKind(0x3);
  EXPECT_EQ(button.watchFlags, 0);
  EXPECT_FALSE(gObjectChanged);

  button.watchFlags = kQdWatchFlagWatched;
  // A change of the custom property set is not reported even for a watched object, so the global
  // stays false.
  button.markPropertyChanged(kQdPropertyCustomPropertySet);
  EXPECT_FALSE(gObjectChanged);
  button.markPropertyChanged(217);
  EXPECT_EQ(button.watchFlags, kQdWatchFlagWatched | kQdWatchFlagPropertyChanged);
  EXPECT_TRUE(gObjectChanged);
  button.watchFlags = kQdWatchFlagWatched;
  // The top bit of the mask must not reach watchFlags: 0xFF goes in and 0x7F comes out.
  button.markChangeKind(0xFF);
  EXPECT_EQ(button.watchFlags, 0x7F);
  gObjectChanged = false;
}

// With false only the button's own flag counts. With true the owning groups count as well, but a
// hidden card leaves the button visible.
TEST_F(ObjectBaseTest, EffectiveVisibilityChecksOnlyGroups) {
  TestStack stack;
  TestCard card(&stack);
  TestGroup group(&card);
  TestButton button(&group);
  EXPECT_TRUE(button.isVisible(true));
  group.setFlag(false, kQdObjectFlagVisible);
  EXPECT_TRUE(button.isVisible(false));
  EXPECT_FALSE(button.isVisible(true));
  group.setFlag(true, kQdObjectFlagVisible);
  card.setFlag(false, kQdObjectFlagVisible);
  EXPECT_TRUE(button.isVisible(true));
}

// Passing true looks at the object alone, so the group's flag has no effect. Passing false also
// asks the owners, which is why the flag on the group blocks the button.
TEST_F(ObjectBaseTest, SelectableUpToStack) {
  TestStack stack;
  TestCard card(&stack);
  TestGroup group(&card);
  TestButton button(&group);
  EXPECT_TRUE(button.isSelectable(false));
  group.setExtraFlag(true, kQdExtraFlagCantSelect);
  EXPECT_TRUE(button.isSelectable(true));
  EXPECT_FALSE(button.isSelectable(false));
  group.setExtraFlag(false, kQdExtraFlagCantSelect);
  // The stack itself is beyond the walk.
  stack.setExtraFlag(true, kQdExtraFlagCantSelect);
  EXPECT_TRUE(button.isSelectable(false));
}

TEST_F(ObjectBaseTest, StackAndFocusQueries) {
  TestStack stack;
  TestCard card(&stack);
  TestButton button(&card);
  EXPECT_EQ(button.getStack().get(), &stack);
  TestButton loose;
  // Without an owner and without a default stack the answer is null, so callers have to be ready
  // for an empty handle.
  EXPECT_EQ(loose.getStack().get(), nullptr);
  gDefaultStack = &stack;
  EXPECT_EQ(loose.getStack().get(), &stack);

  // An object accepts the focus only if it is open to traversal, not already focused and not
  // disabled. Each condition is broken in turn below while the others hold.
  EXPECT_FALSE(button.focusNext(true));
  button.setFlag(true, kQdObjectFlagTraversalOn);
  EXPECT_TRUE(button.focusNext(true));
  button.setStateFlag(true, kQdObjectStateFocused);
  EXPECT_FALSE(button.focusPrevious(false));
  button.setStateFlag(false, kQdObjectStateFocused);
  button.setFlag(true, kQdObjectFlagDisabled);
  EXPECT_FALSE(button.focusNext(true));

  button.rect = {10, 20, 30, 40};
  // For this plain button the effective rectangle is simply rect.
  QdRectangle effective = button.getRectangle(true);
  EXPECT_EQ(effective.x, 10);
  EXPECT_EQ(effective.width, 30);
}

// A layer that records what it is told.
class RecordingLayer : public QdNativeLayer {
 public:
  // The layer only borrows the log. The string must outlive it, because even the destructor
  // appends a line.
  explicit RecordingLayer(std::string *log) : log_(log) {}
  ~RecordingLayer() override { *log_ += "destroy;"; }
  void attach() override { *log_ += "attach;"; }
  void detach() override { *log_ += "detach;"; }
  void setGeometry(const QdRectangle &r) override {
    *log_ += "geometry " + std::to_string(r.width) + ";";
  }
  void setViewport(const QdRectangle &r) override {
    *log_ += "viewport " + std::to_string(r.x) + ";";
  }
  void setVisible(bool visible) override { *log_ += visible ? "visible;" : "hidden;"; }
  void setTool(uint32_t tool) override { *log_ += "tool " + std::to_string(tool) + ";"; }
  void relayer() override { *log_ += "relayer;"; }
  void updateTransform() override { *log_ += "transform;"; }
  // Returning the log lets the test recognise its own pointer when it asks the button for its
  // native view.
  void *getView() const override { return log_; }

 private:
  std::string *log_;
};

class RecordingPlatform : public QdPlatformServices {
 public:
  QdNativeLayer *createNativeLayer(QdObject *object, void *view) override {
    // The view given to setNativeLayerView arrives here unchanged, so the cast is valid only
    // because this test passes the address of a std::string.
    return new RecordingLayer(static_cast<std::string *>(view));
  }
};

TEST_F(ObjectBaseTest, NativeLayerFollowsObject) {
  TestStack stack;
  TestCard card(&stack);
  TestButton button(&card);
  std::string log;
  // The headless platform makes no layer.
  EXPECT_FALSE(button.setNativeLayerView(&log));
  RecordingPlatform platform;
  gPlatformServices = &platform;
  button.rect = {0, 0, 50, 20};
  // The button is opened first, so that the new layer is attached and brought up to date at once,
  // in the order the log shows.
  button.open();
  ASSERT_TRUE(button.setNativeLayerView(&log));
  EXPECT_EQ(log, "attach;geometry 50;viewport -32768;tool 1;visible;");
  EXPECT_EQ(button.getNativeView(), &log);
  log.clear();
  button.setRectangleAndLayer({0, 0, 60, 20});
  // Closing detaches the layer but keeps it, as the log shows no destroy.
  button.close();
  EXPECT_EQ(log, "geometry 60;detach;");
  log.clear();
  // Removing the view destroys the layer. It must happen within the test, because log is declared
  // after button and would be gone before the button's destructor ran.
  EXPECT_TRUE(button.setNativeLayerView(nullptr));
  EXPECT_EQ(log, "destroy;");
  EXPECT_EQ(button.getNativeView(), nullptr);
}

}  // namespace

namespace {

// Hands out behaviour uses as numbered tokens and records what happens to them.
class BehaviorServices : public TestStackServices {
 public:
  QdParentScriptUse *createParentScriptUse(QdObject *object, uint32_t behaviorId,
                                           QdNameRef stackName) override {
    // Stands for a behaviour that cannot be used: the null makes setParentScriptRef return false
    // and leaves parentScript unset.
    if (behaviorId == 0) return nullptr;
    return Token(behaviorId);
  }
  QdParentScriptUse *cloneParentScriptUse(QdParentScriptUse *use, QdObject *object) override {
    // Adding 100 makes a clone recognisable: the copy of token 8 is 108.
    return Token(reinterpret_cast<uintptr_t>(use) + 100);
  }
  void destroyParentScriptUse(QdParentScriptUse *use) override {
    destroyed.push_back(reinterpret_cast<uintptr_t>(use));
  }

  // Tokens are plain numbers dressed up as pointers. They may be compared and converted back, but
  // never dereferenced.
  static QdParentScriptUse *Token(uintptr_t n) { return reinterpret_cast<QdParentScriptUse *>(n); }
  std::vector<uintptr_t> destroyed;
};

TEST_F(ObjectBaseTest, BehaviorUseFollowsObject) {
  BehaviorServices behaviors;
  // The replacement services have to stay in place until both buttons are destroyed, since that is
  // when their tokens are handed back.
  gStackServices = &behaviors;
  {
    TestButton button;
    EXPECT_FALSE(button.setParentScriptRef(0, kQdEmptyName));
    EXPECT_EQ(button.parentScript, nullptr);
    ASSERT_TRUE(button.setParentScriptRef(7, kQdEmptyName));
    EXPECT_EQ(button.parentScript, BehaviorServices::Token(7));
    // Replacing a use destroys the old one; a copy gets a clone.
    ASSERT_TRUE(button.setParentScriptRef(8, kQdEmptyName));
    TestButton copy(button);
    EXPECT_EQ(copy.parentScript, BehaviorServices::Token(108));
  }
  // Token 7 goes when 8 replaces it. At the end of the block locals die in reverse order, so the
  // copy's 108 comes before the original's 8.
  EXPECT_EQ(behaviors.destroyed, (std::vector<uintptr_t>{7, 108, 8}));
  // behaviors is a local, so the pointer must return to the fixture's services before it goes out
  // of scope.
  gStackServices = &services;
}

}  // namespace

namespace {

// Uses plain TEST and not the fixture, so no test services are installed and the deletion pools
// must be set up by hand.
TEST(ObjectHeadless, ServicesAnswerWithoutStacks) {
  ASSERT_TRUE(QdDeletedObjectPoolsInitialize());
  {
    TestStack stack;
    TestCard card(&stack);
    TestButton button(&card);
    // No stack library: no ids, no cards, no windows, no native layers.
    button.open();
    // Unlike under the fixture, opening a button that has an owner gives no id here, as there is
    // nothing to take it from.
    EXPECT_EQ(button.id, 0u);
    EXPECT_EQ(button.getCard(0), nullptr);
    EXPECT_EQ(button.getStackWindow(), nullptr);
    EXPECT_FALSE(button.setNativeLayerView(&button));
    EXPECT_EQ(button.handleMessage(kQdHandlerTypeMessage, kQdEmptyName, nullptr, nullptr),
              kQdExecStatusNotHandled);
    button.close();
  }
  // The inner block has already destroyed the objects, each tied to a deletion pool, so the pools
  // go last.
  QdDeletedObjectPoolsFinalize();
}

}  // namespace
