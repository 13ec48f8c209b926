// The reference-counted base the browser library's objects share, the handler objects that hold
// the C callbacks, the abstract browser every back end implements and the browser factory.
#pragma once

#include <stdint.h>

#include "browser/core/browser_interface.h"

// A plain, unlocked count: every object of the library is used on the engine's thread only.
class QdBrowserRefCounted {
 public:
  QdBrowserRefCounted() = default;
  QdBrowserRefCounted(const QdBrowserRefCounted &) = delete;
  QdBrowserRefCounted &operator=(const QdBrowserRefCounted &) = delete;
  virtual ~QdBrowserRefCounted() = default;
  virtual void destroy() { delete this; }

  void retain() { ++references_; }
  // Destroys the object when the count before the release was 1 or less.
  void release() {
    if (references_ <= 1) {
      destroy();
      return;
    }
    --references_;
  }
  uint32_t referenceCount() const { return references_; }

 private:
  uint32_t references_ = 1;
};

class QdBrowserRequestHandler : public QdBrowserRefCounted {
 public:
  QdBrowserRequestHandler(QdBrowserRequestCallback callback, void *context)
      : callback_(callback), context_(context) {}
  virtual void onNavigationBegin(QdBrowserRef browser, bool frame, const char *url);
  virtual void onNavigationComplete(QdBrowserRef browser, bool frame, const char *url);
  virtual void onNavigationFailed(QdBrowserRef browser, bool frame, const char *url,
                                  const char *error);
  virtual void onDocumentLoadBegin(QdBrowserRef browser, bool frame, const char *url);
  virtual void onDocumentLoadComplete(QdBrowserRef browser, bool frame, const char *url);
  virtual void onDocumentLoadFailed(QdBrowserRef browser, bool frame, const char *url,
                                    const char *error);
  virtual void onNavigationRequestUnhandled(QdBrowserRef browser, bool frame, const char *url);

 private:
  void call(QdBrowserRef browser, QdBrowserRequestType type, QdBrowserRequestState state,
            bool frame, const char *url, const char *error);
  QdBrowserRequestCallback callback_;
  void *context_;
};

class QdBrowserJavaScriptHandler : public QdBrowserRefCounted {
 public:
  QdBrowserJavaScriptHandler(QdBrowserJavaScriptCallback callback, void *context)
      : callback_(callback), context_(context) {}
  virtual void onJavaScriptCall(QdBrowserRef browser, const char *handler, QdBrowserListRef params);

 private:
  QdBrowserJavaScriptCallback callback_;
  void *context_;
};

class QdBrowserProgressHandler : public QdBrowserRefCounted {
 public:
  QdBrowserProgressHandler(QdBrowserProgressCallback callback, void *context)
      : callback_(callback), context_(context) {}
  virtual void onProgressChanged(QdBrowserRef browser, const char *url, uint32_t progress);

 private:
  QdBrowserProgressCallback callback_;
  void *context_;
};

// The abstract browser. A new browser joins the library's live-object list, so finalisation can
// close it before the factory behind it goes; a closed browser fails every later call.
class QdBrowser : public QdBrowserRefCounted {
 public:
  QdBrowser();
  ~QdBrowser() override;

  virtual void setRequestHandler(QdBrowserRequestHandler *handler);
  virtual void setJavaScriptHandler(QdBrowserJavaScriptHandler *handler);
  virtual void setProgressHandler(QdBrowserProgressHandler *handler);

  virtual void *getNativeLayer() = 0;
  virtual bool getRect(QdBrowserRect &r_rect) = 0;
  virtual bool setRect(const QdBrowserRect &rect) = 0;
  virtual bool getBoolProperty(QdBrowserProperty property, bool &r_value) = 0;
  virtual bool setBoolProperty(QdBrowserProperty property, bool value) = 0;
  virtual bool getStringProperty(QdBrowserProperty property, char *&r_utf8_string) = 0;
  virtual bool setStringProperty(QdBrowserProperty property, const char *utf8_string) = 0;
  virtual bool goBack() = 0;
  virtual bool goForward() = 0;
  virtual bool goToURL(const char *url) = 0;
  virtual bool evaluateJavaScript(const char *script, char *&r_result) = 0;

  virtual void onNavigationBegin(bool frame, const char *url);
  virtual void onNavigationComplete(bool frame, const char *url);
  virtual void onNavigationFailed(bool frame, const char *url, const char *error);
  virtual void onDocumentLoadBegin(bool frame, const char *url);
  virtual void onDocumentLoadComplete(bool frame, const char *url);
  virtual void onDocumentLoadFailed(bool frame, const char *url, const char *error);
  virtual void onNavigationRequestUnhandled(bool frame, const char *url);
  virtual void onJavaScriptCall(const char *handler, QdBrowserListRef params);
  virtual void onProgressChanged(const char *url, uint32_t progress);

  // Calls the event operation of (type, state); pairs without one (a document load left
  // unhandled, unknown numbers) are dropped.
  void raiseRequestEvent(QdBrowserRequestType type, QdBrowserRequestState state, bool frame,
                         const char *url, const char *error);

  QdBrowserRequestHandler *getRequestHandler() const { return request_handler_; }
  QdBrowserJavaScriptHandler *getJavaScriptHandler() const { return javascript_handler_; }
  QdBrowserProgressHandler *getProgressHandler() const { return progress_handler_; }

  // Run by finalisation before the factories go: the back end lets go of its engine and the
  // browser's later calls fail. Runs at most once.
  void close();
  bool isClosed() const { return closed_; }

 protected:
  // What the back end lets go of when the library closes the browser.
  virtual void closeBackEnd() {}

 private:
  QdBrowserRequestHandler *request_handler_ = nullptr;
  QdBrowserJavaScriptHandler *javascript_handler_ = nullptr;
  QdBrowserProgressHandler *progress_handler_ = nullptr;
  bool closed_ = false;
};

class QdBrowserFactory : public QdBrowserRefCounted {
 public:
  // The new browser has a count of 1, owned by the caller.
  virtual bool createBrowser(void *display, void *parent_view, QdBrowserRef *r_browser) = 0;
};
