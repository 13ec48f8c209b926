// Drag-and-drop: the effects an outgoing drag offers and the action it ends with, and the drop
// target's answers, its use of the drag board and its modifier swap, over a recording sink.
#include "platform/linux-ui/linux_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the conversions between actions and drop effects in both directions, then runs a
// QdUiDropTarget through enter, over, drop and leave. The target calls this sink, which logs each
// drag call and answers with a preset action that the target turns into an effect. The modifiers
// are part of each log line, so the log shows whether the target had swapped in the event's own
// value during the call.
class RecordingSink : public QdUiDragSink {
 public:
  uint32_t modifiers = 0;
  uint32_t action = kQdUiDragActionNone;
  std::vector<std::string> calls;

  void dragEnter(uint32_t window) override { record("enter", window); }
  uint32_t dragMove(uint32_t window, int32_t x, int32_t y) override {
    record("move " + std::to_string(x) + "," + std::to_string(y), window);
    return action;
  }
  void dragLeave(uint32_t window) override { record("leave", window); }
  uint32_t dragDrop(uint32_t window) override {
    record("drop", window);
    return action;
  }
  uint32_t getModifiers() override { return modifiers; }
  void setModifiers(uint32_t value) override { modifiers = value; }

 private:
  // Each call notes the window and the modifiers in force while it runs.
  void record(const std::string &what, uint32_t window) {
    // Window 5 entered with modifiers 1 gives "enter w5 m1".
    calls.push_back(what + " w" + std::to_string(window) + " m" + std::to_string(modifiers));
  }
};

// Listing succeeds but names no types, so the drag board can hold external data without any
// content to fetch.
class EmptyOffer : public QdClipboardForeignSource {
 public:
  bool listTypes(std::vector<std::string> *r_types) override { return true; }
  bool fetch(const std::string &, std::string *) override { return false; }
};

TEST(DragDropTest, OutgoingDragsOfferTheAllowedEffectsAndReportTheDrop) {
  // The allowed actions are bits: 1 gives move, 2 gives copy, and 7 gives all three effects.
  EXPECT_EQ(QdDragEffectsFromAllowedActions(2), kQdUiDropEffectCopy);
  EXPECT_EQ(QdDragEffectsFromAllowedActions(7),
            kQdUiDropEffectCopy | kQdUiDropEffectMove | kQdUiDropEffectLink);
  EXPECT_EQ(QdDragEffectsFromAllowedActions(1), kQdUiDropEffectMove);
  // When several effects come back, move wins over copy and copy over link. Without a drop the
  // action is none, whatever the effect says.
  struct Case {
    bool dropped;
    uint32_t effect, action;
  } cases[] = {
      {true, kQdUiDropEffectMove | kQdUiDropEffectCopy, kQdUiDragActionMove},
      {true, kQdUiDropEffectCopy | kQdUiDropEffectLink, kQdUiDragActionCopy},
      {true, kQdUiDropEffectLink, kQdUiDragActionLink},
      {true, kQdUiDropEffectNone, kQdUiDragActionNone},
      {false, kQdUiDropEffectMove, kQdUiDragActionNone},
  };
  for (const Case &c : cases) EXPECT_EQ(QdDragActionFromDropResult(c.dropped, c.effect), c.action);
}

TEST(DragDropTest, EffectsFollowTheScriptsActionWhileOverAndOnDrop) {
  // While over the target, a move or link that the source does not offer shows as copy; on the
  // drop the action alone decides. Move with only copy offered is therefore copy while over, then
  // move.
  struct Case {
    uint32_t action, offered, over, dropped;
  } cases[] = {
      {kQdUiDragActionNone, kQdUiDropEffectCopy, kQdUiDropEffectNone, kQdUiDropEffectNone},
      {kQdUiDragActionMove, kQdUiDropEffectCopy, kQdUiDropEffectCopy, kQdUiDropEffectMove},
      {kQdUiDragActionMove, kQdUiDropEffectMove, kQdUiDropEffectMove, kQdUiDropEffectMove},
      {kQdUiDragActionCopy, kQdUiDropEffectMove, kQdUiDropEffectCopy, kQdUiDropEffectCopy},
      {kQdUiDragActionLink, kQdUiDropEffectCopy, kQdUiDropEffectCopy, kQdUiDropEffectLink},
      {kQdUiDragActionLink, kQdUiDropEffectLink, kQdUiDropEffectLink, kQdUiDropEffectLink},
      {3, kQdUiDropEffectCopy, 7, 7},  // outside the enumeration: left as it was
  };
  for (const Case &c : cases) {
    // The last argument is the effect already set, which comes back unchanged for the unknown
    // action 3.
    EXPECT_EQ(QdDragEffectWhileOver(c.action, c.offered, 7), c.over) << c.action;
    EXPECT_EQ(QdDragEffectOnDrop(c.action, 7), c.dropped) << c.action;
  }
}

TEST(DragDropTest, DropTargetSwapsModifiersAndShowsTheOfferOnTheDragBoard) {
  RecordingSink sink;
  sink.modifiers = 128;
  QdDetachedRawClipboard *board = new QdDetachedRawClipboard;
  QdUiDropTarget target(&sink, board, 5);
  EmptyOffer *offer = new EmptyOffer;

  sink.action = kQdUiDragActionMove;
  // Entering answers none even though the sink's action is move; the action first counts in
  // dragOver.
  EXPECT_EQ(target.dragEnter(offer, 1), kQdUiDropEffectNone);
  EXPECT_TRUE(board->holdsExternalData());
  EXPECT_EQ(target.dragOver(10, 20, 2, kQdUiDropEffectCopy, kQdUiDropEffectNone), kQdUiDropEffectCopy);
  // A drop first reports its own position as a move, then the drop itself, both under modifiers 4.
  EXPECT_EQ(target.drop(11, 21, 4, kQdUiDropEffectCopy), kQdUiDropEffectMove);
  // The sink's earlier modifiers are back once the calls have returned.
  EXPECT_EQ(sink.modifiers, 128u);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"enter w5 m1", "move 10,20 w5 m2",
                                                  "move 11,21 w5 m4", "drop w5 m4"}));

  target.dragEnter(offer, 0);
  target.dragLeave();
  EXPECT_FALSE(board->hasItems());
  // dragLeave takes no modifiers, so the sink sees its own 128 here, not the 0 passed on entering.
  EXPECT_EQ(sink.calls.back(), "leave w5 m128");
  offer->release();
  board->release();
}

}  // namespace
