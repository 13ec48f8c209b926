// The browser on WebKitGTK: a WebKitWebView placed in the stack window's native-layer
// container (the parent view). Every signal of the view arrives on the engine's thread inside
// its GLib main loop; request and script-handler events are queued as records and delivered
// from the loop, each delivery holding a reference to the browser, so a callback may release
// it. Script requests wait in the library's wait function, one record each.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <string>
#include <vector>

#include "browser/core/core.h"

// The address HTML text is loaded under: a host in the reserved ".invalid" domain, so no real
// site answers to it; its loads raise no events.
constexpr const char *kQdWebKitDummyURL = "https://quaverline-html.invalid/";

struct QdWebKitScriptRequest;

class QdWebKitBrowser : public QdBrowser {
 public:
  QdWebKitBrowser(WebKitWebContext *context, GtkWidget *parent);
  ~QdWebKitBrowser() override;
  bool create();

  void *getNativeLayer() override;
  bool getRect(QdBrowserRect &r_rect) override;
  bool setRect(const QdBrowserRect &rect) override;
  bool getBoolProperty(QdBrowserProperty property, bool &r_value) override;
  bool setBoolProperty(QdBrowserProperty property, bool value) override;
  bool getStringProperty(QdBrowserProperty property, char *&r_utf8_string) override;
  bool setStringProperty(QdBrowserProperty property, const char *utf8_string) override;
  bool goBack() override;
  bool goForward() override;
  bool goToURL(const char *url) override;
  bool evaluateJavaScript(const char *script, char *&r_result) override;

  // A synchronous evaluation: true with the result's text (strings as they are, numbers that
  // are whole 32-bit integers as "%d"); any other result, an exception or the end of the web
  // process fails it.
  bool requestScript(const char *script, std::string &r_text);

  // The queue of events, filled by the view's signals.
  struct Record {
    bool script_call;
    QdBrowserRequestType type;
    QdBrowserRequestState state;
    std::string url;
    std::string error;
    bool has_error;
    QdBrowserListRef params;
  };
  void post(QdBrowserRequestType type, QdBrowserRequestState state, const std::string &url,
            const char *error = nullptr);
  void postScriptCall(const std::string &name, QdBrowserListRef params);
  bool isIgnored(const char *url) const;
  bool hasHandlerName(const std::string &name) const;
  bool contextMenuEnabled() const { return enable_context_menu_; }
  void failPendingRequests();
  void receiveScriptMessage(const char *json);
  GtkWidget *parent() const { return parent_; }
  WebKitWebView *view() const { return view_; }

  // Load state kept between the view's signals.
  std::string failed_url;
  std::string failed_text;
  bool load_failed = false;
  bool load_ignored = false;
  // Set by a load this browser starts, until the view reports it finished.
  bool load_pending = false;

 protected:
  void closeBackEnd() override;

 private:
  static gboolean deliver(gpointer data);
  void schedule();
  void dropView();
  bool getScrollbar(const char *expression);
  void setScrollbar(const char *expression, bool enabled);
  bool getHTMLText(char *&r_text);
  void installHandlerScripts();

  WebKitWebContext *context_;
  GtkWidget *parent_;
  WebKitWebView *view_ = nullptr;
  WebKitUserContentManager *content_ = nullptr;
  JSCContext *json_context_ = nullptr;
  std::deque<Record> queue_;
  guint idle_ = 0;
  std::vector<QdWebKitScriptRequest *> pending_;
  std::vector<std::string> handler_names_;
  std::string handler_text_;
  std::string user_agent_;
  QdBrowserRect rect_ = {0, 0, 1, 1};
  bool enable_context_menu_ = false;
  bool allow_new_windows_ = false;
};

// Connects the view's signals (load events, new windows, context menus, credentials, the end of
// the web process, script messages) to the browser.
void QdWebKitConnectSignals(QdWebKitBrowser *browser, WebKitWebView *view,
                            WebKitUserContentManager *content);

// The credential prompt of a request the view keeps; the dialog answers it when it closes.
bool QdWebKitShowAuthenticationPrompt(QdWebKitBrowser *browser,
                                      WebKitAuthenticationRequest *request);

// The name of the script message channel and of the private script world that posts to it.
constexpr const char *kQdWebKitMessageChannel = "quaverline";
constexpr const char *kQdWebKitScriptWorld = "quaverline-handlers";
