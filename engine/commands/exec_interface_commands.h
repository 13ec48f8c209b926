// Interface commands of the old environment and of painting: doMenu runs the script of a menu
// item named as the old menus named it; the colormap lock is a flag kept only so scripts that
// set it still run; reset paint puts the paint settings back; the widget forwards hand
// navigation and script requests to a widget's own handlers.
#pragma once

#include "engine/script/script.h"

// Runs the item's script in the object of the running handler; an item of no row puts
// 'doMenu "item" not implemented' into the result, with no error.
void QdExecInterfaceDomenu(QdExecContext &ctx, QdStringRef item);

extern bool gLockColormap;
void QdExecInterfaceLockColormap(QdExecContext &ctx);
void QdExecInterfaceUnlockColormap(QdExecContext &ctx);

// The image commands. Without an image they work on the active image, the one being painted
// on (nothing when there is none): flip its selection or whole picture (error 211 when it shows
// a file), rotate it by the angle taken modulo 360 into 0 to 359 (0 does nothing). With an
// image: flipping one that shows a file toggles how it is shown, any other is selected whole,
// flipped and let go again; rotating or cropping an image with a filename is refused (514,
// 136). Crop without an image does nothing.
void QdExecInterfaceFlipSelection(QdExecContext &ctx, bool horizontal);
void QdExecInterfaceFlipImage(QdExecContext &ctx, QdObject *image, bool horizontal);
void QdExecInterfaceRotateSelection(QdExecContext &ctx, int32_t angle);
void QdExecInterfaceRotateImage(QdExecContext &ctx, QdObject *image, int32_t angle);
void QdExecInterfaceCrop(QdExecContext &ctx, QdObject *image, const QdRectangle &rectangle);

// The paint tools' shapes, sizes, switches, patterns and colours back to their first values:
// brush 8, spray 34, eraser 2, line size 1, polygon sides 4, grid size 8, no patterns, a black
// pen and a white brush (exec_interface_settings.cpp, beside the settings).
void QdExecInterfaceResetPaint(QdExecContext &ctx);

// The four forwards call the widget's handler ("OnDo" with the script, "OnLaunchUrl" with the
// URL, "OnGoBack" and "OnGoForward" with no arguments) on its module instance; an unbound
// widget, or arguments that cannot be made, send nothing.
void QdExecEngineDoInWidget(QdExecContext &ctx, QdStringRef script, QdObject *widget);
void QdExecInterfaceLaunchUrlInWidget(QdExecContext &ctx, QdStringRef url, QdObject *widget);
void QdExecInterfaceGoBackInWidget(QdExecContext &ctx, QdObject *widget);
void QdExecInterfaceGoForwardInWidget(QdExecContext &ctx, QdObject *widget);
// How the forwards reach a widget's handlers: through the widget host's dispatch to the
// widget's root, unless a test puts a recorder in its place.
using QdExecWidgetDispatch = bool (*)(QdObject *widget, QdNameRef handler,
                                      QdProperListRef arguments);
extern QdExecWidgetDispatch gExecWidgetDispatch;
// Lets "do ... in widget" of the script core reach the forward.
void QdExecInterfaceCommandsInstall();
