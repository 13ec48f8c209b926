// A pulldown menu of 500 items, a tenth of them cascades of their own items, built from the
// button's text into menu stacks with their layout, against building a GtkMenu of the same
// items with their submenus in the same run (under a private Xvfb for GTK).
#include <gtk/gtk.h>

#include <string>

#include "bench_support.h"
#include "engine/app/ui_text_drawing.h"
#include "engine/controls/controls.h"
#include "foundation/foundation.h"
#include "tests/support/xvfb.h"

namespace {

// count top-level items; every tenth opens a cascade of nine.
std::string MenuText(int64_t count) {
  std::string text;
  for (int64_t i = 0; i < count; ++i) {
    if (!text.empty()) text += "\n";
    text += "Item " + std::to_string(i);
    if (i % 10 == 0)
      for (int j = 0; j < 9; ++j) text += "\n\tSub " + std::to_string(i) + "." + std::to_string(j);
  }
  return text;
}

void BuildGtk(const std::string &text) {
  GtkWidget *menu = gtk_menu_new();
  g_object_ref_sink(menu);
  GtkWidget *lastItem = nullptr, *submenu = nullptr;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const bool nested = text[start] == '\t';
    const std::string label =
        text.substr(nested ? start + 1 : start, end - start - (nested ? 1 : 0));
    GtkWidget *item = gtk_menu_item_new_with_label(label.c_str());
    if (nested) {
      if (submenu == nullptr) {
        submenu = gtk_menu_new();
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(lastItem), submenu);
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(submenu), item);
    } else {
      submenu = nullptr;
      lastItem = item;
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  // The menu's size request lays it out, as a popped-up menu is.
  gtk_widget_show_all(menu);
  GtkRequisition natural;
  gtk_widget_get_preferred_size(menu, nullptr, &natural);
  benchmark::DoNotOptimize(natural);
  gtk_widget_destroy(menu);
  g_object_unref(menu);
}

void BM_PulldownBuild(benchmark::State &state) {
  if (!QdTestXvfb::Start() || !gtk_init_check(nullptr, nullptr)) {
    state.SkipWithError("no X server for GTK could start");
    return;
  }
  qd_bench::StartEngineLoop();
  static const bool text = (QdUiTextDrawingInstall(), true);
  (void)text;
  const std::string items = MenuText(state.range(0));
  QdButton button;
  button.setNameFromCString("Menu");
  button.setStyle(kQdButtonStyleMenu);
  button.menuMode = kQdButtonMenuPulldown;
  QdStringRef menuText = nullptr;
  QdStringCreateWithCString(items.c_str(), &menuText);
  button.text = QdAutoRef<QdStringRef>(menuText);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      button.findMenu();
      button.freeMenu(true);
      QdDeletedObjectPoolDrain();
    });
    theirs += qd_bench::Seconds([&] { BuildGtk(items); });
  }
  const double rounds = double(state.iterations());
  state.counters["ours_ms"] = ours / rounds * 1000;
  qd_bench::ReportPeer(state, "gtk_menu", ours / rounds, theirs / rounds);
}

BENCHMARK(BM_PulldownBuild)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {50, 500});
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
