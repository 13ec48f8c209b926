// Messages to the default card.
#include "engine/app/message.h"

// No stack is open until the stack subsystem loads one, so there is no default card and a
// message sent to it is not handled, as in a headless engine with nothing open.
QdExecStatus QdEngineSendToDefaultCard(QdNameRef message, QdValueRef parameter) { return kQdExecStatusNotHandled; }
