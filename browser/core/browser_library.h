// The browser library's own state, for its back ends: the allocator hooks, the wait hooks, the
// run-loop action registry, the live-browser list and the factory table's rows.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "browser/core/browser_interface.h"

bool QdBrowserAllocate(size_t size, void **r_block);
bool QdBrowserReallocate(void *block, size_t new_size, void **r_block);
void QdBrowserDeallocate(void *block);

// True when no wait function is set.
bool QdBrowserWait(void);
void QdBrowserBreakWait(void);

struct QdBrowserRunloopAction {
  QdBrowserRunloopActionCallback callback;
  void *context;
  uint32_t use_count;
  bool removed;
  QdBrowserRunloopAction *next;
};

bool QdBrowserRunloopActionAdd(QdBrowserRunloopActionCallback callback, void *context);
void QdBrowserRunloopActionRemove(QdBrowserRunloopActionCallback callback, void *context);
bool QdBrowserRunloopActionFind(QdBrowserRunloopActionCallback callback, void *context,
                                QdBrowserRunloopAction **r_node);
extern "C" void QdBrowserRunloopCallback(void *context);

// Browsers alive now, newest first. A visitor that returns false stops the walk, which then
// reports false.
bool QdBrowserLiveObjectAdd(QdBrowser *browser);
void QdBrowserLiveObjectRemove(QdBrowser *browser);
bool QdBrowserLiveObjectForEach(bool (*visitor)(QdBrowser *browser, void *context), void *context);

typedef bool (*QdBrowserFactoryCreateFunction)(QdBrowserFactoryRef *r_factory);

// Adds a row after the program's own, for back ends that only test programs have. False when
// the table is full.
bool QdBrowserFactoryTableAddRow(const char *name, QdBrowserFactoryCreateFunction create);

// The row "CEF": the web-engine back end, a shared object opened from the program's folder (or
// the folder given here, for programs that do not sit beside it). Creation fails while no
// display can be opened, and is tried again at the next lookup.
bool QdBrowserWebEngineFactoryCreate(QdBrowserFactoryRef *r_factory);
void QdBrowserLibrarySetBackEndFolder(const char *folder);
