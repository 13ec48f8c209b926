// Parse and execution of the editing statements (see editing_statements.h).
#include "engine/syntax/editing_statements.h"

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

namespace {

// The kError codes are for parsing and go to QdParseFail, the kExecError codes are raised while a
// statement runs. Numbers may lie close together or overlap between the two groups, so a code has
// to be used on its own side.
enum : uint16_t {
  kErrorCropImage = 72,
  kErrorCropRectangle = 73,
  kErrorDefineObject = 75,
  kErrorDefineName = 76,
  kErrorHiliteObjects = 79,
  kErrorFlipImage = 133,
  kErrorFlipDirection = 134,
  kErrorGrabObjects = 162,
  kErrorRotateImage = 352,
  kErrorRotateAngle = 353,
  kErrorSelectNoWord = 364,
  kErrorSelectObjects = 366,
  kExecErrorNotTextHolder = 65,
  kExecErrorCropNotImage = 136,
  kExecErrorCropRectangle = 137,
  kExecErrorHiliteObject = 145,
  kExecErrorFlipNoImage = 210,
  kExecErrorFlipNotImage = 211,
  kExecErrorGrabNotControl = 232,
  kExecErrorRotateNotImage = 514,
  kExecErrorRotateAngle = 515,
  kExecErrorSelectObject = 524,
};

// The same value as the default of QdSelectStatement's preposition_, so "select text of field 1"
// without a preposition counts as this case.
constexpr uint16_t kPrepositionAt = 3;

// Looks ahead only: the point is put back to the copy taken at the start, whatever the answer.
// Without that ParseChunk would begin behind the word "image" and miss the type of the chunk.
bool NextWordIsImage(QdScriptPoint &point) {
  QdScriptPoint start;
  start.initCopy(point);
  const bool image = QdParseSkipAnyWord(point, {"image", "img"});
  point.assign(start);
  return image;
}

// The new chunk is stored in the caller's node before it is parsed, so after a failure it still
// belongs to the statement and is freed with it.
QdParseStatus ParseChunk(QdScriptPoint &point, QdChunk *&r_chunk, uint16_t code) {
  r_chunk = new QdChunk(false);
  if (r_chunk->parse(point, false) != kQdParseStatusNormal) return QdParseFail(point, code);
  return kQdParseStatusNormal;
}

// The chunk list of hilite and grab: one chunk at least.
QdParseStatus ParseRequiredList(QdStatement &statement, QdScriptPoint &point, QdChunk *&r_first,
                                uint16_t code) {
  // A list that parses but turns out empty is an error as well. That is why exec of hilite and
  // grab can use chunks_ without a null test.
  if (statement.parseChunkList(point, false, r_first) != kQdParseStatusNormal || r_first == nullptr)
    return QdParseFail(point, code);
  return kQdParseStatusNormal;
}

// Finds the object of a chunk and raises the caller's code both when the lookup fails and when it
// yields no object. After true the object pointer is not null; after false the error is already
// set and the caller just returns.
bool Resolve(QdExecContext &ctx, QdChunk *chunk, uint16_t code, QdObjectPtr &r_object) {
  if (chunk->getObject(ctx, r_object) && r_object.object != nullptr) return true;
  ctx.throwError(code);
  return false;
}

bool IsImage(const QdObject *object) {
  return object->getChunkType() == kQdChunkTypeImage;
}

}  // namespace

// hilite, unhilite, dehilite, enable, disable chunk list

QdHiliteStatement::~QdHiliteStatement() {
  QdChunkListDelete(chunks_);
}

QdParseStatus QdHiliteStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  return ParseRequiredList(*this, point, chunks_, kErrorHiliteObjects);
}

void QdHiliteStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  QdObjectPtr object;
  if (!Resolve(ctx, chunks_, kExecErrorHiliteObject, object)) return;
  // A text range names a menu item, a line of a button's text.
  if (chunks_->hasTextSource()) {
    QdTextMark mark;
    QdStringRef text = nullptr;
    // The type is tested first, so the text property is read only from buttons. Another kind of
    // object and a text that cannot be had end in the same error, 145.
    if (object.object->getChunkType() != kQdChunkTypeButton ||
        !object.object->getPropertyAsString(&ctx, object.partId, kQdPropertyIdText, false, &text)) {
      ctx.throwError(kExecErrorHiliteObject);
      return;
    }
    mark.text = QdAutoRef<QdStringRef>(text);
    // The mark starts out reaching to the end of the text, finish being 12 for a text of 12 units.
    // markTextParts then narrows it to the part the chunk names, and the start of that part tells
    // the menu edit which item is meant.
    mark.finish = QdStringGetLength(text);
    if (!chunks_->markTextParts(ctx, mark)) {
      ctx.throwError(kExecErrorHiliteObject);
      return;
    }
    // The property is "disabled", so its sense is turned round: "enable" arrives as
    // kQdPropertyIdDisabled with false and gives kQdMenuItemEnable, "disable" arrives with true.
    // For hilite the value is taken straight.
    const QdMenuItemEdit edit = property_ == kQdPropertyIdDisabled
                                    ? (value_ ? kQdMenuItemDisable : kQdMenuItemEnable)
                                    : (value_ ? kQdMenuItemHilite : kQdMenuItemUnhilite);
    QdExecInterfaceEditMenuItem(ctx, object.object, object.partId, mark.start, edit);
    return;
  }
  if (property_ == kQdPropertyIdDisabled) {
    if (value_)
      QdExecInterfaceDisableObject(ctx, object);
    else
      QdExecInterfaceEnableObject(ctx, object);
  } else if (value_) {
    QdExecInterfaceHiliteObject(ctx, object);
  } else {
    QdExecInterfaceUnhiliteObject(ctx, object);
  }
}

// grab chunk list

QdGrabStatement::~QdGrabStatement() {
  QdChunkListDelete(chunks_);
}

QdParseStatus QdGrabStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  return ParseRequiredList(*this, point, chunks_, kErrorGrabObjects);
}

void QdGrabStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  QdObjectPtr object;
  if (!Resolve(ctx, chunks_, kExecErrorGrabNotControl, object)) return;
  // Controls alone can be grabbed. An object of another kind gives 232, the same code as an object
  // that is not found.
  if (!object.object->isControl()) {
    ctx.throwError(kExecErrorGrabNotControl);
    return;
  }
  QdExecInterfaceGrab(ctx, object.object);
}

// select [the] [text | empty | preposition [text]] [of] chunk list

QdSelectStatement::~QdSelectStatement() {
  QdChunkListDelete(chunks_);
}

// Reads the optional words from left to right and keeps what exec needs to tell the cases apart.
// "select text of field 1" sets text_ and leaves preposition_ at 3; "select before text of field
// 1" sets both; "select field 1" sets neither.
QdParseStatus QdSelectStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeThe, 0);
  if (QdParseSkipWord(point, "text")) {
    text_ = true;
  } else {
    // Tested after "the" is skipped, so "select" and "select the" with nothing behind them both
    // give 364. After "text" a missing object gives 366 from the chunk list instead.
    if (QdParseAtLineEnd(point)) return QdParseFail(point, kErrorSelectNoWord);
    // Leaves chunks_ null, which is the sign by which exec knows "select empty". Every other
    // successful parse has at least one chunk.
    if (QdParseSkipWord(point, "empty")) return kQdParseStatusNormal;
    QdTokenClass token_class;
    const QdKeywordEntry *row = nullptr;
    if (point.next(token_class) != kQdParseStatusNormal)
      return QdParseFail(point, kErrorSelectNoWord);
    if (point.lookup(kQdKeywordTableFactors, row) == kQdParseStatusNormal &&
        row->type == kQdSymbolTypePreposition) {
      preposition_ = row->which;
      text_ = QdParseSkipWord(point, "text");
    } else {
      // The token was not a preposition but the first word of the object, as "field" in "select
      // field 1", so it has to go back for parseChunkList to see it.
      point.backup();
    }
  }
  point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeOf, 0);
  if (parseChunkList(point, true, chunks_) != kQdParseStatusNormal || chunks_ == nullptr)
    return QdParseFail(point, kErrorSelectObjects);
  return kQdParseStatusNormal;
}

void QdSelectStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  if (chunks_ == nullptr) {
    QdExecInterfaceSelectEmpty(ctx);
    return;
  }
  // All chunks are resolved before anything is selected. If the third of three objects is not
  // found, error 524 is raised and the present selection has not been touched by this statement.
  std::vector<QdObjectPtr> objects;
  for (QdChunk *chunk = chunks_; chunk != nullptr; chunk = chunk->next) {
    QdObjectPtr object;
    if (!Resolve(ctx, chunk, kExecErrorSelectObject, object)) return;
    objects.push_back(object);
  }
  const bool all_text = text_ && preposition_ == kPrepositionAt;
  // "before" and "after" a field's text or a range of it place the insertion point.
  const bool at_edge = preposition_ == 1 || preposition_ == 4;
  // Decides between selecting text and selecting objects. "select text of field 1" is all_text;
  // "select word 2 of field 1" has a text source and no "text"; "select after field 1" is at_edge.
  // The last two count only with a single object. "select field 1" meets none of these and selects
  // the field as an object.
  const bool wants_text =
      all_text || (objects.size() == 1 && (at_edge || (!text_ && chunks_->hasTextSource())));
  // chunks_ is not null at this point and each chunk has added one entry, so objects[0] exists.
  if (wants_text) {
    // Text is selected in fields; a button's menu text is not selected by scripts here.
    if (objects[0].object->getChunkType() != kQdChunkTypeField) {
      ctx.throwError(kExecErrorNotTextHolder);
      return;
    }
    if (all_text) {
      QdExecInterfaceSelectAllTextOfField(ctx, objects[0]);
      return;
    }
    // Reached for an edge or a part of the text. The chunk is turned into a range within the
    // field, and preposition_ goes along with it because the range alone does not say whether to
    // select it or to put the insertion point at one end.
    QdChunkObjectRange range;
    if (!QdChunkMarkObjectRangeOf(ctx, *chunks_, objects[0], false, range)) return;
    QdExecInterfaceSelectTextOfField(ctx, preposition_, range);
    return;
  }
  QdExecInterfaceSelectObjects(ctx, objects.data(), uint32_t(objects.size()));
}

// define and undefine name [of] object

QdParseStatus QdDefineStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdTokenClass token_class;
  // The name must be a plain word, else 76, but it is not stored. Only the object chunk after it
  // is kept, and a bad one gives 75.
  if (point.next(token_class) != kQdParseStatusNormal || !QdParseIsPlainName(point, token_class))
    return QdParseFail(point, kErrorDefineName);
  point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeOf, 0);
  return ParseChunk(point, object_, kErrorDefineObject);
}

void QdDefineStatement::exec(QdExecContext &) {}

// crop [image] [to] rectangle; flip [image] direction; rotate [image] [by] angle

QdParseStatus QdImageEditStatement::parse(QdScriptPoint &point) {
  // The three commands share this parser but not their word order: flip has its direction last and
  // takes no expression, while crop and rotate end in an expression that is kept in amount_.
  initPoint(point);
  if (command_ == kQdCommandIdFlip) {
    QdTokenClass token_class;
    const QdKeywordEntry *row = nullptr;
    if (QdParseAtLineEnd(point)) return QdParseFail(point, kErrorFlipImage);
    // The direction is tried first, because it may stand alone. "flip horizontal" is complete
    // after one token, with image_ left null; in "flip image 1 vertical" the first token is no
    // direction, is put back and is then read as the start of the chunk.
    if (point.next(token_class) == kQdParseStatusNormal) {
      if (point.lookup(kQdKeywordTableFlipDirections, row) == kQdParseStatusNormal) {
        direction_ = row->which;
        return kQdParseStatusNormal;
      }
      point.backup();
    }
    if (ParseChunk(point, image_, kErrorFlipImage) != kQdParseStatusNormal)
      return kQdParseStatusError;
    // Once an image has been named the direction is required, and its absence gives 134 rather
    // than 133.
    if (point.next(token_class) != kQdParseStatusNormal ||
        point.lookup(kQdKeywordTableFlipDirections, row) != kQdParseStatusNormal)
      return QdParseFail(point, kErrorFlipDirection);
    direction_ = row->which;
    return kQdParseStatusNormal;
  }
  const bool crop = command_ == kQdCommandIdCrop;
  // The image is optional, and only the words "image" and "img" announce it. Anything else must be
  // left for the expression below, or the angle in "rotate 90" would be parsed as a chunk and
  // fail.
  if (NextWordIsImage(point) &&
      ParseChunk(point, image_, crop ? kErrorCropImage : kErrorRotateImage) != kQdParseStatusNormal)
    return kQdParseStatusError;
  // The result of skipToken is not looked at, so the small word before the rectangle or angle may
  // be left out.
  if (crop)
    point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeTo, 0);
  else
    point.skipToken(kQdKeywordTableFactors, kQdSymbolTypePreposition, 13);
  if (point.parseExpression(false, true, amount_) != kQdParseStatusNormal)
    return QdParseFail(point, crop ? kErrorCropRectangle : kErrorRotateAngle);
  return kQdParseStatusNormal;
}

void QdImageEditStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  QdObjectPtr image;
  switch (command_) {
    case kQdCommandIdCrop: {
      if (image_ == nullptr) return;
      if (!Resolve(ctx, image_, kExecErrorCropNotImage, image)) return;
      if (!IsImage(image.object)) {
        ctx.throwError(kExecErrorCropNotImage);
        return;
      }
      // The rectangle is evaluated only after the object has proved to be an image, so with both
      // wrong the script sees 136 and not 137, and the expression has not been run.
      QdRectangle rectangle;
      if (!ctx.evalExprAsRectangle(amount_, kExecErrorCropRectangle, &rectangle)) return;
      QdExecInterfaceCrop(ctx, image.object, rectangle);
      return;
    }
    case kQdCommandIdFlip: {
      const bool horizontal = direction_ == 1;
      // No image was named, so the flip goes to the selection. A named one is resolved first: 210
      // means that it was not found, 211 that the object is of another type.
      if (image_ == nullptr) {
        QdExecInterfaceFlipSelection(ctx, horizontal);
        return;
      }
      if (!Resolve(ctx, image_, kExecErrorFlipNoImage, image)) return;
      if (!IsImage(image.object)) {
        ctx.throwError(kExecErrorFlipNotImage);
        return;
      }
      QdExecInterfaceFlipImage(ctx, image.object, horizontal);
      return;
    }
    // Rotate is the one command left here, as the registration below passes no other ids than
    // crop, flip and rotate.
    default: {
      if (image_ != nullptr) {
        if (!Resolve(ctx, image_, kExecErrorRotateNotImage, image)) return;
        if (!IsImage(image.object)) {
          ctx.throwError(kExecErrorRotateNotImage);
          return;
        }
      }
      int32_t angle = 0;
      if (!ctx.evalExprAsInt(amount_, kExecErrorRotateAngle, &angle)) return;
      // The pointer is set only if the statement named an image and it resolved above. When it is
      // null the angle applies to the selection.
      if (image.object != nullptr)
        QdExecInterfaceRotateImage(ctx, image.object, angle);
      else
        QdExecInterfaceRotateSelection(ctx, angle);
      return;
    }
  }
}

void QdSyntaxRegisterEditingStatements() {
  struct StateWord {
    QdCommandId command;
    uint32_t property;
    bool value;
  };
  // Maps each command word to the property it changes and the value it gives. The table is static
  // because the factory below captures nothing and is called after this function has returned.
  static const StateWord kStateWords[] = {
      {kQdCommandIdHilite, kQdPropertyIdHilite, true},
      {kQdCommandIdUnhilite, kQdPropertyIdHilite, false},
      {kQdCommandIdEnable, kQdPropertyIdDisabled, false},
      {kQdCommandIdDisable, kQdPropertyIdDisabled, true},
  };
  for (const StateWord &word : kStateWords) {
    // The factory gets just the command id and finds its row again by searching:
    // kQdCommandIdDisable yields a statement with kQdPropertyIdDisabled and true. The null at the
    // end is not reached for these four commands, since each was registered from a row. A new
    // state word needs only a new row.
    QdSyntaxRegisterStatement(word.command, [](QdCommandId command) -> QdStatement * {
      for (const StateWord &w : kStateWords)
        if (w.command == command) return new QdHiliteStatement(w.property, w.value);
      return nullptr;
    });
  }
  QdSyntaxRegisterStatement(kQdCommandIdGrab,
                            [](QdCommandId) -> QdStatement * { return new QdGrabStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdSelect,
                            [](QdCommandId) -> QdStatement * { return new QdSelectStatement; });
  for (QdCommandId command : {kQdCommandIdDefine, kQdCommandIdUndefine})
    QdSyntaxRegisterStatement(command,
                              [](QdCommandId) -> QdStatement * { return new QdDefineStatement; });
  // Unlike define and undefine, these three pass the id on to the object, since parse and exec
  // choose their branch by it.
  for (QdCommandId command : {kQdCommandIdCrop, kQdCommandIdFlip, kQdCommandIdRotate})
    QdSyntaxRegisterStatement(
        command, [](QdCommandId id) -> QdStatement * { return new QdImageEditStatement(id); });
}
