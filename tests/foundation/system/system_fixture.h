// Shared helpers of the system layer's tests: a fixture that starts the layer around each
// suite (and one that adds a temporary folder for each test), owned references, and readers of
// the pending error.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/api/proper_list.h"
#include "foundation/foundation.h"

// Holds one reference and releases it at the end of the scope.
template <typename T>
class Owned {
 public:
  Owned() = default;
  explicit Owned(T value) : value_(value) {}
  Owned(const Owned &) = delete;
  Owned &operator=(const Owned &) = delete;
  ~Owned() { reset(); }
  void reset() {
    if (value_ != nullptr) QdValueRelease(value_);
    value_ = nullptr;
  }
  T *out() {
    reset();
    return &value_;
  }
  T get() const { return value_; }
  operator T() const { return value_; }

 private:
  T value_ = nullptr;
};

inline std::string ToStd(QdStringRef string) {
  char *text;
  if (!QdStringConvertToUTF8String(string, &text)) return "<unconvertible>";
  std::string result(text);
  QdMemoryDeallocate(text);
  return result;
}

inline QdStringRef MakeString(const std::string &text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                                      static_cast<uint32_t>(text.size()), kQdStringEncodingUTF8,
                                      false, &string));
  return string;
}

// The type name of the pending error, or "" when none is pending.
inline std::string PendingErrorType() {
  if (!QdErrorIsPending()) return "";
  QdTypeInfoRef type = QdValueGetTypeInfo(QdErrorPeek());
  return ToStd(QdNameGetString(QdNamedTypeInfoGetName(type)));
}

inline std::string PendingErrorMessage() {
  if (!QdErrorIsPending()) return "";
  return ToStd(QdErrorGetMessage(QdErrorPeek()));
}

// The value under a key of the pending error's information, or null.
inline QdValueRef PendingErrorInfo(const char *key) {
  if (!QdErrorIsPending()) return nullptr;
  QdArrayRef info = QdErrorGetInfo(QdErrorPeek());
  if (info == nullptr) return nullptr;
  QdValueRef value;
  if (!QdArrayFetchValue(info, false, QdNAME(key), &value)) return nullptr;
  return value;
}

class SystemTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(QdSInitialize()); }
  static void TearDownTestSuite() { QdSFinalize(); }
  void TearDown() override { QdErrorReset(); }
};

// Gives each test a fresh temporary folder, removed with everything in it afterwards.
class SystemFolderTest : public SystemTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qd-system-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::filesystem::remove_all(root_);
    SystemTest::TearDown();
  }

  std::string at(const std::string &name) const { return root_ + "/" + name; }

  static void writeFile(const std::string &path, const std::string &contents) {
    std::ofstream(path, std::ios::binary) << contents;
  }
  static std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string root_;
};
