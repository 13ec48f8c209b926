// The base object record: its exact bytes for a plain object, the fields that appear only when
// they differ from their defaults or the version can hold them, and damaged extended blocks.
#include <gtest/gtest.h>

#include <memory>

#include "tests/engine/stack/stack_tree_support.h"

namespace {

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
  return QdObjectRecordLoad(object, in.get(), version, &part);
}

TEST(ObjectRecord, APlainObjectHoldsOnlyItsFixedFields) {
  QdGroup group;
  group.id = 1234;
  group.rect = QdRectangle{1, 2, 30, 40};
  Bytes bytes = Record(&group, 7000);
  ASSERT_EQ(bytes.size(), 4u + 2 + 4 + 2 + 2 + 2 + 8 + 1);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10),
            (Bytes{0, 0, 0x04, 0xD2, 0, 0, 0, 0, 0x69, 0x00}));  // id, empty name, flags 0x6900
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

}  // namespace
