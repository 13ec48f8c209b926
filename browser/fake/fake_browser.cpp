// The fake back end: a factory row for test programs and browsers that keep what they are told,
// so the library's C interface and event mapping can be driven without a web engine.
#include "browser/fake/fake_browser.h"

#include <new>

#include "engine/object/object.h"

namespace {

int gFailures = 0;
int gAttempts = 0;

class FakeFactory : public QdBrowserFactory {
 public:
  // Refuses a null parent view and leaves r_browser untouched on failure. The display is not used.
  bool createBrowser(void *display, void *parent_view, QdBrowserRef *r_browser) override {
    if (parent_view == nullptr) return false;
    auto *browser = new (std::nothrow) QdFakeBrowser(parent_view);
    if (browser == nullptr) return false;
    *r_browser = browser;
    return true;
  }
};

// Every call counts as an attempt, failed or not. After QdFakeBrowserFailNextCreations(2), the
// first two calls return false and the third makes a factory, leaving gAttempts three higher.
bool CreateFakeFactory(QdBrowserFactoryRef *r_factory) {
  gAttempts += 1;
  if (gFailures > 0) {
    gFailures -= 1;
    return false;
  }
  auto *factory = new (std::nothrow) FakeFactory;
  if (factory == nullptr) return false;
  *r_factory = factory;
  return true;
}

}  // namespace

bool QdFakeBrowser::getRect(QdBrowserRect &r_rect) {
  r_rect = rect_;
  return true;
}

// The call is recorded without its values, which can be read back through getRect. The left and
// top edges are kept, so {10, 10, 4, 30} is stored as {10, 10, 10, 30}.
bool QdFakeBrowser::setRect(const QdBrowserRect &rect) {
  calls.push_back("setRect");
  rect_ = rect;
  // A width or height below zero is kept as zero.
  if (rect_.right < rect_.left) rect_.right = rect_.left;
  if (rect_.bottom < rect_.top) rect_.bottom = rect_.top;
  return true;
}

// The property is the index into flags_, so the range test must come first. A property outside
// both cases leaves r_value as the caller set it and still succeeds.
bool QdFakeBrowser::getBoolProperty(QdBrowserProperty property, bool &r_value) {
  if (property >= 0 && property <= kQdBrowserPropertyAllowUserInteraction)
    r_value = flags_[property];
  else if (property == kQdBrowserPropertyIsSecure)
    r_value = false;
  return true;
}

bool QdFakeBrowser::setBoolProperty(QdBrowserProperty property, bool value) {
  if (property >= 0 && property <= kQdBrowserPropertyAllowUserInteraction) flags_[property] = value;
  return true;
}

bool QdFakeBrowser::getStringProperty(QdBrowserProperty property, char *&r_utf8_string) {
  if (property < kQdBrowserPropertyUrl || property > kQdBrowserPropertyJavaScriptHandlers)
    return true;
  return QdCStringClone(strings_[property].c_str(), &r_utf8_string);
}

// The lower bound excludes the URL itself, unlike in getStringProperty, so the stored URL changes
// only in goToURL. An excluded property still returns true but leaves no entry in calls.
bool QdFakeBrowser::setStringProperty(QdBrowserProperty property, const char *utf8_string) {
  if (property <= kQdBrowserPropertyUrl || property > kQdBrowserPropertyJavaScriptHandlers)
    return true;
  calls.push_back("set " + std::to_string(property));
  strings_[property] = utf8_string != nullptr ? utf8_string : "";
  return true;
}

bool QdFakeBrowser::goBack() {
  calls.push_back("back");
  return true;
}

bool QdFakeBrowser::goForward() {
  calls.push_back("forward");
  return true;
}

bool QdFakeBrowser::goToURL(const char *url) {
  if (url == nullptr) return false;
  calls.push_back(std::string("go ") + url);
  // Stored before the first event, so a callback that reads the URL already gets the new one.
  strings_[kQdBrowserPropertyUrl] = url;
  // Held through the whole sequence, as a queue of the four records would hold it.
  retain();
  raise(kQdBrowserRequestTypeNavigate, kQdBrowserRequestStateBegin, url);
  raise(kQdBrowserRequestTypeDocumentLoad, kQdBrowserRequestStateBegin, url);
  raise(kQdBrowserRequestTypeDocumentLoad, kQdBrowserRequestStateComplete, url);
  raise(kQdBrowserRequestTypeNavigate, kQdBrowserRequestStateComplete, url);
  release();
  return true;
}

bool QdFakeBrowser::evaluateJavaScript(const char *script, char *&r_result) {
  calls.push_back(std::string("evaluate ") + (script != nullptr ? script : ""));
  return has_answer_ && QdCStringClone(answer_.c_str(), &r_result);
}

// Null takes the answer away, while an empty string is an answer, so the flag is kept apart from
// the text.
void QdFakeBrowser::setAnswer(const char *answer) {
  has_answer_ = answer != nullptr;
  answer_ = answer != nullptr ? answer : "";
}

// Closure is tested again for each event, so a callback that closes the browser halfway through
// goToURL silences the rest of the sequence.
void QdFakeBrowser::raise(QdBrowserRequestType type, QdBrowserRequestState state, const char *url,
                          const char *error) {
  // A closed browser raises nothing; the reference keeps it alive through the callback.
  if (isClosed()) return;
  retain();
  raiseRequestEvent(type, state, false, url, error);
  release();
}

void QdFakeBrowser::raiseJavaScriptCall(const char *handler, QdBrowserListRef params) {
  if (isClosed()) return;
  retain();
  onJavaScriptCall(handler, params);
  release();
}

bool QdFakeBrowserInstall(void) {
  return QdBrowserFactoryTableAddRow("fake", CreateFakeFactory);
}

// Replaces the remaining count rather than adding to it; zero ends a run of failures.
void QdFakeBrowserFailNextCreations(int failures) {
  gFailures = failures;
}

int QdFakeBrowserCreationAttempts(void) {
  return gAttempts;
}
