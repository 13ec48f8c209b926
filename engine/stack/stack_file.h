// Reading and writing whole stack files: the header, the prologue, the main stack's record with
// its substacks, and the end marker. Failures come back as the result texts scripts see.
// Saving writes a new file beside the target and moves it over the old one only once the whole
// stack was written, so a failed save leaves the old file as it was.
#pragma once

#include <cstdint>

#include "engine/stack/stack_object.h"

// Reads a binary stack file from the stream. Normal with a stack; Normal without one when the
// stream is not a binary stack file (r_message may then tell why); Error with r_message.
QdIoStatus QdStackFileReadStack(QdStringRef file_name, QdFileHandle *stream, QdObject *parent,
                                QdStack **r_stack, QdStringRef *r_message);
// Opens the file at the path and reads it as a binary or a script-only stack file, and binds
// the behaviours it names that its own stacks hold.
QdIoStatus QdStackFileLoad(QdStringRef path, QdStack **r_stack, QdStringRef *r_message);
// Saves the stack and its substacks at the version; an empty path means the stack's file name.
// On success the stack's file name becomes the path.
QdIoStatus QdStackFileSave(QdStack *stack, QdStringRef path, uint32_t version,
                           QdStringRef *r_message);
