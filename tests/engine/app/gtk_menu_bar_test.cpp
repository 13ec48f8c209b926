// The menu bar of a stack on the GTK device under a private Xvfb: a stack whose menuBar names
// a group of two menu buttons shows a GtkMenuBar with their menus at the top of its window,
// the stack's area keeping its size and place below it (no "resizeStack" or "moveStack" as
// the bar comes and goes), and activating an item sends "menuPick" with the item's path to its
// button. Skipped when no X server can start.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <map>
#include <string>
#include <vector>

#include "tests/engine/app/geometry_card.h"
#include "tests/engine/app/gtk_loop_fixture.h"
#include "tests/engine/app/menu_bar_support.h"

namespace {

void CollectWidgets(GtkWidget *widget, GType type, std::vector<GtkWidget *> *r_found) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) r_found->push_back(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList *child = children; child != nullptr; child = child->next)
    CollectWidgets(GTK_WIDGET(child->data), type, r_found);
  g_list_free(children);
}

std::vector<GtkWidget *> MenuBarsOnScreen() {
  std::vector<GtkWidget *> bars;
  GList *toplevels = gtk_window_list_toplevels();
  for (GList *window = toplevels; window != nullptr; window = window->next)
    if (gtk_widget_get_visible(GTK_WIDGET(window->data)))
      CollectWidgets(GTK_WIDGET(window->data), GTK_TYPE_MENU_BAR, &bars);
  g_list_free(toplevels);
  return bars;
}

std::string Label(GtkWidget *item) {
  const char *label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
  return label != nullptr ? label : "";
}

class GtkMenuBarTest : public GtkEngineLoopTest {
 protected:
  void SetUp() override {
    GtkEngineLoopTest::SetUp();
    if (IsSkipped()) return;
    gMenuItemServices = &items_;
  }
  void TearDown() override {
    gMenuItemServices = QdMenuItemServicesGetDefault();
    gStackMenuBar.reset();
    GtkEngineLoopTest::TearDown();
  }
  TestMenuItems items_;
};

TEST_F(GtkMenuBarTest, StackWithAMenuBarShowsItsMenusAndPicksReachTheButtons) {
  QdStack stack;
  GeometryCard *card = GeometryCard::AppendTo(stack, "Menus", QdRectangle{50, 80, 300, 200});
  QdGroup *bar = TestMenuItems::AddBar(stack, card);
  items_.addMenu(stack, bar, "File", "Open\nSave|store\n-\nRecent\n\tOne\n\tTwo");
  MenuButton *edit = items_.addMenu(stack, bar, "Edit", "Copy\n(Paste");
  ASSERT_EQ(stack.openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  stack.takeKeyFocus();
  gScreen->wait(0.5, true, false);
  ASSERT_TRUE(gStackMenuBar.refersTo(bar));

  const std::vector<GtkWidget *> bars = MenuBarsOnScreen();
  ASSERT_EQ(bars.size(), 1u);
  std::vector<GtkWidget *> titles;
  GList *children = gtk_container_get_children(GTK_CONTAINER(bars[0]));
  for (GList *child = children; child != nullptr; child = child->next)
    titles.push_back(GTK_WIDGET(child->data));
  g_list_free(children);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(Label(titles[0]), "File");
  EXPECT_EQ(Label(titles[1]), "Edit");

  // The stack's area keeps its size below the bar: the stack is neither moved nor resized.
  EXPECT_TRUE(card->notes.empty()) << card->notes[0];
  int32_t x, y;
  uint32_t width, height;
  ASSERT_TRUE(device_->getWindowGeometry(stack.window, &x, &y, &width, &height));
  EXPECT_EQ(width, 300u);
  EXPECT_EQ(height, 200u);
  GtkAllocation allocation;
  gtk_widget_get_allocation(bars[0], &allocation);
  EXPECT_GT(allocation.height, 0);
  GtkWidget *toplevel = gtk_widget_get_toplevel(bars[0]);
  EXPECT_EQ(gtk_widget_get_allocated_height(toplevel), int(200 + allocation.height));

  // The nested item picks with its parent's label before it; the disabled one is insensitive.
  GtkWidget *file = gtk_menu_item_get_submenu(GTK_MENU_ITEM(titles[0]));
  std::vector<GtkWidget *> file_items;
  CollectWidgets(file, GTK_TYPE_MENU_ITEM, &file_items);
  GtkWidget *two = nullptr, *save = nullptr;
  for (GtkWidget *item : file_items) {
    if (Label(item) == "Save") save = item;
    if (GtkWidget *sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) {
      std::vector<GtkWidget *> nested;
      CollectWidgets(sub, GTK_TYPE_MENU_ITEM, &nested);
      for (GtkWidget *inner : nested)
        if (Label(inner) == "Two") two = inner;
    }
  }
  ASSERT_NE(two, nullptr);
  ASSERT_NE(save, nullptr);
  MenuButton *file_button = static_cast<MenuButton *>(bar->children);
  gtk_menu_item_activate(GTK_MENU_ITEM(two));
  gtk_menu_item_activate(GTK_MENU_ITEM(save));
  for (int i = 0; i < 3; ++i) gScreen->wait(0, true, true);
  EXPECT_EQ(file_button->picks, (std::vector<std::string>{"Recent|Two", "store"}));
  EXPECT_TRUE(edit->picks.empty());

  GtkWidget *edit_menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(titles[1]));
  std::vector<GtkWidget *> edit_items;
  CollectWidgets(edit_menu, GTK_TYPE_MENU_ITEM, &edit_items);
  ASSERT_EQ(edit_items.size(), 2u);
  EXPECT_FALSE(gtk_widget_get_sensitive(edit_items[1]));

  // A menuBar set to empty takes the bar away.
  ASSERT_TRUE(QdNameCreate(kQdEmptyString, &stack.menuBar));
  stack.updateMenuBar();
  gScreen->wait(0.2, true, false);
  EXPECT_TRUE(MenuBarsOnScreen().empty());
  ASSERT_TRUE(device_->getWindowGeometry(stack.window, &x, &y, &width, &height));
  EXPECT_EQ(height, 200u);
  EXPECT_TRUE(card->notes.empty()) << card->notes[0];
  stack.close();
  stack.destroyWindow();
}

}  // namespace
