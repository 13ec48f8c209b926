// Arrays through both byte forms and back, crafted and truncated bytes refused without a crash,
// the version texts the encoder accepts, and base conversion.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

#include <string>
#include <vector>

#include "tests/engine/script/script_fixture.h"

namespace {

// Drives array encoding, array decoding and base conversion through their exec entry points on one
// shared context. Sample builds the input, and Encode, Decode and Convert set the context's status
// back to normal before the call, so a failure in one step does not colour the next. A refusal
// shows as a null result from Encode and Decode, while Convert folds the error number into the
// text it returns. Refused encodings and conversions also add to gExecErrors, so a check that
// reads that list has to clear it before the next one.
class ArrayEncodingTest : public ScriptTest {
 protected:
  // A nested array with numbers, texts, a boolean, data and an empty element.
  QdAutoRef<QdArrayRef> Sample() {
    QdAutoRef<QdArrayRef> array, inner;
    QdAutoRef<QdNumberRef> integer, real;
    QdAutoRef<QdDataRef> data;
    // The zero and the 255 would be damaged if the data were handled as zero-ended or 7-bit text.
    const uint8_t bytes[] = {0, 1, 2, 255};
    EXPECT_TRUE(QdArrayCreateMutable(&array) && QdArrayCreateMutable(&inner));
    EXPECT_TRUE(QdNumberCreateWithInteger(-42, &integer) && QdNumberCreateWithReal(2.5, &real));
    EXPECT_TRUE(QdDataCreateWithBytes(bytes, sizeof bytes, &data));
    // The accented letters sit in the inner array, so this one entry covers both text encoding and
    // nesting.
    EXPECT_TRUE(QdArrayStoreValueAtIndex(inner, 1, Utf8("é and ü")));
    EXPECT_TRUE(QdArrayStoreValueAtIndex(inner, 2, integer));
    EXPECT_TRUE(QdArrayStoreValue(array, true, QdNAME("int"), integer));
    EXPECT_TRUE(QdArrayStoreValue(array, true, QdNAME("real"), real));
    EXPECT_TRUE(QdArrayStoreValue(array, true, QdNAME("Text"), Utf8("hello")));
    EXPECT_TRUE(QdArrayStoreValue(array, true, QdNAME("empty"), kQdEmptyString));
    EXPECT_TRUE(QdArrayStoreValue(array, true, QdNAME("nested"), inner));
    EXPECT_TRUE(QdArrayStoreValue(array, true, QdNAME("flag"), kQdTrue));
    EXPECT_TRUE(QdArrayStoreValue(array, true, QdNAME("data"), data));
    return array;
  }

  QdAutoRef<QdDataRef> Encode(QdArrayRef array, const char *version) {
    QdAutoRef<QdStringRef> text;
    // With a null version the text stays null, which selects the current form; "6.5" selects the
    // legacy one.
    if (version != nullptr) text = Utf8(version);
    QdDataRef data = nullptr;
    ctx.setStatus(kQdExecStatusNormal);
    // data stays null when the encoder refuses, so callers test the returned holder instead of the
    // context.
    QdExecArraysEvalArrayencode(ctx, array, text, data);
    return QdAutoRef<QdDataRef>(data);
  }

  // Null when decoding fails.
  QdAutoRef<QdArrayRef> Decode(const std::vector<uint8_t> &bytes) {
    QdAutoRef<QdDataRef> data;
    EXPECT_TRUE(QdDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &data));
    QdArrayRef array = nullptr;
    ctx.setStatus(kQdExecStatusNormal);
    QdExecArraysEvalArraydecode(ctx, data, array);
    // The null array and the context's error must come together: an error with an array, or a null
    // without an error, fails here even when the calling test expects a refusal.
    EXPECT_EQ(array == nullptr, ctx.hasError());
    return QdAutoRef<QdArrayRef>(array);
  }

  static std::vector<uint8_t> Bytes(QdDataRef data) {
    const uint8_t *p = QdDataGetBytePtr(data);
    return std::vector<uint8_t>(p, p + QdDataGetLength(data));
  }

  std::string Element(QdArrayRef array, const char *key) {
    QdValueRef value;
    // The markers in angle brackets keep a lost key apart from an entry whose text is really
    // empty.
    if (!QdArrayFetchValue(array, true, QdNAME(key), &value)) return "<missing>";
    QdAutoRef<QdStringRef> text;
    if (!QdExecConvertToString(ctx, value, &text)) return "<no text>";
    return Text(text);
  }

  std::string Convert(const char *text, uint32_t from, uint32_t to) {
    QdStringRef result = nullptr;
    ctx.setStatus(kQdExecStatusNormal);
    QdExecArraysEvalBaseconvert(ctx, Utf8(text), from, to, result);
    // Held before the error check, so the result has an owner on both return paths.
    QdAutoRef<QdStringRef> held(result);
    if (ctx.hasError()) {
      std::string all = ListText(gExecErrors);
      gExecErrors->clear();
      // Keeps what stands before the first comma, the error number, so a refused digit gives
      // "error 42". The list is already cleared, so the next conversion starts with no old error
      // in front.
      return "error " + all.substr(0, all.find(','));
    }
    return Text(held);
  }

  QdExecContext ctx{nullptr, nullptr, nullptr};
};

TEST_F(ArrayEncodingTest, BothFormsRoundTrip) {
  QdAutoRef<QdArrayRef> sample = Sample();
  QdAutoRef<QdDataRef> current = Encode(sample, nullptr);
  ASSERT_TRUE(current);
  // The first byte tells the two forms apart: 6 for the current one, 5 for the legacy one.
  EXPECT_EQ(Bytes(current)[0], 6);
  QdAutoRef<QdArrayRef> back = Decode(Bytes(current));
  ASSERT_TRUE(back);
  // The current form keeps the kind of each value, so the whole array compares equal; the legacy
  // form below can only be compared entry by entry as text.
  EXPECT_TRUE(QdValueIsEqualTo(back, sample));

  QdAutoRef<QdDataRef> legacy = Encode(sample, "6.5");
  ASSERT_TRUE(legacy);
  EXPECT_EQ(Bytes(legacy)[0], 5);
  back = Decode(Bytes(legacy));
  ASSERT_TRUE(back);
  // The legacy form keeps texts, numbers and nesting; other kinds come back as their text.
  EXPECT_EQ(QdArrayGetCount(back), QdArrayGetCount(sample));
  EXPECT_EQ(Element(back, "int"), "-42");
  EXPECT_EQ(Element(back, "real"), "2.5");
  EXPECT_EQ(Element(back, "Text"), "hello");
  EXPECT_EQ(Element(back, "flag"), "true");
  // Shows that the key itself survived, since a dropped entry would read "<missing>".
  EXPECT_EQ(Element(back, "empty"), "");
  QdValueRef nested;
  ASSERT_TRUE(QdArrayFetchValue(back, true, QdNAME("nested"), &nested));
  // The inner array was filled by the index 1 and is read here by the name "1"; both reach the
  // same entry.
  EXPECT_EQ(Element(static_cast<QdArrayRef>(nested), "1"), "é and ü");

  // The empty array in both forms, and the empty form byte.
  for (const char *version : {(const char *)nullptr, "6.5"}) {
    QdAutoRef<QdDataRef> empty = Encode(kQdEmptyArray, version);
    ASSERT_TRUE(empty);
    QdAutoRef<QdArrayRef> decoded = Decode(Bytes(empty));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(QdArrayGetCount(decoded), 0u);
  }
  EXPECT_TRUE(Decode({2}));
}

TEST_F(ArrayEncodingTest, VersionTexts) {
  QdAutoRef<QdArrayRef> sample = Sample();
  // The cases sit on the edges: 2.4 is taken and 2.3 refused, 8.1 is taken and 8.1.1 refused. A
  // third part alone is no fault, as 8.0.9 passes, but a lone "8" is refused.
  const struct {
    const char *version;
    int first;  // -1: refused with 632
  } cases[] = {{"7.0", 6}, {"8.1", 6}, {"8.0.9", 6}, {"8.1.1", -1}, {"2.4", 5}, {"6.5", 5},
               {"9.0", -1}, {"2.3", -1}, {"8", -1},   {"x", -1}};
  for (const auto &c : cases) {
    QdAutoRef<QdDataRef> data = Encode(sample, c.version);
    if (c.first < 0) {
      EXPECT_FALSE(data) << c.version;
      // The comma is part of the comparison, so a longer number starting with 632 would not match.
      EXPECT_EQ(ListText(gExecErrors).substr(0, 4), "632,") << c.version;
      gExecErrors->clear();
    } else {
      ASSERT_TRUE(data) << c.version;
      EXPECT_EQ(Bytes(data)[0], c.first) << c.version;
    }
  }
}

TEST_F(ArrayEncodingTest, TruncatedAndCraftedBytesFail) {
  QdAutoRef<QdArrayRef> sample = Sample();
  for (const char *version : {(const char *)nullptr, "6.5"}) {
    // The prefixes run from no bytes at all to one byte short of the full encoding, so a cut
    // inside a tag, a length or a text is tried in both forms.
    std::vector<uint8_t> bytes = Bytes(Encode(sample, version));
    // Every proper prefix is refused.
    for (size_t length = 0; length < bytes.size(); ++length)
      EXPECT_FALSE(Decode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length)))
          << (version ? version : "current") << " prefix " << length;
  }
  const std::vector<std::vector<uint8_t>> crafted = {
      {6, 13, 0xff, 0xff, 0xff, 0xff},                   // a count far beyond the bytes
      {6, 10, 0x7f, 0xff, 0xff, 0xff, 1},                // a data length beyond the bytes
      {6, 13, 0, 0, 0, 1, 0xff, 0xff, 0xff, 0xff, 0},    // a key length beyond the bytes
      {6, 16},                                           // an unknown tag
      {6, 8, 0, 1, 'a'},                                 // a lone string, not an array
      {6, 11, 0},                                        // bytes after the value
      {5, 0xff, 0xff, 0xff, 0xff},                       // a legacy count beyond the bytes
      {5, 0, 0, 0, 1, 2, 0xff, 0xff, 0xff, 0xff, 'k', 0},  // an entry size beyond the bytes
      {5, 0, 0, 0, 1, 2, 0, 0, 0, 6, 'k', 0, 0, 0, 0, 9, 0},  // a text beyond its entry
      {5, 0, 0, 0, 1, 7, 0, 0, 0, 6, 'k', 0, 0, 0, 0, 0, 0},  // an unknown kind
      {5, 0, 0, 0, 0, 1},                                // no end byte
  };
  for (const auto &bytes : crafted) EXPECT_FALSE(Decode(bytes)) << bytes.size();

  // Nesting deeper than the limit is refused instead of recursing without end.
  std::vector<uint8_t> deep = {6};
  // The bound is inclusive, so this opens kQdArrayDecodeMaxDepth + 2 levels, each an array of one
  // element, around the empty array pushed last.
  for (uint32_t i = 0; i <= kQdArrayDecodeMaxDepth + 1; ++i)
    deep.insert(deep.end(), {12, 0, 0, 0, 1});
  deep.push_back(11);
  EXPECT_FALSE(Decode(deep));
  std::vector<uint8_t> shallow = {6};
  // Ten levels of the same bytes decode, which shows that the deep case fails for its depth and
  // not for its layout.
  for (int i = 0; i < 10; ++i) shallow.insert(shallow.end(), {12, 0, 0, 0, 1});
  shallow.push_back(11);
  EXPECT_TRUE(Decode(shallow));
}

TEST_F(ArrayEncodingTest, NestingBeyondTheReadersLimitIsNotWritten) {
  // levels[0] holds levels[1] under the key 1, and so on.
  auto nested = [](uint32_t depth) {
    // The innermost array exists before the loop, so nested(depth) holds depth + 1 arrays:
    // nested(0) is a single array with 1 under the key 1.
    QdAutoRef<QdArrayRef> inner;
    EXPECT_TRUE(QdArrayCreateMutable(&inner) && QdArrayStoreValueAtIndex(inner, 1, kQdOne));
    for (uint32_t i = 0; i < depth; ++i) {
      QdAutoRef<QdArrayRef> outer;
      EXPECT_TRUE(QdArrayCreateMutable(&outer) && QdArrayStoreValueAtIndex(outer, 1, inner));
      // Moves the holder on to the new outer array, which keeps the old one as its element; outer
      // itself goes away at the end of each pass.
      inner = outer;
    }
    return inner;
  };
  for (const char *version : {(const char *)nullptr, "6.5"}) {
    // kQdArrayDecodeMaxDepth arrays in all, which both forms must write and read back.
    QdAutoRef<QdDataRef> data = Encode(nested(kQdArrayDecodeMaxDepth - 1), version);
    ASSERT_TRUE(data);
    EXPECT_TRUE(Decode(Bytes(data)));
    // Two arrays deeper, the encoder itself must refuse; otherwise it would produce bytes that
    // Decode then rejects.
    EXPECT_FALSE(Encode(nested(kQdArrayDecodeMaxDepth + 1), version));
  }
}

TEST_F(ArrayEncodingTest, BaseConvertExamples) {
  // Values wrap at 32 bits: hexadecimal 100000000 is 2 to the power 32 and comes out as "0". A
  // lone sign counts as a signed zero, while empty text is error 42. With both bases wrong, as in
  // 1 and 1, the source base is reported first, with 41 and not 39.
  const struct {
    const char *text;
    uint32_t from, to;
    const char *expected;
  } cases[] = {
      {"FF", 16, 10, "255"},        {"ff", 16, 10, "255"},      {"-101", 2, 10, "-5"},
      {"255", 10, 16, "FF"},        {"Z", 36, 2, "100011"},     {"100000000", 16, 10, "0"},
      {"-", 10, 10, "-0"},          {"+7", 10, 2, "111"},       {"0", 10, 36, "0"},
      {"1G", 16, 10, "error 42"},   {"", 10, 10, "error 42"},   {"12", 37, 10, "error 41"},
      {"12", 10, 37, "error 39"},   {"12", 1, 1, "error 41"},   {"12", 10, 1, "error 39"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Convert(c.text, c.from, c.to), c.expected) << c.text << " " << c.from << " " << c.to;
}

}  // namespace
