// Reports of uncaught script errors (see script_error_report.h).
#include "engine/script/script_error_report.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "engine/object/object.h"
#include "engine/script/script_error_list.h"

const QdStringRef *gScriptReportProgramName = nullptr;
bool gScriptErrorReported = false;

namespace {

// The execution list as the last report left it: while the list is not cleared and gains only
// the codes a failure adds on its way out (through handlers, calls, sends and "do"), the
// reported error is still travelling.
struct ReportMark {
  bool set = false;
  uint32_t generation = 0;
  uint16_t count = 0;
};
ReportMark gMark;
constexpr uint32_t kPassingCodes[] = {162, 219, 241, 353, 529, 573, 728};

bool StillTravelling() {
  return gMark.set && gExecErrors->getGeneration() == gMark.generation &&
         !gExecErrors->hasCodeOtherThan(kPassingCodes, std::size(kPassingCodes), gMark.count);
}

void Mark() {
  gMark.set = true;
  gMark.generation = gExecErrors->getGeneration();
  gMark.count = gExecErrors->getCount();
}

std::string Utf8(QdStringRef string) {
  if (string == nullptr) return "";
  char *chars = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToUTF8(string, &chars, &count)) return "";
  std::string text(chars != nullptr ? chars : "", count);
  QdMemoryDeallocate(chars);
  return text;
}

// The hint whole, its line breaks written as "\n" so that the report stays one line.
std::string OneLine(QdStringRef hint) {
  std::string text;
  for (char c : Utf8(hint)) {
    if (c == '\r') continue;
    text += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return text;
}

// "Script ... error at line L, column C in <object>: <error>".
std::string Format(const char *kind, QdObject *object, const QdScriptErrorEntry &entry,
                   int32_t line_shift) {
  QdAutoRef<QdStringRef> name;
  if (object != nullptr) object->formatName(kQdPropertyName, &name);
  int32_t line = entry.line;
  if (line != 0 && object != nullptr)
    line += line_shift + gStackServices->getScriptLineShift(object);
  std::string error = entry.code != 0 ? "error " + std::to_string(entry.code) : "thrown";
  if (entry.hint && !QdStringIsEmpty(entry.hint)) error += " \"" + OneLine(entry.hint) + "\"";
  return "Script " + std::string(kind) + " error at line " + std::to_string(line) + ", column " +
         std::to_string(entry.column) + " in " + Utf8(name) + ": " + error;
}

void Print(const char *kind, QdObject *object, const QdScriptErrorEntry &entry,
           int32_t line_shift) {
  fprintf(stderr, "%s: %s\n", QdScriptReportProgramText().c_str(),
          Format(kind, object, entry, line_shift).c_str());
  fflush(stderr);
  // A script that fails to compile may be one a running script set and checks itself; only a
  // failure that stopped a running handler tells the run failed.
  if (entry.code == 0 || std::string(kind) == "execution") gScriptErrorReported = true;
}

}  // namespace

std::string QdScriptReportProgramText() {
  return gScriptReportProgramName != nullptr ? Utf8(*gScriptReportProgramName) : "";
}

std::string QdScriptFormatErrorText(QdObject *object, QdStringRef errors) {
  // The first line: code, line, column and the hint (which may hold commas itself).
  const std::string text = Utf8(errors);
  const std::string first = text.substr(0, text.find('\n'));
  QdScriptErrorEntry entry;
  size_t at = 0;
  uint32_t numbers[3] = {};
  for (uint32_t &number : numbers) {
    const size_t comma = first.find(',', at);
    number = uint32_t(strtoul(first.substr(at, comma - at).c_str(), nullptr, 10));
    at = comma == std::string::npos ? first.size() : comma + 1;
  }
  entry.code = numbers[0];
  entry.line = uint16_t(numbers[1]);
  entry.column = uint16_t(numbers[2]);
  if (at < first.size() &&
      !QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(first.data() + at),
                               uint32_t(first.size() - at), kQdStringEncodingUTF8, false,
                               &entry.hint))
    QdErrorReset();
  return Format("execution", object, entry, 0);
}

QdScriptErrorEntry QdScriptErrorListGetFirstEntry(const QdScriptErrorList &list) {
  QdScriptErrorEntry entry;
  list.getFirstPosition(&entry.line, &entry.column);
  entry.code = list.getFirstCode();
  entry.hint = QdAutoRef<QdStringRef>::Retained(list.getFirstHint());
  return entry;
}

void QdScriptReportExecError(QdObject *object) {
  if (StillTravelling()) {
    Mark();
    return;
  }
  // Entries from before an earlier report are not this error's: the first new one is.
  QdScriptErrorEntry entry = QdScriptErrorListGetFirstEntry(*gExecErrors);
  if (gMark.set && gExecErrors->getGeneration() == gMark.generation) {
    QdStringRef hint = nullptr;
    entry = QdScriptErrorEntry();
    if (gExecErrors->getPositionedEntry(gMark.count, &entry.code, &entry.line, &entry.column,
                                        &hint))
      entry.hint = QdAutoRef<QdStringRef>(hint);
  }
  QdObject *failing = gErrorObject.isValid() ? gErrorObject.get() : object;
  Print("execution", failing, entry, 0);
  Mark();
}

void QdScriptReportParseError(QdObject *object, const QdScriptErrorEntry &entry,
                              int32_t line_shift) {
  Print("parse", object, entry, line_shift);
  // What a failed compile makes fail next is this error travelling.
  Mark();
}

void QdScriptErrorReportsReset() {
  // The errors reported during the step are done with: the next step's start afresh.
  if (gMark.set) {
    gExecErrors->clear();
    gParseErrors->clear();
  }
  gMark = ReportMark();
}
