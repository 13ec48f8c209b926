// The global properties of the user interface: plain settings kept in engine globals (some
// clamped to their bounds when set), settings kept only so old scripts still run, and the
// settings whose reading or writing does more (cursors, paint tools, colours, the backdrop,
// the default stack and menu bars, the screen lock).
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "engine/script/script.h"

// Settings of the interface kept beside those of command_settings.h.
extern uint32_t gStartAngle, gLineSize, gImageCacheLimit;
extern bool gFilled, gRoundEnds;
// The menu bar the display shows while it lives (the one used when no stack names its own is
// gDefaultMenuBar of the stacks library).
extern QdObjectHandle gMenuBar;

// The cursor last set (empty before any), and the one of the pointer outside busy periods.
bool QdExecInterfaceGetCursorId(uint32_t *r_id);
uint32_t QdExecInterfaceGetDefaultCursorId();
// The current pen colour of the paint settings.
QdColor QdExecInterfaceGetPenColor();

// A new reference to the object's name of that kind (name, long name ...), the empty string
// without an object; false with the context's status Error when the name cannot be read.
bool QdExecInterfaceCopyObjectName(QdExecContext *ctx, QdObject *object, uint32_t property,
                                   QdStringRef *r_name);

// Installs the rows of the settings (exec_interface_settings.cpp) and of the rules
// (exec_interface_rules.cpp).
void QdExecInterfaceSettingsInstall();
void QdExecInterfaceRulesInstall();
// Back to the start values, with the commands' other settings (tests and a new engine).
void QdExecInterfaceSettingsReset();
