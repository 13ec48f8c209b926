// Opening a HyperCard stack file as a stack of this engine: the bare data fork, a MacBinary file
// or a BinHex 4.0 text holding it. The parse reads the file into plain records
// (hypercard_records.h); the build, which the controls library installs at start-up, makes the
// stack, its cards, backgrounds, buttons, fields, pictures and sounds. What cannot be converted
// goes to the import log, the "hcimportstat" setting, and the import goes on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/stream/stream.h"

class QdStack;
struct QdHyperCardImporter;

// Imports the HyperCard stack file open in stream, whose path is path (its last component names
// the stack). Normal with the new stack, owned by the caller and not yet among the dispatcher's
// stacks; Error with no stack when the file is no HyperCard stack or cannot be read.
QdIoStatus QdHyperCardImportStack(QdStringRef path, QdFileHandle *stream, QdStack **r_stack);
// The same for a file already in memory; the bytes are only read.
QdIoStatus QdHyperCardImportStackFromBytes(QdStringRef path, const uint8_t *bytes, size_t length,
                                           QdStack **r_stack);

// The import log ("hcimportstat"): a new reference to its text, empty when nothing was logged.
bool QdHyperCardCopyImportLog(QdStringRef *r_text);
// Replaces the log with text (native characters), as setting "hcimportstat" does.
void QdHyperCardSetImportLog(QdStringRef text);

// The build phase: turns a parsed importer into a stack, null when it cannot make one.
using QdHyperCardBuildFunction = QdStack *(*)(QdHyperCardImporter &importer);
void QdHyperCardSetBuildFunction(QdHyperCardBuildFunction build);
