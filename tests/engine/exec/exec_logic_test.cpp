// Equality, order and the type tests on values a script cannot write directly: null, data,
// empty and nested arrays, the key rule of the among-the-keys test, and the remainder of mod.
#include "engine/exec/exec_logic.h"

#include <math.h>

#include "engine/exec/exec_arithmetic.h"
#include "engine/script/eval_value.h"
#include "tests/engine/script/script_fixture.h"
#include "tests/support/value_text.h"

namespace {

// Builds engine values by hand and passes them straight to the evaluation functions, with no
// script text in between. The static helpers return owning references, so a temporary made in an
// argument list lives until the whole call has returned. gtest constructs the fixture anew for
// each test, and with it the execution context. Inside one test the context's status and case
// setting carry over from call to call, so the order of calls matters wherever a test changes
// either.
class ExecLogicTest : public ScriptTest {
 protected:
  static QdAutoRef<QdValueRef> Number(double value) {
    QdAutoRef<QdNumberRef> number;
    EXPECT_TRUE(QdNumberCreateWithReal(value, &number));
    // take() gives up the number's reference and the new holder adopts it, so none is leaked or
    // released twice.
    return QdAutoRef<QdValueRef>(number.take());
  }
  static QdAutoRef<QdValueRef> Data(const char *bytes) {
    QdAutoRef<QdDataRef> data;
    EXPECT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes),
                                      static_cast<uint32_t>(strlen(bytes)), &data));
    return QdAutoRef<QdValueRef>(data.take());
  }
  static QdAutoRef<QdNameRef> Key(const char *text) {
    QdAutoRef<QdNameRef> name;
    EXPECT_TRUE(QdNameCreateWithNativeChars(text, static_cast<uint32_t>(strlen(text)), &name));
    return name;
  }
  // An array of keys and numbers.
  static QdAutoRef<QdArrayRef> Array(std::initializer_list<std::pair<const char *, double>> rows) {
    QdAutoRef<QdArrayRef> array;
    EXPECT_TRUE(QdArrayCreateMutable(&array));
    for (auto &[key, value] : rows)
      EXPECT_TRUE(QdArrayStoreValue(array, false, Key(key), Number(value)));
    return array;
  }
  // A missing key gives -999, which fails the caller's expectation instead of reading a null
  // value. The cast is unchecked, so the elements must be numbers, as Array stores them.
  static double Element(QdArrayRef array, const char *key) {
    QdValueRef value = nullptr;
    if (!QdArrayFetchValue(array, false, Key(key), &value)) return -999;
    return QdNumberFetchAsReal(static_cast<QdNumberRef>(value));
  }

  bool Equal(QdValueRef a, QdValueRef b) {
    bool equal = false;
    // A comparison that fails is reported here, apart from its answer.
    EXPECT_TRUE(QdExecLogicValuesAreEqual(ctx, a, b, &equal));
    return equal;
  }

  QdExecContext ctx{nullptr, nullptr, nullptr};
};

TEST_F(ExecLogicTest, NullAndEmptyValuesCompareAsTheRulesSay) {
  QdAutoRef<QdArrayRef> empty;
  ASSERT_TRUE(QdArrayCreateMutable(&empty));
  EXPECT_TRUE(Equal(kQdNull, Number(0)));
  EXPECT_TRUE(Equal(kQdNull, kQdEmptyString));
  EXPECT_TRUE(Equal(empty, kQdEmptyString));
  // The array's only element is 1, yet the array does not stand for its content.
  EXPECT_FALSE(Equal(Array({{"a", 1}}), Number(1)));
  // Starts true, so the expected false must have been written by the call.
  bool result = true;
  QdExecArraysEvalIsAnArray(ctx, empty, result);
  EXPECT_FALSE(result);
}

TEST_F(ExecLogicTest, DataComparesByBytesWhateverTheOptions) {
  EXPECT_TRUE(Equal(Data("ab"), Data("ab")));
  // The context still ignores case, as the comparison with text below shows, so this inequality
  // comes from the bytes alone.
  EXPECT_FALSE(Equal(Data("ab"), Data("AB")));
  EXPECT_TRUE(Equal(Data("ab"), QdTestString("AB")));  // data and text compare as text
}

TEST_F(ExecLogicTest, TypeTests) {
  struct Case {
    QdAutoRef<QdValueRef> value;
    bool isBoolean, isNumber, isInteger;
  };
  // Values are judged by what they read as: "3.0" is an integer because its value is whole, while
  // the number 1 is no boolean.
  const Case kCases[] = {
      {QdAutoRef<QdValueRef>::Retained(QdTestString("3.0")), false, true, true},
      {QdAutoRef<QdValueRef>::Retained(QdTestString("3.5")), false, true, false},
      {QdAutoRef<QdValueRef>::Retained(kQdEmptyString), false, false, false},
      {QdAutoRef<QdValueRef>::Retained(QdTestString("FALSE")), true, false, false},
      {Number(1), false, true, true},
      {Data("true"), true, false, false},
  };
  for (const Case &c : kCases) {
    bool is_boolean, is_number, is_integer, is_not_number;
    QdExecLogicEvalIsABoolean(ctx, c.value, is_boolean);
    QdExecMathEvalIsANumber(ctx, c.value, is_number);
    QdExecMathEvalIsAnInteger(ctx, c.value, is_integer);
    QdExecMathEvalIsNotANumber(ctx, c.value, is_not_number);
    EXPECT_EQ(is_boolean, c.isBoolean) << QdTestDescription(c.value);
    EXPECT_EQ(is_number, c.isNumber) << QdTestDescription(c.value);
    EXPECT_EQ(is_integer, c.isInteger) << QdTestDescription(c.value);
    EXPECT_EQ(is_not_number, !c.isNumber);
  }
  // Asking about a value that does not convert is no error.
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusNormal);
}

TEST_F(ExecLogicTest, KeysMatchCaselesslyOnlyWhileTextDoes) {
  QdAutoRef<QdArrayRef> array = Array({{"A", 1}});
  bool among = false;
  QdExecArraysEvalIsAmongTheKeysOf(ctx, Key("a"), array, among);
  EXPECT_TRUE(among);
  // The setting is read at each call: "a" found the stored "A" before this line and no longer does
  // after it.
  ctx.setCaseSensitive(true);
  QdExecArraysEvalIsAmongTheKeysOf(ctx, Key("a"), array, among);
  EXPECT_FALSE(among);
  QdExecArraysEvalIsNotAmongTheKeysOf(ctx, Key("A"), array, among);
  EXPECT_FALSE(among);
}

TEST_F(ExecLogicTest, ArrayWalksKeepLeftOnlyKeysAndRefuseRightOnlyOnes) {
  QdArrayRef result = nullptr;
  QdAutoRef<QdArrayRef> empty;
  ASSERT_TRUE(QdArrayCreateMutable(&empty));
  // An empty left side gives an empty result without an error, although the right side has a key
  // it lacks. A left side with elements is refused in that case, as the last call shows.
  QdExecMathAddArrays(ctx, empty, Array({{"a", 1}}), result);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(QdArrayGetCount(result), 0u);
  // The result arrives owned, so it is released before the pointer is reused.
  QdValueRelease(result);

  result = nullptr;
  QdExecMathAddArrays(ctx, Array({{"a", 1}, {"b", 2}}), Array({{"a", 10}}), result);
  ASSERT_NE(result, nullptr);
  // 1 + 10 gives 11, while "b" has no partner and keeps its 2.
  EXPECT_EQ(Element(result, "a"), 11);
  EXPECT_EQ(Element(result, "b"), 2);
  QdValueRelease(result);

  // The add command's walk: the source holds a key the container lacks.
  result = nullptr;
  QdExecMathAddArrays(ctx, Array({{"a", 1}}), Array({{"a", 1}, {"b", 1}}), result);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusError);
  EXPECT_EQ(ListText(gExecErrors).substr(0, 2), "8,");
}

TEST_F(ExecLogicTest, InfiniteOperandsPassUnchecked) {
  double result = 0;
  EXPECT_TRUE(QdExecMathCheckedAdd(ctx, INFINITY, 1, result));
  EXPECT_EQ(result, INFINITY);
  // A zero divisor raises no error when the dividend is infinite.
  EXPECT_TRUE(QdExecMathCheckedDivide(ctx, INFINITY, 0, result));
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusNormal);
}

// mod gives fmod's answer, sign of a zero remainder included, for whole and other operands.
TEST_F(ExecLogicTest, ModMatchesFmod) {
  // The remainder takes the sign of the dividend: -7 mod 3 is -1 and 7 mod -3 is 1.
  // 9007199254740993 has no double of its own and rounds to 9007199254740992, so its remainder by
  // 10 is 2.
  const double pairs[][2] = {{7, 3},      {-7, 3},    {7, -3},       {-7, -3},     {6, 3},
                             {-6, 3},     {0, 5},     {-0.0, 5},     {7.5, 2},     {-7.5, 2},
                             {1e300, 7},  {9007199254740993.0, 10},   {4e15, 1000003},
                             {123456789, 1000003}, {5, 0.5}, {2, 9007199254740992.0}};
  for (const auto &pair : pairs) {
    double result = 0;
    ASSERT_TRUE(QdExecMathCheckedMod(ctx, pair[0], pair[1], result));
    double expected = fmod(pair[0], pair[1]);
    EXPECT_EQ(result, expected) << pair[0] << " mod " << pair[1];
    // -0.0 equals 0.0 under EXPECT_EQ, so the sign needs its own check: -6 mod 3 must give -0.0.
    EXPECT_EQ(signbit(result), signbit(expected)) << pair[0] << " mod " << pair[1];
  }
  double result = 0;
  EXPECT_FALSE(QdExecMathCheckedMod(ctx, 5, 0, result));
  ctx.setStatus(kQdExecStatusNormal);
}

}  // namespace
