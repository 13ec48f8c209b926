// The statuses of running handlers and sending messages, and the kinds of handlers. They live
// with the objects because an object's message entry answers with them; the script library
// that runs handlers uses the same numbers.
#pragma once

#include <stdint.h>

enum QdExecStatus : uint32_t {
  kQdExecStatusError = 0,
  kQdExecStatusNormal = 1,
  kQdExecStatusNextRepeat = 2,
  kQdExecStatusExitRepeat = 3,
  kQdExecStatusExitHandler = 4,
  kQdExecStatusExitSwitch = 5,
  kQdExecStatusExitAll = 6,
  kQdExecStatusReturn = 7,
  kQdExecStatusPass = 8,
  kQdExecStatusPassAll = 9,
  kQdExecStatusNotHandled = 10,
  kQdExecStatusNotFound = 11,
};

enum QdHandlerType : uint8_t {
  kQdHandlerTypeMessage = 1,
  kQdHandlerTypeFunction = 2,
  kQdHandlerTypeGetprop = 3,
  kQdHandlerTypeSetprop = 4,
  kQdHandlerTypeBefore = 5,
  kQdHandlerTypeAfter = 6,
};
