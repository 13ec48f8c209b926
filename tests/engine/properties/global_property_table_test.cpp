// The global property table's rows and the reading and writing rule: the forms that select a
// row, the properties without one, and the rows whose module has not installed its workers.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/properties/properties.h"
#include "engine/script/script_error_list.h"
#include "engine/script/script_state.h"
#include "tests/support/value_text.h"

namespace {

class GlobalTableTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(QdScriptStateInitialize()); }
  void TearDown() override { QdScriptStateFinalize(); }
};

TEST_F(GlobalTableTest, EveryFormHasOneRow) {
  const QdPropertyTable *table = QdGlobalPropertyTableGet();
  ASSERT_EQ(table->count, 264u);
  EXPECT_EQ(table->parent, nullptr);
  std::set<std::tuple<uint32_t, uint8_t, uint8_t>> forms;
  for (uint32_t i = 0; i < table->count; i++) {
    const QdPropertyInfo &row = table->rows[i];
    EXPECT_TRUE(forms.insert({row.property, row.effective, row.isArray}).second)
        << QdGlobalPropertyRowName(i);
    EXPECT_EQ(row.mode, 0u);
    EXPECT_EQ(QdGlobalPropertyFindRow(row.property, row.effective, row.isArray), &row);
    if (row.type == kQdPropertyTypeEnum || row.type == kQdPropertyTypeSet) {
      EXPECT_NE(row.typeInfo, nullptr) << QdGlobalPropertyRowName(i);
    }
  }
}

TEST_F(GlobalTableTest, FormsSelectRows) {
  // The stack limit: a plain writable row and an effective read-only one.
  const QdPropertyInfo *plain = QdGlobalPropertyFindRow(623, false, false);
  const QdPropertyInfo *effective = QdGlobalPropertyFindRow(623, true, false);
  ASSERT_TRUE(plain && effective);
  EXPECT_NE(plain, effective);
  EXPECT_NE(plain->setter, nullptr);
  EXPECT_EQ(effective->setter, nullptr);
  // Rows without hasEffective answer either form.
  EXPECT_EQ(QdGlobalPropertyFindRow(13, true, false), QdGlobalPropertyFindRow(13, false, false));
  // The pasteboard data: indexed and unindexed rows.
  const QdPropertyInfo *keyed = QdGlobalPropertyFindRow(123, false, true);
  const QdPropertyInfo *whole = QdGlobalPropertyFindRow(123, false, false);
  ASSERT_TRUE(keyed && whole);
  EXPECT_NE(keyed, whole);
  // The library mapping has only the indexed form; "url" and the retired words have none.
  EXPECT_EQ(QdGlobalPropertyFindRow(746, false, false), nullptr);
  EXPECT_EQ(QdGlobalPropertyFindRow(662, false, false), nullptr);
  EXPECT_EQ(QdGlobalPropertyFindRow(28, false, false), nullptr);  // lockcolormap
  // Read-only rows named by the rule's tests.
  for (uint32_t readOnly : {98u, 619u, 330u, 297u})
    EXPECT_EQ(QdGlobalPropertyFindRow(readOnly, false, false)->setter, nullptr) << readOnly;
}

uint16_t TakeFirstCode() {
  QdAutoRef<QdStringRef> text;
  uint16_t code = 0;
  if (gExecErrors->getCount() > 0 && gExecErrors->copyText(&text))
    code = uint16_t(atoi(QdTestText(text).c_str()));
  gExecErrors->clear();
  return code;
}

TEST_F(GlobalTableTest, UnknownAndUnservedFormsRaise) {
  QdExecContext ctx(nullptr, nullptr, nullptr);
  QdExecValue value = {};
  QdGlobalPropertyFetch(&ctx, 662, false, nullptr, &value);
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusError);
  EXPECT_EQ(TakeFirstCode(), 456);

  ctx.setStatus(kQdExecStatusNormal);
  QdExecValueSetValueRef(value, QdValueRetain(kQdTrue));
  QdGlobalPropertyStore(&ctx, 623, true, nullptr, value);  // the effective stack limit
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusError);
  EXPECT_EQ(TakeFirstCode(), 448);
  QdExecValueRelease(value);
}

// A worker installed for a row is reached, with the index name in the reference position
// for the indexed form and null for the unindexed one.
QdNameRef sSeenIndex;
int sCalls;
void ProbeGet(QdExecContext *ctx, void *reference, void *r_value) {
  sSeenIndex = QdNameRef(reference);
  sCalls++;
  *(QdValueRef *)r_value = QdValueRetain(kQdTrue);
}

TEST_F(GlobalTableTest, InstalledWorkerIsReached) {
  const QdPropertyInfo *keyed = QdGlobalPropertyFindRow(118, false, true);  // dragdata[]
  ASSERT_FALSE(QdGlobalPropertyIsServed(keyed));
  ASSERT_TRUE(QdGlobalPropertyInstall(118, false, true, ProbeGet, nullptr, nullptr));
  EXPECT_TRUE(QdGlobalPropertyIsServed(keyed));
  QdExecContext ctx(nullptr, nullptr, nullptr);
  QdExecValue value = {};
  QdGlobalPropertyFetch(&ctx, 118, false, QdNAME("text"), &value);
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusNormal);
  EXPECT_EQ(sCalls, 1);
  EXPECT_TRUE(QdNameIsEqualToCaseless(sSeenIndex, QdNAME("text")));
  QdExecValueRelease(value);
  // The empty key means the unindexed row, which still refuses.
  QdGlobalPropertyFetch(&ctx, 118, false, kQdEmptyName, &value);
  EXPECT_EQ(TakeFirstCode(), 456);
  EXPECT_EQ(sCalls, 1);
  EXPECT_FALSE(QdGlobalPropertyInstall(746, false, false, ProbeGet, nullptr, nullptr));
}

}  // namespace
