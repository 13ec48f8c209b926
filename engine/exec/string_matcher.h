// The matchers that decide whether a piece of text, or an element of an array, passes a
// filter: by wildcard pattern or by regular expression. Each is built by its caller, used for
// one filter and destroyed.
#pragma once

#include "engine/exec/regex.h"
#include "foundation/foundation.h"

class QdStringMatcher {
 public:
  QdStringMatcher(QdStringRef pattern, QdStringRef source, QdArrayRef array,
                  QdStringOptions options);
  QdStringMatcher(const QdStringMatcher &) = delete;
  QdStringMatcher &operator=(const QdStringMatcher &) = delete;
  virtual ~QdStringMatcher();

  // False, with a retained error text, when the pattern cannot be used.
  virtual bool compile(QdStringRef *r_error) = 0;
  // Whether the key (match_key) or the element stored under it passes.
  virtual bool matchElement(QdNameRef key, bool match_key) = 0;
  // Whether the code units of the range of the source text pass.
  virtual bool match(QdRange range) = 0;

 protected:
  // The subject of matchElement: the key's text or the element's text.
  bool copyElementText(QdNameRef key, bool match_key, QdStringRef *r_text) const;

  QdStringRef pattern_;
  QdStringRef source_;
  QdArrayRef array_;
  QdStringOptions options_;
};

class QdWildcardMatcher : public QdStringMatcher {
 public:
  QdWildcardMatcher(QdStringRef pattern, QdStringRef source, QdStringOptions options);
  QdWildcardMatcher(QdStringRef pattern, QdArrayRef array, QdStringOptions options);
  bool compile(QdStringRef *r_error) override { return true; }
  bool matchElement(QdNameRef key, bool match_key) override;
  bool match(QdRange range) override;

 private:
  bool native_;  // pattern and source are both native 8-bit text
};

class QdRegexMatcher : public QdStringMatcher {
 public:
  QdRegexMatcher(QdStringRef pattern, QdStringRef source, QdStringOptions options);
  QdRegexMatcher(QdStringRef pattern, QdArrayRef array, QdStringOptions options);
  ~QdRegexMatcher() override;
  bool compile(QdStringRef *r_error) override;
  bool matchElement(QdNameRef key, bool match_key) override;
  bool match(QdRange range) override;

 private:
  // Runs the pattern over the whole of the text in normal form C.
  bool matchNormalized(QdStringRef text);

  QdRegexMatch *match_ = nullptr;
};

// A filter's where-expression: the script core evaluates it as a boolean with "each" set to
// the value given, or answers false when the evaluation fails.
struct QdMatchExpression {
  bool (*evaluate)(void *context, QdValueRef each, bool *r_result);
  void *context;
};

class QdExpressionMatcher : public QdStringMatcher {
 public:
  QdExpressionMatcher(const QdMatchExpression &expression, QdStringRef source,
                      QdStringOptions options);
  QdExpressionMatcher(const QdMatchExpression &expression, QdArrayRef array,
                      QdStringOptions options);
  bool compile(QdStringRef *r_error) override { return true; }
  bool matchElement(QdNameRef key, bool match_key) override;
  bool match(QdRange range) override;

 private:
  // The expression's truth for one value of "each", false when it fails; its errors do not
  // reach the script's list.
  bool evaluate(QdValueRef each);

  QdMatchExpression expression_;
};

// The filter worker: the pieces of the source between delimiters that pass the matcher (or,
// with `without`, that fail it), joined by the delimiter. False with error 1 when a piece
// cannot be kept; the result is then empty.
bool QdExecStringsFilterText(QdStringRef source, bool without, QdStringRef delimiter,
                             QdStringOptions options, QdStringMatcher &matcher, QdStringRef *r_text,
                             uint32_t *r_error);

// The filter command's text forms; the lines flag chooses the line delimiter over the item
// delimiter. A regular expression that does not compile raises 301.
bool QdExecStringsExecFilterWildcard(QdStringRef source, QdStringRef pattern, bool without,
                                     QdStringRef delimiter, QdStringOptions options,
                                     QdStringRef *r_text, uint32_t *r_error);
bool QdExecStringsExecFilterRegex(QdStringRef source, QdStringRef pattern, bool without,
                                  QdStringRef delimiter, QdStringOptions options,
                                  QdStringRef *r_text, uint32_t *r_error);
bool QdExecStringsExecFilterExpression(QdStringRef source, const QdMatchExpression &expression,
                                       bool without, QdStringRef delimiter, QdStringOptions options,
                                       QdStringRef *r_text, uint32_t *r_error);
