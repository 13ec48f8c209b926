// Random data and random reals of the system layer.
#include <math.h>

#include <limits>
#include <set>
#include <string>

#include "foundation/system/random.h"
#include "tests/foundation/system/system_fixture.h"

namespace {

using RandomTest = SystemTest;

TEST_F(RandomTest, DataHasTheRequestedLength) {
  for (uint32_t count : {0u, 1u, 16u, 100000u}) {
    Owned<QdDataRef> data;
    ASSERT_TRUE(QdSRandomData(count, data.out()));
    EXPECT_EQ(QdDataGetLength(data), count);
  }
  // Two independent 32-byte draws agree by chance with probability 2^-256, so equal data would
  // mean that the source repeats itself.
  Owned<QdDataRef> first, second;
  ASSERT_TRUE(QdSRandomData(32, first.out()));
  ASSERT_TRUE(QdSRandomData(32, second.out()));
  EXPECT_FALSE(QdDataIsEqualTo(first, second));
}

TEST_F(RandomTest, RealsStayInTheHalfOpenUnitInterval) {
  std::set<double> seen;
  for (int i = 0; i < 10000; i++) {
    double real = QdSRandomReal();
    ASSERT_GE(real, 0.0);
    ASSERT_LT(real, 1.0);
    seen.insert(real);
  }
  // Tolerates at most nine repeats in 10000 draws, so a generator with few distinct values fails
  // here.
  EXPECT_GT(seen.size(), 9990u);
}

TEST_F(RandomTest, DrawsThatCannotGiveARealAreDrawnAgain) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double draw : {0.0, -0.0, inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
    double real = 7;
    EXPECT_FALSE(QdSRandomRealFromDraw(draw, &real)) << draw;
  }
  // The expected real is the magnitude of the draw scaled by a power of two into [1, 2), minus
  // one. 0.75 is 1.5 * 2^-1 and -3.0 is -1.5 * 2^1, so both give 0.5; the smallest denormal is
  // itself a power of two and gives 0.
  const struct {
    double draw, real;
  } cases[] = {{1.0, 0.0},
               {-1.0, 0.0},
               {0.75, 0.5},
               {-3.0, 0.5},
               {std::nextafter(2.0, 0.0), 1.0 - 0x1p-52},
               {std::numeric_limits<double>::denorm_min(), 0.0}};
  for (const auto &c : cases) {
    double real = -1;
    ASSERT_TRUE(QdSRandomRealFromDraw(c.draw, &real)) << c.draw;
    EXPECT_EQ(real, c.real) << c.draw;
  }
}

}  // namespace
