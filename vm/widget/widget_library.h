// The widget library: the native side of the "com.zortavel.widget" module. Widget code calls
// these to learn about the widget whose handler runs (the current widget), about the event
// being handled, and to build trees of child widgets; nearly all of it forwards to the engine's
// widget host through its table of operations (widget_host.h).
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"

extern "C" {

QD_EXPORT extern QdTypeInfoRef kQdWidgetNoCurrentWidgetErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdWidgetSizeFormatErrorTypeInfo;

// The widget value type: the named type "com.zortavel.widget.Widget", which the host binds when
// it makes its widget type.
QD_EXPORT QdTypeInfoRef QdWidgetTypeInfo(void);

// True when a widget handler runs; else raises "No current widget.".
QD_EXPORT bool QdWidgetRequireCurrentWidget(void);

// Operations on the current widget.
QD_EXPORT void QdWidgetExecRedrawAll(void);
QD_EXPORT void QdWidgetExecScheduleTimerIn(double seconds);
QD_EXPORT void QdWidgetExecCancelTimer(void);
QD_EXPORT void QdWidgetEvalInEditMode(bool *r_edit_mode);
QD_EXPORT void QdWidgetExecTriggerAll(void);
QD_EXPORT void QdWidgetExecTriggerAllInWidget(QdValueRef widget);
QD_EXPORT void QdWidgetGetMyScriptObject(QdValueRef *r_object);
QD_EXPORT void QdWidgetGetMyName(QdStringRef *r_name);
QD_EXPORT void QdWidgetGetMyRectangle(QdValueRef *r_rectangle);
QD_EXPORT void QdWidgetGetMyBounds(QdValueRef *r_rectangle);
QD_EXPORT void QdWidgetGetMyWidth(double *r_width);
QD_EXPORT void QdWidgetGetMyHeight(double *r_height);
QD_EXPORT void QdWidgetGetMyFont(QdValueRef *r_font);
QD_EXPORT void QdWidgetGetMyEnabled(bool *r_enabled);
QD_EXPORT void QdWidgetGetMyDisabled(bool *r_disabled);
QD_EXPORT void QdWidgetGetMyPaint(uint32_t slot, QdValueRef *r_paint);
QD_EXPORT void QdWidgetGetMyPixelScale(float *r_scale);
QD_EXPORT void QdWidgetGetMousePosition(bool current, QdValueRef *r_point);
QD_EXPORT void QdWidgetGetClickPosition(bool current, QdValueRef *r_point);
QD_EXPORT void QdWidgetGetClickButton(bool current, uint32_t *r_button);
QD_EXPORT void QdWidgetGetClickCount(bool current, uint32_t *r_count);
QD_EXPORT void QdWidgetGetTouchId(QdValueRef *r_id);
QD_EXPORT void QdWidgetGetTouchPosition(QdValueRef *r_point);
QD_EXPORT void QdWidgetGetNumberOfTouches(uint32_t *r_count);
QD_EXPORT void QdWidgetGetPositionOfTouch(int32_t id, QdValueRef *r_point);
QD_EXPORT void QdWidgetGetTouchIDs(QdValueRef *r_ids);
QD_EXPORT void QdWidgetGetMouseButtonState(void);
QD_EXPORT void QdWidgetEvalThisWidget(QdValueRef *r_widget);
QD_EXPORT void QdWidgetEvalTheTarget(QdValueRef *r_widget);
QD_EXPORT void QdWidgetEvalMyChildren(QdProperListRef *r_children);
QD_EXPORT void QdWidgetExecPlaceWidget(QdValueRef child);
QD_EXPORT void QdWidgetExecPlaceWidgetAt(QdValueRef child, bool at_bottom);
QD_EXPORT void QdWidgetExecPlaceWidgetRelative(QdValueRef child, bool below, QdValueRef other);
QD_EXPORT void QdWidgetExecUnplaceWidget(QdValueRef child);
QD_EXPORT void QdWidgetGetMyNativeLayer(void **r_layer);
QD_EXPORT void QdWidgetSetMyNativeLayer(void *layer);
QD_EXPORT void QdWidgetGetMyNativeLayerCanRenderToContext(bool *r_can_render);
QD_EXPORT void QdWidgetSetMyNativeLayerCanRenderToContext(bool can_render);
QD_EXPORT void QdWidgetGetMyStackNativeView(void **r_view);
QD_EXPORT void QdWidgetGetMyStackNativeDisplay(void **r_display);

// A new unplaced child widget of the module named kind.
QD_EXPORT void QdWidgetEvalANewWidget(QdStringRef kind, QdValueRef *r_widget);

// Operations on a given widget: refused unless it is unplaced or a child of the current widget.
QD_EXPORT void QdWidgetGetPropertyOfWidget(QdStringRef property, QdValueRef widget,
                                           QdValueRef *r_value);
QD_EXPORT void QdWidgetSetPropertyOfWidget(QdValueRef value, QdStringRef property,
                                           QdValueRef widget);
QD_EXPORT void QdWidgetGetRectangleOfWidget(QdValueRef widget, QdValueRef *r_rectangle);
QD_EXPORT void QdWidgetSetRectangleOfWidget(QdValueRef rectangle, QdValueRef widget);
QD_EXPORT void QdWidgetGetWidthOfWidget(QdValueRef widget, float *r_width);
QD_EXPORT void QdWidgetSetWidthOfWidget(float width, QdValueRef widget);
QD_EXPORT void QdWidgetGetHeightOfWidget(QdValueRef widget, float *r_height);
QD_EXPORT void QdWidgetSetHeightOfWidget(float height, QdValueRef widget);
QD_EXPORT void QdWidgetGetLocationOfWidget(QdValueRef widget, QdValueRef *r_point);
QD_EXPORT void QdWidgetSetLocationOfWidget(QdValueRef point, QdValueRef widget);
QD_EXPORT void QdWidgetGetEnabledOfWidget(QdValueRef widget, bool *r_enabled);
QD_EXPORT void QdWidgetSetEnabledOfWidget(bool enabled, QdValueRef widget);
QD_EXPORT void QdWidgetGetDisabledOfWidget(QdValueRef widget, bool *r_disabled);
QD_EXPORT void QdWidgetSetDisabledOfWidget(bool disabled, QdValueRef widget);
QD_EXPORT void QdWidgetGetAnnotationOfWidget(QdStringRef name, QdValueRef widget,
                                             QdValueRef *r_value);
QD_EXPORT void QdWidgetSetAnnotationOfWidget(QdValueRef value, QdStringRef name,
                                             QdValueRef widget);
QD_EXPORT void QdWidgetGetNativeLayerOfWidget(QdValueRef widget, void **r_layer);
QD_EXPORT void QdWidgetSetNativeLayerOfWidget(void *layer, QdValueRef widget);
QD_EXPORT void QdWidgetGetNativeLayerCanRenderToContext(QdValueRef widget, bool *r_can_render);
QD_EXPORT void QdWidgetSetNativeLayerCanRenderToContext(bool can_render, QdValueRef widget);
QD_EXPORT void QdWidgetGetStackNativeViewOfWidget(QdValueRef widget, void **r_view);
QD_EXPORT void QdWidgetGetStackNativeDisplayOfWidget(QdValueRef widget, void **r_display);

// left <= x < left + width and top <= y < top + height.
QD_EXPORT void QdWidgetEvalIsPointWithinRect(QdValueRef point, QdValueRef rectangle,
                                             bool *r_within);
QD_EXPORT void QdWidgetEvalIsPointNotWithinRect(QdValueRef point, QdValueRef rectangle,
                                                bool *r_not_within);

// True when a widget handler runs and its widget sits inside another widget.
QD_EXPORT bool QdWidgetCurrentIsChild(void);
// Runs "On" + message in the current widget's owner with the arguments (the untargeted posts of
// a child widget).
QD_EXPORT bool QdWidgetPostToOwner(QdStringRef message, QdProperListRef arguments);

// Popups: a menu or another widget shown over the current one, waited for. The result is null
// when nothing was picked or the popup could not be shown.
QD_EXPORT void QdWidgetExecPopupMenuAtLocation(QdStringRef menu, QdValueRef location,
                                               QdValueRef *r_pick);
QD_EXPORT void QdWidgetExecPopupAtLocation(QdStringRef kind, QdValueRef location,
                                           QdValueRef *r_result);
QD_EXPORT void QdWidgetExecPopupAtLocationWithProperties(QdStringRef kind, QdValueRef location,
                                                         QdArrayRef properties,
                                                         QdValueRef *r_result);
QD_EXPORT void QdWidgetEvalIsPopup(bool *r_is_popup);
QD_EXPORT void QdWidgetExecClosePopupWithResult(QdValueRef result);
QD_EXPORT void QdWidgetExecClosePopup(void);

// The size a popup widget opens at from its "preferredSize": empty (or null) gives the fallback;
// otherwise exactly two numbers, each a whole number of pixels in 0..32767, else
// WidgetSizeFormatError.
QD_EXPORT bool QdWidgetPopupReadPreferredSize(QdValueRef preferred, uint32_t fallback_width,
                                              uint32_t fallback_height, uint32_t *r_width,
                                              uint32_t *r_height);

}  // extern "C"

// The library's start-up and shut-down, as the module's initialiser and finaliser: the two error
// types of the "widget" domain.
bool QdWidgetModuleInitialize();
void QdWidgetModuleFinalize();
bool QdWidgetModuleIsRegistered();
// Reads the widget module, with the engine and canvas modules it depends on, and makes it usable
// if nothing has needed it yet; false when it cannot be made usable. The widget host calls it
// before it makes a widget, which it paints on a canvas whatever the widget's module imports.
bool QdWidgetModuleEnsureStarted();

// Installs the services the widget library asks of the engine's widget host; safe to call
// again.
void QdWidgetLibraryInitialize();
