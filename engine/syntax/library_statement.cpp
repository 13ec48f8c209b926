// Parse and execution of start, library, stop and release, by the target word that follows.
#include "engine/syntax/library_statement.h"

#include "engine/commands/commands.h"
#include "engine/stack/stack.h"

namespace {

// parse copies row->which into target_ unchanged, so these numbers must equal those in the
// start-target table.
enum : uint32_t {
  kTargetDrag = 1,
  kTargetEditing = 2,
  kTargetMoving = 3,
  kTargetPlayer = 4,
  kTargetPlaying = 5,
  kTargetRecording = 6,
  kTargetSession = 7,
  kTargetUsing = 8,
};

enum : uint16_t {
  kParseErrorStartObject = 388,
  kParseErrorStartTarget = 389,
  kParseErrorStartNothing = 390,
  kParseErrorStopObject = 401,
  kParseErrorStopTarget = 402,
  kParseErrorStopNothing = 403,
  kExecErrorStartNoObject = 568,
  kExecErrorStartTarget = 570,
  kExecErrorStopNoObject = 575,
  kExecErrorStopTarget = 576,
  kExecErrorSession = 749,
  kExecErrorFontPath = 798,
};

}  // namespace

// A chunk when one follows, tried with parse errors suppressed; null when none does.
QdChunk *QdLibraryStatement::parseOptionalChunk(QdScriptPoint &point) {
  // The caller takes ownership of the returned chunk by storing it in chunk_. Nothing is consumed
  // when the result is null.
  if (QdParseAtLineEnd(point)) return nullptr;
  // A failed attempt may have moved the point, so its starting state is kept to be put back.
  QdScriptPoint start;
  start.initCopy(point);
  // The lock is a counter and must be lowered again on success and failure alike, which is why the
  // outcome is saved before either return.
  ++gErrorLock;
  QdChunk *chunk = new QdChunk(false);
  const bool parsed = chunk->parse(point, false) == kQdParseStatusNormal;
  --gErrorLock;
  if (parsed) return chunk;
  delete chunk;
  point.assign(start);
  return nullptr;
}

// A font file's path, or a stack: a stack chunk ("stack", "this", "me") or a name the chunk
// holds as its plain expression, told apart when it runs.
QdParseStatus QdLibraryStatement::parseUsing(QdScriptPoint &point) {
  if (QdParseSkipWord(point, "font")) {
    if (!QdParseSkipWord(point, "file") ||
        point.parseExpression(false, false, fontPath_) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorStartObject);
    // "globally" is looked for only when starting; with stop the word is not consumed.
    globally_ = start_ && QdParseSkipWord(point, "globally");
    return kQdParseStatusNormal;
  }
  // The statement owns the chunk before it is parsed, so the error return has nothing to delete,
  // unlike parseOptionalChunk.
  chunk_ = new QdChunk(false);
  if (chunk_->parse(point, false) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorStartObject);
  return kQdParseStatusNormal;
}

QdParseStatus QdLibraryStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  // "library" has no target word, so the next word already belongs to the stack or font file.
  if (presetUsing_) {
    target_ = kTargetUsing;
    return parseUsing(point);
  }
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal)
    return QdParseFail(point, start_ ? kParseErrorStartNothing : kParseErrorStopNothing);
  const QdKeywordEntry *row = nullptr;
  if (point.lookup(kQdKeywordTableStartTargets, row) != kQdParseStatusNormal)
    return QdParseFail(point, start_ ? kParseErrorStartTarget : kParseErrorStopTarget);
  target_ = row->which;
  if (target_ == kTargetUsing) return parseUsing(point);
  // Parsing a session form succeeds; the error comes from exec, so a script holding one fails only
  // if that line runs.
  if (target_ == kTargetSession) return kQdParseStatusNormal;
  // "me" and "player" begin the object's chunk.
  if (target_ == kTargetPlayer) point.backup();
  // For start, each target left at this point needs an object, and exec decides by the object's
  // type. For stop, the target decides whether an object is needed.
  if (start_) {
    chunk_ = new QdChunk(false);
    if (chunk_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorStartObject);
    return kQdParseStatusNormal;
  }
  switch (target_) {
    case kTargetEditing:
      // A null chunk is valid here and makes execStop end editing in the default stack.
      chunk_ = parseOptionalChunk(point);
      return kQdParseStatusNormal;
    case kTargetRecording:
      return kQdParseStatusNormal;
    default:
      // Drag, moving, player and playing cannot stop without an object. The chunk's own parse
      // errors were suppressed, so this code is the one recorded.
      chunk_ = parseOptionalChunk(point);
      return chunk_ != nullptr ? kQdParseStatusNormal : QdParseFail(point, kParseErrorStopObject);
  }
}

// parseUsing fills either fontPath_ or chunk_, so once the font path is ruled out chunk_ can be
// used without a null check.
void QdLibraryStatement::execUsing(QdExecContext &ctx) {
  const uint16_t no_stack = start_ ? kExecErrorStartNoObject : kExecErrorStopNoObject;
  if (fontPath_ != nullptr) {
    QdAutoRef<QdStringRef> path;
    if (!ctx.evalExprAsString(fontPath_, kExecErrorFontPath, &path)) return;
    if (start_)
      QdExecTextLoadFontFile(ctx, path, globally_);
    else
      QdExecTextUnloadFontFile(ctx, path);
    return;
  }
  // A chunk with object parts must resolve to a stack: "start using stack "Lib"" goes this way.
  // "start using "Lib"" has none, so its text is evaluated below and passed on as a name.
  if (!chunk_->hasNoObjectParts()) {
    QdObjectPtr found;
    // The type check comes last because it needs a non-null object, and it is what makes the cast
    // to QdStack valid.
    if (!chunk_->getObject(ctx, found) || found.object == nullptr ||
        found.object->getChunkType() != kQdChunkTypeStack) {
      ctx.throwError(no_stack);
      return;
    }
    QdStack *stack = static_cast<QdStack *>(found.object);
    if (start_)
      QdExecEngineStartUsingStack(ctx, stack);
    else
      QdExecEngineStopUsingStack(ctx, stack);
    return;
  }
  QdAutoRef<QdStringRef> name;
  if (!ctx.evalExprAsString(chunk_, no_stack, &name)) return;
  if (start_)
    QdExecEngineStartUsingStackByName(ctx, name);
  else
    QdExecEngineStopUsingStackByName(ctx, name);
}

// Whatever the target word, the object is started as a player or edited as a group.
void QdLibraryStatement::execStart(QdExecContext &ctx) {
  // parse does not accept a start of this kind without a chunk, so chunk_ is not null here.
  QdObjectPtr found;
  if (!chunk_->getObject(ctx, found) || found.object == nullptr) {
    ctx.throwError(kExecErrorStartNoObject);
    return;
  }
  if (found.object->getChunkType() == kQdChunkTypePlayer)
    QdExecMultimediaStartPlayer(ctx, found.object);
  else if (found.object->getChunkType() == kQdChunkTypeGroup)
    QdExecInterfaceStartEditingGroup(ctx, found.object);
  else
    ctx.throwError(kExecErrorStartTarget);
}

void QdLibraryStatement::execStop(QdExecContext &ctx) {
  QdObjectPtr found;
  if (chunk_ != nullptr) {
    // Editing lets a null object through so that the switch below reports it as a wrong target,
    // 576, and not as an absent object, 575.
    if (!chunk_->getObject(ctx, found) || (found.object == nullptr && target_ != kTargetEditing)) {
      ctx.throwError(kExecErrorStopNoObject);
      return;
    }
  }
  switch (target_) {
    case kTargetEditing:
      if (chunk_ == nullptr)
        QdExecInterfaceStopEditingDefaultStack(ctx);
      else if (found.object != nullptr && found.object->getChunkType() == kQdChunkTypeGroup)
        QdExecInterfaceStopEditingGroup(ctx, found.object);
      else
        ctx.throwError(kExecErrorStopTarget);
      return;
    case kTargetMoving:
      // parse required a chunk for this target and the check above refused a null object, so there
      // is an object to pass on; the player and playing targets rely on the same.
      QdExecInterfaceStopMovingObject(ctx, found.object);
      return;
    case kTargetPlayer:
    case kTargetPlaying:
      QdExecMultimediaStopPlayingObject(ctx, found.object);
      return;
    case kTargetRecording:
      QdExecMultimediaStopRecording(ctx);
      return;
    default:
      // A scripted drag is over when its command returns: stop drag only checks its object.
      return;
  }
}

void QdLibraryStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  // using and session are tested before start_ because they serve both start and stop.
  if (target_ == kTargetUsing)
    execUsing(ctx);
  else if (target_ == kTargetSession)
    ctx.throwError(kExecErrorSession);
  else if (start_)
    execStart(ctx);
  else
    execStop(ctx);
}

void QdSyntaxRegisterLibraryStatements() {
  QdSyntaxRegisterStatement(kQdCommandIdStart, [](QdCommandId) -> QdStatement * {
    return new QdLibraryStatement(true, false);
  });
  // The second flag makes parse skip the target word, so "library" runs as "start using".
  QdSyntaxRegisterStatement(kQdCommandIdLibrary, [](QdCommandId) -> QdStatement * {
    return new QdLibraryStatement(true, true);
  });
  QdSyntaxRegisterStatement(kQdCommandIdStop, [](QdCommandId) -> QdStatement * {
    return new QdLibraryStatement(false, false);
  });
}
