// The handler objects' calls of the C callbacks, the abstract browser's handler setters and its
// default event operations, which map each event to the request callback's (type, state).
#include "browser/core/browser_object.h"

#include "browser/core/browser_library.h"

namespace {

// Retains the new handler before releasing the old one, so setting the same object is safe.
template <typename Handler>
void ReplaceHandler(Handler *&slot, Handler *handler) {
  // With the same handler in slot and argument at a count of 1, the count goes to 2 and back to 1;
  // releasing first would destroy the object about to be stored. A null handler skips this and
  // just empties the slot.
  if (handler != nullptr) handler->retain();
  if (slot != nullptr) slot->release();
  slot = handler;
}

}  // namespace

// All seven request events end here, folded back into one callback with a (type, state) pair. The
// error text is null except for the two failed events, and a handler built with a null callback
// swallows every event.
void QdBrowserRequestHandler::call(QdBrowserRef browser, QdBrowserRequestType type,
                                   QdBrowserRequestState state, bool frame, const char *url,
                                   const char *error) {
  if (callback_ != nullptr) callback_(context_, browser, type, state, frame, url, error);
}

void QdBrowserRequestHandler::onNavigationBegin(QdBrowserRef browser, bool frame, const char *url) {
  call(browser, kQdBrowserRequestTypeNavigate, kQdBrowserRequestStateBegin, frame, url, nullptr);
}

void QdBrowserRequestHandler::onNavigationComplete(QdBrowserRef browser, bool frame,
                                                   const char *url) {
  call(browser, kQdBrowserRequestTypeNavigate, kQdBrowserRequestStateComplete, frame, url, nullptr);
}

// The failed events pass the back end's error text on unchanged; the strings are handed over as
// plain pointers, with no copy made here.
void QdBrowserRequestHandler::onNavigationFailed(QdBrowserRef browser, bool frame, const char *url,
                                                 const char *error) {
  call(browser, kQdBrowserRequestTypeNavigate, kQdBrowserRequestStateFailed, frame, url, error);
}

void QdBrowserRequestHandler::onDocumentLoadBegin(QdBrowserRef browser, bool frame,
                                                  const char *url) {
  call(browser, kQdBrowserRequestTypeDocumentLoad, kQdBrowserRequestStateBegin, frame, url,
       nullptr);
}

void QdBrowserRequestHandler::onDocumentLoadComplete(QdBrowserRef browser, bool frame,
                                                     const char *url) {
  call(browser, kQdBrowserRequestTypeDocumentLoad, kQdBrowserRequestStateComplete, frame, url,
       nullptr);
}

void QdBrowserRequestHandler::onDocumentLoadFailed(QdBrowserRef browser, bool frame,
                                                   const char *url, const char *error) {
  call(browser, kQdBrowserRequestTypeDocumentLoad, kQdBrowserRequestStateFailed, frame, url, error);
}

// Unhandled exists for navigations only, so there is no document-load twin of this operation.
void QdBrowserRequestHandler::onNavigationRequestUnhandled(QdBrowserRef browser, bool frame,
                                                           const char *url) {
  call(browser, kQdBrowserRequestTypeNavigate, kQdBrowserRequestStateUnhandled, frame, url,
       nullptr);
}

// The params list is passed without a retain, so this call gives the callback no reference of its
// own.
void QdBrowserJavaScriptHandler::onJavaScriptCall(QdBrowserRef browser, const char *handler,
                                                  QdBrowserListRef params) {
  if (callback_ != nullptr) callback_(context_, browser, handler, params);
}

void QdBrowserProgressHandler::onProgressChanged(QdBrowserRef browser, const char *url,
                                                 uint32_t progress) {
  if (callback_ != nullptr) callback_(context_, browser, url, progress);
}

// The derived back end is not built yet at this point, so a virtual call made on the object during
// the add would not reach the back end's overrides.
QdBrowser::QdBrowser() {
  QdBrowserLiveObjectAdd(this);
}

// close() is not called from here: the derived part is already gone, so closeBackEnd() would
// resolve to the empty base version.
QdBrowser::~QdBrowser() {
  // Leaving the list comes first, so a walk of the live browsers cannot meet this one while its
  // handlers are being released.
  QdBrowserLiveObjectRemove(this);
  // The template argument is spelled out because a bare nullptr gives the compiler no handler type
  // to deduce.
  ReplaceHandler<QdBrowserRequestHandler>(request_handler_, nullptr);
  ReplaceHandler<QdBrowserJavaScriptHandler>(javascript_handler_, nullptr);
  ReplaceHandler<QdBrowserProgressHandler>(progress_handler_, nullptr);
}

// The browser takes its own reference, so the caller keeps the one it had and still has to release
// it. Passing null removes the handler, and later events of this kind are dropped.
void QdBrowser::setRequestHandler(QdBrowserRequestHandler *handler) {
  ReplaceHandler(request_handler_, handler);
}

void QdBrowser::setJavaScriptHandler(QdBrowserJavaScriptHandler *handler) {
  ReplaceHandler(javascript_handler_, handler);
}

void QdBrowser::setProgressHandler(QdBrowserProgressHandler *handler) {
  ReplaceHandler(progress_handler_, handler);
}

void QdBrowser::close() {
  if (closed_) return;
  // Set before the back end is told, so a close() reached again from inside closeBackEnd() returns
  // at once, and isClosed() is already true there.
  closed_ = true;
  closeBackEnd();
}

// Goes through the virtual event operations rather than straight to the handler, so a subclass
// that overrides one also sees events raised by number. For example, (navigate, failed) runs
// onNavigationFailed, whose default passes the event to the request handler, which turns it back
// into the same pair for the callback.
void QdBrowser::raiseRequestEvent(QdBrowserRequestType type, QdBrowserRequestState state,
                                  bool frame, const char *url, const char *error) {
  const bool navigate = type == kQdBrowserRequestTypeNavigate;
  // After this check a false navigate can only mean a document load, which is what lets each case
  // below choose with a single test.
  if (!navigate && type != kQdBrowserRequestTypeDocumentLoad) return;
  switch (state) {
    case kQdBrowserRequestStateBegin:
      navigate ? onNavigationBegin(frame, url) : onDocumentLoadBegin(frame, url);
      break;
    case kQdBrowserRequestStateComplete:
      navigate ? onNavigationComplete(frame, url) : onDocumentLoadComplete(frame, url);
      break;
    case kQdBrowserRequestStateFailed:
      // The only case that uses the error argument; for the other states it is ignored.
      navigate ? onNavigationFailed(frame, url, error) : onDocumentLoadFailed(frame, url, error);
      break;
    case kQdBrowserRequestStateUnhandled:
      if (navigate) onNavigationRequestUnhandled(frame, url);
      break;
    default:
      break;
  }
}

// The default event operations add this browser as the sender and forward to the handler. With no
// handler set the event is lost, not queued for one set later.
void QdBrowser::onNavigationBegin(bool frame, const char *url) {
  if (request_handler_ != nullptr) request_handler_->onNavigationBegin(this, frame, url);
}

void QdBrowser::onNavigationComplete(bool frame, const char *url) {
  if (request_handler_ != nullptr) request_handler_->onNavigationComplete(this, frame, url);
}

void QdBrowser::onNavigationFailed(bool frame, const char *url, const char *error) {
  if (request_handler_ != nullptr) request_handler_->onNavigationFailed(this, frame, url, error);
}

void QdBrowser::onDocumentLoadBegin(bool frame, const char *url) {
  if (request_handler_ != nullptr) request_handler_->onDocumentLoadBegin(this, frame, url);
}

void QdBrowser::onDocumentLoadComplete(bool frame, const char *url) {
  if (request_handler_ != nullptr) request_handler_->onDocumentLoadComplete(this, frame, url);
}

void QdBrowser::onDocumentLoadFailed(bool frame, const char *url, const char *error) {
  if (request_handler_ != nullptr) request_handler_->onDocumentLoadFailed(this, frame, url, error);
}

void QdBrowser::onNavigationRequestUnhandled(bool frame, const char *url) {
  if (request_handler_ != nullptr) request_handler_->onNavigationRequestUnhandled(this, frame, url);
}

// Uses its own handler slot, so script calls arrive whether or not a request handler is set.
void QdBrowser::onJavaScriptCall(const char *handler, QdBrowserListRef params) {
  if (javascript_handler_ != nullptr) javascript_handler_->onJavaScriptCall(this, handler, params);
}

void QdBrowser::onProgressChanged(const char *url, uint32_t progress) {
  if (progress_handler_ != nullptr) progress_handler_->onProgressChanged(this, url, progress);
}
