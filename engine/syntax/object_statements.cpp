// Parse and execution of the object statements (see object_statements.h).
#include "engine/syntax/object_statements.h"

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

namespace {

// The kError codes are reported while a script is parsed, the kExecError codes while a statement
// runs. Several statements use one code for more than one failure, so a code alone does not always
// tell which operand was wrong.
enum : uint16_t {
  // Parse errors.
  kErrorCloneObject = 48,
  kErrorCloneName = 49,
  kErrorCopyDestination = 63,
  kErrorCreateContainer = 65,
  kErrorCreateAliasTarget = 66,
  kErrorCreateForm = 67,
  kErrorCreateAliasTo = 68,
  kErrorCreateName = 69,
  kErrorCreateNotKeyword = 70,
  kErrorCreateNoWord = 71,
  kErrorPlaceGroup = 272,
  kErrorPlaceCard = 273,
  kErrorRemoveObject = 315,
  kErrorRemoveFrom = 316,
  kErrorRemoveFrontOrBack = 317,
  kErrorRelayerObject = 519,
  kErrorRelayerFrontOrBack = 520,
  kErrorRelayerTarget = 521,
  kErrorResolveImage = 534,
  kErrorResolveObject = 535,
  // Execution errors.
  kExecErrorCloneName = 103,
  kExecErrorCloneObject = 106,
  kExecErrorCopyNoObject = 126,
  kExecErrorCreateContainer = 131,
  kExecErrorCreateName = 132,
  kExecErrorCreateAliasPath = 133,
  kExecErrorPlaceGroup = 387,
  kExecErrorPlaceCard = 388,
  kExecErrorPlaceNotGroup = 389,
  kExecErrorPlaceNotCard = 390,
  kExecErrorRemoveObject = 483,
  kExecErrorRemoveNotGroup = 484,
  kExecErrorRemoveNotCard = 485,
  kExecErrorUngroupObject = 606,
  kExecErrorUngroupNotGroup = 607,
  kExecErrorCopyTextAndObjects = 640,
  kExecErrorCopyText = 641,
  kExecErrorRelayerTarget = 768,
  kExecErrorRelayerObject = 769,
  kExecErrorRelayerLayer = 773,
  kExecErrorResolveImage = 813,
};

// The alias row's number among the chunk words of the factor table. Create tests for it before
// CreatedKind, since an alias is a file and not an object.
constexpr uint16_t kChunkAlias = 32;

QdParseStatus Fail(QdScriptPoint &point, uint16_t code) {
  return QdParseFail(point, code);
}

// Reads one optional word; the three spellings mean the same to clone and create.
bool SkipInvisible(QdScriptPoint &point) {
  return QdParseSkipAnyWord(point, {"invisible", "inv", "hidden"});
}

// A chunk list tried with parse errors ignored: when it does not parse the point goes back and
// the list is empty.
void TryParseChunkList(QdStatement &statement, QdScriptPoint &point, bool destination,
                       QdChunk *&r_first) {
  // A copy of the position, needed because a failed parse may already have consumed tokens that
  // the caller has to read again.
  QdScriptPoint start;
  start.initCopy(point);
  // The lock is a counter, so these attempts can nest. It has to come down again before any
  // return, or later parse errors would be ignored too.
  ++gErrorLock;
  const bool parsed = statement.parseChunkList(point, destination, r_first) == kQdParseStatusNormal;
  --gErrorLock;
  if (parsed) return;
  // A failed parse can leave part of a list behind. It is freed and the pointer cleared, because
  // the statement's destructor frees the same member and exec reads null as "no list given".
  QdChunkListDelete(r_first);
  r_first = nullptr;
  point.assign(start);
}

QdParseStatus ParseChunk(QdScriptPoint &point, bool destination, QdChunk *&r_chunk,
                         uint16_t code) {
  // The chunk is handed to the caller's pointer before parsing, so after a failure the caller
  // still owns it. The old pointer is overwritten and not freed, so it must be null on entry.
  r_chunk = new QdChunk(destination);
  if (r_chunk->parse(point, false) != kQdParseStatusNormal) return Fail(point, code);
  return kQdParseStatusNormal;
}

// The object a chunk names; on failure the code goes with the chunk's own errors.
bool ResolveObject(QdExecContext &ctx, QdChunk *chunk, uint16_t code, QdObjectPtr &r_object) {
  // True guarantees a non-null object, which is why callers use r_object.object without testing it
  // again.
  if (chunk->getObject(ctx, r_object) && r_object.object != nullptr) return true;
  // Code 0 is for callers with no message of their own: the statement still fails, but only
  // through the status.
  if (code != 0) ctx.throwError(code);
  else ctx.setStatus(kQdExecStatusError);
  return false;
}

bool IsKind(const QdObject *object, QdChunkType type) {
  return object->getChunkType() == type;
}

// A kind word of create and the chunk type of what it makes; 0 for the chunk words it refuses.
uint32_t CreatedKind(uint16_t chunk_type) {
  // An accepted word is its own kind, so the result goes straight into kind_. A new kind of
  // control must be listed here before create will take it.
  switch (chunk_type) {
    case kQdChunkTypeStack:
    case kQdChunkTypeBackground:
    case kQdChunkTypeCard:
    case kQdChunkTypeGroup:
    case kQdChunkTypeButton:
    case kQdChunkTypeMenu:
    case kQdChunkTypeScrollbar:
    case kQdChunkTypePlayer:
    case kQdChunkTypeImage:
    case kQdChunkTypeGraphic:
    case kQdChunkTypeEps:
    case kQdChunkTypeWidget:
    case kQdChunkTypeField:
      return chunk_type;
    default:
      return 0;
  }
}

}  // namespace

// clone [invisible] chunk [as name]

QdParseStatus QdCloneStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  // The word clears visible_, and exec passes the opposite on as the invisible flag.
  if (SkipInvisible(point)) visible_ = false;
  if (ParseChunk(point, false, object_, kErrorCloneObject) != kQdParseStatusNormal)
    return kQdParseStatusError;
  // The name is optional, but once "as" has been read an expression must follow.
  if (QdParseSkipWord(point, "as") &&
      point.parseExpression(false, true, name_) != kQdParseStatusNormal)
    return Fail(point, kErrorCloneName);
  return kQdParseStatusNormal;
}

void QdCloneStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  QdObjectPtr object;
  if (!ResolveObject(ctx, object_, kExecErrorCloneObject, object)) return;
  QdAutoRef<QdStringRef> name;
  // name_ is null when there was no "as", hence the optional evaluation; only a name that was
  // given and cannot be evaluated stops the clone.
  if (!ctx.evalOptionalExprAsStringOrNull(name_, kExecErrorCloneName, &name)) return;
  QdExecInterfaceClone(ctx, object.object, name, !visible_);
}

// create [invisible] kind [name] [in container], and the folder, alias, widget and
// script-only stack forms

QdParseStatus QdCreateStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (SkipInvisible(point)) visible_ = false;
  if (QdParseAtLineEnd(point)) return Fail(point, kErrorCreateNoWord);
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return Fail(point, kErrorCreateNoWord);
  const QdKeywordEntry *row = nullptr;
  // The word after create is looked up as a factor, so the forms are told apart by the row's type:
  // kinds and alias are chunk words, while script and folder are found as properties.
  if (point.lookup(kQdKeywordTableFactors, row) != kQdParseStatusNormal)
    return Fail(point, kErrorCreateNotKeyword);
  if (row->type == kQdSymbolTypeChunk) {
    if (row->which == kChunkAlias) {
      alias_ = true;
    } else {
      kind_ = CreatedKind(row->which);
      if (kind_ == 0) return Fail(point, kErrorCreateForm);
    }
  } else if (row->type == kQdSymbolTypeProperty && row->which == kQdPropertyIdScript) {
    // "script" alone is not a form; both "only" and "stack" have to follow it, in that order.
    if (!QdParseSkipWord(point, "only") || !QdParseSkipWord(point, "stack"))
      return Fail(point, kErrorCreateForm);
    scriptOnly_ = true;
  } else if (row->type == kQdSymbolTypeProperty && row->which == kQdPropertyIdFolder) {
    folder_ = true;
  }
  // The name is optional: "in" or "with" start the container instead, and a name that does
  // not parse leaves no error behind.
  if (!QdParseAtLineEnd(point)) {
    // A look ahead: the word is skipped only to see whether it is there, and the point always goes
    // back, so that the container step further down can read it itself.
    QdScriptPoint start;
    start.initCopy(point);
    const bool container_word = QdParseSkipWord(point, "in") || QdParseSkipWord(point, "with");
    point.assign(start);
    if (!container_word) {
      // Errors are held off because the name may be missing. In "create button in group 1" this
      // step is not reached at all, as "in" was seen first.
      ++gErrorLock;
      const bool named = point.parseExpression(false, true, name_) == kQdParseStatusNormal;
      --gErrorLock;
      if (!named) {
        // The half-built expression is freed and the pointer cleared, since the check below and
        // exec both take null to mean that no name was given.
        delete name_;
        name_ = nullptr;
      }
    }
  }
  // Folders and aliases are made at a path, and name_ holds that path, so for them it is not
  // optional.
  if (name_ == nullptr && (folder_ || alias_)) return Fail(point, kErrorCreateName);
  if (alias_) {
    if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeTo, 0) != kQdParseStatusNormal)
      return Fail(point, kErrorCreateAliasTo);
    // The word for the target's type is optional and nothing is stored for it: "to file x", "to
    // folder x" and "to x" all leave just x in target_.
    if (!QdParseSkipWord(point, "file")) QdParseSkipAnyWord(point, {"folder", "directory"});
    if (point.parseExpression(false, true, target_) != kQdParseStatusNormal)
      return Fail(point, kErrorCreateAliasTarget);
    return kQdParseStatusNormal;
  }
  // The widget's kind comes before its container, as in: create widget "w" as "k" in group 1.
  // Without "as" and a kind the statement does not parse.
  if (kind_ == kQdChunkTypeWidget) {
    if (!QdParseSkipWord(point, "as") ||
        point.parseExpression(false, true, widgetKind_) != kQdParseStatusNormal)
      return Fail(point, kErrorCreateForm);
  }
  const bool in_word = point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeIn, 0) ==
                       kQdParseStatusNormal;
  const bool with_word = !in_word && QdParseSkipWord(point, "with");
  // "with" introduces a container only for a stack. After any other kind the word has already been
  // consumed, so it is put back and left for whatever reads on from here. A script-only stack is
  // kept out of this branch so that it reaches the refusal below.
  if (with_word && kind_ != kQdChunkTypeStack && !scriptOnly_) {
    point.backup();
    return kQdParseStatusNormal;
  }
  if (!in_word && !with_word) return kQdParseStatusNormal;
  // Neither form has a container in exec, so one written in the script is refused here and not
  // silently dropped.
  if (scriptOnly_ || folder_) return Fail(point, kErrorCreateForm);
  return ParseChunk(point, false, container_, kErrorCreateContainer);
}

void QdCreateStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  // The file forms are settled first, because they leave kind_ unset and must not reach
  // execObject.
  if (folder_) {
    QdAutoRef<QdStringRef> path;
    if (!ctx.evalExprAsString(name_, kExecErrorCreateName, &path)) return;
    QdExecFilesCreateFolder(ctx, path);
    return;
  }
  if (alias_) {
    QdAutoRef<QdStringRef> alias_path, target_path;
    if (!ctx.evalExprAsString(name_, kExecErrorCreateAliasPath, &alias_path) ||
        !ctx.evalExprAsString(target_, kExecErrorCreateName, &target_path))
      return;
    // The target goes first in this call, although the alias path is written first in the script
    // and evaluated first above.
    QdExecFilesCreateAlias(ctx, target_path, alias_path);
    return;
  }
  execObject(ctx);
}

void QdCreateStatement::execObject(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> name;
  if (!ctx.evalOptionalExprAsStringOrNull(name_, kExecErrorCreateName, &name)) return;
  if (scriptOnly_) {
    QdExecInterfaceCreateScriptOnlyStack(ctx, name);
    return;
  }
  QdObjectPtr container;
  // The container is resolved only when one was written. Otherwise the pointer stays null, and the
  // tests below read null as "no container".
  if (container_ != nullptr && !ResolveObject(ctx, container_, kExecErrorCreateContainer, container))
    return;
  QdObject *in = container.object;
  const bool invisible = !visible_;
  switch (kind_) {
    case kQdChunkTypeStack:
      // A group as the container makes a stack from that group, a stack or no container makes a
      // plain one, and any other object is an error. The null test has to come before IsKind,
      // which reads through the pointer.
      if (in != nullptr && IsKind(in, kQdChunkTypeGroup)) {
        QdExecInterfaceCreateStackWithGroup(ctx, in, name, invisible);
      } else if (in == nullptr || IsKind(in, kQdChunkTypeStack)) {
        QdExecInterfaceCreateStack(ctx, in, name, invisible);
      } else {
        ctx.throwError(kExecErrorCreateContainer);
      }
      return;
    case kQdChunkTypeCard:
      // A card can be placed only in a stack; without a container the call gets null.
      if (in != nullptr && !IsKind(in, kQdChunkTypeStack)) {
        ctx.throwError(kExecErrorCreateContainer);
        return;
      }
      QdExecInterfaceCreateCard(ctx, name, in, invisible);
      return;
    default:
      break;
  }
  // From here on the kind is a control, which only a group or a card can hold. The test covers
  // widgets too, so it stands before their branch.
  if (in != nullptr && !IsKind(in, kQdChunkTypeGroup) && !IsKind(in, kQdChunkTypeCard)) {
    ctx.throwError(kExecErrorCreateContainer);
    return;
  }
  if (kind_ == kQdChunkTypeWidget) {
    QdAutoRef<QdNameRef> kind;
    // A widget's kind is an expression evaluated at run time, unlike the other kinds, which parse
    // fixed in kind_.
    if (!ctx.evalExprAsName(widgetKind_, kExecErrorCreateName, &kind)) return;
    QdExecInterfaceCreateWidget(ctx, name, kind, in, invisible);
    return;
  }
  QdExecInterfaceCreateControl(ctx, name, kind_, in, invisible);
}

// copy and cut [chunk list] [to destination]

QdCopyStatement::~QdCopyStatement() {
  // chunks_ is the head of a linked list and needs the list delete, while destination_ is a single
  // chunk.
  QdChunkListDelete(chunks_);
  delete destination_;
}

QdParseStatus QdCopyStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  // A list that is missing or does not parse leaves chunks_ null with the point unmoved, and exec
  // then works on the selection.
  TryParseChunkList(*this, point, false, chunks_);
  if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeTo, 0) == kQdParseStatusNormal)
    return ParseChunk(point, false, destination_, kErrorCopyDestination);
  return kQdParseStatusNormal;
}

void QdCopyStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  // The one difference between the two commands: all the checks are shared, and cut only picks
  // which call ends each branch.
  const bool cut = isCut();
  if (chunks_ == nullptr) {
    if (cut)
      QdExecPasteboardExecCut(ctx);
    else
      QdExecPasteboardExecCopy(ctx);
    return;
  }
  QdObjectPtr first;
  // The first chunk is resolved before its type is known, since the text branch needs the object
  // that holds the text.
  if (!ResolveObject(ctx, chunks_, 0, first)) return;
  if (chunks_->hasTextSource()) {
    // A text range has to be alone in the list; text and objects cannot go together in one copy.
    if (chunks_->next != nullptr) {
      ctx.throwError(kExecErrorCopyTextAndObjects);
      return;
    }
    // Text ranges are held only by fields and buttons.
    QdChunkObjectRange range;
    // The kind is tested first, so a range is asked for only on a field or a button. Both failures
    // give the same error.
    if ((!IsKind(first.object, kQdChunkTypeField) && !IsKind(first.object, kQdChunkTypeButton)) ||
        !QdChunkMarkObjectRangeOf(ctx, *chunks_, first, false, range)) {
      ctx.throwError(kExecErrorCopyText);
      return;
    }
    if (cut)
      QdExecPasteboardExecCutTextRange(ctx, range);
    else
      QdExecPasteboardExecCopyTextRange(ctx, range);
    return;
  }
  // All objects are collected before any is copied or cut, so a bad entry late in the list stops
  // the statement before it has changed anything.
  std::vector<QdObjectPtr> objects;
  for (QdChunk *chunk = chunks_; chunk != nullptr; chunk = chunk->next) {
    // Only the first chunk has been tested for text so far. In "copy button 1, word 1 of field 2"
    // the button passes that test and the word is caught here.
    if (chunk->hasTextSource()) {
      ctx.throwError(kExecErrorCopyTextAndObjects);
      return;
    }
    QdObjectPtr object;
    if (!ResolveObject(ctx, chunk, kExecErrorCopyNoObject, object)) return;
    objects.push_back(object);
  }
  if (destination_ != nullptr) {
    // The destination is resolved last, after the whole list has proved good.
    QdObjectPtr destination;
    if (!ResolveObject(ctx, destination_, kExecErrorCopyNoObject, destination)) return;
    if (cut)
      QdExecInterfaceCutObjectsTo(ctx, objects.data(), uint32_t(objects.size()),
                                  destination.object);
    else
      QdExecInterfaceCopyObjectsTo(ctx, objects.data(), uint32_t(objects.size()),
                                   destination.object);
    return;
  }
  if (cut)
    QdExecPasteboardExecCutObjects(ctx, objects.data(), uint32_t(objects.size()));
  else
    QdExecPasteboardExecCopyObjects(ctx, objects.data(), uint32_t(objects.size()));
}

// paste

QdParseStatus QdPasteStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  return kQdParseStatusNormal;
}

void QdPasteStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  QdExecPasteboardExecPaste(ctx);
}

// group [chunk list]

QdGroupStatement::~QdGroupStatement() {
  QdChunkListDelete(chunks_);
}

QdParseStatus QdGroupStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  TryParseChunkList(*this, point, false, chunks_);
  return kQdParseStatusNormal;
}

void QdGroupStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  // Null covers both a bare "group" and a list that did not parse.
  if (chunks_ == nullptr) {
    QdExecInterfaceGroupSelection(ctx);
    return;
  }
  std::vector<QdObjectPtr> objects;
  for (QdChunk *chunk = chunks_; chunk != nullptr; chunk = chunk->next) {
    QdObjectPtr object;
    if (!ResolveObject(ctx, chunk, 0, object)) return;
    // Only controls can be grouped; a card or a stack in the list fails the statement by its
    // status, without a code. As the grouping call comes after the loop, nothing has been grouped
    // by then.
    if (!object.object->isControl()) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    objects.push_back(object);
  }
  QdExecInterfaceGroupObjects(ctx, objects.data(), uint32_t(objects.size()));
}

// ungroup [chunk]

QdParseStatus QdUngroupStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (!QdParseAtLineEnd(point))
    tryParseOperand(point, group_, [](QdScriptPoint &p, QdExpression *&r) {
      // The operand slot holds a plain expression, so the chunk is built in a local and passed on
      // through r. That happens on failure as well, so a partly parsed chunk still has an owner.
      QdChunk *chunk = nullptr;
      QdParseStatus status = ParseChunk(p, false, chunk, kExecErrorUngroupObject);
      r = chunk;
      return status;
    });
  return kQdParseStatusNormal;
}

void QdUngroupStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  if (group_ == nullptr) {
    QdExecInterfaceUngroupSelection(ctx);
    return;
  }
  QdObjectPtr group;
  // The cast holds because the lambda in parse puts nothing but a QdChunk in group_. Storing
  // another kind of expression there would break it.
  if (!ResolveObject(ctx, static_cast<QdChunk *>(group_.get()), kExecErrorUngroupObject, group)) return;
  if (!IsKind(group.object, kQdChunkTypeGroup)) {
    ctx.throwError(kExecErrorUngroupNotGroup);
    return;
  }
  QdExecInterfaceUngroupObject(ctx, group.object);
}

// place group preposition card

QdParseStatus QdPlaceStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (ParseChunk(point, false, group_, kErrorPlaceGroup) != kQdParseStatusNormal)
    return kQdParseStatusError;
  // Takes any number of prepositions, none included, without keeping which they were: the relation
  // word has no effect on the result.
  while (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypePreposition, 0) ==
         kQdParseStatusNormal) {
  }
  return ParseChunk(point, false, card_, kErrorPlaceCard);
}

void QdPlaceStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  QdObjectPtr group, card;
  if (!ResolveObject(ctx, group_, kExecErrorPlaceGroup, group)) return;
  // The group is checked completely before the card is resolved, so when both are wrong the error
  // is about the group.
  if (!IsKind(group.object, kQdChunkTypeGroup)) {
    ctx.throwError(kExecErrorPlaceNotGroup);
    return;
  }
  if (!ResolveObject(ctx, card_, kExecErrorPlaceCard, card)) return;
  if (!IsKind(card.object, kQdChunkTypeCard)) {
    ctx.throwError(kExecErrorPlaceNotCard);
    return;
  }
  QdExecInterfacePlace(ctx, group.object, card.object);
}

// remove [the] script of object from front/back; remove all ... from front/back;
// remove group from card

QdParseStatus QdRemoveStatement::parseFrontOrBack(QdScriptPoint &point) {
  // The common tail of the script and all forms: "from" is required, then a word from the
  // front/back table.
  if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeFrom, 0) != kQdParseStatusNormal)
    return Fail(point, kErrorRemoveFrom);
  QdTokenClass token_class;
  const QdKeywordEntry *row = nullptr;
  if (point.next(token_class) != kQdParseStatusNormal ||
      point.lookup(kQdKeywordTableFrontBack, row) != kQdParseStatusNormal)
    return Fail(point, kErrorRemoveFrontOrBack);
  // Row 1 means front; every other row of that table counts as back.
  front_ = row->which == 1;
  return kQdParseStatusNormal;
}

QdParseStatus QdRemoveStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeThe, 0);
  // The script form has to be tried before the general one, which would hand the word to the chunk
  // parser as the start of an object.
  if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeProperty, kQdPropertyIdScript) ==
      kQdParseStatusNormal) {
    script_ = true;
    point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeOf, 0);
    if (ParseChunk(point, false, object_, kErrorRemoveObject) != kQdParseStatusNormal)
      return kQdParseStatusError;
    return parseFrontOrBack(point);
  }
  if (QdParseSkipWord(point, "all")) {
    all_ = true;
    QdTokenClass token_class;
    // The word after "all" is consumed whatever it says; in "remove all scripts from front" it is
    // "scripts". It only has to exist.
    if (point.next(token_class) != kQdParseStatusNormal) return Fail(point, kErrorRemoveFrom);
    return parseFrontOrBack(point);
  }
  if (ParseChunk(point, false, object_, kErrorRemoveObject) != kQdParseStatusNormal)
    return kQdParseStatusError;
  // Skips each "from" before the card, and goes on to the card even when there was none.
  while (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeFrom, 0) == kQdParseStatusNormal) {
  }
  return ParseChunk(point, false, card_, kErrorRemoveObject);
}

void QdRemoveStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  // Must come first, because the all form parses no object and object_ is not set.
  if (all_) {
    QdExecEngineRemoveAllScripts(ctx, front_);
    return;
  }
  QdObjectPtr object;
  if (!ResolveObject(ctx, object_, kExecErrorRemoveObject, object)) return;
  // Any kind of object can have its script removed, so this form leaves before the group and card
  // checks.
  if (script_) {
    QdExecEngineRemoveScript(ctx, object.object, front_);
    return;
  }
  if (!IsKind(object.object, kQdChunkTypeGroup)) {
    ctx.throwError(kExecErrorRemoveNotGroup);
    return;
  }
  QdObjectPtr card;
  if (!ResolveObject(ctx, card_, kExecErrorRemoveObject, card)) return;
  if (!IsKind(card.object, kQdChunkTypeCard)) {
    ctx.throwError(kExecErrorRemoveNotCard);
    return;
  }
  QdExecInterfaceRemoveGroup(ctx, object.object, card.object);
}

// relayer object [relation] target

QdParseStatus QdRelayerStatement::parseTarget(QdScriptPoint &point) {
  // Sets form_, which exec switches on: 1 for a layer number in layer_, 2 for a control in
  // target_, 3 for the owner, which needs no operand. The keyword forms are tried first, and
  // whatever is left is parsed as a chunk.
  if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeProperty, 459) ==
      kQdParseStatusNormal) {
    form_ = 1;
    if (point.parseExpression(false, true, layer_) != kQdParseStatusNormal)
      return Fail(point, kErrorRelayerTarget);
    return kQdParseStatusNormal;
  }
  if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeFunction, 159) ==
      kQdParseStatusNormal) {
    form_ = 3;
    return kQdParseStatusNormal;
  }
  form_ = 2;
  return ParseChunk(point, false, target_, kErrorRelayerTarget);
}

QdParseStatus QdRelayerStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (ParseChunk(point, false, object_, kErrorRelayerObject) != kQdParseStatusNormal)
    return kQdParseStatusError;
  if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeTo, 0) == kQdParseStatusNormal) {
    QdTokenClass token_class;
    const QdKeywordEntry *row = nullptr;
    if (point.next(token_class) != kQdParseStatusNormal ||
        point.lookup(kQdKeywordTableFrontBack, row) != kQdParseStatusNormal)
      return Fail(point, kErrorRelayerFrontOrBack);
    // As in remove, row 1 is front and any other row is back.
    relation_ = row->which == 1 ? kQdRelayerFront : kQdRelayerBack;
    // After "to front" or "to back" the "of" is required, since a target always follows.
    if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeOf, 0) != kQdParseStatusNormal)
      return Fail(point, kErrorRelayerTarget);
  } else if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypePreposition, 4) ==
             kQdParseStatusNormal) {
    relation_ = kQdRelayerBefore;
  } else if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypePreposition, 1) ==
             kQdParseStatusNormal) {
    relation_ = kQdRelayerAfter;
  }
  return parseTarget(point);
}

void QdRelayerStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  QdObjectPtr object;
  if (!ResolveObject(ctx, object_, kExecErrorRelayerObject, object)) return;
  // Without a relation the control goes below the target, as "before" puts it.
  const uint32_t relation = relation_ != 0 ? relation_ : uint32_t(kQdRelayerBefore);
  // Each form evaluates only its own operand; the others were never parsed. The default stands for
  // form 3, relative to the owner.
  switch (form_) {
    case 1: {
      uint32_t layer = 0;
      if (!ctx.evalExprAsUInt(layer_, kExecErrorRelayerLayer, &layer)) return;
      QdExecInterfaceRelayerRelativeToLayer(ctx, relation, object, layer);
      return;
    }
    case 2: {
      QdObjectPtr target;
      if (!ResolveObject(ctx, target_, kExecErrorRelayerTarget, target)) return;
      QdExecInterfaceRelayerRelativeToControl(ctx, relation, object, target.object);
      return;
    }
    default:
      QdExecInterfaceRelayerRelativeToOwner(ctx, relation, object);
      return;
  }
}

// resolve image [id] expression relative [to] chunk

QdParseStatus QdResolveStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (!QdParseSkipWord(point, "image")) return Fail(point, kErrorResolveImage);
  // Remembers how the image was named, since the expression looks the same either way: exec reads
  // it as an unsigned integer after "id" and as a string otherwise.
  byId_ = QdParseSkipWord(point, "id");
  if (point.parseExpression(false, true, image_) != kQdParseStatusNormal)
    return Fail(point, kErrorResolveImage);
  // "relative" or "rel" is required because it separates the image expression from the object; the
  // "to" after it may be left out.
  if (!QdParseSkipAnyWord(point, {"relative", "rel"})) return Fail(point, kErrorResolveObject);
  QdParseSkipWord(point, "to");
  return ParseChunk(point, false, object_, kErrorResolveObject);
}

void QdResolveStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  QdObjectPtr object;
  // The object is resolved before the image expression is evaluated, so with both wrong the
  // object's failure is the one met. Code 0 leaves the message to the chunk's own errors.
  if (!ResolveObject(ctx, object_, 0, object)) return;
  if (byId_) {
    uint32_t id = 0;
    if (!ctx.evalExprAsUInt(image_, kExecErrorResolveImage, &id)) return;
    QdExecInterfaceResolveImageById(ctx, object.object, id);
    return;
  }
  QdAutoRef<QdStringRef> name;
  if (!ctx.evalExprAsString(image_, kExecErrorResolveImage, &name)) return;
  QdExecInterfaceResolveImageByName(ctx, object.object, name);
}

// undo, redo

QdParseStatus QdUndoStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  return kQdParseStatusNormal;
}

void QdUndoStatement::exec(QdExecContext &ctx) {
  QdExecInterfaceUndo(ctx);
}

QdParseStatus QdRedoStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  return kQdParseStatusNormal;
}

void QdRedoStatement::exec(QdExecContext &ctx) {
  QdExecInterfaceRedo(ctx);
}

// Ties each command id to a factory that makes a new node for every statement parsed, so operands
// and flags are never shared between statements. A statement class left out here is never created
// by this function, however complete its parse and exec are.
void QdSyntaxRegisterObjectStatements() {
  QdSyntaxRegisterStatement(kQdCommandIdClone,
                            [](QdCommandId) -> QdStatement * { return new QdCloneStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdCreate,
                            [](QdCommandId) -> QdStatement * { return new QdCreateStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdCopy,
                            [](QdCommandId) -> QdStatement * { return new QdCopyStatement; });
  // Cut has its own class but no parse or exec in this group of definitions; the copy code reaches
  // the difference through isCut().
  QdSyntaxRegisterStatement(kQdCommandIdCut,
                            [](QdCommandId) -> QdStatement * { return new QdCutStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdPaste,
                            [](QdCommandId) -> QdStatement * { return new QdPasteStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdGroup,
                            [](QdCommandId) -> QdStatement * { return new QdGroupStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdUngroup,
                            [](QdCommandId) -> QdStatement * { return new QdUngroupStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdPlace,
                            [](QdCommandId) -> QdStatement * { return new QdPlaceStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdRemove,
                            [](QdCommandId) -> QdStatement * { return new QdRemoveStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdRelayer,
                            [](QdCommandId) -> QdStatement * { return new QdRelayerStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdResolve,
                            [](QdCommandId) -> QdStatement * { return new QdResolveStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdUndo,
                            [](QdCommandId) -> QdStatement * { return new QdUndoStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdRedo,
                            [](QdCommandId) -> QdStatement * { return new QdRedoStatement; });
}
