// Parse and execution of start using, stop using, start editing and stop editing.
#include "engine/syntax/library_statement.h"

#include "engine/commands/commands.h"
#include "engine/stack/stack.h"

namespace {

constexpr uint16_t kStartEditing = 2;
constexpr uint16_t kStartPlayer = 4;
constexpr uint16_t kStartPlaying = 5;
constexpr uint16_t kStartUsing = 8;

constexpr uint16_t kParseErrorUsingTarget = 388;
constexpr uint16_t kParseErrorStopObject = 401;
constexpr uint16_t kExecErrorNoSuchStack = 568;
constexpr uint16_t kExecErrorStartTarget = 570;
constexpr uint16_t kExecErrorStopNoObject = 575;
constexpr uint16_t kExecErrorStopTarget = 576;
constexpr uint16_t kExecErrorFontPath = 798;

}  // namespace

QdLibraryStatement::~QdLibraryStatement() {
  delete target_;
  delete fontPath_;
}

// A chunk when one follows, tried with parse errors suppressed; null when none does.
QdChunk *QdLibraryStatement::parseOptionalChunk(QdScriptPoint &point) {
  QdScriptPoint start;
  start.initCopy(point);
  ++gErrorLock;
  QdChunk *chunk = new QdChunk(false);
  const bool parsed = chunk->parse(point, false) == kQdParseStatusNormal;
  --gErrorLock;
  if (parsed) return chunk;
  delete chunk;
  point.assign(start);
  return nullptr;
}

QdParseStatus QdLibraryStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (!presetUsing_ && point.skipToken(kQdKeywordTableStartTargets, kQdSymbolTypeUndefined,
                                       kStartEditing) == kQdParseStatusNormal) {
    editing_ = true;
    if (!start_) {
      if (!QdParseAtLineEnd(point)) target_ = parseOptionalChunk(point);
      return kQdParseStatusNormal;
    }
    target_ = new QdChunk(false);
    return target_->parse(point, false);
  }
  // "player" and "me" are given back to be read as the start of the chunk.
  QdScriptPoint before;
  before.initCopy(point);
  if (!presetUsing_ && point.skipToken(kQdKeywordTableStartTargets, kQdSymbolTypeUndefined,
                                       kStartPlayer) == kQdParseStatusNormal) {
    point.assign(before);
    playing_ = true;
    target_ = new QdChunk(false);
    return target_->parse(point, false) == kQdParseStatusNormal
               ? kQdParseStatusNormal
               : QdParseFail(point, start_ ? kParseErrorUsingTarget : kParseErrorStopObject);
  }
  if (!presetUsing_ && !start_ &&
      point.skipToken(kQdKeywordTableStartTargets, kQdSymbolTypeUndefined, kStartPlaying) ==
          kQdParseStatusNormal) {
    playing_ = true;
    target_ = parseOptionalChunk(point);
    return target_ != nullptr ? kQdParseStatusNormal : QdParseFail(point, kParseErrorStopObject);
  }
  if (!presetUsing_ && point.skipToken(kQdKeywordTableStartTargets, kQdSymbolTypeUndefined,
                                       kStartUsing) != kQdParseStatusNormal) {
    // Another target: the line is kept whole and fails when it runs.
    QdTokenClass token_class;
    while (!QdParseAtLineEnd(point) && point.next(token_class) == kQdParseStatusNormal) {
    }
    return kQdParseStatusNormal;
  }
  using_ = true;
  if (QdParseSkipWord(point, "font")) {
    if (!QdParseSkipWord(point, "file") ||
        point.parseExpression(false, false, fontPath_) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorUsingTarget);
    globally_ = start_ && QdParseSkipWord(point, "globally");
    return kQdParseStatusNormal;
  }
  target_ = new QdChunk(false);
  return target_->parse(point, false);
}

void QdLibraryStatement::execEditing(QdExecContext &ctx) {
  QdObjectPtr found;
  if (target_ != nullptr) {
    if (!target_->getObject(ctx, found)) return;
    if (found.object == nullptr) {
      ctx.throwError(start_ ? kExecErrorNoSuchStack : kExecErrorStopNoObject);
      return;
    }
  }
  if (found.object == nullptr) {
    QdExecInterfaceStopEditingDefaultStack(ctx);
  } else if (found.object->getChunkType() != kQdChunkTypeGroup) {
    ctx.throwError(start_ ? kExecErrorStartTarget : kExecErrorStopTarget);
  } else if (start_) {
    QdExecInterfaceStartEditingGroup(ctx, found.object);
  } else {
    QdExecInterfaceStopEditingGroup(ctx, found.object);
  }
}

// A player starts; a group is edited in place; stop stops the player or the playing sound.
void QdLibraryStatement::execPlaying(QdExecContext &ctx) {
  QdObjectPtr found;
  if (!target_->getObject(ctx, found) || found.object == nullptr) {
    ctx.throwError(start_ ? kExecErrorNoSuchStack : kExecErrorStopNoObject);
    return;
  }
  if (!start_) {
    QdExecMultimediaStopPlayingObject(ctx, found.object);
  } else if (found.object->getChunkType() == kQdChunkTypePlayer) {
    QdExecMultimediaStartPlayer(ctx, found.object);
  } else if (found.object->getChunkType() == kQdChunkTypeGroup) {
    QdExecInterfaceStartEditingGroup(ctx, found.object);
  } else {
    ctx.throwError(kExecErrorStartTarget);
  }
}

void QdLibraryStatement::exec(QdExecContext &ctx) {
  if (playing_) {
    ctx.setLineAndColumn(line, column);
    execPlaying(ctx);
    return;
  }
  if (editing_) {
    ctx.setLineAndColumn(line, column);
    execEditing(ctx);
    return;
  }
  if (!using_) {
    QdStatement::exec(ctx);
    return;
  }
  ctx.setLineAndColumn(line, column);
  if (fontPath_ != nullptr) {
    QdAutoRef<QdStringRef> path;
    if (!ctx.evalExprAsString(fontPath_, kExecErrorFontPath, &path)) return;
    if (start_)
      QdExecTextLoadFontFile(ctx, path, globally_);
    else
      QdExecTextUnloadFontFile(ctx, path);
    return;
  }
  if (!target_->hasNoObjectParts()) {
    QdObjectPtr found;
    if (!target_->getObject(ctx, found)) return;
    if (found.object == nullptr || found.object->getChunkType() != kQdChunkTypeStack) {
      ctx.throwError(kExecErrorNoSuchStack);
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
  if (!ctx.evalExprAsString(target_, kExecErrorNoSuchStack, &name)) return;
  if (start_)
    QdExecEngineStartUsingStackByName(ctx, name);
  else
    QdExecEngineStopUsingStackByName(ctx, name);
}

void QdSyntaxRegisterLibraryStatements() {
  QdSyntaxRegisterStatement(kQdCommandIdStart, [](QdCommandId) -> QdStatement * {
    return new QdLibraryStatement(true, false);
  });
  QdSyntaxRegisterStatement(kQdCommandIdLibrary, [](QdCommandId) -> QdStatement * {
    return new QdLibraryStatement(true, true);
  });
  QdSyntaxRegisterStatement(kQdCommandIdStop, [](QdCommandId) -> QdStatement * {
    return new QdLibraryStatement(false, false);
  });
}
