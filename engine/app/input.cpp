// The pointer and click state and the headless input services.
#include "engine/app/input.h"

namespace {

QdInputServices gHeadlessInput;

}  // namespace

QdInputServices *gInputServices = &gHeadlessInput;
QdObjectHandle gMouseStack, gClickStack;
int32_t gMouseX, gMouseY, gClickX, gClickY;
uint32_t gMouseButtons, gEventModifiers, gEventTime, gLastReleaseTime;
uint32_t gClickCount;
bool gTripleClick;

void QdInputStateReset() {
  gMouseStack.reset();
  gClickStack.reset();
  gMouseX = gMouseY = gClickX = gClickY = 0;
  gMouseButtons = gEventModifiers = gEventTime = gLastReleaseTime = 0;
  gClickCount = 0;
  gTripleClick = false;
}
