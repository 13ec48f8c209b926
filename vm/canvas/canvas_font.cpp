// Font values. The engine hands out one node per key, so two font values are equal exactly
// when they hold the same node; every maker and setter asks the engine for the node of the new
// key and leaves the variable alone when it cannot be had.
#include "vm/canvas/canvas_font.h"

#include "vm/canvas/canvas_rectangle.h"

// Implements font values as thin holders of one counted engine node, with every question about the
// font passed on to the installed services object. Makers and setters converge on CreateWithKey,
// which asks the services for the node of a name, flags and size and wraps it through
// QdCanvasFontCreateWithFont. A setter reads the parts it keeps from the current node and swaps
// the variable's value only when the new one has been made. Measuring takes the node's metrics and
// returns them as a rectangle value.
QdCanvasFontServices gDefaultFontServices;
// Read afresh at each call, by Destroy as well. A node must go back to the services that made it,
// so the pointer should not change while font values are alive.
QdCanvasFontServices *gCanvasFontServices = &gDefaultFontServices;

namespace {

// Style bits of the engine key; a bold italic font has flags 3.
constexpr uint32_t kBold = 0x1, kItalic = 0x2;

// The node is borrowed from the value; a caller that keeps it longer than the value must retain
// it.
QdFont *FontOf(QdValueRef value) {
  return QdCanvasPayloadOf<QdCanvasFont>(value)->font;
}

// Balances the retain in QdCanvasFontCreateWithFont.
void Destroy(QdValueRef value) {
  gCanvasFontServices->release(FontOf(value));
}

// Comparing pointers is enough only because the services share one node per key. Services that
// made a second node for a key would break this and the hash.
bool Equal(QdValueRef left, QdValueRef right) {
  return FontOf(left) == FontOf(right);
}

uint32_t Hash(QdValueRef value) {
  return QdHashPointer(FontOf(value));
}

bool ThrowGeneric(const char *reason) {
  QdAutoRef<QdStringRef> text;
  if (!QdStringCreateWithCString(reason, &text)) return false;
  return QdErrorThrowGeneric(text);
}

// The font value of the key; false with the variable untouched when it cannot be had.
bool CreateWithKey(QdNameRef name, uint32_t flags, uint32_t size, QdValueRef *r_font) {
  // Checked before the services are asked, so 65536 raises an error here and never reaches the
  // engine's 16-bit size.
  if (size > kQdCanvasFontMaxSize) return ThrowGeneric("font size out of range");
  QdFont *font;
  if (!gCanvasFontServices->create(name, flags, size, &font)) return false;
  // The result is kept in a variable because the reference from create has to be released whether
  // or not the value was made. The value holds a reference of its own.
  const bool made = QdCanvasFontCreateWithFont(font, r_font);
  gCanvasFontServices->release(font);
  return made;
}

bool CreateWithString(QdStringRef name, uint32_t flags, uint32_t size, QdValueRef *r_font) {
  QdAutoRef<QdNameRef> interned;
  return QdNameCreate(name, &interned) && CreateWithKey(interned, flags, size, r_font);
}

// The name may be borrowed from the node in *x_font. That node stays alive while the new one is
// requested, as the variable is replaced last.
void Remake(QdNameRef name, uint32_t flags, uint32_t size, QdValueRef *x_font) {
  QdValueRef made;
  if (CreateWithKey(name, flags, size, &made)) QdCanvasReplaceValue(made, x_font);
}

// Changes one bit and keeps the other: clearing bold on flags 3 leaves 2, and setting it again
// gives 3.
void SetFlag(uint32_t flag, bool on, QdValueRef *x_font) {
  QdFont *font = FontOf(*x_font);
  const uint32_t flags = gCanvasFontServices->getFlags(font);
  Remake(gCanvasFontServices->getName(font), on ? flags | flag : flags & ~flag,
         gCanvasFontServices->getSize(font), x_font);
}

void Store(QdValueRef made, QdValueRef *r_value, bool ok) {
  if (ok) *r_value = made;
}

}  // namespace

const QdValueCustomCallbacks kQdCanvasFontCallbacks = {0,    Destroy, QdCanvasCopyValue, Equal,
                                                       Hash, nullptr, nullptr,           nullptr};

bool QdCanvasFontCreateWithFont(QdFont *font, QdValueRef *r_font) {
  QdCustomValueRef value;
  // Creation comes before the retain, so a failure here leaves no reference to undo.
  if (!QdValueCreateCustom(kQdCanvasFontTypeInfo, sizeof(QdCanvasFont), &value)) return false;
  gCanvasFontServices->retain(font);
  // The node has to be in the payload before the value is interned, because Hash and Equal read it
  // from there.
  static_cast<QdCanvasFont *>(QdValueGetCustomPayload(value))->font = font;
  return QdValueInterAndRelease(value, r_font);
}

QdFont *QdCanvasFontGetFont(QdValueRef font) {
  return FontOf(font);
}

// The global keeps the reference and callers get a borrowed one. If the font cannot be made, the
// global stays null and the next call tries again.
bool QdCanvasFontGetDefault(QdValueRef *r_font) {
  if (gQdCanvasDefaultFont == nullptr &&
      !CreateWithKey(QdNAME("Helvetica"), 0, kQdCanvasFontDefaultSize, &gQdCanvasDefaultFont))
    return false;
  *r_font = gQdCanvasDefaultFont;
  return true;
}

// The origin is the start of the baseline with y growing downward, so the top is at minus the
// ascent. An ascent of 9, a descent of 3 and a width of 40 give the rectangle at (0, -9) of size
// 40 by 12. The transform affects only the measured width.
bool QdCanvasFontMeasureTypographicBounds(QdValueRef font, QdStringRef text,
                                          QdGAffineTransform transform, QdValueRef *r_rectangle) {
  QdFont *node = FontOf(font);
  const float ascent = gCanvasFontServices->getAscent(node);
  const float descent = gCanvasFontServices->getDescent(node);
  const float width = gCanvasFontServices->measure(node, text, transform);
  return QdCanvasRectangleCreateWithGRectangle({{0, -ascent}, {width, ascent + descent}},
                                               r_rectangle);
}

bool QdCanvasFontMeasureImageBounds(QdValueRef font, QdStringRef text, QdGAffineTransform transform,
                                    QdValueRef *r_rectangle) {
  QdGRectangle bounds;
  if (!gCanvasFontServices->measureImageBounds(FontOf(font), text, transform, &bounds))
    return ThrowGeneric("unable to measure text");
  return QdCanvasRectangleCreateWithGRectangle(bounds, r_rectangle);
}

extern "C" {

void QdCanvasFontMake(QdStringRef name, QdValueRef *r_font) {
  QdCanvasFontMakeWithSize(name, false, false, kQdCanvasFontDefaultSize, r_font);
}

void QdCanvasFontMakeWithStyle(QdStringRef name, bool bold, bool italic, QdValueRef *r_font) {
  QdCanvasFontMakeWithSize(name, bold, italic, kQdCanvasFontDefaultSize, r_font);
}

void QdCanvasFontMakeWithSize(QdStringRef name, bool bold, bool italic, uint32_t size,
                              QdValueRef *r_font) {
  QdValueRef made;
  Store(made, r_font,
        CreateWithString(name, (bold ? kBold : 0) | (italic ? kItalic : 0), size, &made));
}

void QdCanvasFontGetName(QdValueRef font, QdStringRef *r_name) {
  QdNameRef name = gCanvasFontServices->getName(FontOf(font));
  // The name's string belongs to the name, so it is retained for the caller. With no name to give,
  // *r_name is not written.
  if (name != nullptr) *r_name = static_cast<QdStringRef>(QdValueRetain(QdNameGetString(name)));
}

// Flags and size carry over from the current node. If the name cannot be interned, the font stays
// as it is.
void QdCanvasFontSetName(QdStringRef name, QdValueRef *x_font) {
  QdFont *font = FontOf(*x_font);
  QdAutoRef<QdNameRef> interned;
  if (QdNameCreate(name, &interned))
    Remake(interned, gCanvasFontServices->getFlags(font), gCanvasFontServices->getSize(font),
           x_font);
}

void QdCanvasFontGetBold(QdValueRef font, bool *r_bold) {
  *r_bold = (gCanvasFontServices->getFlags(FontOf(font)) & kBold) != 0;
}

void QdCanvasFontSetBold(bool bold, QdValueRef *x_font) {
  SetFlag(kBold, bold, x_font);
}

void QdCanvasFontGetItalic(QdValueRef font, bool *r_italic) {
  *r_italic = (gCanvasFontServices->getFlags(FontOf(font)) & kItalic) != 0;
}

void QdCanvasFontSetItalic(bool italic, QdValueRef *x_font) {
  SetFlag(kItalic, italic, x_font);
}

void QdCanvasFontGetSize(QdValueRef font, uint32_t *r_size) {
  *r_size = gCanvasFontServices->getSize(FontOf(font));
}

// A size above the limit raises the range error and leaves the variable's font unchanged.
void QdCanvasFontSetSize(uint32_t size, QdValueRef *x_font) {
  QdFont *font = FontOf(*x_font);
  Remake(gCanvasFontServices->getName(font), gCanvasFontServices->getFlags(font), size, x_font);
}

void QdCanvasFontGetHandle(QdValueRef font, void **r_handle) {
  *r_handle = gCanvasFontServices->getHandle(FontOf(font));
}

void QdCanvasFontMeasureTextTypographicBounds(QdStringRef text, QdValueRef font,
                                              QdValueRef *r_rectangle) {
  QdValueRef made;
  Store(made, r_rectangle,
        QdCanvasFontMeasureTypographicBounds(font, text, QdGAffineTransformMakeIdentity(), &made));
}

void QdCanvasFontMeasureTextImageBounds(QdStringRef text, QdValueRef font,
                                        QdValueRef *r_rectangle) {
  QdValueRef made;
  Store(made, r_rectangle,
        QdCanvasFontMeasureImageBounds(font, text, QdGAffineTransformMakeIdentity(), &made));
}

}  // extern "C"
