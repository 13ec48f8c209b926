// The RTF writer: a first walk collects the font, colour and list tables, a second writes the
// document (see rtf.h).
#include <stdio.h>
#include <string.h>

#include <unicode/uchar.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/text/rtf.h"
#include "engine/text/text_export.h"
#include "engine/text/text_style.h"

namespace {

// Turns a range of paragraphs into one RTF string by walking it twice with the same export
// function. In the first walk CollectCallback fills Tables with fonts, colours and list
// descriptors; in the second WriteCallback drives Writer, which refers to those entries by index.
// The two walks must meet the same paragraphs in the same order, because list numbers are matched
// to paragraphs by position. Writer keeps a small stack of character states that mirrors the RTF
// groups it has open, and writes only the switches that differ from the state on top.
enum : uint32_t {
  kItalic = 0x1,
  kBold = 0x2,
  kStrike = 0x4,
  kUnderline = 0x8,
  kSubscript = 0x10,
  kSuperscript = 0x20,
  kLinkStyle = 0x40,
};

// Character formatting as the reader of the RTF would hold it. Font and colours are zero-based
// indexes into Tables, and -1 means not set. The two strings are borrowed, so they must outlive
// the state that points at them.
struct CharState {
  uint32_t flags = 0;
  int32_t font = -1, size = -1, color = -1, background = -1;
  QdStringRef link = nullptr, metadata = nullptr;
};

bool SameText(QdStringRef a, QdStringRef b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return QdStringIsEqualTo(a, b, kQdStringOptionCompareExact);
}

// Room for the longest format used here with any 32-bit value.
void Format(std::string &out, const char *format, int32_t value) {
  char text[96];
  // The format must take exactly one int.
  snprintf(text, sizeof text, format, value);
  out += text;
}

// Escaped native bytes. In quoted field arguments and font names the double quote and the
// semicolon are escaped too, so the reader never takes them for the end of the value.
void WriteText(std::string &out, const char *bytes, size_t count, bool quoted = false) {
  for (size_t i = 0; i < count; i++) {
    const uint8_t byte = uint8_t(bytes[i]);
    // A vertical tab is a line break inside a paragraph. The space after \line ends the control
    // word and is not text.
    if (byte == 11) {
      out += "\\line ";
    } else if (byte >= 32 && byte < 128 && byte != '\\' && byte != '{' && byte != '}' &&
               !(quoted && (byte == '"' || byte == ';'))) {
      out += char(byte);
    } else {
      char hex[8];
      // Byte 0xE9 becomes \'E9, so no raw byte of 128 or above leaves this function.
      snprintf(hex, sizeof hex, "\\'%02X", byte);
      out += hex;
    }
  }
}

// Whether a code point has a native byte, and the byte.
bool MapToNative(uint32_t codepoint, char *r_byte) {
  // These two ranges are their own byte. Code points 128 to 159 and those above 255 depend on the
  // lookup, and when it fails the caller must not use the byte.
  if (codepoint < 128 || (codepoint >= 160 && codepoint <= 255)) {
    *r_byte = char(codepoint);
    return true;
  }
  return QdUnicodeMapToNative(codepoint, r_byte);
}

// Needs i < count. A surrogate pair is joined and takes two units: D83D DE00 gives 0x10000 +
// 0xF400 + 0x200 = 0x1F600. An unpaired surrogate comes back as it stands with size 1, so a caller
// still moves forward.
uint32_t CodepointAt(const char16_t *units, size_t count, size_t i, size_t *r_size) {
  const char16_t unit = units[i];
  if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 &&
      units[i + 1] < 0xE000) {
    *r_size = 2;
    return 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
  }
  *r_size = 1;
  return unit;
}

// The comparison spares the ICU lookup for common text. Marks whose combining class is zero do not
// count and begin a cluster of their own.
bool IsCombining(uint32_t codepoint) {
  return codepoint >= 0x300 && u_getCombiningClass(UChar32(codepoint)) != 0;
}

// One cluster (a character and the combining marks after it) from i: its size in units, and
// its native byte when it has one.
size_t NextCluster(const char16_t *units, size_t count, size_t i, bool *r_maps, char *r_byte) {
  size_t size = 0;
  const uint32_t base = CodepointAt(units, count, i, &size);
  size_t end = i + size, marks = 0;
  uint32_t mark = 0;
  // The unit at i is taken as the base whatever it is, so the result is at least 1 and the loop in
  // WriteUnicode ends.
  while (end < count) {
    size_t markSize = 0;
    const uint32_t next = CodepointAt(units, count, end, &markSize);
    if (!IsCombining(next)) break;
    mark = next;
    marks++;
    end += markSize;
  }
  // With a mark present the cluster maps only if one letter-range base and one mark compose to a
  // single byte, as e followed by U+0301 may. Otherwise the whole cluster is reported as unmapped,
  // which keeps the base beside its marks in the same form.
  if (marks == 0)
    *r_maps = MapToNative(base, r_byte);
  else
    *r_maps = marks == 1 && base >= 'A' && base <= 'z' && mark <= 0x327 &&
              QdUnicodeComposeToNative(base, mark, r_byte);
  return end - i;
}

// UTF-16 text: stretches that map as escaped native bytes, the rest as \u words.
void WriteUnicode(std::string &out, const char16_t *units, size_t count, bool quoted = false) {
  // Mapped bytes gather here and are flushed before each unmapped cluster, and once more after the
  // loop. Without the flush the text would come out of order.
  std::string native;
  size_t i = 0;
  while (i < count) {
    bool maps = false;
    char byte = 0;
    const size_t size = NextCluster(units, count, i, &maps, &byte);
    if (maps) {
      native += byte;
    } else {
      WriteText(out, native.data(), native.size(), quoted);
      native.clear();
      for (size_t k = i; k < i + size; k++) Format(out, "\\u%d?", int32_t(uint16_t(units[k])));
    }
    i += size;
  }
  WriteText(out, native.data(), native.size(), quoted);
}

void WriteString(std::string &out, QdStringRef text, bool quoted) {
  if (text == nullptr) return;
  const uint32_t length = QdStringGetLength(text);
  std::u16string units(length, u'\0');
  QdStringGetChars(text, QdRangeMake(0, length), units.data());
  WriteUnicode(out, units.data(), units.size(), quoted);
}

// --- The tables ---

struct Tables {
  // Names are compared and stored without being retained here, so they must stay alive until the
  // second walk is done.
  std::vector<QdNameRef> fonts;
  std::vector<uint32_t> colors;
  // Each list packs into one word: the low 4 bits count its levels, then 3 bits per level hold
  // style - 1. Nine levels use 4 + 27 = 31 bits. A list's id in the document is its index here
  // plus 1.
  std::vector<uint32_t> lists;
  // One entry per paragraph start, in walk order: a list id, or 0 for no list. Writer::paragraph
  // indexes it.
  std::vector<int32_t> paragraphLists;
  uint32_t descriptor = 0;
  // The paragraphs numbered for the descriptor in progress, renumbered when it is stored.
  std::vector<size_t> pending;

  // Names that differ only in case share an entry. A null or unlisted name gives -1.
  int32_t fontIndex(QdNameRef name) const {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < fonts.size(); i++)
      if (fonts[i] == name || QdNameIsEqualToCaseless(fonts[i], name)) return int32_t(i);
    return -1;
  }
  void addFont(QdNameRef name) {
    if (name != nullptr && fontIndex(name) < 0) fonts.push_back(name);
  }
  // The top byte is dropped both here and on storing, so colours that differ only there are one
  // entry. The -1 for an absent colour turns into 0, the automatic colour, where the writer adds
  // 1.
  int32_t colorIndex(uint32_t color) const {
    color &= 0xFFFFFF;
    for (size_t i = 0; i < colors.size(); i++)
      if (colors[i] == color) return int32_t(i);
    return -1;
  }
  void addColor(uint32_t color) {
    if (colorIndex(color) < 0) colors.push_back(color & 0xFFFFFF);
  }
  // Ends the list in progress and gives its paragraphs their final id. A descriptor equal to an
  // earlier one reuses that id, so two lists of the same shape share one table entry.
  void storeDescriptor() {
    if ((descriptor & 0xF) != 0) {
      auto found = std::find(lists.begin(), lists.end(), descriptor);
      // Taken before push_back, which may invalidate the iterator. For a new descriptor found is
      // the end, so the id is the old size plus 1, the place it is about to get.
      int32_t id = int32_t(found - lists.begin()) + 1;
      if (found == lists.end()) lists.push_back(descriptor);
      for (size_t paragraph : pending) paragraphLists[paragraph] = id;
    } else {
      // No level was set, which happens when the pending paragraphs all had the skip style. They
      // belong to no list.
      for (size_t paragraph : pending) paragraphLists[paragraph] = 0;
    }
    pending.clear();
    descriptor = 0;
  }
  // Writes level k and makes the level count k + 1. From 0, style 4 at k = 0 gives (3 << 4) | 1 =
  // 0x31; style 1 at k = 1 then gives 0x32. Styles 1 to 8 fit the three bits. A lower level that
  // was never set reads as style 1.
  void setLevel(uint32_t k, uint8_t style) {
    descriptor = (descriptor & ~(7u << (4 + 3 * k)) & ~0xFu) | (k + 1) |
                 (uint32_t(style - 1) << (4 + 3 * k));
  }
  void feedParagraph(uint8_t style, uint32_t depthIndex) {
    // Deeper paragraphs share the ninth level, the last the descriptor has room for. The \ilvl
    // written later has the same limit.
    const uint32_t k = std::min<uint32_t>(depthIndex, 8);
    if (style == 0) {
      storeDescriptor();
    } else if (style != kQdListStyleSkip) {
      // A deeper level extends the list, and a known level with the same style leaves it alone. A
      // different style at a known level cannot fit the same descriptor, so the list is stored and
      // a new one begun.
      const uint32_t levels = descriptor & 0xF;
      if (levels < k + 1) {
        setLevel(k, style);
      } else if (((descriptor >> (4 + 3 * k)) & 7) != uint32_t(style - 1)) {
        storeDescriptor();
        setLevel(k, style);
      }
    }
    // Done after any storeDescriptor call above, so that this paragraph is pending for the new
    // list and not the old one. The id is provisional, since the list may prove equal to an
    // earlier one. Skip paragraphs are numbered too.
    paragraphLists.push_back(style != 0 ? int32_t(lists.size()) + 1 : 0);
    if (style != 0) pending.push_back(paragraphLists.size() - 1);
  }
};

bool CollectCallback(void *context, uint32_t event, const QdFieldExportRecord &record) {
  Tables &t = *static_cast<Tables *>(context);
  if (event == kQdExportEventNativeRun || event == kQdExportEventUnicodeRun) {
    const QdCharacterStyle &s = record.characterStyle;
    // The mask bits here must match those makeState tests, or a style would look up a font or
    // colour that was never collected.
    if (s.mask & 0x20) t.addFont(s.fontName);
    if (s.mask & 1) t.addColor(s.foreColor);
    if (s.mask & 2) t.addColor(s.backColor);
  } else if (event == kQdExportEventParagraphStart) {
    const QdParagraphStyle &p = record.paragraphStyle;
    t.addColor(p.borderColor);
    if (p.mask1 & 2) t.addColor(p.backColor);
    // Bits 2 to 5 of packed hold the list style and bits 6 to 9 the zero-based depth: 0x50 is
    // style 4 at depth index 1. Writer::paragraphStart decodes them the same way.
    const uint8_t style = (p.mask0 & 2) ? (p.packed >> 2) & 0xF : 0;
    t.feedParagraph(style, (p.packed >> 6) & 0xF);
  }
  return true;
}

// --- The document ---

struct Writer {
  // Borrowed, and complete before writing starts, since the header is written from it first.
  Tables *tables;
  const QdFieldExportDefaults *defaults;
  std::string out;
  // Set by writeHeader when there are lists, and used for labels, which need a list id.
  CharState listState;
  // levels[0] is the state outside all groups, and run opens at most three above it: link,
  // metadata and background. levels[0] carries over between paragraphs, because \pard resets
  // paragraph formatting but not character formatting.
  CharState levels[4];
  int level = 0;
  size_t paragraph = 0;
  bool paragraphHasText = false;  // a run of the paragraph being written has been written

  CharState makeState(const QdCharacterStyle &s) const {
    CharState state;
    const uint16_t style = (s.mask & 0x40) ? s.textStyle : uint16_t(kQdTextStylePlain);
    if (style & (kQdTextStyleItalicBit | kQdTextStyleObliqueBit)) state.flags |= kItalic;
    if (QdTextStyleGetWeight(style) == 7) state.flags |= kBold;
    if (style & kQdTextStyleStrikeoutBit) state.flags |= kStrike;
    if (style & kQdTextStyleUnderlineBit) state.flags |= kUnderline;
    if (style & kQdTextStyleLinkBit) state.flags |= kLinkStyle;
    if (s.mask2 & 1) {
      if (s.textShift > 0) state.flags |= kSubscript;
      if (s.textShift < 0) state.flags |= kSuperscript;
    }
    state.font = (s.mask & 0x20) ? tables->fontIndex(s.fontName) : -1;
    // RTF sizes are in half-points. A textSize of 12 gives 18, and 13 gives 19 because the
    // division drops the fraction.
    state.size = (s.mask & 0x80) ? int32_t(s.textSize) * 24 / 16 : -1;
    // A missing or unlisted text colour falls back to the first table entry, while a missing
    // background stays -1 and opens no group.
    state.color = (s.mask & 1) ? std::max(0, tables->colorIndex(s.foreColor)) : 0;
    state.background = (s.mask & 2) ? tables->colorIndex(s.backColor) : -1;
    state.link = (s.mask & 4) ? s.linkText : nullptr;
    state.metadata = (s.mask & 0x10) ? s.metadata : nullptr;
    // Empty strings count as none, so that they open no field.
    if (state.link != nullptr && QdStringIsEmpty(state.link)) state.link = nullptr;
    if (state.metadata != nullptr && QdStringIsEmpty(state.metadata)) state.metadata = nullptr;
    return state;
  }

  // Writes the difference between two states. The first must be what the reader holds at this
  // point, or needed switches are left out.
  void writeSwitches(const CharState &from, const CharState &to) {
    auto flag = [&](uint32_t bit, const char *on, const char *off) {
      if ((from.flags & bit) != (to.flags & bit)) out += (to.flags & bit) ? on : off;
    };
    flag(kItalic, "\\i ", "\\i0 ");
    flag(kBold, "\\b ", "\\b0 ");
    flag(kStrike, "\\strike ", "\\strike0 ");
    flag(kUnderline, "\\ul ", "\\ul0 ");
    // The two share one off switch, so they are handled together. Going from subscript to
    // superscript writes just \super, and subscript wins if both are set.
    if ((from.flags & (kSubscript | kSuperscript)) != (to.flags & (kSubscript | kSuperscript)))
      out += (to.flags & kSubscript)     ? "\\sub "
             : (to.flags & kSuperscript) ? "\\super "
                                         : "\\nosupersub ";
    if (from.font != to.font && to.font >= 0) Format(out, "\\f%d ", to.font);
    if (from.size != to.size && to.size >= 0) Format(out, "\\fs%d ", to.size);
    // The table opens with an empty entry for the automatic colour, so index 2 is written as \cf3.
    if (from.color != to.color && to.color >= 0) Format(out, "\\cf%d ", to.color + 1);
    // There is no switch back to no background; closing the group that set it does that.
    if (from.background != to.background && to.background != -1) {
      Format(out, "\\cb%d", to.background + 1);
      Format(out, "\\chcbpat%d ", to.background + 1);
    }
  }

  // Each level differs from the one below in the link, the metadata or the background that opened
  // it, which tells how many braces to close. A field has two groups open, a background one. The
  // reader then returns to the formatting in levels[0].
  void closeGroups() {
    for (; level > 0; level--) {
      const CharState &here = levels[level], &below = levels[level - 1];
      if (!SameText(here.metadata, below.metadata)) out += "}}";
      if (!SameText(here.link, below.link)) out += "}}";
      if (here.background != below.background) out += "}";
    }
  }

  void push(const CharState &state) {
    if (level < 3) level++;
    levels[level] = state;
  }

  void writeHeader(const QdFieldExportRecord &record) {
    out += "{\\rtf1\\ansi ";
    if (!tables->fonts.empty()) {
      out += "{\\fonttbl";
      for (size_t i = 0; i < tables->fonts.size(); i++) {
        Format(out, "{\\f%d\\fnil \\fcharset0 ", int32_t(i));
        WriteString(out, QdNameGetString(tables->fonts[i]), true);
        out += ";}";
      }
      out += "}\n";
    }
    if (!tables->colors.empty()) {
      // The lone semicolon is entry 0, the automatic colour. After it, 0xFF8000 is written as
      // \red255\green128\blue0;
      out += "{\\colortbl;";
      for (uint32_t color : tables->colors) {
        Format(out, "\\red%d", int32_t((color >> 16) & 0xFF));
        Format(out, "\\green%d", int32_t((color >> 8) & 0xFF));
        Format(out, "\\blue%d;", int32_t(color & 0xFF));
      }
      out += "}\n";
    }
    if (tables->lists.empty()) return;
    // List levels and labels take the field's own style.
    QdCharacterStyle fieldStyle;
    fieldStyle.mask = 0x1 | 0x40 | 0x80 | (defaults->fontName != nullptr ? 0x20 : 0);
    fieldStyle.foreColor = defaults->textColor;
    fieldStyle.fontName = defaults->fontName;
    fieldStyle.textStyle = defaults->textStyle;
    fieldStyle.textSize = defaults->textSize;
    // The field's font may be absent from the table if no run uses it. Its index is then -1 and no
    // font switch is written.
    listState = makeState(fieldStyle);
    out += "{\\*\\listtable";
    static const char *const kBullets[] = {"disc", "circle", "square"};
    static const int32_t kBulletChars[] = {8226, 9702, 9642};
    // Number formats of the numbered styles decimal, lower latin, upper latin, lower roman,
    // upper roman.
    static const int32_t kFormats[] = {0, 4, 3, 2, 1};
    for (size_t n = 0; n < tables->lists.size(); n++) {
      const uint32_t descriptor = tables->lists[n];
      out += "{\\list\n";
      for (uint32_t k = 0; k < (descriptor & 0xF); k++) {
        // Reverses the packing done by setLevel.
        const uint32_t style = ((descriptor >> (4 + 3 * k)) & 7) + 1;
        if (style <= kQdListStyleSquare) {
          out += "{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1\\levelfollow0{\\*\\levelmarker \\{";
          out += kBullets[style - 1];
          out += "\\}}";
          Format(out, "{\\leveltext\\'01\\u%d.;}{\\levelnumbers;}", kBulletChars[style - 1]);
        } else {
          Format(out, "{\\listlevel\\levelnfc%d\\leveljc0\\levelstartat1\\levelfollow0",
                 kFormats[std::min<uint32_t>(style - kQdListStyleDecimal, 4)]);
          // The level text is two characters long: a placeholder holding the level index, then a
          // full stop. The \'01 in levelnumbers points at the placeholder. k is at most 8, so one
          // digit after the 0 completes the hex pair.
          Format(out, "{\\leveltext\\'02\\'0%d.;}{\\levelnumbers\\'01;}", int32_t(k));
        }
        writeSwitches(CharState(), listState);
        out += "}\n";
      }
      Format(out, "\\listid%d}\n", int32_t(n + 1));
    }
    out += "}\n{\\*\\listoverridetable";
    for (size_t n = 1; n <= tables->lists.size(); n++) {
      Format(out, "{\\listoverride\\listid%d", int32_t(n));
      // The override takes the same number as its list, so an id from paragraphLists can be
      // written directly as \ls.
      Format(out, "\\listoverridecount0\\ls%d}\n", int32_t(n));
    }
    out += "}\n";
  }

  void paragraphStart(const QdFieldExportRecord &record) {
    if (record.first) writeHeader(record);
    // The break goes before each later paragraph, not after each one, so the last has none;
    // WriteCallback deals with an empty last paragraph.
    if (!record.first) out += "\\par ";
    out += "\\pard ";
    const QdParagraphStyle &p = record.paragraphStyle;
    if (p.mask1 & 2) Format(out, "\\cbpat%d ", tables->colorIndex(p.backColor) + 1);
    if ((p.mask1 & 4) && p.borderWidth != 0) {
      // RTF measures in twips, 20 to a point, hence the factor here and on the indents and spacing
      // below.
      Format(out, "\\box\\brdrw%d", p.borderWidth * 20);
      Format(out, "\\brdrcf%d", tables->colorIndex(p.borderColor) + 1);
      Format(out, "\\brdsp%d ", ((p.mask2 & 1) ? p.padding : 0) * 20);
    }
    const uint8_t listStyle = (p.mask0 & 2) ? (p.packed >> 2) & 0xF : 0;
    const int32_t depth = int32_t((p.packed >> 6) & 0xF) + 1;
    const int32_t leftIndent = (p.mask0 & 8) ? p.leftIndent : 0;
    int32_t first = (p.mask0 & 4) ? p.firstIndent : 0, left = leftIndent;
    if (listStyle != 0 && (p.mask1 & 8)) {
      // The text moves in by one list indent per level and the label hangs one indent to its left.
      // Depth 2, list indent 36 and left indent 10 give left 82 and first -36, written as \fi-720
      // \li1640.
      left = depth * p.listIndent + leftIndent;
      first = -abs(int32_t(p.listIndent));
    } else if (listStyle != 0) {
      // Without a list indent, the first-line indent is made negative so that the label still
      // hangs.
      first = -abs(first);
    }
    if (first != 0) Format(out, "\\fi%d ", first * 20);
    if (left != 0) Format(out, "\\li%d ", left * 20);
    if ((p.mask0 & 0x10) && p.rightIndent != 0) Format(out, "\\ri%d ", p.rightIndent * 20);
    const int32_t listId =
        paragraph < tables->paragraphLists.size() ? tables->paragraphLists[paragraph] : 0;
    if (listId != 0 && listStyle != 0) {
      // The tab stop makes up for the negative first indent, so text after the label lines up with
      // the left indent.
      Format(out, "\\tx%d", -first * 20);
      Format(out, "\\ls%d", listId);
      Format(out, "\\ilvl%d", std::min(depth - 1, 8));
      out += "{\\listtext\\tab";
      // These switches end with the listtext group, so the level state is not updated.
      writeSwitches(levels[level], listState);
      if (listStyle <= kQdListStyleSquare) {
        Format(out, "\\u%d.\\tab}", int32_t(QdListBulletChar(listStyle, true)));
      } else if (listStyle == kQdListStyleSkip) {
        out += "\\tab}";
      } else {
        char16_t label[24];
        const uint32_t length = QdListFormatNumber(listStyle, record.listNumber, label);
        out += ' ';
        // Each unit is narrowed to a char and written unescaped, so the label must be plain ASCII.
        for (uint32_t i = 0; i < length; i++) out += char(label[i]);
        out += "\\tab}";
      }
    }
    const uint8_t align = (p.mask0 & 1) ? p.packed & 3 : 0;
    if (align == 1) out += "\\qc ";
    if (align == 2) out += "\\qr ";
    if ((p.mask0 & 0x20) && p.spaceAbove != 0) Format(out, "\\sb%d ", p.spaceAbove * 20);
    if ((p.mask0 & 0x40) && p.spaceBelow != 0) Format(out, "\\sa%d ", p.spaceBelow * 20);
    // Must advance once for each paragraph, listed or not, to stay in step with paragraphLists. A
    // count of 0 also tells QdTextExportRtf that no header was written.
    paragraph++;
  }

  // Leaves two groups open, the field and its result. The caller must push a state holding the
  // argument, so that closeGroups later writes both braces.
  void openField(const char *keyword, QdStringRef argument) {
    out += "{\\field{\\*\\fldinst ";
    out += keyword;
    out += " \"";
    WriteString(out, argument, true);
    out += "\"}{\\fldrslt ";
  }

  void run(const QdFieldExportRecord &record, bool unicode) {
    const CharState state = makeState(record.characterStyle);
    const CharState &current = levels[level];
    // A change in any of the three closes every group, and those still wanted are opened again
    // below. Runs that differ in other ways stay in the same field.
    if (!SameText(state.link, current.link) || !SameText(state.metadata, current.metadata) ||
        state.background != current.background)
      closeGroups();
    if (state.link != nullptr && !SameText(state.link, levels[level].link)) {
      openField((state.flags & kLinkStyle) ? "HYPERLINK" : "ZTANCHOR", state.link);
      // The new level starts as a copy of the one below, because a group inherits the formatting
      // around it; writeSwitches then compares against the right state.
      CharState pushed = levels[level];
      pushed.link = state.link;
      push(pushed);
    }
    if (state.metadata != nullptr && !SameText(state.metadata, levels[level].metadata)) {
      openField("ZTMETADATA", state.metadata);
      CharState pushed = levels[level];
      pushed.metadata = state.metadata;
      push(pushed);
    }
    if (state.background != -1 && state.background != levels[level].background) {
      // The switches below set the background inside the group.
      out += "{";
      push(levels[level]);
    }
    writeSwitches(levels[level], state);
    // Must follow writeSwitches, which needs the old state for comparison.
    levels[level] = state;
    if (unicode) {
      // The direct pointer may be null, in which case the run's units are copied out instead.
      const char16_t *units = QdStringGetCharPtr(record.text);
      if (units != nullptr) {
        WriteUnicode(out, units + record.start, size_t(record.length));
      } else {
        std::u16string copy(size_t(record.length), u'\0');
        QdStringGetChars(record.text, QdRangeMake(uint32_t(record.start), uint32_t(record.length)),
                         copy.data());
        WriteUnicode(out, copy.data(), copy.size());
      }
    } else {
      std::string bytes(size_t(record.length), '\0');
      QdStringGetNativeChars(record.text,
                             QdRangeMake(uint32_t(record.start), uint32_t(record.length)),
                             bytes.data());
      WriteText(out, bytes.data(), bytes.size());
    }
  }
};

bool WriteCallback(void *context, uint32_t event, const QdFieldExportRecord &record) {
  Writer &w = *static_cast<Writer *>(context);
  switch (event) {
    case kQdExportEventParagraphStart:
      w.paragraphStart(record);
      w.paragraphHasText = false;
      break;
    case kQdExportEventNativeRun:
    case kQdExportEventUnicodeRun:
      w.run(record, event == kQdExportEventUnicodeRun);
      if (record.length > 0) w.paragraphHasText = true;
      break;
    case kQdExportEventParagraphEnd:
      // No field or background group spans a paragraph break.
      w.closeGroups();
      if (!record.last) w.out += '\n';
      // A last paragraph that gives no text, an empty one or one a range ends at the start of,
      // is kept by a break of its own; a reader drops a paragraph that a final break merely
      // starts.
      if (record.last && !record.first && !w.paragraphHasText) w.out += "\\par ";
      break;
    case kQdExportEventLineBreak:
      // Writes nothing. A vertical tab in the run text is what gives \line, in WriteText.
      break;
  }
  return true;
}

}  // namespace

bool QdTextExportRtf(QdParagraph *first, int32_t start, int32_t end, std::string *r_rtf,
                     const QdFieldExportDefaults *defaults) {
  const QdFieldExportDefaults own =
      first != nullptr ? QdFieldExportDefaultsOf(*first->getField()) : QdFieldExportDefaults();
  // own is declared at function level so that this pointer stays valid through both walks.
  if (defaults == nullptr) defaults = &own;
  Tables tables;
  const uint32_t collect = kQdExportParagraphs | kQdExportRuns | kQdExportParagraphStyles |
                           kQdExportCharacterStyles | kQdExportEffective;
  QdTextExportParagraphs(defaults, collect, first, start, end, CollectCallback, &tables);
  // The last list has no later paragraph to end it, so it is stored here. Without this call it
  // would be missing from the tables and its paragraphs would keep provisional ids.
  tables.storeDescriptor();
  Writer writer;
  writer.tables = &tables;
  writer.defaults = defaults;
  QdTextExportParagraphs(defaults, collect | kQdExportListNumbers, first, start, end,
                         WriteCallback, &writer);
  // With no paragraphs the header was never written, so the opening brace is supplied here to
  // match the closing one below.
  if (writer.paragraph == 0) writer.out += "{\\rtf1\\ansi ";
  writer.out += "\n}";
  *r_rtf = std::move(writer.out);
  return true;
}

// Builds the text with the overload above, then makes a string object from its bytes. The result
// is false if that creation fails.
bool QdTextExportRtf(QdParagraph *first, int32_t start, int32_t end, QdStringRef *r_rtf,
                     const QdFieldExportDefaults *defaults) {
  std::string rtf;
  return QdTextExportRtf(first, start, end, &rtf, defaults) &&
         QdStringCreateWithNativeChars(rtf.data(), uint32_t(rtf.size()), r_rtf);
}
