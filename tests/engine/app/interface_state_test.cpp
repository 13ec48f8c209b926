// The interaction state: what a nested loop saves and puts back, the reset when control
// returns to the user, and the busy cursor that "lockcursor" freezes.
#include <gtest/gtest.h>

#include "engine/app/interface_state.h"
#include "engine/stack/card_history.h"
#include "tests/engine/app/app_fixture.h"

namespace {

// The tests set the global interaction flags by hand, pass them through save, reset and restore,
// and read them back. A QdInterfaceState on the stack carries the values across the reset. Because
// the flags are global, TearDown clears them before the base fixture goes down.
class InterfaceStateTest : public EngineLoopTest {
 protected:
  void TearDown() override {
    QdInterfaceStateReset(true);
    gErrorObject.reset();
    // With gLockCursor set, the reset above leaves the busy cursor alone, so both flags are
    // cleared directly.
    gLockCursor = false;
    gBusyCursor = false;
    EngineLoopTest::TearDown();
  }
};

TEST_F(InterfaceStateTest, SaveClearsBusyAndRestorePutsEverythingBack) {
  RecordingObject failing(&ownerCard);
  gErrorObject = &failing;
  gEngineSettings.lockMessages = gLockRecent = gLockErrorDialogs = true;
  gScreen->setLockMoves(true);
  gErrorLock = 2;
  QdCursorSetBusy();
  QdInterfaceState saved;
  QdInterfaceStateSave(&saved);
  EXPECT_FALSE(gBusyCursor);
  // Plays the nested loop's part: gErrorLock drops from 2 to 0, so the 2 seen later can only come
  // from the saved state.
  QdInterfaceStateReset(false);
  EXPECT_FALSE(gEngineSettings.lockMessages || gLockRecent || gLockErrorDialogs ||
               gScreen->getLockMoves());
  EXPECT_EQ(gErrorLock, 0);
  gErrorObject.reset();
  saved.restore();
  EXPECT_TRUE(gEngineSettings.lockMessages && gLockRecent && gLockErrorDialogs &&
              gScreen->getLockMoves());
  EXPECT_EQ(gErrorLock, 2);
  EXPECT_TRUE(gBusyCursor);
  EXPECT_TRUE(gErrorObject.refersTo(&failing));
}

TEST_F(InterfaceStateTest, ErrorObjectDeletedInTheNestedLoopStaysGone) {
  QdInterfaceState saved;
  {
    RecordingObject doomed(&ownerCard);
    gErrorObject = &doomed;
    // The saved state outlives the object, which dies at the closing brace; restoring must then
    // give null, not a dangling pointer.
    QdInterfaceStateSave(&saved);
  }
  saved.restore();
  EXPECT_EQ(gErrorObject.get(), nullptr);
}

TEST_F(InterfaceStateTest, LockCursorFreezesTheBusyCursor) {
  QdCursorSetBusy();
  gLockCursor = true;
  QdCursorClearBusy();
  QdInterfaceStateReset(true);
  EXPECT_TRUE(gBusyCursor);
  gLockCursor = false;
  QdInterfaceStateReset(true);
  EXPECT_FALSE(gBusyCursor);
}

}  // namespace
