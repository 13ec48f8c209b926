// Extents, matrix product, transpose and dot product of arrays keyed by integer lists.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

#include <string>

#include "tests/engine/script/script_fixture.h"

namespace {

// Writes matrices as short strings, runs the array functions on them and compares the results as
// strings again. Make and Show use the same two delimiters, so expected results read like the
// inputs. All calls of a test share one context and the global error list, and Show empties both
// after an error so that the next call starts afresh.
class MatricesTest : public ScriptTest {
 protected:
  // An array from "key=value;key=value"; values that read as numbers stay text, as scripts give.
  QdAutoRef<QdArrayRef> Make(const char *pairs) {
    QdAutoRef<QdArrayRef> array;
    EXPECT_TRUE(QdStringSplit(Utf8(pairs), Utf8(";"), Utf8("="), 0, &array));
    return array;
  }

  std::string Extents(const char *pairs) {
    QdStringRef text = nullptr;
    QdExecArraysEvalExtents(ctx, Make(pairs), text);
    QdAutoRef<QdStringRef> held(text);
    return Text(held);
  }

  // "key=value" lines in key order, or "error N".
  std::string Show(QdArrayRef array) {
    // Tested before the array is touched, because the callers' result pointers start null and a
    // failed call need not fill them.
    if (ctx.hasError()) {
      std::string all = ListText(gExecErrors);
      gExecErrors->clear();
      ctx.setStatus(kQdExecStatusNormal);
      // The number before the first comma is the code of the first error.
      return "error " + all.substr(0, all.find(','));
    }
    // The caller's holder keeps its own reference, so this one takes another.
    QdAutoRef<QdArrayRef> held = QdAutoRef<QdArrayRef>::Retained(array);
    QdStringRef text = nullptr;
    QdExecArraysCombineByDelimiters(ctx, held, Utf8(";"), Utf8("="), text);
    QdAutoRef<QdStringRef> held_text(text);
    return Text(held_text);
  }

  std::string Multiply(const char *left, const char *right) {
    QdArrayRef product = nullptr;
    QdExecArraysEvalMatrixmultiply(ctx, Make(left), Make(right), product);
    QdAutoRef<QdArrayRef> held(product);
    return Show(held);
  }

  std::string Transpose(const char *pairs) {
    QdArrayRef result = nullptr;
    QdExecArraysEvalTranspose(ctx, Make(pairs), result);
    QdAutoRef<QdArrayRef> held(result);
    return Show(held);
  }

  QdExecContext ctx{nullptr, nullptr, nullptr};
};

TEST_F(MatricesTest, ExtentsPerDimension) {
  // Each line is the lowest and highest index of one dimension: first indices 1, 1 and 3 give
  // "1,3". Holes such as 3,2 do not matter.
  EXPECT_EQ(Extents("1,1=a;1,2=b;3,1=c"), "1,3\n1,2");
  // One key that is not a list of integers empties the whole answer, as do keys of differing
  // lengths below.
  EXPECT_EQ(Extents("1,1=a;1,2=b;3,1=c;x=d"), "");
  EXPECT_EQ(Extents("1=a;5=b;3=c"), "1,5");
  EXPECT_EQ(Extents("1,1=a;2=b"), "");
  EXPECT_EQ(Extents("1,=a"), "");
  EXPECT_EQ(Extents(""), "");
}

TEST_F(MatricesTest, ProductAndTranspose) {
  const char *a = "1,1=1;1,2=2;1,3=3;2,1=4;2,2=5;2,3=6";
  const char *b = "1,1=7;1,2=8;2,1=9;2,2=10;3,1=11;3,2=12";
  // Element 1,1 is 1*7 + 2*9 + 3*11 = 58.
  EXPECT_EQ(Multiply(a, b), "1,1=58;1,2=64;2,1=139;2,2=154");
  // Three rows would fit three columns, but these rows run from 0 to 2 and the columns from 1 to
  // 3; the ranges themselves must agree.
  EXPECT_EQ(Multiply(a, "0,0=1;0,1=2;1,0=3;1,1=4;2,0=5;2,1=6"), "error 305");
  EXPECT_EQ(Multiply(a, a), "error 305");
  EXPECT_EQ(Multiply(a, ""), "error 305");
  EXPECT_EQ(Multiply("1,1=x", "1,1=2"), "error 305");
  EXPECT_EQ(Multiply("", ""), "");
  EXPECT_EQ(Transpose("1,1=a;1,2=b;2,1=c;2,2=d;3,1=e;3,2=f"),
            "1,1=a;1,2=c;1,3=e;2,1=b;2,2=d;2,3=f");
  EXPECT_EQ(Transpose(""), "error 601");
  // Without 1,2 the matrix has a hole, which extents accept and transpose refuses.
  EXPECT_EQ(Transpose("1,1=a;1,3=b"), "error 601");
  EXPECT_EQ(Transpose("1=a;2=b"), "error 601");
}

// Indices at the ends of the 32-bit range still make whole matrices; ranges spanning all of it
// are too large for any array.
TEST_F(MatricesTest, IndicesAtTheEndsOfTheIntegerRange) {
  EXPECT_EQ(Transpose("2147483647,1=a"), "1,2147483647=a");
  EXPECT_EQ(Transpose("1,2147483646=a;1,2147483647=b"), "2147483646,1=a;2147483647,1=b");
  EXPECT_EQ(Multiply("2147483647,2147483647=2", "2147483647,2147483647=3"),
            "2147483647,2147483647=6");
  // Each dimension spans 4294967296 indices, a count that 32 bits cannot hold, although only two
  // elements exist.
  EXPECT_EQ(Transpose("-2147483648,-2147483648=a;2147483647,2147483647=b"), "error 601");
  EXPECT_EQ(Multiply("-2147483648,-2147483648=1;2147483647,2147483647=1", "1,1=1"), "error 305");
}

TEST_F(MatricesTest, DotProduct) {
  double product = -1;
  // 1*3 + 2*4 = 11; the key "c", found only on the right, is ignored.
  QdExecArraysEvalVectordotproduct(ctx, Make("a=1;b=2"), Make("a=3;b=4;c=9"), product);
  EXPECT_EQ(product, 11);
  QdExecArraysEvalVectordotproduct(ctx, kQdEmptyArray, Make("a=3"), product);
  EXPECT_EQ(product, 0);
  // A left key missing on the right and a value that is no number give the same error.
  for (const char *right : {"a=3", "a=3;b=x"}) {
    QdExecArraysEvalVectordotproduct(ctx, Make("a=1;b=2"), Make(right), product);
    EXPECT_TRUE(ctx.hasError()) << right;
    EXPECT_EQ(ListText(gExecErrors).substr(0, 4), "891,") << right;
    gExecErrors->clear();
    ctx.setStatus(kQdExecStatusNormal);
  }
}

}  // namespace
