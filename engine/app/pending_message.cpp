// Pending messages: the sorted list, the adding and cancelling operations of the screen, and
// their delivery from the wait loop.
#include "engine/app/pending_message.h"

#include <stdio.h>

#include <algorithm>
#include <string>

#include "engine/app/globals.h"
#include "engine/app/message.h"
#include "engine/app/notify.h"
#include "engine/app/os_poll.h"
#include "engine/app/screen.h"
#include "engine/app/script_globals.h"

void QdPendingMessageList::insert(QdPendingMessage entry) {
  auto place = std::upper_bound(
      entries_.begin(), entries_.end(), entry.due,
      [](double due, const QdPendingMessage &other) { return due < other.due; });
  entries_.insert(place, std::move(entry));
}

QdPendingMessage QdPendingMessageList::take(uint64_t index) {
  QdPendingMessage entry = std::move(entries_[index]);
  entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(index));
  return entry;
}

void QdPendingMessageList::moveLater(uint64_t index, double due) {
  QdPendingMessage entry = take(index);
  entry.due = due;
  insert(std::move(entry));
}

namespace {

constexpr uint64_t kQdMaximumScriptPendingMessages = 65535;

bool SameName(QdNameRef a, QdNameRef b) {
  return a == b || QdNameIsEqualToCaseless(a, b);
}

QdAutoRef<QdProperListRef> SingleValueList(QdValueRef first, QdValueRef second) {
  QdAutoRef<QdProperListRef> list;
  if (first == nullptr && second == nullptr) return list;
  if (!QdProperListCreateMutable(&list)) return QdAutoRef<QdProperListRef>();
  if (first != nullptr) QdProperListPushElementOntoBack(list, first);
  if (second != nullptr) QdProperListPushElementOntoBack(list, second);
  return list;
}

// The first parameter value of an entry, or null.
QdValueRef FirstParameter(const QdPendingMessage &entry) {
  if (!entry.parameters || QdProperListGetLength(entry.parameters) == 0) return nullptr;
  return QdProperListFetchElementAtIndex(entry.parameters, 0);
}

// A request from another thread, carried out on the engine thread while its poster waits.
struct ForeignMessage {
  QdScreen *screen;
  QdObject *object;
  QdNameRef message;
  double due;
  QdProperListRef parameters;
};

// Formats a due time as the default number format writes it: up to six decimals, trailing
// zeros dropped.
std::string FormatDue(double due) {
  char text[64];
  snprintf(text, sizeof text, "%.6f", due);
  std::string result(text);
  result.erase(result.find_last_not_of('0') + 1);
  if (!result.empty() && result.back() == '.') result.pop_back();
  return result;
}

}  // namespace

void QdScreen::insertMessage(QdObject *object, QdNameRef message, double due,
                             QdProperListRef parameters, uint32_t id) {
  QdPendingMessage entry;
  entry.object = object;
  entry.message = QdAutoRef<QdNameRef>::Retained(message);
  entry.due = due;
  entry.parameters = QdAutoRef<QdProperListRef>::Retained(parameters);
  entry.id = id;
  pending_.insert(std::move(entry));
}

void QdScreen::addMessage(QdObject *object, QdNameRef message, double due,
                          QdProperListRef parameters) {
  if (!QdNotifyIsEngineThread()) {
    ForeignMessage request = {this, object, message, due, parameters};
    // Waiting keeps the caller's references alive until the engine thread has taken its own.
    QdNotifyPush(
        [](void *user_data, bool cancelled) {
          auto *request = static_cast<ForeignMessage *>(user_data);
          if (cancelled) return;
          request->screen->addMessage(request->object, request->message, request->due,
                                      request->parameters);
        },
        &request, true, false, true);
    return;
  }
  insertMessage(object, message, due, parameters, ++last_message_id_);
}

void QdScreen::delayMessage(QdObject *object, QdNameRef message, QdValueRef first,
                            QdValueRef second) {
  QdAutoRef<QdProperListRef> parameters = SingleValueList(first, second);
  insertMessage(object, message, QdOsGetCurrentTime(), parameters, ++last_message_id_);
}

void QdScreen::addPendingMessage(QdObject *object, QdNameRef message, uint32_t milliseconds) {
  pending_.removeIf([object, message](const QdPendingMessage &entry) {
    if (!entry.object.isValid()) return true;
    return entry.object.refersTo(object) &&
           (message == nullptr || SameName(entry.message, message));
  });
  insertMessage(object, message, QdOsGetCurrentTime() + milliseconds / 1000.0, nullptr, 0);
}

void QdScreen::addPendingMessageWithParameter(QdObject *object, QdValueRef parameter,
                                              QdNameRef message, uint32_t milliseconds) {
  cancelPendingMessage(object, message, parameter);
  QdAutoRef<QdProperListRef> parameters = SingleValueList(parameter, nullptr);
  insertMessage(object, message, QdOsGetCurrentTime() + milliseconds / 1000.0, parameters, 0);
}

void QdScreen::cancelPendingMessage(QdObject *object, QdNameRef message, QdValueRef parameter) {
  pending_.removeIf([object, message, parameter](const QdPendingMessage &entry) {
    if (!entry.object.isValid()) return true;
    return entry.object.refersTo(object) &&
           (message == nullptr || SameName(entry.message, message)) &&
           (parameter == nullptr || FirstParameter(entry) == parameter);
  });
}

void QdScreen::cancelPendingMessageById(uint32_t id) {
  const uint64_t count = pending_.count();
  for (uint64_t i = 0; i < count; ++i) {
    if (pending_.at(i).id == id) {
      pending_.take(i);
      return;
    }
  }
}

bool QdScreen::sendInTime(QdObject *object, QdNameRef message, double due,
                          QdProperListRef parameters) {
  if (pending_.count() >= kQdMaximumScriptPendingMessages) return false;
  addMessage(object, message, due, parameters);
  QdAutoRef<QdStringRef> id;
  return QdStringFormat(&id, "%u", last_message_id_) && QdEngineSetResult(id);
}

bool QdScreen::listPendingMessages(QdStringRef *r_list) {
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiterChar('\n', &list)) return false;
  for (uint64_t i = 0; i < pending_.count(); ++i) {
    const QdPendingMessage &entry = pending_.at(i);
    if (entry.id == 0 || !entry.object.isValid()) continue;
    QdAutoRef<QdStringRef> long_id, line;
    if (!entry.object.get()->formatName(kQdPropertyLongId, &long_id) ||
        !QdStringFormat(&line, "%u,%s,%@,%@", entry.id, FormatDue(entry.due).c_str(),
                        entry.message.get(), long_id.get()) ||
        !QdListAppend(list, line))
      return false;
  }
  return QdListCopyAsString(list, r_list);
}

bool QdScreen::handlePendingMessages(double *io_now, double *io_next_due, bool dispatch) {
  bool delivered = false;
  for (uint64_t i = 0; i < pending_.count();) {
    const QdPendingMessage &entry = pending_.at(i);
    if (entry.due > *io_now) break;
    if (!dispatch && entry.id != 0) {
      // Script messages wait for a wait that lets scripts run.
      ++i;
      continue;
    }
    if (!dispatch && SameName(entry.message, gNameIdle)) {
      pending_.moveLater(i, *io_now + gIdleRate / 1000.0);
      continue;
    }
    QdPendingMessage taken = pending_.take(i);
    // An entry whose object died is dropped the same way, without a call.
    if (QdObject *object = taken.object.get())
      QdEngineDeliverTimerMessage(object, taken.message, taken.parameters);
    *io_now = QdOsGetCurrentTime();
    delivered = true;
    break;
  }
  stepMovingObjects(*io_now, io_next_due);
  if (!pending_.empty() && (dispatch || pending_.at(0).id == 0))
    *io_next_due = std::min(*io_next_due, pending_.at(0).due);
  return delivered;
}
