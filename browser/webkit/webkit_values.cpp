// The conversion of the web engine's JavaScript values into browser lists and dictionaries,
// depth first, with one budget of elements for the whole value.
#include "browser/webkit/webkit_values.h"

#include <math.h>

namespace {

// Convert settles one value and hands arrays to ConvertList and plain objects to
// ConvertDictionary, which call it back for their members one level deeper. One Walk, made anew
// for each top-level array, goes by reference through the whole recursion and counts the elements
// spent so far. A failure at any level releases the containers built above it and ends the
// conversion with false, leaving the caller's result untouched.
struct Walk {
  uint32_t elements = 0;
};

bool Convert(Walk &walk, JSCValue *value, uint32_t depth, QdBrowserValue &r_value);

// Reads the array's length as JavaScript gives it; anything that is no small whole number
// fails.
bool LengthOf(JSCValue *array, uint32_t *r_length) {
  JSCValue *length = jsc_value_object_get_property(array, "length");
  if (length == nullptr) return false;
  bool ok = false;
  if (jsc_value_is_number(length)) {
    double count = jsc_value_to_double(length);
    // NaN fails the first comparison, and the upper bound keeps the cast to 32 bits from
    // overflowing: 3 passes, 2.5 and -1 fail.
    if (count >= 0 && count <= double(kQdWebKitMaximumValueElements) && floor(count) == count) {
      *r_length = uint32_t(count);
      ok = true;
    }
  }
  g_object_unref(length);
  return ok;
}

bool Spend(Walk &walk, uint32_t count) {
  // Elements never passes the limit, so the difference cannot wrap, as a sum with a large count
  // could. With 4194300 of 4194304 spent, a count of 4 fits and 5 fails, leaving the total as it
  // was.
  if (count > kQdWebKitMaximumValueElements - walk.elements) return false;
  walk.elements += count;
  return true;
}

bool ConvertList(Walk &walk, JSCValue *array, uint32_t depth, QdBrowserListRef *r_list) {
  uint32_t length;
  // The length is charged before the list is created, so an array over the budget costs no
  // allocation. The outermost array has depth 0, so 64 nested containers convert and a 65th fails,
  // even an empty one.
  if (depth >= kQdWebKitMaximumValueDepth || !LengthOf(array, &length) || !Spend(walk, length))
    return false;
  QdBrowserListRef list;
  if (!QdBrowserListCreate(&list, length)) return false;
  for (uint32_t i = 0; i < length; ++i) {
    JSCValue *element = jsc_value_object_get_property_at_index(array, i);
    QdBrowserValue converted{};
    bool ok = element != nullptr && Convert(walk, element, depth + 1, converted) &&
              QdBrowserListSetValue(list, i, converted);
    // The clean-up comes before the check of ok, so a failed element is let go as well.
    QdBrowserValueClear(converted);
    if (element != nullptr) g_object_unref(element);
    if (!ok) {
      QdBrowserListRelease(list);
      return false;
    }
  }
  *r_list = list;
  return true;
}

bool ConvertDictionary(Walk &walk, JSCValue *object, uint32_t depth,
                       QdBrowserDictionaryRef *r_dict) {
  if (depth >= kQdWebKitMaximumValueDepth) return false;
  gchar **names = jsc_value_object_enumerate_properties(object);
  // No names count as zero properties, which gives an empty dictionary, not a failure.
  uint32_t count = names != nullptr ? g_strv_length(names) : 0;
  QdBrowserDictionaryRef dict;
  if (!Spend(walk, count) || !QdBrowserDictionaryCreate(&dict, count)) {
    g_strfreev(names);
    return false;
  }
  bool ok = true;
  for (uint32_t i = 0; ok && i < count; ++i) {
    JSCValue *element = jsc_value_object_get_property(object, names[i]);
    QdBrowserValue converted{};
    ok = element != nullptr && Convert(walk, element, depth + 1, converted) &&
         QdBrowserDictionarySetValue(dict, names[i], converted);
    QdBrowserValueClear(converted);
    if (element != nullptr) g_object_unref(element);
  }
  g_strfreev(names);
  if (!ok) {
    QdBrowserDictionaryRelease(dict);
    return false;
  }
  *r_dict = dict;
  return true;
}

// Numbers that are whole and fit 32 bits are integers, other numbers doubles.
bool Convert(Walk &walk, JSCValue *value, uint32_t depth, QdBrowserValue &r_value) {
  if (jsc_value_is_boolean(value)) {
    r_value.type = kQdBrowserValueTypeBoolean;
    r_value.boolean = jsc_value_to_boolean(value);
    return true;
  }
  if (jsc_value_is_number(value)) {
    double number = jsc_value_to_double(value);
    // An integer cannot hold negative zero, so -0 stays a double, as do 0.5, 2147483648, NaN and
    // the infinities; 7.0 becomes the integer 7.
    if (floor(number) == number && number >= INT32_MIN && number <= INT32_MAX &&
        !(number == 0 && signbit(number))) {
      r_value.type = kQdBrowserValueTypeInteger;
      r_value.integer = int32_t(number);
    } else {
      r_value.type = kQdBrowserValueTypeDouble;
      r_value.real = number;
    }
    return true;
  }
  if (jsc_value_is_string(value)) {
    char *text = jsc_value_to_string(value);
    QdBrowserValue borrowed{kQdBrowserValueTypeUTF8String, {}};
    borrowed.string = text;
    bool ok = text != nullptr && QdBrowserValueSet(r_value, borrowed);
    g_free(text);
    return ok;
  }
  // Arrays are objects in JavaScript too, so this test must precede the object test, or they would
  // become dictionaries.
  if (jsc_value_is_array(value)) {
    QdBrowserListRef list;
    if (!ConvertList(walk, value, depth, &list)) return false;
    r_value.type = kQdBrowserValueTypeList;
    r_value.list = list;
    return true;
  }
  // Plain objects only: functions, typed arrays and the like have no dictionary form.
  if (jsc_value_is_object(value) && !jsc_value_is_function(value) &&
      !jsc_value_is_typed_array(value) && !jsc_value_is_array_buffer(value)) {
    QdBrowserDictionaryRef dict;
    if (!ConvertDictionary(walk, value, depth, &dict)) return false;
    r_value.type = kQdBrowserValueTypeDictionary;
    r_value.dictionary = dict;
    return true;
  }
  return false;
}

}  // namespace

bool QdWebKitListFromJSCValue(JSCValue *array, QdBrowserListRef *r_list) {
  Walk walk;
  return array != nullptr && jsc_value_is_array(array) && ConvertList(walk, array, 0, r_list);
}

bool QdWebKitListFromJSON(JSCContext *context, const char *json, QdBrowserListRef *r_list) {
  if (context == nullptr || json == nullptr) return false;
  JSCValue *value = jsc_value_new_from_json(context, json);
  // A parse error leaves an exception in the context; it is not kept.
  jsc_context_clear_exception(context);
  if (value == nullptr) return false;
  // Valid JSON with another top level fails here: [1] converts, a bare 1 does not.
  bool ok = QdWebKitListFromJSCValue(value, r_list);
  g_object_unref(value);
  return ok;
}
