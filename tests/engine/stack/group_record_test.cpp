// The group record of version 1.0 files: a group exactly the size of its children is read
// without its border and fill, any other group and every later version keep them.
#include <gtest/gtest.h>

#include "tests/engine/stack/stack_tree_support.h"

namespace {

// A group holding one visible child, written at the version and read back after its tag.
uint32_t FlagsAfterRoundTrip(uint32_t version, QdRectangle group_rect) {
  QdStackLibraryInitialize();
  QdStack stack;
  QdGroup *group = NewGroup(&stack, "outer");
  QdGroup *child = NewGroup(&stack, "inner");
  child->rect = {10, 20, 30, 40};
  group->appendChild(child);
  group->rect = group_rect;
  group->flags |= kQdObjectFlagShowBorder | kQdObjectFlagOpaque;
  Bytes bytes = Written([&](QdFileHandle *h) { return group->save(h, 0, false, version); });
  delete group;
  Reader in(bytes);
  uint8_t tag = 0;
  EXPECT_EQ(QdIoReadUInt8(&tag, in.get()), kQdIoStatusNormal);
  QdGroup back;
  QdStackFileReader reader(version);
  EXPECT_EQ(back.load(in.get(), reader), kQdIoStatusNormal) << version;
  EXPECT_NE(back.children, nullptr);
  return back.flags & (kQdObjectFlagShowBorder | kQdObjectFlagOpaque);
}

TEST(GroupRecord, VersionOneGroupsTheSizeOfTheirChildrenLoseBorderAndFill) {
  const uint32_t both = kQdObjectFlagShowBorder | kQdObjectFlagOpaque;
  struct Case {
    uint32_t version;
    QdRectangle rect;
    uint32_t flags;
  } cases[] = {
      {1000, {10, 20, 30, 40}, 0},
      {1000, {6, 16, 38, 48}, both},
      {2700, {10, 20, 30, 40}, both},
  };
  for (const Case &test : cases)
    EXPECT_EQ(FlagsAfterRoundTrip(test.version, test.rect), test.flags)
        << test.version << " at " << test.rect.x;
}

}  // namespace
