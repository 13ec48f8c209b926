// Parsing and evaluating the property expression's global forms and its adjectives.
#include "engine/object/properties/property_expression.h"

#include <stdio.h>

#include "engine/object/properties/global_property_table.h"
#include "engine/object/properties/object_property_operations.h"
#include "engine/script/expression_parser.h"
#include "engine/script/keyword_table.h"
#include "engine/script/script_error_list.h"
#include "engine/script/script_point.h"

namespace {

// Turns property phrases into QdProperty nodes and later reads or writes the property they name.
// The parser walks the factor keywords one at a time and settles on one form: adjectives before a
// function, a special folder, a global property, a global with a bracketed key, or an object
// property after "of". The fields it leaves behind steer eval and set: function_ is tested first,
// then a null target_ selects the global table, and otherwise the chunk is resolved to an object.
// The index is evaluated before the target and released at the end.
enum : uint32_t {
  kErrorAdjectiveNotAllowed = 122,
  kErrorFunctionTakesNoAdjective = 144,
  kErrorWordDoesNotFit = 145,
  kErrorNothingAfterAdjective = 146,
  kErrorTargetNotChunk = 290,
  kErrorPropertyTakesNoAdjective = 292,
  kErrorNothingAfterThe = 295,
  kErrorNotAProperty = 296,
  kErrorBadGlobalKey = 442,
  kErrorNoCloseBracket = 443,
  kErrorCannotGet = 456,
  kErrorCannotSet = 448,
  kErrorBadIndex = 422,
};

enum : uint32_t {
  kAdjectiveInternet = 4,
  kAdjectiveEffective = 5,
  kAdjectiveEnglish = 6,
  kAdjectiveSystem = 7,
  kAdjectiveWorking = 8,
  kFunctionDate = 50,
  kFunctionScreenRect = 187,
  kFunctionScreenRects = 188,
  kFirstSpecialFolder = 625,
  kLastSpecialFolder = 629,
  kFolderWord = 43,  // "folder", "directory" and "defaultfolder"
};

// The functions that take adjectives.
bool TakesAdjectives(uint32_t function) {
  switch (function) {
    case 50:   // date
    case 51:   // dateformat
    case 54:   // folders
    case 70:   // files
    case 129:  // milliseconds
    case 131:  // monthnames
    case 192:  // seconds
    case 237:  // ticks
    case 238:  // time
    case 256:  // weekdaynames
      return true;
    default:
      return false;
  }
}

// Properties that take the object form only after "of".
bool IsGlobalOrObject(uint32_t property) {
  // These ids may stand alone or before "of", so parse looks one token ahead for them. Being
  // listed does not let 661 stand alone, because parse accepts the short form only below 651.
  static const uint32_t kIds[] = {17,  25,  27,  35,  41,  42,  57,  147, 148, 151, 152,
                                  159, 163, 166, 170, 174, 175, 176, 177, 241, 278, 279,
                                  280, 283, 286, 289, 290, 291, 293, 296, 297, 298, 299,
                                  300, 330, 331, 369, 474, 525, 526, 527, 533, 661};
  for (uint32_t id : kIds)
    if (id == property) return true;
  return false;
}

bool IsGlobalWithKey(uint32_t property) {
  return property == 123 || property == 118 || (property >= 736 && property <= 739) ||
         property == 746;
}

// Words that parse as global properties but have no row.
bool IsRetiredGlobal(uint32_t property) {
  return property == 28 || property == 45 || property == 149 || property == 150 ||
         property == 153 || property == 154 || property == 588;
}

bool IsGlobalOnly(uint32_t property) {
  // Both lists are ruled out first, even for ids that also have a global row, because parse must
  // still look for "of" or a bracket after them.
  if (IsGlobalOrObject(property) || IsGlobalWithKey(property)) return false;
  return IsRetiredGlobal(property) || QdGlobalPropertyFindRow(property, false, false) != nullptr ||
         QdGlobalPropertyFindRow(property, true, false) != nullptr;
}

QdParseStatus Fail(QdScriptPoint &point, uint32_t code) {
  gParseErrors->addAtPoint(code, point);
  return kQdParseStatusError;
}

// The next token as a row of the factor keywords; false at the end of the line or script.
bool NextRow(QdScriptPoint &point, const QdKeywordEntry *&r_row, bool &r_ended) {
  // r_ended separates the two ways to fail: true when there was no token, false when the token is
  // not a factor keyword. Callers pick their error code by it.
  QdTokenClass tokenClass;
  r_ended = point.next(tokenClass) != kQdParseStatusNormal;
  if (r_ended) return false;
  return point.lookup(kQdKeywordTableFactors, r_row) == kQdParseStatusNormal;
}

QdExpression *MakeProperty(QdNameRef word) {
  return new QdProperty();
}

}  // namespace

// The first adjective supplies the base, and system, english or working adds an offset wherever it
// stands, system winning over the others. So 1 with 6 gives 1001, 1 with 7 gives 2001, and 8 alone
// gives 1008. A second of 0 means there was only one adjective.
uint32_t QdPropertyCombineAdjectives(uint32_t first, uint32_t second) {
  if (first == kAdjectiveSystem || second == kAdjectiveSystem) return first + 2000;
  if (first == kAdjectiveEnglish || first == kAdjectiveWorking || second == kAdjectiveEnglish ||
      second == kAdjectiveWorking)
    return first + 1000;
  if (second == kAdjectiveInternet) return kAdjectiveInternet;
  return first;
}

// The node owns both subtrees. A parse that fails half way leaves them here to be deleted, and
// either may be null.
QdProperty::~QdProperty() {
  delete index_;
  delete target_;
}

QdParseStatus QdProperty::parse(QdScriptPoint &point, bool the_form) {
  initPoint(point);
  const QdKeywordEntry *row = nullptr;
  bool ended = false;
  if (!NextRow(point, row, ended)) return Fail(point, ended ? kErrorNothingAfterThe : kErrorNotAProperty);
  if (row->type == kQdSymbolTypeProperty && row->which == kAdjectiveEffective) {
    effective_ = true;
    if (!NextRow(point, row, ended))
      return Fail(point, ended ? kErrorNothingAfterThe : kErrorNotAProperty);
  }
  if (row->type != kQdSymbolTypeProperty) return Fail(point, kErrorNotAProperty);
  property_ = row->which;
  if (property_ >= 1 && property_ <= 8) {
    // Adjectives, then the function or property they qualify.
    uint32_t first = property_, second = 0;
    if (!NextRow(point, row, ended))
      return Fail(point, ended ? kErrorNothingAfterAdjective : kErrorWordDoesNotFit);
    // Effective is not accepted as the second adjective: it falls through as an ordinary property
    // word and ends in the error at the bottom of this block. A third adjective ends the same way.
    if (row->type == kQdSymbolTypeProperty && row->which >= 1 && row->which <= 8 &&
        row->which != kAdjectiveEffective) {
      second = row->which;
      if (!NextRow(point, row, ended))
        return Fail(point, ended ? kErrorNothingAfterAdjective : kErrorWordDoesNotFit);
    }
    code_ = QdPropertyCombineAdjectives(first, second);
    if (row->type == kQdSymbolTypeFunction) {
      uint32_t function = row->which;
      if (function == kFunctionScreenRect || function == kFunctionScreenRects) {
        // Only 1008, which needs working in first place, is allowed here. Both words are stored as
        // the one function, so the code alone tells them apart afterwards: 1008 for one and 1003
        // for the other.
        if (code_ != 1008) return Fail(point, kErrorAdjectiveNotAllowed);
        if (function == kFunctionScreenRects) code_ = 1003;
        function_ = kFunctionScreenRect;
        return kQdParseStatusNormal;
      }
      if (!TakesAdjectives(function)) return Fail(point, kErrorFunctionTakesNoAdjective);
      if (code_ == kAdjectiveInternet && function != kFunctionDate)
        return Fail(point, kErrorAdjectiveNotAllowed);
      function_ = function;
      return kQdParseStatusNormal;
    }
    if (row->type != kQdSymbolTypeProperty) return Fail(point, kErrorWordDoesNotFit);
    return Fail(point, kErrorPropertyTakesNoAdjective);
  }
  if (property_ >= kFirstSpecialFolder && property_ <= kLastSpecialFolder) {
    if (!NextRow(point, row, ended))
      return Fail(point, ended ? kErrorNothingAfterAdjective : kErrorWordDoesNotFit);
    if (row->type != kQdSymbolTypeProperty || row->which != kFolderWord)
      return Fail(point, kErrorWordDoesNotFit);
    return kQdParseStatusNormal;
  }
  if (IsGlobalOnly(property_)) return kQdParseStatusNormal;
  QdTokenClass tokenClass;
  if (IsGlobalWithKey(property_)) {
    if (point.next(tokenClass) != kQdParseStatusNormal) return kQdParseStatusNormal;
    if (tokenClass != kQdTokenClassOpenBracket) {
      point.backup();
      return kQdParseStatusNormal;
    }
    if (point.parseExpression(false, false, index_) != kQdParseStatusNormal)
      return Fail(point, kErrorBadGlobalKey);
    if (point.next(tokenClass) != kQdParseStatusNormal || tokenClass != kQdTokenClassCloseBracket)
      return Fail(point, kErrorNoCloseBracket);
    return kQdParseStatusNormal;
  }
  bool of = false;
  if (point.next(tokenClass) == kQdParseStatusNormal) {
    of = point.lookup(kQdKeywordTableFactors, row) == kQdParseStatusNormal &&
         row->type == kQdSymbolTypeOf;
    // Only a token that was read can be put back; at the end of the line none was.
    if (!of) point.backup();
  }
  if (!of && IsGlobalOrObject(property_) && property_ < 651) return kQdParseStatusNormal;
  if (!of) return Fail(point, kErrorTargetNotChunk);
  // The object form: the target is a chunk naming an object.
  target_ = new QdChunk(false);
  // target_ is already set when the parse starts, so the destructor frees the chunk if this fails.
  if (target_->parse(point, false) != kQdParseStatusNormal)
    return Fail(point, kErrorTargetNotChunk);
  return kQdParseStatusNormal;
}

bool QdProperty::evalTarget(QdExecContext &ctx, QdObjectPtr &r_object) {
  if (!target_->getObject(ctx, r_object)) return false;
  // Resolving the chunk may have moved the reported position, so it is set back to this node for
  // errors raised by the access that follows.
  ctx.setLineAndColumn(line, column);
  return true;
}

// Success with a null name means the phrase had no index. The caller owns the name that comes back
// and releases it.
bool QdProperty::evalIndex(QdExecContext &ctx, QdNameRef *r_index) {
  *r_index = nullptr;
  if (index_ == nullptr) return true;
  return ctx.evalExprAsName(index_, kErrorBadIndex, r_index);
}

void QdProperty::eval(QdExecContext &ctx, QdExecValue &r_value) {
  ctx.setLineAndColumn(line, column);
  if (function_ != 0) {
    // The date, time and file workers belong to libraries not built yet.
    ctx.throwError(kErrorCannotGet);
    return;
  }
  QdNameRef index;
  if (!evalIndex(ctx, &index)) return;
  QdObjectPtr object;
  // The object call reports failure by returning false, which is turned into the error status
  // here. A target that cannot be resolved skips the access without setting the status at this
  // point.
  if (target_ == nullptr) {
    QdGlobalPropertyFetch(&ctx, property_, effective_, index, &r_value);
  } else if (evalTarget(ctx, object) &&
             !QdObjectGetPropertyThroughTable(object.object, &ctx, object.partId, property_,
                                              index, effective_, &r_value)) {
    ctx.setStatus(kQdExecStatusError);
  }
  QdValueRelease(index);
}

// Mirrors eval step for step, with the value only borrowed from the caller.
void QdProperty::set(QdExecContext &ctx, const QdExecValue &value) {
  ctx.setLineAndColumn(line, column);
  if (function_ != 0) {
    ctx.throwError(kErrorCannotSet);
    return;
  }
  QdNameRef index;
  if (!evalIndex(ctx, &index)) return;
  QdObjectPtr object;
  if (target_ == nullptr) {
    QdGlobalPropertyStore(&ctx, property_, effective_, index, value);
  } else if (evalTarget(ctx, object) &&
             !QdObjectSetPropertyThroughTable(object.object, &ctx, object.partId, property_,
                                              index, effective_, value)) {
    ctx.setStatus(kQdExecStatusError);
  }
  QdValueRelease(index);
}

void QdPropertyExpressionInitialize() {
  gPropertyMaker = MakeProperty;
}
