// Reporting changes of the message box: "msgchanged" to the running script's object (or the
// default stack), and the text itself on an output stream when no script takes the message.
#include <stdio.h>

#include <optional>
#include <string>

#include "engine/object/object.h"
#include "engine/script/container.h"
#include "engine/script/eval_calls.h"
#include "engine/script/eval_context.h"
#include "engine/script/handler.h"

bool gNoUserInterface = false;

namespace {

// A program with a user interface reports to the system's debug log, which on Linux is the
// standard error stream; without one ("-ui") the text is the program's output.
void OutputText(QdStringRef text) {
  char *bytes = nullptr;
  uint32_t length = 0;
  if (!QdStringConvertToUTF8(text, &bytes, &length)) {
    QdErrorReset();
    return;
  }
  // Every byte goes out, a NUL among them: the text is no C string.
  const std::string line(bytes != nullptr ? bytes : "", length);
  QdMemoryDeallocate(bytes);
  FILE *stream = gNoUserInterface ? stdout : stderr;
  fwrite(line.data(), 1, line.size(), stream);
  if (line.empty() || line.back() != '\n') fputc('\n', stream);
  fflush(stream);
}

}  // namespace

void QdExecContext::sendMsgChanged(QdStringRef text) {
  QdObject *target = getObject() != nullptr ? getObject() : gDefaultStack.get();
  if (target == nullptr) {
    OutputText(text);
    return;
  }
  QdAutoRef<QdNumberRef> line;
  if (!QdNumberCreateWithInteger(getLine(), &line)) {
    QdErrorReset();
    OutputText(text);
    return;
  }
  QdParameter name_parameter, line_parameter;
  name_parameter.setValue(getHandler() != nullptr ? getHandler()->getName() : kQdEmptyName);
  line_parameter.setValue(line);
  name_parameter.next = &line_parameter;
  // The report goes out even while the script has locked messages.
  bool *lock = &gEngineSettings.lockMessages;
  const bool locked = *lock;
  *lock = false;
  // A debugger's handler finds the context whose change it is told of.
  std::optional<QdExecContextPushed> pushed;
  if (getObject() != nullptr) pushed.emplace(*this);
  const QdExecStatus status = target->message(QdNAME("msgchanged"), &name_parameter);
  pushed.reset();
  *lock = locked;
  name_parameter.next = nullptr;
  if (status == kQdExecStatusPass || status == kQdExecStatusNotHandled) OutputText(text);
}
