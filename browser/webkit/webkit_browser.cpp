// The browser's operations on its WebKitWebView: geometry in the parent container, properties,
// navigation, synchronous script requests, the script-handler names and the event queue.
#include "browser/webkit/webkit_browser.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "browser/webkit/webkit_values.h"
#include "engine/object/object.h"

// One script request: the view's answer and the waiting call each hold a reference, so an
// answer that comes after the wait gave up, or a wait ended by the web process's end, finds
// its record.
struct QdWebKitScriptRequest {
  int references = 2;
  // Set once, by whichever comes first: the view's answer or failPendingRequests. Later arrivals
  // see it and leave success and text alone.
  bool ready = false;
  bool success = false;
  std::string text;
};

namespace {

constexpr const char *kEmptyDocument = "<html><head></head><body></body></html>";
constexpr const char *kHandlerEvent = "quaverline-handler-call";

void Unref(QdWebKitScriptRequest *request) {
  if (--request->references == 0) delete request;
}

// The evaluation's value as the browser interface gives it: strings as they are, numbers that
// are whole and fit 32 bits as "%d"; anything else fails.
bool TextOfResult(JSCValue *value, std::string &r_text) {
  if (jsc_value_is_string(value)) {
    char *text = jsc_value_to_string(value);
    if (text == nullptr) return false;
    r_text = text;
    g_free(text);
    return true;
  }
  if (jsc_value_is_number(value)) {
    double number = jsc_value_to_double(value);
    // NaN fails the first test because it differs from itself, and the infinities fail the range
    // tests, so the cast below sees only values that fit: 3.0 gives "3", 3.5 fails.
    if (floor(number) != number || number < INT32_MIN || number > INT32_MAX) return false;
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%d", int32_t(number));
    r_text = buffer;
    return true;
  }
  return false;
}

void ScriptFinished(GObject *source, GAsyncResult *result, gpointer data) {
  auto *request = static_cast<QdWebKitScriptRequest *>(data);
  GError *error = nullptr;
  JSCValue *value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  // A request already ended by failPendingRequests keeps its result; the value, the error and the
  // view's reference must still be given up below.
  if (!request->ready) {
    request->success = value != nullptr && TextOfResult(value, request->text);
    request->ready = true;
    QdBrowserBreakWait();
  }
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) g_error_free(error);
  Unref(request);
}

void ResourceFinished(GObject *source, GAsyncResult *result, gpointer data) {
  auto *request = static_cast<QdWebKitScriptRequest *>(data);
  gsize length = 0;
  guchar *bytes =
      webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result, &length, nullptr);
  if (!request->ready) {
    request->success = bytes != nullptr;
    if (bytes != nullptr) request->text.assign(reinterpret_cast<const char *>(bytes), length);
    request->ready = true;
    QdBrowserBreakWait();
  }
  g_free(bytes);
  Unref(request);
}

// A JSON string literal of the text, so a name enters a script as data, never as code.
std::string JsonString(const std::string &text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char buffer[8];
      snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

}  // namespace

// Takes a reference to the context but none to the parent: the weak pointer turns parent_ null
// when the container goes away first, which is why other methods test it.
QdWebKitBrowser::QdWebKitBrowser(WebKitWebContext *context, GtkWidget *parent)
    : context_(WEBKIT_WEB_CONTEXT(g_object_ref(context))), parent_(parent) {
  g_object_add_weak_pointer(G_OBJECT(parent_), reinterpret_cast<gpointer *>(&parent_));
}

QdWebKitBrowser::~QdWebKitBrowser() {
  closeBackEnd();
  // The weak pointer holds the address of parent_, so it must be withdrawn before this object's
  // memory goes; otherwise the parent's end would write there.
  if (parent_ != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(parent_), reinterpret_cast<gpointer *>(&parent_));
  if (content_ != nullptr) g_object_unref(content_);
  if (json_context_ != nullptr) g_object_unref(json_context_);
  g_object_unref(context_);
}

// The parent must be a GtkFixed, since the view is placed and moved by coordinates. After a
// failure the destructor gives up whatever was made so far.
bool QdWebKitBrowser::create() {
  if (parent_ == nullptr || !GTK_IS_FIXED(parent_)) return false;
  content_ = webkit_user_content_manager_new();
  json_context_ = jsc_context_new();
  // The channel lives in a world of its own: page scripts, and frames of other origins, never
  // see it; only the top frame's handler functions reach it, through its document.
  if (!webkit_user_content_manager_register_script_message_handler_in_world(
          content_, kQdWebKitMessageChannel, kQdWebKitScriptWorld))
    return false;
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                       "user-content-manager", content_, nullptr));
  // Turns the floating reference of a new widget into the browser's own, so the view outlives its
  // removal from the container until dropView lets it go.
  g_object_ref_sink(view_);
  GtkWidget *widget = GTK_WIDGET(view_);
  // Nothing dropped on the view is taken.
  gtk_drag_dest_unset(widget);
  QdWebKitConnectSignals(this, view_, content_);
  gtk_widget_set_size_request(widget, 1, 1);
  gtk_fixed_put(GTK_FIXED(parent_), widget, 0, 0);
  gtk_widget_show(widget);
  return true;
}

// The handlers go first, so that destroying the widget cannot call back into the browser through
// them. The browser's own reference keeps the view valid until the unref, and the null view_ makes
// a second call do nothing.
void QdWebKitBrowser::dropView() {
  if (view_ == nullptr) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(content_, this);
  gtk_widget_destroy(GTK_WIDGET(view_));
  g_object_unref(view_);
  view_ = nullptr;
}

// The view goes first, so that its signals add no more records. Then waiting calls are ended, and
// the idle source must be removed because it holds a bare pointer to this browser. Queued script
// calls own a reference to their params, which is given up here since deliver will not see them.
void QdWebKitBrowser::closeBackEnd() {
  dropView();
  failPendingRequests();
  if (idle_ != 0) g_source_remove(idle_);
  idle_ = 0;
  for (Record &record : queue_) QdBrowserListRelease(record.params);
  queue_.clear();
}

// Only marks the records and wakes the waiters. Each waiting call takes its own record out of
// pending_ and drops its reference, so nothing is erased or freed here.
void QdWebKitBrowser::failPendingRequests() {
  for (QdWebKitScriptRequest *request : pending_) {
    if (request->ready) continue;
    request->ready = true;
    request->success = false;
  }
  if (!pending_.empty()) QdBrowserBreakWait();
}

void *QdWebKitBrowser::getNativeLayer() {
  return view_;
}

// The position is read from the container, the size from the last setRect. With rect_ {10, 20,
// 110, 70} and a child now at 0, 5 the result is {0, 5, 100, 55}.
bool QdWebKitBrowser::getRect(QdBrowserRect &r_rect) {
  if (view_ == nullptr || parent_ == nullptr) return false;
  int x = 0, y = 0;
  gtk_container_child_get(GTK_CONTAINER(parent_), GTK_WIDGET(view_), "x", &x, "y", &y, nullptr);
  r_rect = {x, y, x + (rect_.right - rect_.left), y + (rect_.bottom - rect_.top)};
  return true;
}

bool QdWebKitBrowser::setRect(const QdBrowserRect &rect) {
  if (view_ == nullptr || parent_ == nullptr) return false;
  // A right edge left of the left one is an empty view, never GTK's "natural size" of -1.
  int64_t width = std::max<int64_t>(0, int64_t(rect.right) - rect.left);
  int64_t height = std::max<int64_t>(0, int64_t(rect.bottom) - rect.top);
  gtk_fixed_move(GTK_FIXED(parent_), GTK_WIDGET(view_), rect.left, rect.top);
  // With left -10 and right 2147483647 the 64-bit width is 2147483657. It is cut to 2147483647 so
  // that it fits an int, and the stored right edge becomes 2147483637.
  width = std::min<int64_t>(width, INT32_MAX - int64_t(std::max(rect.left, 0)));
  height = std::min<int64_t>(height, INT32_MAX - int64_t(std::max(rect.top, 0)));
  gtk_widget_set_size_request(GTK_WIDGET(view_), int(width), int(height));
  rect_ = {rect.left, rect.top, int32_t(rect.left + width), int32_t(rect.top + height)};
  return true;
}

bool QdWebKitBrowser::getBoolProperty(QdBrowserProperty property, bool &r_value) {
  switch (property) {
    case kQdBrowserPropertyVerticalScrollbarEnabled:
      r_value = getScrollbar("document.body.style.overflowY");
      break;
    case kQdBrowserPropertyHorizontalScrollbarEnabled:
      r_value = getScrollbar("document.body.style.overflowX");
      break;
    case kQdBrowserPropertyAllowNewWindows:
      r_value = allow_new_windows_;
      break;
    case kQdBrowserPropertyEnableContextMenu:
      r_value = enable_context_menu_;
      break;
    case kQdBrowserPropertyAllowUserInteraction:
      r_value = view_ != nullptr && gtk_widget_get_sensitive(GTK_WIDGET(view_));
      break;
    case kQdBrowserPropertyIsSecure: {
      GTlsCertificate *certificate = nullptr;
      GTlsCertificateFlags errors = GTlsCertificateFlags(0);
      // Secure needs all three: TLS information for the page, a certificate, and no certificate
      // errors. A page loaded without TLS gives false.
      r_value = view_ != nullptr && webkit_web_view_get_tls_info(view_, &certificate, &errors) &&
                certificate != nullptr && errors == 0;
      break;
    }
    default:
      break;
  }
  return true;
}

bool QdWebKitBrowser::setBoolProperty(QdBrowserProperty property, bool value) {
  switch (property) {
    case kQdBrowserPropertyVerticalScrollbarEnabled:
      setScrollbar("document.body.style.overflowY", value);
      break;
    case kQdBrowserPropertyHorizontalScrollbarEnabled:
      setScrollbar("document.body.style.overflowX", value);
      break;
    case kQdBrowserPropertyAllowNewWindows:
      allow_new_windows_ = value;
      break;
    case kQdBrowserPropertyEnableContextMenu:
      enable_context_menu_ = value;
      break;
    case kQdBrowserPropertyAllowUserInteraction:
      if (view_ != nullptr) gtk_widget_set_sensitive(GTK_WIDGET(view_), value);
      break;
    default:
      break;
  }
  return true;
}

bool QdWebKitBrowser::getScrollbar(const char *expression) {
  // A view that has loaded nothing has no page, so no body whose style could be read.
  if (view_ == nullptr || webkit_web_view_get_uri(view_) == nullptr) return false;
  std::string text;
  // Any text but "hidden" counts as enabled, the empty string of an unset style too; a failed
  // script counts as disabled.
  return requestScript(expression, text) && text != "hidden";
}

void QdWebKitBrowser::setScrollbar(const char *expression, bool enabled) {
  // Enabling clears the inline style rather than forcing a scrollbar, so the page's own style
  // sheet decides again.
  std::string script = std::string(expression) + " = \"" + (enabled ? "" : "hidden") + "\"";
  std::string ignored;
  requestScript(script.c_str(), ignored);
}

bool QdWebKitBrowser::getStringProperty(QdBrowserProperty property, char *&r_utf8_string) {
  switch (property) {
    case kQdBrowserPropertyUrl: {
      const char *uri = view_ != nullptr ? webkit_web_view_get_uri(view_) : nullptr;
      return QdCStringClone(uri != nullptr ? uri : "", &r_utf8_string);
    }
    case kQdBrowserPropertyHtmlText:
      return getHTMLText(r_utf8_string);
    case kQdBrowserPropertyUserAgent:
      return QdCStringClone(user_agent_.c_str(), &r_utf8_string);
    case kQdBrowserPropertyJavaScriptHandlers:
      return QdCStringClone(handler_text_.c_str(), &r_utf8_string);
    default:
      return true;
  }
}

bool QdWebKitBrowser::setStringProperty(QdBrowserProperty property, const char *utf8_string) {
  switch (property) {
    case kQdBrowserPropertyHtmlText:
      if (view_ == nullptr) return true;
      // Set before the load starts, so getHTMLText waits for it even while the view does not yet
      // report loading.
      load_pending = true;
      webkit_web_view_load_html(view_, QdCStringIsEmpty(utf8_string) ? kEmptyDocument : utf8_string,
                                kQdWebKitDummyURL);
      return true;
    case kQdBrowserPropertyUserAgent:
      user_agent_ = utf8_string != nullptr ? utf8_string : "";
      if (view_ != nullptr)
        webkit_settings_set_user_agent(webkit_web_view_get_settings(view_),
                                       user_agent_.empty() ? nullptr : user_agent_.c_str());
      return true;
    case kQdBrowserPropertyJavaScriptHandlers: {
      char **pieces = nullptr;
      uint32_t count = 0;
      // A failed split returns before anything changes, so the old names and scripts stay. Null or
      // empty text skips the split, and the assignment of zero pieces then clears the names.
      if (!QdCStringIsEmpty(utf8_string) && !QdCStringSplit(utf8_string, '\n', &pieces, &count))
        return false;
      handler_names_.assign(pieces, pieces + count);
      QdCStringArrayFree(pieces, count);
      handler_text_ = utf8_string != nullptr ? utf8_string : "";
      installHandlerScripts();
      return true;
    }
    default:
      return true;
  }
}

// Two scripts for the top frame at document start: the page's world gets one function per
// name, which hands its call as JSON to the top document; the private world passes that on to
// the channel.
void QdWebKitBrowser::installHandlerScripts() {
  // Without this, scripts from earlier calls would stay beside the new ones. A changed list takes
  // effect with the next document, as the scripts run at document start.
  webkit_user_content_manager_remove_all_scripts(content_);
  if (handler_names_.empty()) return;
  std::string names;
  for (const std::string &name : handler_names_)
    names += (names.empty() ? "" : ",") + JsonString(name);
  // A call go(1, "a") sends the text ["go",[1,"a"]], the pair receiveScriptMessage expects. The
  // slice makes a true array of arguments, which JSON would otherwise write as an object. The
  // helpers are captured at document start, so a page that later replaces JSON.stringify does not
  // change them.
  std::string page =
      "(function(){var d=document,s=JSON.stringify,E=CustomEvent,"
      "a=Array.prototype.slice,t=\"" +
      std::string(kHandlerEvent) + "\";[" + names +
      "].forEach(function(k){window[k]=function(){d.dispatchEvent(new E(t,{detail:"
      "s.call(JSON,[k,a.call(arguments)])}));};});})();";
  // The two worlds share the document but not their JavaScript objects, so the call crosses as a
  // string in the event's detail.
  std::string relay = "document.addEventListener(\"" + std::string(kHandlerEvent) +
                      "\",function(e){if(typeof e.detail===\"string\")"
                      "window.webkit.messageHandlers." +
                      kQdWebKitMessageChannel + ".postMessage(e.detail);});";
  WebKitUserScript *script =
      webkit_user_script_new(page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
  script = webkit_user_script_new_for_world(relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                            kQdWebKitScriptWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
}

bool QdWebKitBrowser::hasHandlerName(const std::string &name) const {
  return std::find(handler_names_.begin(), handler_names_.end(), name) != handler_names_.end();
}

// Page scripts can dispatch the same event with any text, so a message counts only if it is a pair
// of a known handler name and a list; others are dropped silently.
void QdWebKitBrowser::receiveScriptMessage(const char *json) {
  QdBrowserListRef call = nullptr;
  if (!QdWebKitListFromJSON(json_context_, json, &call)) return;
  char *name = nullptr;
  QdBrowserListRef params = nullptr;
  uint32_t size = 0;
  // The queued record takes its own reference to params, and does so before call is released
  // below.
  if (QdBrowserListGetSize(call, &size) && size == 2 &&
      QdBrowserListGetUTF8String(call, 0, &name) && name != nullptr && hasHandlerName(name) &&
      QdBrowserListGetList(call, 1, &params))
    postScriptCall(name, params);
  QdCStringFree(name);
  QdBrowserListRelease(call);
}

// Waits twice: for a running load to finish, then for the main resource's data. Without a resource
// or its data it succeeds with null text; only a failed copy returns false.
bool QdWebKitBrowser::getHTMLText(char *&r_text) {
  retain();
  // The text is the source of the page that is loading or loaded.
  while (view_ != nullptr && (load_pending || webkit_web_view_is_loading(view_)) &&
         QdBrowserWait()) {
  }
  WebKitWebResource *resource =
      view_ != nullptr ? webkit_web_view_get_main_resource(view_) : nullptr;
  bool ok = true;
  r_text = nullptr;
  if (resource != nullptr) {
    auto *request = new QdWebKitScriptRequest;
    pending_.push_back(request);
    webkit_web_resource_get_data(resource, nullptr, ResourceFinished, request);
    while (!request->ready && QdBrowserWait()) {
    }
    // Searched for, not popped from the end: a callback run by the wait may have added requests of
    // its own.
    pending_.erase(std::find(pending_.begin(), pending_.end(), request));
    if (request->ready && request->success) ok = QdCStringClone(request->text.c_str(), &r_text);
    Unref(request);
  }
  release();
  return ok;
}

bool QdWebKitBrowser::goBack() {
  if (view_ != nullptr) webkit_web_view_go_back(view_);
  return true;
}

bool QdWebKitBrowser::goForward() {
  if (view_ != nullptr) webkit_web_view_go_forward(view_);
  return true;
}

bool QdWebKitBrowser::goToURL(const char *url) {
  if (view_ == nullptr || url == nullptr) return false;
  load_pending = true;
  webkit_web_view_load_uri(view_, url);
  return true;
}

bool QdWebKitBrowser::evaluateJavaScript(const char *script, char *&r_result) {
  std::string text;
  return requestScript(script, text) && QdCStringClone(text.c_str(), &r_result);
}

// Makes the asynchronous evaluation synchronous by running the wait function until the record is
// ready. If the wait gives up first, the record is left to ScriptFinished, which frees it. r_text
// is written only on success.
bool QdWebKitBrowser::requestScript(const char *script, std::string &r_text) {
  if (view_ == nullptr || script == nullptr) return false;
  // Held while waiting: a callback the wait lets run may release the browser.
  retain();
  auto *request = new QdWebKitScriptRequest;
  pending_.push_back(request);
  webkit_web_view_evaluate_javascript(view_, script, -1, nullptr, nullptr, nullptr, ScriptFinished,
                                      request);
  while (!request->ready && QdBrowserWait()) {
  }
  pending_.erase(std::find(pending_.begin(), pending_.end(), request));
  bool ok = request->ready && request->success;
  if (ok) r_text = request->text;
  Unref(request);
  release();
  return ok;
}

bool QdWebKitBrowser::isIgnored(const char *url) const {
  return url != nullptr && strcmp(url, kQdWebKitDummyURL) == 0;
}

// Queues rather than raises, so callbacks run from the main loop and not inside a signal of the
// view. has_error keeps a null error apart from an empty one.
void QdWebKitBrowser::post(QdBrowserRequestType type, QdBrowserRequestState state,
                           const std::string &url, const char *error) {
  queue_.push_back(
      {false, type, state, url, error != nullptr ? error : "", error != nullptr, nullptr});
  schedule();
}

// The record's url field carries the handler name here. The retained params are released by
// deliver or closeBackEnd, whichever takes the record.
void QdWebKitBrowser::postScriptCall(const std::string &name, QdBrowserListRef params) {
  queue_.push_back({true, 0, 0, name, "", false, QdBrowserListRetain(params)});
  schedule();
}

void QdWebKitBrowser::schedule() {
  if (idle_ == 0) idle_ = g_idle_add(deliver, this);
}

gboolean QdWebKitBrowser::deliver(gpointer data) {
  auto *browser = static_cast<QdWebKitBrowser *>(data);
  // Cleared first, since this source ends with the return: a record posted by a callback, or
  // during a wait inside one, gets a new source.
  browser->idle_ = 0;
  browser->retain();
  while (!browser->queue_.empty() && !browser->isClosed()) {
    // Taken out of the queue before the callback, so a nested delivery cannot repeat it, and
    // closeBackEnd, clearing the queue, cannot free the strings or params in use.
    Record record = std::move(browser->queue_.front());
    browser->queue_.pop_front();
    const char *url = record.url.c_str();
    const char *error = record.has_error ? record.error.c_str() : nullptr;
    if (record.script_call) {
      browser->onJavaScriptCall(url, record.params);
      QdBrowserListRelease(record.params);
      continue;
    }
    browser->raiseRequestEvent(record.type, record.state, false, url, error);
  }
  // This may destroy the browser, so nothing touches it afterwards.
  browser->release();
  return G_SOURCE_REMOVE;
}
