// Fonts for scripts: the font files this process uses (start and stop using font file, the
// fontFilesInUse property), the sizes and language of a font, and measuring a text in an
// object's effective font through the graphics library's text layout.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/text/text.h"

// The commands: the result is cleared on success, else says "can't load font file" or
// "can't unload font file" (stopping a file not in use included). Starting needs disk
// access (679).
void QdExecTextLoadFontFile(QdExecContext &ctx, QdStringRef path, bool globally);
void QdExecTextUnloadFontFile(QdExecContext &ctx, QdStringRef path);

// The sizes of the font a font description names ("name[,anything]"), one a line: 0 for a
// scalable font.
bool QdExecTextEvalFontsizes(QdExecContext &ctx, QdStringRef font, QdStringRef *r_sizes);
// The language name of the font's character set ("ansi", "japanese" ...).
bool QdExecTextEvalFontlanguage(QdExecContext &ctx, QdStringRef font, QdNameRef *r_name);

// A text's advance width and its font's ascent and descent, in pixels.
struct QdTextMeasure {
  float width;
  float ascent;
  float descent;
};
// Measures the text in the font of that name, size (pixels) and text-style word.
bool QdTextMeasureInFont(QdNameRef name, uint16_t size, uint16_t style, QdStringRef text,
                         QdTextMeasure *r_measure);
// measureText: the width ("width" or no mode), "width,height" ("size") or
// "left,top,right,bottom" ("bounds") of the text in the object's effective font; with the
// unicode flag the text's bytes are UTF-16. Another mode fails the context.
bool QdExecTextEvalMeasureText(QdExecContext &ctx, QdObject *object, QdStringRef text,
                               QdStringRef mode, bool unicode, QdStringRef *r_text);

// Gives fontFilesInUse its getter.
void QdExecTextFontPropertyRowsInstall();
