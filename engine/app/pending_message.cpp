// Pending messages: messages due at a later time, kept in time order.
#include "engine/app/screen.h"

bool QdScreen::handlePendingMessages(double *io_now, double *io_next_due, bool dispatch) {
  return false;
}
