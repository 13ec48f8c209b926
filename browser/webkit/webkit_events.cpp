// The view's signals, on the engine's thread: load progress becomes navigate and document-load
// records (WebKitGTK reports the main frame's loads only), links of schemes the engine does not
// handle become "unhandled", new windows load in this view, context menus go when they are off,
// credentials are asked for, the web process's end fails the requests waiting on it, and script
// messages become handler calls.
#include <string.h>

#include "browser/webkit/webkit_browser.h"

namespace {

QdWebKitBrowser *Of(gpointer data) {
  return static_cast<QdWebKitBrowser *>(data);
}

std::string UriOf(WebKitWebView *view) {
  const char *uri = webkit_web_view_get_uri(view);
  return uri != nullptr ? uri : "";
}

// The schemes the web engine loads itself; a navigation to any other is the engine's to handle.
bool IsLoadableScheme(const char *uri) {
  static const char *const kSchemes[] = {"http", "https", "file", "data", "about", "blob"};
  char *scheme = g_uri_parse_scheme(uri);
  bool loadable = false;
  for (const char *known : kSchemes)
    if (scheme != nullptr && g_ascii_strcasecmp(scheme, known) == 0) loadable = true;
  g_free(scheme);
  return loadable;
}

void LoadChanged(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  QdWebKitBrowser *browser = Of(data);
  const std::string uri = UriOf(view);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      browser->load_failed = false;
      browser->load_ignored = browser->isIgnored(uri.c_str());
      return;
    case WEBKIT_LOAD_COMMITTED:
      // A load begins once its page is committed, under the address it ended at after any
      // redirects; one that fails or is replaced before that raises no begin events.
      if (browser->load_ignored || browser->load_failed) return;
      browser->post(kQdBrowserRequestTypeNavigate, kQdBrowserRequestStateBegin, uri);
      browser->post(kQdBrowserRequestTypeDocumentLoad, kQdBrowserRequestStateBegin, uri);
      return;
    case WEBKIT_LOAD_FINISHED:
      browser->load_pending = false;
      if (browser->load_ignored) return;
      if (browser->load_failed) {
        const char *text = browser->failed_text.c_str();
        browser->post(kQdBrowserRequestTypeDocumentLoad, kQdBrowserRequestStateFailed,
                      browser->failed_url, text);
        browser->post(kQdBrowserRequestTypeNavigate, kQdBrowserRequestStateFailed,
                      browser->failed_url, text);
      } else {
        browser->post(kQdBrowserRequestTypeDocumentLoad, kQdBrowserRequestStateComplete, uri);
        browser->post(kQdBrowserRequestTypeNavigate, kQdBrowserRequestStateComplete, uri);
      }
      browser->load_failed = false;
      return;
    default:
      return;
  }
}

// Returning TRUE keeps WebKit's own error page out, whose load would raise events of its own.
gboolean LoadFailed(WebKitWebView *view, WebKitLoadEvent event, const char *uri, GError *error,
                    gpointer data) {
  QdWebKitBrowser *browser = Of(data);
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    // A load a new one replaced, or one the engine took over: no failure.
    browser->load_ignored = true;
    return TRUE;
  }
  if (browser->load_ignored) return TRUE;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL)) {
    browser->load_ignored = true;
    browser->post(kQdBrowserRequestTypeNavigate, kQdBrowserRequestStateUnhandled,
                  uri != nullptr ? uri : "");
    return TRUE;
  }
  browser->load_failed = true;
  browser->failed_url = uri != nullptr ? uri : "";
  browser->failed_text = error != nullptr && error->message != nullptr ? error->message : "";
  return TRUE;
}

gboolean DecidePolicy(WebKitWebView *view, WebKitPolicyDecision *decision,
                      WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction *action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char *uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr || IsLoadableScheme(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  Of(data)->post(kQdBrowserRequestTypeNavigate, kQdBrowserRequestStateUnhandled, uri);
  return TRUE;
}

// A new window's page loads in this view instead; no second view is made.
GtkWidget *CreateWindow(WebKitWebView *view, WebKitNavigationAction *action, gpointer data) {
  const char *uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri != nullptr && *uri != 0) Of(data)->goToURL(uri);
  return nullptr;
}

gboolean ContextMenu(WebKitWebView *view, WebKitContextMenu *menu, GdkEvent *event,
                     WebKitHitTestResult *hit, gpointer data) {
  return !Of(data)->contextMenuEnabled();
}

gboolean Authenticate(WebKitWebView *view, WebKitAuthenticationRequest *request, gpointer data) {
  return QdWebKitShowAuthenticationPrompt(Of(data), request);
}

void ProcessTerminated(WebKitWebView *view, WebKitWebProcessTerminationReason reason,
                       gpointer data) {
  QdWebKitBrowser *browser = Of(data);
  browser->load_pending = false;
  browser->failPendingRequests();
}

void ScriptMessage(WebKitUserContentManager *manager, WebKitJavascriptResult *result,
                   gpointer data) {
  JSCValue *value = webkit_javascript_result_get_js_value(result);
  if (value == nullptr || !jsc_value_is_string(value)) return;
  char *json = jsc_value_to_string(value);
  Of(data)->receiveScriptMessage(json);
  g_free(json);
}

}  // namespace

void QdWebKitConnectSignals(QdWebKitBrowser *browser, WebKitWebView *view,
                            WebKitUserContentManager *content) {
  g_signal_connect(view, "load-changed", G_CALLBACK(LoadChanged), browser);
  g_signal_connect(view, "load-failed", G_CALLBACK(LoadFailed), browser);
  g_signal_connect(view, "decide-policy", G_CALLBACK(DecidePolicy), browser);
  g_signal_connect(view, "create", G_CALLBACK(CreateWindow), browser);
  g_signal_connect(view, "context-menu", G_CALLBACK(ContextMenu), browser);
  g_signal_connect(view, "authenticate", G_CALLBACK(Authenticate), browser);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(ProcessTerminated), browser);
  std::string signal = std::string("script-message-received::") + kQdWebKitMessageChannel;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(ScriptMessage), browser);
}
