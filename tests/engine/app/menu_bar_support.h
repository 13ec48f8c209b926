// The menu bar's test parts: menu buttons that record the picks they are sent, and menu item
// services that give each button its label and menu text.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/ui_screen.h"

inline std::string Utf8Of(QdStringRef string) {
  char *chars = nullptr;
  if (!QdStringConvertToUTF8String(string, &chars)) return std::string();
  std::string text(chars);
  QdMemoryDeallocate(chars);
  return text;
}

// A menu button of the menu-bar group: records the picks it is sent.
class MenuButton : public QdControl {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
  const char *getTypeName() const override { return "button"; }
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  QdExecStatus handleMessage(QdHandlerType, QdNameRef message, QdParameter *parameters,
                             QdObject *) override {
    if (QdNameIsEqualToCaseless(message, gNameMenuPick) && parameters != nullptr)
      picks.push_back(Utf8Of(static_cast<QdStringRef>(parameters->ensureValueRef())));
    return kQdExecStatusNormal;
  }
  std::vector<std::string> picks;
};

// The label and menu text each button would give.
class TestMenuItems : public QdMenuItemServices {
 public:
  bool getButtonFacts(QdObject *button, QdMenuButtonFacts *r_facts) override {
    auto found = menus.find(button);
    if (found == menus.end()) return false;
    r_facts->label = Str(found->second.first);
    return true;
  }
  bool copyMenuText(QdObject *button, QdStringRef *r_text) override {
    auto found = menus.find(button);
    if (found == menus.end()) return false;
    *r_text = Str(found->second.second).take();
    return true;
  }
  static QdAutoRef<QdStringRef> Str(const std::string &text) {
    QdAutoRef<QdStringRef> string;
    EXPECT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                                        uint32_t(text.size()), kQdStringEncodingUTF8, false,
                                        &string));
    return string;
  }
  // A new group "Bar" of the stack, shown on the card, named as the stack's menu bar.
  static QdGroup *AddBar(QdStack &stack, QdCard *card) {
    auto *bar = new QdGroup;
    bar->id = stack.allocateObjectId();
    bar->setNameFromCString("Bar");
    stack.appendControl(bar);
    card->appendEntry(bar->id);
    EXPECT_TRUE(QdNameCreate(QdSTR("Bar"), &stack.menuBar));
    return bar;
  }
  // A new menu button of the bar, with its label and menu text.
  MenuButton *addMenu(QdStack &stack, QdGroup *bar, const char *title, const char *text) {
    auto *button = new MenuButton;
    button->id = stack.allocateObjectId();
    button->setNameFromCString(title);
    button->rect = {0, 0, 60, 20};
    bar->appendControl(button);
    menus[button] = {title, text};
    return button;
  }
  std::map<QdObject *, std::pair<std::string, std::string>> menus;
};
