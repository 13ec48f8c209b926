// What the socket tests share: the event loop with the network layer installed, objects that
// record the messages they get, and a wait that turns the loop until a condition holds.
#pragma once

#include <chrono>
#include <functional>

#include "engine/net/net.h"
#include "tests/engine/app/app_fixture.h"

class NetLoopTest : public EngineLoopTest {
 protected:
  void SetUp() override {
    EngineLoopTest::SetUp();
    ASSERT_TRUE(QdNotifyInitialize());
    saved_interval_ = gSocketTimeoutInterval;
    QdNetInitialize();
  }
  void TearDown() override {
    QdNetFinalize();
    QdOsPollSetSource(nullptr);
    QdObjectServicesReset();
    gSocketTimeoutInterval = saved_interval_;
    EngineLoopTest::TearDown();
  }

  // Turns the loop (dispatching) until the condition holds or five seconds pass.
  static bool WaitFor(const std::function<bool()> &condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      gScreen->wait(0.05, true, true);
    }
    return true;
  }

  // Listens on a port the system picks, for the object; the port's text, empty on failure.
  static std::string Listen(RecordingObject &owner, const char *message, bool datagram) {
    QdSocket *listener = QdSocketListen(0, &owner, Name(message), datagram, false, false);
    if (listener == nullptr) return std::string();
    QdSocketListAdd(listener);
    return Text(QdNameGetString(listener->name.get()));
  }

  static QdNameRef Name(const std::string &text) { return QdNAME(text.c_str()); }

  // A plain socket from a new listener of the object to itself, once accepted: the client's
  // end, and the accepted end (null when either did not come about).
  struct ConnectedPair {
    QdSocket *client = nullptr, *accepted = nullptr;
  };
  static ConnectedPair Connect(RecordingObject &owner) {
    ConnectedPair pair;
    const std::string port = Listen(owner, "accepted", false);
    if (port.empty()) return pair;
    pair.client =
        QdSocketOpen(Name("127.0.0.1:" + port), "", false, &owner, nullptr, false, false, nullptr);
    if (pair.client == nullptr) return pair;
    QdSocketListAdd(pair.client);
    if (WaitFor([&] { return IndexOf(owner, "accepted") >= 0; }))
      pair.accepted = QdSocketFind(Name(Parameter(owner, IndexOf(owner, "accepted"), 0)));
    return pair;
  }

  // The text of a message's parameter.
  static std::string Parameter(const RecordingObject &object, size_t message, size_t index) {
    const QdValueRef value = object.arguments.at(message).at(index).get();
    if (QdValueGetTypeCode(value) == kQdValueTypeCodeData) {
      QdDataRef data = static_cast<QdDataRef>(value);
      return std::string(reinterpret_cast<const char *>(QdDataGetBytePtr(data)),
                         QdDataGetLength(data));
    }
    QdStringRef text = nullptr;
    if (QdValueGetTypeCode(value) == kQdValueTypeCodeName)
      text = QdNameGetString(static_cast<QdNameRef>(value));
    else
      text = static_cast<QdStringRef>(value);
    return Text(text);
  }

  // The index of the first message of that name, or -1.
  static int IndexOf(const RecordingObject &object, const std::string &message) {
    for (size_t i = 0; i < object.received.size(); ++i)
      if (Text(QdNameGetString(object.received[i])) == message) return static_cast<int>(i);
    return -1;
  }

  static std::string ResultText() {
    QdValueRef value = gResult->getValueRef();
    if (QdValueGetTypeCode(value) == kQdValueTypeCodeString)
      return Text(static_cast<QdStringRef>(value));
    QdAutoRef<QdStringRef> text;
    if (!QdValueCopyDescription(value, &text)) return "?";
    return Text(text.get());
  }

  double saved_interval_ = 10;
};
