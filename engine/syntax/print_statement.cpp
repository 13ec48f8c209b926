// Parse and execution of print (see print_statement.h). The parse picks one form; the exec
// evaluates that form's operands and calls one printing routine.
#include "engine/syntax/print_statement.h"

#include "engine/commands/commands.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"

namespace {

// Turns a print statement into a form plus operands, and later runs it. The parse looks at the
// first words to pick form_, then fills the shared slots first_, second_ and third_, whose meaning
// depends on that form. At run time exec switches on form_ and evaluates the slots in order,
// returning at the first failure, so a printing routine is called only once its operands are
// complete. An operand the script left out stays null, and the exec side reads that null as a
// default or as the choice of a simpler routine.
enum : uint16_t {
  kErrorCardsWord = 285,
  kErrorFromPoint = 286,
  kErrorIntoRectangle = 287,
  kErrorToWord = 288,
  kErrorToPoint = 289,
  kErrorAnchorName = 486,
  kErrorAnchorAt = 487,
  kErrorAnchorPoint = 488,
  kErrorLinkTo = 489,
  kErrorLinkTarget = 490,
  kErrorLinkWithRect = 491,
  kErrorLinkRectangle = 492,
  kErrorBookmarkTitle = 499,
  kErrorBookmarkLevelWord = 500,
  kErrorBookmarkLevel = 501,
  kErrorBookmarkPoint = 502,
  kErrorUnicodeBookmark = 503,
  kErrorBookmarkInitially = 504,
};

// Raised while operands are evaluated, whereas the codes above are reported by the parse.
enum : uint16_t {
  kExecErrorPoint = 403,
  kExecErrorCount = 404,
  kExecErrorRectangle = 405,
  kExecErrorNotCardOrStack = 410,
  kExecErrorNoObject = 412,
  kExecErrorAnchorName = 163,
  kExecErrorAnchorPoint = 712,
  kExecErrorLinkTarget = 714,
  kExecErrorLinkRectangle = 715,
  kExecErrorBookmarkTitle = 724,
  kExecErrorBookmarkLevel = 725,
  kExecErrorBookmarkPoint = 726,
  kExecErrorBookmarkInitially = 727,
};

// Values of the show-target words print reads.
enum : uint16_t {
  kTargetAll = 1,
  kTargetBreak = 4,
  kTargetCard = 5,
  kTargetMarked = 7,
};

bool ParseExpression(QdScriptPoint &point, QdExpression *&r_expression) {
  return point.parseExpression(false, true, r_expression) == kQdParseStatusNormal;
}

// Resolves the chunk to its object; raises 412 when nothing is found.
QdObject *ResolveObject(QdExecContext &ctx, QdChunk *chunk) {
  QdObjectPtr found;
  // A successful lookup that yields a null object counts as a failure too, so callers need only
  // test the returned pointer, and the error is already raised when it is null.
  if (!chunk->getObject(ctx, found) || found.object == nullptr) {
    ctx.throwError(kExecErrorNoObject);
    return nullptr;
  }
  return found.object;
}

}  // namespace

// The point goes to third_ and second_ stays null: in print anchor "top" at "10,20", first_ holds
// the name and third_ the point, which is where exec looks for them.
QdParseStatus QdPrintStatement::parseAnchor(QdScriptPoint &point) {
  form_ = kFormAnchor;
  if (!ParseExpression(point, first_)) return QdParseFail(point, kErrorAnchorName);
  if (!QdParseSkipWord(point, "at")) return QdParseFail(point, kErrorAnchorAt);
  if (!ParseExpression(point, third_)) return QdParseFail(point, kErrorAnchorPoint);
  return kQdParseStatusNormal;
}

QdParseStatus QdPrintStatement::parseLink(QdScriptPoint &point) {
  form_ = kFormLink;
  if (!QdParseSkipWord(point, "to")) return QdParseFail(point, kErrorLinkTo);
  // A word after "to" narrows the form; with neither word the form stays kFormLink and the
  // expression that follows is the target.
  if (QdParseSkipWord(point, "anchor"))
    form_ = kFormLinkToAnchor;
  else if (QdParseSkipWord(point, "url"))
    form_ = kFormLinkToUrl;
  if (!ParseExpression(point, first_)) return QdParseFail(point, kErrorLinkTarget);
  if (!QdParseSkipWord(point, "with") || !QdParseSkipAnyWord(point, {"rect", "rectangle"}))
    return QdParseFail(point, kErrorLinkWithRect);
  if (!ParseExpression(point, third_)) return QdParseFail(point, kErrorLinkRectangle);
  return kQdParseStatusNormal;
}

// The clauses are optional but their order is fixed: level, then point, then initial state. A
// clause out of order is not picked up here and stays unread in the script.
QdParseStatus QdPrintStatement::parseBookmark(QdScriptPoint &point, bool unicode) {
  form_ = unicode ? kFormUnicodeBookmark : kFormBookmark;
  if (!ParseExpression(point, first_)) return QdParseFail(point, kErrorBookmarkTitle);
  if (QdParseSkipWord(point, "with")) {
    if (!QdParseSkipWord(point, "level")) return QdParseFail(point, kErrorBookmarkLevelWord);
    if (!ParseExpression(point, second_)) return QdParseFail(point, kErrorBookmarkLevel);
  }
  // Without "at" the right side is not run, so third_ stays null and exec puts the bookmark at
  // 0,0.
  if (QdParseSkipWord(point, "at") && !ParseExpression(point, third_))
    return QdParseFail(point, kErrorBookmarkPoint);
  if (QdParseSkipWord(point, "initially")) {
    // The literal words are settled now in initiallyClosed_. Anything else is kept as an
    // expression in initially_, which exec evaluates and lets override the flag.
    if (QdParseSkipWord(point, "open"))
      initiallyClosed_ = false;
    else if (QdParseSkipWord(point, "closed"))
      initiallyClosed_ = true;
    else if (!ParseExpression(point, initially_))
      return QdParseFail(point, kErrorBookmarkInitially);
  }
  return kQdParseStatusNormal;
}

// Works in three steps: a leading keyword may set the form, then a chunk is read where the form
// needs or allows one, then the "from ... to" and "into" clauses follow. form_ is still
// kFormCardOrStack on entry, and the later steps test for that value to tell whether a keyword
// changed it.
QdParseStatus QdPrintStatement::parseCards(QdScriptPoint &point) {
  // Set when "card" was read but no chunk could be parsed from it. It keeps the later step from
  // demanding a chunk that the script legitimately left out.
  bool trialFailed = false;
  QdTokenClass token_class;
  if (point.next(token_class) == kQdParseStatusNormal) {
    const QdKeywordEntry *row = nullptr;
    if (point.lookup(kQdKeywordTableShowTargets, row) != kQdParseStatusNormal || row == nullptr) {
      // The token is no print keyword, so it is given back to be read again as the start of the
      // chunk.
      point.backup();
    } else if (row->which == kTargetAll || row->which == kTargetMarked) {
      form_ = row->which == kTargetAll ? kFormAllCards : kFormMarkedCards;
      if (!QdParseSkipWord(point, "cards")) return QdParseFail(point, kErrorCardsWord);
    } else if (row->which == kTargetBreak) {
      form_ = kFormBreak;
      // Both words are optional and the result is ignored. A break takes no operands, so the
      // clauses below are skipped.
      QdParseSkipAnyWord(point, {"break", "page"});
      return kQdParseStatusNormal;
    } else if (row->which == kTargetCard) {
      // "print card 3" names a card; "print card" alone prints the current one.
      QdScriptPoint afterWord;
      // Remembers the place just after "card" before backing up, because the trial parse has to
      // start at the word itself.
      afterWord.initCopy(point);
      point.backup();
      object_ = new QdChunk(false);
      // The trial may fail on a valid statement, so errors are locked out while it runs. The lock
      // is a counter and must be lowered on both outcomes, hence before the status is tested.
      ++gErrorLock;
      const QdParseStatus status = object_->parse(point, false);
      --gErrorLock;
      if (status != kQdParseStatusNormal) {
        delete object_;
        object_ = nullptr;
        // Resumes after the word, so that in "print card into r" a failed trial still leaves
        // "into" to be read below. The null object_ then stands for the current card.
        point.assign(afterWord);
        trialFailed = true;
      }
    }
  }
  if (form_ == kFormCardOrStack && object_ == nullptr && !trialFailed) {
    object_ = new QdChunk(false);
    if (object_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kErrorCardsWord);
  } else if (form_ != kFormCardOrStack && QdParseSkipAnyWord(point, {"of", "on"})) {
    // Naming a stack is optional for all or marked cards; when it is left out, execCards passes on
    // a null stack.
    object_ = new QdChunk(false);
    if (object_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kErrorCardsWord);
  }
  // In "print n cards" the chunk just parsed is the count. From here on object_ must be evaluated
  // as a number and not resolved to an object.
  if (object_ != nullptr && form_ == kFormCardOrStack && QdParseSkipWord(point, "cards"))
    form_ = kFormSomeCards;
  // Once "from" is read, "to" and its point are required, so first_ and second_ are either both
  // set or both null. evalArea relies on this.
  if (QdParseSkipWord(point, "from")) {
    if (!ParseExpression(point, first_)) return QdParseFail(point, kErrorFromPoint);
    if (!QdParseSkipWord(point, "to")) return QdParseFail(point, kErrorToWord);
    if (!ParseExpression(point, second_)) return QdParseFail(point, kErrorToPoint);
  }
  if (QdParseSkipAnyWord(point, {"into", "onto"})) {
    QdParseSkipAnyWord(point, {"rect", "rectangle"});
    if (!ParseExpression(point, third_)) return QdParseFail(point, kErrorIntoRectangle);
  }
  return kQdParseStatusNormal;
}

// Tries the leading words in turn; when none matches, the statement is about cards, a stack or a
// break. "unicode" has no meaning alone and must be followed by "bookmark".
QdParseStatus QdPrintStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (QdParseSkipWord(point, "anchor")) return parseAnchor(point);
  if (QdParseSkipWord(point, "link")) return parseLink(point);
  if (QdParseSkipWord(point, "bookmark")) return parseBookmark(point, false);
  if (QdParseSkipWord(point, "unicode")) {
    if (!QdParseSkipWord(point, "bookmark")) return QdParseFail(point, kErrorUnicodeBookmark);
    return parseBookmark(point, true);
  }
  return parseCards(point);
}

// Returns true both when there is no area and when both points were evaluated; r_has tells the two
// apart. Testing first_ is enough because the parse refuses "from" without "to". Use it only for
// the card forms, since other forms keep a name, target or title in first_.
bool QdPrintStatement::evalArea(QdExecContext &ctx, bool *r_has, QdPoint *r_from, QdPoint *r_to) {
  *r_has = first_ != nullptr;
  if (!*r_has) return true;
  return ctx.evalExprAsPoint(first_, kExecErrorPoint, r_from) &&
         ctx.evalExprAsPoint(second_, kExecErrorPoint, r_to);
}

void QdPrintStatement::execCards(QdExecContext &ctx) {
  QdStack *stack = nullptr;
  if (object_ != nullptr) {
    QdObject *object = ResolveObject(ctx, object_);
    if (object == nullptr) return;
    // An object of another kind raises the same error as no object at all, and this check is what
    // makes the cast below valid.
    if (object->getChunkType() != kQdChunkTypeStack) {
      ctx.throwError(kExecErrorNoObject);
      return;
    }
    stack = static_cast<QdStack *>(object);
  }
  bool area = false;
  QdPoint from, to;
  if (!evalArea(ctx, &area, &from, &to)) return;
  const bool marked = form_ == kFormMarkedCards;
  if (area)
    QdExecPrintingPrintRectOfAllCards(ctx, stack, marked, from, to);
  else
    QdExecPrintingPrintAllCards(ctx, stack, marked);
}

void QdPrintStatement::execCardOrStack(QdExecContext &ctx) {
  QdCard *card = nullptr;
  if (object_ != nullptr) {
    QdObject *object = ResolveObject(ctx, object_);
    if (object == nullptr) return;
    if (object->getChunkType() == kQdChunkTypeStack) {
      // execCards resolves object_ again for itself. form_ is not kFormMarkedCards here, so naming
      // a stack prints its cards without the marked restriction.
      execCards(ctx);
      return;
    }
    if (object->getChunkType() != kQdChunkTypeCard) {
      ctx.throwError(kExecErrorNotCardOrStack);
      return;
    }
    card = static_cast<QdCard *>(object);
  }
  bool area = false;
  QdPoint from, to;
  if (!evalArea(ctx, &area, &from, &to)) return;
  // The page rectangle and the area are independent, which gives four routines: with both, the
  // area goes into the rectangle; with neither, the card is printed plainly. A null card is passed
  // on when no object was named.
  if (third_ != nullptr) {
    QdRectangle page;
    if (!ctx.evalExprAsRectangle(third_, kExecErrorRectangle, &page)) return;
    if (area)
      QdExecPrintingPrintRectOfCardIntoRect(ctx, card, from, to, page);
    else
      QdExecPrintingPrintCardIntoRect(ctx, card, page);
  } else if (area) {
    QdExecPrintingPrintRectOfCard(ctx, card, from, to);
  } else {
    QdExecPrintingPrintCard(ctx, card);
  }
}

void QdPrintStatement::execBookmark(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> title;
  QdAutoRef<QdDataRef> unicodeTitle;
  // Only one of the two holders is filled, as data for the unicode form and as a string otherwise.
  // The call at the end must test the same form to pass the right one.
  if (form_ == kFormUnicodeBookmark
          ? !ctx.evalExprAsData(first_, kExecErrorBookmarkTitle, &unicodeTitle)
          : !ctx.evalExprAsString(first_, kExecErrorBookmarkTitle, &title))
    return;
  uint32_t level = 0;
  // A missing level becomes 0, just as a missing point becomes the origin below.
  if (!ctx.evalOptionalExprAsUInt(second_, 0, kExecErrorBookmarkLevel, &level)) return;
  const QdPoint origin = {0, 0};
  QdPoint at = origin;
  if (!ctx.evalOptionalExprAsPoint(third_, &origin, kExecErrorBookmarkPoint, &at)) return;
  bool closed = initiallyClosed_;
  if (initially_ != nullptr) {
    QdAutoRef<QdStringRef> state;
    if (!ctx.evalExprAsString(initially_, kExecErrorBookmarkInitially, &state)) return;
    // The comparison is exact, and text other than "closed" or "open" raises an error instead of
    // falling back to a default.
    if (QdStringIsEqualToCString(state, "closed", kQdStringOptionCompareExact)) {
      closed = true;
    } else if (QdStringIsEqualToCString(state, "open", kQdStringOptionCompareExact)) {
      closed = false;
    } else {
      ctx.throwError(kExecErrorBookmarkInitially);
      return;
    }
  }
  if (form_ == kFormUnicodeBookmark)
    QdExecPrintingPrintUnicodeBookmark(ctx, unicodeTitle, level, at, closed);
  else
    QdExecPrintingPrintBookmark(ctx, title, level, at, closed);
}

void QdPrintStatement::exec(QdExecContext &ctx) {
  // Sets the position first, before an operand can raise an error.
  ctx.setLineAndColumn(line, column);
  switch (form_) {
    case kFormAllCards:
    case kFormMarkedCards:
      execCards(ctx);
      return;
    case kFormBreak:
      QdExecPrintingPrintBreak(ctx);
      return;
    case kFormCardOrStack:
      execCardOrStack(ctx);
      return;
    case kFormSomeCards: {
      int32_t count = 0;
      // object_ holds the number of cards in this form, so it is evaluated and never resolved.
      if (!ctx.evalExprAsInt(object_, kExecErrorCount, &count)) return;
      bool area = false;
      QdPoint from, to;
      if (!evalArea(ctx, &area, &from, &to)) return;
      if (area)
        QdExecPrintingPrintRectOfSomeCards(ctx, count, from, to);
      else
        QdExecPrintingPrintSomeCards(ctx, count);
      return;
    }
    case kFormAnchor: {
      QdAutoRef<QdStringRef> name;
      QdPoint at;
      if (!ctx.evalExprAsString(first_, kExecErrorAnchorName, &name)) return;
      if (!ctx.evalExprAsPoint(third_, kExecErrorAnchorPoint, &at)) return;
      QdExecPrintingPrintAnchor(ctx, name, at);
      return;
    }
    case kFormLink:
    case kFormLinkToAnchor:
    case kFormLinkToUrl: {
      QdAutoRef<QdStringRef> target;
      QdRectangle area;
      if (!ctx.evalExprAsString(first_, kExecErrorLinkTarget, &target)) return;
      if (!ctx.evalExprAsRectangle(third_, kExecErrorLinkRectangle, &area)) return;
      // The routine takes the link type as a number: 0 for a plain link, 1 for an anchor, 2 for a
      // URL.
      const int32_t kind = form_ == kFormLink ? 0 : form_ == kFormLinkToAnchor ? 1 : 2;
      QdExecPrintingPrintLink(ctx, kind, target, area);
      return;
    }
    case kFormBookmark:
    case kFormUnicodeBookmark:
      execBookmark(ctx);
      return;
    default:
      return;
  }
}

void QdSyntaxRegisterPrintStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdPrint,
                            [](QdCommandId) -> QdStatement * { return new QdPrintStatement; });
}
