// The RTF reader: a tokenizer, a stack of group states and the control words it understands,
// building paragraphs and runs as it goes (see rtf.h). Whatever it does not understand it skips.
#include <errno.h>
#include <iconv.h>
#include <stdio.h>
#include <string.h>

#include <unicode/ucnv.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/text/rtf.h"
#include "engine/text/text_export.h"
#include "engine/text/text_strings.h"
#include "engine/text/text_style.h"

namespace {

// Code pages of the reader: Windows numbers, and these.
constexpr int32_t kCodePageDocument = -1;  // a group without a font of its own
// A charset missing from CharsetCodePage() maps here too, so convertPending() discards bytes set
// in such a font instead of showing them in a wrong alphabet.
constexpr int32_t kCodePageNone = 0;       // text that is dropped
constexpr int32_t kCodePageSymbol = 2;
constexpr int32_t kCodePageMacRoman = 10000;
constexpr int32_t kCodePageJohab = 1361;

// The symbol character set's letters: Greek in place of Latin, and the few symbols lists use.
char16_t SymbolToUnicode(uint8_t byte) {
  // Indexed by distance from A, so G at index 6 gives 0x393, the capital gamma, and not the
  // seventh letter of the Greek alphabet.
  static const char16_t kUpper[26] = {0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393,
                                      0x397, 0x399, 0x3D1, 0x39A, 0x39B, 0x39C, 0x39D,
                                      0x39F, 0x3A0, 0x398, 0x3A1, 0x3A3, 0x3A4, 0x3A5,
                                      0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
  static const char16_t kLower[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3,
                                      0x3B7, 0x3B9, 0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD,
                                      0x3BF, 0x3C0, 0x3B8, 0x3C1, 0x3C3, 0x3C4, 0x3C5,
                                      0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
  if (byte >= 'A' && byte <= 'Z') return kUpper[byte - 'A'];
  if (byte >= 'a' && byte <= 'z') return kLower[byte - 'a'];
  switch (byte) {
    case 0xB7: return 0x2022;
    case 0xA8: return 0x2663;
    case 0xA9: return 0x2666;
    case 0xAA: return 0x2665;
    case 0xAB: return 0x2660;
    case 0xB0: return 0x00B0;
    case 0xB1: return 0x00B1;
    case 0xB4: return 0x00D7;
    case 0xB8: return 0x00F7;
    case 0xA5: return 0x221E;
    case 0xD6: return 0x221A;
    case 0xE5: return 0x2211;
    case 0xF2: return 0x222B;
    case 0x6F: return 0x25CB;
    default: break;
  }
  // ASCII bytes outside the tables stand for themselves. Other bytes move into the private use
  // area at 0xF000, so 0xC0 becomes 0xF0C0 and its original value can still be read from the low
  // eight bits.
  return byte < 0x80 ? char16_t(byte) : char16_t(0xF000 | byte);
}

// Appends the converted text to r_units, and returns false only when iconv has no such converter.
// Undecodable bytes do not fail the call.
bool ConvertJohab(const char *bytes, size_t count, std::u16string *r_units) {
  iconv_t converter = iconv_open("UTF-16LE", "CP1361");
  if (converter == iconv_t(-1)) return false;
  // Four output bytes for each input byte, plus a little slack, leave room for a two-byte
  // replacement even if every input byte is bad.
  std::string output(count * 4 + 4, '\0');
  char *in = const_cast<char *>(bytes), *out = output.data();
  size_t inLeft = count, outLeft = output.size();
  while (inLeft > 0) {
    // iconv converts as much as it can in one call and moves the in and out pointers as it goes.
    // The loop goes round again only after an invalid or truncated sequence, with in pointing at
    // its first byte.
    if (iconv(converter, &in, &inLeft, &out, &outLeft) != size_t(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    // An unconvertible byte becomes U+FFFD.
    if (outLeft < 2) break;
    *out++ = char(0xFD);
    *out++ = char(0xFF);
    outLeft -= 2;
    // Skipping a single byte lets decoding resume at the very next one. Without this step the same
    // bad byte would be tried until the output ran out.
    in++;
    inLeft--;
  }
  iconv_close(converter);
  const size_t produced = (output.size() - outLeft) / 2;
  // The converter writes the low byte first, so the replacement bytes 0xFD and 0xFF are joined
  // here into 0xFFFD.
  for (size_t i = 0; i < produced; i++)
    r_units->push_back(char16_t(uint8_t(output[2 * i]) | uint8_t(output[2 * i + 1]) << 8));
  return true;
}

// --- Control words ---

enum Word : uint8_t {
  // As the first enumerator this is zero, the value a fresh Token holds and LookupWord() returns
  // for a name it does not find. The destination handlers ignore it.
  kWordUnknown,
  kWordAnsi, kWordAnsicpg, kWordB, kWordBin, kWordBlue, kWordBrdrcf, kWordBrdrw, kWordBrdsp,
  kWordBullet, kWordCb, kWordCbpat, kWordCell, kWordCf, kWordChcbpat, kWordColortbl,
  kWordCpg, kWordDeff, kWordDn, kWordF, kWordFcharset, kWordFi, kWordField, kWordFldinst,
  kWordFldrslt, kWordFonttbl, kWordFs, kWordGreen, kWordHeader, kWordHighlight, kWordI,
  kWordIlvl, kWordInfo, kWordLdblquote, kWordLeveltext, kWordLevelnfc, kWordLi, kWordLine,
  kWordList, kWordListid, kWordListlevel, kWordListoverride, kWordListoverridetable,
  kWordListtable, kWordListtext, kWordLquote, kWordLs, kWordMac, kWordNosupersub,
  kWordObject, kWordPar, kWordPard, kWordPc, kWordPca, kWordPict, kWordPlain, kWordPn,
  kWordPndec, kWordPnlcltr, kWordPnlcrm, kWordPnlvl, kWordPnlvlblt, kWordPnlvlbody,
  kWordPntext, kWordPntxta, kWordPntxtb, kWordPnucltr, kWordPnucrm, kWordQc, kWordQl,
  kWordQr, kWordRdblquote, kWordRed, kWordRi, kWordRow, kWordRquote, kWordSa, kWordSb,
  kWordStrike, kWordStylesheet, kWordSub, kWordSuper, kWordTab, kWordTx, kWordU, kWordUc,
  kWordUl, kWordUlnone, kWordUp,
  // Control symbols.
  kWordStar, kWordLineFeed,
};

struct WordRow {
  std::string_view name;
  Word code;
};

// Sorted by name for the binary search.
const WordRow kWords[] = {
    {"ansi", kWordAnsi}, {"ansicpg", kWordAnsicpg}, {"b", kWordB}, {"bin", kWordBin},
    {"blue", kWordBlue}, {"brdrcf", kWordBrdrcf}, {"brdrw", kWordBrdrw}, {"brdsp", kWordBrdsp},
    {"bullet", kWordBullet}, {"cb", kWordCb}, {"cbpat", kWordCbpat}, {"cell", kWordCell},
    {"cf", kWordCf}, {"chcbpat", kWordChcbpat}, {"colortbl", kWordColortbl},
    {"cpg", kWordCpg}, {"deff", kWordDeff}, {"dn", kWordDn}, {"f", kWordF},
    {"fcharset", kWordFcharset}, {"fi", kWordFi}, {"field", kWordField},
    {"fldinst", kWordFldinst}, {"fldrslt", kWordFldrslt}, {"fonttbl", kWordFonttbl},
    {"fs", kWordFs}, {"green", kWordGreen}, {"header", kWordHeader},
    {"highlight", kWordHighlight}, {"i", kWordI}, {"ilvl", kWordIlvl}, {"info", kWordInfo},
    {"ldblquote", kWordLdblquote}, {"levelnfc", kWordLevelnfc}, {"leveltext", kWordLeveltext},
    {"li", kWordLi}, {"line", kWordLine}, {"list", kWordList}, {"listid", kWordListid},
    {"listlevel", kWordListlevel}, {"listoverride", kWordListoverride},
    {"listoverridetable", kWordListoverridetable}, {"listtable", kWordListtable},
    {"listtext", kWordListtext}, {"lquote", kWordLquote}, {"ls", kWordLs}, {"mac", kWordMac},
    {"nosupersub", kWordNosupersub}, {"object", kWordObject}, {"par", kWordPar},
    {"pard", kWordPard}, {"pc", kWordPc}, {"pca", kWordPca}, {"pict", kWordPict},
    {"plain", kWordPlain}, {"pn", kWordPn}, {"pndec", kWordPndec}, {"pnlcltr", kWordPnlcltr},
    {"pnlcrm", kWordPnlcrm}, {"pnlvl", kWordPnlvl}, {"pnlvlblt", kWordPnlvlblt},
    {"pnlvlbody", kWordPnlvlbody}, {"pntext", kWordPntext}, {"pntxta", kWordPntxta},
    {"pntxtb", kWordPntxtb}, {"pnucltr", kWordPnucltr}, {"pnucrm", kWordPnucrm},
    {"qc", kWordQc}, {"ql", kWordQl}, {"qr", kWordQr}, {"rdblquote", kWordRdblquote},
    {"red", kWordRed}, {"ri", kWordRi}, {"row", kWordRow}, {"rquote", kWordRquote},
    {"sa", kWordSa}, {"sb", kWordSb}, {"strike", kWordStrike}, {"stylesheet", kWordStylesheet},
    {"sub", kWordSub}, {"super", kWordSuper}, {"tab", kWordTab}, {"tx", kWordTx},
    {"u", kWordU}, {"uc", kWordUc}, {"ul", kWordUl}, {"ulnone", kWordUlnone}, {"up", kWordUp},
};

// The search finds the first row not less than the name, so an exact comparison must follow: "lin"
// lands on "line" and is rejected. Names are case-sensitive. A row added to kWords out of order
// can make itself or its neighbours unfindable.
Word LookupWord(std::string_view name) {
  const WordRow *end = kWords + sizeof kWords / sizeof kWords[0];
  const WordRow *row = std::lower_bound(
      kWords, end, name, [](const WordRow &r, std::string_view n) { return r.name < n; });
  return row != end && row->name == name ? row->code : kWordUnknown;
}

// --- Tokens ---

enum class TokenKind : uint8_t { End, Open, Close, Char, Control };

// nextToken() resets this before reading, so a return that leaves kind alone reports the end of
// input. The byte goes with Char; the word and parameter go with Control.
struct Token {
  TokenKind kind = TokenKind::End;
  uint8_t byte = 0;
  // The character came from an escape, so it never ends a name or a quoted argument.
  bool escaped = false;
  Word word = kWordUnknown;
  bool hasParameter = false;
  int32_t parameter = 0;
};

// --- State ---

enum Destination : uint8_t {
  // Characters are dropped here, but skipped() still watches for the few words that turn the group
  // into a destination the reader knows.
  kDestSkip = 0,
  kDestText = 1,
  kDestFontTable = 2,
  kDestColorTable = 3,
  kDestNumbering = 4,
  kDestNumberingText = 5,
  kDestListTable = 7,
  kDestLevelText = 8,
  kDestOverrideTable = 9,
  kDestListText = 10,
  kDestFieldInstruction = 12,
};

enum : uint32_t {
  kFlagItalic = 1,
  kFlagBold = 2,
  kFlagUnderline = 4,
  kFlagSuperscript = 8,
  kFlagSubscript = 16,
  kFlagStrike = 32,
  kFlagLink = 0x40,
};

// Opening a group pushes a copy of the current state and closing it pops the copy, so whatever a
// group sets ends with the group. The few results that must survive, such as a field's link, are
// written to the outer state by closeGroup().
struct GroupState {
  Destination destination = kDestText;
  int32_t codePage = kCodePageDocument;
  int32_t skipValue = 1;
  bool hasFont = false;
  std::u16string fontName;
  uint32_t flags = 0;
  int32_t fontSize = 0;
  // Indexes into the colour table, with -1 for none. The table only grows, so an index accepted by
  // colorEntry() stays valid.
  int32_t textColor = -1, backColor = -1;
  // Paragraph properties.
  int32_t listLevel = 0, ls = 0, listStyle = 0, align = 0;
  // Twentieths of a point as the input gives them. endParagraph() does the division, so the
  // comparison below sees the exact values.
  int32_t borderWidth = 0, borderSpacing = 0, firstIndent = 0, leftIndent = 0, rightIndent = 0;
  int32_t spaceBefore = 0, spaceAfter = 0;
  int32_t paragraphColor = -1, borderColor = -1;
  std::u16string lineMetadata;
  // Run properties kept by fields.
  std::u16string metadata, link;

  // Decides whether closing a group must flush first. A new paragraph property has to be added
  // here as well, or text waiting in the inner group would get the outer group's value for it.
  bool sameParagraph(const GroupState &o) const {
    return listStyle == o.listStyle && listLevel == o.listLevel && ls == o.ls &&
           align == o.align && borderWidth == o.borderWidth &&
           borderSpacing == o.borderSpacing && firstIndent == o.firstIndent &&
           leftIndent == o.leftIndent && rightIndent == o.rightIndent &&
           spaceBefore == o.spaceBefore && spaceAfter == o.spaceAfter &&
           paragraphColor == o.paragraphColor && borderColor == o.borderColor &&
           lineMetadata == o.lineMetadata;
  }
};

// What one run of text looks like. flushText() compares two of these, so formatting that is
// switched off and straight on again does not split the run.
struct RunAttributes {
  int32_t textColor = -1, backColor = -1;
  bool hasFont = false;
  std::u16string fontName;
  int32_t size = 0;
  uint16_t style = 0;
  int16_t shift = 0;
  std::u16string link, metadata;

  bool operator==(const RunAttributes &o) const {
    return textColor == o.textColor && backColor == o.backColor && hasFont == o.hasFont &&
           fontName == o.fontName && size == o.size && style == o.style && shift == o.shift &&
           link == o.link && metadata == o.metadata;
  }
};

// Holds the charset as the font table states it. It becomes a code page only when \f selects the
// font.
struct FontEntry {
  int32_t number;
  std::u16string name;
  int32_t charset;
};

// One style for each of the nine levels, with zero meaning that no style has been found for that
// level yet.
struct ListEntry {
  int32_t id = -1;
  uint8_t styles[9] = {};
};

// Links the number a paragraph gives with \ls to the id of a list in the list table.
struct OverrideEntry {
  int32_t ls = -1, id = -1;
};

// Turns the charset number of a font into a Windows code page. Charset 1, which means the
// document's own code page, is handled by the caller and must not be passed here, as it would come
// back as none.
int32_t CharsetCodePage(int32_t charset) {
  switch (charset) {
    case 0: return 1252;
    case 2: return kCodePageSymbol;
    case 77: return kCodePageMacRoman;
    case 128: return 932;
    case 129: return 949;
    case 130: return kCodePageJohab;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    default: return kCodePageNone;
  }
}

// Takes a 64-bit value so that the parser can hand over a number wider than the result without
// wrapping it.
int32_t Clamp(int64_t value, int32_t low, int32_t high) {
  return value < low ? low : value > high ? high : int32_t(value);
}

// Tokens from nextToken() pass through run(), which keeps the group stack, to the handler of the
// current destination. Text gathers in pendingBytes_ and then pendingText_ until flushText() turns
// it into a run of the last paragraph. The reader points into the caller's bytes and copies none
// of them up front, so they must outlive it.
class Reader {
 public:
  Reader(QdParagraphOwner *owner, const char *bytes, size_t length)
      : owner_(owner), cursor_(reinterpret_cast<const uint8_t *>(bytes)),
        end_(reinterpret_cast<const uint8_t *>(bytes) + length) {
    // The document's own state, below every group. closeGroup() refuses to pop it, so state() has
    // an element to return throughout.
    stack_.emplace_back();
    // The placeholder that holds runs before the first paragraph; dropped when others follow.
    QdFieldAppendParagraph(owner_, &list_, nullptr);
  }

  // Runs once per reader. After an error the text read so far is still flushed, so the caller gets
  // both the error and the paragraphs that came before it.
  QdRtfError read() {
    QdRtfError error = run();
    flushText(true);
    // The list is circular, so a head whose next is itself is the placeholder alone. It is then
    // kept, and input without text or breaks yields one empty paragraph.
    if (list_->next() != list_) {
      QdListNode *head = list_;
      delete static_cast<QdParagraph *>(list_->removeFrom(&head));
      list_ = static_cast<QdParagraph *>(head);
    }
    // endParagraph() merges the blocks of a paragraph when the next one starts, which leaves the
    // last paragraph to be merged here.
    list_->prev()->mergeBlocks();
    return error;
  }

  // Passes ownership to the caller and leaves null behind. The class has no destructor to free the
  // list, so a reader that has been run must have its paragraphs taken.
  QdParagraph *takeParagraphs() { return std::exchange(list_, nullptr); }

 private:
  GroupState &state() { return stack_.back(); }

  // --- Tokenizer ---

  void skipLineEnds() {
    while (cursor_ < end_ && (*cursor_ == '\r' || *cursor_ == '\n')) cursor_++;
  }

  static int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads one token and moves the cursor past it. The end of input is a token of kind End, not an
  // error; errors are for malformed escapes and control words, and they stop the whole read.
  QdRtfError nextToken(Token *r_token) {
    Token &token = *r_token;
    token = Token();
    skipLineEnds();
    // Bytes announced by \bin come out as escaped characters, so a brace among them does not open
    // or close a group.
    if (binaryLeft_ > 0) {
      if (cursor_ >= end_) {
        binaryLeft_ = 0;
        return kQdRtfErrorNone;
      }
      binaryLeft_--;
      token.kind = TokenKind::Char;
      token.byte = *cursor_++;
      token.escaped = true;
      return kQdRtfErrorNone;
    }
    if (cursor_ >= end_) return kQdRtfErrorNone;
    const uint8_t c = *cursor_++;
    if (c == '{' || c == '}') {
      token.kind = c == '{' ? TokenKind::Open : TokenKind::Close;
      return kQdRtfErrorNone;
    }
    if (c != '\\') {
      token.kind = TokenKind::Char;
      token.byte = c;
      return kQdRtfErrorNone;
    }
    if (cursor_ >= end_ || *cursor_ == 0) return kQdRtfErrorEndInControlWord;
    const uint8_t next = *cursor_;
    if (next == '\'') {
      // Needs the quote and both digits, three bytes in all. \'e9 gives the byte 0xE9, whose
      // meaning depends on the code page in force.
      if (end_ - cursor_ < 3) return kQdRtfErrorBadHex;
      const int high = HexValue(cursor_[1]), low = HexValue(cursor_[2]);
      if (high < 0 || low < 0) return kQdRtfErrorBadHex;
      cursor_ += 3;
      token.kind = TokenKind::Char;
      token.byte = uint8_t(high << 4 | low);
      token.escaped = true;
      return kQdRtfErrorNone;
    }
    // These are the three characters RTF must escape to show literally. They leave as Char tokens,
    // so run() does not take an escaped brace for a group.
    if (next == '\\' || next == '{' || next == '}') {
      cursor_++;
      token.kind = TokenKind::Char;
      token.byte = next;
      token.escaped = true;
      return kQdRtfErrorNone;
    }
    const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
    token.kind = TokenKind::Control;
    // A control symbol is one character long and takes no parameter or delimiter. An unknown one
    // is consumed and later ignored.
    if (!letter) {
      cursor_++;
      token.word = next == '*' ? kWordStar : (next == '\n' || next == '\r') ? kWordLineFeed
                                                                           : kWordUnknown;
      return kQdRtfErrorNone;
    }
    const uint8_t *name = cursor_;
    while (cursor_ < end_ && ((*cursor_ >= 'a' && *cursor_ <= 'z') ||
                              (*cursor_ >= 'A' && *cursor_ <= 'Z')))
      cursor_++;
    if (cursor_ - name > 31) return kQdRtfErrorControlWordTooLong;
    token.word = LookupWord(std::string_view(reinterpret_cast<const char *>(name),
                                             size_t(cursor_ - name)));
    const uint8_t *parameter = cursor_;
    if (cursor_ < end_ && *cursor_ == '-') cursor_++;
    int64_t value = 0;
    while (cursor_ < end_ && *cursor_ >= '0' && *cursor_ <= '9') {
      // Saturates: the value is clamped before anything uses it.
      if (value < int64_t(1) << 40) value = value * 10 + (*cursor_ - '0');
      cursor_++;
    }
    // The length counts the minus sign as well as the digits.
    if (cursor_ - parameter > 19) return kQdRtfErrorParameterTooLong;
    // A minus sign without digits is consumed but does not count as a parameter, so "\b-" turns
    // bold on just like "\b".
    if (cursor_ > parameter && !(cursor_ - parameter == 1 && *parameter == '-')) {
      token.hasParameter = true;
      // Clamping to -INT32_MAX keeps INT32_MIN out, so later code can negate a parameter, as
      // endParagraph() does with the first indent, without overflow. An input of 99999999999
      // becomes 2147483647.
      token.parameter = Clamp(*parameter == '-' ? -value : value, -INT32_MAX, INT32_MAX);
    }
    if (cursor_ < end_ && *cursor_ == 0) return kQdRtfErrorEndInControlWord;
    // One space after a control word is its delimiter and not text. A second space would be read
    // as a character.
    if (cursor_ < end_ && *cursor_ == ' ') cursor_++;
    return kQdRtfErrorNone;
  }

  // --- The loop ---

  QdRtfError run() {
    Token token;
    for (;;) {
      if (QdRtfError error = nextToken(&token)) return error;
      if (skipCount_ > 0 && token.kind != TokenKind::Open && token.kind != TokenKind::Close &&
          token.kind != TokenKind::End) {
        skipCount_--;
        // A \bin and its data count as one skipped token, so the data has to be jumped over here
        // or its bytes would be read as RTF.
        if (token.kind == TokenKind::Control && token.word == kWordBin && token.parameter > 0)
          skipBytes(token.parameter);
        continue;
      }
      skipCount_ = 0;
      switch (token.kind) {
        case TokenKind::End:
          return kQdRtfErrorNone;
        case TokenKind::Open:
          // The stack also holds the document's state, so exactly kQdRtfMaxGroupDepth nested
          // groups are accepted and the next one is refused.
          if (stack_.size() > size_t(kQdRtfMaxGroupDepth)) return kQdRtfErrorTooDeep;
          stack_.push_back(stack_.back());
          break;
        case TokenKind::Close:
          if (QdRtfError error = closeGroup()) return error;
          break;
        case TokenKind::Control:
          if (token.word == kWordBin && token.hasParameter) {
            // Never past the input's end.
            binaryLeft_ = std::min<int64_t>(std::max(token.parameter, 0), end_ - cursor_);
            break;
          }
          [[fallthrough]];
        case TokenKind::Char:
          dispatch(token);
          break;
      }
    }
  }

  void skipBytes(int64_t count) {
    cursor_ += std::min<int64_t>(count, end_ - cursor_);
  }

  // Flushes if needed, pops, then hands results to the outer state, in that order. A closing brace
  // without an open group is an error.
  QdRtfError closeGroup() {
    if (stack_.size() <= 1) return kQdRtfErrorUnbalanced;
    const GroupState &inner = stack_.back();
    // The flush comes before the pop because endParagraph() and makeAttributes() read the top of
    // the stack. Popped first, the waiting text would start a paragraph with the outer group's
    // alignment and indents.
    if (!inner.sameParagraph(stack_[stack_.size() - 2])) flushText(true);
    GroupState popped = std::move(stack_.back());
    stack_.pop_back();
    GroupState &outer = state();
    // The \pn group describes the paragraph it stands in, so its result goes to the enclosing
    // state. Its levels count from 1 and listLevel counts from 0.
    if (popped.destination == kDestNumbering) {
      outer.listStyle = numberingStyle_;
      outer.listLevel = numberingLevel_ - 1;
    }
    // List text made up of nothing but spaces, or of nothing at all, marks the paragraph as a list
    // item without a marker.
    if (popped.destination == kDestListText && blankListText_) outer.listStyle = kQdListStyleSkip;
    // Waits for the outermost instruction group, since an instruction may be spread over nested
    // groups. The result goes to the field's group, from which the result group that follows
    // inherits the link.
    if (popped.destination == kDestFieldInstruction &&
        outer.destination != kDestFieldInstruction)
      applyFieldInstruction();
    // The outer formatting is in force again and may differ. flushText() compares the two later,
    // so nothing is split if they turn out equal.
    attributesChanged_ = true;
    return kQdRtfErrorNone;
  }

  void dispatch(const Token &token) {
    switch (state().destination) {
      case kDestSkip: return skipped(token);
      case kDestText: return text(token);
      case kDestFontTable: return fontTable(token);
      case kDestColorTable: return colorTable(token);
      case kDestNumbering: return numbering(token);
      case kDestNumberingText: return numberingText(token);
      case kDestListTable: return listTable(token);
      case kDestLevelText: return levelText(token);
      case kDestOverrideTable: return overrideTable(token);
      case kDestListText: return listText(token);
      case kDestFieldInstruction: return fieldInstruction(token);
    }
  }

  // A character of the current code page, or of the document's, as UTF-16.
  char16_t convertOne(uint8_t byte) {
    std::u16string units;
    int32_t codePage = state().codePage == kCodePageDocument ? documentCodePage_
                                                             : state().codePage;
    // The native mapping handles Windows 1252 without opening a converter. Other code pages go
    // through QdRtfConvertCodePage(), and a byte that cannot be converted gives 0.
    if (codePage == 1252 || codePage == kCodePageDocument) return QdUnicodeMapFromNative(char(byte));
    if (!QdRtfConvertCodePage(uint32_t(codePage), reinterpret_cast<const char *>(&byte), 1,
                              &units) ||
        units.empty())
      return 0;
    return units[0];
  }

  // Writers put \* before destinations that older readers may not know, and text() answers \* by
  // skipping the group. The words below wake the group again, as in {\*\fldinst ...}.
  void skipped(const Token &token) {
    if (token.kind != TokenKind::Control) return;
    switch (token.word) {
      case kWordPn:
        // Once a list table has been read, paragraphs get their numbering from it through \ls, and
        // the older \pn description is ignored.
        if (lists_.empty()) {
          state().destination = kDestNumbering;
          numberingStyle_ = 0;
          numberingLevel_ = 1;
        }
        break;
      case kWordListtable: state().destination = kDestListTable; break;
      case kWordListoverridetable: state().destination = kDestOverrideTable; break;
      case kWordFldinst:
        state().destination = kDestFieldInstruction;
        instruction_.clear();
        instructionEscaped_.clear();
        break;
      default: break;
    }
  }

  // --- Document text ---

  void appendUnit(char16_t unit) {
    // Bytes still waiting come before this unit in the text, so they must be converted first to
    // keep the order.
    convertPending();
    pendingText_ += unit;
  }

  // Moves pendingBytes_ to the end of pendingText_ under the code page they arrived in. A failed
  // conversion drops the bytes, as does kCodePageNone.
  void convertPending() {
    if (pendingBytes_.empty()) return;
    if (pendingCodePage_ == 1252) {
      // This code page gives one unit for each byte, so the space can be made first and filled in
      // place.
      const size_t at = pendingText_.size();
      pendingText_.resize(at + pendingBytes_.size());
      QdUnicodeMapRunFromNative(pendingBytes_.data(), uint32_t(pendingBytes_.size()),
                                pendingText_.data() + at);
    } else if (pendingCodePage_ != kCodePageNone) {
      QdRtfConvertCodePage(uint32_t(pendingCodePage_), pendingBytes_.data(),
                           pendingBytes_.size(), &pendingText_);
    }
    pendingBytes_.clear();
  }

  // Bytes are collected and not converted one by one, because a character may take two of them:
  // \'82\'a0 in code page 932 are two tokens but the single character U+3042.
  void appendByte(uint8_t byte) {
    const int32_t codePage = state().codePage == kCodePageDocument ? documentCodePage_
                                                                   : state().codePage;
    // Bytes of different code pages must not share a conversion, so the waiting ones are converted
    // before the page changes.
    if (codePage != pendingCodePage_) {
      convertPending();
      pendingCodePage_ = codePage;
    }
    pendingBytes_ += char(byte);
  }

  // Must run before text is added. It puts in the tab owed by an earlier \cell and closes the run
  // if the formatting has changed, so that the new text starts under its own attributes.
  void beforeText() {
    if (cellPending_) {
      cellPending_ = false;
      if (attributesChanged_) flushText(false);
      appendUnit(u'\t');
    }
    if (attributesChanged_) flushText(false);
  }

  // Text still waiting starts its own paragraph during the flush. If the flag is still set
  // afterwards, the paragraph had no text and is added empty: "a\par\par b" gives a, an empty
  // paragraph and b. The next paragraph is only noted, so a final \par adds nothing after it.
  void paragraphBreak() {
    flushText(true);
    if (paragraphPending_) endParagraph();
    paragraphPending_ = true;
  }

  // \b and \b1 turn the flag on, and \b0 turns it off.
  void setFlag(uint32_t flag, const Token &token) {
    if (token.hasParameter && token.parameter == 0)
      state().flags &= ~flag;
    else
      state().flags |= flag;
  }

  // A colour table entry, or -1 for none or an entry the table does not hold.
  int32_t colorEntry(int32_t index) const {
    // The check is made when the colour is chosen, so the table must come before the text that
    // uses it. A colour named earlier counts as none.
    return index >= 0 && size_t(index) < colors_.size() ? index : -1;
  }

  void text(const Token &token) {
    if (token.kind == TokenKind::Char) {
      beforeText();
      appendByte(token.byte);
      return;
    }
    GroupState &s = state();
    const int32_t n = token.parameter;
    switch (token.word) {
      case kWordPar:
      case kWordLine:
      case kWordLineFeed:
        paragraphBreak();
        break;
      case kWordRow:
        // The last cell of a row owes no tab, so "a\cell b\cell\row" gives a, a tab and b, with no
        // tab at the end.
        cellPending_ = false;
        paragraphBreak();
        break;
      case kWordCell:
        // A tab still owed here means that the cell just ended was empty. Writing it now keeps the
        // columns after it in place.
        if (cellPending_) appendUnit(u'\t');
        if (attributesChanged_) flushText(false);
        cellPending_ = true;
        break;
      case kWordTab: beforeText(); appendUnit(u'\t'); break;
      case kWordBullet: beforeText(); appendUnit(0x2022); break;
      case kWordLquote: beforeText(); appendUnit(0x2018); break;
      case kWordRquote: beforeText(); appendUnit(0x2019); break;
      case kWordLdblquote: beforeText(); appendUnit(0x201C); break;
      case kWordRdblquote: beforeText(); appendUnit(0x201D); break;
      case kWordU: {
        const char16_t unit = char16_t(uint32_t(int64_t(n) & 0xFFFF));
        if (unit == 0x2028 || unit == 0x2029) {
          paragraphBreak();
        } else {
          beforeText();
          appendUnit(unit);
        }
        skipCount_ = s.skipValue;
        break;
      }
      case kWordUc: s.skipValue = Clamp(n, 0, 16); break;
      case kWordPard:
        // Paragraph properties do not set attributesChanged_, since they are not part of a run.
        // endParagraph() reads them when the paragraph's first run is flushed, so the last value
        // given before that counts.
        s.listStyle = s.listLevel = s.ls = 0;
        s.borderWidth = s.borderSpacing = s.firstIndent = s.leftIndent = s.rightIndent = 0;
        s.spaceBefore = s.spaceAfter = s.align = 0;
        s.paragraphColor = s.borderColor = -1;
        break;
      case kWordQl: s.align = 0; break;
      case kWordQc: s.align = 1; break;
      case kWordQr: s.align = 2; break;
      case kWordFi: s.firstIndent = n; break;
      case kWordLi: s.leftIndent = n; break;
      case kWordRi: s.rightIndent = n; break;
      case kWordSb: s.spaceBefore = n; break;
      case kWordSa: s.spaceAfter = n; break;
      case kWordBrdrw: s.borderWidth = n; break;
      case kWordBrdsp: s.borderSpacing = n; break;
      case kWordCbpat: s.paragraphColor = colorEntry(n); break;
      case kWordBrdrcf: s.borderColor = colorEntry(n); break;
      case kWordLs: s.ls = n; break;
      case kWordIlvl:
        // Levels outside 0 to 8 are ignored, which keeps the level within the nine styles of a
        // ListEntry.
        if (n >= 0 && n <= 8) s.listLevel = n;
        break;
      case kWordB: setFlag(kFlagBold, token); attributesChanged_ = true; break;
      case kWordI: setFlag(kFlagItalic, token); attributesChanged_ = true; break;
      case kWordUl: setFlag(kFlagUnderline, token); attributesChanged_ = true; break;
      case kWordStrike: setFlag(kFlagStrike, token); attributesChanged_ = true; break;
      // Superscript and subscript exclude each other: turning one on turns the other off, as
      // the writer switches straight from one to the other.
      case kWordSuper:
      case kWordUp:
        setFlag(kFlagSuperscript, token);
        if (s.flags & kFlagSuperscript) s.flags &= ~kFlagSubscript;
        attributesChanged_ = true;
        break;
      case kWordSub:
      case kWordDn:
        setFlag(kFlagSubscript, token);
        if (s.flags & kFlagSubscript) s.flags &= ~kFlagSuperscript;
        attributesChanged_ = true;
        break;
      case kWordUlnone: s.flags &= ~kFlagUnderline; attributesChanged_ = true; break;
      case kWordNosupersub:
        s.flags &= ~(kFlagSuperscript | kFlagSubscript);
        attributesChanged_ = true;
        break;
      case kWordPlain:
        s.hasFont = false;
        s.fontName.clear();
        s.flags = 0;
        s.fontSize = 0;
        attributesChanged_ = true;
        break;
      case kWordF: {
        // A font number that is not in the table leaves charset 0, so its text is read as Windows
        // 1252 and carries no font name.
        int32_t charset = 0;
        s.hasFont = false;
        s.fontName.clear();
        auto found = fontNumbers_.find(n);
        if (found != fontNumbers_.end()) {
          const FontEntry &font = fonts_[found->second];
          s.hasFont = true;
          s.fontName = font.name;
          charset = font.charset;
        }
        s.codePage = charset == 1 ? kCodePageDocument : CharsetCodePage(charset);
        attributesChanged_ = true;
        break;
      }
      case kWordFs: s.fontSize = Clamp(n, 0, 0xFFFF); attributesChanged_ = true; break;
      case kWordCf: s.textColor = colorEntry(n); attributesChanged_ = true; break;
      case kWordCb:
      case kWordChcbpat:
      case kWordHighlight:
        s.backColor = colorEntry(n);
        attributesChanged_ = true;
        break;
      case kWordAnsi: documentCodePage_ = 1252; break;
      case kWordMac: documentCodePage_ = kCodePageMacRoman; break;
      case kWordPc: documentCodePage_ = 437; break;
      case kWordPca: documentCodePage_ = 850; break;
      case kWordAnsicpg:
        if (n > 0) documentCodePage_ = n;
        break;
      case kWordFonttbl: s.destination = kDestFontTable; break;
      case kWordColortbl: s.destination = kDestColorTable; break;
      case kWordListtable: s.destination = kDestListTable; break;
      case kWordListoverridetable: s.destination = kDestOverrideTable; break;
      case kWordFldinst:
        s.destination = kDestFieldInstruction;
        instruction_.clear();
        instructionEscaped_.clear();
        break;
      // Holds the marker text that the writer spelled out for older readers. It is not added to
      // the paragraph; listText() just notes whether it is blank.
      case kWordListtext:
        s.destination = kDestListText;
        blankListText_ = true;
        break;
      // The whole group is skipped, and nested groups inherit that. skipped() can still pick up a
      // known destination after \*.
      case kWordStar:
      case kWordHeader:
      case kWordStylesheet:
      case kWordInfo:
      case kWordObject:
      case kWordPict:
      case kWordPntext:
        s.destination = kDestSkip;
        break;
      default:
        break;
    }
  }

  // --- Tables ---

  void fontTable(const Token &token) {
    if (token.kind == TokenKind::Control) {
      switch (token.word) {
        case kWordF:
          // Starts a new entry. The name's characters follow, and an unescaped semicolon stores
          // it.
          fontNumber_ = token.parameter;
          fontName_.clear();
          break;
        case kWordFcharset: fontCharset_ = token.parameter; break;
        case kWordU:
          fontName_ += char16_t(uint32_t(int64_t(token.parameter) & 0xFFFF));
          skipCount_ = state().skipValue;
          break;
        case kWordStar: state().destination = kDestSkip; break;
        default: break;
      }
      return;
    }
    // An escaped semicolon belongs to the name. The limits on entries and on name length bound the
    // memory a damaged table can take.
    if (token.byte == ';' && !token.escaped) {
      if (fonts_.size() < 0x10000) {
        // emplace() leaves an existing key alone, so when a number is defined twice, the first
        // font keeps it.
        fontNumbers_.emplace(fontNumber_, fonts_.size());
        fonts_.push_back({fontNumber_, fontName_, fontCharset_});
      }
      fontName_.clear();
    } else if (fontName_.size() < 1024) {
      fontName_ += QdUnicodeMapFromNative(char(token.byte));
    }
  }

  void colorTable(const Token &token) {
    if (token.kind == TokenKind::Control) {
      // Limiting each component to one byte keeps it from spilling into its neighbours, and keeps
      // a real colour from ever equalling the -1 of an empty entry.
      const int32_t value = Clamp(token.parameter, 0, 255);
      switch (token.word) {
        case kWordRed: red_ = value, componentsGiven_ = true; break;
        case kWordGreen: green_ = value, componentsGiven_ = true; break;
        case kWordBlue: blue_ = value, componentsGiven_ = true; break;
        default: break;
      }
      return;
    }
    if (token.byte != ';' || colors_.size() >= 0x10000) return;
    // An entry ended without components, such as the lone semicolon that usually opens the table,
    // stands for the automatic colour. It is stored as -1 so that the indexes of later entries
    // stay right. Red 255, green 128 and blue 0 are stored as 0x0080FF.
    colors_.push_back(componentsGiven_ ? (blue_ << 16 | green_ << 8 | red_) : -1);
    componentsGiven_ = false;
  }

  // levelCounter_ counts from 1 and is 0 until the first \listlevel of a list, when there is no
  // slot to fill.
  void setLevelStyle(uint8_t style) {
    if (lists_.empty() || levelCounter_ < 1) return;
    uint8_t &slot = lists_.back().styles[std::min(levelCounter_, 9) - 1];
    // The first style found wins. A number format read before the level's text is therefore not
    // replaced by the punctuation in that text.
    if (slot == 0) slot = style;
  }

  // Tells apart the small square and the white circle. Every other character, even one that is not
  // a bullet, gives a disc.
  static uint8_t BulletStyle(char16_t unit) {
    return unit == 0x25AA ? kQdListStyleSquare : unit == 0x25E6 ? kQdListStyleCircle
                                                                : kQdListStyleDisc;
  }

  void listTable(const Token &token) {
    if (token.kind != TokenKind::Control) return;
    switch (token.word) {
      case kWordList:
        if (lists_.size() < 0x10000) lists_.emplace_back();
        levelCounter_ = 0;
        break;
      case kWordListid:
        if (!lists_.empty()) {
          lists_.back().id = token.parameter;
          // The index has to follow every change of an id, since FindFirst() takes a missing key
          // to mean that no entry has it.
          Index(&listsById_, token.parameter, lists_.size() - 1);
        }
        break;
      case kWordListlevel:
        // The count stops at 1000, so endless \listlevel words cannot overflow it.
        if (levelCounter_ < 1000) levelCounter_++;
        break;
      case kWordLevelnfc: {
        if (levelCounter_ > 9) break;
        static const uint8_t kFormats[] = {kQdListStyleDecimal, kQdListStyleUpperRoman,
                                           kQdListStyleLowerRoman, kQdListStyleUpperLatin,
                                           kQdListStyleLowerLatin};
        const int32_t n = token.parameter;
        // Other formats leave the slot empty, so that levelText() can choose a bullet from the
        // level's own characters.
        if (n >= 0 && n <= 4) setLevelStyle(kFormats[n]);
        if (n == 22) setLevelStyle(kQdListStyleDecimal);
        break;
      }
      case kWordLeveltext: state().destination = kDestLevelText; break;
      case kWordStar: state().destination = kDestSkip; break;
      default: break;
    }
  }

  void levelText(const Token &token) {
    if (levelCounter_ > 9) return;
    if (token.kind == TokenKind::Char) {
      // Bytes below 32 are the length and the number placeholders that RTF puts in level text, and
      // the semicolon ends it. None of them is a marker.
      if (token.byte >= 32 && token.byte != ';') setLevelStyle(BulletStyle(convertOne(token.byte)));
    } else if (token.word == kWordU) {
      setLevelStyle(BulletStyle(char16_t(uint32_t(int64_t(token.parameter) & 0xFFFF))));
      skipCount_ = state().skipValue;
    }
  }

  void overrideTable(const Token &token) {
    if (token.kind != TokenKind::Control) return;
    switch (token.word) {
      case kWordListoverride:
        if (overrides_.size() < 0x10000) overrides_.emplace_back();
        break;
      case kWordListid:
        if (!overrides_.empty()) overrides_.back().id = token.parameter;
        break;
      case kWordLs:
        if (!overrides_.empty()) {
          // FindFirst() needs this entry in the index under each number it is given, even when a
          // later \ls in the same override replaces the number.
          overrides_.back().ls = token.parameter;
          Index(&overridesByLs_, token.parameter, overrides_.size() - 1);
        }
        break;
      default: break;
    }
  }

  // Reads the older \pn description into numberingStyle_ and numberingLevel_. closeGroup() applies
  // them to the paragraph when the group ends.
  void numbering(const Token &token) {
    if (token.kind != TokenKind::Control) return;
    switch (token.word) {
      case kWordPnlvl: numberingLevel_ = Clamp(token.parameter, 1, 9); break;
      case kWordPnlvlblt: numberingStyle_ = kQdListStyleDisc, numberingLevel_ = 1; break;
      case kWordPnlvlbody: numberingStyle_ = kQdListStyleDecimal, numberingLevel_ = 1; break;
      case kWordPndec: numberingStyle_ = kQdListStyleDecimal; break;
      case kWordPnlcltr: numberingStyle_ = kQdListStyleLowerLatin; break;
      case kWordPnlcrm: numberingStyle_ = kQdListStyleLowerRoman; break;
      case kWordPnucltr: numberingStyle_ = kQdListStyleUpperLatin; break;
      case kWordPnucrm: numberingStyle_ = kQdListStyleUpperRoman; break;
      case kWordPntxtb: state().destination = kDestNumberingText; break;
      case kWordPntxta: state().destination = kDestSkip; break;
      default: break;
    }
  }

  void numberingText(const Token &token) {
    char16_t unit = 0;
    if (token.kind == TokenKind::Char) {
      unit = convertOne(token.byte);
    } else if (token.word == kWordU) {
      unit = char16_t(uint32_t(int64_t(token.parameter) & 0xFFFF));
      skipCount_ = state().skipValue;
    }
    if (unit != 0) numberingStyle_ = BulletStyle(unit);
  }

  void listText(const Token &token) {
    if (token.kind == TokenKind::Char) {
      // A character that cannot be converted gives 0, which is not a space, so it counts as a
      // visible marker.
      if (convertOne(token.byte) != u' ') blankListText_ = false;
    } else if (token.word == kWordU) {
      if ((int64_t(token.parameter) & 0xFFFF) != 0x20) blankListText_ = false;
      skipCount_ = state().skipValue;
    }
  }

  // --- Fields ---

  void fieldInstruction(const Token &token) {
    // Past about a million units the rest of the instruction is dropped. An argument cut off there
    // has no closing quote, so applyFieldInstruction() ignores it.
    if (instruction_.size() >= 0x100000) return;
    if (token.kind == TokenKind::Char) {
      instruction_ += QdUnicodeMapFromNative(char(token.byte));
      // Kept in step with instruction_, one flag for each unit, because the parser looks both up
      // by the same index.
      instructionEscaped_.push_back(token.escaped);
    } else if (token.word == kWordU) {
      instruction_ += char16_t(uint32_t(int64_t(token.parameter) & 0xFFFF));
      instructionEscaped_.push_back(true);
      skipCount_ = state().skipValue;
    }
  }

  // Expects a keyword, spaces and an argument in quotes, and changes nothing if any part is
  // missing. For hyperlink "a\'22b" the keyword is matched as HYPERLINK and the argument is a"b,
  // because the quote written as \'22 is escaped and does not end it.
  void applyFieldInstruction() {
    const std::u16string &text = instruction_;
    auto quote = [&](size_t i) { return text[i] == u'"' && !instructionEscaped_[i]; };
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) i++;
    const size_t keywordStart = i;
    while (i < text.size() && text[i] != u' ') i++;
    if (i >= text.size()) return;
    std::u16string keyword = text.substr(keywordStart, i - keywordStart);
    for (char16_t &unit : keyword)
      if (unit >= u'a' && unit <= u'z') unit = char16_t(unit - 32);
    while (i < text.size() && text[i] == u' ') i++;
    // A switch between the keyword and the quote also ends the parsing here, without a link.
    if (i >= text.size() || !quote(i)) return;
    const size_t argumentStart = ++i;
    while (i < text.size() && !quote(i)) i++;
    if (i >= text.size()) return;
    const std::u16string argument = text.substr(argumentStart, i - argumentStart);
    GroupState &s = state();
    if (keyword == u"HYPERLINK") {
      s.link = argument;
      // The flag adds the link bit to the text style. An anchor stores its name in the same member
      // but leaves the flag alone, so it is not styled as a link.
      s.flags |= kFlagLink;
    } else if (keyword == u"ZTANCHOR") {
      s.link = argument;
    } else if (keyword == u"ZTMETADATA") {
      s.metadata = argument;
    } else if (keyword == u"ZTLINEMETADATA") {
      s.lineMetadata = argument;
    }
  }

  // --- Runs and paragraphs ---

  uint32_t colorValue(int32_t entry) const {
    // The entry must be a valid index that does not hold -1, which the callers check. The stored
    // 0x0080FF of an orange comes back as 0xFFFF8000.
    const int32_t packed = colors_[size_t(entry)];
    // Table entries hold blue high and red low; the text model packs red high.
    return 0xFF000000u | uint32_t(packed & 0xFF) << 16 | uint32_t(packed & 0xFF00) |
           uint32_t(packed >> 16 & 0xFF);
  }

  RunAttributes makeAttributes() const {
    const GroupState &s = stack_.back();
    RunAttributes a;
    // An automatic colour becomes -1, the same as no colour, so the two compare equal and do not
    // split a run.
    a.textColor = s.textColor >= 0 && colors_[size_t(s.textColor)] != -1 ? s.textColor : -1;
    a.backColor = s.backColor >= 0 && colors_[size_t(s.backColor)] != -1 ? s.backColor : -1;
    a.hasFont = s.hasFont;
    a.fontName = s.fontName;
    // RTF gives sizes in half points, and this turns them into pixels at 96 to the inch: \fs24 is
    // 12 points and gives 24 * 96 / 144 = 16.
    a.size = int32_t(int64_t(s.fontSize) * 96 / 144);
    uint16_t style = kQdTextStylePlain;
    // Bold assigns the whole value, so it has to come before the bits that are added to it.
    if (s.flags & kFlagBold) style = 0x57;
    if (s.flags & kFlagItalic) style |= kQdTextStyleItalicBit;
    if (s.flags & kFlagUnderline) style |= kQdTextStyleUnderlineBit;
    if (s.flags & kFlagStrike) style |= kQdTextStyleStrikeoutBit;
    if (s.flags & kFlagLink) style |= kQdTextStyleLinkBit;
    a.style = style;
    // A negative shift raises the text and a positive one lowers it.
    a.shift = (s.flags & kFlagSuperscript) ? -4 : (s.flags & kFlagSubscript) ? 4 : 0;
    a.link = s.link;
    a.metadata = s.metadata;
    return a;
  }

  // Ends the current run if there is a reason to: when forced, or when the formatting really
  // differs. Otherwise the text stays and later text joins it. Either way the change flag is
  // cleared and current_ describes the state from here on.
  void flushText(bool force) {
    RunAttributes next;
    if (attributesChanged_) next = makeAttributes();
    convertPending();
    // current_ still describes the waiting text at this point, and the new attributes are held in
    // next. Replacing current_ before emitRun() would give the old text the new formatting.
    if (!pendingText_.empty() && (force || (attributesChanged_ && !(next == current_)))) {
      // The paragraph is created just before its first run, by which time its properties have been
      // read.
      if (paragraphPending_) endParagraph();
      emitRun();
      pendingText_.clear();
    }
    if (attributesChanged_) {
      current_ = std::move(next);
      attributesChanged_ = false;
    }
  }

  static bool MakeString(const std::u16string &units, QdStringRef *r_string) {
    return QdStringCreateWithChars(units.data(), uint32_t(units.size()), r_string);
  }

  // Each attribute sets a mask bit along with its value, so the ones left out are simply absent. A
  // string that cannot be created drops its attribute and keeps the text.
  void emitRun() {
    QdCharacterStyle style;
    // Declared for the whole function because style refers to what they hold until the run has
    // been appended.
    QdAutoRef<QdStringRef> link, metadata;
    QdAutoRef<QdNameRef> font;
    if (current_.textColor >= 0) style.mask |= 1, style.foreColor = colorValue(current_.textColor);
    if (current_.backColor >= 0) style.mask |= 2, style.backColor = colorValue(current_.backColor);
    if (!current_.link.empty() && MakeString(current_.link, &link))
      style.mask |= 4, style.linkText = link;
    if (!current_.metadata.empty() && MakeString(current_.metadata, &metadata))
      style.mask |= 0x10, style.metadata = metadata;
    QdAutoRef<QdStringRef> fontText;
    if (current_.hasFont && !current_.fontName.empty() && MakeString(current_.fontName, &fontText) &&
        QdNameCreate(fontText, &font))
      style.mask |= 0x20, style.fontName = font;
    if (current_.style != 0) style.mask |= 0x40, style.textStyle = current_.style;
    if (current_.size > 0) style.mask |= 0x80, style.textSize = uint16_t(std::min(current_.size, 0xFFFF));
    if (current_.shift != 0) style.mask2 |= 1, style.textShift = current_.shift;
    // list_ is the head of a circular list, so its prev is the last paragraph, the one
    // endParagraph() added most recently.
    QdFieldAppendRun(owner_, list_->prev(), &style, pendingText_.data(),
                     uint32_t(pendingText_.size()), true);
  }

  // The style of the list paragraph the state describes, with its depth; 0 for none.
  // The index of the first entry whose key is the value: through the index, which keeps the
  // first entry each key was given to, or by a scan when that entry's key changed since.
  template <typename Entry>
  static int32_t FindFirst(std::unordered_map<int32_t, size_t> &index,
                           const std::vector<Entry> &entries, int32_t value,
                           int32_t Entry::*key) {
    // Every entry given the key was indexed under it, so a key not indexed has no entry.
    auto found = index.find(value);
    if (found == index.end()) return -1;
    if (entries[found->second].*key == value) return int32_t(found->second);
    for (size_t i = 0; i < entries.size(); i++)
      if (entries[i].*key == value) {
        found->second = i;
        return int32_t(i);
      }
    // No entry holds the value any more. Removing the key makes the next lookup of it a quick miss
    // instead of another full scan.
    index.erase(found);
    return -1;
  }
  static void Index(std::unordered_map<int32_t, size_t> *index, int32_t key, size_t entry) {
    auto [it, added] = index->emplace(key, entry);
    if (!added && entry < it->second) it->second = entry;
  }

  uint8_t listStyleOf(const GroupState &s, int32_t *r_depth) {
    *r_depth = s.listLevel + 1;
    // Without a list table, the style comes from \pn or from blank list text.
    if (lists_.empty()) return uint8_t(Clamp(s.listStyle, 0, 9));
    if (s.listStyle == kQdListStyleSkip) return kQdListStyleSkip;
    // With a list table, the chain runs from \ls through the override to a list id, then to the
    // list and the style of its level. A break anywhere in the chain gives 0, an ordinary
    // paragraph.
    if (s.ls == 0) return 0;
    // The first override of the number, and the first list of its id.
    const int32_t override = FindFirst(overridesByLs_, overrides_, s.ls, &OverrideEntry::ls);
    if (override < 0) return 0;
    const int32_t list = FindFirst(listsById_, lists_, overrides_[size_t(override)].id, &ListEntry::id);
    if (list < 0) return 0;
    return lists_[size_t(list)].styles[std::min(s.listLevel, 8)];
  }

  // Finishes the last paragraph and appends the next one, with its properties taken from the top
  // of the stack. It therefore has to run while the group that holds the paragraph's text is still
  // open.
  void endParagraph() {
    paragraphPending_ = false;
    const GroupState &s = stack_.back();
    list_->prev()->mergeBlocks();
    QdParagraph *paragraph = QdFieldAppendParagraph(owner_, &list_, nullptr);
    if (s.align == 1 || s.align == 2) paragraph->setTextAlign(uint8_t(s.align));
    // RTF measures in twentieths of a point, so 720 becomes 36. Anything below 20 in size divides
    // to zero and sets no attribute.
    if (s.borderWidth / 20 > 0) paragraph->setBorderWidth(uint32_t(s.borderWidth / 20));
    if (s.borderSpacing / 20 > 0) paragraph->setPadding(uint32_t(s.borderSpacing / 20));
    int32_t depth = 0;
    const uint8_t listStyle = listStyleOf(s, &depth);
    if (listStyle != 0) {
      paragraph->setListStyle(listStyle);
      paragraph->setListDepth(uint32_t(depth));
    }
    // List paragraphs take their hanging indent as the list indent.
    if (s.firstIndent / 20 != 0) {
      // At depth 2, \fi-360 and \li720 give 18 and 36. As 36 is 2 * 18, the list indent becomes 18
      // and no other indent is set. At depth 1 the same values do not match, so they stay a first
      // indent of -18 and a left indent of 36.
      if (listStyle != 0 && listStyle != kQdListStyleSkip && s.firstIndent < 0 && depth > 0 &&
          s.leftIndent / 20 == depth * (-s.firstIndent / 20))
        paragraph->setListIndent(-s.firstIndent / 20);
      else
        paragraph->setFirstIndent(s.firstIndent / 20);
    }
    // A list indent already accounts for the whole left indent, which was the condition for
    // choosing it, so setting both would count it twice.
    if (s.leftIndent / 20 != 0 && !paragraph->hasAttribute(kQdParagraphHasListIndent))
      paragraph->setLeftIndent(s.leftIndent / 20);
    if (s.rightIndent / 20 != 0) paragraph->setRightIndent(s.rightIndent / 20);
    if (s.spaceBefore / 20 != 0) paragraph->setSpaceAbove(s.spaceBefore / 20);
    if (s.spaceAfter / 20 != 0) paragraph->setSpaceBelow(s.spaceAfter / 20);
    // Paragraph colours are stored as decimal text, such as "255,128,0". The longest form takes 12
    // bytes with its terminator, well within the buffer.
    auto color = [&](int32_t entry, bool (QdParagraph::*set)(QdStringRef)) {
      if (entry < 0 || colors_[size_t(entry)] == -1) return;
      const uint32_t value = colorValue(entry);
      char text[24];
      snprintf(text, sizeof text, "%u,%u,%u", value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
      QdAutoRef<QdStringRef> string;
      if (QdStringCreateWithCString(text, &string)) (paragraph->*set)(string);
    };
    color(s.paragraphColor, &QdParagraph::setBackColor);
    color(s.borderColor, &QdParagraph::setBorderColor);
    if (!s.lineMetadata.empty()) {
      QdAutoRef<QdStringRef> metadata;
      if (MakeString(s.lineMetadata, &metadata)) paragraph->setMetadata(metadata);
    }
    paragraph->dropEmptyAttributes();
  }

  QdParagraphOwner *owner_;
  const uint8_t *cursor_, *end_;
  // While this is above zero, nextToken() hands out raw bytes instead of looking for RTF syntax.
  int64_t binaryLeft_ = 0;
  int32_t skipCount_ = 0;
  // The last element is the innermost open group. Opening a group may move the elements, so a
  // reference from state() must not be kept across one.
  std::vector<GroupState> stack_;
  int32_t documentCodePage_ = 1252;
  std::vector<FontEntry> fonts_;
  // The first entry of each font number.
  std::unordered_map<int32_t, size_t> fontNumbers_;
  int32_t fontNumber_ = 0, fontCharset_ = 0;
  std::u16string fontName_;
  std::vector<int32_t> colors_;
  // Components of the colour being read, until its semicolon stores them.
  int32_t red_ = 0, green_ = 0, blue_ = 0;
  bool componentsGiven_ = false;
  std::vector<ListEntry> lists_;
  int32_t levelCounter_ = 0;
  std::vector<OverrideEntry> overrides_;
  // The first override of each ls number and the first list of each id.
  std::unordered_map<int32_t, size_t> overridesByLs_, listsById_;
  int32_t numberingStyle_ = 0, numberingLevel_ = 1;
  std::string pendingBytes_;
  int32_t pendingCodePage_ = 1252;
  std::u16string pendingText_;
  RunAttributes current_;
  // Set at the start so that the first text takes its attributes from the state and not from the
  // empty current_.
  bool attributesChanged_ = true;
  // Also set at the start, so the first run or break creates a paragraph of its own after the
  // placeholder.
  bool paragraphPending_ = true;
  bool cellPending_ = false;
  bool blankListText_ = false;
  std::u16string instruction_;
  std::vector<bool> instructionEscaped_;
  QdParagraph *list_ = nullptr;
};

}  // namespace

// Appends to r_units without clearing it. On false nothing has been added, so the caller can go on
// with the text it already has.
bool QdRtfConvertCodePage(uint32_t codePage, const char *bytes, size_t count,
                          std::u16string *r_units) {
  if (count == 0) return true;
  if (codePage == uint32_t(kCodePageSymbol)) {
    for (size_t i = 0; i < count; i++) r_units->push_back(SymbolToUnicode(uint8_t(bytes[i])));
    return true;
  }
  if (codePage == uint32_t(kCodePageJohab)) return ConvertJohab(bytes, count, r_units);
  // Keeps the buffer size of twice the count plus two within the 32-bit lengths that ICU takes.
  if (count > 0x10000000) return false;
  // ICU's converters: the Windows code pages by their windows- or ibm- names, Mac Roman.
  char name[32];
  UConverter *converter = nullptr;
  for (const char *form : {"windows-%u", "ibm-%u"}) {
    UErrorCode status = U_ZERO_ERROR;
    if (codePage == uint32_t(kCodePageMacRoman))
      snprintf(name, sizeof name, "macintosh");
    else
      snprintf(name, sizeof name, form, codePage);
    converter = ucnv_open(name, &status);
    // ICU may open its default converter and report that as a warning. Accepting it would decode
    // the text in an unrelated code page, so it counts as a failure and the next name is tried.
    if (U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING) break;
    if (converter != nullptr) ucnv_close(converter);
    converter = nullptr;
  }
  if (converter == nullptr) return false;
  std::u16string units(count * 2 + 2, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t written = ucnv_toUChars(converter, reinterpret_cast<UChar *>(units.data()),
                                        int32_t(units.size()), bytes, int32_t(count), &status);
  ucnv_close(converter);
  // Running out of buffer is a failure in ICU as well, so a shortened result is never appended.
  if (U_FAILURE(status) || written < 0) return false;
  r_units->append(units.data(), size_t(written));
  return true;
}

// Returns paragraphs even when r_error reports a failure: the ones read up to that point. The
// caller owns them, and may pass null for r_error if the reason does not matter.
QdParagraph *QdFieldParagraphsFromRtf(QdParagraphOwner *owner, const char *bytes, size_t length,
                                      QdRtfError *r_error) {
  Reader reader(owner, bytes, length);
  const QdRtfError error = reader.read();
  if (r_error != nullptr) *r_error = error;
  return reader.takeParagraphs();
}

QdParagraph *QdFieldParagraphsFromRtf(QdParagraphOwner *owner, QdStringRef text,
                                      QdRtfError *r_error) {
  char *bytes = nullptr;
  uint32_t count = 0;
  // A null or unconvertible string is read as empty input, so the caller still gets a paragraph
  // and no error.
  if (text == nullptr || !QdStringConvertToNative(text, &bytes, &count))
    return QdFieldParagraphsFromRtf(owner, "", 0, r_error);
  QdParagraph *paragraphs = QdFieldParagraphsFromRtf(owner, bytes, count, r_error);
  // Freed only after the parse, because the reader works directly on this buffer.
  QdMemoryDeallocate(bytes);
  return paragraphs;
}
