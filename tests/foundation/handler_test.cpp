// Handler values: invocation with arrays and lists, descriptions, and the native function
// pointers made from closures, called from C both directly and through libffi, including the
// failures that leave an error pending and a zeroed result.
#include <ffi.h>
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

using Invoke = std::function<bool(QdValueRef *arguments, uint32_t count, QdValueRef *r_result)>;

// The context of every test handler is a pointer to the invoke function to run.
bool InvokeTrampoline(void *context, QdValueRef *arguments, uint32_t count, QdValueRef *r_result) {
  // The context points at the bytes stored in the handler, and those bytes hold an Invoke *. One
  // dereference yields that pointer and the second the function to call.
  return (**static_cast<Invoke **>(context))(arguments, count, r_result);
}

// Ignores the context and hands a new string to the caller through r_description, so the text is
// the same for each handler that uses it.
bool DescribeTrampoline(void *context, QdStringRef *r_description) {
  return QdStringCreateWithCString("<test handler>", r_description);
}

// The context size is that of a pointer, so a handler stores the address of an Invoke and not the
// function object. The Invoke therefore has to live as long as calls are made. Handlers are
// released in TearDown, after the locals of the test body are gone, so nothing may invoke them by
// then.
const QdHandlerCallbacks kCallbacks = {sizeof(Invoke *), nullptr, InvokeTrampoline, nullptr,
                                       nullptr};
// Differs from kCallbacks only in the describe slot, so a test can set the custom text against the
// default one.
const QdHandlerCallbacks kDescribedCallbacks = {sizeof(Invoke *), nullptr, InvokeTrampoline,
                                                DescribeTrampoline, nullptr};

// Returns a reference that the caller must release, or null if creation fails. The check is EXPECT
// because the ASSERT macros need a function that returns void.
QdNumberRef Number(int32_t value) {
  QdNumberRef number = nullptr;
  EXPECT_TRUE(QdNumberCreateWithInteger(value, &number));
  return number;
}

class HandlerTest : public testing::Test {
 protected:
  void TearDown() override {
    // Drops the references taken by MakeType and MakeHandler. The error check comes afterwards, so
    // an error raised while releasing is noticed too. A test that provokes an error must have
    // consumed it before it ends.
    for (QdValueRef value : held_) QdValueRelease(value);
    EXPECT_FALSE(QdErrorIsPending()) << QdTestCaughtMessage();
  }

  // Builds a handler type from its parameter fields and its result type. The fixture owns the new
  // reference and the caller only borrows it. An empty vector is allowed and gives a handler
  // without parameters.
  QdTypeInfoRef MakeType(std::vector<QdHandlerTypeFieldInfo> parameters, QdTypeInfoRef result) {
    QdTypeInfoRef type = nullptr;
    EXPECT_TRUE(QdHandlerTypeInfoCreate(parameters.data(), static_cast<int32_t>(parameters.size()),
                                        result, &type));
    held_.push_back(type);
    return type;
  }

  // Passes the address of the local pointer, not the Invoke itself. The handler has to copy those
  // bytes during creation, since the parameter disappears on return. The result is borrowed from
  // held_, as with MakeType.
  QdHandlerRef MakeHandler(QdTypeInfoRef type, Invoke *invoke,
                           const QdHandlerCallbacks *callbacks = &kCallbacks) {
    QdHandlerRef handler = nullptr;
    EXPECT_TRUE(QdHandlerCreate(type, callbacks, &invoke, &handler));
    held_.push_back(handler);
    return handler;
  }

  // Asks for the C function pointer of a handler. Tests pass handlers from MakeHandler, so held_
  // keeps the handler alive while the pointer is being called.
  void *FunctionOf(QdHandlerRef handler) {
    void *function = nullptr;
    EXPECT_TRUE(QdHandlerGetFunctionPtr(handler, &function));
    return function;
  }

  // Holds one reference for each entry, which TearDown gives up. Tests must not release a value
  // they got from MakeType or MakeHandler, or it would be released twice.
  std::vector<QdValueRef> held_;
};

constexpr QdHandlerTypeFieldMode kIn = kQdHandlerTypeFieldModeIn;

TEST_F(HandlerTest, InvokeRunsTheCallbackWithItsContext) {
  QdTypeInfoRef type =
      MakeType({{kQdNumberTypeInfo, kIn}, {kQdNumberTypeInfo, kIn}}, kQdNumberTypeInfo);
  Invoke add = [](QdValueRef *arguments, uint32_t count, QdValueRef *r_result) {
    EXPECT_EQ(count, 2u);
    QdNumberRef sum;
    if (!QdNumberCreateWithInteger(
            QdNumberFetchAsInteger(static_cast<QdNumberRef>(arguments[0])) +
                QdNumberFetchAsInteger(static_cast<QdNumberRef>(arguments[1])),
            &sum))
      return false;
    *r_result = sum;
    // Returning true hands the new number to the caller through r_result, so it is not released
    // here.
    return true;
  };
  QdHandlerRef handler = MakeHandler(type, &add);
  EXPECT_EQ(QdValueGetTypeCode(handler), kQdValueTypeCodeHandler);
  EXPECT_EQ(QdValueGetTypeInfo(handler), type);
  EXPECT_EQ(QdHandlerGetCallbacks(handler), &kCallbacks);
  // Reads the stored pointer back, which shows that the handler kept the address given to
  // MakeHandler.
  EXPECT_EQ(*static_cast<Invoke **>(QdHandlerGetContext(handler)), &add);

  // The test owns both numbers throughout. In parameters are only borrowed, so the same array
  // serves both invocations and is released once at the end.
  QdValueRef arguments[] = {Number(2), Number(40)};
  QdValueRef result = nullptr;
  ASSERT_TRUE(QdHandlerInvoke(handler, arguments, 2, &result));
  EXPECT_EQ(QdNumberFetchAsInteger(static_cast<QdNumberRef>(result)), 42);
  QdValueRelease(result);
  // The external entry point must give the same 42. The first result was released beforehand
  // because this call overwrites the variable.
  ASSERT_TRUE(QdHandlerExternalInvoke(handler, arguments, 2, &result));
  EXPECT_EQ(QdNumberFetchAsInteger(static_cast<QdNumberRef>(result)), 42);
  QdValueRelease(result);
  for (QdValueRef argument : arguments) QdValueRelease(argument);

  // Equal only to itself, hashed by address, described by default as "<handler>".
  QdHandlerRef twin = MakeHandler(type, &add);
  EXPECT_TRUE(QdValueIsEqualTo(handler, handler));
  // The twin has the same type, callbacks and context, yet it is a different handler, so identity
  // alone decides equality.
  EXPECT_FALSE(QdValueIsEqualTo(handler, twin));
  EXPECT_EQ(QdValueHash(handler), QdHashPointer(handler));
  EXPECT_EQ(QdTestDescription(handler), "<handler>");
  EXPECT_EQ(QdTestDescription(MakeHandler(type, &add, &kDescribedCallbacks)), "<test handler>");
}

TEST_F(HandlerTest, InvokeWithListReplacesTheList) {
  QdTypeInfoRef type =
      MakeType({{kQdStringTypeInfo, kQdHandlerTypeFieldModeInOut}, {kQdStringTypeInfo, kIn}},
               kQdStringTypeInfo);
  // Replaces its first argument, as an inout parameter does.
  Invoke swap = [](QdValueRef *arguments, uint32_t count, QdValueRef *r_result) {
    // Each argument slot owns a reference. The callback gives up the old one and stores a retained
    // replacement, which keeps the slot's ownership balanced.
    QdValueRelease(arguments[0]);
    arguments[0] = QdValueRetain(QdSTR("replaced"));
    *r_result = QdValueRetain(QdSTR("result"));
    return true;
  };
  QdHandlerRef handler = MakeHandler(type, &swap);
  QdValueRef elements[] = {QdSTR("first"), QdSTR("second")};
  QdProperListRef list = nullptr;
  ASSERT_TRUE(QdProperListCreate(elements, 2, &list));
  QdProperListRef original = list;
  // The extra reference keeps the first list alive after the call replaces the variable, so its
  // contents and count can still be examined.
  QdValueRetain(original);
  QdValueRef result = nullptr;
  // A null return means success; a failure would come back as an error object instead of staying
  // pending.
  EXPECT_EQ(QdHandlerTryToInvokeWithList(handler, &list, &result), nullptr);
  EXPECT_EQ(result, QdSTR("result"));
  QdValueRelease(result);
  ASSERT_NE(list, original);
  // The count went from two to one, so the call released the reference that the list variable held
  // and left the test's own.
  EXPECT_EQ(QdValueGetRetainCount(original), 1u);
  EXPECT_EQ(QdProperListGetLength(list), 2u);
  EXPECT_EQ(QdProperListFetchElementAtIndex(list, 0), QdSTR("replaced"));
  EXPECT_EQ(QdProperListFetchElementAtIndex(list, 1), QdSTR("second"));
  // The replacement goes into a new list, so other holders of the old list still see its first
  // element.
  EXPECT_EQ(QdProperListFetchElementAtIndex(original, 0), QdSTR("first"));
  QdValueRelease(original);
  QdValueRelease(list);
}

TEST_F(HandlerTest, FailingInvokeWithListHandsOutTheError) {
  QdTypeInfoRef type = MakeType({{kQdStringTypeInfo, kIn}}, kQdStringTypeInfo);
  Invoke fail = [](QdValueRef *arguments, uint32_t count, QdValueRef *r_result) {
    *r_result = QdValueRetain(QdSTR("half made"));
    // The throw function returns false, so its result doubles as the callback's failure result. A
    // result was already stored before this point, which tests that a failed call does not pass it
    // on.
    return QdErrorThrowGeneric(QdSTR("invoke failed"));
  };
  QdHandlerRef handler = MakeHandler(type, &fail);
  QdValueRef elements[] = {QdSTR("only")};
  QdProperListRef list = nullptr;
  ASSERT_TRUE(QdProperListCreate(elements, 1, &list));
  QdProperListRef original = list;
  // Starts as a non-null value so that the later null check proves the call cleared the variable.
  QdValueRef result = QdSTR("stale");
  QdErrorRef error = QdHandlerTryToExternalInvokeWithList(handler, &list, &result);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(QdTestText(QdErrorGetMessage(error)), "invoke failed");
  // The error now belongs to the caller, who releases it. It is no longer pending, unlike after a
  // failing closure.
  QdValueRelease(error);
  EXPECT_FALSE(QdErrorIsPending());
  EXPECT_EQ(result, nullptr);
  // A failing call leaves the list variable and its reference count as they were.
  EXPECT_EQ(list, original);
  EXPECT_EQ(QdValueGetRetainCount(list), 1u);
  QdValueRelease(list);
}

TEST_F(HandlerTest, FunctionPointerCallsTheHandlerFromC) {
  QdTypeInfoRef type =
      MakeType({{kQdSInt32TypeInfo, kIn}, {kQdDoubleTypeInfo, kIn}}, kQdSInt32TypeInfo);
  Invoke scale = [](QdValueRef *arguments, uint32_t count, QdValueRef *r_result) {
    // The C arguments arrive as number values, converted according to the parameter types of the
    // handler type.
    int32_t factor = QdNumberFetchAsInteger(static_cast<QdNumberRef>(arguments[0]));
    double value = QdNumberFetchAsReal(static_cast<QdNumberRef>(arguments[1]));
    QdNumberRef product;
    if (!QdNumberCreateWithReal(factor * value, &product)) return false;
    *r_result = product;
    return true;
  };
  QdHandlerRef handler = MakeHandler(type, &scale);
  void *function = FunctionOf(handler);
  ASSERT_NE(function, nullptr);
  // Asking twice must give the same pointer, so C code may fetch it again and compare it.
  EXPECT_EQ(FunctionOf(handler), function);

  // The cast has to match the handler type exactly, here an int32_t and a double in and an int32_t
  // out, because the compiler cannot check it.
  auto direct = reinterpret_cast<int32_t (*)(int32_t, double)>(function);
  EXPECT_EQ(direct(6, 7.0), 42);
  EXPECT_EQ(direct(-3, 2.0), -6);

  // The same call through libffi, with the handler type's own call interface.
  ffi_cif *cif = nullptr;
  ASSERT_TRUE(QdHandlerTypeInfoGetLayoutType(type, FFI_DEFAULT_ABI, &cif));
  int32_t factor = 5;
  double value = 1.5;
  void *slots[] = {&factor, &value};
  // libffi widens integral results narrower than a register, so the buffer must be an ffi_sarg. An
  // int32_t variable could be overrun.
  ffi_sarg result = 0;
  ffi_call(cif, FFI_FN(function), &result, slots);
  // The callback yields 5 * 1.5 = 7.5, and exporting it as a 32-bit integer drops the fraction,
  // giving 7.
  EXPECT_EQ(static_cast<int32_t>(result), 7);
}

TEST_F(HandlerTest, NarrowSignedResultsAreWidened) {
  QdTypeInfoRef type = MakeType({{kQdSInt8TypeInfo, kIn}}, kQdSInt8TypeInfo);
  Invoke negate = [](QdValueRef *arguments, uint32_t count, QdValueRef *r_result) {
    QdNumberRef negated;
    if (!QdNumberCreateWithInteger(-QdNumberFetchAsInteger(static_cast<QdNumberRef>(arguments[0])),
                                   &negated))
      return false;
    *r_result = negated;
    return true;
  };
  void *function = FunctionOf(MakeHandler(type, &negate));
  ffi_cif *cif = nullptr;
  ASSERT_TRUE(QdHandlerTypeInfoGetLayoutType(type, FFI_DEFAULT_ABI, &cif));
  int8_t argument = 5;
  void *slots[] = {&argument};
  // The filler has non-zero bits above the lowest byte. If the closure wrote just the byte 0xFB, a
  // little-endian machine would read 0x77FB here instead of -5.
  ffi_sarg result = 0x7777;
  ffi_call(cif, FFI_FN(function), &result, slots);
  EXPECT_EQ(result, -5);
}

TEST_F(HandlerTest, ValueParametersAndResultsPassReferences) {
  QdTypeInfoRef type = MakeType({{kQdStringTypeInfo, kIn}}, kQdStringTypeInfo);
  Invoke echo = [](QdValueRef *arguments, uint32_t count, QdValueRef *r_result) {
    *r_result = QdValueRetain(arguments[0]);
    return true;
  };
  auto function =
      reinterpret_cast<QdValueRef (*)(QdValueRef)>(FunctionOf(MakeHandler(type, &echo)));
  // A newly created string starts with one reference, so the count of two after the call can be
  // checked exactly.
  QdStringRef text = nullptr;
  ASSERT_TRUE(QdStringCreateWithCString("echo me", &text));
  QdValueRef result = function(text);
  EXPECT_EQ(result, text);
  // The caller received one reference; the argument kept its own.
  EXPECT_EQ(QdValueGetRetainCount(text), 2u);
  QdValueRelease(result);
  QdValueRelease(text);
}

TEST_F(HandlerTest, ForeignPointerParametersBecomeForeignValuesOrNull) {
  QdTypeInfoRef type = MakeType({{kQdPointerTypeInfo, kIn}}, kQdNullTypeInfo);
  // Static variables let the callback report what it saw without capturing anything.
  static QdValueTypeCode seen_code;
  static void *seen_pointer;
  Invoke inspect = [](QdValueRef *arguments, uint32_t count, QdValueRef *r_result) {
    seen_code = QdValueGetTypeCode(arguments[0]);
    // Cleared on each call so that the address from an earlier call cannot pass for the current
    // one.
    seen_pointer = nullptr;
    // The contents of the foreign value are the pointer itself, not the object it points to, so
    // the bytes are copied into a pointer variable.
    if (seen_code == kQdValueTypeCodeForeignValue)
      memcpy(&seen_pointer, QdForeignValueGetContentsPtr(arguments[0]), sizeof(void *));
    *r_result = QdValueRetain(kQdNull);
    return true;
  };
  auto function = reinterpret_cast<void (*)(void *)>(FunctionOf(MakeHandler(type, &inspect)));
  int target = 0;
  function(&target);
  EXPECT_EQ(seen_code, kQdValueTypeCodeForeignValue);
  EXPECT_EQ(seen_pointer, &target);
  // A null pointer reaches the callback as the null value and not as a foreign value that contains
  // null.
  function(nullptr);
  EXPECT_EQ(seen_code, kQdValueTypeCodeNull);
}

// Failures inside the closure: the error stays pending and the result slot is zeroed.
TEST_F(HandlerTest, FailingClosureZeroesItsResult) {
  // Used where the signature itself is rejected, so the closure has to fail before it reaches the
  // callback.
  Invoke never = [](QdValueRef *arguments, uint32_t count, QdValueRef *r_result) {
    ADD_FAILURE() << "invoke must not run";
    return false;
  };
  Invoke fail = [](QdValueRef *arguments, uint32_t count, QdValueRef *r_result) {
    return QdErrorThrowGeneric(QdSTR("invoke failed"));
  };
  // A result that is not a number cannot become a foreign integer.
  Invoke wrong_kind = [](QdValueRef *arguments, uint32_t count, QdValueRef *r_result) {
    *r_result = QdValueRetain(QdSTR("not a number"));
    return true;
  };

  // One parameter more than the limit of 16 named in the expected message.
  std::vector<QdHandlerTypeFieldInfo> seventeen(17, {kQdStringTypeInfo, kIn});
  std::vector<QdHandlerTypeFieldInfo> with_out = {{kQdStringTypeInfo, kIn},
                                                  {kQdStringTypeInfo, kQdHandlerTypeFieldModeOut}};
  struct Case {
    const char *label;
    QdTypeInfoRef type;
    Invoke *invoke;
    const char *message;
  } cases[] = {
      {"17 parameters", MakeType(seventeen, kQdStringTypeInfo), &never,
       "closures only supported for handlers with at most 16 parameters"},
      {"out parameter", MakeType(with_out, kQdStringTypeInfo), &never,
       "closures only support in arguments"},
      {"failing invoke, value result", MakeType({{kQdStringTypeInfo, kIn}}, kQdStringTypeInfo),
       &fail, "invoke failed"},
      {"failing invoke, foreign result", MakeType({{kQdStringTypeInfo, kIn}}, kQdSInt64TypeInfo),
       &fail, "invoke failed"},
      {"string result, foreign return", MakeType({{kQdStringTypeInfo, kIn}}, kQdSInt32TypeInfo),
       &wrong_kind, "error exporting foreign '<type: __builtin__.sint32>' value: type mismatch"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // Getting the pointer succeeds even for unsupported signatures. The failure shows up only when
    // the function is called.
    void *function = FunctionOf(MakeHandler(c.type, c.invoke));
    ASSERT_NE(function, nullptr);
    ffi_cif *cif = nullptr;
    ASSERT_TRUE(QdHandlerTypeInfoGetLayoutType(c.type, FFI_DEFAULT_ABI, &cif));
    std::vector<QdValueRef> arguments(cif->nargs, QdSTR("argument"));
    std::vector<void *> slots;
    // The loop variable must be a reference, since each slot has to point at the element in the
    // vector. The vector must not grow after this.
    for (QdValueRef &argument : arguments) slots.push_back(&argument);
    // All eight bytes start non-zero, so a result that was cleared only in part would be noticed.
    // The width also holds each result type in the table.
    uint64_t result = 0xAAAAAAAAAAAAAAAAull;
    ffi_call(cif, FFI_FN(function), &result, slots.data());
    EXPECT_EQ(result, 0u);
    // Fetching the message also consumes the pending error; otherwise it would reach the next case
    // and the check in TearDown.
    EXPECT_EQ(QdTestCaughtMessage(), c.message);
  }
}

TEST_F(HandlerTest, ForeignResultOfWrongKindFailsWithZeroedResult) {
  // A number too large for sint8 cannot be exported.
  QdTypeInfoRef type = MakeType({}, kQdSInt8TypeInfo);
  // The callback itself succeeds. 1000 lies outside the sint8 range of -128 to 127, so the failure
  // arises when the result is converted.
  Invoke big = [](QdValueRef *arguments, uint32_t count, QdValueRef *r_result) {
    QdNumberRef number;
    if (!QdNumberCreateWithInteger(1000, &number)) return false;
    *r_result = number;
    return true;
  };
  void *function = FunctionOf(MakeHandler(type, &big));
  ffi_cif *cif = nullptr;
  ASSERT_TRUE(QdHandlerTypeInfoGetLayoutType(type, FFI_DEFAULT_ABI, &cif));
  ffi_arg result = 0x55;
  // The handler has no parameters, so there is no slot array to pass.
  ffi_call(cif, FFI_FN(function), &result, nullptr);
  EXPECT_EQ(result, 0u);
  EXPECT_NE(QdTestCaughtMessage().find("numeric overflow"), std::string::npos);
}

}  // namespace
