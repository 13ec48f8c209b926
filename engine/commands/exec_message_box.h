// The message box and the server settings of the desktop engine: showing and hiding the
// "Message Box" stack, and the fixed answers of errormode, outputLineEndings,
// outputTextEncoding and the session properties, whose settings need a server behind them.
#pragma once

#include "engine/script/script.h"

// Opens the "Message Box" stack found from the running object's stack as a palette, or closes
// it; without such a stack nothing happens.
void QdExecInterfaceShowMessageBox(QdExecContext &ctx);
void QdExecInterfaceHideMessageBox(QdExecContext &ctx);

// Getters answer the desktop's fixed value (errormode 0, reading empty; outputLineEndings 2,
// "crlf"; outputTextEncoding 0, "windows-1252"; the session texts empty and the lifetime 0);
// setters accept what the property's type let through and keep nothing.
uint32_t QdDesktopGetErrorMode();
uint32_t QdDesktopGetOutputLineEndings();
uint32_t QdDesktopGetOutputTextEncoding();
uint32_t QdDesktopGetSessionLifetime();
// A retained reference to the shared empty string.
QdStringRef QdDesktopGetSessionText();
