// Moving objects: starting, stepping, stopping and locking moves.
#include "engine/app/moving_object.h"

#include <math.h>

#include <algorithm>

#include "engine/app/globals.h"
#include "engine/app/message.h"
#include "engine/app/os_poll.h"
#include "engine/app/screen.h"

namespace {

// Moves objects along paths at constant speed, with one record per moving object in the screen's
// list. Adding a move puts the object on the first point and sets up the first segment; each step
// then places it by elapsed time, goes on to the next segment or ends the move with a message.
// Segment start times share one clock with the move lock, which shifts them on release so that
// locked time does not count.
double Length(const QdPoint &a, const QdPoint &b) {
  return hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

// A path of no length takes no time.
double SegmentDuration(double length, double speed) {
  // Speed is 0 when all points coincide and a duration was given; the guard avoids 0 / 0.
  return speed > 0 ? length / speed : 0;
}

// The top-left position that puts the object's centre on the point.
void CentreOn(const QdRectangle &rect, QdPoint point, int16_t *r_x, int16_t *r_y) {
  *r_x = static_cast<int16_t>(point.x - rect.width / 2);
  *r_y = static_cast<int16_t>(point.y - rect.height / 2);
}

void MoveTo(QdObject *object, int16_t x, int16_t y) {
  QdRectangle rect = *object->getRectangleRef();
  // An object already in place is not given its rectangle again.
  if (rect.x == x && rect.y == y) return;
  rect.x = x;
  rect.y = y;
  object->setRectangleAndLayer(rect);
}

// Starts the record's segment at its current index.
void BeginSegment(QdMovingObject *record, const QdRectangle &rect) {
  // Needs segment < last_index, since the next point is read too. Only the size of rect matters
  // here, so a rectangle from before a move will do.
  const QdPoint &from = record->points[record->segment];
  const QdPoint &to = record->points[record->segment + 1];
  record->dx = static_cast<double>(to.x) - from.x;
  record->dy = static_cast<double>(to.y) - from.y;
  record->segment_duration = SegmentDuration(Length(from, to), record->speed);
  CentreOn(rect, to, &record->target_x, &record->target_y);
}

}  // namespace

void QdScreen::addMove(QdObject *object, std::vector<QdPoint> points, double *io_duration,
                       bool no_message) {
  // Dropping an earlier move first, where the object stands, keeps it to one record per object.
  stopMove(object, false);
  if (points.empty()) return;
  const QdRectangle rect = *object->getRectangleRef();
  int16_t x, y;
  CentreOn(rect, points[0], &x, &y);
  // One point is no path: the object only goes there.
  if (points.size() < 2 || points.size() > 65536) {
    MoveTo(object, x, y);
    return;
  }
  auto record = std::make_unique<QdMovingObject>();
  record->object = object;
  record->points = std::move(points);
  record->last_index = static_cast<uint16_t>(record->points.size() - 1);
  record->no_message = no_message;
  double total = 0;
  for (size_t i = 0; i + 1 < record->points.size(); ++i)
    total += Length(record->points[i], record->points[i + 1]);
  // A duration of 0 asks for the default speed, and the resulting time is handed back to the
  // caller. Otherwise the speed follows from the path: 300 pixels in 2 seconds give 150 pixels per
  // second.
  if (*io_duration == 0) {
    record->speed = gMoveSpeed != 0 ? gMoveSpeed : 1;
    *io_duration = total / record->speed;
  } else {
    record->speed = total / *io_duration;
  }
  BeginSegment(record.get(), rect);
  MoveTo(object, x, y);
  // Under a lock the move starts at the lock time, so the shift on unlocking brings its start
  // exactly to the moment of release.
  record->segment_start = lock_moves_ ? lock_time_ : QdOsGetCurrentTime();
  moving_.push_back(std::move(record));
}

void QdScreen::stopMove(QdObject *object, bool finish) {
  auto found = std::find_if(moving_.begin(), moving_.end(), [object](const auto &record) {
    return record->object.refersTo(object);
  });
  if (found == moving_.end()) return;
  // Taken out of the list before the erase, because the path's last point is still needed below.
  std::unique_ptr<QdMovingObject> record = std::move(*found);
  moving_.erase(found);
  if (finish) {
    int16_t x, y;
    CentreOn(*object->getRectangleRef(), record->points.back(), &x, &y);
    MoveTo(object, x, y);
  }
}

void QdScreen::setLockMoves(bool locked) {
  // A repeated lock must not overwrite lock_time_, or the time already spent locked would count as
  // movement.
  if (locked == lock_moves_) return;
  const double now = QdOsGetCurrentTime();
  if (locked) {
    lock_time_ = now;
  } else {
    // Locked at 10.0 and released at 13.0, a segment begun at 8.5 now begins at 11.5: still 1.5
    // seconds in.
    for (auto &record : moving_) record->segment_start += now - lock_time_;
  }
  lock_moves_ = locked;
}

bool QdScreen::listMovingObjects(QdStringRef *r_list) {
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiterChar('\n', &list)) return false;
  for (const auto &record : moving_) {
    QdObject *object = record->object.get();
    if (object == nullptr) continue;
    QdAutoRef<QdStringRef> long_id;
    if (!object->formatName(kQdPropertyLongId, &long_id) || !QdListAppend(list, long_id))
      return false;
  }
  return QdListCopyAsString(list, r_list);
}

void QdScreen::stepMovingObjects(double now, double *io_next_due) {
  if (lock_moves_ || moving_.empty()) return;
  *io_next_due = std::min(*io_next_due, now + gSyncRate / 1000.0);
  bool moved = false;
  for (auto it = moving_.begin(); it != moving_.end();) {
    QdMovingObject *record = it->get();
    QdObject *object = record->object.get();
    if (object == nullptr) {
      it = moving_.erase(it);
      continue;
    }
    const QdRectangle rect = *object->getRectangleRef();
    const double end = record->segment_start + record->segment_duration;
    // Reaching the target early through rounding also ends the segment. A segment of zero duration
    // ends here by time, before the division below.
    const bool finished = now >= end || (rect.x == record->target_x && rect.y == record->target_y);
    int16_t x = record->target_x, y = record->target_y;
    if (!finished) {
      const double fraction = (now - record->segment_start) / record->segment_duration;
      const QdPoint &from = record->points[record->segment];
      QdPoint at = {static_cast<int16_t>(from.x + static_cast<int32_t>(fraction * record->dx)),
                    static_cast<int16_t>(from.y + static_cast<int32_t>(fraction * record->dy))};
      CentreOn(rect, at, &x, &y);
    }
    if (rect.x != x || rect.y != y) {
      MoveTo(object, x, y);
      moved = true;
    }
    if (!finished) {
      ++it;
      continue;
    }
    // Time overrun is charged to the following segments, skipping those it uses up. With 1-second
    // segments and a step 0.3 late, overshoot becomes -0.7, so the next segment is covered in 0.7
    // seconds and the path still ends on time. If even the last segment is overrun, its duration
    // turns negative and the next step finishes it.
    if (record->segment + 1 < record->last_index) {
      double overshoot = now - end;
      do {
        ++record->segment;
        BeginSegment(record, rect);
        overshoot -= record->segment_duration;
      } while (overshoot > 0 && record->segment + 1 < record->last_index);
      record->segment_duration = -overshoot;
      record->segment_start = now;
      ++it;
      continue;
    }
    std::unique_ptr<QdMovingObject> done = std::move(*it);
    it = moving_.erase(it);
    if (done->no_message) continue;
    // With messages locked, the notice is queued as a pending message instead of being sent from
    // within this step.
    if (gEngineSettings.lockMessages) {
      delayMessage(object, gNameMoveStopped, nullptr, nullptr);
    } else {
      QdEngineSendMessage(object, gNameMoveStopped);
    }
  }
  if (moved && (gEngineDeferredActions & kQdEngineDeferredScreenUpdate) != 0)
    QdEngineRunDeferredActions(kQdEngineDeferredScreenUpdate);
}
