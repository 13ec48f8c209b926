// The button's stack-file record: round trips at each string rule compared byte for byte, the
// fields a default leaves out, the stored menu modes and family, the per-card hilites, and a
// byte after them that belongs to the owner.
#include <gtest/gtest.h>

#include "engine/controls/controls.h"
#include "tests/engine/stack/stack_io_support.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

// Saves buttons into byte buffers, loads them back and compares fields, sizes and whole records.
// Save follows the record with an end tag, standing for the byte the button's owner would read
// next, and Load can hand that byte back to show where loading stopped. Fill sets a broad range of
// fields to distinct values so that one lost or swapped shows up. The stack and controls libraries
// are both initialized before a record is handled. A button returned by Load belongs to the test,
// which deletes it.
class ButtonRecordTest : public CardScriptTest {
 protected:
  void SetUp() override {
    CardScriptTest::SetUp();
    QdStackLibraryInitialize();
    QdControlsLibraryInitialize();
  }

  static Bytes Save(QdButton &button, uint32_t version, uint32_t part = 0) {
    return Written([&](QdFileHandle *h) {
      QdIoStatus status = QdRecordSave(&button, h, part, false, version);
      // The end tag is written only after a good save; otherwise the record's own status goes back
      // to Written.
      return status == kQdIoStatusNormal ? QdIoWriteUInt8(kQdObjectTagEnd, h) : status;
    });
  }

  // Reads the record back; the byte after it is left for the caller to read.
  static QdButton *Load(const Bytes &bytes, uint32_t version, uint8_t *r_next = nullptr,
                        bool mapped = false) {
    Reader in(bytes);
    uint8_t tag = 0;
    // The tag is consumed here because QdRecordLoadChild is given its value and reads on from the
    // byte after it.
    EXPECT_EQ(QdIoReadUInt8(&tag, in.get()), kQdIoStatusNormal);
    QdStackFileReader reader(version, mapped);
    QdObject *child = nullptr;
    // An ASSERT cannot be used in a function that returns a value, so a failed load is only noted
    // here and callers check the pointer for null.
    EXPECT_EQ(QdRecordLoadChild(tag, nullptr, in.get(), reader, &child), kQdIoStatusNormal)
        << version;
    if (r_next != nullptr) {
      EXPECT_EQ(QdIoReadUInt8(r_next, in.get()), kQdIoStatusNormal);
    }
    // The cast holds because the records loaded here were all saved from a QdButton.
    return static_cast<QdButton *>(child);
  }

  static void Fill(QdButton &button) {
    button.setNameFromCString("Go");
    button.rect = {10, 20, 80, 24};
    button.setLabel(Utf8("Go on"));
    button.text = Utf8("One\nTwo");
    button.setIconId(kQdButtonIconNormal, 1001);
    button.setIconId(kQdButtonIconHilited, 1002);
    button.setIconId(kQdButtonIconHover, 1003);
    button.iconGravity = 9;
    button.bottomMargin = 5;
    button.menuMode = kQdButtonMenuTabbed;
    button.menuHistory = 2;
    button.acceleratorKey = 'g';
    button.acceleratorModifiers = 2;
    button.mnemonic = 1;
    // With a shared hilite the cards would not keep separate values, so it is turned off before
    // cards 3 and 4 get different ones.
    button.setFlag(false, kQdButtonFlagSharedHilite);
    button.setCardHilite(3, true);
    button.setCardHilite(4, false);
  }
};

TEST_F(ButtonRecordTest, RoundTripsByteForByteAtEachVersion) {
  // The oldest of the three, 2400, lies below 2700 and so covers a record without the extended
  // block.
  for (uint32_t version : {uint32_t(kQdStackFileVersion8000), uint32_t(kQdStackFileVersion7000),
                           uint32_t(kQdStackFileVersion2400)}) {
    QdButton button;
    Fill(button);
    const Bytes first = Save(button, version);
    QdButton *back = Load(first, version);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Text(back->label), "Go on") << version;
    EXPECT_EQ(Text(back->text), "One\nTwo");
    EXPECT_EQ(back->getIconId(kQdButtonIconNormal), 1001u);
    EXPECT_EQ(back->getIconId(kQdButtonIconHilited), 1002u);
    // Before 2700 there is no extended block for the hover icon and the gravity.
    const bool extended = version >= kQdStackFileVersion2700;
    EXPECT_EQ(back->getIconId(kQdButtonIconHover), extended ? 1003u : 0u);
    EXPECT_EQ(back->iconGravity, extended ? 9 : 0);
    EXPECT_EQ(back->bottomMargin, 5);
    EXPECT_EQ(back->menuHistory, 2);
    EXPECT_EQ(back->acceleratorKey, 'g');
    EXPECT_TRUE(back->getCardHilite(3));
    EXPECT_FALSE(back->getCardHilite(4));
    // Comparing whole records also covers the fields not checked one by one. At 2400 the hover
    // icon and gravity are absent from both sides, so the bytes still agree.
    EXPECT_EQ(Save(*back, version), Save(button, version)) << version;
    delete back;
  }
}

TEST_F(ButtonRecordTest, DefaultsAreLeftOutAndModesAndFamilyAreStoredShort) {
  QdButton plain;
  QdButton margins;
  margins.bottomMargin = 5;
  // A button at its defaults writes no margins; moving one margin off its default adds eight
  // bytes.
  EXPECT_EQ(Save(margins, kQdStackFileVersion8000).size(),
            Save(plain, kQdStackFileVersion8000).size() + 8);

  struct Case {
    uint8_t mode, stored;
  } cases[] = {{kQdButtonMenuPulldown, 6}, {kQdButtonMenuComboBox, 10}, {kQdButtonMenuTabbed, 1}};
  for (const Case &c : cases) {
    QdButton button;
    button.menuMode = c.mode;
    button.family = 17;
    const Bytes bytes = Save(button, kQdStackFileVersion8000);
    QdButton *back = Load(bytes, kQdStackFileVersion8000);
    EXPECT_EQ(back->menuMode, c.mode);
    // Family 17 is 16 + 1, and only the 1 survives the trip through the record.
    EXPECT_EQ(back->family, 1);
    EXPECT_EQ(back->menuHistory, 1);
    delete back;
  }
}

TEST_F(ButtonRecordTest, AModeOfNoKnownCodeLoadsAsANewButtonsMode) {
  QdButton button;
  button.menuMode = kQdButtonMenuPulldown;
  Bytes bytes = Save(button, kQdStackFileVersion8000);
  // The stored mode is the byte after the family byte (menu mouse button 1), the last such pair.
  size_t at = 0;
  // Stopping one short of the end keeps the read of the following byte inside the buffer. The 6 is
  // the stored code of a pulldown.
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0x01 && bytes[i + 1] == 6) at = i + 1;
  // A match sets the index to 1 or more, so 0 can stand for "not found".
  ASSERT_NE(at, 0u);
  // Only the value changes, not the length, so the fields after it are still read from their right
  // places.
  bytes[at] = 200;
  QdButton *back = Load(bytes, kQdStackFileVersion8000);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->menuMode, kQdButtonMenuNone);
  delete back;
}

TEST_F(ButtonRecordTest, ACardsPartWritesOnlyItsHiliteAndAnotherByteIsLeftForTheOwner) {
  QdButton button;
  button.setFlag(false, kQdButtonFlagSharedHilite);
  button.setCardHilite(3, true);
  button.setCardHilite(4, false);
  const Bytes whole = Save(button, kQdStackFileVersion8000);
  const Bytes part = Save(button, kQdStackFileVersion8000, 3);
  // The whole button stores hilites for cards 3 and 4 and the part only the one for card 3, so a
  // single hilite takes 6 bytes.
  EXPECT_EQ(whole.size(), part.size() + 6);
  uint8_t next = 0xFF;
  QdButton *back = Load(part, kQdStackFileVersion8000, &next);
  EXPECT_EQ(next, kQdObjectTagEnd);
  // A card's part stores its hilite under id 0.
  EXPECT_TRUE(back->getCardHilite(0));
  delete back;
  button.setFlag(true, kQdButtonFlagSharedHilite);
  // A shared hilite is not written into a card's part, which leaves it one 6-byte entry shorter.
  EXPECT_EQ(Save(button, kQdStackFileVersion8000, 3).size(), part.size() - 6);
}

// A character key of a file from the other platform is that platform's character; keys of
// 256 and above are codes, not characters.
TEST_F(ButtonRecordTest, AnAcceleratorCharacterOfTheOtherPlatformIsMapped) {
  // The three keys cover a character that maps to itself, one that changes, and a code above 255.
  for (const uint16_t key : {uint16_t('g'), uint16_t(0x8A), uint16_t(0xFFBE)}) {
    QdButton button;
    Fill(button);
    button.acceleratorKey = key;
    const Bytes bytes = Save(button, kQdStackFileVersion8000);
    QdButton *back = Load(bytes, kQdStackFileVersion8000, nullptr, true);
    ASSERT_NE(back, nullptr);
    // The comparison with 256 also keeps 0xFFBE from being used as an index into the character
    // table.
    EXPECT_EQ(back->acceleratorKey, key < 256 ? kQdCharsetToNative[key] : key) << key;
    delete back;
    back = Load(bytes, kQdStackFileVersion8000);
    EXPECT_EQ(back->acceleratorKey, key) << "a native file keeps it";
    delete back;
  }
  EXPECT_EQ(kQdCharsetToNative['g'], 'g');
  // If 0x8A mapped to itself, the loop above could not tell a mapped key from an untouched one.
  EXPECT_NE(kQdCharsetToNative[0x8A], 0x8A);
}

TEST_F(ButtonRecordTest, ATruncatedRecordFails) {
  QdButton button;
  Fill(button);
  Bytes bytes = Save(button, kQdStackFileVersion8000);
  for (size_t cut : {size_t(20), bytes.size() / 2}) {
    Bytes shorter(bytes.begin(), bytes.begin() + long(cut));
    Reader in(shorter);
    uint8_t tag = 0;
    // The tag is still whole after either cut, so the failure comes from inside the record.
    ASSERT_EQ(QdIoReadUInt8(&tag, in.get()), kQdIoStatusNormal);
    QdStackFileReader reader(kQdStackFileVersion8000);
    QdObject *child = nullptr;
    EXPECT_NE(QdRecordLoadChild(tag, nullptr, in.get(), reader, &child), kQdIoStatusNormal) << cut;
  }
}

}  // namespace
