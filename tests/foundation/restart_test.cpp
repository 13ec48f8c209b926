// The foundation started again in one process: after its shutdown it comes up whole, and a
// start over a uniquing table that still holds records keeps every one of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "foundation/foundation.h"
#include "foundation/value_intern.h"

namespace {

TEST(FoundationRestart, StartsAgainAfterItsShutdown) {
  for (int round = 0; round < 3; round++) {
    QdFinalize();
    ASSERT_TRUE(QdInitialize()) << round;
    QdAutoRef<QdNameRef> first, second;
    ASSERT_TRUE(QdNameCreateWithNativeChars("Restart", 7, &first));
    ASSERT_TRUE(QdNameCreateWithNativeChars("rEstart", 7, &second));
    EXPECT_TRUE(QdNameIsEqualToCaseless(first, second)) << round;
    QdStringRef constant = QdSTR("restarted");
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(QdSTR("restarted"), constant) << round;
    EXPECT_TRUE(QdStringIsEmpty(kQdEmptyString));
  }
}

// Starting the table again must never make it smaller than what it holds: the records are
// moved into the new table, and a table too small for them has no empty slot to end a probe.
TEST(FoundationRestart, AStartOverAFullTableKeepsItsRecords) {
  std::vector<QdStringRef> interned;
  for (int i = 0; i < 100; i++) {
    char text[16];
    snprintf(text, sizeof text, "kept%d", i);
    interned.push_back(QdSTR(text));
    ASSERT_NE(interned.back(), nullptr);
  }
  QdValueInternStatistics before;
  QdValueInternGetStatistics(&before);
  ASSERT_TRUE(QdValueInternInitialize());
  QdValueInternStatistics after;
  QdValueInternGetStatistics(&after);
  EXPECT_EQ(after.live_count, before.live_count);
  EXPECT_GE(after.capacity, after.live_count);
  for (int i = 0; i < 100; i++) {
    char text[16];
    snprintf(text, sizeof text, "kept%d", i);
    EXPECT_EQ(QdSTR(text), interned[size_t(i)]) << text;
  }
}

}  // namespace
