// The browser library's WebKitGTK back end on a private Xvfb, each step against a bare
// WebKitGTK program doing the same in the same run: HTML text loaded until the page is complete
// (its source read back), 1,000 synchronous evaluations of "1+1", and a page's handler call
// carrying a 100,000-element array until it reaches the callback. The two take turns, a round
// each, and the medians of the rounds and their ratio are printed.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "bench/bench_support.h"
#include "browser/core/core.h"
#include "engine/object/object.h"
#include "tests/support/webkit_sandbox.h"
#include "tests/support/xvfb.h"
// clang-format off
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
// clang-format on

namespace {

// Times three browser operations on two long-lived browsers, one driven through the library and
// one through WebKitGTK directly. Every benchmark calls Start and then Open, which hands back the
// same warmed-up Pair each time, and collects one duration per side per round for Report. Both
// sides share GLib's default main context: Wait and BreakWait give the library its way to run and
// wake it, while PumpUntil runs it for the asynchronous steps. Callbacks signal completion by
// changing flags or counters in Ours and Bare, which the waiting code compares with an expected
// value.
bool Wait() {
  g_main_context_iteration(nullptr, TRUE);
  return true;
}

void BreakWait() {
  g_main_context_wakeup(nullptr);
}

// Tests the condition before each blocking turn of the main loop, so one that already holds
// returns at once. There is no time limit: something dispatched by the default main context has to
// make it true.
template <typename Done>
void PumpUntil(Done done) {
  while (!done()) g_main_context_iteration(nullptr, TRUE);
}

// The monotonic clock counts microseconds, so a step of 2,500 ticks comes back as 0.0025 seconds.
double Seconds(const std::function<void()> &step) {
  gint64 start = g_get_monotonic_time();
  step();
  return double(g_get_monotonic_time() - start) / G_USEC_PER_SEC;
}

// Sorts its own copy, leaving the caller's rounds in order. It needs at least one value; 15 rounds
// give index 7, the eighth smallest, and an even count gives the upper of the two middle values.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Returns the container inside the window, not the window itself, because that is what a browser
// is placed in. Both sides use it, so they are drawn in windows of the same size.
GtkWidget *NewHost() {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  GtkWidget *fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);
  gtk_widget_show_all(window);
  return fixed;
}

// The browser of the library, in a window of its own.
struct Ours {
  QdBrowserRef browser = nullptr;
  int calls = 0;
  bool open() {
    QdBrowserFactoryRef factory;
    if (!QdBrowserFactoryGet(nullptr, &factory) ||
        !QdBrowserFactoryCreateBrowser(factory, nullptr, NewHost(), &browser))
      return false;
    QdBrowserSetRect(browser, QdBrowserRect{0, 0, 300, 200});
    // The lambda captures nothing and gets this object as its context, so the object must stay at
    // the same address while the browser can call it.
    QdBrowserSetJavaScriptHandler(
        browser,
        [](void *context, QdBrowserRef, const char *, QdBrowserListRef) {
          ++static_cast<Ours *>(context)->calls;
        },
        this);
    return true;
  }
  // Reading the source back and freeing the copy are part of the timed step, matching the bare
  // side's loadHTML.
  void loadHTML(const char *html) {
    QdBrowserSetStringProperty(browser, kQdBrowserPropertyHtmlText, html);
    char *text = nullptr;
    QdBrowserGetStringProperty(browser, kQdBrowserPropertyHtmlText, &text);
    QdCStringFree(text);
  }
  void evaluate(const char *script) {
    char *result = nullptr;
    QdBrowserEvaluateJavaScript(browser, script, &result);
    QdCStringFree(result);
  }
};

// The same steps on a bare WebKitWebView.
struct Bare {
  WebKitWebView *view = nullptr;
  bool finished = false;
  int answers = 0;
  int calls = 0;
  // Runs on across calls without a reset. One call with 100,000 elements adds 0 to 99,999, or
  // 4,999,950,000, more than a 32-bit integer holds.
  long sum = 0;
  bool open() {
    WebKitUserContentManager *content = webkit_user_content_manager_new();
    // This name has to match both the signal detail after "::" below and the messageHandlers.cb
    // that the page posts to.
    webkit_user_content_manager_register_script_message_handler(content, "cb");
    g_signal_connect(
        content, "script-message-received::cb",
        G_CALLBACK(+[](WebKitUserContentManager *, WebKitJavascriptResult *result, gpointer data) {
          auto *bare = static_cast<Bare *>(data);
          // What a program does with the array: reads each element.
          JSCValue *array = webkit_javascript_result_get_js_value(result);
          JSCValue *length = jsc_value_object_get_property(array, "length");
          int count = jsc_value_to_int32(length);
          g_object_unref(length);
          for (int i = 0; i < count; ++i) {
            // Each property fetch returns a new reference that must be dropped, or every element
            // of every call would leak; the array itself belongs to the result and is not
            // released.
            JSCValue *element = jsc_value_object_get_property_at_index(array, i);
            bare->sum += jsc_value_to_int32(element);
            g_object_unref(element);
          }
          // Counted after the loop, so a wait on calls ends only once all the elements have been
          // read.
          ++bare->calls;
        }),
        this);
    // The context and the content manager can be set only while the view is being constructed,
    // hence g_object_new with properties. The ephemeral context keeps no website data on disk.
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                        webkit_web_context_new_ephemeral(), "user-content-manager",
                                        content, nullptr));
    g_signal_connect(view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView *, WebKitLoadEvent event, gpointer data) {
                       // The signal fires at several stages of a load; only the last one may end
                       // the wait in loadHTML.
                       if (event == WEBKIT_LOAD_FINISHED)
                         static_cast<Bare *>(data)->finished = true;
                     }),
                     this);
    GtkWidget *host = NewHost();
    // The same 300 by 200 area that Ours gives its browser, so both lay out and paint equal pages.
    gtk_widget_set_size_request(GTK_WIDGET(view), 300, 200);
    gtk_fixed_put(GTK_FIXED(host), GTK_WIDGET(view), 0, 0);
    gtk_widget_show(GTK_WIDGET(view));
    return true;
  }
  void loadHTML(const char *html) {
    // Must be cleared before the load starts, or the flag left by the previous load would end the
    // wait at once.
    finished = false;
    webkit_web_view_load_html(view, html, "https://bare.invalid/");
    PumpUntil([&] { return finished; });
    // The callback writes to this local through a pointer, so the function must not return before
    // the wait below has seen it set.
    bool read = false;
    webkit_web_resource_get_data(
        webkit_web_view_get_main_resource(view), nullptr,
        +[](GObject *source, GAsyncResult *result, gpointer data) {
          g_free(webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result, nullptr,
                                                     nullptr));
          *static_cast<bool *>(data) = true;
        },
        &read);
    PumpUntil([&] { return read; });
  }
  void evaluate(const char *script) {
    // Turns the asynchronous call into a synchronous one: with 4 answers so far it pumps the main
    // loop until the fifth arrives.
    const int expected = answers + 1;
    webkit_web_view_evaluate_javascript(
        view, script, -1, nullptr, nullptr, nullptr,
        +[](GObject *source, GAsyncResult *result, gpointer data) {
          JSCValue *value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          // The value is null when the script failed; the answer is counted all the same, so the
          // wait still ends.
          if (value != nullptr) g_object_unref(value);
          ++static_cast<Bare *>(data)->answers;
        },
        this);
    PumpUntil([&] { return answers == expected; });
  }
};

// The order matters: the X server must be running before GTK connects to it, and the library gets
// its back-end folder and wait functions before Open creates a browser. The static runs the
// library setup once, though every benchmark calls this.
bool Start(benchmark::State &state) {
  if (!QdTestXvfb::Start()) {
    state.SkipWithError("no X server could start (is Xvfb installed?)");
    return false;
  }
  QdTestAllowWebKitWithoutUserNamespaces();
  if (!gtk_init_check(nullptr, nullptr)) {
    state.SkipWithError("GTK could not open the X server");
    return false;
  }
  static const bool library = [] {
    QdBrowserLibraryInitialize();
    QdBrowserLibrarySetBackEndFolder(QD_WEBKIT_BACK_END_DIR);
    QdBrowserLibrarySetWaitFunction(Wait);
    QdBrowserLibrarySetBreakWaitFunction(BreakWait);
    return true;
  }();
  return library;
}

struct Pair {
  Ours ours;
  Bare bare;
};

// The pair is remembered only after both sides have opened and loaded a first page, which keeps
// start-up cost out of the rounds. After a failure the pointer stays null, so the next benchmark
// tries again. The pair is never deleted, since the callbacks hold its address.
Pair *Open(benchmark::State &state) {
  static Pair *pair = nullptr;
  if (pair != nullptr) return pair;
  auto *made = new Pair;
  if (!made->ours.open() || !made->bare.open()) {
    state.SkipWithError("the web engine did not start");
    return nullptr;
  }
  made->ours.loadHTML("<p>warm</p>");
  made->bare.loadHTML("<p>warm</p>");
  return pair = made;
}

// A ratio above 1 means the library is slower: 12 ms against 10 ms gives 1.20. The goal is only
// printed beside it; missing it does not fail the benchmark.
void Report(benchmark::State &state, const char *what, const std::vector<double> &ours,
            const std::vector<double> &bare, double goal) {
  const double ours_s = Median(ours), bare_s = Median(bare), ratio = ours_s / bare_s;
  state.counters["ours_ms"] = ours_s * 1e3;
  state.counters["bare_ms"] = bare_s * 1e3;
  state.counters["ratio"] = ratio;
  printf("%s: ours %.2f ms, bare WebKitGTK %.2f ms, ratio %.2f (goal %.1f)\n", what, ours_s * 1e3,
         bare_s * 1e3, ratio, goal);
}

int Rounds() {
  return qd_bench::SmallestOnly() ? 1 : 15;
}

void BM_HtmlTextLoad(benchmark::State &state) {
  if (!Start(state)) return;
  Pair *pair = Open(state);
  if (pair == nullptr) return;
  const char *html =
      "<html><body><h1>Title</h1><p id=x>Some text</p><ul><li>a<li>b</ul></body></html>";
  std::vector<double> ours, bare;
  for (auto _ : state) {
    for (int round = 0; round < Rounds(); ++round) {
      ours.push_back(Seconds([&] { pair->ours.loadHTML(html); }));
      bare.push_back(Seconds([&] { pair->bare.loadHTML(html); }));
    }
  }
  Report(state, "htmlText load to complete", ours, bare, 1.2);
}
// One iteration is enough, because the repetition comes from the rounds inside it and the figures
// to read are Report's medians, not the iteration time.
BENCHMARK(BM_HtmlTextLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Evaluate1000(benchmark::State &state) {
  if (!Start(state)) return;
  Pair *pair = Open(state);
  if (pair == nullptr) return;
  const int count = qd_bench::SmallestOnly() ? 50 : 1000;
  std::vector<double> ours, bare;
  for (auto _ : state) {
    for (int round = 0; round < Rounds(); ++round) {
      // One sample covers the whole batch, so the reported milliseconds are for all count
      // evaluations, not for one.
      ours.push_back(Seconds([&] {
        for (int i = 0; i < count; ++i) pair->ours.evaluate("1+1");
      }));
      bare.push_back(Seconds([&] {
        for (int i = 0; i < count; ++i) pair->bare.evaluate("1+1");
      }));
    }
  }
  Report(state, "synchronous evaluations of 1+1", ours, bare, 1.5);
}
BENCHMARK(BM_Evaluate1000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HandlerCallWithLargeArray(benchmark::State &state) {
  if (!Start(state)) return;
  Pair *pair = Open(state);
  if (pair == nullptr) return;
  const int size = qd_bench::SmallestOnly() ? 1000 : 100000;
  // The bare side registered its handler in open; the library's browser is given the same name
  // here, and its page then calls cb directly.
  QdBrowserSetStringProperty(pair->ours.browser, kQdBrowserPropertyJavaScriptHandlers, "cb");
  pair->ours.loadHTML("<p>handlers</p>");
  // The array is built once, untimed, as a global that later evaluations can reach. The closing 0
  // makes the script's result a plain number.
  const std::string make =
      "var big = []; for (var i = 0; i < " + std::to_string(size) + "; i++) big.push(i); 0";
  pair->ours.evaluate(make.c_str());
  pair->bare.evaluate(make.c_str());
  std::vector<double> ours, bare;
  for (auto _ : state) {
    for (int round = 0; round < Rounds(); ++round) {
      ours.push_back(Seconds([&] {
        // Taken before the evaluation, because the callback may already run while evaluate waits;
        // PumpUntil then returns without another turn.
        const int expected = pair->ours.calls + 1;
        pair->ours.evaluate("cb(big); 0");
        PumpUntil([&] { return pair->ours.calls == expected; });
      }));
      bare.push_back(Seconds([&] {
        const int expected = pair->bare.calls + 1;
        pair->bare.evaluate("window.webkit.messageHandlers.cb.postMessage(big); 0");
        PumpUntil([&] { return pair->bare.calls == expected; });
      }));
    }
  }
  Report(state, "handler call with a large array", ours, bare, 2.0);
}
BENCHMARK(BM_HandlerCallWithLargeArray)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
