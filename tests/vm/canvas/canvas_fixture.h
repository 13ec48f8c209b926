// What the canvas library's tests share: the machine started as the program starts it, with the
// canvas module started, owned values, number lists, and the type of the pending error.
#pragma once

#include <math.h>

#include <string>
#include <vector>

#include "engine/extensions/extensions.h"
#include "tests/vm/machine/machine_fixture.h"
#include "vm/canvas/canvas.h"

using QdTestValue = QdAutoRef<QdValueRef>;

// An inout slot: it owns its reference, which the operations given inout() may replace.
class QdTestSlot {
 public:
  explicit QdTestSlot(QdValueRef value = nullptr) : value_(value) {}
  QdTestSlot(const QdTestSlot &) = delete;
  QdTestSlot &operator=(const QdTestSlot &) = delete;
  ~QdTestSlot() { QdValueRelease(value_); }
  QdValueRef *inout() { return &value_; }
  QdValueRef get() const { return value_; }
  operator QdValueRef() const { return value_; }

 private:
  QdValueRef value_;
};

// A proper list of numbers.
inline QdAutoRef<QdProperListRef> QdTestNumbers(std::vector<double> numbers) {
  QdAutoRef<QdProperListRef> list;
  EXPECT_TRUE(
      QdCanvasListCreateWithReals(numbers.data(), static_cast<uint32_t>(numbers.size()), &list));
  return list;
}

// A proper list of the values, each retained by the list.
inline QdAutoRef<QdProperListRef> QdTestListOf(std::vector<QdValueRef> elements) {
  QdAutoRef<QdProperListRef> list;
  EXPECT_TRUE(QdProperListCreate(elements.data(), static_cast<uint32_t>(elements.size()), &list));
  return list;
}

// The numbers of a list of numbers.
inline std::vector<double> QdTestReals(QdValueRef list) {
  std::vector<double> reals;
  auto proper = static_cast<QdProperListRef>(list);
  for (uint32_t i = 0; i < QdProperListGetLength(proper); i++)
    reals.push_back(
        QdNumberFetchAsReal(static_cast<QdNumberRef>(QdProperListFetchElementAtIndex(proper, i))));
  return reals;
}

// The short name of the pending error's type ("PointListFormatError"), which is then cleared;
// "none" when nothing is pending.
inline std::string QdTestCaughtCanvasError() {
  QdAutoRef<QdErrorRef> error;
  if (!QdErrorCatch(&error)) return "none";
  QdTypeInfoRef type = QdValueGetTypeInfo(error);
  if (!QdTypeInfoIsNamed(type)) return "unnamed: " + QdTestText(QdErrorGetMessage(error));
  std::string name = QdTestText(QdNameGetString(QdNamedTypeInfoGetName(type)));
  const std::string prefix = "com.zortavel.canvas.";
  if (name.rfind(prefix, 0) == 0) return name.substr(prefix.size());
  return name + ": " + QdTestText(QdErrorGetMessage(error));
}

// The program starts the canvas module when extension code first needs it; these tests call its
// functions directly, so they start it as that first need would.
class CanvasTest : public VmTest {
 protected:
  static void SetUpTestSuite() {
    VmTest::SetUpTestSuite();
    ASSERT_TRUE(QdCanvasModuleEnsureStarted());
  }
};

// For fonts and drawing: the graphics library started, as the program starts it, and the
// engine's fonts installed for each test.
class CanvasTextTest : public CanvasTest {
 protected:
  static void SetUpTestSuite() {
    CanvasTest::SetUpTestSuite();
    ASSERT_TRUE(QdGInitialize());
  }
  static void TearDownTestSuite() {
    QdGFinalize();
    CanvasTest::TearDownTestSuite();
  }
  void SetUp() override { QdExtensionInstallCanvasFonts(); }
  void TearDown() override {
    CanvasTest::TearDown();
    gCanvasFontServices = saved_;
  }

 private:
  QdCanvasFontServices *saved_ = gCanvasFontServices;
};
