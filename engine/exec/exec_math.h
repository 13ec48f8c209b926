// The script language's numeric functions: absolute value and the rounding family,
// trigonometry, exponentials and logarithms, annuity and compound, the statistics over a
// counted list of doubles, random numbers and the random seed. Results pass the check rule of
// the arithmetic (a non-finite result of finite operands is a numbered error).
#pragma once

#include "engine/script/script.h"

// Declares the number routines that scripts call, all in one style: operands come by value or as a
// counted buffer, the answer goes out through a trailing reference, and nothing is returned. An
// error can therefore reach the caller only through ctx, which has to be looked at before the
// result is used. The list routines share one signature, so that one pointer type can stand for
// whichever was picked. The random routines take their state from a seed that can be read and set
// separately.
constexpr uint16_t kQdExecErrorBadRandomRange = 469;

void QdExecMathEvalAbs(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalRound(QdExecContext &ctx, double x, double &r_result);
// The number of places is a double like x, so swapping the two arguments still compiles.
void QdExecMathEvalRoundToPrecision(QdExecContext &ctx, double x, double places, double &r_result);
void QdExecMathEvalStatRound(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalStatRoundToPrecision(QdExecContext &ctx, double x, double places,
                                        double &r_result);
void QdExecMathEvalTrunc(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalFloor(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalCeiling(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalSin(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalCos(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalTan(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalAsin(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalAcos(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalAtan(QdExecContext &ctx, double x, double &r_result);
// The order is y before x, as in C's atan2; both are doubles, so the compiler cannot catch a swap.
void QdExecMathEvalAtan2(QdExecContext &ctx, double y, double x, double &r_result);
void QdExecMathEvalExp(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalExp1(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalExp2(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalExp10(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalLn(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalLn1(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalLog2(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalLog10(QdExecContext &ctx, double x, double &r_result);
void QdExecMathEvalSqrt(QdExecContext &ctx, double x, double &r_result);
// The rate comes first and the number of periods second, here and in the compound function below.
void QdExecMathEvalAnnuity(QdExecContext &ctx, double rate, double periods, double &r_result);
void QdExecMathEvalCompound(QdExecContext &ctx, double rate, double periods, double &r_result);

// Statistics over `count` values (0 gives 0); the median sorts the values in place.
typedef void (*QdExecStatistic)(QdExecContext &ctx, double *values, uint32_t count,
                                double &r_result);
// This and the functions down to the sample standard deviation match QdExecStatistic exactly;
// changing one signature breaks its use through that pointer. The buffer must hold at least
// `count` doubles.
void QdExecMathEvalArithmeticmean(QdExecContext &ctx, double *values, uint32_t count,
                                  double &r_result);
void QdExecMathEvalGeometricmean(QdExecContext &ctx, double *values, uint32_t count,
                                 double &r_result);
void QdExecMathEvalHarmonicmean(QdExecContext &ctx, double *values, uint32_t count,
                                double &r_result);
// The buffer is reordered by the call, so a caller that still needs the values in their first
// order must keep a copy.
void QdExecMathEvalMedian(QdExecContext &ctx, double *values, uint32_t count, double &r_result);
void QdExecMathEvalMin(QdExecContext &ctx, double *values, uint32_t count, double &r_result);
void QdExecMathEvalMax(QdExecContext &ctx, double *values, uint32_t count, double &r_result);
void QdExecMathEvalSum(QdExecContext &ctx, double *values, uint32_t count, double &r_result);
void QdExecMathEvalAveragedeviation(QdExecContext &ctx, double *values, uint32_t count,
                                    double &r_result);
void QdExecMathEvalPopulationvariance(QdExecContext &ctx, double *values, uint32_t count,
                                      double &r_result);
void QdExecMathEvalPopulationstandarddeviation(QdExecContext &ctx, double *values, uint32_t count,
                                               double &r_result);
void QdExecMathEvalSamplevariance(QdExecContext &ctx, double *values, uint32_t count,
                                  double &r_result);
void QdExecMathEvalSamplestandarddeviation(QdExecContext &ctx, double *values, uint32_t count,
                                           double &r_result);

// A whole number from 1 to n rounded; 469 when n rounds below 1 or above 2^53.
void QdExecMathEvalRandom(QdExecContext &ctx, double n, double &r_result);
// The seed is a full 32-bit unsigned value here and in the setter, so a value read here can be
// handed back there without narrowing.
void QdExecMathGetRandomSeed(QdExecContext &ctx, uint32_t &r_seed);
void QdExecMathSetRandomSeed(QdExecContext &ctx, uint32_t seed);
