// Pending messages: the sorted list, the adding and cancelling operations of the screen, and
// their delivery from the wait loop.
#include "engine/app/pending_message.h"

#include <algorithm>

#include "engine/app/globals.h"
#include "engine/app/message.h"
#include "engine/app/notify.h"
#include "engine/app/os_poll.h"
#include "engine/app/screen.h"
#include "engine/app/script_globals.h"

void QdPendingMessageList::insert(QdPendingMessage entry) {
  const uint32_t id = entry.id;
  Iterator position = entries_.emplace_hint(entries_.end(), std::make_pair(entry.due, sequence_++),
                                            std::move(entry));
  if (id != 0) by_id_[id] = position;
}

QdPendingMessageList::Iterator QdPendingMessageList::erase(Iterator position) {
  if (position->second.id != 0) by_id_.erase(position->second.id);
  return entries_.erase(position);
}

QdPendingMessage QdPendingMessageList::take(Iterator position) {
  QdPendingMessage entry = std::move(position->second);
  erase(position);
  return entry;
}

bool QdPendingMessageList::removeById(uint32_t id) {
  auto found = by_id_.find(id);
  if (found == by_id_.end()) return false;
  Iterator position = found->second;
  by_id_.erase(found);
  entries_.erase(position);
  return true;
}

void QdPendingMessageList::moveLater(Iterator position, double due) {
  QdPendingMessage entry = take(position);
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

bool QdScreen::hasPendingScriptWork() const {
  for (const auto &[key, entry] : pending_) {
    // Engine timers carry no id; those named internal drive drawing and tracking alone.
    const bool display_timer =
        entry.id == 0 && (SameName(entry.message, gNameInternal) ||
                          SameName(entry.message, gNameInternal2) ||
                          SameName(entry.message, gNameInternal3));
    if (!display_timer && entry.object.isValid()) return true;
  }
  return false;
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
  if (id != 0) pending_.removeById(id);
}

bool QdScreen::sendInTime(QdObject *object, QdNameRef message, double due,
                          QdProperListRef parameters) {
  if (pending_.count() >= kQdMaximumScriptPendingMessages) return false;
  addMessage(object, message, due, parameters);
  QdAutoRef<QdStringRef> id;
  return QdStringFormat(&id, "%u", last_message_id_) && QdEngineSetResult(id);
}

bool QdScreen::listPendingMessages(const QdExecContext &ctx, QdStringRef *r_list) {
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiterChar('\n', &list)) return false;
  for (const auto &[key, entry] : pending_) {
    if (entry.id == 0 || !entry.object.isValid()) continue;
    QdAutoRef<QdStringRef> long_id, due, line;
    // The due time reads in the asking script's number format.
    if (!entry.object.get()->formatName(kQdPropertyLongId, &long_id) ||
        !ctx.formatNumber(entry.due, &due) ||
        !QdStringFormat(&line, "%u,%@,%@,%@", entry.id, due.get(), entry.message.get(),
                        long_id.get()) ||
        !QdListAppend(list, line))
      return false;
  }
  return QdListCopyAsString(list, r_list);
}

bool QdScreen::handlePendingMessages(double *io_now, double *io_next_due, bool dispatch) {
  bool delivered = false;
  for (auto it = pending_.begin(); it != pending_.end();) {
    const QdPendingMessage &entry = it->second;
    if (entry.due > *io_now) break;
    if (!dispatch && entry.id != 0) {
      // Script messages wait for a wait that lets scripts run.
      ++it;
      continue;
    }
    if (!dispatch && SameName(entry.message, gNameIdle)) {
      // Its new time is not yet due, so the scan meets it again only to stop there.
      auto next = std::next(it);
      pending_.moveLater(it, *io_now + gIdleRate / 1000.0);
      it = next;
      continue;
    }
    QdPendingMessage taken = pending_.take(it);
    // An entry whose object died is dropped the same way, without a call.
    if (QdObject *object = taken.object.get())
      QdEngineDeliverTimerMessage(object, taken.message, taken.parameters);
    *io_now = QdOsGetCurrentTime();
    delivered = true;
    break;
  }
  stepMovingObjects(*io_now, io_next_due);
  // The wait may sleep until the first entry it can serve: any entry when it dispatches,
  // else the first engine entry, even behind script entries that must wait.
  for (const auto &[key, entry] : pending_) {
    if (dispatch || entry.id == 0) {
      *io_next_due = std::min(*io_next_due, entry.due);
      break;
    }
  }
  return delivered;
}
