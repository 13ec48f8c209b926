// Script-only stack files: text whose first line is the word script and the stack's name in
// quotes, and whose remaining lines are the stack's script. They are read in the encoding their
// byte-order mark names (UTF-8 without one, native text where its bytes are not UTF-8) and written as UTF-8 with a mark, in
// the line endings the file was read with.
#pragma once

#include <cstdint>

#include "engine/stack/stack_object.h"

// Bit of QdStack::menuFlags: the stack came from, and is saved to, a script-only file.
constexpr uint8_t kQdStackMenuFlagScriptOnly = 0x2;

// A new stack from the text, or null when its first line is not a script-only header.
QdStack *QdParseScriptOnlyStack(const uint8_t *bytes, uint64_t length);
// Reads the stream's bytes as a script-only stack; Normal with or without a stack, Error when
// the bytes cannot be read.
QdIoStatus QdStackFileReadScriptOnlyStack(QdStringRef file_name, QdFileHandle *stream,
                                          QdObject *parent, QdStack **r_stack);
QdIoStatus QdStackFileSaveScriptOnlyStack(QdStack *stack, QdStringRef path, QdStringRef *r_message);
