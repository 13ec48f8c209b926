// The menu text parser, as one table of lines with what each gives, and the key-name table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "tests/engine/object/test_objects.h"

namespace {

// Hands menu text to the parser together with a builder that keeps a copy of each item it receives
// and the flag that closes the parse. The tests then read those copies field by field. The
// key-name checks need no builder: they call the two lookup functions directly, once from name to
// code and once from code to name.
class Collect : public QdMenuBuilder {
 public:
  void addItem(const QdMenuItem &item) override { items.push_back(item); }
  void end(bool tagged) override { anyTag = tagged; }
  std::vector<QdMenuItem> items;
  bool anyTag = false;
};

class MenuStringTest : public ObjectTest {
 protected:
  static QdAutoRef<QdStringRef> Utf8(const char *text) {
    QdStringRef string = nullptr;
    EXPECT_TRUE(QdStringCreateWithCString(text, &string));
    return QdAutoRef<QdStringRef>(string);
  }
};

TEST_F(MenuStringTest, EachLineGivesItsItem) {
  struct Case {
    const char *line;
    // Modes 7 and 9 differ on leading tabs: 7 turns two tabs into depth 2, 9 leaves them in the
    // label at depth 0. Mode 8 still finds the mnemonic of "&Open/O" and drops "/O" from the
    // label, but reports no accelerator.
    uint8_t mode;
    uint32_t depth;
    const char *label;
    uint8_t flags;
    uint32_t mnemonic;
    uint32_t key;
    uint8_t modifiers;
    // Without a tag of its own an item repeats its label here. A bar splits off a tag after an
    // accelerator, as in "Print/shift cmd P|ptag", while "a|b" keeps it as text.
    const char *tag;
  } cases[] = {
      {"\t\tSave", 7, 2, "Save", 0, 0, 0, 0, "Save"},
      {"\t\tSave", 9, 0, "\t\tSave", 0, 0, 0, 0, "\t\tSave"},
      {"(Gone", 7, 0, "Gone", 1, 0, 0, 0, "Gone"},
      {"((Kept", 7, 0, "(Kept", 0, 0, 0, 0, "(Kept"},
      {"!cChecked", 7, 0, "Checked", 4, 0, 0, 0, "Checked"},
      {"!rRadio", 7, 0, "Radio", 6, 0, 0, 0, "Radio"},
      {"!uOff", 7, 0, "Off", 2, 0, 0, 0, "Off"},
      {"!!Bang", 7, 0, "!Bang", 0, 0, 0, 0, "!Bang"},
      {"!c", 7, 0, "!c", 0, 0, 0, 0, "!c"},
      {"&Open/O", 7, 0, "Open", 0, 1, 'O', 0x2, "Open"},
      {"&Open/O", 8, 0, "Open", 0, 1, 0, 0, "Open"},
      {"Print/shift cmd P|ptag", 7, 0, "Print", 0, 0, 'P', 0x3, "ptag"},
      {"Help/f1", 7, 0, "Help", 0, 0, 0xFFBE, 0, "Help"},
      {"Odd/nosuchkey", 7, 0, "Odd", 0, 0, 0, 0, "Odd"},
      {"A\\&B", 7, 0, "A&B", 0, 0, 0, 0, "A&B"},
      {"A&&B", 7, 0, "A&B", 0, 0, 0, 0, "A&B"},
      {"a|b", 7, 0, "a|b", 0, 0, 0, 0, "a|b"},
  };
  for (const Case &c : cases) {
    Collect collect;
    QdMenuStringParse(Utf8(c.line), &collect, c.mode);
    // Must be fatal, since the next line indexes the first item.
    ASSERT_EQ(collect.items.size(), 1u) << c.line;
    const QdMenuItem &item = collect.items[0];
    EXPECT_EQ(item.depth, c.depth) << c.line;
    EXPECT_EQ(Text(item.label), c.label) << c.line;
    EXPECT_EQ(item.flags, c.flags) << c.line;
    EXPECT_EQ(item.mnemonic, c.mnemonic) << c.line;
    EXPECT_EQ(item.acceleratorKey, c.key) << c.line;
    EXPECT_EQ(item.acceleratorModifiers, c.modifiers) << c.line;
    EXPECT_EQ(Text(item.tag), c.tag) << c.line;
    // True even for lines that name no tag.
    EXPECT_TRUE(collect.anyTag) << c.line;
  }
}

TEST_F(MenuStringTest, LinesAreSplitAtLineFeedsAndKeyNamesGoBothWays) {
  Collect collect;
  QdMenuStringParse(Utf8("One\n\tTwo\nThree"), &collect, 7);
  ASSERT_EQ(collect.items.size(), 3u);
  EXPECT_EQ(collect.items[1].depth, 1u);
  EXPECT_EQ(QdKeyNameToCode(Utf8("F1")), 0xFFBEu);
  // Two names can share one code; the reverse lookup gives back a single name.
  EXPECT_EQ(QdKeyNameToCode(Utf8("l1")), QdKeyNameToCode(Utf8("f11")));
  EXPECT_EQ(QdKeyNameToCode(Utf8("kp_home")), 0xFF96u);
  EXPECT_EQ(QdKeyNameToCode(Utf8("nothing")), 0u);
  EXPECT_STREQ(QdKeyCodeToName(0xFFC8), "f11");
  EXPECT_STREQ(QdKeyCodeToName(0xFFDE), "r13");
  EXPECT_STREQ(QdKeyCodeToName(0x20), "space");
  // A code without a name gives null, whereas an unknown name gives 0.
  EXPECT_EQ(QdKeyCodeToName(0x41), nullptr);
}

}  // namespace
