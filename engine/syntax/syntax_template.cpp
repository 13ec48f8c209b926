// The interpreter of statement syntax templates (see syntax_template.h): the template is split
// into elements once per parse and matched against the script point by recursive descent.
#include "engine/syntax/syntax_template.h"

#include <string.h>

#include <string>
#include <string_view>

#include "engine/script/script.h"

namespace {

enum Match { kMatched, kNotThere, kFailed };

// A template split into its elements; groups are found by their brackets.
typedef std::vector<std::string_view> Elements;

Elements Split(const char *syntax) {
  Elements elements;
  std::string_view text(syntax);
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    size_t end = at;
    while (end < text.size() && text[end] != ' ') ++end;
    if (end > at) elements.push_back(text.substr(at, end - at));
    at = end;
  }
  return elements;
}

bool IsOpen(std::string_view e) { return e == "[" || e == "{"; }
bool IsClose(std::string_view e) { return e == "]" || e == "}"; }

// The index after the group that opens at `open`.
size_t GroupEnd(const Elements &elements, size_t open) {
  int depth = 0;
  for (size_t i = open; i < elements.size(); ++i) {
    if (IsOpen(elements[i])) ++depth;
    if (IsClose(elements[i]) && --depth == 0) return i + 1;
  }
  return elements.size();
}

// Whether every element at the top level is an optional group, so the line may end at once.
bool AllOptional(const Elements &elements) {
  for (size_t i = 0; i < elements.size(); i = GroupEnd(elements, i))
    if (elements[i] != "[") return false;
  return true;
}

class TemplateParser {
 public:
  TemplateParser(QdStatement &statement, QdScriptPoint &point, QdSyntaxOperands &operands)
      : statement_(statement), point_(point), operands_(operands) {}

  // Matches elements [begin, end) in order; the first may be absent (kNotThere), a later one
  // that is absent fails the sequence.
  // Matches elements [begin, end) in order. Until one has matched, an absent element makes the
  // whole sequence absent; after that it fails it. Optional groups may be absent anywhere.
  Match sequence(const Elements &elements, size_t begin, size_t end) {
    bool any = false;
    for (size_t i = begin; i < end;) {
      size_t next = IsOpen(elements[i]) ? GroupEnd(elements, i) : i + 1;
      Match match = element(elements, i, next, !any);
      if (match == kFailed) return kFailed;
      if (match == kNotThere && elements[i] != "[") return any ? kFailed : kNotThere;
      any = any || match == kMatched;
      i = next;
    }
    return any || begin == end ? kMatched : kNotThere;
  }

 private:
  Match element(const Elements &elements, size_t at, size_t next, bool first) {
    std::string_view e = elements[at];
    if (e == "[") return sequence(elements, at + 1, next - 1);
    if (e == "{") return alternatives(elements, at + 1, next - 1);
    if (e.size() == 1 && e[0] >= 'A' && e[0] <= 'Z') return operand(e[0], first);
    return word(e);
  }

  Match alternatives(const Elements &elements, size_t begin, size_t end) {
    size_t start = begin;
    for (size_t i = begin; i <= end; ++i) {
      if (i < end && IsOpen(elements[i])) {
        i = GroupEnd(elements, i) - 1;
        continue;
      }
      if (i < end && elements[i] != "|") continue;
      Match match = sequence(elements, start, i);
      if (match != kNotThere) return match;
      start = i + 1;
    }
    return kNotThere;
  }

  Match word(std::string_view alternatives) {
    QdTokenClass token_class;
    QdParseStatus status = point_.next(token_class);
    if (status != kQdParseStatusNormal) return status == kQdParseStatusError ? kFailed : kNotThere;
    size_t at = 0;
    while (at <= alternatives.size()) {
      size_t end = alternatives.find('/', at);
      if (end == std::string_view::npos) end = alternatives.size();
      std::string one(alternatives.substr(at, end - at));
      if (point_.tokenIs(one.c_str())) return kMatched;
      at = end + 1;
    }
    point_.backup();
    return kNotThere;
  }

  // An operand first in its group is a trial: its failure leaves the point unmoved.
  Match operand(char kind, bool trial) {
    if (kind == 'T') {
      QdExpression *time = nullptr;
      uint16_t unit = 0;
      QdParseStatus status = statement_.parseInTime(point_, time, unit);
      if (time != nullptr) operands_.expressions.push_back(time);
      return status == kQdParseStatusNormal ? kMatched : kFailed;
    }
    if (kind == 'X') {
      rest();
      return kMatched;
    }
    if (QdParseAtLineEnd(point_)) return kNotThere;
    QdScriptPoint start;
    start.initCopy(point_);
    if (trial) ++gErrorLock;
    bool parsed = parse(kind);
    if (trial) --gErrorLock;
    if (parsed) return kMatched;
    if (!trial) return kFailed;
    point_.assign(start);
    return kNotThere;
  }

  bool parse(char kind) {
    switch (kind) {
      case 'E':
      case 'F': {
        QdExpression *expression = nullptr;
        QdParseStatus status = point_.parseExpression(kind == 'F', kind == 'E', expression);
        if (expression != nullptr) operands_.expressions.push_back(expression);
        return status == kQdParseStatusNormal;
      }
      case 'C':
      case 'D': {
        QdChunk *chunk = new QdChunk(kind == 'D');
        operands_.expressions.push_back(chunk);
        return chunk->parse(point_, false) == kQdParseStatusNormal;
      }
      case 'L': {
        QdChunk *first = nullptr;
        QdParseStatus status = statement_.parseChunkList(point_, false, first);
        if (first != nullptr) operands_.chunkLists.push_back(first);
        return status == kQdParseStatusNormal && first != nullptr;
      }
      case 'P': {
        QdParameter *first = nullptr;
        QdParseStatus status = statement_.parseParameters(point_, first);
        if (first != nullptr) operands_.parameterLists.push_back(first);
        return status == kQdParseStatusNormal;
      }
      case 'K': {
        uint16_t keys = 0;
        return statement_.parseModifierKeys(point_, keys) == kQdParseStatusNormal;
      }
      case 'W': {
        QdTokenClass token_class;
        return point_.next(token_class) == kQdParseStatusNormal;
      }
      default:
        return false;
    }
  }

  // Anything up to the end of the statement: an expression where one parses, else one token.
  void rest() {
    while (!QdParseAtLineEnd(point_)) {
      QdScriptPoint start;
      start.initCopy(point_);
      QdExpression *expression = nullptr;
      ++gErrorLock;
      bool parsed = point_.parseExpression(false, true, expression) == kQdParseStatusNormal;
      --gErrorLock;
      if (parsed) {
        operands_.expressions.push_back(expression);
        continue;
      }
      delete expression;
      point_.assign(start);
      QdTokenClass token_class;
      if (point_.next(token_class) != kQdParseStatusNormal) return;
    }
  }

  QdStatement &statement_;
  QdScriptPoint &point_;
  QdSyntaxOperands &operands_;
};

}  // namespace

QdSyntaxOperands::~QdSyntaxOperands() {
  for (QdExpression *expression : expressions) delete expression;
  for (QdChunk *first : chunkLists) QdChunkListDelete(first);
  for (QdParameter *first : parameterLists) QdParameterListDelete(first);
}

QdParseStatus QdSyntaxTemplateParse(QdStatement &statement, QdScriptPoint &point,
                                    const char *syntax, uint16_t code,
                                    QdSyntaxOperands &x_operands) {
  statement.initPoint(point);
  Elements elements = Split(syntax);
  TemplateParser parser(statement, point, x_operands);
  Match match = elements.empty() ? kMatched : parser.sequence(elements, 0, elements.size());
  if (match == kNotThere && AllOptional(elements)) match = kMatched;
  if (match != kMatched || !QdParseAtLineEnd(point)) return QdParseFail(point, code);
  return kQdParseStatusNormal;
}
