// A control for the input tests that records every message it is sent, as the message name
// followed by its parameters, and answers the messages it is told to handle.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/object/control.h"
#include "engine/properties/properties.h"
#include "engine/script/script.h"
#include "tests/engine/object/test_objects.h"

class RecordingControl : public QdControl {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
  const char *getTypeName() const override { return "button"; }
  QdObject *findStack() override { return stack.get(); }
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  bool ownHandlersComeFirst() override { return false; }
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    std::string entry = Describe(QdNameGetString(message));
    for (QdParameter *p = parameters; p != nullptr; p = p->next)
      entry += " " + Describe(p->ensureValueRef());
    log->push_back(entry);
    return handled.count(Describe(QdNameGetString(message))) != 0 ? kQdExecStatusNormal
                                                                  : kQdExecStatusNotHandled;
  }
  static std::string Describe(QdValueRef value) {
    QdAutoRef<QdStringRef> text;
    if (!QdValueCopyDescription(value, &text)) return "?";
    char *utf8 = nullptr;
    std::string result;
    if (QdStringConvertToUTF8String(text.get(), &utf8)) result = utf8;
    QdMemoryDeallocate(utf8);
    // Strings are described in quotes.
    if (result.size() >= 2 && result.front() == '"' && result.back() == '"')
      result = result.substr(1, result.size() - 2);
    return result;
  }

  std::vector<std::string> *log = &ownLog;
  std::vector<std::string> ownLog;
  std::set<std::string> handled;
  QdObjectHandle stack;
};

// Starts what the input tests need (pools, predefined names, the message sender) with the
// given stack and script services, and puts it all back.
inline bool InputTestStart(TestStackServices *services) {
  if (!QdDeletedObjectPoolsInitialize() || !QdPredefinedNamesCreate()) return false;
  gStackServices = services;
  gScriptServices = services;
  QdObjectMessageSenderInstall();
  return true;
}
inline void InputTestStop() {
  QdDeletedObjectPoolsFinalize();
  QdObjectServicesReset();
  QdPredefinedNamesRelease();
}
