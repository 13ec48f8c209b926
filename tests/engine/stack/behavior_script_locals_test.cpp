// Script locals of a behaviour script: every object using the behaviour keeps its own copies,
// made from the script's declarations on first use, followed through recompiles of the
// behaviour and freed with the object or when the behaviour goes away.
#include "engine/stack/parent_script.h"
#include "engine/stack/record_class.h"
#include "engine/stack/stack_object.h"
#include "tests/engine/object/test_objects.h"
#include "tests/engine/script/script_run_fixture.h"

namespace {

class BehaviorScriptLocals : public ScriptRunFixture {
 protected:
  void SetUp() override {
    ScriptRunFixture::SetUp();
    saved_ = gStackServices;
    QdStackLibraryInitialize();
    gPreserveVariables = false;
  }
  void TearDown() override {
    gPreserveVariables = false;
    delete a_;
    delete b_;
    top_.reset();
    behavior_.reset();
    gStackServices = saved_;
    ScriptRunFixture::TearDown();
  }

  // Makes `object` use the button with that id on stack "Lib" and binds the record to it.
  static void Use(QdObject &object, QdObject &behavior) {
    ASSERT_TRUE(object.setParentScriptRef(behavior.id, QdNAME("Lib")));
    object.getParentScript()->bind(&behavior);
  }
  static void SetScript(QdObject &object, const char *text) {
    object.setScriptRef(Utf8(text));
    ASSERT_TRUE(object.parseScript(true, true)) << ListText(gParseErrors);
  }
  static std::string Send(QdObject &object, const char *message) {
    EXPECT_EQ(object.message(QdNAME(message), nullptr), kQdExecStatusNormal)
        << ListText(gExecErrors);
    return Global("gOut");
  }
  TestButton *NewUser(const char *name, uint32_t id) {
    TestButton *user = new TestButton(&card_, name);
    user->id = id;
    Use(*user, *behavior_);
    return user;
  }
  void MakeBehavior(const char *script) {
    behavior_ = std::make_unique<TestButton>(&card_, "Counter");
    behavior_->id = 1001;
    SetScript(*behavior_, script);
    a_ = NewUser("A", 1002);
    b_ = NewUser("B", 1003);
  }

  QdStackServices *saved_ = nullptr;
  // A real stack: binding a behaviour marks the stack that holds it.
  struct LibStack : QdStack {
    LibStack() { setNameFromCString("Lib"); }
  } stack_;
  TestCard card_{&stack_, "One"};
  std::unique_ptr<TestButton> behavior_, top_;
  TestButton *a_ = nullptr;
  TestButton *b_ = nullptr;
};

const char *const kCounter = R"(global gOut
local sCount = 10, sName
on bump
  add 1 to sCount
  addTwo
  put sCount & sName into gOut
end bump
on label
  put "x" & sCount into sName
  put sName into gOut
end label
private command addTwo
  add 2 to sCount
end addTwo
)";

TEST_F(BehaviorScriptLocals, EachUserCountsInItsOwnCopy) {
  MakeBehavior(kCounter);
  EXPECT_EQ(Send(*a_, "bump"), "13");
  EXPECT_EQ(Send(*a_, "bump"), "16");
  // B starts from the declared value: A's counting, and the private call it made through the
  // behaviour, touched only A's copy.
  EXPECT_EQ(Send(*b_, "bump"), "13");
  EXPECT_EQ(Send(*a_, "bump"), "19");
  // The behaviour's own messages use the script's shared locals.
  EXPECT_EQ(Send(*behavior_, "bump"), "13");
  EXPECT_EQ(Send(*b_, "bump"), "16");
}

TEST_F(BehaviorScriptLocals, AChainedBehaviourKeepsCopiesPerUserToo) {
  MakeBehavior("on other\nend other\n");
  top_ = std::make_unique<TestButton>(&card_, "Top");
  top_->id = 1004;
  SetScript(*top_, "global gOut\nlocal sDepth\non deep\n  add 1 to sDepth\n"
                   "  put sDepth into gOut\nend deep\n");
  Use(*behavior_, *top_);
  ASSERT_TRUE(a_->getParentScript()->rebuildChains());
  ASSERT_NE(a_->parentScript->getChained(), nullptr);
  EXPECT_EQ(Send(*a_, "deep"), "1");
  EXPECT_EQ(Send(*a_, "deep"), "2");
  EXPECT_EQ(Send(*b_, "deep"), "1");
  // Every message resolves the behaviour again: that keeps the chain and its copies.
  ASSERT_TRUE(a_->getParentScript()->rebuildChains());
  EXPECT_EQ(Send(*a_, "deep"), "3");
}

TEST_F(BehaviorScriptLocals, DeletingAUserFreesItsCopies) {
  MakeBehavior(kCounter);
  EXPECT_EQ(Send(*a_, "label"), "x10");
  EXPECT_EQ(Send(*b_, "bump"), "13");
  EXPECT_EQ(Send(*b_, "label"), "x13");
  QdParentScript *record = a_->getParentScript();
  QdAutoRef<QdValueRef> held =
      QdAutoRef<QdValueRef>::Retained(a_->parentScript->getScriptLocal(1)->getValueRef());
  uint32_t references = QdValueGetRetainCount(held);
  EXPECT_EQ(record->countUses(), 2u);
  delete a_;
  a_ = nullptr;
  EXPECT_EQ(QdValueGetRetainCount(held), references - 1) << "A's copy released its value";
  EXPECT_EQ(record->countUses(), 1u);
  EXPECT_EQ(Send(*b_, "bump"), "16x13");

  // The behaviour going away frees the copies of the users left; a new behaviour bound to the
  // record starts them again from its own script.
  ASSERT_TRUE(b_->parentScript->hasLocals());
  behavior_.reset();
  EXPECT_FALSE(b_->parentScript->hasLocals());
}

TEST_F(BehaviorScriptLocals, CopiesFollowARecompileOfTheBehaviour) {
  MakeBehavior(kCounter);
  Send(*a_, "bump");
  Send(*a_, "label");
  Send(*b_, "bump");
  // Without preserveVariables every copy is dropped and made again from the new script.
  SetScript(*behavior_, kCounter);
  EXPECT_EQ(Send(*a_, "bump"), "13");
  EXPECT_EQ(Send(*b_, "bump"), "13");

  // With it, copies keep their values under their new numbers; a local new to the script
  // starts from its declaration, and one the script no longer declares is gone.
  Send(*a_, "label");
  gPreserveVariables = true;
  SetScript(*behavior_, R"(global gOut
local sNew = "n", sName, sCount
on bump
  put sNew & "," & sCount & "," & sName into gOut
end bump
)");
  EXPECT_EQ(Send(*a_, "bump"), "n,13,x13");
  EXPECT_EQ(Send(*b_, "bump"), "n,13,") << "B had no name yet";
  SetScript(*behavior_, "global gOut\nlocal sName\non bump\n  put sName into gOut\nend bump\n");
  EXPECT_EQ(Send(*a_, "bump"), "x13");
  EXPECT_EQ(a_->parentScript->getScriptLocal(1), nullptr);
  // A script that does not compile drops every copy.
  behavior_->setScriptRef(Utf8("on bump\n  put 1 into\nend bump\n"));
  EXPECT_FALSE(behavior_->parseScript(false, true));
  gParseErrors->clear();
  EXPECT_FALSE(a_->parentScript->hasLocals());
}

}  // namespace
