// The menu bar of a stack's window: the buttons of the menu-bar group the focused stack
// proposes become the bar's menus, each with the items of its menu text; a pick goes to its
// button as "menuPick" with the item's path.
#include "engine/app/event_queue.h"
#include "engine/app/ui_screen.h"

void QdUiScreen::installMenuBar(QdStack *stack) {
  if (stack->window == 0 || !device_->hasWindow(stack->window)) return;
  QdObject *group = gStackMenuBar.get();
  // Another stack's proposal leaves this window as it is.
  if (group != nullptr && group->getStack().get() != stack) return;
  // A window that shows no bar and gets none is left alone.
  if (group == nullptr && menu_bars_.count(stack->window) == 0) return;
  MenuBarShown shown;
  std::vector<QdUiMenuBarMenu> menus;
  if (group != nullptr && group->getChunkType() == kQdChunkTypeGroup) {
    shown.group = group;
    for (QdObject *child : QdListRange<QdObject>(static_cast<QdGroup *>(group)->children)) {
      QdMenuButtonFacts facts;
      if (!child->isVisible(false) || !gMenuItemServices->getButtonFacts(child, &facts)) continue;
      QdAutoRef<QdStringRef> text;
      if (!gMenuItemServices->copyMenuText(child, &text)) text.reset();
      QdUiMenuBarMenu menu;
      menu.title = QdUiTextOf(facts.label);
      menu.disabled = child->getFlag(kQdObjectFlagDisabled);
      menu.items = QdStatusMenuParse(QdUiTextOf(text));
      shown.buttons.emplace_back(child);
      shown.items.push_back(menu.items);
      menus.push_back(std::move(menu));
    }
  }
  if (menus.empty())
    menu_bars_.erase(stack->window);
  else
    menu_bars_[stack->window] = std::move(shown);
  device_->setWindowMenuBar(stack->window, menus);
}

void QdUiScreen::handleMenuBarPick(const QdUiMenuBarPick &pick) {
  auto found = menu_bars_.find(pick.window);
  if (found == menu_bars_.end() || pick.menu >= found->second.buttons.size()) return;
  const std::string path = QdStatusMenuFindTag(found->second.items[pick.menu], pick.command_id);
  QdAutoRef<QdStringRef> text;
  if (path.empty() ||
      !QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(path.data()),
                               uint32_t(path.size()), kQdStringEncodingUTF8, false, &text))
    return;
  QdEventQueuePostMenuPick(found->second.buttons[pick.menu], text);
}
