// Finding objects from a stack outwards: controls and clips by name and number, the main
// stack's family by id and by name, ids tried before names, and a main stack whose owner is
// another main stack.
#include <gtest/gtest.h>

#include <memory>

#include "tests/engine/stack/group_support.h"

namespace {

// Builds a small family of stacks afresh for each test, one main stack with two substacks, and
// checks which object a look-up returns for a type plus a name, number or id. The fixture's
// helpers hang controls and clips on the stack a test picks and hand back the pointers, and the
// tests compare look-up results with those pointers, so a namesake of the same type would not
// pass. Many cases start from a substack, to show that a search reaches siblings through the main
// stack.
class AudioClip : public QdObject {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeAudioClip; }
};

// Only main_ is an owning pointer; palette_ and tools_ are plain pointers the fixture never
// deletes, and they are set anew with main_ in SetUp.
class StackLookup : public testing::Test {
 protected:
  void SetUp() override {
    QdStackLibraryInitialize();
    main_.reset(new QdStack);
    main_->setNameFromCString("Main");
    QdStringCreateWithCString("/stacks/Main.qd", &main_->fileName);
    NewCard(main_.get(), "One");
    // The order of these two calls counts: by number, Tools is substack 2 of the main stack, and a
    // search across the family meets Palette's clips first.
    palette_ = AddSubstack("Palette", 2000);
    tools_ = AddSubstack("Tools", 3000);
    // An alternative id unlike the real one, so that finding tools_ by 9 can't be a match on 3000.
    tools_->altId = 9;
  }
  QdStack *AddSubstack(const char *name, uint32_t id) {
    QdStack *sub = new QdStack;
    sub->setNameFromCString(name);
    sub->id = id;
    main_->appendSubstack(sub);
    return sub;
  }
  template <typename Control>
  Control *Add(QdStack *stack, const char *name) {
    Control *control = new Control;
    // The id comes from the stack that receives the control, so tests read it from the returned
    // object instead of assuming a value.
    control->id = stack->allocateObjectId();
    control->setNameFromCString(name);
    stack->appendControl(control);
    return control;
  }
  QdObject *AddClip(QdStack *stack, const char *name) {
    QdObject *clip = new AudioClip;
    clip->parent = stack;
    clip->setNameFromCString(name);
    clip->id = stack->allocateObjectId();
    // Takes the address of the list's head, since the first clip added has to become the head.
    // Clips are numbered in the order they are added: Beep, then Boing, makes Boing number 2.
    clip->appendTo(reinterpret_cast<QdListNode **>(&stack->audioClips));
    return clip;
  }

  std::unique_ptr<QdStack> main_;
  QdStack *palette_ = nullptr;
  QdStack *tools_ = nullptr;
};

TEST_F(StackLookup, ControlsByNameAndType) {
  HiliteButton *ok = Add<HiliteButton>(main_.get(), "OK");
  TestField *field = Add<TestField>(main_.get(), "Name");
  QdGroup *box = Add<QdGroup>(main_.get(), "Box");
  // Sits inside the group, not directly on the stack, so finding "inner" shows that the search
  // goes down into groups.
  HiliteButton *inner = AddButton(main_.get(), box, "Inner", QdRectangle{0, 0, 10, 10});
  struct Case {
    QdChunkType type;
    const char *name;
    QdObject *found;
  } cases[] = {
      {kQdChunkTypeControl, "ok", ok},          {kQdChunkTypeButton, "Name", nullptr},
      {kQdChunkTypeField, "NAME", field},       {kQdChunkTypeButton, "inner", inner},
      {kQdChunkTypeGroup, "Box", box},          {kQdChunkTypeButton, "button \"OK\"", ok},
      {kQdChunkTypeControl, "Nobody", nullptr},
  };
  for (const Case &c : cases)
    EXPECT_EQ(main_->findControlByName(c.type, ::Text(c.name)), c.found) << c.name;
}

TEST_F(StackLookup, ClipsByNameAndNumber) {
  QdObject *beep = AddClip(main_.get(), "Beep");
  QdObject *boing = AddClip(main_.get(), "Boing");
  // Numbers count from 1, so with two clips "0" and "3" both miss, as does "70001" far past the
  // end. A name that exists still misses under the wrong clip type.
  struct Case {
    QdChunkType type;
    const char *name;
    QdObject *found;
  } cases[] = {
      {kQdChunkTypeAudioClip, "2", boing},      {kQdChunkTypeAudioClip, "0", nullptr},
      {kQdChunkTypeAudioClip, "3", nullptr},    {kQdChunkTypeAudioClip, "beep", beep},
      {kQdChunkTypeVideoClip, "Beep", nullptr}, {kQdChunkTypeAudioClip, "70001", nullptr},
  };
  for (const Case &c : cases)
    EXPECT_EQ(main_->findClipByName(c.type, ::Text(c.name)), c.found) << c.name;
  EXPECT_EQ(main_->findClipById(kQdChunkTypeAudioClip, boing->id), boing);
  EXPECT_EQ(main_->findClipById(kQdChunkTypeVideoClip, boing->id), nullptr);
}

TEST_F(StackLookup, SubstacksByIdAndName) {
  struct IdCase {
    QdStack *from;
    uint32_t id;
    QdStack *found;
  } ids[] = {
      {palette_, 3000, tools_},  // a sibling, through the main stack
      {palette_, 9, tools_},     // its alternative id
      {tools_, main_->id, main_.get()},
      {main_.get(), 2000, palette_},
      {main_.get(), 0, nullptr},
      {main_.get(), 4000, nullptr},
  };
  for (const IdCase &c : ids) EXPECT_EQ(c.from->findSubstackById(c.id), c.found) << c.id;
  struct NameCase {
    QdStack *from;
    const char *name;
    QdStack *found;
  } names[] = {
      {main_.get(), "2", tools_},
      {main_.get(), "0", nullptr},
      {main_.get(), "3", nullptr},
      {palette_, "1", nullptr},  // a number counts this stack's own substacks
      {palette_, "tools", tools_},
      {palette_, "Main", main_.get()},
      {tools_, "/stacks/main.qd", main_.get()},  // the file name, caselessly
      {palette_, "stack \"Tools\"", tools_},
      {palette_, "Nowhere", nullptr},
  };
  for (const NameCase &c : names)
    EXPECT_EQ(c.from->findSubstackByName(QdNAME(c.name)), c.found) << c.name;
  // Without a dispatcher the stack's family is all there is.
  EXPECT_EQ(palette_->findStackByNameString(::Text("Tools")), tools_);
  EXPECT_EQ(palette_->findStackById(3000), tools_);
  EXPECT_EQ(palette_->findStackById(0), nullptr);
}

TEST_F(StackLookup, ObjectsAcrossTheFamily) {
  // The main stack has neither a button nor a clip of its own here, so each hit below must come
  // from a substack.
  HiliteButton *go = Add<HiliteButton>(tools_, "Go");
  QdObject *clip = AddClip(palette_, "Chime");
  EXPECT_EQ(main_->findObjectByIdAcrossSubstacks(kQdChunkTypeButton, go->id), go);
  EXPECT_EQ(main_->findObjectByIdAcrossSubstacks(kQdChunkTypeField, go->id), nullptr);
  EXPECT_EQ(palette_->resolveObjectById(kQdChunkTypeControl, go->id), go);
  EXPECT_EQ(palette_->resolveObjectById(kQdChunkTypeButton, 0), nullptr);
  EXPECT_EQ(tools_->resolveObjectById(kQdChunkTypeAudioClip, clip->id), clip);
  EXPECT_EQ(tools_->findObjectByNameAcrossSubstacks(kQdChunkTypeButton, ::Text("go")), go);
  EXPECT_EQ(main_->findObjectByNameAcrossSubstacks(kQdChunkTypeAudioClip, ::Text("1")), clip)
      << "the first clip of the first stack of the family that has one";
  EXPECT_EQ(main_->findObjectByNameAcrossSubstacks(kQdChunkTypeButton, ::Text("Stop")), nullptr);
}

TEST_F(StackLookup, AWholeNumberIsAnIdBeforeItIsAName) {
  HiliteButton *first = Add<HiliteButton>(main_.get(), "first");
  // Named with the digits of the first button's id, so one text fits two buttons: the first by id,
  // this one by name. The first must exist before its id can be used.
  HiliteButton *named = Add<HiliteButton>(main_.get(), std::to_string(first->id).c_str());
  HiliteButton *other = Add<HiliteButton>(tools_, "5000");
  // Kept as a string because the last look-up needs the text after the first button has been
  // deleted.
  const std::string first_id = std::to_string(first->id);
  EXPECT_EQ(main_->findObjectByIdName(kQdChunkTypeButton, ::Text(first_id.c_str())), first);
  EXPECT_EQ(main_->findObjectByIdName(kQdChunkTypeField, ::Text(first_id.c_str())), nullptr);
  // No object has id 5000: the name is looked for, here and then across the family.
  EXPECT_EQ(main_->findObjectByIdName(kQdChunkTypeButton, ::Text("5000")), other);
  // Unlinked before it is deleted, or the stack's list would still point at freed memory when the
  // next look-up walks it.
  first->removeFrom(reinterpret_cast<QdListNode **>(&main_->controls));
  delete first;
  EXPECT_EQ(main_->findObjectByIdName(kQdChunkTypeButton, ::Text(first_id.c_str())), named)
      << "the id is gone, the name answers";
}

TEST_F(StackLookup, AMainStackOwnedByAnotherIsItsOwnMainStack) {
  // A stack read without a parent names the first main stack as its owner.
  QdStack other;
  other.setNameFromCString("Other");
  // Only the parent is set; unlike Palette, this stack never goes through appendSubstack. A parent
  // alone must not make it a substack.
  other.parent = main_.get();
  EXPECT_EQ(other.getMainStack(), &other);
  EXPECT_EQ(palette_->getMainStack(), main_.get());
  // Palette and id 2000 do exist in the parent's family, so finding nothing shows that the search
  // stops at this stack's own family.
  EXPECT_EQ(other.findSubstackByName(QdNAME("Palette")), nullptr);
  EXPECT_EQ(other.findSubstackById(2000), nullptr);
}

}  // namespace
