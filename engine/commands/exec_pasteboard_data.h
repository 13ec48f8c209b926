// The clipboard and drag data as scripts see them: the clipboard function, lock and unlock
// clipboard, the transfer types behind the keys, and the three families of data properties
// ("clipboarddata"/"dragdata", "fullclipboarddata"/"fulldragdata" and
// "rawclipboarddata"/"rawdragdata") on the system clipboard and the drag board.
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

class QdClipboard;

// Transfer types of the keys; the legacy family reads "rtf" and "html" as the text forms.
enum QdPasteboardTransferType : uint32_t {
  kQdPasteboardTypeNone = 0,
  kQdPasteboardTypeText = 1,
  kQdPasteboardTypeUnicode = 2,
  kQdPasteboardTypeStyles = 3,
  kQdPasteboardTypeStyledText = 4,
  kQdPasteboardTypeRtfText = 5,
  kQdPasteboardTypeHtmlText = 6,
  kQdPasteboardTypeImage = 7,
  kQdPasteboardTypeFiles = 8,
  kQdPasteboardTypePrivate = 9,
  kQdPasteboardTypeObjects = 10,
  kQdPasteboardTypeRtf = 11,
  kQdPasteboardTypeHtml = 12,
  kQdPasteboardTypePng = 13,
  kQdPasteboardTypeGif = 14,
  kQdPasteboardTypeJpeg = 15,
  kQdPasteboardTypeBmp = 16,
  kQdPasteboardTypeMetafile = 17,
  kQdPasteboardTypeEnhMetafile = 18,
};

// The transfer type of a key (caseless), and the key of a type; the empty name for none.
uint32_t QdExecPasteboardTypeFromName(QdNameRef key, bool legacy);
const char *QdExecPasteboardNameOfType(uint32_t type, bool legacy);
// The main kind of a clipboard: objects, files, text, image, private, in that order; 0 none.
uint32_t QdExecPasteboardClipboardKind(QdClipboard *board);

// The clipboard function: "objects", "files", "text", "image", "private" or "empty".
void QdExecPasteboardEvalClipboard(QdExecContext &ctx, QdStringRef *r_kind);
// lock clipboard and unlock clipboard; the locks a script leaves are released when control
// returns to the user.
void QdExecPasteboardExecLockClipboard(QdExecContext &ctx);
void QdExecPasteboardExecUnlockClipboard(QdExecContext &ctx);

// The keys of each family, one a line, and whether a key is among them.
enum QdPasteboardFamily : uint32_t {
  kQdPasteboardFamilyLegacy = 0,
  kQdPasteboardFamilyFull = 1,
  kQdPasteboardFamilyRaw = 2,
};
void QdExecPasteboardEvalKeys(QdExecContext &ctx, QdPasteboardFamily family, bool drag,
                              QdStringRef *r_keys);
void QdExecPasteboardEvalIsAmongKeys(QdExecContext &ctx, QdPasteboardFamily family, bool drag,
                                     QdNameRef key, bool *r_among);

// Installs the workers of the six clipboard and drag data properties and of the drag properties.
void QdExecPasteboardDataInstall();
