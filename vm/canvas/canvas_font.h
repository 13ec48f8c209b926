// Font values: an engine font (name, style flags, size) held by reference, made, remade with one
// part changed, and measured: typographic bounds from the layout box, image bounds from the ink.
#pragma once

#include "vm/canvas/canvas_font_services.h"
#include "vm/canvas/canvas_values.h"

struct QdCanvasFont {
  QdFont *font;
};

extern "C" {

QD_EXPORT void QdCanvasFontMake(QdStringRef name, QdValueRef *r_font);
QD_EXPORT void QdCanvasFontMakeWithStyle(QdStringRef name, bool bold, bool italic,
                                         QdValueRef *r_font);
QD_EXPORT void QdCanvasFontMakeWithSize(QdStringRef name, bool bold, bool italic, uint32_t size,
                                        QdValueRef *r_font);
QD_EXPORT void QdCanvasFontGetName(QdValueRef font, QdStringRef *r_name);
QD_EXPORT void QdCanvasFontSetName(QdStringRef name, QdValueRef *x_font);
QD_EXPORT void QdCanvasFontGetBold(QdValueRef font, bool *r_bold);
QD_EXPORT void QdCanvasFontSetBold(bool bold, QdValueRef *x_font);
QD_EXPORT void QdCanvasFontGetItalic(QdValueRef font, bool *r_italic);
QD_EXPORT void QdCanvasFontSetItalic(bool italic, QdValueRef *x_font);
QD_EXPORT void QdCanvasFontGetSize(QdValueRef font, uint32_t *r_size);
QD_EXPORT void QdCanvasFontSetSize(uint32_t size, QdValueRef *x_font);
QD_EXPORT void QdCanvasFontGetHandle(QdValueRef font, void **r_handle);
QD_EXPORT void QdCanvasFontMeasureTextTypographicBounds(QdStringRef text, QdValueRef font,
                                                        QdValueRef *r_rectangle);
QD_EXPORT void QdCanvasFontMeasureTextImageBounds(QdStringRef text, QdValueRef font,
                                                  QdValueRef *r_rectangle);

}  // extern "C"

constexpr uint32_t kQdCanvasFontDefaultSize = 12;
// The engine keeps font sizes in 16 bits.
constexpr uint32_t kQdCanvasFontMaxSize = 65535;

// A font value holding a new reference to the engine font.
bool QdCanvasFontCreateWithFont(QdFont *font, QdValueRef *r_font);
QdFont *QdCanvasFontGetFont(QdValueRef font);
// The default font ("Helvetica", plain, 12), made on first use and kept; borrowed.
bool QdCanvasFontGetDefault(QdValueRef *r_font);
// The bounds of the text in the font under the transform, as a new rectangle value.
bool QdCanvasFontMeasureTypographicBounds(QdValueRef font, QdStringRef text,
                                          QdGAffineTransform transform, QdValueRef *r_rectangle);
// Raises "unable to measure text" when the engine cannot measure the ink.
bool QdCanvasFontMeasureImageBounds(QdValueRef font, QdStringRef text, QdGAffineTransform transform,
                                    QdValueRef *r_rectangle);
