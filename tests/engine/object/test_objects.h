// Small object classes and stack services for the object model's tests: stacks, cards,
// groups, buttons and fields that answer their chunk types and type names, a stack that hands
// out ids and knows its file name, and a fixture that starts and stops the deleted-object
// pools and installs the services.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/object.h"
#include "foundation/foundation.h"

template <QdChunkType kType>
class TestObject : public QdObject {
 public:
  explicit TestObject(QdObject *owner = nullptr, const char *objectName = nullptr) {
    parent = owner;
    if (objectName != nullptr) setNameFromCString(objectName);
  }
  TestObject(const TestObject &source) = default;
  QdChunkType getChunkType() const override { return kType; }
  const char *getTypeName() const override {
    switch (kType) {
      case kQdChunkTypeStack:
        return "stack";
      case kQdChunkTypeCard:
        return "card";
      case kQdChunkTypeGroup:
        return "group";
      case kQdChunkTypeButton:
        return "button";
      case kQdChunkTypeField:
        return "field";
      default:
        return QdObject::getTypeName();
    }
  }
};

using TestCard = TestObject<kQdChunkTypeCard>;
using TestGroup = TestObject<kQdChunkTypeGroup>;
using TestButton = TestObject<kQdChunkTypeButton>;
using TestField = TestObject<kQdChunkTypeField>;

class TestStack : public TestObject<kQdChunkTypeStack> {
 public:
  using TestObject::TestObject;
  QdObject *findStack() override { return this; }

  uint32_t nextId = 1001;
  bool hcAddressing = false;
  bool mainStack = false;
  QdAutoRef<QdStringRef> fileName;
};

// Answers for TestStack the way the stacks' library will for its stacks, and records the
// execution errors the object model adds.
class TestStackServices : public QdStackServices, public QdScriptServices {
 public:
  static TestStack *AsStack(QdObject *object) {
    return object != nullptr && object->getChunkType() == kQdChunkTypeStack
               ? static_cast<TestStack *>(object)
               : nullptr;
  }
  uint32_t allocateObjectId(QdObject *stack) override { return AsStack(stack)->nextId++; }
  bool getHcAddressing(QdObject *stack) override { return AsStack(stack)->hcAddressing; }
  QdStringRef getFileName(QdObject *stack) override { return AsStack(stack)->fileName.get(); }
  bool isMainStack(QdObject *stack) override { return AsStack(stack)->mainStack; }
  void addExecError(uint16_t code, QdValueRef hint) override {
    std::string text;
    char *utf8 = nullptr;
    if (hint != nullptr && QdStringConvertToUTF8String(static_cast<QdStringRef>(hint), &utf8)) {
      text = utf8;
    }
    QdMemoryDeallocate(utf8);
    errors.push_back({code, text});
  }

  struct Error {
    uint16_t code;
    std::string hint;
  };
  std::vector<Error> errors;
};

class ObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QdDeletedObjectPoolsInitialize());
    gStackServices = &services;
    gScriptServices = &services;
  }
  void TearDown() override {
    QdDeletedObjectPoolsFinalize();
    QdObjectServicesReset();
    gDefaultStack.reset();
    gEngineDeferredActions = 0;
  }

  // The text of a string as UTF-8.
  static std::string Text(QdStringRef string) {
    char *utf8 = nullptr;
    std::string text;
    if (QdStringConvertToUTF8String(string, &utf8)) text = utf8;
    QdMemoryDeallocate(utf8);
    return text;
  }

  TestStackServices services;
};
