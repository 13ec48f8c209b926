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
