// Parsing the property expression: its adjectives, the global forms, the object form with its
// target, custom properties and properties named by a variable, and "the number of".
#include "engine/properties/property_expression.h"

#include <string.h>

#include "engine/properties/global_property_table.h"
#include "engine/properties/object_property_operations.h"
#include "engine/script/script.h"

namespace {

enum : uint32_t {
  kErrorAdjectiveNotAllowed = 122,
  kErrorFunctionTakesNoAdjective = 144,
  kErrorWordDoesNotFit = 145,
  kErrorNothingAfterAdjective = 146,
  kErrorParenWithoutClose = 125,
  kErrorTargetNotChunk = 290,
  kErrorBadKey = 291,
  kErrorPropertyTakesNoAdjective = 292,
  kErrorCountNeedsContainer = 293,
  kErrorNothingAfterOf = 294,
  kErrorNothingAfterThe = 295,
  kErrorNotAProperty = 296,
  kErrorNoVariable = 297,
  kErrorCountNotFollowedByOf = 298,
  kErrorBadGlobalKey = 442,
  kErrorNoCloseBracket = 443,
};

enum : uint32_t {
  kAdjectiveInternet = 4,
  kAdjectiveEffective = 5,
  kAdjectiveEnglish = 6,
  kAdjectiveSystem = 7,
  kAdjectiveWorking = 8,
  kFirstSpecialFolder = 625,
  kLastSpecialFolder = 629,
  kFolderWord = 43,  // "folder", "directory" and "defaultfolder"
  kChunkUrl = 30,
  kChunkBackground = 45,
  kChunkCard = 46,
  kChunkMarked = 47,
  kFirstTextChunk = 61,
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
  if (IsGlobalOrObject(property) || IsGlobalWithKey(property)) return false;
  return IsRetiredGlobal(property) || QdGlobalPropertyFindRow(property, false, false) != nullptr ||
         QdGlobalPropertyFindRow(property, true, false) != nullptr;
}

QdParseStatus Fail(QdScriptPoint &point, uint32_t code) {
  gParseErrors->addAtPoint(code, point);
  return kQdParseStatusError;
}

// The next token as a row of the factor keywords; false at the end of the line or script, or
// for a token that is no keyword (its class in r_class).
bool NextRow(QdScriptPoint &point, const QdKeywordEntry *&r_row, bool &r_ended,
             QdTokenClass *r_class = nullptr) {
  QdTokenClass tokenClass;
  r_ended = point.next(tokenClass) != kQdParseStatusNormal;
  if (r_class != nullptr) *r_class = tokenClass;
  if (r_ended) return false;
  return point.lookup(kQdKeywordTableFactors, r_row) == kQdParseStatusNormal;
}

// Takes the next token when it has the class; anything else is left for the caller.
bool Take(QdScriptPoint &point, QdTokenClass wanted) {
  QdTokenClass tokenClass;
  if (point.next(tokenClass) != kQdParseStatusNormal) return false;
  if (tokenClass == wanted) return true;
  point.backup();
  return false;
}

// Takes the next token when it is a keyword of the type, giving its row.
bool TakeKeyword(QdScriptPoint &point, QdSymbolType type, const QdKeywordEntry **r_row = nullptr) {
  const QdKeywordEntry *row = nullptr;
  bool ended = false;
  if (NextRow(point, row, ended) && row->type == type) {
    if (r_row != nullptr) *r_row = row;
    return true;
  }
  if (!ended) point.backup();
  return false;
}

QdExpression *MakeProperty(QdNameRef word) {
  return new QdProperty();
}

}  // namespace

uint32_t QdPropertyCombineAdjectives(uint32_t first, uint32_t second) {
  if (first == kAdjectiveSystem || second == kAdjectiveSystem) return first + 2000;
  if (first == kAdjectiveEnglish || first == kAdjectiveWorking || second == kAdjectiveEnglish ||
      second == kAdjectiveWorking)
    return first + 1000;
  if (second == kAdjectiveInternet) return kAdjectiveInternet;
  return first;
}

QdProperty::~QdProperty() {
  delete index_;
  delete variable_;
  delete target_;
}

QdParseStatus QdProperty::parse(QdScriptPoint &point, bool the_form) {
  initPoint(point);
  const QdKeywordEntry *row = nullptr;
  bool ended = false;
  QdTokenClass tokenClass;
  bool keyword = NextRow(point, row, ended, &tokenClass);
  if (ended) return Fail(point, kErrorNothingAfterThe);
  if (keyword && row->type == kQdSymbolTypeProperty && row->which == kAdjectiveEffective) {
    effective_ = true;
    keyword = NextRow(point, row, ended, &tokenClass);
    if (ended) return Fail(point, kErrorNothingAfterThe);
  }
  if (!keyword) {
    if (tokenClass != kQdTokenClassIdentifier) return Fail(point, kErrorNotAProperty);
    return parseNamed(point, the_form);
  }
  // The word as written, for the variable it may turn out to be.
  QdAutoRef<QdNameRef> word = QdAutoRef<QdNameRef>::Retained(point.getTokenName());
  if (row->type == kQdSymbolTypeProperty)
    property_ = row->which;
  else if (row->type == kQdSymbolTypePluralChunk && row->which == kChunkMarked)
    property_ = kQdPropertyMark;
  else if (the_form && row->type == kQdSymbolTypeChunk && row->which == kChunkUrl)
    property_ = kQdPropertyUrl;
  else
    return Fail(point, kErrorNotAProperty);
  if (property_ >= 1 && property_ <= 8) {
    // Adjectives, then the function or property they qualify.
    uint32_t first = property_, second = 0;
    if (!NextRow(point, row, ended))
      return Fail(point, ended ? kErrorNothingAfterAdjective : kErrorWordDoesNotFit);
    if (row->type == kQdSymbolTypeProperty && row->which >= 1 && row->which <= 8 &&
        row->which != kAdjectiveEffective) {
      second = row->which;
      if (!NextRow(point, row, ended))
        return Fail(point, ended ? kErrorNothingAfterAdjective : kErrorWordDoesNotFit);
    }
    code_ = QdPropertyCombineAdjectives(first, second);
    if (row->type == kQdSymbolTypeFunction) {
      uint32_t function = row->which;
      if (function == kQdFunctionIdScreenrect || function == kQdFunctionIdScreenrects) {
        if (code_ != 1008) return Fail(point, kErrorAdjectiveNotAllowed);
        if (function == kQdFunctionIdScreenrects) code_ = 1003;
        function_ = kQdFunctionIdScreenrect;
        return kQdParseStatusNormal;
      }
      if (function == kQdFunctionIdOwner && code_ >= 1 && code_ <= 3) {
        property_ = kQdPropertyOwner + code_;
        return parseObjectForm(point, the_form, word);
      }
      if (!TakesAdjectives(function)) return Fail(point, kErrorFunctionTakesNoAdjective);
      if (code_ == kAdjectiveInternet && function != kQdFunctionIdDate)
        return Fail(point, kErrorAdjectiveNotAllowed);
      function_ = function;
      return kQdParseStatusNormal;
    }
    if (row->type != kQdSymbolTypeProperty) return Fail(point, kErrorWordDoesNotFit);
    // "the short name of", "the long id of", "the abbreviated owner of" and the like.
    uint32_t qualified = row->which;
    if ((qualified == kQdPropertyName || qualified == kQdPropertyId ||
         qualified == kQdPropertyOwner) &&
        code_ >= 1 && code_ <= 3) {
      property_ = qualified + code_;
      return parseObjectForm(point, the_form, word);
    }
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
  if (IsGlobalWithKey(property_)) {
    if (!Take(point, kQdTokenClassOpenBracket)) return kQdParseStatusNormal;
    if (point.parseExpression(false, false, index_) != kQdParseStatusNormal)
      return Fail(point, kErrorBadGlobalKey);
    if (!Take(point, kQdTokenClassCloseBracket)) return Fail(point, kErrorNoCloseBracket);
    return kQdParseStatusNormal;
  }
  if (IsGlobalOrObject(property_)) {
    if (property_ == kQdPropertyIdTool && Take(point, kQdTokenClassOpenParen) &&
        !Take(point, kQdTokenClassCloseParen))
      return Fail(point, kErrorParenWithoutClose);
    // The object form only before "of" or "on", for "textstyle" too, so the global form
    // can stand anywhere in an expression; a key in brackets ("textStyle["bold"] of") belongs
    // to the object form, as no global of these takes one.
    if (Take(point, kQdTokenClassOpenBracket)) {
      point.backup();
      return parseObjectForm(point, the_form, word);
    }
    if (!TakeKeyword(point, kQdSymbolTypeOf)) return kQdParseStatusNormal;
    point.backup();
  }
  return parseObjectForm(point, the_form, word);
}

// A word that is no keyword: a variable whose value names the property, or a custom
// property, always followed by "of" or "on" after "the".
QdParseStatus QdProperty::parseNamed(QdScriptPoint &point, bool the_form) {
  QdAutoRef<QdNameRef> name = QdAutoRef<QdNameRef>::Retained(point.getTokenName());
  QdVarRef *reference = nullptr;
  if (point.findVariable(name, reference) == kQdParseStatusNormal && reference != nullptr) {
    variable_ = reference;
    property_ = kQdPropertyNamedByVariable;
    if (reference->parseIndexes(point) != kQdParseStatusNormal) return kQdParseStatusError;
  } else {
    property_ = kQdPropertyCustom;
    customName_ = name;
    if (Take(point, kQdTokenClassOpenBracket) &&
        (point.parseExpression(false, false, index_) != kQdParseStatusNormal ||
         !Take(point, kQdTokenClassCloseBracket)))
      return Fail(point, kErrorBadKey);
  }
  // Without "of" the words are something else (a function call); the caller decides.
  if (!the_form || !TakeKeyword(point, kQdSymbolTypeOf)) return kQdParseStatusError;
  return parseTarget(point, false);
}

QdParseStatus QdProperty::parseObjectForm(QdScriptPoint &point, bool the_form, QdNameRef word) {
  if (Take(point, kQdTokenClassOpenBracket) &&
      (point.parseExpression(false, false, index_) != kQdParseStatusNormal ||
       !Take(point, kQdTokenClassCloseBracket)))
    return Fail(point, kErrorBadKey);
  bool paren = Take(point, kQdTokenClassOpenParen);
  if (paren || TakeKeyword(point, kQdSymbolTypeOf) || the_form) return parseTarget(point, paren);
  // A property keyword alone without "the" is the variable of that name.
  QdVarRef *reference = nullptr;
  if (point.findOrCreateVariable(word, reference) != kQdParseStatusNormal || reference == nullptr)
    return Fail(point, kErrorNoVariable);
  variable_ = reference;
  return kQdParseStatusNormal;
}

QdParseStatus QdProperty::parseTarget(QdScriptPoint &point, bool paren) {
  QdTokenClass tokenClass;
  if (point.next(tokenClass) != kQdParseStatusNormal) return Fail(point, kErrorNothingAfterOf);
  point.backup();
  if (property_ == kQdPropertyNumber) {
    QdParseStatus status;
    if (parseCount(point, status)) return status;
  }
  // A chunk that takes no word ("the hilite to true") names no target.
  const char16_t *before = point.getPosition();
  target_ = new QdChunk(false);
  if (target_->parse(point, false) != kQdParseStatusNormal || point.getPosition() == before)
    return Fail(point, kErrorTargetNotChunk);
  if (paren) Take(point, kQdTokenClassCloseParen);
  return kQdParseStatusNormal;
}

// "the number of [card|background] <plural> [of <target>]": true when the words counted
// something (the status in r_status), false when they name an ordinary target.
bool QdProperty::parseCount(QdScriptPoint &point, QdParseStatus &r_status) {
  QdScriptPoint start;
  start.initCopy(point);
  const QdKeywordEntry *row = nullptr;
  bool ended = false;
  if (!NextRow(point, row, ended)) {
    if (!ended) point.assign(start);
    return false;
  }
  if (row->type == kQdSymbolTypePluralChunk) {
    countedType_ = row->which;
    if (countedType_ == kChunkMarked) {
      const QdKeywordEntry *cards = nullptr;
      if (TakeKeyword(point, kQdSymbolTypePluralChunk, &cards) && cards->which != kChunkCard)
        point.backup();
    }
  } else if (row->type == kQdSymbolTypeChunk &&
             (row->which == kChunkCard || row->which == kChunkBackground)) {
    const QdKeywordEntry *plural = nullptr;
    if (!TakeKeyword(point, kQdSymbolTypePluralChunk, &plural) ||
        plural->which <= kQdChunkTypeGroup || plural->which >= kFirstTextChunk) {
      point.assign(start);
      return false;
    }
    qualifier_ = row->which;
    countedType_ = plural->which;
  } else {
    point.assign(start);
    return false;
  }
  bool objects = countedType_ < kFirstTextChunk;
  QdTokenClass tokenClass;
  if (point.next(tokenClass) != kQdParseStatusNormal) {
    r_status = objects ? kQdParseStatusNormal : Fail(point, kErrorCountNeedsContainer);
    if (objects) target_ = new QdChunk(false);
    return true;
  }
  point.backup();
  if (TakeKeyword(point, kQdSymbolTypeOf) || TakeKeyword(point, kQdSymbolTypeIn)) {
    // The chunk parse is told of a "the" read here: "the frontScripts" is a function.
    bool the = TakeKeyword(point, kQdSymbolTypeThe);
    target_ = new QdChunk(false);
    r_status = target_->parse(point, the) == kQdParseStatusNormal
                   ? kQdParseStatusNormal
                   : Fail(point, kErrorTargetNotChunk);
    return true;
  }
  if (!objects) {
    point.next(tokenClass);
    r_status = Fail(point, kErrorCountNotFollowedByOf);
    return true;
  }
  target_ = new QdChunk(false);
  r_status = kQdParseStatusNormal;
  return true;
}

void QdPropertyExpressionInitialize() {
  gPropertyMaker = MakeProperty;
}
