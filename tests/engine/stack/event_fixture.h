// The fixture of the event tests: an open stack with one card showing a group that holds two
// buttons, scripts that log the messages they get to gLog, and the stack's input driven
// through the dispatcher's stack entry points with the default event services.
#pragma once

#include <string>

#include "tests/engine/stack/dispatch_fixture.h"

// A control of the button kind that takes presses as a button does: its "mouseDown" and
// "mouseUp" run along its own message path, so a group above it hears them.
class PressButton : public QdControl {
 public:
  PressButton() { flags |= kQdObjectFlagTraversalOn; }
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
  const char *getTypeName() const override { return "button"; }
  bool mouseDown(uint16_t) override {
    state |= kQdObjectStatePressed;
    QdObjectSendMessageWithCString(this, gNameMouseDown, "1");
    return true;
  }
  bool mouseUp(uint16_t, bool release) override {
    state &= ~kQdObjectStatePressed;
    QdObjectSendMessageWithCString(this, release ? gNameMouseRelease : gNameMouseUp, "1");
    return true;
  }
};

class EventFixture : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    gStackEventServices = QdStackEventServicesGetDefault();
    stack_ = new QdStack;
    stack_->setNameFromCString("Main");
    stack_->rect = {0, 0, 400, 300};
    card_ = NewCard(stack_, "One");
    card_->rect = {0, 0, 400, 300};
    second_ = NewCard(stack_, "Two");
    group_ = NewGroup(stack_, "G");
    stack_->appendControl(group_);
    card_->appendEntry(group_->id);
    a_ = AddButton(group_, "A", {20, 20, 40, 20});
    b_ = AddButton(group_, "B", {70, 20, 40, 20});
    gDispatch->addStack(stack_);
    gDefaultStack = stack_;
    ASSERT_EQ(stack_->openWindow(stack_->rect, kQdStackModeDefault, nullptr, 0, 0), 1u);
    ASSERT_EQ(stack_->currentCard, card_);
    Run("global gLog\nput empty into gLog");
  }
  void TearDown() override {
    gSelection.clear(false);
    gEngineSettings.tool = kQdToolNumberBrowse;
    gSelectGroupedControls = false;
    gModifierState = 0;
    for (uint16_t button = 1; button <= 3; ++button)
      gStackEventServices->setMouseButton(button, false);
    gStackEventServices->setMouseStack(nullptr);
    DispatchFixture::TearDown();
  }

  PressButton *AddButton(QdGroup *group, const char *name, QdRectangle rect) {
    PressButton *button = new PressButton;
    button->id = stack_->allocateObjectId();
    button->setNameFromCString(name);
    button->rect = rect;
    group->appendControl(button);
    if (group->getOpenCount() != 0) button->open();
    return button;
  }
  // Handlers that log "message who;" for each message, passing none on.
  static void Logs(QdObject *object, const char *who,
                   std::initializer_list<const char *> messages) {
    std::string script = "global gLog\n";
    for (const char *message : messages)
      script += std::string("on ") + message + "\n  put \"" + message + " " + who +
                ";\" after gLog\nend " + message + "\n";
    object->setScriptRef(Utf8(script));
    object->parseScript(true, true);
  }
  void Run(const std::string &statements) { card_->doScript(Utf8(statements), nullptr, true); }
  std::string Log() {
    std::string log = Global("gLog");
    Run("global gLog\nput empty into gLog");
    return log;
  }
  // The pointer moves to the point, then the button goes down and (unless held) up again.
  void Move(int32_t x, int32_t y) { gDispatch->mouseMoveInStack(stack_, x, y); }
  void Press(uint16_t button = 1) { gDispatch->mouseDownInStack(stack_, button); }
  void Release(uint16_t button = 1) { gDispatch->mouseUpInStack(stack_, button, false); }
  void Click(int32_t x, int32_t y) {
    Move(x, y);
    Press();
    Release();
  }
  void UsePointerTool() {
    stack_->mode = kQdStackModeTopLevelEditable;
    gEngineSettings.tool = kQdToolNumberPointer;
  }
  bool Key(uint32_t key, uint32_t modifiers = 0) {
    gModifierState = modifiers;
    const bool handled = gDispatch->keyDownInStack(stack_, nullptr, key);
    gModifierState = 0;
    return handled;
  }

  QdStack *stack_ = nullptr;
  QdCard *card_ = nullptr;
  QdCard *second_ = nullptr;
  QdGroup *group_ = nullptr;
  PressButton *a_ = nullptr;
  PressButton *b_ = nullptr;
};
