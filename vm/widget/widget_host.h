// The operations the engine's widget host offers the widget library: a table of functions that
// the host (engine/controls) fills at start-up and the library calls on behalf of widget code.
// Widgets are foundation values of the host's widget type; the library never looks inside them.
// Every operation that can fail returns false with a pending error.
#pragma once

#include "foundation/api/system.h"
#include "foundation/api/value.h"

// The engine's font node (the canvas library's fonts wrap it); opaque here.
class QdFont;

QD_EXTERN_C_BEGIN

// A widget's frame: left, top, width and height in its owner's coordinates (the root's is the
// hosting control's rectangle in card coordinates).
typedef struct QdWidgetFrame {
  float left;
  float top;
  float width;
  float height;
} QdWidgetFrame;

// What a colour slot of the hosting control resolves to, climbing its owners to the defaults.
typedef enum QdWidgetHostPaintKind {
  kQdWidgetHostPaintNone = 0,
  kQdWidgetHostPaintColor = 1,
  kQdWidgetHostPaintPattern = 2,
} QdWidgetHostPaintKind;

typedef struct QdWidgetHostPaint {
  QdWidgetHostPaintKind kind;
  // A colour: 16-bit components.
  uint16_t red, green, blue;
  // A pattern: its picture as a canvas image (a new reference the caller releases), the
  // pattern's transform (a, b, c, d, tx, ty) and its origin in card coordinates.
  QdValueRef image;
  float transform[6];
  float origin_x, origin_y;
} QdWidgetHostPaint;

typedef struct QdWidgetHostServices {
  // The widget value type ("com.zortavel.widget.Widget"), borrowed.
  QdTypeInfoRef widget_type;

  // The widget whose handler is running, or null outside widget code (borrowed).
  QdValueRef (*current_widget)(void);

  // A new unplaced child widget of the module named kind; its "OnCreate" has run.
  bool (*create_child)(QdNameRef kind, QdValueRef *r_widget);
  bool (*is_root)(QdValueRef widget);
  // The owner (borrowed), or null for a root or an unplaced child.
  QdValueRef (*get_owner)(QdValueRef widget);
  // A new proper list of the children, bottom first.
  bool (*copy_children)(QdValueRef widget, QdProperListRef *r_children);
  // Places child inside owner, above (or below) relative, or on top (at the bottom) without one;
  // placing a child already there reorders it.
  bool (*place)(QdValueRef owner, QdValueRef child, QdValueRef relative, bool below);
  bool (*unplace)(QdValueRef owner, QdValueRef child);

  void (*get_frame)(QdValueRef widget, QdWidgetFrame *r_frame);
  // Children only; setting an equal frame sends nothing.
  bool (*set_frame)(QdValueRef widget, const QdWidgetFrame *frame);
  bool (*get_disabled)(QdValueRef widget);
  bool (*set_disabled)(QdValueRef widget, bool disabled);
  // Points between the widget's coordinates and the card's.
  void (*map_point_to_host)(QdValueRef widget, float *x, float *y);
  void (*map_point_from_host)(QdValueRef widget, float *x, float *y);

  bool (*redraw)(QdValueRef widget);
  bool (*schedule_timer)(QdValueRef widget, double seconds);
  bool (*cancel_timer)(QdValueRef widget);
  // Tells the hosting control that every property may have changed.
  bool (*trigger_all)(QdValueRef widget);

  // Annotations: values kept on a widget under case-sensitive keys; a missing key gives kQdNull.
  bool (*get_annotation)(QdValueRef widget, QdNameRef key, QdValueRef *r_value);
  bool (*set_annotation)(QdValueRef widget, QdNameRef key, QdValueRef value);

  // Properties of another widget's module (through its getter and setter).
  bool (*get_property)(QdValueRef widget, QdNameRef property, QdValueRef *r_value);
  bool (*set_property)(QdValueRef widget, QdNameRef property, QdValueRef value);

  // Calls "On" + event on the widget's owner (the hosting control's script object for a root)
  // with the arguments, the event target set to the posting widget while it runs.
  bool (*post_to_owner)(QdValueRef widget, QdStringRef event, QdProperListRef arguments);
  // Calls the named handler of the widget with the list's elements as arguments.
  bool (*dispatch_with_list)(QdValueRef widget, QdNameRef handler, QdProperListRef arguments);

  // The event state, in card coordinates (the library maps them into the current widget's).
  void (*get_mouse_position)(float *r_x, float *r_y);
  void (*get_click_position)(float *r_x, float *r_y);
  uint32_t (*get_click_button)(void);
  uint32_t (*get_click_count)(void);
  uint32_t (*get_touch_count)(void);
  // False when no touch event is being delivered.
  bool (*get_current_touch)(int32_t *r_number);
  bool (*get_touch_position)(int32_t number, float *r_x, float *r_y);
  // A new proper list of the active touch numbers, ascending.
  bool (*copy_touch_numbers)(QdProperListRef *r_numbers);
  // The target of the event being delivered (borrowed, or null); setting returns the previous
  // one, which the caller hands back to restore it.
  QdValueRef (*get_target)(void);
  QdValueRef (*set_target)(QdValueRef target);

  // A native view (a platform handle, null to remove) shown in place of the widget's drawing.
  bool (*set_native_layer)(QdValueRef widget, void *view);
  // Opens a popup window at (x, y) in card coordinates (mapped from the current widget's and
  // clamped to 16 bits by the library; the preferred size read by
  // QdWidgetPopupReadPreferredSize) showing a new widget of
  // the kind with the properties array set on it; waits until it closes and gives the value it
  // was closed with (kQdNull when dismissed).
  bool (*popup)(QdNameRef kind, float x, float y, QdValueRef properties, QdValueRef *r_result);

  // The hosting control: its name, its script object (roots only), the effective colour or
  // pattern of a colour slot (0 foreground ... 7 focus), its stack's pixel scale and font.
  bool (*copy_host_name)(QdValueRef widget, QdStringRef *r_name);
  bool (*create_host_script_object)(QdValueRef widget, QdValueRef *r_object);
  bool (*get_host_paint)(QdValueRef widget, uint32_t slot, QdWidgetHostPaint *r_paint);
  float (*get_pixel_scale)(QdValueRef widget);
  // The widget's effective engine font, a new reference released through the canvas's font
  // services; false when it has none.
  bool (*get_font)(QdValueRef widget, QdFont **r_font);
  // True when the current tool is not the browse tool.
  bool (*is_edit_mode)(void);
  // The engine's live mouse location and its last click, in card coordinates.
  void (*get_live_mouse_position)(float *r_x, float *r_y);
  void (*get_live_click_position)(float *r_x, float *r_y);

  // The hosting control's native view (null without one), its native layer's
  // can-render-to-context flag (false, and no change, without a layer), and its stack window's
  // native-layer container and the display.
  void *(*get_native_layer)(QdValueRef widget);
  bool (*get_native_layer_can_render)(QdValueRef widget);
  bool (*set_native_layer_can_render)(QdValueRef widget, bool can_render);
  void *(*get_stack_native_view)(QdValueRef widget);
  void *(*get_stack_native_display)(QdValueRef widget);
  // True only for views the engine made and registered as native layers: the library refuses
  // any other pointer before set_native_layer sees it.
  bool (*is_native_layer_view)(void *view);

  // Pops up a menu (one item per line) at (x, y) in card coordinates, or at the mouse when
  // has_location is false, and waits; r_pick is the chosen item, or null when none was chosen.
  bool (*popup_menu)(QdStringRef menu, bool has_location, int16_t x, int16_t y,
                     QdStringRef *r_pick);
  // Whether the widget is the one shown by the current popup, and closing that popup with a
  // result (nothing happens for any other widget).
  bool (*is_popup)(QdValueRef widget);
  bool (*close_popup)(QdValueRef widget, QdValueRef result);
} QdWidgetHostServices;

// The host's table, copied; null (or a table left partly empty) makes the library answer
// "No current widget." for every operation.
QD_EXPORT void QdWidgetSetHostServices(const QdWidgetHostServices *services);
// The table in force, or null before the host has started.
QD_EXPORT const QdWidgetHostServices *QdWidgetGetHostServices(void);

QD_EXTERN_C_END
