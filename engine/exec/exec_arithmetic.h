// The script language's arithmetic: the checked cores that turn a non-finite result of finite
// operands into a numbered error, the number forms of + - * / div mod wrap and ^, the walks
// that apply them element by element to arrays, and the bitwise operators.
#pragma once

#include "engine/script/script.h"

// Errors of the check rule and of the array-by-array walks.
enum : uint16_t {
  kQdExecErrorNanResult = 7,
  kQdExecErrorInfiniteResult = 152,
  kQdExecErrorDivideByZero = 153,
  kQdExecErrorAddArrays = 8,
  kQdExecErrorDivArrays = 147,
  kQdExecErrorSubtractArrays = 311,
  kQdExecErrorMultiplyArrays = 332,
  kQdExecErrorDivideArrays = 374,
  kQdExecErrorModArrays = 593,
  kQdExecErrorWrapArrays = 642,
};

// The result when it is finite or an operand is not; else raises 153 when `zero_divisor`
// holds, 7 for NaN or 152 for an infinity, and answers false.
bool QdExecMathCheckResult(QdExecContext &ctx, double a, double b, double result, bool zero_divisor,
                           double &r_result);

bool QdExecMathCheckedAdd(QdExecContext &ctx, double a, double b, double &r_result);
bool QdExecMathCheckedSubtract(QdExecContext &ctx, double a, double b, double &r_result);
bool QdExecMathCheckedMultiply(QdExecContext &ctx, double a, double b, double &r_result);
bool QdExecMathCheckedDivide(QdExecContext &ctx, double a, double b, double &r_result);
bool QdExecMathCheckedDiv(QdExecContext &ctx, double a, double b, double &r_result);
bool QdExecMathCheckedMod(QdExecContext &ctx, double a, double b, double &r_result);
bool QdExecMathCheckedWrap(QdExecContext &ctx, double a, double b, double &r_result);
bool QdExecMathCheckedPower(QdExecContext &ctx, double a, double b, double &r_result);

void QdExecMathAddNumbers(QdExecContext &ctx, double a, double b, double &r_result);
void QdExecMathSubtractNumbers(QdExecContext &ctx, double a, double b, double &r_result);
void QdExecMathMultiplyNumbers(QdExecContext &ctx, double a, double b, double &r_result);
void QdExecMathDivideNumbers(QdExecContext &ctx, double a, double b, double &r_result);
void QdExecMathEvalPower(QdExecContext &ctx, double a, double b, double &r_result);

// The shared walks; `op` is the operator id (6 *, 7 /, 8 div, 9 mod, 10 +, 11 -, 27 wrap). The
// result is a new array of numbers.
void QdExecMathArrayOpNumber(QdExecContext &ctx, QdArrayRef array, uint16_t op, double number,
                             QdArrayRef &r_result);
void QdExecMathArrayOpArray(QdExecContext &ctx, QdArrayRef left, uint16_t op, QdArrayRef right,
                            uint16_t error, QdArrayRef &r_result);

void QdExecMathAddNumberToArray(QdExecContext &ctx, QdArrayRef a, double b, QdArrayRef &r_result);
void QdExecMathSubtractNumberFromArray(QdExecContext &ctx, QdArrayRef a, double b,
                                       QdArrayRef &r_result);
void QdExecMathMultiplyArrayByNumber(QdExecContext &ctx, QdArrayRef a, double b,
                                     QdArrayRef &r_result);
void QdExecMathDivideArrayByNumber(QdExecContext &ctx, QdArrayRef a, double b,
                                   QdArrayRef &r_result);
void QdExecMathDivArrayByNumber(QdExecContext &ctx, QdArrayRef a, double b, QdArrayRef &r_result);
void QdExecMathModArrayByNumber(QdExecContext &ctx, QdArrayRef a, double b, QdArrayRef &r_result);
void QdExecMathWrapArrayByNumber(QdExecContext &ctx, QdArrayRef a, double b, QdArrayRef &r_result);
void QdExecMathAddArrays(QdExecContext &ctx, QdArrayRef a, QdArrayRef b, QdArrayRef &r_result);
void QdExecMathSubtractArrays(QdExecContext &ctx, QdArrayRef a, QdArrayRef b, QdArrayRef &r_result);
void QdExecMathMultiplyArrayByArray(QdExecContext &ctx, QdArrayRef a, QdArrayRef b,
                                    QdArrayRef &r_result);
void QdExecMathDivideArrayByArray(QdExecContext &ctx, QdArrayRef a, QdArrayRef b,
                                  QdArrayRef &r_result);
void QdExecMathDivArrayByArray(QdExecContext &ctx, QdArrayRef a, QdArrayRef b,
                               QdArrayRef &r_result);
void QdExecMathModArrayByArray(QdExecContext &ctx, QdArrayRef a, QdArrayRef b,
                               QdArrayRef &r_result);
void QdExecMathWrapArrayByArray(QdExecContext &ctx, QdArrayRef a, QdArrayRef b,
                                QdArrayRef &r_result);

void QdExecMathEvalBitAnd(QdExecContext &ctx, uint32_t a, uint32_t b, uint32_t &r_result);
void QdExecMathEvalBitOr(QdExecContext &ctx, uint32_t a, uint32_t b, uint32_t &r_result);
void QdExecMathEvalBitXor(QdExecContext &ctx, uint32_t a, uint32_t b, uint32_t &r_result);
void QdExecMathEvalBitNot(QdExecContext &ctx, uint32_t a, uint32_t &r_result);
