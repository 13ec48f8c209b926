// The widget control: the tag-28 record with the widget's state (and the placeholder of an
// unknown kind keeping it through save, load and copy), a state read from outside bytes that
// nests too deep, deleting and undoing, property routing with its conversion errors, the tree
// told of a changed disabled flag, and "create widget" in a script.
#include "tests/engine/controls/widget_fixture.h"
#include "tests/engine/stack/stack_io_support.h"

namespace {

class WidgetControlTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    Kind("test.ctl", {"OnCreate", "OnDestroy", "OnOpen"});
  }

  static QdAutoRef<QdValueRef> StateArray() {
    QdAutoRef<QdArrayRef> array;
    EXPECT_TRUE(QdArrayCreateMutable(&array));
    EXPECT_TRUE(QdArrayStoreValue(array, true, QdNAME("size"), kQdOne));
    QdAutoRef<QdStringRef> text;
    EXPECT_TRUE(QdStringCreateWithCString("caf\xC3\xA9", &text));
    EXPECT_TRUE(QdArrayStoreValue(array, true, QdNAME("label"), text));
    return QdAutoRef<QdValueRef>::Retained(array.get());
  }
  static std::string StateOf(QdValueRef widget) {
    QdAutoRef<QdValueRef> state;
    EXPECT_TRUE(QdWidgetGetProperty(widget, QdNAME("State"), &state)) << QdTestCaughtMessage();
    return QdTestDescription(state);
  }
};

TEST_F(WidgetControlTest, TheRecordKeepsKindAndStateFromVersion8000) {
  QdAutoRef<QdValueRef> array = StateArray();
  QdWidget *control = Make("test.ctl", {10, 20, 100, 50}, array.get());
  EXPECT_EQ(StateOf(control->getRootWidget()), QdTestDescription(array));
  const Bytes saved = WrittenRecord(control, kQdStackFileVersion8000);
  TakeLog();
  QdWidget *back = ReadRecord<QdWidget>(saved, kQdStackFileVersion8000);
  ASSERT_NE(back, nullptr);
  made_.push_back(back);
  EXPECT_EQ(TakeLog(), "test.ctl:OnCreate");
  ASSERT_NE(back->getRootWidget(), nullptr);
  EXPECT_EQ(StateOf(back->getRootWidget()), QdTestDescription(array));
  EXPECT_EQ(back->rect.x, 10);
  EXPECT_EQ(WrittenRecord(back, kQdStackFileVersion8000), saved);
  EXPECT_EQ(control->getMinimumFileVersion(), 8000u);
  // Older versions cannot hold a widget: nothing but the end of the records is written.
  EXPECT_EQ(WrittenRecord(control, kQdStackFileVersion7000), Bytes{kQdObjectTagEnd});
}

TEST_F(WidgetControlTest, AnUnknownKindKeepsItsStateThroughSaveLoadAndCopy) {
  QdAutoRef<QdValueRef> array = StateArray();
  auto *control = new QdWidget;
  control->parent = one_;
  control->bind(QdNAME("not.loaded.kind"), array.get());
  made_.push_back(control);
  EXPECT_EQ(control->getRootWidget(), nullptr);
  EXPECT_EQ(control->findControlAtPoint(1, 1), nullptr);
  const Bytes saved = WrittenRecord(control, kQdStackFileVersion8000);
  QdWidget *back = ReadRecord<QdWidget>(saved, kQdStackFileVersion8000);
  ASSERT_NE(back, nullptr);
  made_.push_back(back);
  EXPECT_EQ(QdTestText(QdNameGetString(back->getKind())), "not.loaded.kind");
  ASSERT_NE(back->getStoredState(), nullptr);
  EXPECT_EQ(QdTestDescription(back->getStoredState()), QdTestDescription(array));
  auto *copy = static_cast<QdWidget *>(back->clone(false, 0, false));
  made_.push_back(copy);
  ASSERT_NE(copy->getStoredState(), nullptr);
  EXPECT_EQ(QdTestDescription(copy->getStoredState()), QdTestDescription(array));
  EXPECT_EQ(WrittenRecord(copy, kQdStackFileVersion8000), saved);
}

TEST_F(WidgetControlTest, AStateNestedTooDeepFailsTheRecord) {
  auto *control = new QdWidget;
  control->bind(QdNAME("not.loaded.kind"), kQdTrue);
  made_.push_back(control);
  const Bytes with_true = WrittenRecord(control, kQdStackFileVersion8000);
  control->bind(QdNAME("not.loaded.kind"), kQdFalse);
  const Bytes with_false = WrittenRecord(control, kQdStackFileVersion8000);
  ASSERT_EQ(with_true.size(), with_false.size());
  size_t at = 0;
  while (at < with_true.size() && with_true[at] == with_false[at]) ++at;
  ASSERT_LT(at, with_true.size());
  // A proper list holding a proper list ... thousands deep, where the boolean stood.
  Bytes deep(with_true.begin(), with_true.begin() + long(at));
  for (int i = 0; i < 5000; ++i) deep.insert(deep.end(), {16, 1});
  deep.push_back(0);
  deep.insert(deep.end(), with_true.begin() + long(at) + 1, with_true.end());
  EXPECT_EQ(ReadRecord<QdWidget>(deep, kQdStackFileVersion8000), nullptr);
  // A list that claims more elements than there are bytes left.
  Bytes claims(with_true.begin(), with_true.begin() + long(at));
  claims.insert(claims.end(), {16, 0xFF, 0xFF, 0xFF, 0x7F});
  EXPECT_EQ(ReadRecord<QdWidget>(claims, kQdStackFileVersion8000), nullptr);
}

TEST_F(WidgetControlTest, DeletingAndUndoingRebuildsFromTheSavedState) {
  const std::string id = Run("create widget as \"test.ctl\"\nput the id of last widget into gOut");
  auto *control = static_cast<QdWidget *>(
      stack_->findObjectById(kQdChunkTypeWidget, uint32_t(atoi(id.c_str())), true));
  ASSERT_NE(control, nullptr) << id;
  ASSERT_NE(control->getRootWidget(), nullptr);
  QdAutoRef<QdNumberRef> seven;
  ASSERT_TRUE(QdNumberCreateWithInteger(7, &seven));
  ASSERT_TRUE(QdWidgetSetProperty(control->getRootWidget(), QdNAME("State"), seven));
  TakeLog();
  EXPECT_EQ(Run("delete last widget"), "");
  EXPECT_EQ(TakeLog(), "test.ctl:OnDestroy");
  EXPECT_EQ(control->getRootWidget(), nullptr);
  EXPECT_EQ(Run("undo"), "");
  EXPECT_EQ(TakeLog().rfind("test.ctl:OnCreate", 0), 0u);
  ASSERT_NE(control->getRootWidget(), nullptr);
  EXPECT_EQ(StateOf(control->getRootWidget()), "7");
  EXPECT_EQ(control->getStoredState(), nullptr);
}

TEST_F(WidgetControlTest, PropertiesGoToTheModuleWithConversionErrors) {
  EXPECT_EQ(Run("create widget \"w\" as \"test.ctl\""), "");
  EXPECT_EQ(Run("set the Label of widget \"w\" to \"hi\"\nput the Label of widget \"w\" into gOut"),
            "hi");
  EXPECT_EQ(Run("set the Flag of widget \"w\" to true\nput the Flag of widget \"w\" into gOut"),
            "true");
  const std::string failed = Run("set the Flag of widget \"w\" to \"abc\"");
  EXPECT_NE(failed.find("452"), std::string::npos) << failed;
  // What the module does not export is an ordinary custom property.
  EXPECT_EQ(Run("set the uNote of widget \"w\" to 5\nput the uNote of widget \"w\" into gOut"),
            "5");
  EXPECT_EQ(Run("put the kind of widget \"w\" into gOut"), "test.ctl");
  EXPECT_NE(Run("set the kind of widget \"w\" to \"other\""), "");
  EXPECT_EQ(Run("put the kind of widget \"w\" into gOut"), "test.ctl");
}

TEST_F(WidgetControlTest, KeywordPropertiesNoModuleServesAreOrdinaryCustomProperties) {
  // A keyword property that is no engine property of the control: on a live widget whose module
  // does not export it, and on a placeholder whose module is not loaded; addressed alone and
  // through its card, which names a card part.
  EXPECT_EQ(Run("create widget \"w\" as \"test.ctl\"\ncreate widget \"p\" as \"no.module\""), "");
  for (const std::string control :
       {"widget \"w\"", "widget \"w\" of card 1", "widget \"p\"", "widget \"p\" of card 1"}) {
    EXPECT_EQ(Run("set the textAlign of " + control + " to \"right\"\nput the textAlign of " +
                  control + " into gOut"),
              "right")
        << control;
  }
  EXPECT_EQ(Run("put the customKeys of widget \"p\" into gOut"), "textalign");
  // What the placeholder's module would export reads as a custom property no one has set.
  EXPECT_EQ(Run("put \"[\" & the Label of widget \"p\" of card 1 & \"]\" into gOut"), "[]");
}

// Disabling or enabling the control, itself or through its group, changes the widget's look:
// the tree hears it once per change, and not when the flag stays as it was.
TEST_F(WidgetControlTest, TheTreeHearsADisabledFlagThatChanged) {
  Kind("test.look", {"OnParentPropertyChanged"});
  EXPECT_EQ(Run("create widget \"w\" as \"test.look\""), "");
  TakeLog();
  const std::string heard = "test.look:OnParentPropertyChanged";
  const struct {
    const char *script;
    std::string log;
  } cases[] = {
      {"set the disabled of widget \"w\" to true", heard},
      {"set the disabled of widget \"w\" to true", ""},
      {"set the enabled of widget \"w\" to true", heard},
      {"set the enabled of widget \"w\" to true", ""},
      {"group widget \"w\"\nset the name of the last group to \"box\"", ""},
      {"set the disabled of group \"box\" to true", heard},
      {"set the enabled of group \"box\" to false", ""},
      {"set the enabled of group \"box\" to true", heard},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Run(c.script), "") << c.script;
    EXPECT_EQ(TakeLog(), c.log) << c.script;
  }
}

TEST_F(WidgetControlTest, CreatingAWidgetOfAnUnknownKindLeavesThePlaceholder) {
  EXPECT_EQ(Run("create widget \"p\" as \"no.module\"\nput the kind of widget \"p\" into gOut"),
            "no.module");
}

}  // namespace
