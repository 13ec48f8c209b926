// Interface commands of the old environment and of painting: doMenu runs the script of a menu
// item named as the old menus named it; the colormap lock is a flag kept only so scripts that
// set it still run; reset paint puts the paint settings back.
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
