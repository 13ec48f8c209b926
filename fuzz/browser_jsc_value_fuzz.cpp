// The conversion of page-made JavaScript values into browser lists: arbitrary bytes parsed as
// JSON in a standalone JavaScript context, and, when the first byte asks for it, generated
// values nested as deep as the next byte says or made cyclic. The conversion must end, bounded
// in depth, and never crash.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "browser/webkit/webkit.h"

namespace {

JSCContext *Context() {
  static JSCContext *context = jsc_context_new();
  return context;
}

// The deepest list in the converted value, which the bound keeps small.
uint32_t DepthOf(QdBrowserListRef list) {
  uint32_t size = 0, deepest = 0;
  QdBrowserListGetSize(list, &size);
  for (uint32_t i = 0; i < size; ++i) {
    QdBrowserListRef inner;
    if (QdBrowserListGetList(list, i, &inner)) {
      uint32_t depth = DepthOf(inner);
      if (depth > deepest) deepest = depth;
    }
  }
  return deepest + 1;
}

void Check(QdBrowserListRef list) {
  if (DepthOf(list) > kQdWebKitMaximumValueDepth + 1) __builtin_trap();
  QdBrowserListRelease(list);
}

}  // namespace

// The JavaScript engine's heap and compiled code stay until the process ends; they are its own.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libjavascriptcoregtk-4.1.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  JSCContext *context = Context();
  QdBrowserListRef list = nullptr;
  if (size >= 2 && data[0] == 0xFF) {
    // A generated value: depth from the second byte (up to 255 levels), cyclic when odd, with
    // the rest of the input as a string at the bottom.
    std::string text(reinterpret_cast<const char *>(data + 2), size - 2);
    GBytes *bytes = g_bytes_new(text.data(), text.size());
    JSCValue *leaf = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    jsc_context_set_value(context, "leaf", leaf);
    g_object_unref(leaf);
    std::string script = "var v = [leaf]; for (var i = 0; i < " + std::to_string(data[1]) +
                         "; i++) v = (i % 2) ? [v] : {k: v};" +
                         ((data[1] & 1) ? "var c = [v]; c.push(c); c" : "[v]");
    JSCValue *value = jsc_context_evaluate(context, script.c_str(), -1);
    jsc_context_clear_exception(context);
    if (value != nullptr) {
      if (QdWebKitListFromJSCValue(value, &list)) Check(list);
      g_object_unref(value);
    }
    return 0;
  }
  std::string json(reinterpret_cast<const char *>(data), size);
  if (QdWebKitListFromJSON(context, json.c_str(), &list)) Check(list);
  return 0;
}
