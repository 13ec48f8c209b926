// The HTML reader: one pass over the bytes with a stack of inline styles and a stack of list
// levels, building paragraphs and runs (see html.h). Unknown elements and attributes are
// skipped, their content read as text.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/script.h"
#include "engine/text/block.h"
#include "engine/text/html.h"
#include "engine/text/html_entities.h"
#include "engine/text/text_export.h"
#include "engine/text/text_strings.h"
#include "engine/text/text_style.h"

namespace {

// The numbers carry meaning. Block elements lie below 17, inline elements and the ones that are
// merely recognised start at 18, and 17 itself stays free. popInline and popTo compare stack
// entries with 17, so a new element has to go on the right side of that gap.
enum Element : uint8_t {
  kElUnknown = 0,
  kElP = 1, kElLi, kElH1, kElH2, kElH3, kElH4, kElH5, kElH6, kElBlockquote, kElDt, kElDd,
  kElBr, kElHr, kElOl, kElUl, kElPre,
  kElA = 18, kElImg, kElFont, kElB, kElI, kElU, kElStrike, kElCondensed, kElExpanded, kElBox,
  kElThreedbox, kElSub, kElSup, kElSpan,
  kElTitle, kElHead, kElMeta, kElHtml, kElBody, kElAddress, kElBig, kElCaption, kElCite,
  kElCode, kElDef, kElEm, kElSmall, kElStrong, kElVar, kElTable, kElTd, kElTh, kElTr, kElTt,
};

// Indexed by Element, so a name's position is its value: "a" is number 18 because an empty string
// holds place 17. Names stay in lower case, since EqualsCaseless folds only the text it is given.
const char *const kElementNames[] = {
    "", "p", "li", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "dt", "dd", "br", "hr",
    "ol", "ul", "pre", "", "a", "img", "font", "b", "i", "u", "strike", "condensed",
    "expanded", "box", "threedbox", "sub", "sup", "span", "title", "head", "meta", "html",
    "body", "address", "big", "caption", "cite", "code", "def", "em", "small", "strong", "var",
    "table", "td", "th", "tr", "tt",
};

// These values index kAttributeNames and both arrays of Attributes, so a new attribute needs its
// name at the same position. kAttrCount stays last.
enum Attr : uint8_t {
  kAtShift, kAtFace, kAtSize, kAtColor, kAtBgcolor, kAtHref, kAtName, kAtMetadata, kAtAlign,
  kAtFirstindent, kAtListindent, kAtLeftindent, kAtRightindent, kAtSpaceabove, kAtSpacebelow,
  kAtTabstops, kAtTabalign, kAtBorderwidth, kAtBordercolor, kAtPadding, kAtHgrid, kAtNohgrid,
  kAtVgrid, kAtNovgrid, kAtWrap, kAtNowrap, kAtHidden, kAtSrc, kAtChar, kAtType, kAtValue,
  kAtStart, kAtCharset, kAtContent, kAttrCount,
};

// The size is fixed by kAttrCount, so a forgotten name would leave a null pointer at the end,
// which the strlen in EqualsCaseless cannot take.
const char *const kAttributeNames[kAttrCount] = {
    "shift", "face", "size", "color", "bgcolor", "href", "name", "metadata", "align",
    "firstindent", "listindent", "leftindent", "rightindent", "spaceabove", "spacebelow",
    "tabstops", "tabalign", "borderwidth", "bordercolor", "padding", "hgrid", "nohgrid",
    "vgrid", "novgrid", "wrap", "nowrap", "hidden", "src", "char", "type", "value", "start",
    "charset", "content",
};

// Folds the ASCII capitals of a only, so b must already be in lower case: "LI" matches "li", but
// nothing with a capital in it would match a b of "LI".
bool EqualsCaseless(std::string_view a, const char *b) {
  const size_t length = strlen(b);
  if (a.size() != length) return false;
  for (size_t i = 0; i < length; i++) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
    if (c != b[i]) return false;
  }
  return true;
}

Element LookupElement(std::string_view name) {
  for (size_t i = 1; i < sizeof kElementNames / sizeof *kElementNames; i++)
    if (kElementNames[i][0] != 0 && EqualsCaseless(name, kElementNames[i])) return Element(i);
  return kElUnknown;
}

// Answers -1 for an unknown name; readTag still parses past that attribute and its value but
// stores nothing.
int LookupAttribute(std::string_view name) {
  for (int i = 0; i < kAttrCount; i++)
    if (EqualsCaseless(name, kAttributeNames[i])) return i;
  return -1;
}

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The style an entry of the stack gives its text; it owns its strings.
struct Style {
  // A bit in mask says that its field is set: 1 foreColor, 2 backColor, 4 link, 8 image, 0x10
  // metadata, 0x20 font, 0x40 textStyle, 0x80 textSize. Bit 1 of mask2 does the same for
  // textShift. flush hands the masks on as they are.
  uint8_t mask = 0, mask2 = 0;
  uint32_t foreColor = 0, backColor = 0;
  std::u16string link, image, metadata, font;
  uint16_t textStyle = 0, textSize = 0;
  int16_t textShift = 0;

  // Compares the fields whether or not their mask bit is set. A difference in an unset field does
  // no more than start a new run earlier.
  bool operator==(const Style &o) const {
    return mask == o.mask && mask2 == o.mask2 && foreColor == o.foreColor &&
           backColor == o.backColor && link == o.link && image == o.image &&
           metadata == o.metadata && font == o.font && textStyle == o.textStyle &&
           textSize == o.textSize && textShift == o.textShift;
  }
  bool hasImage() const { return (mask & 8) != 0; }
  // Adds to a style already set, or starts from plain when there is none. The mask bit is tested
  // before it is set; the other way round, the plain bits would be left out.
  void setStyleBits(uint16_t bits) {
    textStyle = (mask & 0x40) ? uint16_t(textStyle | bits) : uint16_t(kQdTextStylePlain | bits);
    mask |= 0x40;
  }
};

// Holds the whole style in force inside the element, not just its change, so popping the entry
// brings the outer style back with nothing to undo.
struct Entry {
  uint8_t element;
  Style style;
};

// One open list. start is the number waiting for the first paragraph that takes it; newParagraph
// then sets it to 0, which means none.
struct Level {
  uint8_t style;
  int32_t start;
  uint8_t element;
};

struct Attributes {
  // An attribute written without "=" is present but has no value, so get answers null for it.
  // Flags such as "nowrap" are tested through present, texts through get.
  std::optional<std::u16string> values[kAttrCount];
  bool present[kAttrCount] = {};

  const std::u16string *get(int attr) const {
    return values[attr] ? &*values[attr] : nullptr;
  }
};

// Characters outside ASCII become "?", which ends a number and matches no list type or charset
// name.
std::string Narrow(const std::u16string &text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? char(c) : '?';
  return out;
}

// A number at the start of the value ("12px" reads 12); 0 when there is none.
double Number(const std::u16string *value, bool *r_ok = nullptr) {
  if (r_ok != nullptr) *r_ok = false;
  if (value == nullptr) return 0;
  const std::string text = Narrow(*value);
  char *end = nullptr;
  const double number = strtod(text.c_str(), &end);
  // strtod leaves end at the start when it finds no number. r_ok lets a caller tell that case from
  // a written 0, as "sub" and "sup" do for their shift.
  if (end == text.c_str()) return 0;
  if (r_ok != nullptr) *r_ok = true;
  return number;
}

int32_t ClampNumber(double value, int32_t low, int32_t high) {
  // Written as a negated test so that a NaN, which strtod can return for "nan", also ends at low.
  // The fraction is cut off: 12.9 gives 12.
  if (!(value >= low)) return low;
  if (value > high) return high;
  return int32_t(value);
}

QdAutoRef<QdStringRef> MakeString(const std::u16string &units) {
  QdAutoRef<QdStringRef> string;
  QdStringCreateWithChars(units.data(), uint32_t(units.size()), &string);
  return string;
}

bool ParseColor(const std::u16string &value, uint32_t *r_packed) {
  QdAutoRef<QdStringRef> text = MakeString(value);
  QdColor color;
  // r_packed is written only on success, so callers keep the colour they had when the text is no
  // colour.
  if (text.get() == nullptr || !QdColorParse(text, &color, nullptr)) return false;
  *r_packed = QdTextPackColor(color);
  return true;
}

// Text gathers in buffer_ under the style current_ and becomes a run in flush, when the style
// changes or a block ends. Tags change the style stack and the list levels as they are met. A
// paragraph is mostly made late, by the first text that needs it, which is what paragraphPending_
// records. The object reads one text and is then done.
class Reader {
 public:
  Reader(QdParagraphOwner *owner, const uint8_t *bytes, size_t length, bool utf8, bool unicode)
      : owner_(owner), cursor_(bytes), end_(bytes + length), utf8_(utf8), fromUnicode_(unicode) {
    // The base entry with no style. popInline and popTo stop above it, so top always has an entry
    // to return.
    stack_.push_back({0, Style()});
  }

  QdParagraph *read() {
    scan();
    // The scan can end with text still in the buffer, and flush may be what creates the first
    // paragraph, so it comes before the test for an empty list.
    flush();
    if (list_ == nullptr) QdFieldAppendParagraph(owner_, &list_, nullptr);
    // Earlier paragraphs were joined when the next one was appended; the last has no successor to
    // do it. The list is a ring, so the first paragraph's prev is the last.
    list_->prev()->mergeBlocks();
    return list_;
  }

 private:
  const Style &top() const { return stack_.back().style; }
  // Inside a list but outside an item, text is dropped, such as the white space between "ul" and
  // its first "li".
  bool droppingText() const { return depth_ > 0 && !inItem_; }

  // --- Text ---

  void appendUnit(char16_t unit) {
    if (droppingText()) return;
    // The buffer holds text of one style only, so a changed style sends it off first. Image styles
    // flush even when equal, which gives each image character its own run.
    if (!(current_ == top()) || current_.hasImage() || top().hasImage()) flush();
    buffer_ += unit;
    textSinceTag_ = true;
  }

  void appendCodepoint(uint32_t c) {
    if (c >= 0x10000) {
      appendUnit(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      buffer_ += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      appendUnit(char16_t(c));
    }
  }

  void appendBytes(const uint8_t *from, const uint8_t *to) {
    // Leaves before textSinceTag_ is set, so an empty stretch between two tags does not count as
    // text when a line break follows.
    if (from >= to || droppingText()) return;
    if (!(current_ == top()) || current_.hasImage() || top().hasImage()) flush();
    textSinceTag_ = true;
    decodeInto(from, to, &buffer_);
  }

  void decodeInto(const uint8_t *from, const uint8_t *to, std::u16string *r_text) const {
    // Makes room for one unit per byte, the most either encoding needs, and decodes in place
    // behind what the string already holds. Stretches end at ASCII characters, so a multi-byte
    // UTF-8 character is not cut in two.
    const size_t at = r_text->size();
    r_text->resize(at + size_t(to - from));
    if (!utf8_) {
      QdUnicodeMapRunFromNative(reinterpret_cast<const char *>(from), uint32_t(to - from),
                                r_text->data() + at);
      return;
    }
    // Each byte gives at most one unit.
    const uint32_t bytes = QdUnicodeConvertFromUtf8(from, uint32_t(to - from), r_text->data() + at,
                                                    uint32_t((to - from) * 2));
    // The converter answers in bytes, two to a unit. A two-byte "é" reserves two units, gets 2
    // back and keeps one.
    r_text->resize(at + bytes / 2);
  }

  void flush() {
    if (!buffer_.empty()) {
      // The paragraph is made here, before the run is appended, because list_->prev() has to be
      // the one that receives the text.
      if (paragraphPending_) newParagraph(nullptr);
      QdCharacterStyle style;
      const Style &s = current_;
      style.mask = s.mask;
      style.mask2 = s.mask2;
      style.foreColor = s.foreColor;
      style.backColor = s.backColor;
      // The style below holds bare pointers, so these references must live until QdFieldAppendRun
      // has returned.
      QdAutoRef<QdStringRef> link, image, metadata, fontText;
      QdAutoRef<QdNameRef> font;
      if (s.mask & 4) style.linkText = (link = MakeString(s.link)).get();
      if (s.mask & 8) style.imageSource = (image = MakeString(s.image)).get();
      if (s.mask & 0x10) style.metadata = (metadata = MakeString(s.metadata)).get();
      if (s.mask & 0x20) {
        fontText = MakeString(s.font);
        // If no name can be made, the font bit is cleared again, so the run does not claim a font
        // it has no name for.
        if (fontText.get() != nullptr && QdNameCreate(fontText, &font))
          style.fontName = font.get();
        else
          style.mask &= ~0x20;
      }
      style.textStyle = s.textStyle;
      style.textSize = s.textSize;
      style.textShift = s.textShift;
      QdFieldAppendRun(owner_, list_->prev(), &style, buffer_.data(), uint32_t(buffer_.size()),
                       true);
      buffer_.clear();
    }
    // Done even with an empty buffer: the next text starts with the style now on top of the stack.
    current_ = top();
  }

  // --- Paragraphs ---

  struct ParagraphAttributes {
    const Attributes *attributes = nullptr;
  };

  // The paragraph before is complete: its equal neighbouring runs join.
  QdParagraph *appendParagraph() {
    if (list_ != nullptr) list_->prev()->mergeBlocks();
    return QdFieldAppendParagraph(owner_, &list_, nullptr);
  }

  QdParagraph *newParagraph(const Attributes *attributes) {
    QdParagraph *paragraph = appendParagraph();
    if (depth_ > 0) {
      const Level &level = levels_[depth_ - 1];
      // The first paragraph of an item carries the list's marker style; later ones in the same
      // item get the skip style and no index.
      const bool skip = inItem_ && paragraphsInItem_ > 0;
      paragraph->setListStyle(skip ? uint8_t(kQdListStyleSkip) : level.style);
      paragraph->setListDepth(uint32_t(depth_));
      if (!skip) {
        // A "value" on the item goes before the list's own start. Without either, no index is set
        // on the paragraph.
        if (inItem_ && itemValue_ > 0) {
          paragraph->setListIndex(uint32_t(itemValue_));
        } else if (levels_[depth_ - 1].start > 0) {
          paragraph->setListIndex(uint32_t(levels_[depth_ - 1].start));
          // Used once. With start 5, the first item gets index 5 and the second gets none.
          levels_[depth_ - 1].start = 0;
        }
      }
    }
    paragraphsInItem_++;
    if (attributes != nullptr) applyParagraphAttributes(paragraph, *attributes);
    paragraph->dropEmptyAttributes();
    paragraphPending_ = false;
    return paragraph;
  }

  void applyParagraphAttributes(QdParagraph *paragraph, const Attributes &a) {
    QdAutoRef<QdStringRef> text;
    if (const std::u16string *v = a.get(kAtBgcolor)) paragraph->setBackColor(MakeString(*v));
    if (const std::u16string *v = a.get(kAtBordercolor)) paragraph->setBorderColor(MakeString(*v));
    if (const std::u16string *v = a.get(kAtMetadata)) paragraph->setMetadata(MakeString(*v));
    if (const std::u16string *v = a.get(kAtAlign)) {
      uint8_t align = 0;
      QdAutoRef<QdStringRef> name = MakeString(*v);
      if (!v->empty() && QdTextParseTextAlign(name, &align)) paragraph->setTextAlign(align);
    }
    // A numeric attribute without a readable number sets 0, since presence alone is enough. Values
    // are held to the signed 16-bit range: 40000 becomes 32767.
    auto number = [&](int attr) { return ClampNumber(Number(a.get(attr)), -32768, 32767); };
    if (a.present[kAtListindent]) paragraph->setListIndent(number(kAtListindent));
    if (a.present[kAtFirstindent]) paragraph->setFirstIndent(number(kAtFirstindent));
    if (a.present[kAtLeftindent]) paragraph->setLeftIndent(number(kAtLeftindent));
    if (a.present[kAtRightindent]) paragraph->setRightIndent(number(kAtRightindent));
    if (a.present[kAtSpaceabove]) paragraph->setSpaceAbove(number(kAtSpaceabove));
    if (a.present[kAtSpacebelow]) paragraph->setSpaceBelow(number(kAtSpacebelow));
    if (a.present[kAtBorderwidth])
      paragraph->setBorderWidth(uint32_t(ClampNumber(Number(a.get(kAtBorderwidth)), 0, 255)));
    if (a.present[kAtPadding])
      paragraph->setPadding(uint32_t(ClampNumber(Number(a.get(kAtPadding)), 0, 255)));
    if (const std::u16string *v = a.get(kAtTabstops)) {
      std::vector<uint16_t> stops;
      // Applied only when the whole text parses; otherwise the paragraph's tab stops are not
      // touched.
      if (QdTextParseTabStops(MakeString(*v), &stops)) paragraph->setTabStops(std::move(stops));
    }
    if (const std::u16string *v = a.get(kAtTabalign)) {
      std::vector<uint32_t> alignments;
      if (QdTextParseTabAlignments(MakeString(*v), &alignments))
        paragraph->setTabAlignments(std::move(alignments));
    }
    if (a.present[kAtHgrid]) paragraph->setHGrid(true);
    // The negative form is applied after the positive one, so it wins when both are written. The
    // grid and wrap pairs below rely on the same order.
    if (a.present[kAtNohgrid]) paragraph->setHGrid(false);
    if (a.present[kAtVgrid]) paragraph->setVGrid(true);
    if (a.present[kAtNovgrid]) paragraph->setVGrid(false);
    if (a.present[kAtWrap]) paragraph->setDontWrap(false);
    if (a.present[kAtNowrap]) paragraph->setDontWrap(true);
    if (a.present[kAtHidden]) paragraph->setHidden(true);
  }

  // Inline styles end at a block boundary, while entries of open blocks stay: after this, text
  // inside an open "h1" still has the heading's style.
  void popInline() {
    while (stack_.size() > 1 && stack_.back().element >= 17) stack_.pop_back();
  }

  void blockReset() {
    // Nothing has been started since the last boundary, so there is nothing to end. The inline
    // entries stay as well: in "b" followed by "p", the paragraph's text is still bold.
    if (paragraphPending_ && buffer_.empty()) return;
    flush();
    popInline();
    // flush has just taken the style from before the pop, so it is taken again from the shortened
    // stack.
    current_ = top();
    paragraphPending_ = true;
  }

  void push(uint8_t element, const Style &style) {
    // Deeper nesting is read with the style it has reached.
    if (stack_.size() > size_t(kQdHtmlMaxStyleDepth)) return;
    // With the base entry counted, the stack holds at most kQdHtmlMaxStyleDepth + 1 entries, that
    // is 17.
    stack_.push_back({element, style});
  }

  // Pops down to and including the entry of the element; inline closes stop at a block entry.
  void popTo(uint8_t element, bool stopAtBlock) {
    // The base entry at 0 is not looked at, and a close with no matching entry changes nothing.
    // Entries opened inside the matched one go with it.
    for (size_t i = stack_.size(); i-- > 1;) {
      if (stack_[i].element == element) {
        stack_.resize(i);
        return;
      }
      // Keeps a stray "/b" inside a heading from closing a "b" that was opened before the heading.
      if (stopAtBlock && stack_[i].element < 17) return;
    }
  }

  // --- Character references ---

  // After "&": the code point and the position after ";", or nothing.
  std::optional<uint32_t> decodeEntity(const uint8_t *from, const uint8_t **r_after) const {
    const uint8_t *semicolon = from;
    while (semicolon < end_ && *semicolon != ';' && semicolon - from <= 16) semicolon++;
    // The name must have 1 to 16 bytes and end in ";". A bare "&" in running text finds none close
    // by and stays an ampersand.
    if (semicolon >= end_ || *semicolon != ';' || semicolon - from > 16 || semicolon == from)
      return std::nullopt;
    const std::string_view name(reinterpret_cast<const char *>(from), size_t(semicolon - from));
    *r_after = semicolon + 1;
    // Decimal or hexadecimal: in "#x41" the digits start at 2 and give 4 * 16 + 1 = 65, the letter
    // A. With no digits, or one that does not fit the base, it is no reference.
    if (name[0] == '#') {
      const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      const size_t digits = hex ? 2 : 1;
      if (name.size() <= digits) return std::nullopt;
      uint32_t value = 0;
      for (size_t i = digits; i < name.size(); i++) {
        const char c = name[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + uint32_t(digit);
        // Tested after each digit, so the next multiplication starts from at most 0x10FFFF and
        // cannot overflow 32 bits.
        if (value > 0x10FFFF) return std::nullopt;
      }
      // Every code unit the writer escapes reads back as itself, a NUL and a surrogate that
      // stood alone in the text among them.
      if (value >= 128 && value <= 159) value = QdUnicodeMapFromNative(char(value));
      return value;
    }
    const QdHtmlEntity *begin = kQdHtmlEntitiesByName;
    const QdHtmlEntity *end = begin + sizeof kQdHtmlEntitiesByName / sizeof *begin;
    // A binary search, so kQdHtmlEntitiesByName must stay sorted by the bytes of its names. Case
    // counts here, unlike in tags.
    const QdHtmlEntity *found = std::lower_bound(
        begin, end, name,
        [](const QdHtmlEntity &e, std::string_view n) { return std::string_view(e.name) < n; });
    if (found != end && std::string_view(found->name) == name) return found->codepoint;
    return std::nullopt;
  }

  // --- Tags ---

  // After "<": reads the tag; false (the cursor unchanged) when it is malformed or unknown.
  bool readTag(bool *r_closing, Element *r_element, Attributes *r_attributes) {
    // Works on a copy of the cursor. cursor_ moves only once the whole tag has been read, and
    // until then scan can skip a failed tag from its beginning.
    const uint8_t *p = cursor_;
    bool closing = false;
    if (p < end_ && *p == '/') closing = true, p++;
    const uint8_t *name = p;
    // The name also ends at "/>", so "br/>" reads as "br".
    while (p < end_ && !IsSpace(*p) && *p != '>' && !(*p == '/' && p + 1 < end_ && p[1] == '>'))
      p++;
    if (p >= end_) return false;
    const Element element =
        LookupElement(std::string_view(reinterpret_cast<const char *>(name), size_t(p - name)));
    if (element == kElUnknown) return false;
    for (;;) {
      while (p < end_ && IsSpace(*p)) p++;
      if (p >= end_) return false;
      if (*p == '>') {
        p++;
        break;
      }
      if (*p == '/' && p + 1 < end_ && p[1] == '>') {
        p += 2;
        break;
      }
      const uint8_t *attrName = p;
      while (p < end_ && !IsSpace(*p) && *p != '=' && *p != '>') p++;
      // A lone "=" where a name should start would otherwise not move p, and the loop would not
      // end.
      if (p == attrName) p++;
      const int attr = LookupAttribute(
          std::string_view(reinterpret_cast<const char *>(attrName), size_t(p - attrName)));
      while (p < end_ && IsSpace(*p)) p++;
      std::optional<std::u16string> value;
      if (p < end_ && *p == '=') {
        p++;
        while (p < end_ && IsSpace(*p)) p++;
        if (p >= end_) return false;
        const uint8_t *from = p, *to = nullptr;
        if (*p == '"' || *p == '\'') {
          // Between quotes, a ">" belongs to the value and does not end the tag. A missing closing
          // quote makes the tag malformed.
          const uint8_t quote = *p++;
          from = p;
          while (p < end_ && *p != quote) p++;
          if (p >= end_) return false;
          to = p++;
        } else {
          while (p < end_ && !IsSpace(*p) && *p != '>') p++;
          // Without quotes, the value runs to white space or ">", so a "/" just before the ">" is
          // part of it.
          to = p;
        }
        value = decodeValue(from, to);
      }
      if (attr >= 0) {
        r_attributes->present[attr] = true;
        // A repeated attribute replaces the earlier one, even when the later one has no value.
        r_attributes->values[attr] = std::move(value);
      }
    }
    cursor_ = p;
    *r_closing = closing;
    *r_element = element;
    return true;
  }

  // run marks the first byte not yet decoded. Plain stretches are decoded together when a
  // reference or the end is reached, and each reference is added between them: "R&amp;D" gives R,
  // the ampersand, D.
  std::u16string decodeValue(const uint8_t *from, const uint8_t *to) const {
    std::u16string value;
    const uint8_t *run = from;
    for (const uint8_t *p = from; p < to;) {
      if (*p != '&') {
        p++;
        continue;
      }
      decodeInto(run, p, &value);
      const uint8_t *after = nullptr;
      std::optional<uint32_t> c = decodeEntity(p + 1, &after);
      // decodeEntity looks for the ";" up to the end of the input, so a reference reaching past
      // the value's own end is refused here.
      if (c && after <= to) {
        if (*c >= 0x10000) {
          // Beyond 16 bits the code point becomes a surrogate pair: for 0x1F600 the rest is
          // 0xF600, giving 0xD83D and 0xDE00.
          value += char16_t(0xD800 + ((*c - 0x10000) >> 10));
          value += char16_t(0xDC00 + ((*c - 0x10000) & 0x3FF));
        } else {
          value += char16_t(*c);
        }
        p = after;
      } else {
        value += u'&';
        p++;
      }
      run = p;
    }
    decodeInto(run, to, &value);
    return value;
  }

  // Starts from a copy of the style in force and changes only what the element says. The entry is
  // pushed even when nothing changed, as for a "span" without metadata, so the closing tag finds
  // its own entry.
  void pushInline(Element element, const Attributes &a) {
    Style style = top();
    switch (element) {
      case kElA: {
        const std::u16string *href = a.get(kAtHref), *name = a.get(kAtName);
        // The later of the two in the table's order wins when both have values.
        const std::u16string *link = name != nullptr ? name : href;
        if (link != nullptr) {
          style.link = *link;
          style.mask |= 4;
        }
        // An anchor with a name value gets the link text but not the link look.
        if (name == nullptr) style.setStyleBits(kQdTextStyleLinkBit);
        break;
      }
      case kElImg:
        if (const std::u16string *src = a.get(kAtSrc)) style.image = *src, style.mask |= 8;
        break;
      case kElFont: {
        if (const std::u16string *face = a.get(kAtFace)) {
          style.font = *face;
          // An empty face takes away a font inherited from an outer element.
          if (face->empty())
            style.mask &= ~0x20;
          else
            style.mask |= 0x20;
        }
        uint32_t color = 0;
        if (const std::u16string *v = a.get(kAtColor); v != nullptr && ParseColor(*v, &color))
          style.foreColor = color, style.mask |= 1;
        if (const std::u16string *v = a.get(kAtBgcolor); v != nullptr && ParseColor(*v, &color))
          style.backColor = color, style.mask |= 2;
        if (const std::u16string *v = a.get(kAtSize)) {
          const double n = Number(v);
          // A leading sign makes the size a step from 4 in the table: "+2" gives step 6, which is
          // 20, and "-1" gives step 3, which is 12.
          const bool relative = !v->empty() && ((*v)[0] == u'+' || (*v)[0] == u'-');
          int32_t size = 0;
          if (!relative) {
            size = ClampNumber(n, 0, 65535);
          } else if (n != 0) {
            static const int32_t kSizes[] = {8, 10, 12, 14, 17, 20, 25};
            const int32_t m = ClampNumber(n, -100000, 100000) + 4;
            // Below the smallest step the smallest size is taken.
            size = m == 0 ? 14 : m < 0 ? kSizes[0] : m <= 7 ? kSizes[m - 1] : std::min(m, 65535);
          }
          // Zero means no size was given, so an empty value, "0" or "+0" keeps the outer size.
          if (size != 0) style.textSize = uint16_t(size), style.mask |= 0x80;
        }
        break;
      }
      case kElB:
      case kElStrong:
        style.textStyle = (style.mask & 0x40) ? uint16_t((style.textStyle & ~0x8) | 0x57) : 0x57;
        style.mask |= 0x40;
        break;
      case kElI:
      case kElEm: style.setStyleBits(kQdTextStyleItalicBit); break;
      case kElU: style.setStyleBits(kQdTextStyleUnderlineBit); break;
      case kElStrike: style.setStyleBits(kQdTextStyleStrikeoutBit); break;
      case kElBox: style.setStyleBits(kQdTextStyleBoxBit); break;
      case kElThreedbox: style.setStyleBits(kQdTextStyleThreedboxBit); break;
      case kElCondensed:
        // The bits in 0xC0 are cleared first, or those of an outer "expanded" would remain: 0x75
        // becomes 0x35. Inside bold, 0x57 becomes 0x37, its low bits untouched.
        style.textStyle = (style.mask & 0x40) ? uint16_t((style.textStyle & ~0xC0) | 0x30) : 0x35;
        style.mask |= 0x40;
        break;
      case kElExpanded:
        style.textStyle = (style.mask & 0x40) ? uint16_t((style.textStyle & ~0x80) | 0x70) : 0x75;
        style.mask |= 0x40;
        break;
      case kElSub:
      case kElSup: {
        int32_t shift = element == kElSub ? 4 : -4;
        bool ok = false;
        const double n = Number(a.get(kAtShift), &ok);
        // The given number replaces the default with its sign: "sup" with shift 3 moves by 3, not
        // -3.
        if (ok) shift = ClampNumber(n, -32768, 32767);
        style.textShift = int16_t(shift);
        style.mask2 |= 1;
        break;
      }
      case kElSpan:
        if (const std::u16string *v = a.get(kAtMetadata)) style.metadata = *v, style.mask |= 0x10;
        break;
      default: break;
    }
    push(element, style);
  }

  void openList(Element element, const Attributes &a) {
    blockReset();
    uint8_t style = element == kElOl ? kQdListStyleDecimal : kQdListStyleDisc;
    if (const std::u16string *type = a.get(kAtType)) {
      // The position in this table is the list style itself, so the order must match the style
      // codes. An unknown type keeps the element's default.
      static const char *const kTypes[] = {"", "disc", "circle", "square", "1",
                                           "a", "A", "i", "I"};
      const std::string text = Narrow(*type);
      for (uint8_t i = 0; i < 9; i++) {
        // The words match in either case, but "a" and "A", like "i" and "I", are different styles
        // and must match exactly.
        const bool caseless = i <= 3;
        if (caseless ? EqualsCaseless(text, kTypes[i]) : text == kTypes[i]) {
          style = i;
          break;
        }
      }
    }
    const int32_t start = a.present[kAtStart] ? ClampNumber(Number(a.get(kAtStart)), 0, 65535) : 0;
    // Past the depth limit no level is added, and the items take the style and depth of the
    // innermost level.
    if (depth_ < kQdHtmlMaxListDepth) levels_[depth_++] = {style, start, uint8_t(element)};
    inItem_ = false;
    paragraphsInItem_ = 0;
  }

  void closeList(Element element) {
    inItem_ = false;
    int match = -1;
    for (int i = depth_ - 1; i >= 0; i--)
      if (levels_[i].element == element) {
        match = i;
        break;
      }
    // Lists nested inside the closed one end with it: closing "ul" around an open "ol" drops both
    // levels. With no matching level, all lists end.
    depth_ = match < 0 ? 0 : match;
  }

  void lineBreakParagraph() {
    // Comes before the last paragraph is looked up, since flush may be what creates it. Inline
    // entries stay on the stack, so bold goes on after the break.
    flush();
    QdParagraph *before = list_ != nullptr ? list_->prev() : nullptr;
    QdParagraph *paragraph = appendParagraph();
    if (before != nullptr) {
      paragraph->copyAttributes(*before);
      // The new line belongs to the same item, so it takes the skip style and loses the copied
      // index instead of repeating the number.
      if (before->isListed()) paragraph->setListStyle(uint8_t(kQdListStyleSkip));
      paragraph->setListIndex(std::nullopt);
      paragraph->dropEmptyAttributes();
    }
    paragraphPending_ = false;
  }

  void handleTag(bool closing, Element element, const Attributes &a) {
    switch (element) {
      case kElP:
        blockReset();
        // Made at once and not on the first text, so that an empty "p" still gives a paragraph and
        // its attributes have something to apply to.
        if (!closing && !droppingText()) newParagraph(&a);
        break;
      case kElLi:
        // Must run before the item state changes: it flushes the previous item's text, and
        // newParagraph reads inItem_, itemValue_ and paragraphsInItem_ to mark that paragraph.
        blockReset();
        if (closing) {
          inItem_ = false;
        } else {
          inItem_ = true;
          itemValue_ = a.present[kAtValue] ? ClampNumber(Number(a.get(kAtValue)), 0, 65535) : 0;
          paragraphsInItem_ = 0;
        }
        break;
      case kElH1: case kElH2: case kElH3: case kElH4: case kElH5: case kElH6:
      case kElBlockquote: case kElDt: case kElDd: {
        blockReset();
        if (closing) {
          popTo(uint8_t(element), false);
          break;
        }
        // The paragraph is made without the tag's attributes, so an "align" on a heading has no
        // effect.
        newParagraph(nullptr);
        Style style = top();
        static const uint16_t kSizes[] = {34, 24, 18, 14, 12, 10};
        if (element >= kElH1 && element <= kElH6) {
          style.textSize = kSizes[element - kElH1];
          style.textStyle = element == kElH5 ? 0x157 : 0x57;
          style.mask |= 0x80 | 0x40;
        }
        // Pushed for "blockquote", "dt" and "dd" too, though their style is unchanged: the entry
        // is a block that inline closes do not cross.
        push(uint8_t(element), style);
        break;
      }
      case kElBr:
      case kElHr:
        if (!closing) lineBreakParagraph();
        break;
      case kElOl:
      case kElUl:
        if (closing)
          closeList(element);
        else
          openList(element, a);
        break;
      case kElPre:
        if (closing) {
          preformatted_ = false;
          popInline();
          // The entry may be absent, when the stack was full at the opening tag, so the element is
          // checked before the pop.
          if (stack_.size() > 1 && stack_.back().element == kElPre) stack_.pop_back();
        } else {
          preformatted_ = true;
          push(kElPre, top());
        }
        break;
      case kElImg: {
        if (closing) break;
        pushInline(element, a);
        const std::u16string *character = a.get(kAtChar);
        if (character != nullptr && !character->empty()) {
          // By characters: each one starts an image run of its own, and a surrogate pair is
          // one character.
          for (size_t i = 0; i < character->size(); i++) {
            const char16_t unit = (*character)[i];
            const char16_t low = i + 1 < character->size() ? (*character)[i + 1] : u'\0';
            if (unit >= 0xD800 && unit < 0xDC00 && low >= 0xDC00 && low < 0xE000) {
              appendCodepoint(0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
              i++;
            } else {
              appendUnit(unit);
            }
          }
        } else {
          // An image needs a character to carry it; without a "char" text it is a single space.
          appendUnit(u' ');
        }
        popTo(kElImg, true);
        break;
      }
      case kElMeta:
        // Affects the bytes read after the tag; buffered text is already decoded. Each "meta"
        // decides afresh, so one that does not mention utf-8 makes the reading native.
        if (!fromUnicode_) {
          bool found = false;
          for (int attr : {kAtCharset, kAtContent}) {
            const std::u16string *v = a.get(attr);
            if (v == nullptr) continue;
            std::string text = Narrow(*v);
            for (char &c : text)
              if (c >= 'A' && c <= 'Z') c = char(c + 32);
            if (text.find("utf-8") != std::string::npos) found = true;
          }
          utf8_ = found;
        }
        break;
      case kElA: case kElFont: case kElB: case kElStrong: case kElI: case kElEm: case kElU:
      case kElStrike: case kElCondensed: case kElExpanded: case kElBox: case kElThreedbox:
      case kElSub: case kElSup: case kElSpan:
        if (closing)
          popTo(uint8_t(element == kElStrong ? kElStrong : element), true);
        else
          pushInline(element, a);
        break;
      default:
        break;
    }
    // A closing tag counts as text for the line break that may follow it, an opening tag does not;
    // lineBreak drops a break directly after an opening tag.
    textSinceTag_ = closing;
  }

  // --- The scan ---

  void scan() {
    while (cursor_ < end_) {
      const uint8_t *start = cursor_;
      while (cursor_ < end_) {
        const uint8_t c = *cursor_;
        if (c == '\r' || c == '\n') break;
        // Before a space, or as the last byte, these two are ordinary text, so "a < b" reads as
        // written.
        if ((c == '<' || c == '&') && cursor_ + 1 < end_ && cursor_[1] != ' ') break;
        cursor_++;
      }
      appendBytes(start, cursor_);
      if (cursor_ >= end_) break;
      const uint8_t c = *cursor_;
      if (c == '\r' || c == '\n') {
        lineBreak();
      } else if (c == '&') {
        const uint8_t *after = nullptr;
        std::optional<uint32_t> codepoint = decodeEntity(cursor_ + 1, &after);
        if (codepoint) {
          appendCodepoint(*codepoint);
          cursor_ = after;
        } else {
          // An unknown reference gives its "&" as text, and the scan goes on right behind it, so
          // the name is read as typed.
          appendUnit(u'&');
          cursor_++;
        }
      } else {
        cursor_++;
        bool closing = false;
        Element element = kElUnknown;
        // Fresh for each tag, so attributes stored by a tag that then failed do not reach the next
        // one.
        Attributes attributes;
        if (readTag(&closing, &element, &attributes)) {
          handleTag(closing, element, attributes);
        } else {
          // Skipped with its attributes.
          while (cursor_ < end_ && *cursor_ != '>') cursor_++;
          if (cursor_ < end_) cursor_++;
        }
      }
    }
  }

  void consumeOneBreak() {
    // A carriage return with its line feed is one break; taken as two, it would make an extra
    // paragraph in preformatted text. The caller has made sure that the cursor is on a break.
    if (*cursor_ == '\r' && cursor_ + 1 < end_ && cursor_[1] == '\n')
      cursor_ += 2;
    else
      cursor_++;
  }

  void lineBreak() {
    consumeOneBreak();
    if (!preformatted_)
      while (cursor_ < end_ && (*cursor_ == '\r' || *cursor_ == '\n')) cursor_++;
    // A break right before a closing tag or the end of the input adds nothing. Outside
    // preformatted text, the whole run of breaks has been passed by now and counts as one.
    const bool closeFollows =
        cursor_ >= end_ || (*cursor_ == '<' && cursor_ + 1 < end_ && cursor_[1] == '/');
    if (!textSinceTag_ || closeFollows) return;
    if (preformatted_) {
      // Each preformatted line is a paragraph, and inline styles end with the line. Since
      // textSinceTag_ stays set, an empty line counts too: "a", two breaks and "b" give three
      // paragraphs, the middle one empty.
      if (!paragraphPending_ || !buffer_.empty()) {
        flush();
        popInline();
        current_ = top();
      }
      newParagraph(nullptr);
    } else if (!buffer_.empty()) {
      // An empty buffer means a block has just ended or a run was sent off, and no space is added
      // then.
      appendUnit(u' ');
    }
  }

  QdParagraphOwner *owner_;
  // Points into the caller's bytes, which must outlive the reader.
  const uint8_t *cursor_, *end_;
  bool utf8_, fromUnicode_;
  std::vector<Entry> stack_;
  // The style of the text in buffer_. It can lag behind the top of the stack until the next text
  // or flush.
  Style current_;
  std::u16string buffer_;
  // Whether the next text has to start a paragraph. It turns false only where a paragraph has just
  // been appended, so false also means that list_ is set.
  bool paragraphPending_ = true;
  bool preformatted_ = false;
  bool textSinceTag_ = false;
  int depth_ = 0;
  Level levels_[kQdHtmlMaxListDepth] = {};
  bool inItem_ = false;
  // The item's own number from 1 to 65535; 0 means none was given.
  int32_t itemValue_ = 0;
  int32_t paragraphsInItem_ = 0;
  // The first paragraph of the ring, null until one is appended. It is handed to the caller by
  // read and not released here.
  QdParagraph *list_ = nullptr;
};

}  // namespace

QdParagraph *QdFieldParagraphsFromHtml(QdParagraphOwner *owner, const char *bytes, size_t length,
                                       bool utf8, bool fromUnicode) {
  Reader reader(owner, reinterpret_cast<const uint8_t *>(bytes), length, utf8, fromUnicode);
  return reader.read();
}

QdParagraph *QdFieldParagraphsFromHtml(QdParagraphOwner *owner, QdValueRef value) {
  const QdValueTypeCode type = value != nullptr ? QdValueGetTypeCode(value) : kQdValueTypeCodeNull;
  if (type == kQdValueTypeCodeData) {
    QdDataRef data = static_cast<QdDataRef>(value);
    // Data is read as native bytes, though a "meta" tag inside it can still switch the rest to
    // UTF-8.
    return QdFieldParagraphsFromHtml(owner, reinterpret_cast<const char *>(QdDataGetBytePtr(data)),
                                     QdDataGetLength(data), false);
  }
  QdStringRef text = nullptr;
  if (type == kQdValueTypeCodeString) text = static_cast<QdStringRef>(value);
  if (type == kQdValueTypeCodeName) text = QdNameGetString(static_cast<QdNameRef>(value));
  // Other types and null read as empty input, which still gives one paragraph.
  if (text == nullptr) return QdFieldParagraphsFromHtml(owner, "", 0, false);
  if (QdStringIsNative(text)) {
    uint32_t length = 0;
    const char *bytes = QdStringGetNativeCharPtrAndLength(text, &length);
    return QdFieldParagraphsFromHtml(owner, bytes, length, false);
  }
  char *utf8 = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToUTF8(text, &utf8, &count)) return QdFieldParagraphsFromHtml(owner, "", 0, false);
  // The last argument keeps a "meta" tag from changing the encoding, because these bytes were made
  // as UTF-8 just above whatever the text says about itself.
  QdParagraph *paragraphs = QdFieldParagraphsFromHtml(owner, utf8, count, true, true);
  // Freed only after the read, as the reader walks these bytes in place. What it gathers from them
  // is decoded into strings of its own.
  QdMemoryDeallocate(utf8);
  return paragraphs;
}
