// Name, id and long-name forms of objects, formatted up the owner chain.
#include "tests/engine/object/test_objects.h"

namespace {

// Supplies a main stack named "S" that owns an unnamed card with id 1002. Tests hang their
// controls below the card to get a complete owner chain.
class ObjectNamingTest : public ObjectTest {
 protected:
  // The "(failed)" marker keeps a refused property apart from a form that succeeds with empty
  // text, which unnamed stacks produce.
  std::string Form(QdObject &object, uint32_t propertyId) {
    QdAutoRef<QdStringRef> text;
    if (!object.formatName(propertyId, &text)) return "(failed)";
    return Text(text);
  }

  void SetUp() override {
    ObjectTest::SetUp();
    main.mainStack = true;
    card.id = 1002;
  }

  // The stack is declared before the card because the card takes it as its owner when it is
  // constructed.
  TestStack main{nullptr, "S"};
  TestCard card{&main};
};

// Without a name, the name forms fall back to the id, and even the short name carries the object's
// type word. The short id is the bare number, while the abbreviated id adds the word. The long
// forms append each owner in turn. Property 216 has no form, so formatName returns false for it.
TEST_F(ObjectNamingTest, UnnamedButtonOnUnnamedCard) {
  TestButton button(&card);
  button.id = 5;
  struct {
    uint32_t property;
    const char *form;
  } cases[] = {
      {kQdPropertyName, "button id 5"},
      {kQdPropertyAbbrevName, "button id 5"},
      {kQdPropertyShortName, "button id 5"},
      {kQdPropertyLongName, "button id 5 of card id 1002 of stack \"S\""},
      {kQdPropertyLongNameForDescription, "button id 5 of card id 1002 of stack \"S\""},
      {kQdPropertyId, "5"},
      {kQdPropertyShortId, "5"},
      {kQdPropertyAbbrevId, "button id 5"},
      {kQdPropertyLongId, "button id 5 of card id 1002 of stack \"S\""},
      {216, "(failed)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Form(button, c.property), c.form) << c.property;
  // One read from a stack file without a name holds none, and is named the same way.
  button.setNameRef(nullptr);
  for (const auto &c : cases) EXPECT_EQ(Form(button, c.property), c.form) << c.property;
}

// The short name is the bare text without type word or quotes. The long id uses ids for the button
// and the card although both have names, but the stack at the end of the chain is still given by
// name.
TEST_F(ObjectNamingTest, NamedButtonOnNamedCard) {
  card.setNameFromCString("Home");
  TestButton button(&card, "OK");
  button.id = 5;
  EXPECT_EQ(Form(button, kQdPropertyName), "button \"OK\"");
  EXPECT_EQ(Form(button, kQdPropertyShortName), "OK");
  EXPECT_EQ(Form(button, kQdPropertyLongName), "button \"OK\" of card \"Home\" of stack \"S\"");
  EXPECT_EQ(Form(button, kQdPropertyLongId), "button id 5 of card id 1002 of stack \"S\"");
}

// With hcAddressing on, a control's word gains its layer: the field is owned by a group and
// becomes a bkgnd field, the button is owned directly by the card and becomes a card button.
TEST_F(ObjectNamingTest, HcAddressingNamesLayer) {
  main.hcAddressing = true;
  TestGroup group(&card, "G");
  TestField field(&group, "F");
  TestButton button(&card, "B");
  EXPECT_EQ(Form(field, kQdPropertyName), "bkgnd field \"F\"");
  EXPECT_EQ(Form(button, kQdPropertyName), "card button \"B\"");
  // Groups keep their own word.
  EXPECT_EQ(Form(group, kQdPropertyName), "group \"G\"");
}

// A group whose owner is a stack and not a card is called bkgnd, and its long forms go straight to
// the stack without naming a card.
TEST_F(ObjectNamingTest, BackgroundIsGroupOfStack) {
  TestGroup background(&main, "Bg");
  background.id = 9;
  EXPECT_EQ(Form(background, kQdPropertyLongName), "bkgnd \"Bg\" of stack \"S\"");
  EXPECT_EQ(Form(background, kQdPropertyLongId), "bkgnd id 9 of stack \"S\"");
}

TEST_F(ObjectNamingTest, StackForms) {
  // Once the stack has a file name, its long name and long id both use the path. The form for
  // descriptions and the plain name keep "S".
  ASSERT_TRUE(QdStringCreateWithCString("/home/u/Main.qd", &main.fileName));
  EXPECT_EQ(Form(main, kQdPropertyLongName), "stack \"/home/u/Main.qd\"");
  EXPECT_EQ(Form(main, kQdPropertyLongId), "stack \"/home/u/Main.qd\"");
  EXPECT_EQ(Form(main, kQdPropertyLongNameForDescription), "stack \"S\"");
  EXPECT_EQ(Form(main, kQdPropertyName), "stack \"S\"");

  // A main stack with neither file name nor name has nothing to be addressed by: the call succeeds
  // with empty text.
  TestStack unnamedMain;
  unnamedMain.mainStack = true;
  EXPECT_EQ(Form(unnamedMain, kQdPropertyLongName), "");

  // A substack's long name gives its own name and then its main stack. Without a name of its own
  // it comes out empty, even though the main stack is named.
  TestStack other(nullptr, "Main");
  other.mainStack = true;
  TestStack sub(&other, "Sub");
  EXPECT_EQ(Form(sub, kQdPropertyLongName), "stack \"Sub\" of stack \"Main\"");
  TestStack unnamedSub(&other);
  EXPECT_EQ(Form(unnamedSub, kQdPropertyLongName), "");
}

// Names of text with no native form, and long forms longer than the usual room, come out whole
// and in order.
TEST_F(ObjectNamingTest, LongFormsOfAnyTextAndLength) {
  // With its slash the folder is 301 characters long, so the path alone makes the long form far
  // longer than the ones above.
  const std::string folder = "/" + std::string(300, 'd');
  struct {
    const char *cardName;
    std::string fileName;
    std::string longName;
  } cases[] = {
      {"Home", "", "button \"B\" of card \"Home\" of stack \"S\""},
      {"\u65e5\u672c", "", "button \"B\" of card \"\u65e5\u672c\" of stack \"S\""},
      {"Home", folder + "/Main.qd",
       "button \"B\" of card \"Home\" of stack \"" + folder + "/Main.qd\""},
      {"\u00e9t\u00e9", folder + "/\u2603.qd",
       "button \"B\" of card \"\u00e9t\u00e9\" of stack \"" + folder + "/\u2603.qd\""},
  };
  for (const auto &c : cases) {
    QdAutoRef<QdStringRef> cardName;
    QdAutoRef<QdNameRef> name;
    // The card name goes through UTF-8 bytes because two of the cases hold characters outside
    // ASCII.
    ASSERT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(c.cardName),
                                        uint32_t(strlen(c.cardName)), kQdStringEncodingUTF8,
                                        false, &cardName));
    ASSERT_TRUE(QdNameCreate(cardName, &name));
    card.setNameRef(name);
    // The cases share one stack, so the previous path is dropped first. A case with an empty file
    // name then falls back to "S".
    main.fileName.reset();
    if (!c.fileName.empty()) {
      ASSERT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(c.fileName.data()),
                                          uint32_t(c.fileName.size()), kQdStringEncodingUTF8,
                                          false, &main.fileName));
    }
    TestButton button(&card, "B");
    button.id = 5;
    EXPECT_EQ(Form(button, kQdPropertyLongName), c.longName) << c.cardName;
    // The long id leaves the card name out but still ends in the path when there is one, so it
    // meets the same long and non-ASCII text.
    EXPECT_EQ(Form(button, kQdPropertyLongId),
              "button id 5 of card id 1002 of stack \"" +
                  (c.fileName.empty() ? std::string("S") : c.fileName) + "\"")
        << c.cardName;
  }
}

// An object without an owner is taken for a template, and its long forms become "the template"
// plus its type, whether or not it has a name. The plain name form is unaffected.
TEST_F(ObjectNamingTest, TemplateObjects) {
  TestButton button;
  EXPECT_EQ(Form(button, kQdPropertyLongName), "the templateButton");
  TestField field(nullptr, "F");
  EXPECT_EQ(Form(field, kQdPropertyLongId), "the templateField");
  EXPECT_EQ(Form(field, kQdPropertyName), "field \"F\"");
}

// The button was built with a card as owner, but that reference reads null once the card removes
// its references. The long name then takes the template form.
TEST_F(ObjectNamingTest, OwnerGoneMeansTemplate) {
  TestButton button(&card, "B");
  card.removeReferences();
  EXPECT_EQ(Form(button, kQdPropertyLongName), "the templateButton");
}

}  // namespace
