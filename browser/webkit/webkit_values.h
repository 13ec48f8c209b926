// JavaScript values of the web engine (JSCValue) turned into the browser library's lists and
// dictionaries. Pages make these values, so the walk is bounded in depth and in the number of
// elements, which also ends it on cyclic values; nulls, undefined, functions and other objects
// that are no plain array or dictionary make the whole conversion fail.
#pragma once

#include <jsc/jsc.h>
#include <stdint.h>

#include "browser/core/core.h"

constexpr uint32_t kQdWebKitMaximumValueDepth = 64;
constexpr uint32_t kQdWebKitMaximumValueElements = 1u << 22;

// The array becomes a new list (count 1), its elements converted in order.
bool QdWebKitListFromJSCValue(JSCValue *array, QdBrowserListRef *r_list);
// Parses the JSON text in the context and converts the array it holds.
bool QdWebKitListFromJSON(JSCContext *context, const char *json, QdBrowserListRef *r_list);
