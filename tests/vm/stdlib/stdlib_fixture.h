// What the standard library's tests share: one handler of a library module called through the
// machine. A small module imports the handler and wraps it in a handler of the same parameter
// modes whose parameters are of optional any type, so the arguments are converted to the handler's
// types as compiled code's are; the out and inout values come back with the result. Values
// are read back as short texts.
#pragma once

#include <math.h>
#include <stdio.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/vm/machine/machine_fixture.h"
#include "vm/stdlib/stdlib.h"

// A text for a value: foreign C values and numbers in decimal ("3", "3.5", "inf", "nan"),
// strings in double quotes, data as hexadecimal bytes, lists in brackets, nothing as
// "nothing", booleans as true and false, and the description of anything else.
inline std::string QdTestShow(QdValueRef value) {
  char buffer[64];
  if (value == nullptr || value == kQdNull) return "nothing";
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeBoolean:
      return value == kQdTrue ? "true" : "false";
    case kQdValueTypeCodeNumber: {
      auto number = static_cast<QdNumberRef>(value);
      if (QdNumberIsInteger(number)) return std::to_string(QdNumberFetchAsInteger(number));
      snprintf(buffer, sizeof buffer, "%.17g", QdNumberFetchAsReal(number));
      return buffer;
    }
    case kQdValueTypeCodeString: {
      char *utf8 = nullptr;
      EXPECT_TRUE(QdStringConvertToUTF8String(static_cast<QdStringRef>(value), &utf8));
      std::string text = utf8 != nullptr ? utf8 : "";
      QdMemoryDeallocate(utf8);
      return "\"" + text + "\"";
    }
    case kQdValueTypeCodeData: {
      auto data = static_cast<QdDataRef>(value);
      std::string text;
      for (uint32_t i = 0; i < QdDataGetLength(data); i++) {
        snprintf(buffer, sizeof buffer, "%s0x%02x", i == 0 ? "" : " ", QdDataGetBytePtr(data)[i]);
        text += buffer;
      }
      return text.empty() ? "empty data" : text;
    }
    case kQdValueTypeCodeProperList: {
      auto list = static_cast<QdProperListRef>(value);
      std::string text = "[";
      for (uint32_t i = 0; i < QdProperListGetLength(list); i++)
        text += (i == 0 ? "" : ", ") + QdTestShow(QdProperListFetchElementAtIndex(list, i));
      return text + "]";
    }
    case kQdValueTypeCodeForeignValue: {
      QdTypeInfoRef type = QdValueGetTypeInfo(value);
      void *contents = QdForeignValueGetContentsPtr(static_cast<QdForeignValueRef>(value));
      if (type == QdForeignSIntTypeInfo()) return std::to_string(*static_cast<int32_t *>(contents));
      if (type == QdForeignUIntTypeInfo())
        return std::to_string(*static_cast<uint32_t *>(contents));
      if (type == QdForeignBoolTypeInfo() || type == QdForeignCBoolTypeInfo())
        return *static_cast<bool *>(contents) ? "true" : "false";
      if (type == QdForeignDoubleTypeInfo()) {
        snprintf(buffer, sizeof buffer, "%.17g", *static_cast<double *>(contents));
        return buffer;
      }
      return QdTestDescription(value);
    }
    default:
      return QdTestDescription(value);
  }
}

inline QdValueRef QdTestInt(int32_t value) {
  QdNumberRef number = nullptr;
  EXPECT_TRUE(QdNumberCreateWithInteger(value, &number));
  return number;
}

inline QdValueRef QdTestReal(double value) {
  QdNumberRef number = nullptr;
  EXPECT_TRUE(QdNumberCreateWithReal(value, &number));
  return number;
}

inline QdValueRef QdTestStr(const char *text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text),
                                      static_cast<uint32_t>(strlen(text)), kQdStringEncodingUTF8,
                                      false, &string));
  return string;
}

inline QdValueRef QdTestBytesValue(std::vector<uint8_t> bytes) {
  QdDataRef data = nullptr;
  EXPECT_TRUE(QdDataCreateWithBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), &data));
  return data;
}

// A list that takes over the references of its elements.
inline QdValueRef QdTestList(std::vector<QdValueRef> elements) {
  QdProperListRef list = nullptr;
  EXPECT_TRUE(QdProperListCreate(elements.data(), static_cast<uint32_t>(elements.size()), &list));
  for (QdValueRef element : elements) QdValueRelease(element);
  return list;
}

inline QdValueRef QdTestNothing() {
  return QdValueRetain(kQdNull);
}

// Calls an exported handler written in the language of a builtin module; false with the
// pending error kept.
inline bool QdTestCallExported(const char *module_name, const char *handler,
                               std::vector<QdValueRef> arguments) {
  QdScriptModule *module;
  EXPECT_TRUE(QdScriptLookupModule(QdNAME(module_name), &module)) << module_name;
  QdScriptInstance *instance;
  EXPECT_TRUE(QdScriptModuleCreateInstance(module, &instance));
  QdValueRef result = nullptr;
  bool called = QdScriptInstanceCallHandler(instance, QdNAME(handler), arguments.data(),
                                            static_cast<uint32_t>(arguments.size()), &result);
  QdValueRelease(result);
  for (QdValueRef argument : arguments) QdValueRelease(argument);
  QdScriptReleaseInstance(instance);
  return called;
}

class StdlibTest : public VmRunTest {
 protected:
  // Binds the handler of the module; modes names each parameter's mode ("in out"), and
  // ":pointer" after a mode holds the parameter as a foreign pointer (an iterator).
  void Bind(const std::string &module, const std::string &handler, const std::string &modes) {
    std::istringstream words(modes);
    std::string mode, parameters, registers;
    for (int i = 0; words >> mode; i++) {
      std::string name = "a" + std::to_string(i), type = "oany.t";
      if (mode.ends_with(":pointer")) {
        mode.resize(mode.size() - 8);
        type = "opointer.t";
      }
      parameters += (i == 0 ? "" : ", ") + mode + " " + name + " as " + type;
      registers += " " + name;
    }
    module_.out();
    QdScriptReleaseInstance(instance_);
    instance_ = nullptr;
    Load("module wrap.test\ndependency " + module + "\nimport target from " + module +
         " foreign-handler " + handler +
         "\ntype any.t foreign \"0\"\ntype oany.t optional any.t\ntype pointer.t foreign \"13\"\n" +
         "type opointer.t optional pointer.t\ntype run.type handler (" + parameters +
         ") returns oany.t\nhandler run run.type\n  local result as oany.t\n" +
         "  invoke target result" + registers + "\n  return result\nend\nexport run\n");
  }

  // Calls the bound handler with the arguments (their references are taken; an out
  // parameter's argument is ignored). After the call, argument(i) is what the parameter holds.
  bool Run(std::vector<QdValueRef> arguments) {
    arguments_.clear();
    for (QdValueRef argument : arguments) arguments_.emplace_back(argument);
    std::vector<QdValueRef> slots;
    for (auto &argument : arguments_) slots.push_back(argument.get());
    QdValueRef result = nullptr;
    bool called = QdScriptInstanceCallHandler(instance_, QdNAME("run"), slots.data(),
                                              static_cast<uint32_t>(slots.size()), &result);
    result_.reset(result);
    for (size_t i = 0; i < slots.size(); i++) {
      arguments_[i].take();
      arguments_[i].reset(slots[i]);
    }
    return called;
  }

  // The text of the value the parameter holds after the call.
  std::string Shown(size_t index) { return QdTestShow(arguments_[index].get()); }
  std::string ShownResult() { return QdTestShow(result_.get()); }

  // Runs and gives the text of the last argument, or "error: <message>".
  std::string Outcome(std::vector<QdValueRef> arguments) {
    if (!Run(arguments)) return "error: " + QdTestCaughtMessage();
    return Shown(arguments_.size() - 1);
  }

  std::vector<QdAutoRef<QdValueRef>> arguments_;
};
