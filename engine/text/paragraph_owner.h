// What a paragraph asks of the field that holds it: the field-wide settings its attributes
// override, the font it measures in, its direction and the width it lays text out in. The
// field control fills it; a paragraph without a field reads these defaults.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/object/object.h"

class QdDrawContext;
class QdParagraph;

// Text directions of a field.
enum QdTextDirection : uint8_t {
  kQdTextDirectionLeftToRight,
  kQdTextDirectionRightToLeft,
  kQdTextDirectionAutomatic,
};

class QdParagraphOwner {
 public:
  virtual ~QdParagraphOwner() = default;

  // The field's own text alignment, 0 left, 1 center, 2 right, 3 justify.
  virtual uint8_t getTextAlign() const { return 0; }
  virtual int16_t getFirstIndent() const { return 0; }
  // The field's tab stops; none means one stop every eight space widths.
  virtual std::vector<uint16_t> getTabStops() const { return {}; }
  virtual std::vector<uint32_t> getTabAlignments() const { return {}; }
  virtual bool getHGrid() const { return false; }
  virtual bool getVGrid() const { return false; }
  virtual bool getDontWrap() const { return false; }
  virtual bool hasFixedLineHeight() const { return false; }
  virtual QdTextDirection getTextDirection() const { return kQdTextDirectionAutomatic; }
  // Whether left and right arrows move in visual (screen) order rather than text order.
  virtual bool hasVisualCursorMovement() const { return false; }
  // The field's font, borrowed; null measures as width 0.
  virtual QdFont *getFieldFont() const { return nullptr; }
  // The name, size and style a block takes for what it does not set itself.
  virtual void getEffectiveFontAttributes(QdNameRef *r_name, uint16_t *r_size,
                                          uint16_t *r_style) const {
    *r_name = nullptr;
    *r_size = 0;
    *r_style = 0x55;
  }
  // The width the field offers for text, and its left margin.
  virtual int32_t getContentWidth() const { return 1; }
  virtual int32_t getLeftMargin() const { return 0; }
  // The transform text is measured under (the stack's device transform).
  virtual QdGAffineTransform getMeasureTransform() const {
    return QdGAffineTransformMakeIdentity();
  }
  // The colours of links, normal, pressed and visited, and whether links are underlined;
  // false when the owner has none of its own.
  virtual bool getLinkColors(QdColor *r_link, QdColor *r_hilite, QdColor *r_visited,
                             bool *r_underline) const {
    return false;
  }
  // Sets the context's foreground to the field's colour of a slot (0 fore, 1 back, 2 hilite,
  // 3 border, 8 text, 10 and 11 selected text); without a field, black and white.
  virtual void setDrawColor(QdDrawContext *context, uint32_t slot) const;
  // A bevelled border of the width around the rectangle (the three-D box of a run), and the
  // field's three-D frame around a hilite when it has one.
  virtual void drawBevel(QdDrawContext *context, const QdRectangle &rect, uint32_t width) const;
  virtual void drawSelectionBevel(QdDrawContext *context, const QdRectangle &rect) const {}
  // The slot selected text without a colour of its own is drawn in, and whether the list label
  // of a selected paragraph stays in the fore colour rather than vanishing into the back.
  virtual uint32_t getSelectedTextSlot() const { return 11; }
  virtual bool keepsSelectedListLabel() const { return false; }
  // The first paragraph of the field's ring the paragraph belongs to; null when it is alone.
  virtual QdParagraph *getFirstParagraph() const { return nullptr; }
  // Inline images: the image a block's source names, opened for the block (null when none
  // is found), closing it again, and its size.
  virtual QdObject *openImage(QdStringRef source) { return nullptr; }
  virtual void closeImage(QdObject *image) {}
  virtual void getImageSize(QdObject *image, int32_t *r_width, int32_t *r_height) const {
    *r_width = *r_height = 0;
  }
  // Draws an opened image centred at the point.
  virtual void drawImage(QdDrawContext *context, QdObject *image, int32_t x, int32_t y) const {}
  // Stack files: the font table index of a (name, size, style) and the entry of an index;
  // false for an index the table does not hold.
  virtual uint16_t findFontIndex(QdNameRef name, uint16_t size, uint16_t style) const { return 0; }
  virtual bool getFontOfIndex(uint16_t index, QdNameRef *r_name, uint16_t *r_size,
                              uint16_t *r_style) const {
    return false;
  }
};

// The font table index of the blocks that take their whole font from their field, kept through
// one save: finding it walks the field's owners and searches the table, the same answer for
// every such block of the field.
struct QdInheritedFontIndex {
  const QdParagraphOwner *owner = nullptr;  // whose index is kept; null before the first
  uint16_t index = 0;
};

// The owner of paragraphs that have no field.
QdParagraphOwner *QdParagraphOwnerGetDefault();
