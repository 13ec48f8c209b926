// The value holder: ownership across copies, moves, out-parameters and hand-over.
#include <gtest/gtest.h>

#include "foundation/foundation.h"

namespace {

// EXPECT_TRUE is used because gtest's ASSERT macros need a void function. The create call fills
// the holder through its overloaded address, so the new reference has an owner at once and the
// caller gets it without a release of its own.
QdAutoRef<QdStringRef> MakeString(const char *text) {
  QdAutoRef<QdStringRef> string;
  EXPECT_TRUE(QdStringCreateWithCString(text, &string));
  return string;
}

TEST(AutoRef, CopiesRetainAndDestructionReleases) {
  QdAutoRef<QdStringRef> first = MakeString("holder text");
  // The count is a baseline, so the checks below test changes and not an absolute number.
  const uint32_t alone = QdValueGetRetainCount(first);
  {
    QdAutoRef<QdStringRef> second = first;
    EXPECT_EQ(QdValueGetRetainCount(first), alone + 1);
    // A move hands over the reference second held, so the count stays at alone + 1 and does not
    // reach alone + 2.
    QdAutoRef<QdStringRef> third = std::move(second);
    EXPECT_EQ(second.get(), nullptr);
    EXPECT_EQ(QdValueGetRetainCount(first), alone + 1);
  }
  EXPECT_EQ(QdValueGetRetainCount(first), alone);
}

TEST(AutoRef, OutParameterReleasesThePreviousValue) {
  QdAutoRef<QdStringRef> held = MakeString("first text");
  QdStringRef old = held;
  // This extra reference keeps the old string alive once the holder lets go, so its count can
  // still be read.
  QdValueRetain(old);
  const uint32_t before = QdValueGetRetainCount(old);
  ASSERT_TRUE(QdStringCreateWithCString("second text", &held));
  EXPECT_EQ(QdValueGetRetainCount(old), before - 1);
  EXPECT_TRUE(QdStringIsEqualToCString(held, "second text", kQdStringOptionCompareExact));
  QdValueRelease(old);
}

TEST(AutoRef, RetainedAndTake) {
  QdAutoRef<QdStringRef> source = MakeString("shared text");
  const uint32_t count = QdValueGetRetainCount(source);
  QdStringRef taken;
  {
    QdAutoRef<QdStringRef> other = QdAutoRef<QdStringRef>::Retained(source);
    EXPECT_EQ(QdValueGetRetainCount(source), count + 1);
    // take() empties the holder without releasing, so the reference outlives the scope and the
    // test must release it by hand.
    taken = other.take();
    EXPECT_FALSE(other);
  }
  EXPECT_EQ(QdValueGetRetainCount(source), count + 1);
  QdValueRelease(taken);
}

TEST(AutoRef, ResetReleasesThePreviousValueAndArrowReachesTheValue) {
  QdAutoRef<QdStringRef> held = MakeString("old text");
  QdStringRef old = held;
  QdValueRetain(old);
  const uint32_t before = QdValueGetRetainCount(old);
  // reset() takes over a raw reference. take() empties the temporary first, otherwise two holders
  // would release the same string.
  held.reset(MakeString("new text").take());
  EXPECT_EQ(QdValueGetRetainCount(old), before - 1);
  EXPECT_EQ(held.operator->(), held.get());
  EXPECT_TRUE(QdStringIsEqualToCString(held, "new text", kQdStringOptionCompareExact));
  held.reset();
  EXPECT_FALSE(held);
  QdValueRelease(old);
}

}  // namespace
