// A widget host for the widget library's tests: widgets are values of the widget type holding a
// small record (kind, owner, children, frame, disabled flag, annotations), the tree operations
// keep the host's placement rules, and every call that changes something is written to a log
// the tests read. The event state (mouse, clicks, touches, target) is plain fields to set.
#pragma once

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/value_text.h"
#include "vm/widget/widget.h"

struct FakeWidget {
  std::string kind;
  bool root = false;
  QdValueRef owner = nullptr;  // not counted
  // Bottom to top, so index 0 is the lowest child. Each entry holds one reference, taken in Place
  // and given up by unplace or when this widget is destroyed.
  std::vector<QdValueRef> children;
  // Relative to the owner's top left corner. A root's own left and top count too when points are
  // mapped to the host.
  QdWidgetFrame frame{0, 0, 0, 0};
  bool disabled = false;
  std::map<std::string, QdValueRef> annotations;
  std::map<std::string, QdValueRef> properties;
};

// Positions are in host coordinates, so a widget sees them less its own frame origin and those of
// its owners.
struct FakeTouch {
  int32_t number;
  float x, y;
};

// Answers the library's service calls from plain fields and FakeWidget records. The services are
// lambdas without captures, so they reach the host through the static gHost, which allows one live
// host at a time. Constructing the host registers it and destroying it unregisters it, so a test
// needs no further setup than choosing a current widget.
class FakeWidgetHost {
 public:
  FakeWidgetHost() {
    gHost = this;
    QdWidgetHostServices table{};
    table.widget_type = Type();
    table.current_widget = [] { return gHost->current; };
    // The kind "missing" stands for a module that cannot be found and raises an error. A widget
    // made here does not go into made_, so its one reference belongs to the caller.
    table.create_child = [](QdNameRef kind, QdValueRef *r_widget) {
      const std::string text = QdTestText(QdNameGetString(kind));
      if (text == "missing")
        return QdErrorThrowGenericWithMessage(QdSTR("unknown module '%{module}'"), "module",
                                              QdNameGetString(kind), nullptr);
      *r_widget = gHost->Make(text, false);
      return true;
    };
    table.is_root = [](QdValueRef w) { return Of(w)->root; };
    table.get_owner = [](QdValueRef w) { return Of(w)->owner; };
    // Hands out a new list in the stored order, bottom first.
    table.copy_children = [](QdValueRef w, QdProperListRef *r_children) {
      FakeWidget *record = Of(w);
      return QdProperListCreate(record->children.data(),
                                static_cast<uint32_t>(record->children.size()), r_children);
    };
    table.place = [](QdValueRef owner, QdValueRef child, QdValueRef relative, bool below) {
      return gHost->Place(owner, child, relative, below);
    };
    // Clearing the owner is what lets the child be placed somewhere else later, since Place
    // refuses a child that has a different owner. The release matches the retain in Place.
    table.unplace = [](QdValueRef owner, QdValueRef child) {
      auto &list = Of(owner)->children;
      auto at = std::find(list.begin(), list.end(), child);
      if (at == list.end())
        return QdErrorThrowGeneric(QdSTR("Widget is not a child of this widget"));
      list.erase(at);
      Of(child)->owner = nullptr;
      QdValueRelease(child);
      gHost->Log("unplace " + Of(child)->kind);
      return true;
    };
    table.get_frame = [](QdValueRef w, QdWidgetFrame *r_frame) { *r_frame = Of(w)->frame; };
    // The numbers are printed with %g, so whole values appear without decimals: a left of 25 is
    // logged as "25", which the expected strings depend on.
    table.set_frame = [](QdValueRef w, const QdWidgetFrame *frame) {
      Of(w)->frame = *frame;
      char text[128];
      snprintf(text, sizeof text, "frame %s %g %g %g %g", Of(w)->kind.c_str(), frame->left,
               frame->top, frame->width, frame->height);
      gHost->Log(text);
      return true;
    };
    table.get_disabled = [](QdValueRef w) { return Of(w)->disabled; };
    // Writes no log entry, and neither do the annotation and property setters, so tests check
    // these by reading the value back.
    table.set_disabled = [](QdValueRef w, bool disabled) {
      Of(w)->disabled = disabled;
      return true;
    };
    // Adds the origin of the widget and of each owner up to the top. With a child at 10,20 in a
    // root at 100,50, the point 5,5 becomes 115,75.
    table.map_point_to_host = [](QdValueRef w, float *x, float *y) {
      for (QdValueRef walk = w; walk != nullptr; walk = Of(walk)->owner) {
        *x += Of(walk)->frame.left;
        *y += Of(walk)->frame.top;
      }
    };
    // The exact inverse of the walk above: 115,75 comes back as 5,5.
    table.map_point_from_host = [](QdValueRef w, float *x, float *y) {
      for (QdValueRef walk = w; walk != nullptr; walk = Of(walk)->owner) {
        *x -= Of(walk)->frame.left;
        *y -= Of(walk)->frame.top;
      }
    };
    table.redraw = [](QdValueRef w) {
      gHost->Log("redraw " + Of(w)->kind);
      return true;
    };
    // Three decimals keep the log exact to the millisecond.
    table.schedule_timer = [](QdValueRef w, double seconds) {
      char text[64];
      snprintf(text, sizeof text, "timer %s %.3f", Of(w)->kind.c_str(), seconds);
      gHost->Log(text);
      return true;
    };
    table.cancel_timer = [](QdValueRef w) {
      gHost->Log("cancel " + Of(w)->kind);
      return true;
    };
    table.trigger_all = [](QdValueRef w) {
      gHost->Log("trigger " + Of(w)->kind);
      return true;
    };
    // An absent key gives kQdNull and still succeeds. The value is retained in both cases, so the
    // caller has one reference to release. Looking up with find avoids adding an empty entry.
    table.get_annotation = [](QdValueRef w, QdNameRef key, QdValueRef *r_value) {
      auto &map = Of(w)->annotations;
      auto found = map.find(QdTestText(QdNameGetString(key)));
      *r_value = QdValueRetain(found != map.end() ? found->second : kQdNull);
      return true;
    };
    // The map keeps its own reference to the value. Indexing creates an entry holding a null
    // pointer for a new key, and for an existing key the old reference is released before it is
    // overwritten.
    table.set_annotation = [](QdValueRef w, QdNameRef key, QdValueRef value) {
      QdValueRef &slot = Of(w)->annotations[QdTestText(QdNameGetString(key))];
      QdValueRelease(slot);
      slot = QdValueRetain(value);
      return true;
    };
    table.get_property = [](QdValueRef w, QdNameRef name, QdValueRef *r_value) {
      auto &map = Of(w)->properties;
      auto found = map.find(QdTestText(QdNameGetString(name)));
      *r_value = QdValueRetain(found != map.end() ? found->second : kQdNull);
      return true;
    };
    table.set_property = [](QdValueRef w, QdNameRef name, QdValueRef value) {
      QdValueRef &slot = Of(w)->properties[QdTestText(QdNameGetString(name))];
      QdValueRelease(slot);
      slot = QdValueRetain(value);
      return true;
    };
    // Runs no handler. It records the target as it is at the moment of the call, so a test can see
    // what the library set even after the library has put the old target back.
    table.dispatch_with_list = [](QdValueRef w, QdNameRef handler, QdProperListRef arguments) {
      QdValueRef target = gHost->target;
      gHost->Log("dispatch " + Of(w)->kind + " " + QdTestText(QdNameGetString(handler)) + " " +
                 std::to_string(QdProperListGetLength(arguments)) + " target " +
                 (target != nullptr ? Of(target)->kind : "none"));
      return true;
    };
    table.get_mouse_position = [](float *x, float *y) {
      *x = gHost->mouse[0];
      *y = gHost->mouse[1];
    };
    table.get_click_position = [](float *x, float *y) {
      *x = gHost->click[0];
      *y = gHost->click[1];
    };
    table.get_click_button = [] { return gHost->click_button; };
    table.get_click_count = [] { return gHost->click_count; };
    table.get_touch_count = [] { return static_cast<uint32_t>(gHost->touches.size()); };
    // A negative number means that no touch is being handled. The number is not checked against
    // the touches list, so a test can set one that is no longer there.
    table.get_current_touch = [](int32_t *r_number) {
      *r_number = gHost->current_touch;
      return gHost->current_touch >= 0;
    };
    // Returns false and leaves x and y alone when no touch has this number.
    table.get_touch_position = [](int32_t number, float *x, float *y) {
      for (const FakeTouch &touch : gHost->touches)
        if (touch.number == number) {
          *x = touch.x;
          *y = touch.y;
          return true;
        }
      return false;
    };
    table.copy_touch_numbers = [](QdProperListRef *r_numbers) {
      // In the order the touches began, which the library must not rely on.
      std::vector<QdValueRef> numbers;
      for (const FakeTouch &touch : gHost->touches) {
        QdNumberRef number = nullptr;
        QdNumberCreateWithInteger(touch.number, &number);
        numbers.push_back(number);
      }
      const bool made =
          QdProperListCreate(numbers.data(), static_cast<uint32_t>(numbers.size()), r_numbers);
      // The references made by the loop above are released whether or not the list could be
      // created, and the outcome is kept in made until then.
      for (QdValueRef number : numbers) QdValueRelease(number);
      return made;
    };
    table.get_target = [] { return gHost->target; };
    // Returns the previous target, so that the caller can restore it after a dispatch.
    table.set_target = [](QdValueRef target) { return std::exchange(gHost->target, target); };
    table.set_native_layer = [](QdValueRef w, void *view) {
      gHost->Log("layer " + Of(w)->kind + (view != nullptr ? " view" : " none"));
      return true;
    };
    // Properties are cast to an array without a check, and only their count is logged. An unset
    // popup_result gives a null result with success, which is how a popup closed without an answer
    // looks.
    table.popup = [](QdNameRef kind, float x, float y, QdValueRef properties,
                     QdValueRef *r_result) {
      char text[128];
      snprintf(text, sizeof text, "popup %s %g %g %u", QdTestText(QdNameGetString(kind)).c_str(),
               x, y, QdArrayGetCount(static_cast<QdArrayRef>(properties)));
      gHost->Log(text);
      *r_result = gHost->popup_result != nullptr ? QdValueRetain(gHost->popup_result) : nullptr;
      return true;
    };
    table.copy_host_name = [](QdValueRef, QdStringRef *r_name) {
      return QdStringCreateWithCString("host control", r_name);
    };
    table.get_host_paint = [](QdValueRef, uint32_t slot, QdWidgetHostPaint *r_paint) {
      *r_paint = gHost->paint;
      // The host's paint only borrows its image, so the caller's copy gets a reference of its own.
      if (r_paint->image != nullptr) QdValueRetain(r_paint->image);
      gHost->Log("paint slot " + std::to_string(slot));
      return true;
    };
    table.get_native_layer = [](QdValueRef) { return gHost->native_view; };
    table.is_native_layer_view = [](void *view) { return view == gHost->native_view; };
    // An empty menu_pick means that the menu was dismissed: the pick is null and the call still
    // succeeds. The flag is logged as 1 or 0.
    table.popup_menu = [](QdStringRef menu, bool has_location, int16_t x, int16_t y,
                          QdStringRef *r_pick) {
      gHost->Log("menu " + std::to_string(has_location) + " " + std::to_string(x) + " " +
                 std::to_string(y));
      *r_pick = nullptr;
      return gHost->menu_pick.empty() || QdStringCreateWithCString(gHost->menu_pick.c_str(), r_pick);
    };
    table.is_popup = [](QdValueRef w) { return w == gHost->popup_widget; };
    table.close_popup = [](QdValueRef w, QdValueRef result) {
      gHost->Log("close " + Of(w)->kind + " " + QdTestDescription(result));
      return true;
    };
    QdWidgetSetHostServices(&table);
  }
  ~FakeWidgetHost() {
    // The library is detached first, so it cannot call a service once the widgets and gHost are
    // gone.
    QdWidgetSetHostServices(nullptr);
    for (QdValueRef widget : made_) QdValueRelease(widget);
    QdValueRelease(popup_result);
    gHost = nullptr;
  }

  // A widget the host keeps until the end of the test (borrowed).
  QdValueRef Widget(const std::string &kind, bool root = false) {
    QdValueRef widget = Make(kind, root);
    made_.push_back(widget);
    return widget;
  }
  // The payload holds a pointer to the record, not the record itself. The cast is unchecked, so
  // pass only widgets that came from Make.
  static FakeWidget *Of(QdValueRef widget) {
    return *static_cast<FakeWidget **>(
        QdValueGetCustomPayload(static_cast<QdCustomValueRef>(widget)));
  }
  // The kinds of the children from bottom to top, such as "c,a,b", or an empty string for none.
  std::string Kinds(QdValueRef owner) {
    std::string kinds;
    for (QdValueRef child : Of(owner)->children) kinds += (kinds.empty() ? "" : ",") + Of(child)->kind;
    return kinds;
  }
  // The log since the last call, one entry per line.
  std::string TakeLog() { return std::exchange(log_, ""); }

  QdValueRef current = nullptr;
  QdValueRef target = nullptr;
  float mouse[2] = {0, 0};
  float click[2] = {0, 0};
  uint32_t click_button = 0, click_count = 0;
  std::vector<FakeTouch> touches;
  int32_t current_touch = -1;
  QdWidgetHostPaint paint{};
  void *native_view = nullptr;
  // Owned by the host: a test hands over its reference here, and the destructor releases it.
  QdValueRef popup_result = nullptr;
  QdValueRef popup_widget = nullptr;
  std::string menu_pick;

 private:
  static inline FakeWidgetHost *gHost = nullptr;

  // The type is created on the first call and then shared by later hosts, so widgets from
  // different tests have the same type.
  static QdTypeInfoRef Type() {
    static QdTypeInfoRef type = [] {
      static const QdValueCustomCallbacks callbacks = {
          kQdValueCustomFlagIsUnique,
          [](QdValueRef value) {
            // Gives up the references the record holds. The owner is left alone because it was
            // never counted; counting it would tie owner and child in a cycle that keeps both
            // alive.
            FakeWidget *record = Of(value);
            for (QdValueRef child : record->children) QdValueRelease(child);
            for (auto &entry : record->annotations) QdValueRelease(entry.second);
            for (auto &entry : record->properties) QdValueRelease(entry.second);
            delete record;
          },
          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
      QdTypeInfoRef made = nullptr;
      QdNamedCustomTypeInfoCreate(QdNAME("com.zortavel.widget.Widget"), kQdNullTypeInfo,
                                  &callbacks, &made);
      return made;
    }();
    return type;
  }
  // The record is allocated separately because its strings and containers need C++ construction,
  // and the payload has room for just the pointer. The caller receives one reference, or null if
  // the value could not be created.
  QdValueRef Make(const std::string &kind, bool root) {
    QdCustomValueRef value = nullptr;
    if (!QdValueCreateCustom(Type(), sizeof(FakeWidget *), &value)) return nullptr;
    auto *record = new FakeWidget;
    record->kind = kind;
    record->root = root;
    *static_cast<FakeWidget **>(QdValueGetCustomPayload(value)) = record;
    return value;
  }
  // The host's placement rules: the relative's index (plus one above it), or the bottom or top;
  // a child already there is moved, and placing it relative to itself changes nothing.
  bool Place(QdValueRef owner, QdValueRef child, QdValueRef relative, bool below) {
    auto &list = Of(owner)->children;
    // The index to insert at, counted while the child may still be in the list: 0 for the bottom,
    // the size for the top.
    size_t target = below ? 0 : list.size();
    if (relative != nullptr) {
      auto at = std::find(list.begin(), list.end(), relative);
      if (at == list.end())
        return QdErrorThrowGeneric(QdSTR("Relative widget is not a child of this widget"));
      target = static_cast<size_t>(at - list.begin()) + (below ? 0 : 1);
    }
    FakeWidget *record = Of(child);
    if (record->owner != nullptr) {
      if (record->owner != owner)
        return QdErrorThrowGeneric(QdSTR("Widget is already placed inside another widget"));
      if (child == relative) return true;
      // An owner equal to this one is taken to mean that the child is in the list. A test that
      // sets owner by hand must therefore not place that child.
      auto at = std::find(list.begin(), list.end(), child);
      const size_t index = static_cast<size_t>(at - list.begin());
      list.erase(at);
      // Removing an entry below the target shifts the target down by one. Moving c above a in
      // "c,a,b" gives target 2 and index 0, so c goes in at 1 and the list becomes "a,c,b".
      if (index < target) target--;
    } else {
      // Only a newly placed child is retained; a moved one keeps the reference the list already
      // had.
      QdValueRetain(child);
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(target), child);
    record->owner = owner;
    Log("place " + record->kind);
    return true;
  }
  void Log(const std::string &entry) { log_ += entry + "\n"; }

  // Holds one reference to each widget from Widget(), so those pointers stay valid even after a
  // test unplaces the widget.
  std::vector<QdValueRef> made_;
  std::string log_;
};
