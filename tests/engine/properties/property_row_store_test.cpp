// Storing through property rows from a running statement: 16-bit rows refuse values past their
// range with error 453 at the statement's line and never reach their setter, and values in
// range arrive converted.
#include <gtest/gtest.h>

#include "engine/properties/property_table.h"
#include "engine/script/script.h"

namespace {

uint32_t gStored = 0;
int gCalls = 0;

void StoreUInt16(QdExecContext *, void *, const void *value) {
  gStored = *static_cast<const uint32_t *>(value);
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

}  // namespace
