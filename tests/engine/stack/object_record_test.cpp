// The base object record: its exact bytes for a plain object at each version, the fields that
// appear only when they differ from their defaults or the version can hold them, a control's
// bitmap effects and layer mode, and damaged extended blocks.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "tests/engine/stack/stack_tree_support.h"

namespace {

// The smallest control class: what the record treats as a control.
class Button : public QdControl {
 public:
  Button() = default;
  Button(const Button &source) : QdControl(source) {}
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
};

Bytes Record(QdObject *object, uint32_t version, bool extended = false) {
  QdIoStatus status;
  Bytes bytes = Written(
      [&](QdFileHandle *h) {
        return QdObjectRecordSave(object, h, 0, extended, version, QdObjectRecordClassPart{0});
      },
      &status);
  EXPECT_EQ(status, kQdIoStatusNormal);
  return bytes;
}

QdIoStatus Load(QdObject *object, const Bytes &bytes, uint32_t version) {
  Reader in(bytes);
  QdObjectRecordClassPart part;
  QdStackFileReader reader(version);
  return QdObjectRecordLoad(object, in.get(), reader, &part);
}

TEST(ObjectRecord, APlainObjectHoldsOnlyItsFixedFields) {
  QdGroup group;
  group.id = 1234;
  group.rect = QdRectangle{1, 2, 30, 40};
  Bytes bytes = Record(&group, 7000);
  ASSERT_EQ(bytes.size(), 4u + 2 + 4 + 2 + 2 + 2 + 8 + 1);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10),
            (Bytes{0, 0, 0x04, 0xD2, 0, 0, 1, 0, 0x69, 0x00}));  // id, empty name, flags 0x1006900
  EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.begin() + 24),
            (Bytes{0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 30, 0, 40}));  // mask, count, word, rect
  QdGroup back;
  ASSERT_EQ(Load(&back, bytes, 7000), kQdIoStatusNormal);
  EXPECT_EQ(back.id, 1234u);
  EXPECT_EQ(back.rect.height, 40);
}

TEST(ObjectRecord, OpacityByVersion) {
  QdGroup group;
  size_t plain_2700 = Record(&group, 2700).size();
  group.opacity = 50;
  Bytes with = Record(&group, 2700);
  EXPECT_EQ(with.size(), plain_2700 + 1);
  EXPECT_EQ(with[with.size() - 2], 50) << "opacity, then the integrity byte";
  EXPECT_EQ(Record(&group, 2400).size(), plain_2700 - 1) << "no opacity and no integrity byte";
  QdGroup back;
  ASSERT_EQ(Load(&back, with, 2700), kQdIoStatusNormal);
  EXPECT_EQ(back.opacity, 50);
}

TEST(ObjectRecord, ColourAndPatternCountsMustCoverTheMask) {
  QdGroup group;
  group.rect = QdRectangle{1, 2, 30, 40};
  const Bytes plain = Record(&group, 7000);
  // The mask is at bytes 10-11, the colour count at 12-13 and the pattern word at 14-15.
  struct Case {
    uint8_t mask_high, mask_low, count_low, pattern_low;
  } cases[] = {
      {0x00, 0x01, 0, 0},  // a colour slot in the mask and no colour
      {0x01, 0x00, 0, 0},  // a pattern slot and no pattern
      {0x00, 0x00, 0, 1},  // a pattern and no slot for it
  };
  for (const Case &c : cases) {
    Bytes bytes = plain;
    bytes[10] = c.mask_high;
    bytes[11] = c.mask_low;
    bytes[13] = c.count_low;
    bytes[15] = c.pattern_low;
    QdGroup back;
    EXPECT_EQ(Load(&back, bytes, 7000), kQdIoStatusError)
        << int(c.mask_high) << " " << int(c.mask_low) << " " << int(c.count_low);
    EXPECT_EQ(back.colorCount, 0u);
  }
  QdGroup back;
  EXPECT_EQ(Load(&back, plain, 7000), kQdIoStatusNormal);
}

// An image keeps its whole palette among its object colours under a mask of seven slots; the
// colours past the slots load with the others.
TEST(ObjectRecord, ColoursBeyondTheSlotsLoad) {
  QdGroup group;
  const uint16_t count = 9;
  ASSERT_TRUE(
      QdMemoryNewZeroedArray(count, sizeof(QdColor), reinterpret_cast<void **>(&group.colors)));
  ASSERT_TRUE(QdMemoryNewZeroedArray(count, sizeof(QdStringRef),
                                     reinterpret_cast<void **>(&group.colorNames)));
  for (uint16_t i = 0; i < count; ++i) group.colors[i] = {uint16_t(i << 8), 0, 0};
  group.colorCount = count;
  group.colorPatternMask = 127;
  QdGroup back;
  ASSERT_EQ(Load(&back, Record(&group, 7000), 7000), kQdIoStatusNormal);
  ASSERT_EQ(back.colorCount, count);
  EXPECT_EQ(back.colorPatternMask, 127);
  EXPECT_EQ(back.colors[8].red, 8 << 8);
}

TEST(ObjectRecord, ThemeAloneWritesTheExtendedBlock) {
  QdGroup group;
  group.themeClass = 6;  // "label"
  Bytes bytes = Record(&group, 8100);
  QdGroup back;
  ASSERT_EQ(Load(&back, bytes, 8100), kQdIoStatusNormal);
  EXPECT_EQ(back.themeClass, 6u);
  EXPECT_EQ(back.theme, 0u);
}

TEST(ObjectRecord, OldBlocksMustEndInZero) {
  QdGroup group;
  group.setScriptRef(Text("on x\nend x"));
  Bytes bytes = Record(&group, 5500, true);
  QdGroup back;
  ASSERT_EQ(Load(&back, bytes, 5500), kQdIoStatusNormal);
  EXPECT_EQ(Utf8(back.script), "on x\nend x");
  // The block's last byte is the zero that closes it, before the integrity byte.
  bytes[bytes.size() - 2] = 7;
  QdGroup damaged;
  EXPECT_EQ(Load(&damaged, bytes, 5500), kQdIoStatusError);
}

TEST(ObjectRecord, EachVersionWritesExactlyTheFixedFields) {
  // id 7, name "ab", flags 0x960, no colours or patterns, rectangle 1,2,30,40; the name is a
  // native string with its zero before 7000 and a UTF-8 string from 7000; the integrity byte
  // comes from 2700.
  const Bytes native_name = {0, 3, 'a', 'b', 0}, utf8_name = {0, 2, 'a', 'b'};
  const Bytes fixed = {0, 0, 0x09, 0x60, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 30, 0, 40};
  for (uint32_t version : {2700u, 5500u, 7000u, 8000u, 8100u}) {
    QdGroup group;
    group.id = 7;
    group.name = QdAutoRef<QdNameRef>::Retained(QdNAME("ab"));
    group.rect = QdRectangle{1, 2, 30, 40};
    group.flags = 0x960;  // fixed here: a new group's own defaults are not this test's subject
    Bytes expected = {0, 0, 0, 7};
    const Bytes &name = version >= 7000 ? utf8_name : native_name;
    expected.insert(expected.end(), name.begin(), name.end());
    expected.insert(expected.end(), fixed.begin(), fixed.end());
    Bytes bytes = Record(&group, version);
    ASSERT_EQ(bytes.size(), expected.size() + 1) << version;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end() - 1), expected) << version;
    QdGroup back;
    ASSERT_EQ(Load(&back, bytes, version), kQdIoStatusNormal) << version;
    std::ostringstream written, read;
    DumpObject(written, &group, "");
    DumpObject(read, &back, "");
    EXPECT_EQ(read.str(), written.str()) << version;
  }
  // Files before 2700 end without the integrity byte.
  Bytes old = {0, 0, 0, 7};
  old.insert(old.end(), native_name.begin(), native_name.end());
  old.insert(old.end(), fixed.begin(), fixed.end());
  QdGroup back;
  ASSERT_EQ(Load(&back, old, 2400), kQdIoStatusNormal);
  EXPECT_EQ(back.id, 7u);
  EXPECT_EQ(back.rect.height, 40);
}

TEST(ObjectRecord, ControlEffectsAndLayerModeRoundTrip) {
  Button group;
  group.layerBits = 2;  // scrolling
  QdBitmapEffects effects = {};
  effects.present = 1u << kQdBitmapEffectDropShadow | 1u << kQdBitmapEffectInnerGlow |
                    1u << kQdBitmapEffectColorOverlay;
  // Blend 1, filter 3, size 12, spread 7, angle 300.
  effects.effects[kQdBitmapEffectDropShadow] = {0xbf112233, 1 | 3 << 4 | 12 << 7 | 7 << 15 | 300u << 23,
                                                40, true};
  // Range 200, source centre.
  effects.effects[kQdBitmapEffectInnerGlow] = {0x80ffffff, 2 | 5 << 7 | 200u << 23 | 1u << 31, 0,
                                               false};
  effects.effects[kQdBitmapEffectColorOverlay] = {0xff0000ff, 6, 0, false};
  ASSERT_TRUE(QdBitmapEffectsCopy(&group.bitmapEffects, &effects));
  for (uint32_t version : {5500u, 8100u}) {
    Bytes bytes = Record(&group, version);
    Button back;
    ASSERT_EQ(Load(&back, bytes, version), kQdIoStatusNormal) << version;
    EXPECT_EQ(back.layerBits & 7, 2u);
    EXPECT_EQ(back.layerDirty & 1, 1);
    ASSERT_NE(back.bitmapEffects, nullptr);
    EXPECT_EQ(back.bitmapEffects->present, effects.present);
    for (uint32_t i : {kQdBitmapEffectDropShadow, kQdBitmapEffectInnerGlow}) {
      EXPECT_EQ(back.bitmapEffects->effects[i].color, effects.effects[i].color) << i;
      EXPECT_EQ(back.bitmapEffects->effects[i].attributes, effects.effects[i].attributes) << i;
      EXPECT_EQ(back.bitmapEffects->effects[i].distance, effects.effects[i].distance) << i;
      EXPECT_EQ(back.bitmapEffects->effects[i].knockout, effects.effects[i].knockout) << i;
    }
    // The overlay keeps its colour and only its blend mode.
    EXPECT_EQ(back.bitmapEffects->effects[kQdBitmapEffectColorOverlay].color, 0xff0000ffu);
    EXPECT_EQ(back.bitmapEffects->effects[kQdBitmapEffectColorOverlay].attributes, 6u);
  }
  // A copy of the control carries its own copy of the effects.
  Button copy(group);
  ASSERT_NE(copy.bitmapEffects, nullptr);
  EXPECT_NE(copy.bitmapEffects, group.bitmapEffects);
  EXPECT_EQ(copy.bitmapEffects->effects[0].distance, 40);
}

// The stored effects block sits at the end of the extended block, just before the integrity
// byte, when it is the only extended attribute.
TEST(ObjectRecord, EffectsBlockShorterThanItsEffectsFails) {
  Button group;
  QdBitmapEffects effects = {};
  effects.present = 1u << kQdBitmapEffectOuterGlow;
  ASSERT_TRUE(QdBitmapEffectsCopy(&group.bitmapEffects, &effects));
  Bytes bytes = Record(&group, 8100);
  // Base part tag flags 0x4, then the block: length 12, present 0x4, eight bytes of glow.
  const Bytes block = {0, 12, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_GE(bytes.size(), block.size() + 1);
  EXPECT_EQ(Bytes(bytes.end() - 1 - block.size(), bytes.end() - 1), block);
  Bytes damaged = bytes;
  damaged[damaged.size() - 1 - block.size() + 1] = 6;  // the length now says 6
  Button back;
  EXPECT_EQ(Load(&back, damaged, 8100), kQdIoStatusError);
  EXPECT_EQ(back.bitmapEffects, nullptr);
  Button good;
  ASSERT_EQ(Load(&good, bytes, 8100), kQdIoStatusNormal);
  ASSERT_NE(good.bitmapEffects, nullptr);
  EXPECT_EQ(good.bitmapEffects->present, effects.present);
}

TEST(ObjectRecord, EffectsOnACardFailTheLoad) {
  Button button;
  button.layerBits = 1;
  Bytes bytes = Record(&button, 8100);
  QdCard card;
  EXPECT_EQ(Load(&card, bytes, 8100), kQdIoStatusError);
}

}  // namespace

namespace {

QdAutoRef<QdStringRef> NativeText(const char *chars, uint32_t length) {
  QdAutoRef<QdStringRef> string;
  QdStringCreateWithNativeChars(chars, length, &string);
  return string;
}

// Old files keep texts in their native form; a zero inside a name, a script, a tooltip or a
// custom property must never put the fields after it out of step, in either script form.
TEST(ObjectRecord, OldTextsWithAZeroKeepTheFieldsAfterThemInStep) {
  for (uint32_t version : {2700u, 5500u}) {
    for (bool extended : {false, true}) {
      SCOPED_TRACE(testing::Message() << version << (extended ? " extended" : " plain"));
      QdGroup group;
      group.id = 9;
      QdAutoRef<QdNameRef> name;
      ASSERT_TRUE(QdNameCreateWithNativeChars("a\0b", 3, &name));
      group.name = name;
      group.setScriptRef(NativeText("on x\0--y\nend x", 14));
      group.tooltip = NativeText("tip", 3);
      group.rect = QdRectangle{1, 2, 30, 40};
      group.borderWidth = 5;
      group.opacity = 60;
      SetProperty(&group, "", "p", NativeText("v\0w", 3));
      SetProperty(&group, "", "q", NativeText("z", 1));
      Bytes bytes = Record(&group, version, extended);

      Reader in(bytes);
      QdObjectRecordClassPart part;
      QdGroup back;
      QdStackFileReader reader(version);
      ASSERT_EQ(QdObjectRecordLoad(&back, in.get(), reader, &part), kQdIoStatusNormal);
      EXPECT_EQ(QdOsGetRemaining(in.get()), 0u) << "the whole record is read, and no more";
      EXPECT_EQ(back.id, 9u);
      EXPECT_EQ(back.rect.height, 40);
      EXPECT_EQ(back.borderWidth, 5);
      EXPECT_EQ(back.opacity, 60);
      EXPECT_EQ(Utf8(back.tooltip), "tip");
      ASSERT_NE(back.name, nullptr);
      EXPECT_EQ(QdStringGetLength(QdNameGetString(back.name)), 3u) << "a counted name is whole";
      // The late script is counted and comes back whole; the script inside an extended block
      // is zero-terminated and keeps the text before its zero.
      ASSERT_NE(back.script, nullptr);
      EXPECT_EQ(QdStringGetLength(back.script), extended ? 4u : 14u);
      std::ostringstream read;
      DumpObject(read, &back, "");
      EXPECT_NE(read.str().find(" q='z'"), std::string::npos) << read.str();
      EXPECT_NE(read.str().find(" p='v"), std::string::npos) << read.str();
    }
  }
}

}  // namespace
