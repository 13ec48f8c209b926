// Special objects in chunk expressions, run from a handler of a card of a stack built in
// memory: the target, the owner, this me, the top and focused objects, the pointer's stacks
// and controls, clips of a stack, and the objects that are absent in an engine without their
// libraries.
#include "engine/app/input.h"
#include "engine/commands/exec_navigation.h"
#include "engine/object/control.h"
#include "engine/script/chunk.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/open_stack_list.h"
#include "engine/stack/selection.h"
#include "tests/engine/object/test_objects.h"
#include "tests/engine/stack/sample_stack_script_fixture.h"

namespace {

// A dispatcher standing in for the engine's while it lives.
struct ScopedDispatch {
  ScopedDispatch() : saved(gDispatch) { gDispatch = &dispatch; }
  ~ScopedDispatch() { gDispatch = saved; }
  QdDispatch dispatch;
  QdDispatch *saved;
};

class SpecialObjectsTest : public SampleStackScriptTest {
 protected:
  void TearDown() override {
    gTopStack.reset();
    gMouseStack.reset();
    gClickStack.reset();
    gMouseControl.reset();
    SampleStackScriptTest::TearDown();
  }

  // The short name of each chunk, or the first error code, joined by "|", found by a handler
  // of the first card run as the message's target.
  std::string Names(const std::vector<std::string> &chunks) {
    std::string body = "global gOut\non t\n  put empty into gOut\n";
    for (const std::string &chunk : chunks)
      body += "  try\n    put the short name of " + chunk +
              " & \"|\" after gOut\n  catch e\n    put item 1 of e & \"|\" after gOut\n"
              "  end try\n";
    body += "end t\n";
    one_->setScriptRef(Utf8(body.c_str()));
    one_->parseScript(true, true);
    EXPECT_EQ(gParseErrors->getCount(), 0) << ListText(gParseErrors);
    gParseErrors->clear();
    EXPECT_EQ(one_->message(QdNAME("t"), nullptr), kQdExecStatusNormal) << ListText(gExecErrors);
    gExecErrors->clear();
    return Global("gOut");
  }
};

TEST_F(SpecialObjectsTest, WordsThatNameObjectsResolveFromAHandler) {
  EXPECT_EQ(Names({"me", "this me", "the target", "the owner of me", "the owner of this card",
                   "the owner of the owner of me", "the owner of stack \"Palette\"",
                   "the focusedObject"}),
            "One|One|One|Main|Main|92|Main|One|");
}

TEST_F(SpecialObjectsTest, TheOwnerOfAMainStackIsAbsent) {
  ScopedDispatch scoped;
  scoped.dispatch.addStack(stack_);
  EXPECT_EQ(Names({"the owner of this stack", "the owner of stack \"Palette\""}), "92|Main|");
  scoped.dispatch.removeStack(stack_);
}

TEST_F(SpecialObjectsTest, TheInterfaceStateNamesItsObjectsWhileTheyExist) {
  const std::vector<std::string> words = {"the topStack", "the mouseStack", "the clickStack",
                                          "the mouseControl", "the selectedObject"};
  // Nothing is on top, under the pointer or selected yet.
  EXPECT_EQ(Names(words), "92|92|92|92|92|");
  gTopStack = stack_;
  gMouseStack = stack_->substacks;
  gClickStack = stack_;
  QdGroup *group = static_cast<QdGroup *>(stack_->controls);
  gMouseControl = group;
  gSelection.add(group, false);
  EXPECT_EQ(Names(words), "Main|Palette|Main|92|Background|");
  // The control under the pointer counts only when it is on the stack under the pointer.
  gMouseStack = stack_;
  EXPECT_EQ(Names({"the mouseControl"}), "Background|");
  gSelection.clear(false);
}

TEST_F(SpecialObjectsTest, ObjectsOfLibrariesNotHereAreAbsent) {
  EXPECT_EQ(Names({"the templateButton", "the templateStack", "the menuObject", "the clickField",
                   "the selectedField", "the selectedImage"}),
            "92|92|92|92|92|92|");
}

TEST_F(SpecialObjectsTest, ObjectPartsNarrowFromASpecialStackOrCard) {
  gTopStack = stack_;
  EXPECT_EQ(
      Names({"card 2 of the topStack", "group 1 of this me", "stack \"Palette\" of the topStack"}),
      "Two|Background|Palette|");
}

// Clips are the stack's own, by number, ordinal, name and id; an id not in the stack is looked
// for in its family.
TEST_F(SpecialObjectsTest, ClipsOfAStackByNumberOrdinalNameAndId) {
  auto *chime = new TestObject<kQdChunkTypeAudioClip>(nullptr, "Chime");
  auto *bell = new TestObject<kQdChunkTypeAudioClip>(nullptr, "Bell");
  auto *intro = new TestObject<kQdChunkTypeVideoClip>(nullptr, "Intro");
  auto *tune = new TestObject<kQdChunkTypeAudioClip>(nullptr, "Tune");
  stack_->addAudioClip(chime);
  stack_->addAudioClip(bell);
  stack_->addVideoClip(intro);
  stack_->substacks->addAudioClip(tune);
  std::string tune_id = std::to_string(tune->id);
  EXPECT_EQ(Names({"audioClip 1", "the last audioClip", "audioClip \"bell\"", "videoClip 1",
                   "audioClip id " + std::to_string(bell->id), "audioClip id " + tune_id,
                   "audioClip 1 of stack \"Palette\"", "audioClip 3", "videoClip \"Chime\"",
                   "the second videoClip"}),
            "Chime|Bell|Bell|Intro|Bell|Tune|Tune|89|89|89|");
}

// Past its own family a stack part finds the dispatcher's main stacks, by name and by id.
TEST_F(SpecialObjectsTest, StacksOutsideTheFamilyComeFromTheDispatcher) {
  ScopedDispatch scoped;
  auto *other = new QdStack;
  other->setNameFromCString("Other");
  other->id = 5000;
  scoped.dispatch.addStack(other);
  EXPECT_EQ(Names({"stack \"Other\"", "stack id 5000", "stack \"Palette\" of stack \"Other\"",
                   "stack \"Nowhere\""}),
            "Other|Other|91|91|");
}

// Stack data read as a stack comes from outside: it is marked untrusted and joins the main
// stacks; text that is no stack builds nothing.
TEST_F(SpecialObjectsTest, StackDataBuildsAnUntrustedStack) {
  ScopedDispatch scoped;
  QdExecContext ctx(nullptr, nullptr, nullptr);
  QdStack *built = QdExecInterfaceBuildStackFromString(
      ctx, Utf8("script \"Fresh\"\non hello\n  return 1\nend hello\n"));
  ASSERT_NE(built, nullptr);
  EXPECT_TRUE(built->untrusted);
  EXPECT_TRUE(scoped.dispatch.hasStack(built));
  EXPECT_TRUE(QdObjectHasName(built, QdNAME("Fresh")));
  EXPECT_EQ(QdExecInterfaceBuildStackFromString(ctx, Utf8("no stack here")), nullptr);
  // Data naming a loaded stack gives that stack, its trust untouched.
  scoped.dispatch.addStack(stack_);
  EXPECT_EQ(QdExecInterfaceBuildStackFromString(ctx, Utf8("script \"Main\"\n")), stack_);
  EXPECT_FALSE(stack_->untrusted);
  scoped.dispatch.removeStack(stack_);
  // A chunk reads its stack from a url's content the same way.
  gChunkUrlFetcher = [](QdExecContext &, QdStringRef, QdValueRef *r_content) {
    *r_content = QdValueRetain(Utf8("script \"Fetched\"\n"));
    return true;
  };
  EXPECT_EQ(Names({"stack \"Fetched\" of url \"mem:one\""}), "Fetched|");
  gChunkUrlFetcher = nullptr;
}

// Only fields and buttons have properties of their text; a custom property belongs to the whole
// object. The object's own properties stay readable.
TEST_F(SpecialObjectsTest, PropertiesOfTextRangesNeedAFieldOrButton) {
  const std::pair<const char *, const char *> cases[] = {
      {"put the textStyle of word 2 of this card into gOut", "65"},
      {"set the textStyle of line 1 of group 1 to bold", "65"},
      {"put the uColor of char 1 of this card into gOut", "90"},
      {"set the uColor of word 1 of me to 1", "90"},
      {"put the short name of this card into gOut", "One"},
  };
  for (const auto &[statement, expected] : cases) {
    std::string body = std::string("global gOut\non t\n  put empty into gOut\n  try\n    ") +
                       statement + "\n  catch e\n    put item 1 of e into gOut\n  end try\nend t\n";
    one_->setScriptRef(Utf8(body));
    one_->parseScript(true, true);
    EXPECT_EQ(one_->message(QdNAME("t"), nullptr), kQdExecStatusNormal) << statement;
    gExecErrors->clear();
    EXPECT_EQ(Global("gOut"), expected) << statement;
  }
}

// "owner" needs "of" or "the" before it; what follows it must be a chunk.
TEST_F(SpecialObjectsTest, OwnerWithoutOfOrTheIsAParseError) {
  const std::pair<const char *, const char *> cases[] = {
      {"owner me", "297"}, {"owner of +", "290"}, {"owner of me", ""}};
  for (const auto &[script, code] : cases) {
    QdScriptPoint point(nullptr, nullptr, Utf8(script));
    QdChunk chunk(false);
    QdParseStatus status = chunk.parse(point, false);
    std::string errors = ListText(gParseErrors);
    gParseErrors->clear();
    if (*code == 0) {
      EXPECT_EQ(status, kQdParseStatusNormal) << script << errors;
      EXPECT_EQ(chunk.sourceKind, kQdChunkSourceOwner);
    } else {
      EXPECT_EQ(status, kQdParseStatusError) << script;
      EXPECT_NE(errors.find(code), std::string::npos) << script << errors;
    }
  }
}

}  // namespace
