// The numeric functions, rounding, statistics and random numbers (see exec_math.h).
#include "engine/exec/exec_math.h"

#include <math.h>

#include <algorithm>

#include "engine/exec/exec_arithmetic.h"
#include "engine/object/object.h"

namespace {

// The double just above 10: scaling by it moves values that sit exactly on a half in binary
// (1.005 and the like read as slightly below) the way decimal writing suggests.
constexpr double kRoundingBase = 10.000000000000002;

// A function of one operand under the check rule, with its zero-divisor condition.
void Checked(QdExecContext &ctx, double x, double result, bool zero_divisor, double &r_result) {
  // One-operand functions pass 0.0 in place of the second operand, so only x can stand for an
  // unusual input in the check.
  QdExecMathCheckResult(ctx, x, 0.0, result, zero_divisor, r_result);
}

double RoundHalfAway(double y) {
  return y < 0 ? ceil(y - 0.5) : floor(y + 0.5);
}

// After the shift by a half, a value that was exactly on a half is a whole number. If that number
// is odd, one step back gives the even neighbour: 2.5 becomes 3 and then 2, while 3.5 becomes 4
// and stays.
double RoundHalfEven(double y) {
  if (y < 0) {
    y -= 0.5;
    // fmod takes the sign of its first operand, so an odd number shows as -1 in this branch: -2.5
    // becomes -3 and then -2.
    return fmod(y, 2) == -1 ? y + 1 : ceil(y);
  }
  y += 0.5;
  return fmod(y, 2) == 1 ? y - 1 : floor(y);
}

// The count must not be 0; the statistics below return before they get here with an empty list.
double Mean(const double *values, uint32_t count) {
  double sum = 0;
  for (uint32_t i = 0; i < count; i++) sum += values[i];
  return sum / count;
}

// Two passes, first for the mean and then for the squares. For 1, 2, 3, 4 the mean is 2.5 and the
// sum is 2.25 + 0.25 + 0.25 + 2.25 = 5, which the variances divide by 4 or by 3.
double SumOfSquares(const double *values, uint32_t count) {
  double m = Mean(values, count), sum = 0;
  for (uint32_t i = 0; i < count; i++) sum += (values[i] - m) * (values[i] - m);
  return sum;
}

// Statistics accept a non-finite result only when some input is not finite.
void CheckStatistic(QdExecContext &ctx, const double *values, uint32_t count, double result,
                    double &r_result) {
  // One infinite or NaN input is enough to let the result through unchecked; with finite inputs,
  // an overflow still reaches the check below.
  for (uint32_t i = 0; i < count; i++) {
    if (!isfinite(values[i])) {
      r_result = result;
      return;
    }
  }
  QdExecMathCheckResult(ctx, 0.0, 0.0, result, false, r_result);
}

}  // namespace

void QdExecMathEvalAbs(QdExecContext &, double x, double &r_result) {
  r_result = fabs(x);
}

void QdExecMathEvalRound(QdExecContext &, double x, double &r_result) {
  r_result = RoundHalfAway(x);
}

void QdExecMathEvalRoundToPrecision(QdExecContext &, double x, double places, double &r_result) {
  // For 1.005 and two places the scale is just above 100, which lifts the product over 100.5, so
  // it rounds to 101 and gives about 1.01. Negative places make the scale a fraction and round to
  // tens or hundreds.
  double scale = pow(kRoundingBase, places);
  r_result = RoundHalfAway(x * scale) / scale;
}

void QdExecMathEvalStatRound(QdExecContext &, double x, double &r_result) {
  r_result = RoundHalfEven(x);
}

void QdExecMathEvalStatRoundToPrecision(QdExecContext &, double x, double places,
                                        double &r_result) {
  double scale = pow(kRoundingBase, places);
  r_result = RoundHalfEven(x * scale) / scale;
}

void QdExecMathEvalTrunc(QdExecContext &, double x, double &r_result) {
  // The fraction is dropped towards zero, so -2.7 gives -2, where the floor would be -3.
  r_result = x < 0 ? ceil(x) : floor(x);
}

void QdExecMathEvalFloor(QdExecContext &, double x, double &r_result) {
  r_result = floor(x);
}

void QdExecMathEvalCeiling(QdExecContext &, double x, double &r_result) {
  r_result = ceil(x);
}

void QdExecMathEvalSin(QdExecContext &ctx, double x, double &r_result) {
  Checked(ctx, x, sin(x), false, r_result);
}

void QdExecMathEvalCos(QdExecContext &ctx, double x, double &r_result) {
  Checked(ctx, x, cos(x), false, r_result);
}

void QdExecMathEvalTan(QdExecContext &ctx, double x, double &r_result) {
  Checked(ctx, x, tan(x), false, r_result);
}

void QdExecMathEvalAsin(QdExecContext &ctx, double x, double &r_result) {
  Checked(ctx, x, asin(x), false, r_result);
}

void QdExecMathEvalAcos(QdExecContext &ctx, double x, double &r_result) {
  Checked(ctx, x, acos(x), false, r_result);
}

void QdExecMathEvalAtan(QdExecContext &ctx, double x, double &r_result) {
  Checked(ctx, x, atan(x), false, r_result);
}

void QdExecMathEvalAtan2(QdExecContext &ctx, double y, double x, double &r_result) {
  // Both operands go to the check, in the order that atan2 takes them.
  QdExecMathCheckResult(ctx, y, x, atan2(y, x), false, r_result);
}

void QdExecMathEvalExp(QdExecContext &ctx, double x, double &r_result) {
  Checked(ctx, x, exp(x), false, r_result);
}

void QdExecMathEvalExp1(QdExecContext &ctx, double x, double &r_result) {
  // expm1 keeps the digits of a small x that exp(x) - 1 would lose: for 1e-17, exp gives exactly 1
  // and the difference would be 0.
  Checked(ctx, x, expm1(x), false, r_result);
}

void QdExecMathEvalExp2(QdExecContext &ctx, double x, double &r_result) {
  Checked(ctx, x, exp2(x), false, r_result);
}

void QdExecMathEvalExp10(QdExecContext &ctx, double x, double &r_result) {
  // The base here is exactly 10, not the slightly larger one used for rounding.
  Checked(ctx, x, pow(10.0, x), false, r_result);
}

void QdExecMathEvalLn(QdExecContext &ctx, double x, double &r_result) {
  // The logarithm of 0 is minus infinity and is reported as a zero divisor. A negative x gives a
  // NaN, for which that flag stays false.
  Checked(ctx, x, log(x), x == 0.0, r_result);
}

void QdExecMathEvalLn1(QdExecContext &ctx, double x, double &r_result) {
  // The argument is 1 + x, so the point without a finite value lies at -1 and not at 0.
  Checked(ctx, x, log1p(x), x == -1.0, r_result);
}

void QdExecMathEvalLog2(QdExecContext &ctx, double x, double &r_result) {
  Checked(ctx, x, log2(x), x == 0.0, r_result);
}

void QdExecMathEvalLog10(QdExecContext &ctx, double x, double &r_result) {
  Checked(ctx, x, log10(x), x == 0.0, r_result);
}

void QdExecMathEvalSqrt(QdExecContext &ctx, double x, double &r_result) {
  Checked(ctx, x, sqrt(x), false, r_result);
}

void QdExecMathEvalAnnuity(QdExecContext &ctx, double rate, double periods, double &r_result) {
  // At a rate of 0 the formula would be 0 / 0, so its limit, the number of periods, is used. For a
  // rate of 0.1 and 2 periods the result is (1 - 1 / 1.21) / 0.1, about 1.736.
  double result = rate == 0.0 ? periods : (1 - pow(1 + rate, -periods)) / rate;
  // A rate of -1 makes the base 0, and raising that to a negative power divides by zero; this
  // happens when periods is positive.
  QdExecMathCheckResult(ctx, rate, periods, result, rate == -1.0 && periods > 0, r_result);
}

void QdExecMathEvalCompound(QdExecContext &ctx, double rate, double periods, double &r_result) {
  // Here the exponent is periods itself, so the zero divisor needs negative periods, the opposite
  // sign from the annuity. A rate of 0.1 over 2 periods gives 1.21.
  QdExecMathCheckResult(ctx, rate, periods, pow(1 + rate, periods), rate == -1.0 && periods < 0,
                        r_result);
}

// Each use defines a whole function whose body only has to set result; an empty list gives 0
// before the body runs, so bodies may read values[0] and divide by count. The body is variadic
// because commas in its declarations would otherwise split it into several arguments. The array is
// not const, as the median sorts it in place and leaves the caller's values reordered. The sample
// forms give 0 for a single value, where count - 1 would be 0.
#define QD_STATISTIC(name, ...)                                                     \
  void name(QdExecContext &ctx, double *values, uint32_t count, double &r_result) { \
    if (count == 0) {                                                               \
      r_result = 0;                                                                 \
      return;                                                                       \
    }                                                                               \
    double result;                                                                  \
    __VA_ARGS__;                                                                    \
    CheckStatistic(ctx, values, count, result, r_result);                           \
  }

QD_STATISTIC(QdExecMathEvalArithmeticmean, result = Mean(values, count))
QD_STATISTIC(QdExecMathEvalGeometricmean, {
  result = 1;
  for (uint32_t i = 0; i < count; i++) result *= pow(values[i], 1.0 / count);
})
QD_STATISTIC(QdExecMathEvalHarmonicmean, {
  double sum = 0;
  for (uint32_t i = 0; i < count; i++) sum += 1 / values[i];
  result = count / sum;
})
QD_STATISTIC(QdExecMathEvalMedian, {
  std::sort(values, values + count);
  result = count % 2 != 0 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) * 0.5;
})
QD_STATISTIC(QdExecMathEvalMin, {
  result = values[0];
  for (uint32_t i = 1; i < count; i++)
    if (values[i] < result) result = values[i];
})
QD_STATISTIC(QdExecMathEvalMax, {
  result = values[0];
  for (uint32_t i = 1; i < count; i++)
    if (values[i] > result) result = values[i];
})
QD_STATISTIC(QdExecMathEvalSum, {
  result = 0;
  for (uint32_t i = 0; i < count; i++) result += values[i];
})
QD_STATISTIC(QdExecMathEvalAveragedeviation, {
  double m = Mean(values, count), sum = 0;
  for (uint32_t i = 0; i < count; i++) sum += fabs(values[i] - m);
  result = sum / count;
})
QD_STATISTIC(QdExecMathEvalPopulationvariance, result = SumOfSquares(values, count) / count)
QD_STATISTIC(QdExecMathEvalPopulationstandarddeviation,
             result = sqrt(SumOfSquares(values, count) / count))
QD_STATISTIC(QdExecMathEvalSamplevariance,
             result = count == 1 ? 0 : SumOfSquares(values, count) / (count - 1))
QD_STATISTIC(QdExecMathEvalSamplestandarddeviation,
             result = count == 1 ? 0 : sqrt(SumOfSquares(values, count) / (count - 1)))

void QdExecMathEvalRandom(QdExecContext &ctx, double n, double &r_result) {
  // The range is rounded to a whole number first, so 0.5 becomes 1 and is accepted, while 0.4
  // becomes 0 and is refused.
  double a = floor(n + 0.5);
  // The condition is written as a negation so that a NaN, which fails both comparisons, is refused
  // too. The upper limit is 2 to the power 53, up to which a double holds every whole number
  // exactly.
  if (!(a >= 1 && a <= 9007199254740992.0)) {
    ctx.throwError(kQdExecErrorBadRandomRange);
    return;
  }
  // The result runs from 1 to a, provided the random real is at least 0 and below 1: with a = 6, a
  // real of 0.5 gives floor(3) + 1 = 4.
  r_result = floor(QdRandomReal() * a) + 1;
}

void QdExecMathGetRandomSeed(QdExecContext &, uint32_t &r_seed) {
  r_seed = gRandomSeed;
}

void QdExecMathSetRandomSeed(QdExecContext &, uint32_t seed) {
  // QdRandomSeed takes no argument, so the new seed has to be in the global before the call.
  gRandomSeed = seed;
  QdRandomSeed();
}
