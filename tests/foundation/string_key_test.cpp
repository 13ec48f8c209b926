// Keys from strings without new strings: the held text of both forms, and native text folded
// and lowercased into a buffer byte for byte as the in-place case changes leave a native string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/api/string_key.h"
#include "foundation/foundation.h"

namespace {

// Takes the length from the std::string instead of looking for a terminator, so a text with a zero
// byte inside reaches the string whole.
QdAutoRef<QdStringRef> NativeString(const std::string &text) {
  QdAutoRef<QdStringRef> string;
  EXPECT_TRUE(QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &string));
  return string;
}

// Each byte alone, and runs mixing letters with each byte.
std::vector<std::string> ByteTexts() {
  std::vector<std::string> texts;
  // Starts at 1 because the zero byte has its own text below, built with an explicit length: a
  // plain literal would end at the zero. Together that makes 255 * 2 + 2 = 512 texts.
  for (int byte = 1; byte < 256; ++byte) {
    texts.push_back(std::string(1, char(byte)));
    texts.push_back("Ab" + std::string(1, char(byte)) + "Zz");
  }
  texts.push_back("");
  texts.push_back(std::string("\0A", 2));
  return texts;
}

TEST(StringKeyTest, FoldingIntoABufferMatchesFoldingTheString) {
  for (QdStringOptions options : {0u, 1u, 2u, 3u}) {
    for (const std::string &text : ByteTexts()) {
      // The middle byte names the case: in a five-byte run 5 / 2 = 2 is the varied byte between
      // "Ab" and "Zz", and in a single byte it is index 0.
      SCOPED_TRACE(testing::Message() << "options " << options << " byte "
                                      << int(uint8_t(text.empty() ? 0 : text[text.size() / 2])));
      QdAutoRef<QdStringRef> original = NativeString(text), folded;
      // Folding changes a string in place, so it works on a mutable copy.
      ASSERT_TRUE(QdStringMutableCopy(original, &folded));
      ASSERT_TRUE(QdStringFold(folded, options));
      // The buffer has exactly the size of the text, so a fold that stays native must not need
      // more bytes than it reads.
      std::string buffer(text.size(), '\0');
      bool stays =
          QdStringFoldNativeChars(text.data(), uint32_t(text.size()), options, buffer.data());
      // The buffer version reports whether the result is still native. When it is not, the two
      // results have no common form and the bytes are left uncompared.
      EXPECT_EQ(stays, QdStringIsNative(folded));
      if (stays) {
        uint32_t length = 0;
        const char *chars = QdStringGetNativeCharPtrAndLength(folded, &length);
        EXPECT_EQ(buffer, std::string(chars, length));
      }
    }
  }
}

TEST(StringKeyTest, LowercasingIntoABufferMatchesLowercasingTheString) {
  for (const std::string &text : ByteTexts()) {
    QdAutoRef<QdStringRef> original = NativeString(text), lowered;
    ASSERT_TRUE(QdStringMutableCopy(original, &lowered));
    ASSERT_TRUE(QdStringLowercase(lowered, nullptr));
    // Lowercasing has no such report: native text is expected to stay native for the whole list.
    ASSERT_TRUE(QdStringIsNative(lowered));
    std::string buffer(text.size(), '\0');
    QdStringLowercaseNativeChars(text.data(), uint32_t(text.size()), buffer.data());
    uint32_t length = 0;
    const char *chars = QdStringGetNativeCharPtrAndLength(lowered, &length);
    EXPECT_EQ(buffer, std::string(chars, length)) << int(uint8_t(text[0]));
  }
}

TEST(StringKeyTest, HeldCharsAreTheTextInItsOwnForm) {
  QdAutoRef<QdStringRef> native = NativeString("abc");
  uint32_t length = 0;
  bool is_native = false;
  // The returned pointer is untyped. The flag decides whether it is read as char or char16_t, and
  // the length counts units of that form.
  const void *chars = QdStringGetHeldChars(native, &length, &is_native);
  EXPECT_TRUE(is_native);
  EXPECT_EQ(std::string(static_cast<const char *>(chars), length), "abc");

  const char16_t units[] = {0x3bc, 'x'};
  QdAutoRef<QdStringRef> wide;
  ASSERT_TRUE(QdStringCreateWithChars(units, 2, &wide));
  chars = QdStringGetHeldChars(wide, &length, &is_native);
  EXPECT_FALSE(is_native);
  ASSERT_EQ(length, 2u);
  EXPECT_EQ(static_cast<const char16_t *>(chars)[0], 0x3bc);
  // Reading the held text changes nothing: the string keeps its form.
  EXPECT_FALSE(QdStringIsNative(wide));
}

}  // namespace
