// The browser library's global state and its C interface: allocator and wait hooks, the
// run-loop action registry, the live-browser list, the factory table with its lookup, and the
// thin wrappers that forward to a browser's operations.
#include "browser/core/browser_library.h"

#include <stdlib.h>

#include <new>

#include "browser/core/browser_object.h"
#include "engine/object/object.h"

namespace {

// Holds the library's process-wide state in file-level variables and guards the C calls that reach
// a browser. Factories are made on first request and stay in their table row until finalisation,
// which first closes the browsers on the live list; the wrappers then refuse those closed
// browsers. Run-loop actions are counted entries that one callback walks, and removal during a
// walk is deferred. List nodes come from the replaceable allocator hooks, so a block must be freed
// by a deallocator that matches the allocator in use when it was made.
bool DefaultAllocate(size_t size, void **r_block) {
  void *block = malloc(size == 0 ? 1 : size);
  if (block == nullptr) return false;
  *r_block = block;
  return true;
}

// Asks for one byte when the new size is zero, because realloc with zero may free the block and
// return null, which would read as a failure. On failure the old block is still valid and *r_block
// is unchanged.
bool DefaultReallocate(void *block, size_t new_size, void **r_block) {
  void *grown = realloc(block, new_size == 0 ? 1 : new_size);
  if (grown == nullptr) return false;
  *r_block = grown;
  return true;
}

void DefaultDeallocate(void *block) {
  free(block);
}

// These three are called without a null check; the setters keep that valid by putting the default
// back when given null. They are replaced one at a time, so a caller changing them should do so
// before blocks are allocated.
QdBrowserAllocateFunction gAllocate = DefaultAllocate;
QdBrowserReallocateFunction gReallocate = DefaultReallocate;
QdBrowserDeallocateFunction gDeallocate = DefaultDeallocate;

// Null means no hook is set: waiting then reports true and breaking the wait does nothing.
QdBrowserWaitFunction gWait = nullptr;
QdBrowserBreakWaitFunction gBreakWait = nullptr;

QdBrowserRunloopAction *gRunloopActions = nullptr;
// The number of walks now running, above one when an action's callback re-enters the walk. While
// it is not zero, no node may be freed by a removal.
uint32_t gRunloopDepth = 0;

// The browser pointer is stored without taking a reference, so a browser must leave the list
// before it is destroyed.
struct LiveObject {
  QdBrowser *browser;
  LiveObject *next;
};
LiveObject *gLiveObjects = nullptr;

// A null factory means not made yet, and a null name marks the end of the table.
struct FactoryRow {
  const char *name;
  QdBrowserFactoryRef factory;
  QdBrowserFactoryCreateFunction create;
};
// The program's one row, room for the rows test programs add, and the ending row.
constexpr int kFactoryRows = 4;
// Rows not listed here are zero-initialised, so their null names stop the lookups. Rows are added
// at indexes 0 to 3 only, which leaves index 4 as the end even when the table is full.
FactoryRow gFactories[kFactoryRows + 1] = {{"CEF", nullptr, QdBrowserWebEngineFactoryCreate}};

// Makes the row's factory at most once. A failed creation leaves the row empty, so the next
// request tries again.
bool MakeFactory(FactoryRow &row) {
  if (row.factory != nullptr) return true;
  QdBrowserFactoryRef factory;
  if (!row.create(&factory)) return false;
  row.factory = factory;
  return true;
}

bool Usable(QdBrowserRef browser) {
  return browser != nullptr && !browser->isClosed();
}

// Shared by the three handler setters. A null callback clears the handler; otherwise the callback
// and context are wrapped in a new handler object. Returns false, with the browser's current
// handler left alone, if the browser is unusable or memory runs out.
template <typename Handler, typename Callback>
bool SetHandler(QdBrowserRef browser, Callback callback, void *context,
                void (QdBrowser::*setter)(Handler *)) {
  if (!Usable(browser)) return false;
  if (callback == nullptr) {
    (browser->*setter)(nullptr);
    return true;
  }
  auto *handler = new (std::nothrow) Handler(callback, context);
  if (handler == nullptr) return false;
  (browser->*setter)(handler);
  // Drops the reference made here, so the setter has to have taken its own.
  handler->release();
  return true;
}

}  // namespace

bool QdBrowserAllocate(size_t size, void **r_block) {
  return gAllocate(size, r_block);
}

bool QdBrowserReallocate(void *block, size_t new_size, void **r_block) {
  return gReallocate(block, new_size, r_block);
}

void QdBrowserDeallocate(void *block) {
  if (block != nullptr) gDeallocate(block);
}

bool QdBrowserWait(void) {
  return gWait == nullptr || gWait();
}

void QdBrowserBreakWait(void) {
  if (gBreakWait != nullptr) gBreakWait();
}

// An action is identified by callback and context together. Marked nodes are skipped, so adding a
// pair again during a walk makes a new node instead of reviving one about to be freed. r_node may
// be null when only the answer matters.
bool QdBrowserRunloopActionFind(QdBrowserRunloopActionCallback callback, void *context,
                                QdBrowserRunloopAction **r_node) {
  for (QdBrowserRunloopAction *node = gRunloopActions; node != nullptr; node = node->next) {
    if (!node->removed && node->callback == callback && node->context == context) {
      if (r_node != nullptr) *r_node = node;
      return true;
    }
  }
  return false;
}

// Adding a pair twice gives one node with a count of 2, called once per walk and needing two
// removals. New nodes go to the head, so an action added by a callback is not reached by the walk
// already under way.
bool QdBrowserRunloopActionAdd(QdBrowserRunloopActionCallback callback, void *context) {
  QdBrowserRunloopAction *node;
  if (QdBrowserRunloopActionFind(callback, context, &node)) {
    node->use_count += 1;
    return true;
  }
  void *block;
  if (!QdBrowserAllocate(sizeof(QdBrowserRunloopAction), &block)) return false;
  node = static_cast<QdBrowserRunloopAction *>(block);
  *node = {callback, context, 1, false, gRunloopActions};
  gRunloopActions = node;
  return true;
}

void QdBrowserRunloopActionRemove(QdBrowserRunloopActionCallback callback, void *context) {
  QdBrowserRunloopAction *node;
  if (!QdBrowserRunloopActionFind(callback, context, &node)) return;
  if (--node->use_count > 0) return;
  // While the walk runs it may stand on this node: it unlinks marked nodes itself.
  if (gRunloopDepth > 0) {
    // The mark hides the node from lookups and stops further calls. An action that removes itself
    // is already being passed by the current walk, so it is freed by a later outermost one.
    node->removed = true;
    return;
  }
  // Walking the links rather than the nodes lets the head be removed like any other node.
  for (QdBrowserRunloopAction **link = &gRunloopActions; *link != nullptr; link = &(*link)->next) {
    if (*link == node) {
      *link = node->next;
      break;
    }
  }
  QdBrowserDeallocate(node);
}

void QdBrowserRunloopCallback(void *) {
  gRunloopDepth += 1;
  QdBrowserRunloopAction **link = &gRunloopActions;
  while (*link != nullptr) {
    QdBrowserRunloopAction *node = *link;
    if (node->removed) {
      // Only the outermost walk frees: an outer walk may be standing on this node.
      if (gRunloopDepth == 1) {
        *link = node->next;
        QdBrowserDeallocate(node);
        // The link now leads to the following node, so it must not be advanced.
        continue;
      }
      link = &node->next;
      continue;
    }
    node->callback(node->context);
    // The callback may have unlinked nodes before this one only by marking them, so the link
    // still leads here.
    link = &node->next;
  }
  gRunloopDepth -= 1;
}

// There is no check for duplicates: a browser added twice is visited twice and needs two removals.
bool QdBrowserLiveObjectAdd(QdBrowser *browser) {
  void *block;
  if (!QdBrowserAllocate(sizeof(LiveObject), &block)) return false;
  auto *node = static_cast<LiveObject *>(block);
  *node = {browser, gLiveObjects};
  gLiveObjects = node;
  return true;
}

void QdBrowserLiveObjectRemove(QdBrowser *browser) {
  for (LiveObject **link = &gLiveObjects; *link != nullptr; link = &(*link)->next) {
    if ((*link)->browser == browser) {
      LiveObject *node = *link;
      *link = node->next;
      QdBrowserDeallocate(node);
      return;
    }
  }
}

// Stops with false at the first visitor that returns false; an empty list gives true. The next
// pointer is read after the visitor returns, so a visitor must not remove the entry it is being
// shown.
bool QdBrowserLiveObjectForEach(bool (*visitor)(QdBrowser *browser, void *context), void *context) {
  for (LiveObject *node = gLiveObjects; node != nullptr; node = node->next)
    if (!visitor(node->browser, context)) return false;
  return true;
}

// Takes the first free row. A name already present, ignoring case, returns true and keeps the old
// row, so adding "cef" leaves the "CEF" row and its create function as they are. A full table
// gives false. The name pointer is stored, not copied, and must outlive the table.
bool QdBrowserFactoryTableAddRow(const char *name, QdBrowserFactoryCreateFunction create) {
  for (int i = 0; i < kFactoryRows; ++i) {
    if (gFactories[i].name == nullptr) {
      gFactories[i] = {name, nullptr, create};
      return true;
    }
    if (QdCStringEqualCaseless(gFactories[i].name, name)) return true;
  }
  return false;
}

extern "C" {

bool QdBrowserLibraryInitialize(void) {
  return true;
}

void QdBrowserLibraryFinalize(void) {
  // Browsers that outlive the library keep their objects but no longer reach a back end whose
  // factory is gone.
  QdBrowserLiveObjectForEach(
      [](QdBrowser *browser, void *) {
        browser->close();
        return true;
      },
      nullptr);
  for (FactoryRow *row = gFactories; row->name != nullptr; ++row) {
    if (row->factory == nullptr) continue;
    QdBrowserFactoryRef factory = row->factory;
    // Cleared before the destroy call so that the row does not point at a dying factory. The name
    // and create function remain, so a later request can make a new one.
    row->factory = nullptr;
    factory->destroy();
  }
}

void QdBrowserLibrarySetWaitFunction(QdBrowserWaitFunction function) {
  gWait = function;
}

void QdBrowserLibrarySetBreakWaitFunction(QdBrowserBreakWaitFunction function) {
  gBreakWait = function;
}

// The context is null because the walk works on file-level state and ignores its argument.
bool QdBrowserLibraryGetRunloopCallback(QdBrowserRunloopActionCallback *r_callback,
                                        void **r_context) {
  *r_callback = QdBrowserRunloopCallback;
  *r_context = nullptr;
  return true;
}

void QdBrowserLibrarySetAllocator(QdBrowserAllocateFunction function) {
  gAllocate = function != nullptr ? function : DefaultAllocate;
}

void QdBrowserLibrarySetDeallocator(QdBrowserDeallocateFunction function) {
  gDeallocate = function != nullptr ? function : DefaultDeallocate;
}

void QdBrowserLibrarySetReallocator(QdBrowserReallocateFunction function) {
  gReallocate = function != nullptr ? function : DefaultReallocate;
}

// The default lookup passes over rows whose factory cannot be made, while a named lookup fails at
// once if its row cannot make one. *r_factory is written only on success.
bool QdBrowserFactoryGet(const char *factory_id, QdBrowserFactoryRef *r_factory) {
  if (QdCStringIsEmpty(factory_id) || QdCStringEqualCaseless(factory_id, "default")) {
    for (FactoryRow *row = gFactories; row->name != nullptr; ++row) {
      if (MakeFactory(*row)) {
        *r_factory = row->factory;
        return true;
      }
    }
    return false;
  }
  for (FactoryRow *row = gFactories; row->name != nullptr; ++row) {
    if (!QdCStringEqualCaseless(row->name, factory_id)) continue;
    if (!MakeFactory(*row)) return false;
    *r_factory = row->factory;
    return true;
  }
  return false;
}

bool QdBrowserFactoryCreateBrowser(QdBrowserFactoryRef factory, void *display, void *parent_view,
                                   QdBrowserRef *r_browser) {
  return factory != nullptr && factory->createBrowser(display, parent_view, r_browser);
}

QdBrowserRef QdBrowserRetain(QdBrowserRef browser) {
  if (browser != nullptr) browser->retain();
  return browser;
}

// Retain and release skip the closed check, so owners can still drop their references after the
// library has closed the browser.
void QdBrowserRelease(QdBrowserRef browser) {
  if (browser != nullptr) browser->release();
}

void *QdBrowserGetNativeLayer(QdBrowserRef browser) {
  return Usable(browser) ? browser->getNativeLayer() : nullptr;
}

bool QdBrowserGetBoolProperty(QdBrowserRef browser, QdBrowserProperty property, bool *r_value) {
  return Usable(browser) && r_value != nullptr && browser->getBoolProperty(property, *r_value);
}

bool QdBrowserSetBoolProperty(QdBrowserRef browser, QdBrowserProperty property, bool value) {
  return Usable(browser) && browser->setBoolProperty(property, value);
}

bool QdBrowserGetStringProperty(QdBrowserRef browser, QdBrowserProperty property,
                                char **r_utf8_string) {
  return Usable(browser) && r_utf8_string != nullptr &&
         browser->getStringProperty(property, *r_utf8_string);
}

bool QdBrowserSetStringProperty(QdBrowserRef browser, QdBrowserProperty property,
                                const char *utf8_string) {
  return Usable(browser) && browser->setStringProperty(property, utf8_string);
}

bool QdBrowserGoBack(QdBrowserRef browser) {
  return Usable(browser) && browser->goBack();
}

bool QdBrowserGoForward(QdBrowserRef browser) {
  return Usable(browser) && browser->goForward();
}

bool QdBrowserGoToURL(QdBrowserRef browser, const char *url) {
  return Usable(browser) && browser->goToURL(url);
}

// A null r_result fails before the script is run, so a caller must pass one even if it has no use
// for the result.
bool QdBrowserEvaluateJavaScript(QdBrowserRef browser, const char *script, char **r_result) {
  return Usable(browser) && r_result != nullptr && browser->evaluateJavaScript(script, *r_result);
}

bool QdBrowserSetRequestHandler(QdBrowserRef browser, QdBrowserRequestCallback callback,
                                void *context) {
  return SetHandler<QdBrowserRequestHandler>(browser, callback, context,
                                             &QdBrowser::setRequestHandler);
}

bool QdBrowserSetJavaScriptHandler(QdBrowserRef browser, QdBrowserJavaScriptCallback callback,
                                   void *context) {
  return SetHandler<QdBrowserJavaScriptHandler>(browser, callback, context,
                                                &QdBrowser::setJavaScriptHandler);
}

bool QdBrowserSetProgressHandler(QdBrowserRef browser, QdBrowserProgressCallback callback,
                                 void *context) {
  return SetHandler<QdBrowserProgressHandler>(browser, callback, context,
                                              &QdBrowser::setProgressHandler);
}

}  // extern "C"

bool QdBrowserGetRect(QdBrowserRef browser, QdBrowserRect &r_rect) {
  return Usable(browser) && browser->getRect(r_rect);
}

bool QdBrowserSetRect(QdBrowserRef browser, const QdBrowserRect &rect) {
  return Usable(browser) && browser->setRect(rect);
}
