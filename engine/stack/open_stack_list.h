// The lists of stacks the engine keeps in order: the open stacks in window order, front to
// back, with the top stack and the stacks a modal stack blocks; the stacks that wait to be
// deleted; and, for all open stacks together, the keyboard accelerators of buttons (each stack
// keeps its buttons' mnemonics). Without a display every open stack counts as shown in a window.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/stack/stack_object.h"

struct QdAccelerator {
  uint32_t key;
  uint8_t modifiers;  // kQdModifierShift, kQdModifierCommand (control), kQdModifierOption (alt)
  QdObjectHandle button;
  QdObjectHandle stack;
};

class QdStackList {
 public:
  // An ordered list keeps window order and the top stack.
  explicit QdStackList(bool ordered) : ordered_(ordered) {}

  // Appends the stack (once) and moves it to where its mode puts it.
  void add(QdStack *stack);
  void remove(QdStack *stack);
  bool contains(const QdStack *stack) const;
  bool isEmpty() const;
  // The n-th listed stack (1 the front), null past the end or for a menu or panel stack.
  QdStack *getNthStack(uint32_t n) const;
  // The property (as text, effective) of every listed stack, front to back, one a line; menu
  // and panel stacks are left out. False when a property cannot be read.
  bool listStacks(QdExecContext *ctx, uint32_t property, QdStringRef *r_list) const;
  // Moves the stack behind the frontmost stack whose mode ranks above its own (palettes only
  // while palettes are raised), else to the front; then finds the top stack again.
  void reorder(QdStack *stack);
  // Marks each listed stack blocked when a modal stack stands in front of it, or a sheet that
  // belongs to it; the stack of the excluded window does not count.
  void updateWindowEnabling(QdStack *excluded);
  bool isBlocked(const QdStack *stack) const;
  // Before a stack of a document or dialog mode (null: a document) is activated while palettes
  // are raised: every visible stack of a higher mode moves to the front, keeping its order.
  // The answer is the stack behind whose window the activated one goes (the backmost of those
  // moved), null when none moved or the stack's mode needs no palette in front of it.
  QdStack *raisePalettes(QdStack *stack);
  // After the idle rate changed: each listed stack and its current card get their pending
  // "idle" cancelled and scheduled again after the new rate.
  void restartIdleMessages();
  // Each listed stack makes its fonts anew (the font files or the printer changed).
  void refreshFonts();
  // Every listed stack that still stands, from the back to the front.
  std::vector<QdStack *> getStacksBackToFront() const;
  // Closes every listed stack (closing takes it off the list).
  void closeAll();
  // Deletes every listed stack that agrees, with messages and errors held back.
  void destroyAll();

  void addAccelerator(QdObject *button, QdStack *stack, uint32_t key, uint8_t modifiers);
  // The button's accelerators; with a stack only its first one in that stack.
  void removeAccelerators(QdObject *button, QdStack *stack);
  void changeAccelerator(QdObject *button, uint32_t key, uint8_t modifiers);
  // Activates the button of the first accelerator of the key and modifiers whose stack is
  // listed; true when one was found.
  bool handleAccelerator(uint32_t key, uint32_t modifiers);

  bool changed = false;

 private:
  struct Entry {
    QdObjectHandle stack;
    bool blocked = false;
  };
  int indexOf(const QdStack *stack) const;
  // Drops the entries of stacks that went away.
  void prune();
  void findTopStack();

  std::vector<Entry> entries_;  // front first
  std::vector<QdAccelerator> accelerators_;
  bool ordered_;
};

extern QdStackList gOpenStacks;
extern QdStackList gStacksToDestroy;
// The frontmost stack of the lowest mode: the one keyboard commands and "this stack" mean.
extern QdObjectHandle gTopStack;
// The stack last opened as a document window (modes 1 and 2).
extern QdObjectHandle gLastTopLevelStack;
// "raisepalettes": palettes stay in front of the other stacks.
extern bool gRaisePalettes;
