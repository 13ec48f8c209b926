// The script error lists: entries "code,line,column" or "code,line,column,hint" joined by line
// feeds, at most 1025 of them, with the position of the first entry that had a line.
#include "engine/script/script_error_list.h"

#include "engine/object/object.h"
#include "engine/script/eval_context.h"
#include "engine/script/script_point.h"

// Collects errors as text, one entry per line, and answers questions about single entries by
// parsing that text again. The add methods turn their hint into a string and pass it to
// appendLine, which writes the entry and separately remembers the first error that had a line.
// Both global lists obey gErrorLock, and each has a lock of its own that setText can set and clear
// lifts. Clearing also raises the generation number, because an entry count taken earlier no
// longer describes the list.
QdScriptErrorList *gParseErrors = nullptr;
QdScriptErrorList *gExecErrors = nullptr;
int32_t gErrorLock = 0;

namespace {

// The hint up to its first line feed.
bool CopyFirstLine(QdStringRef hint, QdAutoRef<QdStringRef> &r_line) {
  // Holds a position only after a successful search: "abc", a line feed and "def" give 3, so the
  // range covers "abc".
  uint32_t feed;
  if (!QdStringFirstIndexOfChar(hint, '\n', 0, kQdStringOptionCompareExact, &feed)) {
    r_line = QdAutoRef<QdStringRef>::Retained(hint);
    return true;
  }
  return QdStringCopySubstring(hint, QdRangeMake(0, feed), &r_line);
}

}  // namespace

bool QdScriptErrorList::ignoresAdds() const {
  return gErrorLock > 0 || locked_;
}

void QdScriptErrorList::addAtPoint(uint32_t code, QdScriptPoint &point) {
  if (ignoresAdds()) return;
  QdAutoRef<QdStringRef> hint;
  if (point.getTokenLength() > 0)
    QdStringCreateWithChars(point.getToken(), point.getTokenLength(), &hint);
  // The column of the token the hint names, not of the one before it.
  appendLine(code, point.getErrorLine(), point.getTokenColumn(), hint);
}

void QdScriptErrorList::addAt(uint32_t code, uint16_t line, uint16_t column) {
  if (ignoresAdds()) return;
  appendLine(code, line, column, nullptr);
}

void QdScriptErrorList::addWithNumber(uint32_t code, uint16_t line, uint16_t column,
                                      uint32_t number) {
  if (ignoresAdds()) return;
  QdAutoRef<QdStringRef> hint;
  QdStringFormat(&hint, "%u", number);
  appendLine(code, line, column, hint);
}

void QdScriptErrorList::addWithCString(uint32_t code, uint16_t line, uint16_t column,
                                       const char *hint) {
  if (ignoresAdds()) return;
  QdAutoRef<QdStringRef> text;
  if (hint != nullptr) QdStringCreateWithCString(hint, &text);
  appendLine(code, line, column, text);
}

void QdScriptErrorList::add(uint32_t code, uint16_t line, uint16_t column, QdValueRef hint) {
  if (ignoresAdds()) return;
  QdAutoRef<QdStringRef> text;
  if (hint != nullptr) {
    // The hint's text in the default number format, whatever the failing script had set.
    QdExecContext defaults(nullptr, nullptr, nullptr);
    QdExecConvertToString(defaults, hint, &text);
  }
  appendLine(code, line, column, text);
}

void QdScriptErrorList::appendLine(uint32_t code, uint16_t line, uint16_t column,
                                   QdStringRef hint) {
  if (ignoresAdds()) return;
  if (line != 0 && firstLine_ == 0) {
    firstLine_ = line;
    firstColumn_ = column;
    firstCode_ = code;
    firstHint_ = QdAutoRef<QdStringRef>::Retained(hint);
  }
  if (count_ >= kMaxEntries) return;
  if (!text_ && !QdStringCreateMutable(0, &text_)) return;
  const char *separator = QdStringIsEmpty(text_) ? "" : "\n";
  QdAutoRef<QdStringRef> first_line;
  bool appended;
  if (hint == nullptr || QdStringIsEmpty(hint) || !CopyFirstLine(hint, first_line) ||
      QdStringIsEmpty(first_line)) {
    appended = QdStringAppendFormat(text_, "%s%u,%d,%d", separator, code, line, column);
  } else {
    appended = QdStringAppendFormat(text_, "%s%u,%d,%d,%@", separator, code, line, column,
                                    first_line.get());
  }
  if (appended) ++count_;
}

void QdScriptErrorList::appendEntries(const QdScriptErrorList &other) {
  if (ignoresAdds() || !other.text_ || other.count_ == 0) return;
  if (other.firstLine_ != 0 && firstLine_ == 0) {
    firstLine_ = other.firstLine_;
    firstColumn_ = other.firstColumn_;
    firstCode_ = other.firstCode_;
    firstHint_ = other.firstHint_;
  }
  // The other list's text goes in whole or not at all: 1000 entries and 30 more exceed 1025, so
  // none of the 30 is taken.
  if (count_ + other.count_ > kMaxEntries) return;
  if (!text_ && !QdStringCreateMutable(0, &text_)) return;
  if (QdStringAppendFormat(text_, QdStringIsEmpty(text_) ? "%@" : "\n%@", other.text_.get()))
    count_ = uint16_t(count_ + other.count_);
}

// Works even while gErrorLock is raised. A null text keeps the old one and changes only the lock;
// the count and the first position stay as they were. The copy is mutable because later adds
// append to it in place.
void QdScriptErrorList::setText(QdStringRef text, bool lock) {
  QdAutoRef<QdStringRef> copy;
  if (text != nullptr && QdStringMutableCopy(text, &copy)) text_ = copy;
  locked_ = lock;
}

bool QdScriptErrorList::copyText(QdStringRef *r_text) const {
  if (!text_) {
    *r_text = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  return QdStringCopy(text_, r_text);
}

// Writes no entry, only the first position, with code 0 for a thrown value. Later errors cannot
// displace it, as appendLine fills the position only while firstLine_ is 0.
void QdScriptErrorList::setThrownAt(uint16_t line, uint16_t column, QdStringRef text) {
  if (ignoresAdds() || line == 0 || firstLine_ != 0) return;
  firstLine_ = line;
  firstColumn_ = column;
  firstCode_ = 0;
  firstHint_ = QdAutoRef<QdStringRef>::Retained(text);
}

bool QdScriptErrorList::hasCodeOtherThan(const uint32_t *codes, uint32_t count,
                                         uint32_t first) const {
  if (!text_) return false;
  const uint32_t length = QdStringGetLength(text_);
  for (uint32_t at = 0, entry = 0; at < length; ++entry) {
    // Each entry starts with its code; a thrown text starts otherwise and counts as other.
    uint32_t code = 0;
    uint32_t digits = 0;
    // Ten digits are enough for the largest 32-bit code, 4294967295.
    for (; at < length && digits < 10; ++at, ++digits) {
      char16_t c = QdStringGetCharAtIndex(text_, at);
      if (c < '0' || c > '9') break;
      code = code * 10 + (c - '0');
    }
    bool listed = false;
    // An entry without leading digits is never listed. With entries "161,3,1" and "162,3,1" and
    // only 161 given, entry 1 makes the answer true for a `first` of 0 or 1; for 2 it is false.
    for (uint32_t i = 0; i < count && digits > 0; ++i) listed = listed || codes[i] == code;
    if (!listed && entry >= first) return true;
    uint32_t feed;
    if (!QdStringFirstIndexOfChar(text_, '\n', at, kQdStringOptionCompareExact, &feed)) break;
    at = feed + 1;
  }
  return false;
}

bool QdScriptErrorList::getPositionedEntry(uint32_t first, uint32_t *r_code, uint16_t *r_line,
                                           uint16_t *r_column, QdStringRef *r_hint) const {
  if (!text_) return false;
  const uint32_t length = QdStringGetLength(text_);
  for (uint32_t at = 0, entry = 0; at < length; ++entry) {
    uint32_t end = length;
    uint32_t feed;
    if (QdStringFirstIndexOfChar(text_, '\n', at, kQdStringOptionCompareExact, &feed)) end = feed;
    // "code,line,column[,hint]"
    uint32_t numbers[3] = {0, 0, 0};
    uint32_t field = 0;
    uint32_t i = at;
    // The third comma ends the loop with i on the hint's first character: "162,12,5,foo" leaves
    // field 3, i 9 and end 12, so the hint is 3 characters long. Without a hint, field stays at 2.
    // Text that breaks off before its second comma is passed over below.
    for (; i < end && field < 3; ++i) {
      char16_t c = QdStringGetCharAtIndex(text_, i);
      if (c == ',') {
        ++field;
      } else if (c >= '0' && c <= '9') {
        numbers[field] = numbers[field] * 10 + (c - '0');
      } else {
        break;
      }
    }
    // The upper bound makes the line fit 16 bits; a column too large for that is reported as 0
    // instead.
    if (entry >= first && field >= 2 && numbers[1] != 0 && numbers[1] <= 65535) {
      *r_code = numbers[0];
      *r_line = static_cast<uint16_t>(numbers[1]);
      *r_column = static_cast<uint16_t>(numbers[2] <= 65535 ? numbers[2] : 0);
      *r_hint = nullptr;
      // Unlike the one from getFirstHint, this hint is the caller's to release.
      if (field == 3 && i <= end) QdStringCopySubstring(text_, QdRangeMake(i, end - i), r_hint);
      return true;
    }
    at = end + 1;
  }
  return false;
}

void QdScriptErrorList::clear() {
  firstLine_ = firstColumn_ = count_ = 0;
  firstCode_ = 0;
  firstHint_.reset();
  ++generation_;
  text_.reset();
  locked_ = false;
  // The object that raised the errors is forgotten with them.
  if (this == gExecErrors) gErrorObject.reset();
}

void QdScriptErrorList::getFirstPosition(uint16_t *r_line, uint16_t *r_column) const {
  *r_line = firstLine_;
  *r_column = firstColumn_;
}

// Works on any mutable string, not on a list, and does not cut the value's text at a line feed.
bool QdScriptErrorListAppendHint(QdStringRef string, QdValueRef value) {
  return QdStringAppendFormat(string, QdStringIsEmpty(string) ? "%@" : "\n%@", value);
}
