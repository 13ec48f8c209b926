// Parse and execution of go, push and pop. The go parse reads the statement word by word,
// collecting stack, background and card references in decreasing order of object type, the
// destination words and the window clauses; its exec resolves stack and card and calls one of
// the navigation routines, which surround the card change.
#include "engine/syntax/navigation_statements.h"

#include <initializer_list>

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/stack/stack.h"

namespace {

// Turns navigation statements into parts or chunks at parse time and into live stacks and cards at
// execution. A go statement keeps up to three kinds of reference; execution resolves the stack
// first, then narrows it by background, then finds the card in it. The narrowing is done through a
// background filter and a marked-only flag on the stack itself, so resolveCard has to clear both
// before it returns. The card change comes last, after the operands have been evaluated without
// error. Push and pop work on one optional chunk each and leave the card stack to the execution
// library.
enum : uint16_t {
  kParseErrorGoNoObjectType = 150,
  kParseErrorGoExpression = 151,
  kParseErrorGoOrder = 152,
  kParseErrorGoPreposition = 156,
  kParseErrorGoWindow = 157,
  kParseErrorGoPlural = 159,
  kParseErrorGoNothing = 160,
  kParseErrorGoMode = 161,
  kParseErrorGoWidget = 567,
  kParseErrorPopDestination = 279,
  kParseErrorPopPreposition = 280,
  kParseErrorPopChunkWord = 281,
  kParseErrorPushCard = 299,
  kExecErrorGoSubstack = 72,
  kExecErrorGoBackground = 226,
  kExecErrorGoCard = 227,
  kExecErrorGoStack = 228,
  kExecErrorGoWindow = 229,
  kExecErrorGoNothing = 231,
  kExecErrorPopPut = 397,
  kExecErrorPushNotCard = 463,
  kExecErrorPushNoObject = 464,
  kExecErrorGoWidget = 879,
};

// Go destination kinds and the object types of go parts.
enum : uint16_t {
  kGoStart = 1,
  kGoBack = 2,
  kGoForth = 3,
  kGoFinish = 4,
  kGoHome = 5,
  kGoHelp = 7,
  // This value lies inside the ordinal range 8 to 25, so resolveCard must test for it within its
  // ordinal branch.
  kGoRecent = 9,
  // The order of these numbers matters: a larger object has a smaller number, and the parse of go
  // compares them to check that references go from the inner object outwards.
  kTypeUrl = 30,
  kTypeStack = 41,
  kTypeBackground = 45,
  kTypeCard = 46,
  kTypeField = 60,
};

// A chunk row from 8 to 25 is an ordinal and one from 29 up is an object type. Rows in between are
// neither, and the go loop treats them as the start of a value.
constexpr uint16_t kFirstOrdinal = 8;
constexpr uint16_t kLastOrdinal = 25;
constexpr uint16_t kFirstObjectType = 29;

// Reads the next token when the factor table gives it the type (and, when not 0, the which);
// backs up otherwise.
bool SkipFactor(QdScriptPoint &point, QdSymbolType type, uint16_t which) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return false;
  const QdKeywordEntry *row;
  // The row is read only after the lookup has succeeded, since it is not set before that. On a
  // mismatch exactly one token is given back, so the caller can try another word at the same
  // place.
  if (token_class == kQdTokenClassIdentifier &&
      point.lookup(kQdKeywordTableFactors, row) == kQdParseStatusNormal && row->type == type &&
      (which == 0 || row->which == which))
    return true;
  point.backup();
  return false;
}

bool SkipTableWord(QdScriptPoint &point, QdKeywordTableId table) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return false;
  const QdKeywordEntry *row;
  if (token_class == kQdTokenClassIdentifier && point.lookup(table, row) == kQdParseStatusNormal)
    return true;
  point.backup();
  return false;
}

// Frees a whole chain with its expressions. The next pointer is read before the part is deleted,
// and a null chain is accepted, so callers need not test members that were never filled.
void DeletePart(QdGoPart *part) {
  while (part != nullptr) {
    QdGoPart *next = part->next;
    delete part->start;
    delete part;
    part = next;
  }
}

// The window modes "as" takes by name.
struct ModeWord {
  const char *word;
  uint32_t mode;
};
// The numbers are the same ones that can be written directly: "as palette" and "as 4" both give
// mode 4.
constexpr ModeWord kModeWords[] = {{"toplevel", 1}, {"modeless", 3}, {"palette", 4},
                                   {"modal", 5},    {"sheet", 6},    {"pulldown", 7},
                                   {"popup", 8},    {"option", 9},   {"drawer", 13}};

// A whole number token from 1 to 15.
bool ModeNumber(QdScriptPoint &point, uint32_t *r_mode) {
  // r_mode is written only on success, so a rejected number such as 0 or 16 leaves the statement's
  // mode alone.
  uint32_t mode = 0;
  if (!QdReferenceTextToNumber(point.getTokenString(), 15, &mode) || mode < 1) return false;
  *r_mode = mode;
  return true;
}

QdObjectReference ReferenceOf(int32_t kind) {
  return QdObjectReference(kind);
}

}  // namespace

// Failing parses return without freeing what they have already attached to the node, such as a
// window or widget expression, so this is where those pieces are released.
QdGoStatement::~QdGoStatement() {
  DeletePart(background_);
  DeletePart(stacks_);
  DeletePart(card_);
  delete window_;
  delete count_;
  delete widget_;
}

// Builds one reference and files it under its type. A part that fails is deleted before it is
// attached, so the lists hold only complete parts. With an ordinal there is no expression to read:
// "next card" keeps the ordinal as its kind.
QdParseStatus QdGoStatement::addObjectPart(QdScriptPoint &point, uint16_t type, uint16_t ordinal) {
  auto *part = new QdGoPart;
  part->type = type;
  if (ordinal != 0) {
    part->kind = ordinal;
  } else {
    if (type >= kTypeField || type == kTypeUrl) {
      // A field's text or a url's content names the card: the whole reference is the value.
      point.backup();
      // Both variables must change: the part records a card, and the switch below files it by the
      // local type.
      part->type = kTypeCard;
      type = kTypeCard;
      part->kind = kQdReferenceExpression;
    } else {
      // The word "id" decides how the value is matched later: "card id 1003" looks for an id,
      // "card 3" for whatever the expression gives.
      part->kind = SkipFactor(point, kQdSymbolTypeProperty, kQdPropertyIdId)
                       ? kQdReferenceId
                       : kQdReferenceExpression;
    }
    if (point.parseExpression(false, false, part->start) != kQdParseStatusNormal) {
      DeletePart(part);
      return QdParseFail(point, kParseErrorGoExpression);
    }
  }
  switch (type) {
    case kTypeStack:
      // Stacks are put in front, so the last one read is the head. For "stack a of stack b" the
      // head is b and its next is a, which lets resolveStack find the outer stack first and then
      // look for the inner one.
      part->next = stacks_;
      stacks_ = part;
      break;
    case kTypeBackground:
      // Only one background is kept, so a later one replaces the earlier. The same goes for the
      // card below.
      DeletePart(background_);
      background_ = part;
      break;
    case kTypeCard:
      DeletePart(card_);
      card_ = part;
      break;
    default:
      DeletePart(part);
      return QdParseFail(point, kParseErrorGoNoObjectType);
  }
  return kQdParseStatusNormal;
}

// Help and home are stacks, while the other destinations become the card part. After this the
// statement is finished: the caller returns the status without reading further words.
QdParseStatus QdGoStatement::parseDestination(QdScriptPoint &point, uint16_t kind) {
  auto *part = new QdGoPart;
  part->kind = kind;
  if (kind == kGoHelp || kind == kGoHome) {
    part->type = kTypeStack;
    part->next = stacks_;
    stacks_ = part;
    return kQdParseStatusNormal;
  }
  part->type = kTypeCard;
  DeletePart(card_);
  card_ = part;
  if (kind == kGoStart || kind == kGoFinish) {
    QdParseSkipAnyWord(point, {"card", "cd"});
    return kQdParseStatusNormal;
  }
  if (QdParseSkipWord(point, "in")) {
    // The widget form is not a card change, so the card part just stored is taken back and the
    // direction moves to mode_.
    DeletePart(card_);
    card_ = nullptr;
    widget_ = new QdChunk(false);
    mode_ = kind;  // the widget form keeps its direction in the mode
    if (widget_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorGoWidget);
    return kQdParseStatusNormal;
  }
  // An optional count, tried quietly: what follows may be no expression at all.
  if (QdParseAtLineEnd(point)) return kQdParseStatusNormal;
  QdScriptPoint saved;
  saved.initCopy(point);
  ++gErrorLock;
  QdParseStatus status = point.parseExpression(false, false, count_);
  --gErrorLock;
  if (status != kQdParseStatusNormal) {
    // Whatever was built is dropped and the point returns to the word after the destination. A
    // null count_ makes execution use 1, so "go back" moves one step and "go back 3" moves three.
    delete count_;
    count_ = nullptr;
    point.assign(saved);
  }
  return kQdParseStatusNormal;
}

// Takes a mode word or a number and fails with 161 on anything else, the end of the line included.
QdParseStatus QdGoStatement::parseAs(QdScriptPoint &point) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, kParseErrorGoMode);
  if (token_class == kQdTokenClassIdentifier) {
    for (const ModeWord &word : kModeWords) {
      if (point.tokenIs(word.word)) {
        mode_ = word.mode;
        return kQdParseStatusNormal;
      }
    }
  } else if (token_class == kQdTokenClassNumeric && ModeNumber(point, &mode_)) {
    return kQdParseStatusNormal;
  }
  return QdParseFail(point, kParseErrorGoMode);
}

QdParseStatus QdGoStatement::parseIn(QdScriptPoint &point) {
  QdParseSkipWord(point, "the");
  // A word with the stack type straight after "in" or "in the" starts the named-window form.
  // Phrases such as "in a new window" begin with other words, fail this test and are read by the
  // skips further down.
  if (SkipFactor(point, kQdSymbolTypeChunk, kTypeStack)) {
    QdParseSkipWord(point, "of");
    if (QdParseSkipWord(point, "this")) {
      QdParseSkipWord(point, "stack");
      // Execution does not evaluate window_ when this is set, and this branch leaves window_ null.
      inThisWindow_ = 1;
      return kQdParseStatusNormal;
    }
    SkipFactor(point, kQdSymbolTypeChunk, kTypeStack);
    if (point.parseExpression(false, false, window_) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorGoWindow);
    return kQdParseStatusNormal;
  }
  // "in a new window without dialog": accepted, and every new window is the stack's own.
  SkipTableWord(point, kQdKeywordTableValueTypes);
  // Each of these words is optional, so this branch cannot fail; words it does not know stay
  // unread.
  SkipTableWord(point, kQdKeywordTableModifiers);
  SkipFactor(point, kQdSymbolTypeChunk, kTypeStack);
  QdParseSkipWord(point, "without");
  QdParseSkipAnyWord(point, {"dialog", "dialogs", "error"});
  return kQdParseStatusNormal;
}

QdParseStatus QdGoStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (QdParseSkipAnyWord(point, {"invisible", "inv", "hidden"}))
    visibility_ = kQdGoVisibilityInvisible;
  if (QdParseSkipAnyWord(point, {"visible", "vis"})) visibility_ = kQdGoVisibilityVisible;
  // last_type is the type of the reference read last, 0 for none. ordinal waits for its object
  // word, and expecting says that a reference is still owed. For "next card of stack x" the
  // ordinal is held until "card" uses it and clears expecting; "of" sets expecting again, and
  // "stack" with 41 after 46 passes the order check and clears it.
  uint16_t last_type = 0, ordinal = 0;
  bool expecting = true;
  while (!QdParseAtLineEnd(point)) {
    QdTokenClass token_class;
    if (point.next(token_class) != kQdParseStatusNormal) break;
    const QdKeywordEntry *row = nullptr, *destination = nullptr;
    if (token_class == kQdTokenClassIdentifier) {
      if (point.lookup(kQdKeywordTableFactors, row) != kQdParseStatusNormal) row = nullptr;
      // The factor table goes first, but "home" is also the home folder's property there: a
      // property word that is a destination is the destination, or "go home" would go to a
      // card named by the folder's path.
      if ((row == nullptr || row->type == kQdSymbolTypeProperty) &&
          point.lookup(kQdKeywordTableGoDestinations, destination) == kQdParseStatusNormal)
        row = nullptr;
      else
        destination = nullptr;
    }
    if (destination != nullptr) return parseDestination(point, destination->which);
    if (row != nullptr) {
      switch (row->type) {
        case kQdSymbolTypeThe:
        case kQdSymbolTypeTo:
          continue;
        case kQdSymbolTypeOf:
          // A reference must follow, so "go card 1 of" at the end of the line fails with 160 after
          // the loop.
          expecting = true;
          continue;
        case kQdSymbolTypePluralChunk:
          // Type 47 is the one plural accepted. It sets a flag for the card search and leaves
          // expecting as it was, because it names no card yet.
          if (row->which != 47) return QdParseFail(point, kParseErrorGoPlural);
          marked_ = 1;
          continue;
        case kQdSymbolTypeChunk:
          if (row->which >= kFirstOrdinal && row->which <= kLastOrdinal) {
            // Nothing is built yet. If an object word follows, it uses the ordinal; if the line
            // ends first, the code after the loop makes it a card.
            ordinal = row->which;
            continue;
          }
          if (row->which >= kFirstObjectType) {
            // A field or url counts as a card in the order check, because addObjectPart files it
            // as one. The two tests must stay alike, or 60 would be compared in place of 46.
            uint16_t type = row->which >= kTypeField || row->which == kTypeUrl ? uint16_t(kTypeCard)
                                                                               : row->which;
            // Types may stay equal or fall. "card 1 of stack x" goes from 46 to 41 and passes;
            // "stack x of card 1" goes from 41 to 46 and fails with 152.
            if (last_type != 0 && type > last_type) return QdParseFail(point, kParseErrorGoOrder);
            if (addObjectPart(point, row->which, ordinal) != kQdParseStatusNormal)
              return kQdParseStatusError;
            last_type = type;
            ordinal = 0;
            expecting = false;
            continue;
          }
          break;
        case kQdSymbolTypePreposition:
          if (expecting) return QdParseFail(point, kParseErrorGoPreposition);
          if (row->which == kQdPrepositionAs) return parseAs(point);
          // Other prepositions are not part of go; the word is given back and the statement ends
          // before it.
          point.backup();
          return kQdParseStatusNormal;
        case kQdSymbolTypeIn:
          if (expecting) return QdParseFail(point, kParseErrorGoPreposition);
          return parseIn(point);
        default:
          break;
      }
    }
    // Any other word: the end of the statement, or a value naming the card or the stack.
    if (!expecting) {
      point.backup();
      return kQdParseStatusNormal;
    }
    // A bare value can only stand as the first reference. In a statement like go card 1 of "x" the
    // card is already set, so the value after "of" is refused and needs its object word.
    if (stacks_ != nullptr || background_ != nullptr || card_ != nullptr)
      return QdParseFail(point, kParseErrorGoPlural);
    point.backup();
    auto *part = new QdGoPart;
    part->kind = kQdReferenceExpression;
    if (point.parseExpression(false, false, part->start) != kQdParseStatusNormal) {
      DeletePart(part);
      return QdParseFail(point, kParseErrorGoExpression);
    }
    // A word found in the factor table makes the value a card and ends the statement. A literal or
    // an unknown name leaves row null and becomes a stack, so go "tools" opens a stack, and the
    // loop runs on to read window clauses.
    if (row != nullptr) {
      // A function, property or other factor gives the card.
      part->type = kTypeCard;
      card_ = part;
      return kQdParseStatusNormal;
    }
    part->type = kTypeStack;
    stacks_ = part;
    last_type = kTypeStack;
    expecting = false;
  }
  if (!expecting) return kQdParseStatusNormal;
  if (ordinal == 0) return QdParseFail(point, kParseErrorGoNothing);
  // The line ended with an ordinal still waiting, as in "go next": it means a card.
  auto *part = new QdGoPart;
  part->kind = ordinal;
  part->type = kTypeCard;
  card_ = part;
  return kQdParseStatusNormal;
}

// Tries three readings in turn: the text as stack data, as a stack's name, and as a reference.
// x_card is set only when the reference names a card. Null without an error status means nothing
// was found; the caller then goes on without a stack.
QdStack *QdGoStatement::resolveStackString(QdExecContext &ctx, QdStringRef text, QdCard *&x_card) {
  if (QdExecInterfaceIsStackData(text)) {
    QdStack *built = QdExecInterfaceBuildStackFromString(ctx, text);
    // A message is left only if no error was raised, so a script sees either an error or a result,
    // not both.
    if (built == nullptr && ctx.getStatus() != kQdExecStatusError)
      QdExecInterfaceSetResultWhenEmpty("can't build stack from string");
    return built;
  }
  QdStack *from = QdStackGetDefault();
  if (QdStack *named = QdStackFindByName(from, text)) return named;
  // Else the text is a reference: "card 2 of stack x".
  QdScriptPoint point;
  // The text is parsed in the running handler's context, as if it had been written there.
  point.initFromContextAndString(ctx, text);
  point.setHandler(ctx.getHandler());
  QdExpression *parsed = nullptr;
  ++gErrorLock;
  QdParseStatus status = point.parseExpression(false, false, parsed);
  auto *chunk = status == kQdParseStatusNormal ? dynamic_cast<QdChunk *>(parsed) : nullptr;
  // Evaluation runs on a copy of the context with errors locked, because a text that is no
  // reference is an expected outcome. The lock covers parse and lookup together, and the parsed
  // expression may be deleted only after the lookup, since chunk points into it.
  QdExecContext quiet(ctx);
  QdObjectPtr found;
  bool resolved = chunk != nullptr && chunk->getObject(quiet, found) && found.object != nullptr;
  --gErrorLock;
  delete parsed;
  if (!resolved) {
    QdExecInterfaceSetResultWhenEmpty("no such card");
    return nullptr;
  }
  if (found.object->getChunkType() == kQdChunkTypeStack)
    return static_cast<QdStack *>(found.object);
  if (found.object->getChunkType() == kQdChunkTypeCard) {
    // Passing the card back lets a go to the text "card 2 of stack x" land on that card instead of
    // the stack's current one.
    x_card = static_cast<QdCard *>(found.object);
    return x_card->getStackObject();
  }
  return nullptr;
}

// Null can mean an error or simply no such stack; exec tells them apart by the context's status.
// The head part gives the outer stack, and a second part is looked for among its substacks.
QdStack *QdGoStatement::resolveStack(QdExecContext &ctx, QdCard *&x_card, bool &r_home) {
  QdStack *stack = nullptr;
  QdGoPart *part = stacks_;
  switch (part->kind) {
    case kGoHelp:
      stack = QdStackFindByName(QdStackGetDefault(), QdSTR("help"));
      break;
    case kQdReferenceThis:
      stack = QdStackGetDefault();
      break;
    case kQdReferenceId: {
      uint32_t id;
      if (!ctx.evalNonEmptyExprAsUInt(part->start, kExecErrorGoStack, &id)) return nullptr;
      stack = QdStackFindById(QdStackGetDefault(), id);
      break;
    }
    case kQdReferenceExpression: {
      QdAutoRef<QdStringRef> text;
      if (!ctx.evalExprAsString(part->start, kExecErrorGoStack, &text)) return nullptr;
      stack = resolveStackString(ctx, text, x_card);
      break;
    }
    case kGoHome:
      // Home is the dispatcher's first stack, or null without a dispatcher. The flag is needed
      // because exec uses a separate routine for going home.
      stack = gDispatch != nullptr ? gDispatch->getStacks() : nullptr;
      r_home = true;
      break;
    default:
      // Kinds that make no sense for a stack, such as an ordinal, stop the statement by status
      // without adding an error code.
      ctx.setStatus(kQdExecStatusError);
      return nullptr;
  }
  QdGoPart *inner = part->next;
  if (stack == nullptr || inner == nullptr) return stack;
  if (inner->kind == kQdReferenceId) {
    uint32_t id;
    if (!ctx.evalNonEmptyExprAsUInt(inner->start, kExecErrorGoSubstack, &id)) return nullptr;
    // An id is searched from the main stack, whichever stack of the file the outer part gave. The
    // main stack itself can match, and the null test in the loop keeps the first match.
    QdStack *main = stack->getMainStack();
    QdStack *found = main->id == id ? main : nullptr;
    for (QdStack *substack : QdListRange<QdStack>(main->substacks))
      if (found == nullptr && substack->id == id) found = substack;
    return found;
  }
  if (inner->kind == kQdReferenceExpression) {
    QdAutoRef<QdNameRef> name;
    if (!ctx.evalExprAsName(inner->start, kExecErrorGoSubstack, &name)) return nullptr;
    return stack->findSubstackByName(name);
  }
  ctx.throwError(kExecErrorGoSubstack);
  return nullptr;
}

// False tells exec to stop, either after an error or after leaving a message in the result. True
// means to go on, with the card in x_card, which an ordinal search may leave null, or with
// r_history set when the target comes from the recent cards.
bool QdGoStatement::resolveCard(QdExecContext &ctx, QdStack *stack, QdCard *&x_card,
                                bool &r_history) {
  // Exec may have set the background filter before this call. The exits below therefore run this
  // first, or the filter would go on limiting later card searches in the stack.
  auto clear_filters = [&]() {
    stack->setBackgroundFilter(nullptr);
    stack->setMarkedOnly(false);
  };
  int32_t kind = card_->kind;
  if (kind >= kGoStart && kind <= kGoHelp) {
    clear_filters();
    if (kind > kGoFinish) {
      ctx.setStatus(kQdExecStatusError);
      return false;
    }
    r_history = true;
    return true;
  }
  if (kind >= kFirstOrdinal && kind <= kLastOrdinal) {
    if (kind == kGoRecent) {
      clear_filters();
      r_history = true;
      return true;
    }
    // The flag is switched on just around the search: it makes the ordinal count marked cards
    // only, and is cleared straight after.
    if (marked_ != 0) stack->setMarkedOnly(true);
    x_card = stack->findCard(ReferenceOf(kind), nullptr, kQdChunkTypeCard);
    clear_filters();
    return true;
  }
  if (kind == kQdReferenceId || kind == kQdReferenceExpression) {
    QdAutoRef<QdStringRef> text;
    if (!ctx.evalExprAsString(card_->start, kExecErrorGoCard, &text)) {
      clear_filters();
      return false;
    }
    if (marked_ != 0) stack->setMarkedOnly(true);
    x_card = stack->findCard(ReferenceOf(kind), text, kQdChunkTypeCard);
    clear_filters();
    if (x_card != nullptr) return true;
    // A value that matches no card may be the contents of a whole stack. Otherwise the miss is
    // reported through the result, not as an error, and the script continues.
    if (!QdExecInterfaceIsStackData(text)) {
      QdExecInterfaceSetResultWhenEmpty("No such a card");
      return false;
    }
    QdStack *built = QdExecInterfaceBuildStackFromString(ctx, text);
    if (built == nullptr) {
      if (ctx.getStatus() == kQdExecStatusError) return false;
      QdExecInterfaceSetResultWhenEmpty("can't build stack from string");
      QdExecInterfaceSetResultWhenEmpty("No such a card");
      return false;
    }
    // A stack built from data is entered at its current card.
    x_card = built->findCard(kQdReferenceThis, nullptr, kQdChunkTypeCard);
    return true;
  }
  clear_filters();
  ctx.throwError(kExecErrorGoCard);
  return false;
}

void QdGoStatement::exec(QdExecContext &ctx) {
  QdStack *stack = QdStackGetDefault();
  // The result must be empty from here on, because the messages set while resolving are stored
  // only when nothing is there yet.
  QdResultClear();
  if (widget_ != nullptr) {
    // Widgets keep their own back and forth: the request goes to the widget.
    QdObjectPtr widget;
    if (!widget_->getObject(ctx, widget) ||
        widget.object->getChunkType() != kQdChunkTypeWidget ||
        (mode_ != kGoBack && mode_ != kGoForth)) {
      // The direction is checked as well as the type, since "recent" can also be parsed with a
      // widget but has no widget routine.
      ctx.throwError(kExecErrorGoWidget);
      return;
    }
    if (mode_ == kGoBack)
      QdExecInterfaceGoBackInWidget(ctx, widget.object);
    else
      QdExecInterfaceGoForwardInWidget(ctx, widget.object);
    return;
  }
  if (stacks_ == nullptr && background_ == nullptr && card_ == nullptr) {
    ctx.throwError(kExecErrorGoNothing);
    return;
  }
  QdCard *card = nullptr;
  bool home = false;
  if (stacks_ != nullptr) {
    stack = resolveStack(ctx, card, home);
    // Only an error stops here. A stack that was not found leaves null, and the steps below each
    // test for it.
    if (ctx.getStatus() == kQdExecStatusError) return;
  }
  // Cards are found among the stack's own, so an edit of a background in place ends first.
  if (stack != nullptr) stack->stopEditingGroup();
  if (background_ != nullptr && stack != nullptr) {
    QdObject *background = nullptr;
    // No expression means the background was given by an ordinal, so its kind alone is enough for
    // the search.
    if (background_->start == nullptr) {
      background =
          stack->findBackground(ReferenceOf(background_->kind), nullptr, kQdChunkTypeGroup);
    } else {
      QdAutoRef<QdStringRef> text;
      if (!ctx.evalExprAsString(background_->start, kExecErrorGoBackground, &text)) return;
      background = stack->findBackground(ReferenceOf(background_->kind), text, kQdChunkTypeGroup);
    }
    // The card search that follows now sees only cards of this background. If the background is
    // not found, no filter is set and the whole stack is searched.
    if (background != nullptr) stack->setBackgroundFilter(background);
  }
  bool history = false;
  double count = 1;
  if (card_ != nullptr && stack != nullptr) {
    if (!resolveCard(ctx, stack, card, history)) return;
    // The count is evaluated for back and forth alone; for other kinds it stays unused.
    if ((card_->kind == kGoBack || card_->kind == kGoForth) &&
        !ctx.evalOptionalExprAsDouble(count_, 1, kExecErrorGoCard, &count))
      return;
  } else if (card == nullptr && stack != nullptr) {
    // Without a card in the statement the stack's current card is the target, unless resolving the
    // stack reference has already given one.
    card = stack->findCard(kQdReferenceThis, nullptr, kQdChunkTypeCard);
  }
  QdAutoRef<QdStringRef> window;
  if (inThisWindow_ == 0 && window_ != nullptr &&
      !ctx.evalOptionalExprAsStringOrNull(window_, kExecErrorGoWindow, &window))
    return;
  ctx.setLineAndColumn(line, column);
  // The recent cards come first, because card is null for them. After that, home and a named
  // window have their own routines, and the last call is the one that takes the mode set by "as".
  if (history) {
    switch (card_->kind) {
      case kGoStart:
      case kGoFinish:
        QdExecInterfaceGoRecentEnd(ctx, card_->kind == kGoStart);
        break;
      case kGoBack:
      case kGoForth:
        QdExecInterfaceGoRecent(ctx, card_->kind == kGoForth, count);
        break;
      // Only the recent destination reaches this branch.
      default:
        QdExecInterfaceGoBack(ctx);
        break;
    }
  } else if (home) {
    QdExecInterfaceGoHome(ctx, card);
  } else if (window.get() != nullptr) {
    QdExecInterfaceGoCardInWindow(ctx, card, window, visibility_, inThisWindow_ != 0);
  } else {
    QdExecInterfaceGoCard(ctx, card, mode_, visibility_, inThisWindow_ != 0);
  }
}

QdParseStatus QdPushStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (QdParseSkipWord(point, "recent")) {
    recent_ = true;
    QdParseSkipAnyWord(point, {"card", "cd"});
    return kQdParseStatusNormal;
  }
  QdScriptPoint saved;
  saved.initCopy(point);
  // The word has to be consumed to see whether the line ends after it. "push card" ends here with
  // card_ null, meaning the current card; for "push card 3" the point is rewound so that the chunk
  // parser sees the word again.
  if (QdParseSkipAnyWord(point, {"card", "cd"}) && QdParseAtLineEnd(point))
    return kQdParseStatusNormal;
  point.assign(saved);
  card_ = new QdChunk(false);
  if (card_->parse(point, false) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorPushCard);
  return kQdParseStatusNormal;
}

void QdPushStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  // A null card_ stands for both short forms, and recent_ tells them apart.
  if (card_ == nullptr) {
    if (recent_)
      QdExecInterfacePushRecentCard(ctx);
    else
      QdExecInterfacePushCurrentCard(ctx);
    return;
  }
  QdObjectPtr found;
  // A reference that finds nothing raises 464, and one that finds something other than a card
  // raises 463.
  if (!card_->getObject(ctx, found) || found.object == nullptr) {
    ctx.throwError(kExecErrorPushNoObject);
    return;
  }
  if (found.object->getChunkType() != kQdChunkTypeCard) {
    ctx.throwError(kExecErrorPushNotCard);
    return;
  }
  QdExecInterfacePushCard(ctx, static_cast<QdCard *>(found.object));
}

// A chunk word is required first, singular or plural, but which one is not checked or kept. What
// follows is optional: a preposition starts a destination, and any other word is given back for
// the next statement to read.
QdParseStatus QdPopStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdTokenClass token_class;
  const QdKeywordEntry *row;
  if (point.next(token_class) != kQdParseStatusNormal || token_class != kQdTokenClassIdentifier ||
      point.lookup(kQdKeywordTableFactors, row) != kQdParseStatusNormal ||
      (row->type != kQdSymbolTypeChunk && row->type != kQdSymbolTypePluralChunk))
    return QdParseFail(point, kParseErrorPopChunkWord);
  if (QdParseAtLineEnd(point)) return kQdParseStatusNormal;
  if (point.next(token_class) != kQdParseStatusNormal) return kQdParseStatusNormal;
  if (token_class != kQdTokenClassIdentifier ||
      point.lookup(kQdKeywordTableFactors, row) != kQdParseStatusNormal ||
      row->type != kQdSymbolTypePreposition) {
    point.backup();
    return kQdParseStatusNormal;
  }
  // Only the three prepositions that putValue can be given here are accepted; another one fails
  // with 280 and is not treated as the end of the statement.
  if (row->which != kQdPrepositionAfter && row->which != kQdPrepositionBefore &&
      row->which != kQdPrepositionInto)
    return QdParseFail(point, kParseErrorPopPreposition);
  preposition_ = row->which;
  destination_ = new QdChunk(true);
  if (destination_->parse(point, false) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorPopDestination);
  return kQdParseStatusNormal;
}

void QdPopStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  // Without a destination the popped card is gone to. With one, its id is stored and no navigation
  // routine is called here.
  if (destination_ == nullptr) {
    QdExecInterfacePopCard(ctx);
    return;
  }
  QdAutoRef<QdStringRef> id;
  QdExecInterfacePopCardInto(ctx, &id);
  // A pop that gives no id still stores a value, the empty string, so the destination does not
  // keep its old content. The pop has happened by now, and a failed put does not undo it.
  QdValueRef value = id.get() != nullptr ? id.get() : kQdEmptyString;
  if (!destination_->putValue(ctx, preposition_, value)) ctx.throwError(kExecErrorPopPut);
}

void QdSyntaxRegisterNavigationStatements() {
  QdSyntaxRegisterStatement(kQdCommandIdGo,
                            [](QdCommandId) -> QdStatement * { return new QdGoStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdPop,
                            [](QdCommandId) -> QdStatement * { return new QdPopStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdPush,
                            [](QdCommandId) -> QdStatement * { return new QdPushStatement; });
}
