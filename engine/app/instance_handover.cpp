// The engine's side of single-instance hand-over: the check at start-up, and a listener thread
// that serves each connection by handing the command line to the engine thread and waiting
// for the "relaunch" handler's answer.
#include "engine/app/instance_handover.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/app/engine.h"
#include "engine/app/notify.h"
#include "engine/object/object.h"
#include "platform/linux-system/linux_system.h"

namespace {

// How long a copy that does not answer may delay this start.
const double kHandOverSeconds = 3.0;

std::string gFolder;
QdInstanceRecord gRecord;
int gListener = -1;
int gStop[2] = {-1, -1};
std::thread gThread;

struct Relaunch {
  std::string command_line;
  uint8_t reply = kQdHandOverDeclined;
};

// On the engine thread: "relaunch" with the words of the command line as its parameters.
void Deliver(void *user_data, bool cancelled) {
  Relaunch *relaunch = static_cast<Relaunch *>(user_data);
  QdObject *stack = gDefaultStack.get();
  if (cancelled || stack == nullptr) return;
  std::vector<QdAutoRef<QdStringRef>> words;
  size_t at = 0;
  const std::string &text = relaunch->command_line;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) words.emplace_back(QdOsStringFromNative(text.substr(at, end - at)));
    at = end + 1;
  }
  std::vector<QdValueRef> values;
  for (auto &word : words)
    if (word.get() != nullptr) values.push_back(word.get());
  QdExecStatus status =
      QdObjectSendMessage(stack, gNameRelaunch, values.data(), uint32_t(values.size()));
  bool handled = status != kQdExecStatusNotHandled && status != kQdExecStatusPass &&
                 status != kQdExecStatusPassAll && status != kQdExecStatusError;
  relaunch->reply = handled ? kQdHandOverAccepted : kQdHandOverDeclined;
}

uint8_t HandToEngine(void *, const std::string &command_line) {
  Relaunch relaunch;
  relaunch.command_line = command_line;
  if (!QdNotifyPush(Deliver, &relaunch, true, true, true)) return kQdHandOverDeclined;
  return relaunch.reply;
}

void Listen() {
  for (;;) {
    pollfd ready[2] = {{gListener, POLLIN, 0}, {gStop[0], POLLIN, 0}};
    if (poll(ready, 2, -1) < 0) continue;
    if (ready[1].revents != 0) return;
    if (ready[0].revents != 0) QdSingleInstanceServeOne(gListener, HandToEngine, nullptr);
  }
}

std::string CommandLine() {
  std::string text;
  uint32_t count = gCommandArguments != nullptr ? QdArrayGetCount(gCommandArguments) : 0;
  for (uint32_t i = 1; i <= count; ++i) {
    QdValueRef argument = nullptr;
    if (!QdArrayFetchValueAtIndex(gCommandArguments, i, &argument) ||
        QdValueGetTypeCode(argument) != kQdValueTypeCodeString)
      continue;
    if (!text.empty()) text += ' ';
    text += QdOsNativePathOf(static_cast<QdStringRef>(argument));
  }
  return text;
}

}  // namespace

bool QdEngineHandOverToRunningCopy() {
  QdObject *stack = gDefaultStack.get();
  if (stack == nullptr || !stack->hasHandler(kQdHandlerTypeMessage, gNameRelaunch) ||
      gListener >= 0)
    return false;
  QdStringRef name = QdNameGetString(stack->getName());
  if (name == nullptr || !QdInstanceFolder(&gFolder) ||
      !QdInstanceRecordInit(&gRecord, QdOsNativePathOf(name)))
    return false;
  if (QdSingleInstanceHandOver(gFolder, gRecord, CommandLine(), kHandOverSeconds, &gListener))
    return true;
  if (gListener >= 0 && pipe2(gStop, O_CLOEXEC) == 0) {
    gThread = std::thread(Listen);
  } else {
    QdSingleInstanceStop(gListener, gFolder, gRecord);
    gListener = -1;
  }
  return false;
}

void QdEngineStopListeningForCopies() {
  if (gListener < 0) return;
  if (write(gStop[1], "x", 1) < 0) {
    // The thread also ends when the pipe's reader sees its writer close below.
  }
  close(gStop[1]);
  if (gThread.joinable()) gThread.join();
  close(gStop[0]);
  gStop[0] = gStop[1] = -1;
  QdSingleInstanceStop(gListener, gFolder, gRecord);
  gListener = -1;
}
