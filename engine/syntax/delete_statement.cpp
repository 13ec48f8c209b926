// Parse and execution of delete (clear) for variables, the text of variables, files, urls,
// objects and the selection.
#include "engine/syntax/delete_statement.h"

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/properties/properties.h"

namespace {

// The not-variable-chunk code serves two checks: a list that mixes variable chunks with others,
// and one that mixes text chunks with whole objects.
enum : uint16_t {
  kErrorDeletePath = 77,
  kErrorDeleteNoVariable = 78,
  kExecErrorDeletePath = 143,
  kExecErrorDeleteNotVariableChunk = 640,
  kExecErrorDeleteSession = 749,
};

// Deletes the text chunks of buttons and fields the chunks name, all marked first; the objects
// of other kinds hold no text a deletion can change and are passed over.
void DeleteTextChunks(QdExecContext &ctx, const std::vector<QdChunk *> &chunks,
                      const std::vector<QdObjectPtr> &objects) {
  std::vector<QdChunkObjectRange> ranges;
  for (size_t i = 0; i < chunks.size(); ++i) {
    // The two lists run in parallel: execObjects has added one object for each chunk, in the same
    // order.
    const QdChunkType type = objects[i].object->getChunkType();
    if (type != kQdChunkTypeButton && type != kQdChunkTypeField) continue;
    QdChunkObjectRange range;
    // A mark that fails returns before the single delete call below, so no text has been changed
    // yet.
    if (!QdChunkMarkObjectRangeOf(ctx, *chunks[i], objects[i], false, range, true)) return;
    ranges.push_back(range);
  }
  QdExecInterfaceDeleteTextChunks(ctx, ranges.data(), uint32_t(ranges.size()));
}

// Consumes at most one word, since the first match stops the chain, and leaves the point alone
// when none fits.
bool SkipDeclarationWord(QdScriptPoint &point) {
  return QdParseSkipWord(point, "local") || QdParseSkipWord(point, "global") ||
         QdParseSkipWord(point, "variable") || QdParseSkipWord(point, "var") ||
         QdParseSkipWord(point, "constant");
}

}  // namespace

QdDeleteStatement::~QdDeleteStatement() {
  for (QdChunk *chunk : chunks_) delete chunk;
  delete variable_;
  delete path_;
}

bool QdDeleteStatement::parseChunks(QdScriptPoint &point) {
  QdScriptPoint start;
  start.initCopy(point);
  ++gErrorLock;
  bool parsed = true;
  do {
    auto *chunk = new QdChunk(true);
    // Stored before it is parsed, so that a chunk that fails is freed with the others by the loop
    // below.
    chunks_.push_back(chunk);
    if (chunk->parse(point, false) != kQdParseStatusNormal) {
      parsed = false;
      break;
    }
  } while (QdParseSkipWord(point, "and"));
  // Reached after a break as well as after a full list, which keeps the lock balanced.
  --gErrorLock;
  if (parsed) return true;
  // All or nothing: if the chunk after an "and" fails, the good ones before it are dropped too and
  // the point returns to where the list began.
  for (QdChunk *chunk : chunks_) delete chunk;
  chunks_.clear();
  point.assign(start);
  return false;
}

QdParseStatus QdDeleteStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (SkipDeclarationWord(point)) {
    QdTokenClass token_class;
    // After a declaration word the name has to be an identifier that resolves to a variable; there
    // is no fallback to a chunk.
    if (point.next(token_class) != kQdParseStatusNormal || token_class != kQdTokenClassIdentifier ||
        point.findVariable(point.getTokenName(), variable_) != kQdParseStatusNormal)
      return QdParseFail(point, kErrorDeleteNoVariable);
    // Reads the keys after the name, so "delete variable x[1]" removes one element and "delete
    // variable x" the whole variable.
    return variable_->parseIndexes(point);
  }
  if (QdParseSkipWord(point, "session")) {
    session_ = true;
    return kQdParseStatusNormal;
  }
  // Tested first and kept, because exec needs to tell a url from a path on disk while the other
  // three words are treated alike.
  url_ = QdParseSkipWord(point, "url");
  if (url_ || QdParseSkipWord(point, "file") || QdParseSkipWord(point, "folder") ||
      QdParseSkipWord(point, "directory")) {
    if (point.parseExpression(false, true, path_) != kQdParseStatusNormal)
      return QdParseFail(point, kErrorDeletePath);
    return kQdParseStatusNormal;
  }
  // The result is ignored on purpose: with no chunk read the list is empty, which exec takes as a
  // plain "delete" acting on the selection.
  parseChunks(point);
  return kQdParseStatusNormal;
}

void QdDeleteStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  // Parse returns as soon as it has filled one form, so at most one of variable_, path_ and
  // chunks_ is set and the order of these tests doesn't matter.
  if (variable_ != nullptr) {
    QdExecEngineDeleteVariable(ctx, *variable_);
    return;
  }
  if (path_ != nullptr) {
    QdAutoRef<QdStringRef> path;
    if (!ctx.evalExprAsString(path_, kExecErrorDeletePath, &path)) return;
    if (url_) {
      QdExecNetworkDeleteUrl(ctx, path);
      return;
    }
    QdExecFilesDelete(ctx, path);
    return;
  }
  if (chunks_.empty()) {
    if (session_)
      ctx.throwError(kExecErrorDeleteSession);
    else
      QdExecInterfaceDelete(ctx);
    return;
  }
  if (chunks_.front()->isVariableChunk()) {
    // The first chunk sets the kind and the whole list is checked against it before anything is
    // deleted, so a mixed list fails with every variable intact.
    for (QdChunk *chunk : chunks_) {
      if (!chunk->isVariableChunk()) {
        ctx.throwError(kExecErrorDeleteNotVariableChunk);
        return;
      }
    }
    execVariableChunks(ctx);
    return;
  }
  execObjects(ctx);
}

void QdDeleteStatement::execObjects(QdExecContext &ctx) {
  const bool text = chunks_.front()->hasTextSource();
  std::vector<QdObjectPtr> objects;
  for (QdChunk *chunk : chunks_) {
    if (chunk->hasTextSource() != text) {
      ctx.throwError(kExecErrorDeleteNotVariableChunk);
      return;
    }
    QdObjectPtr object;
    if (!chunk->getObject(ctx, object) || object.object == nullptr) {
      // Makes sure the statement ends as failed even when the lookup found no object and raised
      // nothing.
      if (!ctx.hasError()) ctx.setStatus(kQdExecStatusError);
      return;
    }
    objects.push_back(object);
  }
  // Every object has been looked up by now, so a deletion can't change what a later chunk refers
  // to.
  if (text) {
    DeleteTextChunks(ctx, chunks_, objects);
    return;
  }
  QdExecInterfaceDeleteObjects(ctx, objects.data(), uint32_t(objects.size()));
}

// Every chunk is marked before the first is deleted, so later chunks name what the text held
// when the statement began; ranges of the same variable after a deleted one move back with it.
void QdDeleteStatement::execVariableChunks(QdExecContext &ctx) {
  std::vector<QdChunkDeletion> marks(chunks_.size());
  for (size_t i = 0; i < chunks_.size(); ++i)
    if (!chunks_[i]->markDeletion(ctx, marks[i])) return;
  for (size_t i = 0; i < chunks_.size(); ++i) {
    // For "delete char 1 to 2 of x and char 5 of x", removing the first two characters makes the
    // old fifth one the third. The loop below moves the remaining marks to match; marks already
    // used need no update.
    if (!chunks_[i]->deleteMarked(ctx, marks[i])) return;
    for (size_t j = i + 1; j < chunks_.size(); ++j)
      QdChunkDeletionFollow(marks[j], marks[i]);
  }
}

void QdExecEngineDeleteVariable(QdExecContext &ctx, QdVarRef &variable) {
  if (!variable.remove(ctx)) ctx.setStatus(kQdExecStatusError);
}

void QdSyntaxRegisterDeleteStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdDelete,
                            [](QdCommandId) -> QdStatement * { return new QdDeleteStatement; });
}
