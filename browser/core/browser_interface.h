// The browser library's flat C interface: the types its callers see (properties, request
// events, callbacks, rectangles), the library's hooks and factories, and the wrappers that
// forward to a browser's operations. Text crosses it as UTF-8 C strings; strings it hands out
// are freed by the caller with QdCStringFree.
#pragma once

#include <stddef.h>
#include <stdint.h>

class QdBrowser;
class QdBrowserFactory;
class QdBrowserList;
class QdBrowserDictionary;

typedef QdBrowser *QdBrowserRef;
typedef QdBrowserFactory *QdBrowserFactoryRef;
typedef QdBrowserList *QdBrowserListRef;
typedef QdBrowserDictionary *QdBrowserDictionaryRef;

struct QdBrowserRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

typedef int32_t QdBrowserProperty;
enum : int32_t {
  kQdBrowserPropertyVerticalScrollbarEnabled = 0,
  kQdBrowserPropertyHorizontalScrollbarEnabled = 1,
  kQdBrowserPropertyAllowNewWindows = 2,
  kQdBrowserPropertyEnableContextMenu = 3,
  kQdBrowserPropertyAllowUserInteraction = 4,
  kQdBrowserPropertyIsSecure = 5,
  kQdBrowserPropertyUrl = 6,
  kQdBrowserPropertyHtmlText = 7,
  kQdBrowserPropertyUserAgent = 8,
  kQdBrowserPropertyJavaScriptHandlers = 9,
};

typedef int32_t QdBrowserRequestType;
enum : int32_t {
  kQdBrowserRequestTypeNavigate = 0,
  kQdBrowserRequestTypeDocumentLoad = 1,
};

typedef int32_t QdBrowserRequestState;
enum : int32_t {
  kQdBrowserRequestStateBegin = 0,
  kQdBrowserRequestStateComplete = 1,
  kQdBrowserRequestStateFailed = 2,
  kQdBrowserRequestStateUnhandled = 3,
};

extern "C" {

// False from the wait function stops the waiting.
typedef bool (*QdBrowserWaitFunction)(void);
// Wakes a thread blocked in the wait function; callable from any thread.
typedef void (*QdBrowserBreakWaitFunction)(void);
// frame is true for a sub-frame; error is null except in the failed state.
typedef void (*QdBrowserRequestCallback)(void *context, QdBrowserRef browser,
                                         QdBrowserRequestType type, QdBrowserRequestState state,
                                         bool frame, const char *url, const char *error);
// params is borrowed for the duration of the call.
typedef void (*QdBrowserJavaScriptCallback)(void *context, QdBrowserRef browser,
                                            const char *handler, QdBrowserListRef params);
typedef void (*QdBrowserProgressCallback)(void *context, QdBrowserRef browser, const char *url,
                                          uint32_t progress);
typedef void (*QdBrowserRunloopActionCallback)(void *context);

typedef bool (*QdBrowserAllocateFunction)(size_t size, void **r_block);
typedef bool (*QdBrowserReallocateFunction)(void *block, size_t new_size, void **r_block);
typedef void (*QdBrowserDeallocateFunction)(void *block);

bool QdBrowserLibraryInitialize(void);
// Closes the browsers still alive (their later calls fail), then deletes every factory.
void QdBrowserLibraryFinalize(void);
void QdBrowserLibrarySetWaitFunction(QdBrowserWaitFunction function);
void QdBrowserLibrarySetBreakWaitFunction(QdBrowserBreakWaitFunction function);
bool QdBrowserLibraryGetRunloopCallback(QdBrowserRunloopActionCallback *r_callback,
                                        void **r_context);
// Null reinstalls the C library's default.
void QdBrowserLibrarySetAllocator(QdBrowserAllocateFunction function);
void QdBrowserLibrarySetDeallocator(QdBrowserDeallocateFunction function);
void QdBrowserLibrarySetReallocator(QdBrowserReallocateFunction function);

// The factory is borrowed. Null, "" and "default" take the first row that has or makes one.
bool QdBrowserFactoryGet(const char *factory_id, QdBrowserFactoryRef *r_factory);
bool QdBrowserFactoryCreateBrowser(QdBrowserFactoryRef factory, void *display, void *parent_view,
                                   QdBrowserRef *r_browser);

QdBrowserRef QdBrowserRetain(QdBrowserRef browser);
void QdBrowserRelease(QdBrowserRef browser);
void *QdBrowserGetNativeLayer(QdBrowserRef browser);
bool QdBrowserGetBoolProperty(QdBrowserRef browser, QdBrowserProperty property, bool *r_value);
bool QdBrowserSetBoolProperty(QdBrowserRef browser, QdBrowserProperty property, bool value);
bool QdBrowserGetStringProperty(QdBrowserRef browser, QdBrowserProperty property,
                                char **r_utf8_string);
bool QdBrowserSetStringProperty(QdBrowserRef browser, QdBrowserProperty property,
                                const char *utf8_string);
bool QdBrowserGoBack(QdBrowserRef browser);
bool QdBrowserGoForward(QdBrowserRef browser);
bool QdBrowserGoToURL(QdBrowserRef browser, const char *url);
bool QdBrowserEvaluateJavaScript(QdBrowserRef browser, const char *script, char **r_result);
bool QdBrowserSetRequestHandler(QdBrowserRef browser, QdBrowserRequestCallback callback,
                                void *context);
bool QdBrowserSetJavaScriptHandler(QdBrowserRef browser, QdBrowserJavaScriptCallback callback,
                                   void *context);
bool QdBrowserSetProgressHandler(QdBrowserRef browser, QdBrowserProgressCallback callback,
                                 void *context);

}  // extern "C"

// The two with C++ linkage: they take the rectangle by reference.
bool QdBrowserGetRect(QdBrowserRef browser, QdBrowserRect &r_rect);
bool QdBrowserSetRect(QdBrowserRef browser, const QdBrowserRect &rect);
