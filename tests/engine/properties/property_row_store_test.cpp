// Storing through property rows from a running statement: 16-bit rows refuse values past their
// range with error 453 at the statement's line and never reach their setter, and values in
// range arrive converted; an empty value of any kind written to an optional row passes no value.
#include <gtest/gtest.h>

#include "engine/properties/property_table.h"
#include "engine/script/script.h"
#include "tests/support/value_text.h"

namespace {

uint32_t gStored = 0;
int gCalls = 0;

void StoreUInt16(QdExecContext *, void *, const void *value) {
  gStored = *static_cast<const uint32_t *>(value);
  ++gCalls;
}

// What the optional point row's setter last received: a point, or nothing (null).
bool gGotNothing = false;
QdPoint gGotPoint = {0, 0};

void StoreOptionalPoint(QdExecContext *, void *, const void *value) {
  gGotNothing = value == nullptr;
  if (value != nullptr) gGotPoint = *static_cast<const QdPoint *>(value);
  ++gCalls;
}

class PropertyRowStoreTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(QdScriptStateInitialize()); }
  static void TearDownTestSuite() { QdScriptStateFinalize(); }
  void SetUp() override {
    gExecErrors->clear();
    gCalls = 0;
  }

  // Stores the value, taking over its reference, as a statement at line 12, column 3 would.
  bool StoreValue(const QdPropertyInfo &row, QdExecValue value) {
    QdExecContext ctx(nullptr, nullptr, nullptr);
    ctx.setLineAndColumn(12, 3);
    QdExecStoreProperty(&ctx, &row, nullptr, value);
    QdExecValueRelease(value);
    return !ctx.hasError();
  }

  // Stores the number as a statement at line 12, column 3 would.
  bool Store(const QdPropertyInfo &row, double number) {
    QdExecContext ctx(nullptr, nullptr, nullptr);
    ctx.setLineAndColumn(12, 3);
    QdExecValue value;
    value.type = kQdExecValueTypeDouble;
    value.payload.doubleValue = number;
    QdExecStoreProperty(&ctx, &row, nullptr, value);
    return !ctx.hasError();
  }

  static std::string Errors() {
    QdAutoRef<QdStringRef> text;
    if (gExecErrors->getCount() == 0 || !gExecErrors->copyText(&text)) return "";
    char *chars = nullptr;
    uint32_t count = 0;
    if (!QdStringConvertToUTF8(text, &chars, &count)) return "<none>";
    std::string result(chars, count);
    QdMemoryDeallocate(chars);
    return result;
  }
};

TEST_F(PropertyRowStoreTest, SixteenBitRowRefusesSeventyThousandAtTheStatement) {
  const QdPropertyInfo row = {1, 0, kQdPropertyTypeUInt16, nullptr, nullptr, StoreUInt16,
                              0, 0, kQdPropertyModeObject};
  EXPECT_FALSE(Store(row, 70000));
  EXPECT_EQ(Errors(), "453,12,3");
  EXPECT_EQ(gCalls, 0);

  gExecErrors->clear();
  EXPECT_TRUE(Store(row, 65535));
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(gStored, 65535u);
  EXPECT_EQ(Errors(), "");
}

TEST_F(PropertyRowStoreTest, EmptyOfEveryKindWritesNoValueToAnOptionalRow) {
  const QdPropertyInfo row = {1, 0, kQdPropertyTypeOptionalPoint, nullptr, nullptr,
                              StoreOptionalPoint, 0, 0, kQdPropertyModeObject};
  struct Case {
    const char *label;
    QdExecValueType type;
    QdValueRef reference;
  } const cases[] = {
      {"literal empty", kQdExecValueTypeStringRef, kQdEmptyString},
      {"empty name", kQdExecValueTypeNameRef, kQdEmptyName},
      {"boxed empty", kQdExecValueTypeValueRef, kQdEmptyString},
      {"nothing", kQdExecValueTypeNone, nullptr},
  };
  for (const Case &c : cases) {
    gCalls = 0;
    gGotNothing = false;
    QdExecValue value;
    value.type = c.type;
    value.payload.valueRef = c.reference != nullptr ? QdValueRetain(c.reference) : nullptr;
    EXPECT_TRUE(StoreValue(row, value)) << c.label << ": " << Errors();
    EXPECT_EQ(gCalls, 1) << c.label;
    EXPECT_TRUE(gGotNothing) << c.label;
  }

  // A point is still a point, and text that is not one is refused.
  QdExecValue point;
  QdExecValueSetValueRef(point, QdTestString("3,4").take());
  EXPECT_TRUE(StoreValue(row, point)) << Errors();
  EXPECT_FALSE(gGotNothing);
  EXPECT_EQ(gGotPoint.x, 3);
  EXPECT_EQ(gGotPoint.y, 4);
  gCalls = 0;
  QdExecValue bad;
  QdExecValueSetValueRef(bad, QdTestString("sideways").take());
  EXPECT_FALSE(StoreValue(row, bad));
  EXPECT_EQ(gCalls, 0);
}

}  // namespace
