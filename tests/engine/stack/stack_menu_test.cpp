// Stacks as menus, headless: a menu cut to a 600-pixel work area, its auto-scroll and the
// bands it draws, the keyboard keeping the focused item clear of the bands, a new rectangle
// for an open menu, menu owners and mnemonics, the set-up of a menu stack from a ring of
// items, the picks of a release, a key and a shortcut searched through cascades, and the menu
// bar the focused stack proposes as the tool changes.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/globals.h"
#include "engine/commands/exec_tool.h"
#include "engine/object/object_input.h"
#include "engine/stack/stack_view.h"
#include "tests/engine/stack/dispatch_fixture.h"

namespace {

// A menu item of the button kind: takes the key focus on Tab and the pointer's presses.
class ItemButton : public QdControl {
 public:
  ItemButton() { flags |= kQdObjectFlagTraversalOn; }
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
  const char *getTypeName() const override { return "button"; }
  bool mouseUp(uint16_t, bool) override {
    ++releases;
    return true;
  }
  int releases = 0;
};

// The button facts the button class will give, kept per item by the test.
class TestMenuItems : public QdMenuItemServices {
 public:
  bool getButtonFacts(QdObject *button, QdMenuButtonFacts *r_facts) override {
    auto found = facts.find(button);
    if (found == facts.end()) return false;
    *r_facts = found->second;
    return true;
  }
  bool activateButton(QdObject *button, uint32_t) override {
    activated = button;
    return true;
  }
  std::map<QdObject *, QdMenuButtonFacts> facts;
  QdObject *activated = nullptr;
};

// A 600-pixel screen with the pointer near its top left.
class TestWindows : public QdStackWindowServices {
 public:
  bool getWorkArea(int32_t, int32_t, QdRectangle *r_area) override {
    *r_area = {0, 0, 800, 600};
    return true;
  }
  bool queryPointer(int32_t *r_x, int32_t *r_y) override {
    *r_x = *r_y = 10;
    return true;
  }
  void updateMenuBar(QdStack *) override { ++menuBarUpdates; }
  uint32_t realizeWindow(QdStack *) override { return window; }
  void syncWindow(QdStack *) override { ++syncs; }
  int menuBarUpdates = 0;
  // No window unless a test gives one.
  uint32_t window = 0;
  int syncs = 0;
};

// The pending messages a stack schedules and cancels.
class TestScreen : public QdScreenServices {
 public:
  void scheduleMessage(QdObject *, QdNameRef message, uint32_t delay) override {
    scheduled.push_back(delay);
  }
  void cancelPendingMessage(QdObject *, QdNameRef message, QdParameter *) override {
    if (message != nullptr && QdNameIsEqualToCaseless(message, gNameInternal)) ++cancels;
  }
  std::vector<uint32_t> scheduled;
  int cancels = 0;
};

// The headless theme, except that it draws the menu scroll bands itself when asked to.
class BandTheme : public QdNativeTheme {
 public:
  BandTheme(const bool *proportional) : QdNativeTheme(QdHeadlessThemeStyleGet(), proportional) {}
  bool drawMenuScrollBand(QdThemePartSink *, const QdRectangle &band, bool up) override {
    bands.push_back({band, up});
    return draws_bands;
  }
  bool draws_bands = false;
  std::vector<std::pair<QdRectangle, bool>> bands;
};

uint32_t Argb(QdColor color) {
  return 0xFF000000u | uint32_t(color.red >> 8) << 16 | uint32_t(color.green >> 8) << 8 |
         uint32_t(color.blue >> 8);
}

QdMenuButtonFacts Facts(const char *label, uint16_t key = 0, QdStack *submenu = nullptr) {
  QdMenuButtonFacts facts;
  facts.label = ::Text(label);
  facts.acceleratorKey = key;
  if (submenu != nullptr) {
    facts.menuMode = kQdMenuModeCascade;
    facts.menuStack = submenu;
  }
  return facts;
}

std::string Str(QdStringRef string) {
  char *text = nullptr;
  EXPECT_TRUE(QdStringConvertToUTF8String(string, &text));
  std::string result(text != nullptr ? text : "");
  QdMemoryDeallocate(text);
  return result;
}

class StackMenuTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    gStackWindowServices = &windows_;
    gScreenServices = &screen_;
    gMenuItemServices = &items_;
    gStackEventServices = QdStackEventServicesGetDefault();
    // Menus take their look from the platform's theme, here its headless style.
    saved_theme_ = gTheme;
    gTheme = &theme_;
  }
  void TearDown() override {
    gOpenStacks.closeAll();
    for (QdStack *stack : menus_) delete stack;
    gMenuItemServices = QdMenuItemServicesGetDefault();
    gTheme = saved_theme_;
    gModifierState = 0;
    gStackMenuBar.reset();
    gEngineSettings.tool = kQdToolBrowse;
    DispatchFixture::TearDown();
    gStackWindowServices = saved_windows_;
    gScreenServices = saved_screen_;
  }

  // A menu stack of `count` items of the height, named "Item 1" ... and labelled "Label 1" ...
  QdStack *MakeMenu(const char *name, int count, uint16_t height,
                    std::vector<ItemButton *> *r_items = nullptr) {
    QdStack *stack = new QdStack;
    stack->setNameFromCString(name);
    menus_.push_back(stack);
    QdObject *ring = nullptr;
    for (int i = 0; i < count; ++i) {
      ItemButton *item = new ItemButton;
      const std::string item_name = "Item " + std::to_string(i + 1);
      item->setNameFromCString(item_name.c_str());
      item->rect = {0, int16_t(i * height), 100, height};
      item->appendTo(reinterpret_cast<QdListNode **>(&ring));
      items_.facts[item] = Facts(("Label " + std::to_string(i + 1)).c_str());
      if (r_items != nullptr) r_items->push_back(item);
    }
    stack->setupAsMenu(ring, 100, uint16_t(count * height));
    return stack;
  }
  // The 40-item menu popped up on the 600-pixel screen.
  QdStack *OpenTallMenu(std::vector<ItemButton *> *r_items = nullptr) {
    QdStack *menu = MakeMenu("Tall", 40, 20, r_items);
    EXPECT_EQ(menu->openWindow({0, 0, 100, 20}, kQdStackModePopup, nullptr, 0, 0), 1u);
    return menu;
  }
  // A document stack "Main" with the group "Bar" as its menu bar, open and holding the focus.
  QdStack *OpenFocusedWithMenuBar(QdGroup **r_bar) {
    QdStack *stack = new QdStack;
    stack->setNameFromCString("Main");
    stack->rect = {0, 0, 300, 200};
    NewCard(stack, "One");
    *r_bar = NewGroup(stack, "Bar");
    stack->appendControl(*r_bar);
    gDispatch->addStack(stack);
    EXPECT_EQ(stack->openWindow(stack->rect, kQdStackModeDefault, nullptr, 0, 0), 1u);
    stack->menuBar.reset();
    EXPECT_TRUE(QdNameCreate(::Text("Bar"), &stack->menuBar));
    stack->takeKeyFocus();
    return stack;
  }
  // Runs the scheduled steps until the scroll stops; the delays they were scheduled with.
  std::vector<uint32_t> RunScroll(QdStack *menu) {
    for (int guard = 0; guard < 100 && menu->menuScrollState != kQdMenuScrollIdle; ++guard)
      menu->menuScrollStep();
    return std::exchange(screen_.scheduled, {});
  }

  TestWindows windows_;
  TestScreen screen_;
  TestMenuItems items_;
  bool proportional_thumbs_ = true;
  BandTheme theme_{&proportional_thumbs_};
  QdTheme *saved_theme_ = nullptr;
  QdStackWindowServices *saved_windows_ = gStackWindowServices;
  QdScreenServices *saved_screen_ = gScreenServices;
  std::vector<QdStack *> menus_;
};

TEST_F(StackMenuTest, TallMenuOpensCutToTheScreenAndScrollsExactlyToItsEnd) {
  std::vector<ItemButton *> items;
  QdStack *menu = OpenTallMenu(&items);
  EXPECT_EQ(menu->rect.height, 584);
  EXPECT_EQ(menu->menuFullHeight, 800);
  EXPECT_TRUE(menu->isScrolledMenu());

  // The bottom band scrolls one item at once and then every 50 ms; the card meanwhile sees
  // the pointer nowhere.
  menu->mouseMove(50, 580);
  EXPECT_EQ(menu->menuScrollState, kQdMenuScrollDown);
  EXPECT_EQ(menu->menuScroll, -20);
  EXPECT_EQ(screen_.scheduled, std::vector<uint32_t>{50});
  EXPECT_EQ(menu->currentCard->getMouseControl(), nullptr);
  screen_.scheduled.clear();
  const std::vector<uint32_t> delays = RunScroll(menu);
  EXPECT_EQ(delays, std::vector<uint32_t>(9, 50));
  // The last step is the 16 pixels that were left: the last item ends at the window's bottom.
  EXPECT_EQ(menu->menuScroll, -216);
  EXPECT_EQ(items.back()->rect.y + items.back()->rect.height, 584);
  EXPECT_EQ(items.front()->rect.y, -216);

  // Above the window the scroll runs back up at the fast rate and stops at the top.
  menu->mouseMove(50, -5);
  EXPECT_EQ(menu->menuScrollState, kQdMenuScrollUpFast);
  const std::vector<uint32_t> up = RunScroll(menu);
  ASSERT_FALSE(up.empty());
  EXPECT_EQ(up.front(), 20u);
  EXPECT_EQ(menu->menuScroll, 0);
  EXPECT_EQ(items.front()->rect.y, 0);
}

TEST_F(StackMenuTest, PointerLeavingTheBandsStopsTheScroll) {
  QdStack *menu = OpenTallMenu();
  menu->mouseMove(50, 600);
  EXPECT_EQ(menu->menuScrollState, kQdMenuScrollDownFast);
  EXPECT_EQ(screen_.scheduled, std::vector<uint32_t>{20});
  menu->mouseMove(50, 300);
  EXPECT_EQ(menu->menuScrollState, kQdMenuScrollIdle);
  EXPECT_EQ(screen_.cancels, 1);
  // No band at the top while nothing lies above.
  menu->menuScroll = 0;
  menu->mouseMove(50, 2);
  EXPECT_EQ(menu->menuScrollState, kQdMenuScrollIdle);
}

TEST_F(StackMenuTest, ClosingPutsTheItemsBackAndTheFullHeight) {
  std::vector<ItemButton *> items;
  QdStack *menu = OpenTallMenu(&items);
  menu->mouseMove(50, 580);
  RunScroll(menu);
  menu->close();
  EXPECT_EQ(menu->menuScroll, 0);
  EXPECT_EQ(menu->rect.height, 800);
  EXPECT_EQ(menu->menuFullHeight, 0);
  EXPECT_EQ(items.front()->rect.y, 0);
  EXPECT_FALSE(menu->isScrolledMenu());
}

TEST_F(StackMenuTest, KeyboardMovesKeepTheFocusedItemClearOfTheBands) {
  std::vector<ItemButton *> items;
  QdStack *menu = OpenTallMenu(&items);
  QdCard *card = menu->currentCard;
  // Item 31 lies below the cut: it comes to 16 pixels above the bottom edge.
  card->keyFocus = items[30];
  menu->keepFocusedItemVisible();
  EXPECT_EQ(items[30]->rect.y + items[30]->rect.height, 584 - 16);
  EXPECT_EQ(menu->menuScroll, -(620 - 568));
  // The last item never shifts past the end.
  card->keyFocus = items[39];
  menu->keepFocusedItemVisible();
  EXPECT_EQ(menu->menuScroll, -216);
  // Back up to an item hidden above: it comes to 16 pixels below the top.
  card->keyFocus = items[2];
  menu->keepFocusedItemVisible();
  EXPECT_EQ(items[2]->rect.y, 16);
  card->keyFocus = items[0];
  menu->keepFocusedItemVisible();
  EXPECT_EQ(menu->menuScroll, 0);
}

TEST_F(StackMenuTest, DirtyRectangleStaysOffTheBorderAndTheBands) {
  QdStack *menu = OpenTallMenu();
  struct Case {
    int16_t scroll;
    QdRectangle dirty;
    QdRectangle clipped;
  } cases[] = {
      {0, {0, 0, 100, 584}, {2, 2, 96, 566}},      // only the bottom band
      {-216, {0, 0, 100, 584}, {2, 16, 96, 566}},  // only the top band
      {-100, {0, 0, 100, 584}, {2, 16, 96, 552}},  // both
      {-100, {10, 4, 20, 8}, {10, 16, 0, 0}},      // inside the top band: empty
  };
  for (const Case &c : cases) {
    menu->menuScroll = c.scroll;
    QdRectangle dirty = c.dirty;
    menu->drawMenuScrollBands(nullptr, &dirty);
    EXPECT_EQ(dirty.x, c.clipped.x) << c.scroll;
    EXPECT_EQ(dirty.y, c.clipped.y) << c.scroll;
    EXPECT_EQ(dirty.width, c.clipped.width) << c.scroll;
    EXPECT_EQ(dirty.height, c.clipped.height) << c.scroll;
  }
}

TEST_F(StackMenuTest, ScrolledMenuDrawsItsBandsWithTrianglesPointingToTheHiddenItems) {
  QdStack *menu = OpenTallMenu();
  menu->shiftMenuControls(-100, false);
  QdColor back = {0, 0, 0};
  QdPattern *pattern = nullptr;
  int16_t x = 0, y = 0;
  ASSERT_TRUE(menu->getEffectiveColor(1, false, false, &back, &pattern, &x, &y, 0, menu, false));
  QdColor text = {0, 0, 0};
  QdThemeGetControlColor(kQdControlTypeMenu, 0, 0, kQdControlColorText, &text);
  ASSERT_NE(Argb(back), Argb(text));
  std::vector<uint32_t> pixels(100 * 584, 0);
  {
    QdGraphicsContext context(100, 584, 100 * 4, pixels.data(), true);
    QdStackDrawCard(menu, &context, {0, 0, 100, 584});
  }
  auto at = [&](int x, int y) { return pixels[y * 100 + x]; };
  // Inside each triangle the arrow colour; beside it the band's raised face.
  EXPECT_EQ(at(50, 7), Argb(text));
  EXPECT_EQ(at(50, 584 - 7), Argb(text));
  EXPECT_EQ(at(20, 8), Argb(back));
  EXPECT_EQ(at(20, 584 - 8), Argb(back));
  // The raised bevel is not the face.
  EXPECT_NE(at(20, 13), Argb(back));
  // The theme was asked first, for each band.
  ASSERT_EQ(theme_.bands.size(), 2u);
  EXPECT_EQ(theme_.bands[0].first.y, 0);
  EXPECT_TRUE(theme_.bands[0].second);
  EXPECT_EQ(theme_.bands[1].first.y, 584 - 16);
  EXPECT_EQ(theme_.bands[1].first.height, 16);
  EXPECT_FALSE(theme_.bands[1].second);
}

TEST_F(StackMenuTest, ThemeThatDrawsTheBandsLeavesThemToIt) {
  QdStack *menu = OpenTallMenu();
  theme_.draws_bands = true;
  std::vector<uint32_t> pixels(100 * 584, 0);
  {
    QdGraphicsContext context(100, 584, 100 * 4, pixels.data(), true);
    QdStackDrawCard(menu, &context, {0, 0, 100, 584});
  }
  // At the top nothing is hidden: no band. The bottom band is the theme's: no arrow of ours.
  ASSERT_EQ(theme_.bands.size(), 1u);
  EXPECT_FALSE(theme_.bands[0].second);
  EXPECT_EQ(pixels[(584 - 7) * 100 + 50], 0u);
  // A menu that fits draws no frame at all.
  theme_.bands.clear();
  QdStack *small = MakeMenu("Small", 3, 20);
  ASSERT_EQ(small->openWindow({0, 0, 100, 20}, kQdStackModePopup, nullptr, 0, 0), 1u);
  std::vector<uint32_t> small_pixels(100 * 60, 0);
  {
    QdGraphicsContext context(100, 60, 100 * 4, small_pixels.data(), true);
    QdStackDrawCard(small, &context, {0, 0, 100, 60});
  }
  EXPECT_TRUE(theme_.bands.empty());
}

TEST_F(StackMenuTest, NewRectangleOfAPulldownKeepsItsPlaceAndFixesItsHeight) {
  windows_.window = 1;
  QdStack *pulldown = MakeMenu("Pulldown", 3, 20);
  ASSERT_EQ(pulldown->openWindow({40, 50, 100, 20}, kQdStackModePulldown, nullptr, 0, 0), 1u);
  ASSERT_TRUE(pulldown->hasWindow());
  const QdRectangle placed = pulldown->rect;
  const int syncs = windows_.syncs;
  pulldown->setRectangle({300, 300, 120, 40});
  EXPECT_EQ(pulldown->rect.x, placed.x);
  EXPECT_EQ(pulldown->rect.y, placed.y);
  EXPECT_EQ(pulldown->rect.width, 120);
  EXPECT_EQ(pulldown->rect.height, 40);
  EXPECT_EQ(pulldown->minHeight, 40);
  EXPECT_EQ(pulldown->maxHeight, 40);
  EXPECT_EQ(pulldown->menuFullHeight, 40);
  EXPECT_FALSE(pulldown->isScrolledMenu());
  EXPECT_EQ(windows_.syncs, syncs + 1);
}

TEST_F(StackMenuTest, NewRectangleOfAScrolledPopupPutsItsItemsBack) {
  windows_.window = 1;
  std::vector<ItemButton *> items;
  QdStack *menu = OpenTallMenu(&items);
  menu->shiftMenuControls(-100, false);
  menu->setRectangle({300, 10, 100, 400});
  // A popup moves; the scroll and the cut are over, and no item stays shifted.
  EXPECT_EQ(menu->rect.x, 300);
  EXPECT_EQ(menu->rect.height, 400);
  EXPECT_EQ(menu->menuScroll, 0);
  EXPECT_EQ(menu->menuFullHeight, 0);
  EXPECT_EQ(items[0]->rect.y, 0);
  EXPECT_EQ(items[39]->rect.y, 39 * 20);
}

TEST_F(StackMenuTest, SetupMakesOneSilentCardShowingTheItemsAtTheSize) {
  std::vector<ItemButton *> items;
  QdStack *menu = MakeMenu("Menu", 3, 20, &items);
  EXPECT_TRUE(menu->isMenu());
  EXPECT_TRUE(menu->getStateFlag(kQdObjectStateNoMessages));
  EXPECT_EQ(menu->minHeight, 60);
  EXPECT_EQ(menu->maxHeight, 60);
  EXPECT_EQ(menu->minWidth, 100);
  ASSERT_NE(menu->currentCard, nullptr);
  EXPECT_EQ(menu->countCards(), 1u);
  QdCard *card = menu->currentCard;
  EXPECT_TRUE(card->getStateFlag(kQdObjectStateNoMessages));
  EXPECT_TRUE(card->getFlag(kQdObjectFlagShowBorder));
  // The platform's theme: a thin flat border, and the theme's menu colours on the stack.
  EXPECT_EQ(card->borderWidth, 1);
  EXPECT_FALSE(card->getFlag(kQdObjectFlagThreeD));
  uint16_t index;
  ASSERT_TRUE(menu->getColorIndex(1, &index));
  // Without a desktop the menu colour is the theme's fallback, 255,255,0.
  EXPECT_EQ(menu->colors[index].red, 0xFFFF);
  EXPECT_EQ(menu->colors[index].green, 0xFFFF);
  EXPECT_EQ(menu->colors[index].blue, 0);
  EXPECT_EQ(card->countEntries(), 3u);
  uint32_t last = card->id;
  for (ItemButton *item : items) {
    EXPECT_GT(item->id, last);
    last = item->id;
    EXPECT_TRUE(item->getStateFlag(kQdObjectStateNoMessages));
  }
  menu->setMenuItemOffset(2, 7);
  EXPECT_EQ(menu->optionOffset, 30);
  menu->setMenuItemOffset(9, 7);
  EXPECT_EQ(menu->optionOffset, 7);
}

TEST_F(StackMenuTest, ReleaseAndKeyReportTheItemsPick) {
  std::vector<ItemButton *> items;
  QdStack *menu = MakeMenu("Menu", 3, 20, &items);
  items_.facts[items[1]].nameAsPick = true;
  ASSERT_EQ(menu->openWindow({0, 0, 100, 20}, kQdStackModePopup, nullptr, 0, 0), 1u);
  QdCard *card = menu->currentCard;
  struct Case {
    ItemButton *item;
    const char *pick;
    uint16_t number;
  } cases[] = {
      {items[0], "Label 1", 1}, {items[1], "Item 2", 2},  // the name even though it has a label
  };
  for (const Case &c : cases) {
    card->mouseFocus = c.item;
    QdAutoRef<QdStringRef> pick;
    uint16_t number = 0;
    menu->menuMouseUp(1, &pick, &number);
    EXPECT_EQ(Str(pick), c.pick);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(c.item->releases, 1);
  }
  // A cascade item picks nothing, and the card still gets the release.
  items_.facts[items[2]].menuMode = kQdMenuModeCascade;
  card->mouseFocus = items[2];
  QdAutoRef<QdStringRef> pick;
  uint16_t number = 0;
  menu->menuMouseUp(1, &pick, &number);
  EXPECT_EQ(Str(pick), "");
  EXPECT_EQ(number, 0);
  EXPECT_EQ(items[2]->releases, 1);
  // Nor does a disabled one, which still gets the release.
  items[0]->setFlag(true, kQdObjectFlagDisabled);
  card->mouseFocus = items[0];
  menu->menuMouseUp(1, &pick, &number);
  EXPECT_EQ(Str(pick), "");
  EXPECT_EQ(number, 0);
  EXPECT_EQ(items[0]->releases, 2);
  items[0]->setFlag(false, kQdObjectFlagDisabled);

  // A key picks the focused item and takes the focus away.
  card->mouseFocus.reset();
  card->keyFocus = items[0];
  menu->menuKeyDown(::Text("\r"), kQdKeyReturn, &pick, &number);
  EXPECT_EQ(Str(pick), "Label 1");
  EXPECT_EQ(number, 1);
  EXPECT_EQ(card->getFocusedControl(), nullptr);
}

TEST_F(StackMenuTest, ShortcutIsFoundThroughNestedCascades) {
  QdStack *inner = MakeMenu("Inner", 2, 20);
  QdStack *middle = MakeMenu("Middle", 2, 20);
  QdStack *top = MakeMenu("Top", 2, 20);
  QdObject *item = static_cast<QdObject *>(inner->controls->getNext());
  items_.facts[item] = Facts("Item", 'k');
  item->setNameFromCString("Item");
  QdObject *middleButton = middle->controls;
  middleButton->setNameFromCString("Middle");
  items_.facts[middleButton] = Facts("Middle", 0, inner);
  QdObject *topButton = static_cast<QdObject *>(top->controls->getNext());
  topButton->setNameFromCString("TopName");
  items_.facts[topButton] = Facts("Top", 0, middle);

  QdAutoRef<QdStringRef> pick;
  bool disabled = true;
  top->findMenuItemByShortcut('k', &pick, &disabled);
  EXPECT_EQ(Str(pick), "Top|Middle|Item");
  EXPECT_FALSE(disabled);

  // The name serves as the pick where asked, at any level; the item's state comes through.
  items_.facts[topButton].nameAsPick = true;
  item->setFlag(true, kQdObjectFlagDisabled);
  top->findMenuItemByShortcut('k', &pick, &disabled);
  EXPECT_EQ(Str(pick), "TopName|Middle|Item");
  EXPECT_TRUE(disabled);

  // The modifiers must match too; nothing found gives the empty pick.
  gModifierState = kQdModifierCommand;
  top->findMenuItemByShortcut('k', &pick, &disabled);
  EXPECT_EQ(Str(pick), "");
  gModifierState = 0;
  top->findMenuItemByShortcut('q', &pick, &disabled);
  EXPECT_EQ(Str(pick), "");

  // A cascade that leads back to itself ends the search.
  items_.facts[inner->controls] = Facts("Loop", 0, top);
  top->findMenuItemByShortcut('q', &pick, &disabled);
  EXPECT_EQ(Str(pick), "");
}

TEST_F(StackMenuTest, OwnersAndMnemonicsKeepTheirOrder) {
  std::vector<ItemButton *> items;
  QdStack *menu = MakeMenu("Menu", 3, 20, &items);
  menu->addMenuOwner(items[0]);
  menu->addMenuOwner(items[1]);
  menu->addMenuOwner(items[0]);
  menu->removeMenuOwner(items[2]);  // not an owner: nothing changes
  EXPECT_EQ(menu->menuOwners.size(), 3u);
  menu->removeMenuOwner(items[0]);
  ASSERT_EQ(menu->menuOwners.size(), 2u);
  EXPECT_TRUE(menu->menuOwners[0].refersTo(items[1]));
  EXPECT_TRUE(menu->menuOwners[1].refersTo(items[0]));

  // Typed in upper case, the key finds the button registered in lower case; a disabled or
  // hidden first button gives way to the next one with the key.
  menu->addMnemonic(items[0], 'f');
  menu->addMnemonic(items[1], 'F');
  menu->addMnemonic(items[2], 'f');
  for (ItemButton *item : items) item->setFlag(true, kQdObjectFlagVisible);
  EXPECT_EQ(menu->findMnemonicButton('F'), items[0]);
  EXPECT_EQ(menu->findActiveMnemonicButton('F'), items[0]);
  items[0]->setFlag(true, kQdObjectFlagDisabled);
  items[1]->setFlag(false, kQdObjectFlagVisible);
  EXPECT_EQ(menu->findActiveMnemonicButton('F'), items[2]);
  EXPECT_EQ(menu->findMnemonicButton('g'), nullptr);
  menu->removeMnemonic(items[0]);
  EXPECT_EQ(menu->findMnemonicButton('f'), items[1]);

  // A key no item took activates the mnemonic's button.
  ASSERT_EQ(menu->openWindow({0, 0, 100, 20}, kQdStackModePopup, nullptr, 0, 0), 1u);
  EXPECT_TRUE(menu->keyDown(nullptr, 'F'));
  EXPECT_EQ(items_.activated, items[2]);
  EXPECT_FALSE(menu->keyDown(nullptr, 'g'));
}

TEST_F(StackMenuTest, FocusedStackProposesItsMenuBarGroup) {
  QdGroup *bar = nullptr;
  QdStack *stack = OpenFocusedWithMenuBar(&bar);
  EXPECT_TRUE(gStackMenuBar.refersTo(bar));
  EXPECT_GE(windows_.menuBarUpdates, 1);

  // Locked menus leave it; editMenus in a document window proposes none.
  gLockMenus = true;
  stack->menuBar.reset();
  stack->updateMenuBar();
  EXPECT_TRUE(gStackMenuBar.refersTo(bar));
  gLockMenus = false;
  ASSERT_TRUE(QdNameCreate(::Text("Bar"), &stack->menuBar));
  stack->setStateFlag(true, kQdStackStateEditMenus);
  stack->updateMenuBar();
  EXPECT_FALSE(gStackMenuBar.isValid());
}

TEST_F(StackMenuTest, ChoosingAToolProposesTheMenuBarAgain) {
  QdGroup *bar = nullptr;
  QdStack *stack = OpenFocusedWithMenuBar(&bar);
  QdGroup *other = NewGroup(stack, "Other");
  stack->appendControl(other);
  ASSERT_TRUE(gStackMenuBar.refersTo(bar));
  // The stack now names another bar; the pointer tool keeps the installed one.
  stack->menuBar.reset();
  ASSERT_TRUE(QdNameCreate(::Text("Other"), &stack->menuBar));
  const int updates = windows_.menuBarUpdates;
  QdExecContext ctx(stack, nullptr, nullptr);
  QdChooseTool(ctx, nullptr, kQdToolNumberPointer);
  EXPECT_EQ(windows_.menuBarUpdates, updates + 1);
  EXPECT_TRUE(gStackMenuBar.refersTo(bar));
  // Back in the browse tool the stack's own bar is proposed.
  QdChooseTool(ctx, nullptr, kQdToolBrowse);
  EXPECT_EQ(windows_.menuBarUpdates, updates + 2);
  EXPECT_TRUE(gStackMenuBar.refersTo(other));
}

}  // namespace
