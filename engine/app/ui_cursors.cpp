// The display's cursors: the table of the 29 standard cursors, records shown over windows,
// cursors made from pictures, and the cursor rule applied to every stack window and to the
// backdrop whenever the pointer's settings change.
#include "engine/app/globals.h"
#include "engine/app/interface_state.h"
#include "engine/app/ui_screen.h"

namespace {

constexpr uint32_t kLastStandardCursor = kQdUiStandardCursorCount - 1;
constexpr QdUiCursor kArrow = {QdUiCursor::kSystem, kQdUiCursorArrow};

}  // namespace

QdUiImageCursorMaker gUiImageCursorMaker = nullptr;

// Each index shows its system cursor; index 0 hides the pointer.
void QdUiScreen::buildCursorTable() {
  freeCursorTable();
  for (uint32_t index = 0; index < kQdUiStandardCursorCount; ++index) {
    const QdUiSystemCursor system = QdUiStandardCursor(index);
    cursors_[index] = new QdUiCursor{
        system == kQdUiCursorNone ? QdUiCursor::kNone : QdUiCursor::kSystem, system};
  }
}

void QdUiScreen::freeCursorTable() {
  for (QdUiCursor *&cursor : cursors_) {
    freeCursor(cursor);
    cursor = nullptr;
  }
}

// The scripts' cursor and default cursor stop applying when they are standard ones, and so do
// the standard cursors the stacks showed; every stack shows its cursor again from the new
// table.
void QdUiScreen::resetCursors() {
  if (gCursorSet && gCursorId <= kLastStandardCursor) gCursorSet = false;
  if (gDefaultCursorSet && gDefaultCursorId <= kLastStandardCursor) gDefaultCursorSet = false;
  if (gDispatch != nullptr) gDispatch->forgetCursors();
  buildCursorTable();
  updateCursors();
}

void QdUiScreen::setCursor(uint32_t window, const QdUiCursor *cursor) {
  if (cursor == nullptr || cursor->kind == QdUiCursor::kNone)
    device_->setCursor(window, kQdUiCursorNone);
  else if (cursor->kind == QdUiCursor::kSystem)
    device_->setCursor(window, QdUiSystemCursor(cursor->value));
  else
    device_->setImageCursor(window, cursor->value);
}

QdUiCursor *QdUiScreen::createCursor(const QdGRaster &picture, int32_t hot_x, int32_t hot_y) {
  const uint32_t made = device_->createImageCursor(picture, hot_x, hot_y);
  return made != 0 ? new QdUiCursor{QdUiCursor::kImage, made} : nullptr;
}

void QdUiScreen::freeCursor(QdUiCursor *cursor) {
  if (cursor == nullptr) return;
  if (cursor->kind == QdUiCursor::kImage) device_->freeImageCursor(cursor->value);
  delete cursor;
}

void QdUiScreen::replaceStandardCursor(uint32_t index, QdUiCursor *cursor) {
  if (index > kLastStandardCursor) {
    freeCursor(cursor);
    return;
  }
  if (cursor == nullptr) {
    const QdUiSystemCursor system = QdUiStandardCursor(index);
    cursor =
        new QdUiCursor{system == kQdUiCursorNone ? QdUiCursor::kNone : QdUiCursor::kSystem, system};
  }
  freeCursor(cursors_[index]);
  cursors_[index] = cursor;
  updateCursors();
}

void QdUiScreen::grabPointer(QdObject *object, bool grab) {
  QdStack *stack = object != nullptr ? object->asStack() : nullptr;
  if (stack != nullptr && stack->window != 0) device_->grabPointer(stack->window, grab);
}

const QdUiCursor *QdUiScreen::getCursorOfId(uint32_t id) const {
  if (id <= kLastStandardCursor) return cursors_[id] != nullptr ? cursors_[id] : &kArrow;
  // An image's id: the script's cursor when it is that id, else the default cursor.
  if (gUiImageCursorMaker != nullptr) {
    const bool default_cursor = !(gCursorSet && gCursorId == id);
    if (const QdUiCursor *made = gUiImageCursorMaker(id, default_cursor)) return made;
  }
  return &kArrow;
}

// The device keeps a cursor for each window, where the pointer shows it whenever it is over
// that window; so every open stack's window is brought up to date, not only the one under the
// pointer.
void QdUiScreen::updateCursors() {
  for (QdStack *stack : gOpenStacks.getStacksBackToFront())
    if (stack->window != 0) stack->updateCursor(false);
  if (backdrop_window_ == 0) return;
  const uint32_t id = QdUiBackdropCursor(gBusyCursor, gCursorSet ? &gCursorId : nullptr,
                                         gDefaultCursorSet ? &gDefaultCursorId : nullptr);
  setCursor(backdrop_window_, getCursorOfId(id));
}
