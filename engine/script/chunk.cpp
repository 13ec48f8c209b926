// Chunk expressions: the parse of chunk words into parts, evaluation to the marked text of the
// source or variable, and puts and deletions through a variable's text.
#include "engine/script/chunk.h"

#include <utility>

#include "engine/script/chunk_text_range.h"
#include "engine/script/expression_parser.h"
#include "engine/script/keyword_table.h"
#include "engine/script/script_error_list.h"
#include "engine/script/var_ref.h"

namespace {

// These numbers are the `which` values of chunk rows in the keyword table, and their order carries
// meaning. Parsing, isInner and markParts compare them directly, a larger number standing for a
// smaller unit, and kTypeLastObject closes the range of object types.
constexpr uint16_t kTypeStack = 41;
constexpr uint16_t kTypeBackground = 45;
constexpr uint16_t kTypeCard = 46;
constexpr uint16_t kTypeGroup = 48;
constexpr uint16_t kTypeControl = 49;
constexpr uint16_t kTypeLastObject = 60;
constexpr uint16_t kTypeElement = 72;
constexpr uint16_t kWhichThis = 10;

// A bit of QdChunk::flags, set by takeTextParts and tested by isVariableChunk. Bit 1 of the same
// field is set in parse for the word "marked", so a new flag needs another bit.
constexpr uint16_t kFlagTextPartsTaken = 2;

// The functions that name a text range in a field: the click, found, mouse and selected
// chunks, lines and texts.
bool IsTextFunction(uint16_t id) {
  static const uint16_t kIds[] = {27, 28, 31, 34, 61, 79, 81, 83, 134, 135, 140, 143, 194, 197, 199};
  for (uint16_t text_id : kIds)
    if (id == text_id) return true;
  return false;
}

// With the functions that name an object: the click and found fields, the drag source and
// destination, the focused object, the mouse control, the selected field and image.
bool IsObjectOrTextFunction(uint16_t id) {
  static const uint16_t kIds[] = {29, 57, 58, 73, 80, 138, 195, 196};
  for (uint16_t object_id : kIds)
    if (id == object_id) return true;
  return IsTextFunction(id);
}

// The special object a function word names as a chunk's source, or 0.
uint16_t SpecialObjectKind(uint16_t function_id) {
  switch (function_id) {
    case 33:
      return kQdChunkSourceClickStack;
    case 126:
      return kQdChunkSourceMenuObject;
    case 142:
      return kQdChunkSourceMouseStack;
    case 200:
      return kQdChunkSourceSelectedObject;
    case 220:
      return kQdChunkSourceTarget;
    case 242:
      return kQdChunkSourceTopStack;
  }
  // The twelve ids 222 to 233 map in order onto source kinds 7 to 18: 222 - 215 gives 7 and 233 -
  // 215 gives 18. Both numberings have to stay in step.
  if (function_id >= 222 && function_id <= 233) return uint16_t(function_id - 215);
  return 0;
}

// Whether the token after "this" is "me"; backs it up otherwise.
bool IsThisMe(QdScriptPoint &point) {
  QdTokenClass token_class;
  // The token read here is given back below unless it is "me", so that "this card" still finds
  // "card" as the next token.
  if (point.next(token_class) != kQdParseStatusNormal) return false;
  const QdKeywordEntry *row = nullptr;
  if (point.lookup(kQdKeywordTableFactors, row) == kQdParseStatusNormal &&
      row->type == kQdSymbolTypeFunction && row->which == kQdFunctionIdMe)
    return true;
  point.backup();
  return false;
}

// Destroying a part leaves the parts chained behind it alone, so the link is read before the part
// goes.
void DestroyList(QdChunkPart *part) {
  while (part != nullptr) {
    QdChunkPart *next = part->next;
    QdChunkPartDestroy(part);
    part = next;
  }
}

// Records the error at the point and returns the error status, which lets parse methods leave with
// a single return statement.
QdParseStatus Fail(QdScriptPoint &point, uint16_t code) {
  gParseErrors->addAtPoint(code, point);
  return kQdParseStatusError;
}

bool IsTextType(uint16_t type) {
  return type >= kQdChunkTypeFirstText && type <= kQdChunkTypeLastText;
}

QdExpression *MakeChunk(QdNameRef) { return new QdChunk(false); }

// No reference is added here: the one the caller holds passes to r_value, as eval does with the
// text it takes out of its mark.
void SetString(QdExecValue &r_value, QdStringRef text) {
  r_value.type = kQdExecValueTypeStringRef;
  r_value.payload.stringRef = text;
}

}  // namespace

// Parts chained through `next` are left to the caller. Either expression may be null, since a part
// chosen by an ordinal has neither and a single index has no end.
void QdChunkPartDestroy(QdChunkPart *part) {
  if (part == nullptr) return;
  delete part->start;
  delete part->end;
  delete part;
}

QdChunk::QdChunk(bool is_destination)
    : sourceKind(is_destination ? kQdChunkSourceDestination : kQdChunkSourceNone) {}

// The text slots hold one part each, so they are destroyed singly while the other members are
// lists. scriptObject and next are not owned and stay untouched.
QdChunk::~QdChunk() {
  DestroyList(stacks);
  DestroyList(background);
  DestroyList(card);
  DestroyList(groups);
  DestroyList(objects);
  DestroyList(elements);
  DestroyList(url);
  for (QdChunkPart *part : text_) QdChunkPartDestroy(part);
  delete source;
  delete variable;
}

void QdChunkListDelete(QdChunk *first) {
  while (first != nullptr) delete std::exchange(first, first->next);
}

// A chunk without a variable of its own asks its source, which may be another chunk, so the search
// runs down through nested expressions until one gives a variable or there is no source left.
QdVarRef *QdChunk::getRootVarRef() {
  if (variable != nullptr) return variable;
  return source != nullptr ? source->getRootVarRef() : nullptr;
}

uint16_t QdChunk::getTextChunkType() const {
  static const uint16_t kOrder[] = {
      kQdChunkTypeByte,     kQdChunkTypeCodeUnit, kQdChunkTypeCodePoint, kQdChunkTypeCharacter,
      kQdChunkTypeItem,     kQdChunkTypeTrueWord, kQdChunkTypeWord,      kQdChunkTypeToken,
      kQdChunkTypeSentence, kQdChunkTypeParagraph, kQdChunkTypeLine,
  };
  for (uint16_t type : kOrder)
    if (getTextPart(type) != nullptr) return type;
  return 0;
}

// Elements and url parts do not count as object parts, so callers that care about them test those
// members separately.
bool QdChunk::hasNoObjectParts() const {
  return stacks == nullptr && background == nullptr && card == nullptr && groups == nullptr &&
         objects == nullptr;
}

bool QdChunk::hasNoTextParts() const {
  for (QdChunkPart *part : text_)
    if (part != nullptr) return false;
  return true;
}

// Indexes parsed after the name belong to the variable reference itself, so an indexed variable
// without text parts counts as whole here.
bool QdChunk::isWholeVariable() const {
  return variable != nullptr && source == nullptr && hasNoTextParts();
}

// The loop stops before byte, which works because byte is the last of the text types.
bool QdChunk::hasTextParts() const {
  for (uint16_t type = kQdChunkTypeFirstText; type < kQdChunkTypeByte; ++type)
    if (getTextPart(type) != nullptr) return true;
  return false;
}

bool QdChunk::hasTextSource() const {
  return isTextFunction() || !hasNoTextParts();
}

// functionId has meaning just while sourceKind is the function kind, so the kind is tested first.
bool QdChunk::isTextFunction() const {
  return sourceKind == kQdChunkSourceFunction && IsTextFunction(functionId);
}

bool QdChunk::isVariableChunk() const {
  return variable != nullptr && (flags & kFlagTextPartsTaken) == 0 && !hasNoTextParts();
}

// Text parts take precedence over the source function. Line stands last in the order of
// getTextChunkType, so getting line back proves that no other text slot is filled.
bool QdChunk::isLineChunk() const {
  if (hasNoTextParts())
    return sourceKind == kQdChunkSourceFunction &&
           (functionId == 31 || functionId == 81 || functionId == 140 || functionId == 197);
  return getTextChunkType() == kQdChunkTypeLine;
}

void QdChunk::takeTextParts(QdChunk &other) {
  for (QdChunkPart *&part : other.text_) {
    if (part == nullptr) continue;
    // The distance of the slot from the start of the other array is its index here too, so a part
    // lands in the slot of its own type.
    QdChunkPart *&mine = text_[&part - other.text_];
    QdChunkPartDestroy(mine);
    mine = part;
    // Ownership has moved, and clearing the slot keeps the other chunk's destructor from deleting
    // the part a second time. Types the other chunk lacks keep the part they had here.
    part = nullptr;
  }
  flags |= kFlagTextPartsTaken;
}

// The caller has already read the first token of the factor, while the expression parser wants to
// read it itself, hence the step back. A source parsed this way is owned by the chunk.
QdParseStatus QdChunk::parseFactor(QdScriptPoint &point, bool the_seen, bool allow_comma) {
  point.backup();
  // "the" belongs to the expression, so step back over it too.
  if (the_seen) point.backup();
  if (point.parseExpression(true, allow_comma, source) != kQdParseStatusNormal)
    return Fail(point, kQdParseErrorChunkBadSource);
  return kQdParseStatusNormal;
}

QdParseStatus QdChunk::parseValueSource(QdScriptPoint &point, bool the_seen) {
  if (!hasNoObjectParts()) return Fail(point, kQdParseErrorChunkIncomplete);
  // A destination chunk starts with its own source kind, so it is refused here: a literal or
  // computed value gives no place to store into.
  if (sourceKind != kQdChunkSourceNone) return Fail(point, kQdParseErrorChunkNotContainer);
  if (parseFactor(point, the_seen, true) != kQdParseStatusNormal) return kQdParseStatusError;
  sourceKind = kQdChunkSourceExpression;
  return kQdParseStatusNormal;
}

QdParseStatus QdChunk::parseEmptyParentheses(QdScriptPoint &point) {
  QdTokenClass token_class;
  // The parentheses are optional, so running out of tokens is a normal end here. Once one is
  // opened, the closing one has to follow directly, as these words take no arguments.
  if (point.next(token_class) != kQdParseStatusNormal) return kQdParseStatusNormal;
  if (token_class != kQdTokenClassOpenParen) {
    point.backup();
    return kQdParseStatusNormal;
  }
  if (point.next(token_class) != kQdParseStatusNormal || token_class != kQdTokenClassCloseParen)
    return Fail(point, kQdParseErrorChunkBadSource);
  return kQdParseStatusNormal;
}

namespace {

// Whether the token is a constant, built in or declared, which nothing can be put into.
bool NamesConstant(QdScriptPoint &point) {
  // The constant parser is used as a test, so the node it may build is deleted at once and just
  // the status is kept.
  QdExpression *literal = nullptr;
  const bool constant = point.parseConstant(literal) == kQdParseStatusNormal;
  delete literal;
  return constant;
}

}  // namespace

QdParseStatus QdChunk::parseDestinationVariable(QdScriptPoint &point) {
  QdNameRef name = point.getTokenName();
  if (point.findVariable(name, variable) != kQdParseStatusNormal) {
    // The order of the tests matters. Creating the variable comes last, so neither a script that
    // requires declared variables nor the name of a constant leaves a new variable behind.
    if (gExplicitVariables || NamesConstant(point) ||
        point.findOrCreateVariableWithValue(name, kQdEmptyString, variable) != kQdParseStatusNormal)
      return Fail(point, kQdParseErrorChunkBadVariable);
  }
  if (variable->parseIndexes(point) != kQdParseStatusNormal) return kQdParseStatusError;
  sourceKind = kQdChunkSourceVariable;
  return kQdParseStatusNormal;
}

// Builds one part from the type word already read and hands it to the list or slot of its type.
// The chunk owns the part, and r_part is a borrowed pointer through which parse can later add a
// range end.
QdParseStatus QdChunk::addPart(QdScriptPoint &point, uint16_t type, uint16_t &x_ordinal,
                               QdChunkPart *&r_part) {
  auto *part = new QdChunkPart;
  part->type = type;
  QdTokenClass token_class;
  const QdKeywordEntry *row = nullptr;
  // Two type words can make one part. After "card", a word with a type from 49 to 60 becomes the
  // part's type and card (46) is kept as ownerType; with another word the token is given back to
  // be read as the selector.
  if ((type == kTypeBackground || type == kTypeCard) &&
      point.next(token_class) == kQdParseStatusNormal) {
    if (point.lookup(kQdKeywordTableFactors, row) == kQdParseStatusNormal &&
        row->type == kQdSymbolTypeChunk && row->which >= kTypeControl &&
        row->which <= kTypeLastObject) {
      part->ownerType = type;
      part->type = type = row->which;
    } else {
      point.backup();
    }
  }
  if (x_ordinal != 0) {
    part->mode = x_ordinal;
    x_ordinal = 0;
  } else {
    part->mode = kQdChunkModeExpression;
    if (point.next(token_class) == kQdParseStatusNormal) {
      // A property word between the type and the expression means that the expression is an id
      // rather than a number or name. Other tokens are given back as the start of the expression.
      if (point.lookup(kQdKeywordTableFactors, row) == kQdParseStatusNormal &&
          row->type == kQdSymbolTypeProperty)
        part->mode = kQdChunkModeId;
      else
        point.backup();
    }
    // Object types ask for a single factor, while text types allow a longer expression such as
    // "line i + 1 of x". The comma is left to the caller in both cases.
    if (point.parseExpression(type <= kTypeLastObject, false, part->start) !=
        kQdParseStatusNormal) {
      QdChunkPartDestroy(part);
      return Fail(point, kQdParseErrorChunkBadPart);
    }
  }
  QdChunkPart **slot = nullptr;
  if (IsTextType(type)) {
    slot = &text_[type - kQdChunkTypeFirstText];
  } else if (type == 30 || type == 31) {
    slot = &url;
  } else if (type == kTypeStack) {
    slot = &stacks;
  } else if (type == kTypeBackground) {
    slot = &background;
  } else if (type == kTypeCard) {
    slot = &card;
  } else if (type == kTypeGroup) {
    slot = &groups;
  } else if (type == 43 || type == 44 || (type >= kTypeControl && type <= kTypeLastObject)) {
    slot = &objects;
  } else if (type == kTypeElement) {
    slot = &elements;
  }
  if (slot == nullptr) {
    // A word of the chunk table that names no part of a chunk ("alias", "document"): the
    // chunk keeps no part for it and names nothing at run time.
    QdChunkPartDestroy(part);
    // With a null part, a following "to" is handed back to the caller instead of being taken for a
    // range end.
    r_part = nullptr;
    return kQdParseStatusNormal;
  }
  // Scripts name the inner object first, and each new part goes to the head of its chain. "group 1
  // of group 2" stores group 1, then puts group 2 before it, so the list runs from the outermost
  // in.
  bool chains = type == kTypeStack || type == kTypeGroup || type == kTypeControl ||
                type == kTypeElement;
  if (chains || *slot == nullptr) {
    part->next = chains ? *slot : nullptr;
  } else {
    // Types that share a slot without chaining replace each other: type 31 followed by type 30
    // passes the order check in parse, and the later part is kept.
    DestroyList(*slot);
  }
  *slot = part;
  r_part = part;
  return kQdParseStatusNormal;
}

QdParseStatus QdChunk::parseOwner(QdScriptPoint &point, bool the_seen) {
  // evalText casts `source` to QdChunk on the strength of this kind alone, so other code must not
  // combine the kind with another sort of expression.
  sourceKind = kQdChunkSourceOwner;
  QdTokenClass token_class;
  const QdKeywordEntry *row = nullptr;
  bool more = point.next(token_class) == kQdParseStatusNormal;
  bool of = more && point.lookup(kQdKeywordTableFactors, row) == kQdParseStatusNormal &&
            row->type == kQdSymbolTypeOf;
  if (!of) {
    if (more) point.backup();
    // "of" may be left out when "the" came before the word; without either, the form is refused.
    if (!the_seen) return Fail(point, kQdParseErrorChunkOwnerForm);
  }
  auto *inner = new QdChunk(false);
  // The inner chunk is attached before it is parsed, so the destructor frees it when its parse
  // fails.
  source = inner;
  if (inner->parse(point, false) != kQdParseStatusNormal)
    return Fail(point, kQdParseErrorChunkBadOwner);
  return kQdParseStatusNormal;
}

QdParseStatus QdChunk::parse(QdScriptPoint &point, bool the_seen) {
  initPoint(point);
  // "the owner of the owner of ..." nests chunks without an expression between them.
  QdParseNesting nesting(kQdParseNestingExpression);
  if (!nesting.allowed(point)) return kQdParseStatusError;
  bool the = the_seen;
  uint16_t ordinal = 0;
  uint16_t previous_type = 0;
  // True while a part or a source still has to follow. An object part can end the chunk and clears
  // it, "of" sets it again, and a text part leaves it set because text has to come from something.
  bool expecting = true;
  QdChunkPart *last = nullptr;
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal)
    return Fail(point, kQdParseErrorChunkIncomplete);
  for (;;) {
    if (point.getTokenClass() != kQdTokenClassIdentifier) {
      // A complete chunk ends at a token it cannot use, which is given back so the calling
      // statement can read it.
      if (!expecting) {
        point.backup();
        return kQdParseStatusNormal;
      }
      return parseValueSource(point, false);
    }
    const QdKeywordEntry *row = nullptr;
    bool found = point.lookup(kQdKeywordTableFactors, row) == kQdParseStatusNormal;
    // A word that is no keyword, or is a property name, is taken as what the chunk applies to.
    if (!found || row->type == kQdSymbolTypeProperty) {
      if (!expecting) {
        point.backup();
        return kQdParseStatusNormal;
      }
      // Just a destination without object parts names a variable to store into. After an object
      // part the name is parsed as an expression instead, also in a destination, and its value is
      // used to find the object.
      if (sourceKind == kQdChunkSourceDestination && hasNoObjectParts()) {
        if (the) return Fail(point, kQdParseErrorChunkBadVariable);
        return parseDestinationVariable(point);
      }
      if (parseFactor(point, the, true) != kQdParseStatusNormal) return kQdParseStatusError;
      sourceKind = kQdChunkSourceExpression;
      return kQdParseStatusNormal;
    }
    switch (row->type) {
      case kQdSymbolTypeThe:
        // When text is read as a value, the rest from "the" on is one factor. The current token is
        // "the" itself, so parseFactor steps back once and is told that no earlier "the" was seen.
        if (sourceKind != kQdChunkSourceDestination && !hasNoTextParts() && hasNoObjectParts())
          return parseFactor(point, false, false);
        the = true;
        break;
      case kQdSymbolTypeChunk:
        if (row->which == kWhichThis && IsThisMe(point)) {
          sourceKind = kQdChunkSourceThisMe;
          scriptObject = point.getObject();
          return kQdParseStatusNormal;
        }
        // These words choose a unit without an index. The word is kept until the next type word,
        // where addPart turns it into the part's mode.
        if (row->which == kWhichThis || (row->which >= 9 && row->which <= 25)) {
          ordinal = row->which;
          break;
        }
        if (row->which >= 30) {
          uint16_t type = row->which;
          // Type numbers may not rise from one part to the next, as a chunk goes from the inside
          // out: 49 then 46 is accepted, 46 then 49 refused. A repeated type is accepted just for
          // the four that chain.
          if ((previous_type != 0 && previous_type < type) ||
              (previous_type == type && type != kTypeStack && type != kTypeGroup &&
               type != kTypeControl && type != kTypeElement))
            return Fail(point, kQdParseErrorChunkOrder);
          if (addPart(point, type, ordinal, last) != kQdParseStatusNormal)
            return kQdParseStatusError;
          previous_type = type;
          if (type <= kTypeLastObject) expecting = false;
          the = false;
        }
        break;
      case kQdSymbolTypePreposition:
        if (expecting) return Fail(point, kQdParseErrorChunkPreposition);
        point.backup();
        return kQdParseStatusNormal;
      case kQdSymbolTypeOf:
        expecting = true;
        break;
      case kQdSymbolTypeIn:
        // Where something must still follow, "in" is skipped and reads like "of". After a complete
        // object part it belongs to the calling statement and is given back.
        if (!expecting) {
          point.backup();
          return kQdParseStatusNormal;
        }
        break;
      case kQdSymbolTypeTo:
        // "to" makes a range just after a text part; elsewhere it ends the chunk and stays for the
        // caller.
        if (last == nullptr || !IsTextType(last->type)) {
          point.backup();
          return kQdParseStatusNormal;
        }
        // A part picked by ordinal or id cannot start a range. A second "to" on the same part
        // fails too, since its mode is then already the range mode.
        if (last->mode != kQdChunkModeExpression) return Fail(point, kQdParseErrorChunkBadRange);
        last->mode = kQdChunkModeRange;
        if (point.parseExpression(false, false, last->end) != kQdParseStatusNormal)
          return Fail(point, kQdParseErrorChunkBadRangeEnd);
        break;
      case kQdSymbolTypePluralChunk:
        if (!point.tokenIs("marked")) return Fail(point, kQdParseErrorChunkIncomplete);
        flags |= 1;
        break;
      default:
        if (!expecting) {
          point.backup();
          return kQdParseStatusNormal;
        }
        if (row->type == kQdSymbolTypeFunction && IsObjectOrTextFunction(row->which)) {
          // "char 2 of the selectedText" read as a value takes the text as its source.
          if (sourceKind != kQdChunkSourceDestination && !hasNoTextParts())
            return parseValueSource(point, the);
          sourceKind = kQdChunkSourceFunction;
          // The id is kept so that isTextFunction and isLineChunk can later tell a text range from
          // an object.
          functionId = row->which;
          return parseEmptyParentheses(point);
        }
        if (row->type == kQdSymbolTypeFunction && row->which == kQdFunctionIdMe) {
          sourceKind = kQdChunkSourceMe;
          return kQdParseStatusNormal;
        }
        if (row->type == kQdSymbolTypeFunction && row->which == kQdFunctionIdOwner)
          return parseOwner(point, the);
        if (row->type == kQdSymbolTypeFunction) {
          if (uint16_t kind = SpecialObjectKind(row->which); kind != 0) {
            sourceKind = kind;
            return kQdParseStatusNormal;
          }
        }
        if (row->type == kQdSymbolTypeFunction && sourceKind == kQdChunkSourceDestination) {
          // The calling statement reports a destination that is a function.
          point.backup();
          return kQdParseStatusError;
        }
        return parseValueSource(point, the);
    }
    if (point.next(token_class) != kQdParseStatusNormal) {
      if (expecting) return Fail(point, kQdParseErrorChunkIncomplete);
      return kQdParseStatusNormal;
    }
  }
}

bool QdChunk::evalText(QdExecContext &ctx, QdTextMark &r_mark) {
  // Chooses where the text comes from. A url or an owner applies when no object part narrows it,
  // then come objects, and a variable or expression is evaluated when neither an object part nor
  // another source applies.
  if (elements != nullptr) {
    ctx.throwError(kQdExecErrorChunkElementValue);
    return false;
  }
  QdStringRef text = nullptr;
  if (url != nullptr && hasNoObjectParts()) {
    if (!fetchUrl(ctx, &text)) return false;
  } else if (sourceKind == kQdChunkSourceOwner && hasNoObjectParts()) {
    // "the owner of x" as a value is the description of x's owner that x's owner property
    // gives, not the owner's text.
    QdObjectPtr inner;
    if (!static_cast<QdChunk *>(source)->getObject(ctx, inner)) return false;
    if (inner.object == nullptr) {
      ctx.throwError(kQdExecErrorChunkControlPart);
      return false;
    }
    if (gChunkObjectLookup == nullptr || !gChunkObjectLookup->copyOwnerText(ctx, inner, &text)) {
      if (!ctx.hasError()) ctx.throwError(kQdExecErrorChunkNoSpecialObject);
      return false;
    }
  } else if (!hasNoObjectParts() || (source == nullptr && variable == nullptr)) {
    QdObjectPtr object;
    if (!getObject(ctx, object)) return false;
    if (gChunkObjectLookup == nullptr ||
        !gChunkObjectLookup->copyObjectText(ctx, object, &text)) {
      ctx.throwError(kQdExecErrorChunkElementValue);
      return false;
    }
  } else {
    // The variable wins over the source expression when both are set.
    QdExpression *from = variable != nullptr ? static_cast<QdExpression *>(variable) : source;
    if (!ctx.evalExprAsString(from, kQdExecErrorChunkBadSource, &text)) return false;
  }
  // The mark takes over the reference and keeps the text alive, so the plain pointer can still be
  // measured below. The new mark spans 0 to the full length, and later steps narrow it.
  r_mark.text.reset(text);
  r_mark.start = 0;
  r_mark.finish = QdStringGetLength(text);
  r_mark.insertedLength = 0;
  return true;
}

namespace {

// A chunk index beyond what 32 bits hold stands past the end (or before the start) as the
// largest index of its sign does, never wrapped round to another index.
bool EvalIndex(QdExecContext &ctx, QdExpression *expression, uint16_t code, int32_t &r_index) {
  double value = 0;
  if (!ctx.evalExprAsDouble(expression, code, &value)) return false;
  // 3000000000 becomes 2147483647 and -3000000000 becomes -2147483647. The lower bound is one
  // above INT32_MIN so that the clamped index can be negated without overflow.
  r_index = value >= double(INT32_MAX)   ? INT32_MAX
            : value <= double(INT32_MIN) ? INT32_MIN + 1
                                         : QdExecRoundToInt(value);
  return true;
}

}  // namespace

bool QdChunk::evalPartIndexes(QdExecContext &ctx, const QdChunkPart &part, int32_t &r_first,
                              int32_t &r_last) {
  if (!EvalIndex(ctx, part.start, kQdExecErrorChunkBadRangeStart, r_first)) return false;
  r_last = r_first;
  if (part.mode == kQdChunkModeRange &&
      !EvalIndex(ctx, part.end, kQdExecErrorChunkBadRangeEnd, r_last))
    return false;
  return true;
}

// Looks for a filled slot with a larger type number, meaning a smaller unit. Token parts are
// passed over, and byte, the last type, has nothing inside it.
bool QdChunk::isInner(uint16_t type) const {
  for (uint16_t inner = type + 1; inner <= kQdChunkTypeLastText; ++inner)
    if (inner != kQdChunkTypeToken && getTextPart(inner) != nullptr) return true;
  return false;
}

bool QdChunk::markTextParts(QdExecContext &ctx, QdTextMark &x_mark) {
  return markParts(ctx, true, false, false, x_mark);
}

bool QdChunk::markText(QdExecContext &ctx, bool add_delimiters, bool whole, QdTextMark &x_mark) {
  return markParts(ctx, false, add_delimiters, whole, x_mark);
}

bool QdChunk::markParts(QdExecContext &ctx, bool reading, bool add_delimiters, bool whole,
                        QdTextMark &x_mark) {
  for (uint16_t type = kQdChunkTypeFirstText; type <= kQdChunkTypeLastText; ++type) {
    QdChunkPart *part = getTextPart(type);
    if (part == nullptr) continue;
    uint16_t mode = part->mode;
    int32_t first = 0, last = 0;
    bool ok;
    bool indexed = mode == kQdChunkModeExpression || mode == kQdChunkModeRange;
    if (type == kQdChunkTypeByte) {
      if (indexed && !evalPartIndexes(ctx, *part, first, last)) return false;
      ok = QdMarkBytes(ctx, indexed ? 0 : mode, first, last, x_mark);
    } else if (indexed) {
      if (!evalPartIndexes(ctx, *part, first, last)) return false;
      // Reading lines and items forward needs no count of the units.
      ok = reading && (type == kQdChunkTypeLine || type == kQdChunkTypeItem) && first >= 0 &&
                   last >= 0
               ? QdMarkDelimitedChunk(ctx, type, first, last, x_mark)
               : QdMarkTextChunk(ctx, type, first, last, add_delimiters, whole,
                                 !reading && isInner(type), x_mark);
    } else if (reading && mode >= kQdChunkModeFirst && mode <= kQdChunkModeTenth) {
      // When reading, an ordinal is turned into a plain index: kQdChunkModeFirst gives 1 and the
      // mode after it 2. Other modes, and ordinals when writing, are left to the ordinal function
      // below.
      first = last = mode - kQdChunkModeFirst + 1;
      ok = QdMarkTextChunk(ctx, type, first, last, false, false, false, x_mark);
    } else {
      ok = QdMarkTextChunkByOrdinal(ctx, type, mode, add_delimiters, whole,
                                    !reading && isInner(type), x_mark);
    }
    if (!ok) return false;
  }
  return true;
}

void QdChunk::eval(QdExecContext &ctx, QdExecValue &r_value) {
  QdTextMark mark;
  // On failure r_value is left unset, so callers have to check the context for an error before
  // using it, as countChunks does.
  if (!evalText(ctx, mark)) return;
  if (hasNoTextParts()) {
    SetString(r_value, mark.text.take());
    return;
  }
  QdStringRef text = nullptr;
  QdDataRef bytes = nullptr;
  bool marked = markTextParts(ctx, mark);
  // A mark that carries data was narrowed to bytes, so the result is data rather than a string.
  if (marked && mark.data) {
    marked = QdTextMarkCopyData(ctx, mark, &bytes);
  } else if (marked) {
    marked = QdTextMarkCopyString(ctx, mark, &text);
  }
  if (!marked) {
    // An error already recorded while marking is more precise and is kept; the general one is
    // added when the failure left none.
    if (ctx.getStatus() != kQdExecStatusError || gExecErrors->getCount() == 0)
      ctx.throwError(kQdExecErrorChunkBadMark);
    return;
  }
  if (bytes != nullptr) {
    r_value.type = kQdExecValueTypeDataRef;
    r_value.payload.dataRef = bytes;
    return;
  }
  SetString(r_value, text);
}

bool QdChunk::countChunks(QdExecContext &ctx, uint16_t chunk_type, uint16_t owner_type,
                          uint32_t &r_count) {
  r_count = 0;
  // Types below the first text type are objects, counted in the object this chunk names rather
  // than in text.
  if (chunk_type < kQdChunkTypeFirstText) {
    QdObjectPtr object;
    if (!getObject(ctx, object)) return false;
    r_count = gChunkObjectLookup->countObjects(ctx, object, chunk_type, owner_type);
    return !ctx.hasError();
  }
  QdExpression *from = variable != nullptr ? static_cast<QdExpression *>(variable) : source;
  QdAutoRef<QdValueRef> content;
  if (chunk_type == kTypeElement && from != nullptr && hasNoTextParts()) {
    // Elements count in the value itself, which may be an array no text stands for.
    if (!ctx.evalExprAsValue(from, kQdExecErrorChunkBadCount, &content)) return false;
    // A value that is no array has no elements, and the count stays at the 0 set on entry.
    if (QdValueGetTypeCode(content) == kQdValueTypeCodeArray)
      r_count = QdArrayGetCount(static_cast<QdArrayRef>(content.get()));
    return true;
  }
  QdExecValue value;
  eval(ctx, value);
  if (ctx.hasError()) {
    ctx.throwError(kQdExecErrorChunkBadCount);
    return false;
  }
  if (!QdExecValueToValueRef(ctx, value.type, value.payload, &content)) return false;
  // The chunk's text parts were applied by now and gave text or bytes, which have no elements, so
  // 0 is returned without an error.
  if (chunk_type == kTypeElement) return true;
  if (chunk_type == kQdChunkTypeByte) {
    QdAutoRef<QdDataRef> bytes;
    if (!QdExecConvertToData(ctx, content, &bytes)) {
      ctx.throwError(kQdExecErrorChunkBadCount);
      return false;
    }
    r_count = QdDataGetLength(bytes);
    return true;
  }
  QdAutoRef<QdStringRef> text;
  if (!ctx.convertToString(content, &text)) {
    ctx.throwError(kQdExecErrorChunkBadCount);
    return false;
  }
  r_count = QdExecCountTextChunks(ctx, chunk_type, text, kQdRangeAll);
  return true;
}

bool QdChunk::putValue(QdExecContext &ctx, uint16_t preposition, QdValueRef value) {
  // The url comes first because it has no variable, and the next test would otherwise treat it as
  // an object or refuse it.
  if (url != nullptr && elements == nullptr && hasNoObjectParts())
    return putIntoUrl(ctx, preposition, value) && !ctx.hasError();
  if (elements != nullptr || variable == nullptr) {
    if (elements == nullptr && namesObject()) return putObjectText(ctx, preposition, value);
    ctx.throwError(kQdExecErrorChunkCannotPut);
    return false;
  }
  if (hasNoTextParts()) {
    // A preposition other than after and before counts as "into".
    QdPutMode mode = preposition == kQdPrepositionAfter    ? kQdPutAfter
                     : preposition == kQdPrepositionBefore ? kQdPutBefore
                                                           : kQdPutInto;
    return variable->set(ctx, value, mode) && !ctx.hasError();
  }
  QdTextMark mark;
  if (!evalText(ctx, mark)) return false;
  // Missing lines and items are added while marking, so that a line past the end of the text
  // exists before something is put into it.
  if (!markText(ctx, true, false, mark)) return false;
  QdAutoRef<QdDataRef> bytes;
  if (mark.data) {
    // Bytes are replaced in the variable's bytes, so both it and the value become data.
    if (!QdExecConvertToData(ctx, value, &bytes) || !variable->set(ctx, mark.data, kQdPutInto))
      return false;
    // Delimiters were added to the mark's copy of the text alone. The variable needs that longer
    // text first, because the range computed below counts the added characters.
    value = bytes;
  } else if (mark.insertedLength != 0 && !variable->set(ctx, mark.text, kQdPutInto)) {
    return false;
  }
  // Let go of the text so the variable holds the only reference and edits it in place.
  mark.text.reset();
  mark.data.reset();
  // After and before are insertions, made as empty ranges. With a mark from 4 to 7, "after" gives
  // offset 7 and length 0, "before" gives offset 4 and length 0, and "into" covers the marked
  // text.
  QdRange range;
  if (preposition == kQdPrepositionAfter)
    range = QdRangeMake(mark.finish, 0);
  else if (preposition == kQdPrepositionBefore)
    range = QdRangeMake(mark.start, 0);
  else
    range = QdTextMarkGetRange(mark);
  return variable->replaceRange(ctx, value, range) && !ctx.hasError();
}

bool QdChunk::deleteText(QdExecContext &ctx) {
  QdChunkDeletion mark;
  return markDeletion(ctx, mark) && deleteMarked(ctx, mark);
}

// Finds what to delete without removing it, so a statement with several chunks can mark them all
// first and adjust later marks with QdChunkDeletionFollow.
bool QdChunk::markDeletion(QdExecContext &ctx, QdChunkDeletion &r_mark) {
  if (variable == nullptr) {
    if (namesObject()) return refuseObjectText(ctx);
    ctx.throwError(kQdExecErrorChunkCannotPut);
    return false;
  }
  // Kept so that two marks can be recognised as belonging to the same variable.
  r_mark.variable = variable->findWholeVariable(ctx);
  r_mark.whole = hasNoTextParts();
  if (r_mark.whole) return true;
  QdTextMark mark;
  // No delimiters are added here, as a missing line needs no deletion, and the delimiter beside
  // the chunk is taken along so that no empty line or item stays behind.
  if (!evalText(ctx, mark) || !markText(ctx, false, true, mark)) return false;
  // The range now counts bytes, so the variable is given the same bytes before the range is used
  // on it.
  if (mark.data && !variable->set(ctx, mark.data, kQdPutInto)) return false;
  r_mark.range = QdTextMarkGetRange(mark);
  return true;
}

bool QdChunk::deleteMarked(QdExecContext &ctx, const QdChunkDeletion &mark) {
  // Without text parts the variable itself is removed, not merely emptied through a range.
  if (mark.whole) return variable->remove(ctx);
  return variable->deleteRange(ctx, mark.range) && !ctx.hasError();
}

void QdChunkDeletionFollow(QdChunkDeletion &x_later, const QdChunkDeletion &done) {
  // Ranges can be compared just within one known variable. A null variable stands for an element,
  // whose identity is unknown here, and a whole deletion has no range to move.
  if (done.whole || x_later.whole || done.variable == nullptr || x_later.variable != done.variable)
    return;
  // With 4 characters removed at offset 0, a later range at offset 10 moves to offset 6.
  x_later.range = QdRangeFollowRemoval(x_later.range, done.range);
}

// The parser creates chunks through this hook, and MakeChunk builds them as values to be read, not
// as destinations.
void QdChunkInstall() { gChunkMaker = MakeChunk; }
