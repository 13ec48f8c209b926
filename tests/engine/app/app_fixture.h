// What the event-loop tests share: a fixture that starts the engine's loop services (names,
// deleted-object pools, event queue, a screen) without start-up, and an object that records
// the messages it receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.h"
#include "tests/engine/object/test_objects.h"

class RecordingObject : public TestButton {
 public:
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    received.push_back(QdAutoRef<QdNameRef>::Retained(message));
    return kQdExecStatusNormal;
  }

  std::vector<QdAutoRef<QdNameRef>> received;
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

  // The messages the object received, as text.
  static std::vector<std::string> Received(const RecordingObject &object) {
    std::vector<std::string> names;
    for (const auto &name : object.received) names.push_back(Text(QdNameGetString(name)));
    return names;
  }
};
