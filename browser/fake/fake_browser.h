// A browser back end without a web engine, for tests: the factory row "fake" (added by
// QdFakeBrowserInstall), browsers that keep their properties and write down each call, and the
// events a test makes them raise, delivered as a real back end delivers them.
#pragma once

#include <string>
#include <vector>

#include "browser/core/core.h"

class QdFakeBrowser : public QdBrowser {
 public:
  explicit QdFakeBrowser(void *parent_view) : parent_view_(parent_view) {}

  void *getNativeLayer() override { return parent_view_; }
  bool getRect(QdBrowserRect &r_rect) override;
  bool setRect(const QdBrowserRect &rect) override;
  bool getBoolProperty(QdBrowserProperty property, bool &r_value) override;
  bool setBoolProperty(QdBrowserProperty property, bool value) override;
  bool getStringProperty(QdBrowserProperty property, char *&r_utf8_string) override;
  bool setStringProperty(QdBrowserProperty property, const char *utf8_string) override;
  bool goBack() override;
  bool goForward() override;
  // Raises navigate begin, document begin, document complete and navigate complete.
  bool goToURL(const char *url) override;
  // Answers with the text set by setAnswer; fails when none is set.
  bool evaluateJavaScript(const char *script, char *&r_result) override;

  // Raises one request event for (type, state) as the back end's queue delivers it: the
  // browser is held for the delivery, so a callback may release it.
  void raise(QdBrowserRequestType type, QdBrowserRequestState state, const char *url,
             const char *error = nullptr);
  void raiseJavaScriptCall(const char *handler, QdBrowserListRef params);
  void setAnswer(const char *answer);

  std::vector<std::string> calls;

 protected:
  void closeBackEnd() override { calls.push_back("close"); }

 private:
  void *parent_view_;
  QdBrowserRect rect_ = {0, 0, 1, 1};
  bool flags_[5] = {};
  std::string strings_[10];
  std::string answer_;
  bool has_answer_ = false;
};

// Adds the row "fake" to the factory table. `failures` creations fail first, as a back end
// whose engine is missing does.
bool QdFakeBrowserInstall(void);
void QdFakeBrowserFailNextCreations(int failures);
int QdFakeBrowserCreationAttempts(void);
