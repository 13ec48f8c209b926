// The HTML writer (see html.h).
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "engine/text/html.h"
#include "engine/text/html_entities.h"
#include "engine/text/text_export.h"
#include "engine/text/text_style.h"

namespace {

// Turns a range of styled paragraphs into HTML text. The paragraph exporter reports events to
// WriteCallback, and one Writer appends the markup to a single string: a paragraph start adjusts
// the open lists and writes the paragraph tag, a run compares the inline elements it wants with
// those still open, and a paragraph end closes the inline elements. List levels stay open between
// paragraphs, so events have to arrive in text order and the final record has to be marked last
// for its lists to be closed. Document text goes through the escaping helpers, while numbers,
// colours and fixed words are written directly.
enum EscapeMode { kAttribute = 1, kElementText = 2 };

// Writes one code point as plain ASCII: itself, a named entity, or a decimal reference when
// neither applies. A double quote is escaped only in attribute mode, where it would otherwise end
// the value.
void EscapeCodepoint(std::string &out, uint32_t c, EscapeMode mode) {
  char buffer[24];
  switch (c) {
    case '"':
      out += mode == kAttribute ? "&quot;" : "\"";
      return;
    // Attribute values are decoded when read, so these are escaped there as well.
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    default: break;
  }
  if (c >= 32 && c <= 126) {
    out += char(c);
    return;
  }
  // The Latin-1 names are indexed directly from 160, so code point 233 reads entry 73.
  if (c >= 160 && c <= 255) {
    out += '&';
    out += kQdHtmlLatin1Names[c - 160];
    out += ';';
    return;
  }
  if (c >= 338 && c <= 9830) {
    const QdHtmlEntity *begin = kQdHtmlEntitiesByCodepoint;
    const QdHtmlEntity *end = begin + sizeof kQdHtmlEntitiesByCodepoint / sizeof *begin;
    // The binary search needs the table sorted by ascending code point. A miss falls through to
    // the decimal reference below.
    const QdHtmlEntity *found = std::lower_bound(
        begin, end, c, [](const QdHtmlEntity &e, uint32_t v) { return e.codepoint < v; });
    if (found != end && found->codepoint == c) {
      out += '&';
      out += found->name;
      out += ';';
      return;
    }
  }
  snprintf(buffer, sizeof buffer, "&#%u;", c);
  out += buffer;
}

// Escapes length characters of text from start. A negative length means up to the end of the
// string, and a null text appends nothing.
void AppendEscaped(std::string &out, QdStringRef text, int32_t start, int32_t length,
                   EscapeMode mode) {
  if (text == nullptr) return;
  if (length < 0) length = int32_t(QdStringGetLength(text)) - start;
  if (QdStringIsNative(text)) {
    const char *bytes = QdStringGetNativeCharPtr(text);
    for (int32_t i = start; i < start + length; i++) {
      const uint8_t byte = uint8_t(bytes[i]);
      // Printable ASCII is copied without a lookup. The four markup characters are left out of
      // this shortcut so that EscapeCodepoint can apply the mode to them.
      if (byte >= 32 && byte <= 126 && byte != '"' && byte != '&' && byte != '<' && byte != '>')
        out += char(byte);
      else
        EscapeCodepoint(out, QdUnicodeMapFromNative(char(byte)), mode);
    }
    return;
  }
  for (int32_t i = start; i < start + length; i++) {
    uint32_t c = QdStringGetCharAtIndex(text, uint32_t(i));
    // Joins a surrogate pair into one code point, provided both halves lie inside the range: D83D
    // and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra increment keeps the low half
    // from being written again.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < start + length) {
      const uint32_t low = QdStringGetCharAtIndex(text, uint32_t(i + 1));
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i++;
      }
    }
    EscapeCodepoint(out, c, mode);
  }
}

// Formats the low 24 bits as red, green and blue and drops the top byte: 0xFF3366CC becomes
// #3366CC.
std::string ColorText(uint32_t packed) {
  char text[16];
  snprintf(text, sizeof text, "#%2.2X%2.2X%2.2X", (packed >> 16) & 0xFF, (packed >> 8) & 0xFF,
           packed & 0xFF);
  return text;
}

// The value is not escaped, so it must not contain quotes or markup characters. Strings that come
// from the document go through AttributeText instead.
void Attribute(std::string &out, const char *name, const std::string &value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

void AttributeText(std::string &out, const char *name, QdStringRef value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendEscaped(out, value, 0, -1, kAttribute);
  out += '"';
}

// The values index kElementNames, the slot arrays and Writer::open, so the name table must keep
// the same order. Elements that start in the same run are opened in this order, the first one
// outermost.
enum Kind : uint8_t {
  kA, kSpan, kI, kB, kStrike, kU, kSup, kSub, kCondensed, kExpanded, kThreedbox, kBox, kFont,
  kKinds,
};

const char *const kElementNames[kKinds] = {"a",    "span",      "i",        "b",        "strike",
                                           "u",    "sup",       "sub",      "condensed", "expanded",
                                           "threedbox", "box", "font"};

// The state of one inline element, used both for what a run wants and for what is open in the
// output. Only the fields that its kind uses are filled in.
struct Slot {
  bool open = false;
  QdStringRef text = nullptr;  // link text, metadata
  bool href = false;
  int32_t shift = 0;
  QdNameRef face = nullptr;
  int32_t size = 0;
  bool hasColor = false, hasBack = false;
  uint32_t color = 0, back = 0;

  // Decides whether an element can stay open across two runs. Two closed slots are equal whatever
  // else they hold, colours count only when present, and texts are compared by content so that
  // equal strings in separate objects do not split an element.
  bool operator==(const Slot &o) const {
    if (open != o.open) return false;
    if (!open) return true;
    const bool sameText = text == o.text || (text != nullptr && o.text != nullptr &&
                                             QdStringIsEqualTo(text, o.text,
                                                               kQdStringOptionCompareExact));
    return sameText && href == o.href && shift == o.shift && face == o.face && size == o.size &&
           hasColor == o.hasColor && hasBack == o.hasBack && (!hasColor || color == o.color) &&
           (!hasBack || back == o.back);
  }
};

// Translates a character style into the wanted state of each kind. A field is read only when its
// mask bit is set; all slots are reset first, so whatever the style does not mention ends up
// closed.
void MakeSlots(const QdCharacterStyle &s, Slot *slots) {
  for (int k = 0; k < kKinds; k++) slots[k] = Slot();
  const bool hasStyle = (s.mask & 0x40) != 0;
  const uint16_t style = hasStyle ? s.textStyle : 0;
  const bool link = (s.mask & 4) && s.linkText != nullptr && !QdStringIsEmpty(s.linkText);
  // Either link text or the link bit opens the anchor. The bit makes the text an href, text
  // without the bit becomes a name, and the bit without text gives an anchor with no attribute.
  if (link || (style & kQdTextStyleLinkBit)) {
    slots[kA].open = true;
    slots[kA].text = link ? s.linkText : nullptr;
    slots[kA].href = (style & kQdTextStyleLinkBit) != 0;
  }
  if ((s.mask & 0x10) && s.metadata != nullptr && !QdStringIsEmpty(s.metadata)) {
    slots[kSpan].open = true;
    slots[kSpan].text = s.metadata;
  }
  if (hasStyle) {
    slots[kI].open = (style & (kQdTextStyleItalicBit | kQdTextStyleObliqueBit)) != 0;
    slots[kB].open = QdTextStyleGetWeight(style) == 7;
    slots[kStrike].open = (style & kQdTextStyleStrikeoutBit) != 0;
    slots[kU].open = (style & kQdTextStyleUnderlineBit) != 0;
    slots[kCondensed].open = QdTextStyleGetWidth(style) == 3;
    slots[kExpanded].open = QdTextStyleGetWidth(style) == 7;
    slots[kThreedbox].open = (style & kQdTextStyleThreedboxBit) != 0;
    slots[kBox].open = (style & kQdTextStyleBoxBit) != 0;
  }
  // The sign picks the element: a shift of -3 opens sup and 3 opens sub, and the signed number is
  // kept for the shift attribute.
  if ((s.mask2 & 1) && s.textShift != 0) {
    Slot &slot = slots[s.textShift < 0 ? kSup : kSub];
    slot.open = true;
    slot.shift = s.textShift;
  }
  Slot &font = slots[kFont];
  if (s.mask & 1) font.hasColor = true, font.color = s.foreColor;
  if (s.mask & 2) font.hasBack = true, font.back = s.backColor;
  if (s.mask & 0x20) font.face = s.fontName;
  if (s.mask & 0x80) font.size = s.textSize;
  // A null face and a size of zero count as unset, just as openKind leaves them out, so a font
  // element is not opened without an attribute.
  font.open = font.hasColor || font.hasBack || font.face != nullptr || font.size != 0;
}

// Output and nesting state for one export. The entries of open and stack change together: a kind
// is on the stack exactly while its open slot is set, hence at most once, which is why kKinds
// entries are enough. levelStyles is indexed by depth from 1, and entry 0 is not used by an open
// list.
struct Writer {
  bool effective = false;
  std::string out;
  int depth = 0;
  uint8_t levelStyles[kQdHtmlMaxListDepth + 1] = {};
  Slot open[kKinds];
  Kind stack[kKinds];
  int stackSize = 0;

  void closeTag(Kind kind) {
    out += "</";
    out += kElementNames[kind];
    out += '>';
  }

  // Pops open elements until kind is closed ("a" and "span" close everything).
  void closeKind(Kind kind) {
    const bool all = kind == kA || kind == kSpan;
    while (stackSize > 0) {
      const Kind top = stack[--stackSize];
      closeTag(top);
      open[top] = Slot();
      if (top == kind && !all) return;
    }
  }

  void closeAll() {
    while (stackSize > 0) {
      const Kind top = stack[--stackSize];
      closeTag(top);
      open[top] = Slot();
    }
  }

  // The kind must not be open already; run makes sure of that by closing changed elements before
  // opening any.
  void openKind(Kind kind, const Slot &slot) {
    open[kind] = slot;
    stack[stackSize++] = kind;
    out += '<';
    out += kElementNames[kind];
    switch (kind) {
      case kA:
        if (slot.text != nullptr) AttributeText(out, slot.href ? "href" : "name", slot.text);
        break;
      case kSpan: AttributeText(out, "metadata", slot.text); break;
      case kSup:
      case kSub: Attribute(out, "shift", std::to_string(slot.shift)); break;
      case kFont:
        if (slot.face != nullptr) AttributeText(out, "face", QdNameGetString(slot.face));
        if (slot.size != 0) Attribute(out, "size", std::to_string(slot.size));
        if (slot.hasColor) Attribute(out, "color", ColorText(slot.color));
        if (slot.hasBack) Attribute(out, "bgcolor", ColorText(slot.back));
        break;
      default: break;
    }
    out += '>';
  }

  // Needs depth above zero. The end tag is derived from the stored style with the same test as in
  // openLevel, so the two conditions have to change together.
  void closeLevel() {
    const uint8_t style = levelStyles[depth--];
    out += style >= kQdListStyleDecimal && style <= kQdListStyleUpperRoman ? "</ol>" : "</ul>";
  }

  // The caller must keep depth below kQdHtmlMaxListDepth, since the new level is stored at the
  // next index. A style above 9 falls back to entry 0 of the type table.
  void openLevel(uint8_t style) {
    static const char *const kTypes[] = {"disc", "disc", "circle", "square", "1",
                                         "a",    "A",    "i",      "I",      "disc"};
    const bool ordered = style >= kQdListStyleDecimal && style <= kQdListStyleUpperRoman;
    out += ordered ? "<ol" : "<ul";
    Attribute(out, "type", kTypes[style <= 9 ? style : 0]);
    out += ">\n";
    levelStyles[++depth] = style;
  }

  // Brings the open lists to the depth and style of this paragraph, starts or continues an item,
  // then writes the paragraph tag with its attributes.
  void paragraphStart(const QdFieldExportRecord &record) {
    const QdParagraphStyle &p = record.paragraphStyle;
    // The packed word holds the alignment in bits 0 to 1, the list style in bits 2 to 5 and the
    // level in bits 6 to 9. For 0x51 that is alignment 1, style 4 and level 1, which gives depth 2
    // unless the maximum is lower.
    const bool listed = record.hasParagraphStyle && (p.mask0 & 2) && ((p.packed >> 2) & 0xF) != 0;
    const uint8_t style = listed ? (p.packed >> 2) & 0xF : 0;
    const int newDepth = listed ? std::min<int>(int((p.packed >> 6) & 0xF) + 1, kQdHtmlMaxListDepth) : 0;
    // A "skip" paragraph continues the item above it; one that cannot (no item at its depth)
    // opens an item of its own, so its text stays inside the list.
    const bool continues = style == kQdListStyleSkip && newDepth == depth;
    // An item is closed before a deeper list opens, so nested lists sit directly in their parent
    // list and one item at most is open. One end tag is therefore enough, however many levels
    // close next.
    if (depth > 0 && !continues) out += "</li>\n";
    while (depth > newDepth) closeLevel();
    if (newDepth > 0) {
      // A different style at the same depth needs a new list: closing the level here lets the loop
      // below reopen it with the new style.
      if (newDepth == depth && !continues && style != kQdListStyleSkip &&
          style != levelStyles[depth])
        closeLevel();
      while (depth < newDepth) openLevel(style);
      if (!continues) {
        if (p.mask2 & 4) {
          out += "<li";
          Attribute(out, "value", std::to_string(p.listIndex));
          out += '>';
        } else {
          out += "<li>\n";
        }
      }
    }
    if (!effective && !record.hasParagraphStyle) {
      out += "<p>";
      return;
    }
    out += "<p";
    const bool e = effective;
    if ((p.mask2 & 2) && p.metadata != nullptr) AttributeText(out, "metadata", p.metadata);
    static const char *const kAligns[] = {"left", "center", "right", "justify"};
    // In effective mode most attributes are written even when the paragraph does not set them.
    // Metadata, listindent, bgcolor and hidden still depend on the paragraph's own bits.
    if ((p.mask0 & 1) || e) Attribute(out, "align", kAligns[p.packed & 3]);
    if (p.mask1 & 8) Attribute(out, "listindent", std::to_string(p.listIndent));
    // The two indents exclude each other; listindent wins, in effective mode as well.
    if (!(p.mask1 & 8) && ((p.mask0 & 4) || e))
      Attribute(out, "firstindent", std::to_string(p.firstIndent));
    if ((p.mask0 & 8) || e) Attribute(out, "leftindent", std::to_string(p.leftIndent));
    if ((p.mask0 & 0x10) || e) Attribute(out, "rightindent", std::to_string(p.rightIndent));
    if ((p.mask0 & 0x20) || e) Attribute(out, "spaceabove", std::to_string(p.spaceAbove));
    if ((p.mask0 & 0x40) || e) Attribute(out, "spacebelow", std::to_string(p.spaceBelow));
    if ((p.mask0 & 0x80) || e) {
      std::string stops;
      for (uint16_t i = 0; i < p.tabStopCount; i++)
        stops += (i > 0 ? "," : "") + std::to_string(p.tabStops[i]);
      Attribute(out, "tabstops", stops);
    }
    if ((p.mask1 & 1) || e) {
      std::string aligns;
      // The separator is made a std::string because adding two character pointers would not
      // compile.
      for (uint16_t i = 0; i < p.tabAlignmentCount; i++)
        aligns += std::string(i > 0 ? "," : "") + kAligns[p.tabAlignments[i] & 3];
      Attribute(out, "tabalign", aligns);
    }
    if (p.mask1 & 2) Attribute(out, "bgcolor", ColorText(p.backColor));
    if ((p.mask1 & 4) || e) Attribute(out, "borderwidth", std::to_string(p.borderWidth));
    if ((p.mask1 & 0x40) || e) Attribute(out, "bordercolor", ColorText(p.borderColor));
    if ((p.mask2 & 1) || e) Attribute(out, "padding", std::to_string(p.padding));
    // These switches are bare words without a value, and the off state has its own word, so it can
    // be told apart from a setting that is absent.
    if ((p.mask1 & 0x10) || e) out += (p.flags & kQdParagraphFlagHGrid) ? " hgrid" : " nohgrid";
    if ((p.mask1 & 0x20) || e) out += (p.flags & kQdParagraphFlagVGrid) ? " vgrid" : " novgrid";
    if ((p.mask1 & 0x80) || e)
      out += (p.flags & kQdParagraphFlagDontWrap) ? " nowrap" : " wrap";
    if (p.flags & kQdParagraphFlagHidden) out += " hidden";
    out += '>';
  }

  void run(const QdFieldExportRecord &record) {
    Slot slots[kKinds];
    MakeSlots(record.characterStyle, slots);
    // The closing pass has to finish before the opening pass, because closing one element can also
    // close unchanged ones inside it. The second pass then finds those missing and restores them.
    for (int k = 0; k < kKinds; k++)
      if (!(slots[k] == open[k]) && open[k].open) closeKind(Kind(k));
    for (int k = 0; k < kKinds; k++)
      if (!(slots[k] == open[k]) && slots[k].open) openKind(Kind(k), slots[k]);
    const QdCharacterStyle &s = record.characterStyle;
    // An image replaces the text of its run. The characters it covers are kept in the char
    // attribute, which is left out if the substring cannot be made.
    if ((s.mask & 8) && s.imageSource != nullptr && !QdStringIsEmpty(s.imageSource)) {
      out += "<img";
      AttributeText(out, "src", s.imageSource);
      QdAutoRef<QdStringRef> text;
      if (QdStringCopySubstring(record.text,
                                QdRangeMake(uint32_t(record.start), uint32_t(record.length)),
                                &text))
        AttributeText(out, "char", text);
      out += '>';
      return;
    }
    AppendEscaped(out, record.text, record.start, record.length, kElementText);
  }

  void paragraphEnd(const QdFieldExportRecord &record) {
    // Inline elements may not cross the paragraph's end tag, so they are closed first; the next
    // paragraph starts with none open.
    closeAll();
    out += "</p>";
    // The last paragraph gets no newline outside a list, so plain output ends right at its end
    // tag.
    if (!record.last || depth > 0) out += '\n';
    // Otherwise the item stays open, because a following skip paragraph may continue it. After the
    // last record nothing else would close it.
    if (record.last && depth > 0) {
      out += "</li>\n";
      while (depth > 0) closeLevel();
    }
  }
};

// Both run events share one path, since AppendEscaped asks the string itself which form it has.
// Returning true on each event lets the export go on.
bool WriteCallback(void *context, uint32_t event, const QdFieldExportRecord &record) {
  Writer &w = *static_cast<Writer *>(context);
  switch (event) {
    case kQdExportEventParagraphStart: w.paragraphStart(record); break;
    case kQdExportEventParagraphEnd: w.paragraphEnd(record); break;
    case kQdExportEventNativeRun:
    case kQdExportEventUnicodeRun: w.run(record); break;
    case kQdExportEventLineBreak: break;
  }
  return true;
}

}  // namespace

bool QdTextExportHtml(QdParagraph *first, int32_t start, int32_t end, bool effective,
                      std::string *r_html, const QdFieldExportDefaults *defaults) {
  Writer writer;
  writer.effective = effective;
  const uint32_t flags = kQdExportParagraphs | kQdExportRuns | kQdExportParagraphStyles |
                         kQdExportCharacterStyles | (effective ? uint32_t(kQdExportEffective) : 0u);
  // Defaults come from the first paragraph's field when the caller passes none. They are built
  // even when not used, so the null check on first is needed here.
  const QdFieldExportDefaults own =
      first != nullptr ? QdFieldExportDefaultsOf(*first->getField()) : QdFieldExportDefaults();
  QdTextExportParagraphs(defaults != nullptr ? defaults : &own, flags, first, start, end,
                         WriteCallback, &writer);
  *r_html = std::move(writer.out);
  return true;
}

// Native characters are enough for the result, because the escaping turns text outside printable
// ASCII into entities or numeric references.
bool QdTextExportHtml(QdParagraph *first, int32_t start, int32_t end, bool effective,
                      QdStringRef *r_html, const QdFieldExportDefaults *defaults) {
  std::string html;
  return QdTextExportHtml(first, start, end, effective, &html, defaults) &&
         QdStringCreateWithNativeChars(html.data(), uint32_t(html.size()), r_html);
}
