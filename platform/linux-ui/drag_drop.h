// Drag-and-drop between the engine's drag actions and the desktop's drop effects. The engine's
// actions are none 0, move 1, copy 2, link 4, and the allowed ones a set (move bit 0, copy bit
// 1, link bit 2); drop effects are copy 1, move 2, link 4, as the desktop's drag code offers and
// answers them. The drop target turns the desktop's callbacks on a stack window into the
// dispatcher's drag events through a sink, with the drag's modifier keys in force for the
// duration of each callback only.
#pragma once

#include <stdint.h>

#include "platform/linux-ui/raw_clipboard.h"

enum : uint32_t {
  kQdUiDragActionNone = 0,
  kQdUiDragActionMove = 1,
  kQdUiDragActionCopy = 2,
  kQdUiDragActionLink = 4,
};

enum : uint32_t {
  kQdUiDropEffectNone = 0,
  kQdUiDropEffectCopy = 1,
  kQdUiDropEffectMove = 2,
  kQdUiDropEffectLink = 4,
};

// The effects an outgoing drag offers for the allowed actions.
uint32_t QdDragEffectsFromAllowedActions(uint32_t allowed);
// The action an outgoing drag ended with: move, else copy, else link of a drop's effect; none
// for a drag that was not dropped.
uint32_t QdDragActionFromDropResult(bool dropped, uint32_t effect);
// The effect shown while over a window: a move or link the source does not offer shows as copy;
// an action outside the enumeration leaves the effect as it was.
uint32_t QdDragEffectWhileOver(uint32_t action, uint32_t offered, uint32_t current);
// The effect answered for a drop: the scripts' action as it stands, offered or not.
uint32_t QdDragEffectOnDrop(uint32_t action, uint32_t current);

// What the drop target calls: the dispatcher's drag events and the modifier-key word.
class QdUiDragSink {
 public:
  virtual ~QdUiDragSink() = default;
  virtual void dragEnter(uint32_t window) = 0;
  virtual uint32_t dragMove(uint32_t window, int32_t x, int32_t y) = 0;
  virtual void dragLeave(uint32_t window) = 0;
  virtual uint32_t dragDrop(uint32_t window) = 0;
  virtual uint32_t getModifiers() = 0;
  virtual void setModifiers(uint32_t modifiers) = 0;
};

// The drop target of one stack window. The drag board's raw clipboard shows the incoming offer
// from entry to leave or drop.
class QdUiDropTarget {
 public:
  QdUiDropTarget(QdUiDragSink *sink, QdRawClipboardBase *drag_board, uint32_t window)
      : sink_(sink), board_(drag_board), window_(window) {}

  // Always answers no effect: what the scripts want is known only once the pointer moves.
  uint32_t dragEnter(QdClipboardForeignSource *offer, uint32_t modifiers);
  uint32_t dragOver(int32_t x, int32_t y, uint32_t modifiers, uint32_t offered, uint32_t current);
  void dragLeave();
  uint32_t drop(int32_t x, int32_t y, uint32_t modifiers, uint32_t current);

 private:
  // Holds the drag's modifiers for one callback and gives back the ones before.
  class ModifierSwap {
   public:
    ModifierSwap(QdUiDragSink *sink, uint32_t modifiers)
        : sink_(sink), saved_(sink->getModifiers()) {
      sink_->setModifiers(modifiers);
    }
    ~ModifierSwap() { sink_->setModifiers(saved_); }

   private:
    QdUiDragSink *sink_;
    uint32_t saved_;
  };

  QdUiDragSink *sink_;
  QdRawClipboardBase *board_;
  uint32_t window_;
};
