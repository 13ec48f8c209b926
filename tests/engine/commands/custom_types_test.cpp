// The custom property types through their callbacks: backdrops, named colours, number formats
// and stack-file versions read from text and written back.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

#include <string>

#include "engine/program/program.h"
#include "engine/properties/global_property_table.h"
#include "tests/engine/script/script_fixture.h"

namespace {

class CustomTypesTest : public ScriptTest {
 protected:
  // Colours parse by the display's rules, which the program's start-up installs.
  static void SetUpTestSuite() {
    ScriptTest::SetUpTestSuite();
    QdEngineInstallLibraries();
  }

  // The callback takes an untyped pointer, so the compiler cannot check that Native is the type it
  // reads; the caller has to pair them correctly. The result must hold a value reference, since
  // the payload is read as one.
  template <typename Native>
  std::string Format(void (*format)(QdExecContext *, const void *, QdExecValue *),
                     const Native &native) {
    QdExecValue value;
    format(&ctx, &native, &value);
    QdAutoRef<QdStringRef> text;
    EXPECT_FALSE(ctx.hasError());
    EXPECT_TRUE(ctx.convertToString(value.payload.valueRef, &text));
    // The text has its own reference by now, so the formatted value can be released before the
    // text is returned.
    QdExecValueRelease(value);
    return Text(text);
  }

  // The test framework builds a new fixture for each test, so an error left in this context does
  // not reach the next one.
  QdExecContext ctx{nullptr, nullptr, nullptr};
};

TEST_F(CustomTypesTest, Backdrops) {
  // The rows pin a shift of 136: "5" is stored as 141 and "164" as 300, and both print as they
  // were typed. "200" is stored unchanged but prints as 64, because 200 - 136 = 64. "301" is
  // beyond the shifted numbers and stays 301 both ways.
  const struct {
    const char *text;
    uint32_t kind, pattern;
    const char *formatted;
  } cases[] = {{"", 0, 0, "none"},     {"None", 0, 0, "none"}, {"0", 0, 0, "none"},
               {"5", 2, 141, "5"},     {"164", 2, 300, "164"}, {"301", 2, 301, "301"},
               {"200", 2, 200, "64"}};
  for (const auto &c : cases) {
    QdBackdrop backdrop = {};
    QdBackdropParse(&ctx, Utf8(c.text), &backdrop);
    EXPECT_EQ(backdrop.kind, c.kind) << c.text;
    // The pattern is compared only for pattern backdrops; the zeros in the "none" rows are
    // fillers.
    if (c.kind == kQdBackdropPattern) {
      EXPECT_EQ(backdrop.pattern, c.pattern) << c.text;
    }
    EXPECT_EQ(Format(QdBackdropFormat, backdrop), c.formatted) << c.text;
    QdBackdropFree(&ctx, &backdrop);
  }
  QdBackdrop colour = {};
  QdBackdropParse(&ctx, Utf8("red"), &colour);
  EXPECT_EQ(colour.kind, kQdBackdropColor);
  EXPECT_EQ(Format(QdBackdropFormat, colour), "red");
  // Parsed over a backdrop that already holds red: the failure must raise an error and leave the
  // earlier kind in place.
  QdBackdropParse(&ctx, Utf8("no such colour"), &colour);
  EXPECT_TRUE(ctx.hasError());
  EXPECT_EQ(ListText(gExecErrors).substr(0, 4), "415,");
  EXPECT_EQ(colour.kind, kQdBackdropColor);
  QdBackdropFree(&ctx, &colour);
}

TEST_F(CustomTypesTest, NamedColorsCompareByNameOrComponents) {
  QdNamedColor a = {}, b = {};
  QdNamedColorParse(&ctx, Utf8("Red"), &a);
  QdNamedColorParse(&ctx, Utf8("red"), &b);
  // With a name on both sides the names decide, and case does not count.
  EXPECT_TRUE(QdNamedColorEqual(a, b));
  QdNamedColor unnamed = {};
  QdNamedColorParse(&ctx, Utf8("255,0,0"), &unnamed);
  // The components are the same red, but one colour has a name and the other has none, so they are
  // not equal.
  EXPECT_FALSE(QdNamedColorEqual(a, unnamed));
  EXPECT_EQ(Format(QdNamedColorFormat, unnamed), "255,0,0");
  QdNamedColor copy;
  QdNamedColorCopy(unnamed, copy);
  // Neither the copy nor its source has a name, so this comparison goes by components.
  EXPECT_TRUE(QdNamedColorEqual(copy, unnamed));
  // The copy is cleared like the others, as it is a colour in its own right.
  for (QdNamedColor *c : {&a, &b, &unnamed, &copy}) QdNamedColorClear(*c);
}

// A colour name or hexadecimal notation is kept as the name; numbers, a palette number among
// them, give none; the empty text is the empty name and keeps the colour.
TEST_F(CustomTypesTest, NamedColorsKeepOnlyNames) {
  const struct {
    const char *text;
    bool named;
    QdColor color;
    // Multiplying by 257 widens an 8-bit component to 16 bits: 255 * 257 = 65535, which is 0xffff,
    // and 0 stays 0. The row "1" prints as its components, so the palette number itself is not
    // kept.
    const char *formatted;
  } cases[] = {{"Alice Blue", true, {239 * 257, 247 * 257, 255 * 257}, "Alice Blue"},
               {"#0000ff", true, {0, 0, 0xffff}, "#0000ff"},
               {"0,128,255", false, {0, 128 * 257, 0xffff}, "0,128,255"},
               {"1", false, {0xffff, 0xffff, 0xffff}, "255,255,255"}};
  for (const auto &c : cases) {
    QdNamedColor named = {};
    QdNamedColorParse(&ctx, Utf8(c.text), &named);
    ASSERT_FALSE(ctx.hasError()) << c.text;
    EXPECT_EQ(named.name != nullptr, c.named) << c.text;
    EXPECT_EQ(named.color.red, c.color.red) << c.text;
    EXPECT_EQ(named.color.green, c.color.green) << c.text;
    EXPECT_EQ(named.color.blue, c.color.blue) << c.text;
    EXPECT_EQ(Format(QdNamedColorFormat, named), c.formatted) << c.text;
    if (!c.named) {
      // Parses the empty text over a colour that has no name. The name becomes empty and the blue
      // component stays, yet the colour now prints as empty text instead of its numbers.
      QdNamedColorParse(&ctx, Utf8(""), &named);
      EXPECT_TRUE(QdNamedColorIsEmpty(named)) << c.text;
      EXPECT_EQ(named.color.blue, c.color.blue) << c.text;
      EXPECT_EQ(Format(QdNamedColorFormat, named), "") << c.text;
    }
    QdNamedColorClear(named);
  }
  QdNamedColor refused = {};
  QdNamedColorParse(&ctx, Utf8("no such colour"), &refused);
  EXPECT_TRUE(ctx.hasError());
  EXPECT_EQ(ListText(gExecErrors).substr(0, 4), "415,");
  EXPECT_NE(ListText(gExecErrors).find("no such colour"), std::string::npos);
  // A refused name is quoted in the error but not stored in the colour.
  EXPECT_EQ(refused.name, nullptr);
}

TEST_F(CustomTypesTest, NumberFormatsAndVersions) {
  QdNumberFormat format = {};
  QdNumberFormatTypeParse(&ctx, Utf8("0.00"), &format);
  // The two zeros after the point become two forced decimals.
  EXPECT_EQ(format.forced, 2);
  EXPECT_EQ(Format(QdNumberFormatTypeFormat, format), "0.00");
  uint32_t version = 0;
  QdStackFileVersionTypeParse(&ctx, Utf8("2.7.5"), &version);
  // The parts are weighted by 1000, 100 and 10: 2 * 1000 + 7 * 100 + 5 * 10 = 2750.
  EXPECT_EQ(version, 2750u);
  EXPECT_EQ(Format(QdStackFileVersionTypeFormat, version), "2.7.5");
  QdStackFileVersionTypeParse(&ctx, Utf8("9.0"), &version);
  EXPECT_TRUE(ctx.hasError());
  // A version that is refused leaves the number from the earlier parse untouched.
  EXPECT_EQ(version, 2750u);
}

}  // namespace

namespace {

// Holds the property's value for the two callbacks below. They are plain functions with untyped
// value pointers and rely on the row's type record to make those point at a uint32_t.
uint32_t sVersion = 0;
void GetVersion(QdExecContext *, void *, void *r_value) { *static_cast<uint32_t *>(r_value) = sVersion; }
void SetVersion(QdExecContext *, void *, const void *value) {
  sVersion = *static_cast<const uint32_t *>(value);
}

// A global property of a custom type converts through the record the start-up gave its row.
TEST_F(CustomTypesTest, GlobalRowsConvertThroughTheirTypeRecords) {
  QdExecPropertyTypesInstall();
  const uint32_t kStackFileVersion = 143;
  // The type records have to be installed before this, because the store and the fetch below find
  // their conversions through the row.
  EXPECT_EQ(QdGlobalPropertyFindRow(kStackFileVersion, false, false)->typeInfo,
            &kQdStackFileVersionType);
  EXPECT_EQ(QdGlobalPropertyFindRow(289, false, false)->typeInfo, &kQdNamedColorType);
  ASSERT_TRUE(QdGlobalPropertyInstall(kStackFileVersion, false, false, GetVersion, SetVersion,
                                      nullptr));
  QdExecValue written;
  // The extra reference belongs to written and is dropped by the release after the store.
  QdExecValueSetValueRef(written, QdValueRetain(Utf8("2.7")));
  // The text is parsed before SetVersion is called, so the setter sees a number: "2.7" gives 2 *
  // 1000 + 7 * 100 = 2700.
  QdGlobalPropertyStore(&ctx, kStackFileVersion, false, nullptr, written);
  QdExecValueRelease(written);
  EXPECT_FALSE(ctx.hasError());
  EXPECT_EQ(sVersion, 2700u);
  QdExecValue read;
  // The way back: GetVersion supplies 2700 and the type's formatter turns it into text. The last
  // part is zero and is left out, so the result is "2.7" and not "2.7.0".
  QdGlobalPropertyFetch(&ctx, kStackFileVersion, false, nullptr, &read);
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(QdExecValueCopyAsString(ctx, read, &text));
  QdExecValueRelease(read);
  EXPECT_EQ(Text(text), "2.7");
}

}  // namespace
