// The shared object's entry point and its factory. Creation needs a display: without one, or
// without GTK, it fails, and the library tries again at the next lookup. Site data lives in an
// ephemeral web context, gone with the run. WebKit's own sandbox of the web process stays on.
#include <new>

#include "browser/webkit/webkit.h"
#include "browser/webkit/webkit_browser.h"

namespace {

class Factory : public QdBrowserFactory {
 public:
  explicit Factory(WebKitWebContext *context) : context_(context) {}
  ~Factory() override { g_object_unref(context_); }

  bool createBrowser(void *display, void *parent_view, QdBrowserRef *r_browser) override {
    if (parent_view == nullptr || !GTK_IS_FIXED(parent_view)) return false;
    auto *browser = new (std::nothrow) QdWebKitBrowser(context_, GTK_WIDGET(parent_view));
    if (browser == nullptr) return false;
    if (!browser->create()) {
      browser->release();
      return false;
    }
    *r_browser = browser;
    return true;
  }

 private:
  WebKitWebContext *context_;
};

}  // namespace

extern "C" bool QdWebKitBrowserFactoryCreate(QdBrowserFactoryRef *r_factory) {
  if (!gtk_init_check(nullptr, nullptr) || gdk_display_get_default() == nullptr) return false;
  WebKitWebContext *context = webkit_web_context_new_ephemeral();
  if (context == nullptr) return false;
  auto *factory = new (std::nothrow) Factory(context);
  if (factory == nullptr) {
    g_object_unref(context);
    return false;
  }
  *r_factory = factory;
  return true;
}
