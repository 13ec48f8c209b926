// A fixture for tests of object properties through the property tables: the script core and
// the engine's libraries started as the program starts them, and reads and writes of one
// property as text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/program/program.h"
#include "engine/properties/properties.h"
#include "engine/script/script_error_list.h"
#include "engine/script/script_state.h"
#include "tests/engine/object/test_objects.h"
#include "tests/support/value_text.h"

class PropertyTableTest : public ObjectTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QdScriptStateInitialize());
    QdEngineInstallLibraries();
    // The test objects' own stack and script services, in place of the libraries'.
    ObjectTest::SetUp();
    ASSERT_TRUE(QdPredefinedNamesCreate());
  }
  void TearDown() override {
    QdScriptStateFinalize();
    ObjectTest::TearDown();
  }

  // The value as text, "<failed>" when the read failed.
  static std::string Get(QdObject &object, uint32_t property, bool effective = false,
                         const char *index = nullptr) {
    QdExecContext ctx(&object, nullptr, nullptr);
    QdExecValue value = {};
    QdNameRef key = index != nullptr ? QdNAME(index) : nullptr;
    if (!object.getProperty(&ctx, 0, property, key, effective, &value)) return "<failed>";
    QdAutoRef<QdStringRef> text;
    bool ok = QdExecValueCopyAsString(ctx, value, &text);
    QdExecValueRelease(value);
    return ok ? QdTestText(text) : "<no text>";
  }

  // False when the write failed; the errors it raised are dropped.
  static bool Set(QdObject &object, uint32_t property, const char *text, bool effective = false,
                  const char *index = nullptr) {
    QdExecContext ctx(&object, nullptr, nullptr);
    QdAutoRef<QdStringRef> string;
    if (!QdStringCreateWithCString(text, &string)) return false;
    QdExecValue value = {};
    QdExecValueSetValueRef(value, QdValueRetain(string.get()));
    QdNameRef key = index != nullptr ? QdNAME(index) : nullptr;
    bool ok = object.setProperty(&ctx, 0, property, key, effective, value);
    QdExecValueRelease(value);
    gExecErrors->clear();
    return ok && ctx.getStatus() != kQdExecStatusError;
  }
};
