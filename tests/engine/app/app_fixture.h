// What the event-loop tests share: a fixture that starts the engine's loop services (names,
// deleted-object pools, event queue, a screen) without start-up, and an object that records
// the messages it receives, and a card in a stack for such objects to live on: the engine sends
// messages only to objects inside a stack.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/script/script.h"
#include "tests/engine/object/test_objects.h"

// A name's text, for tests outside the object fixtures.
inline std::string NameText(QdNameRef name) {
  char *chars = nullptr;
  if (!QdStringConvertToUTF8String(QdNameGetString(name), &chars)) return std::string();
  std::string text(chars);
  QdMemoryDeallocate(chars);
  return text;
}

class RecordingObject : public TestButton {
 public:
  using TestButton::TestButton;
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  bool ownHandlersComeFirst() override { return false; }
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    received.push_back(QdAutoRef<QdNameRef>::Retained(message));
    // The parameter values, as the texts the fixture reads back.
    std::vector<QdAutoRef<QdValueRef>> values;
    for (QdParameter *p = parameters; p != nullptr; p = p->next)
      values.push_back(QdAutoRef<QdValueRef>::Retained(p->ensureValueRef()));
    arguments.push_back(std::move(values));
    return kQdExecStatusNormal;
  }

  std::vector<QdAutoRef<QdNameRef>> received;
  std::vector<std::vector<QdAutoRef<QdValueRef>>> arguments;
};

class EngineLoopTest : public ObjectTest {
 protected:
  void SetUp() override {
    QdEngineResetGlobals();
    ObjectTest::SetUp();
    ASSERT_TRUE(QdPredefinedNamesCreate());
    ASSERT_TRUE(QdEngineGlobalsCreate());
    QdEventQueueInitialize();
    gScreen = new QdScreen;
  }
  void TearDown() override {
    QdEventQueueFinalize();
    delete gScreen;
    gScreen = nullptr;
    QdEngineGlobalsDestroy();
    QdPredefinedNamesRelease();
    ObjectTest::TearDown();
  }

  // The text one of the screen's listing operations gives.
  static std::string Listed(bool (QdScreen::*list)(QdStringRef *)) {
    QdStringRef text = nullptr;
    EXPECT_TRUE((gScreen->*list)(&text));
    std::string result = Text(text);
    QdValueRelease(text);
    return result;
  }

  // The parameter texts of each message the object received, joined by commas.
  static std::vector<std::string> Arguments(const RecordingObject &object) {
    std::vector<std::string> lists;
    for (const auto &values : object.arguments) {
      std::string joined;
      for (const auto &value : values) {
        if (!joined.empty()) joined += ",";
        // The engine passes texts only.
        joined += Text(static_cast<QdStringRef>(value.get()));
      }
      lists.push_back(joined);
    }
    return lists;
  }

  // The messages the object received, as text.
  static std::vector<std::string> Received(const RecordingObject &object) {
    std::vector<std::string> names;
    for (const auto &name : object.received) names.push_back(Text(QdNameGetString(name)));
    return names;
  }

  TestStack ownerStack;
  TestCard ownerCard{&ownerStack};
};
