// The pending-error slot, error backtraces and the pre-made out-of-memory error.
#include <gtest/gtest.h>

#include "foundation/error.h"
#include "foundation/foundation.h"

namespace {

// An error record with no type or message, enough to exercise the slot and the backtrace.
class ErrorTest : public testing::Test {
 protected:
  // Each test must start with an empty slot, so an error leaked by earlier code stops the test
  // here instead of confusing its own checks.
  void SetUp() override { ASSERT_FALSE(QdErrorIsPending()); }
  void TearDown() override { QdErrorReset(); }

  // Allocates a record the size of __QdError and hands the caller its one reference, which the
  // caller must release. EXPECT is used because ASSERT cannot appear in a function that returns a
  // value.
  static QdErrorRef NewError() {
    QdValueRef error = nullptr;
    EXPECT_TRUE(QdValueCreateRaw(kQdValueTypeCodeError, sizeof(__QdError), &error));
    return static_cast<QdErrorRef>(error);
  }
};

TEST_F(ErrorTest, CatchWithNothingPendingLeavesItsOutParameter) {
  // The variable's own address serves as a marker no real error can have, so even a write of null
  // by the failed catch would show.
  QdErrorRef caught = reinterpret_cast<QdErrorRef>(&caught);
  EXPECT_FALSE(QdErrorCatch(&caught));
  EXPECT_EQ(caught, reinterpret_cast<QdErrorRef>(&caught));
  EXPECT_EQ(QdErrorPeek(), nullptr);
}

TEST_F(ErrorTest, ThrowCatchAndReset) {
  QdErrorRef error = NewError();
  // Throwing returns false. The count of 2 below is the test's own reference plus the one the slot
  // takes.
  EXPECT_FALSE(QdErrorThrow(error));
  EXPECT_TRUE(QdErrorIsPending());
  EXPECT_EQ(QdErrorPeek(), error);
  EXPECT_EQ(QdValueGetRetainCount(error), 2u);

  QdErrorRef caught = nullptr;
  EXPECT_TRUE(QdErrorCatch(&caught));
  EXPECT_EQ(caught, error);
  EXPECT_FALSE(QdErrorIsPending());
  // The catcher now holds the slot's reference.
  EXPECT_EQ(QdValueGetRetainCount(error), 2u);
  // Drops the count from 2 to 1, so the throw and reset that follow must bring it back to exactly
  // 1.
  QdValueRelease(caught);

  QdErrorThrow(error);
  QdErrorReset();
  EXPECT_FALSE(QdErrorIsPending());
  EXPECT_EQ(QdValueGetRetainCount(error), 1u);
  QdValueRelease(error);
}

TEST_F(ErrorTest, ThrowingReplacesThePendingError) {
  QdErrorRef first = NewError();
  QdErrorRef second = NewError();
  QdErrorThrow(first);
  QdErrorThrow(second);
  EXPECT_EQ(QdErrorPeek(), second);
  // The slot gave up its reference to the first error when the second took its place.
  EXPECT_EQ(QdValueGetRetainCount(first), 1u);
  // Rethrowing the pending error itself keeps it alive.
  QdValueRelease(second);
  // The slot now holds the last reference, so a throw that released the old error before retaining
  // the new one would free it midway.
  QdErrorThrow(QdErrorPeek());
  ASSERT_EQ(QdErrorPeek(), second);
  EXPECT_EQ(QdValueGetRetainCount(second), 1u);
  // The second error is not released here: its one reference belongs to the slot, and TearDown
  // drops it.
  QdValueRelease(first);
}

TEST_F(ErrorTest, OutOfMemoryIsOneSharedError) {
  EXPECT_FALSE(QdErrorThrowOutOfMemory());
  QdErrorRef out_of_memory = QdErrorPeek();
  ASSERT_NE(out_of_memory, nullptr);
  EXPECT_EQ(QdValueGetTypeCode(out_of_memory), kQdValueTypeCodeError);
  // Read while the error is pending, so the slot's reference is counted already and throwing the
  // same error again must not change the number.
  uint32_t references = QdValueGetRetainCount(out_of_memory);
  EXPECT_FALSE(QdErrorThrowOutOfMemory());
  EXPECT_EQ(QdErrorPeek(), out_of_memory);
  EXPECT_EQ(QdValueGetRetainCount(out_of_memory), references);

  QdErrorRef other = NewError();
  QdErrorThrow(other);
  // Leaves the slot as sole owner of this error, so the next throw also has to dispose of it.
  QdValueRelease(other);
  QdErrorThrowOutOfMemory();
  EXPECT_EQ(QdErrorPeek(), out_of_memory);
  QdErrorReset();
  // The pre-made error outlives every report.
  QdErrorThrowOutOfMemory();
  EXPECT_EQ(QdErrorPeek(), out_of_memory);
}

TEST_F(ErrorTest, BacktraceFramesInOrderOfUnwinding) {
  QdErrorRef error = NewError();
  EXPECT_EQ(QdErrorGetDepth(error), 0u);
  EXPECT_EQ(QdErrorGetTargetAtLevel(error, 0), nullptr);
  // kQdTrue is shared, so its count is compared with this starting value and not with a fixed
  // number.
  uint32_t true_references = QdValueGetRetainCount(kQdTrue);
  ASSERT_TRUE(QdErrorUnwind(error, kQdTrue, 10, 1));
  ASSERT_TRUE(QdErrorUnwind(error, kQdFalse, 20, 2));
  ASSERT_TRUE(QdErrorUnwind(error, kQdNull, 30, 3));
  EXPECT_EQ(QdValueGetRetainCount(kQdTrue), true_references + 1);
  EXPECT_EQ(QdErrorGetDepth(error), 3u);
  const QdValueRef targets[] = {kQdTrue, kQdFalse, kQdNull};
  for (uint32_t level = 0; level < 3; level++) {
    EXPECT_EQ(QdErrorGetTargetAtLevel(error, level), targets[level]);
    // Level 0 is the first frame added. Level 2, for example, expects row 30 and column 3.
    EXPECT_EQ(QdErrorGetRowAtLevel(error, level), 10 * (level + 1));
    EXPECT_EQ(QdErrorGetColumnAtLevel(error, level), level + 1);
  }
  // Level 3 is one past the last frame: reading there gives null and zeros, not a failure.
  EXPECT_EQ(QdErrorGetTargetAtLevel(error, 3), nullptr);
  EXPECT_EQ(QdErrorGetRowAtLevel(error, 3), 0u);
  EXPECT_EQ(QdErrorGetColumnAtLevel(error, 3), 0u);
  // Freeing the error frees its frames too, which must return the reference taken on kQdTrue.
  QdValueRelease(error);
  EXPECT_EQ(QdValueGetRetainCount(kQdTrue), true_references);
}

TEST_F(ErrorTest, TheOutOfMemoryErrorDescribesItselfByItsMessage) {
  QdErrorThrowOutOfMemory();
  QdStringRef message = QdErrorGetMessage(QdErrorPeek());
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(QdStringIsEqualToCString(message, "out of memory", kQdStringOptionCompareExact));
  QdStringRef description;
  ASSERT_TRUE(QdValueCopyDescription(QdErrorPeek(), &description));
  // The description is the message object itself, not an equal copy, and still comes with a
  // reference to release.
  EXPECT_EQ(description, message);
  QdValueRelease(description);
}

TEST_F(ErrorTest, ErrorsHashToZero) {
  QdErrorRef error = NewError();
  EXPECT_EQ(QdValueHash(error), 0u);
  EXPECT_EQ(QdErrorGetInfo(error), nullptr);
  QdValueRelease(error);
}

}  // namespace
