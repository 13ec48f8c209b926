// Parse and execution of play, prepare, record, reply and request.
#include "engine/syntax/media_statements.h"

#include "engine/object/object.h"
#include "engine/script/script.h"

namespace {

// Reads the media and inter-program statements into nodes and runs them by evaluating their
// operands and calling the execution library. For play, option words set flags first, and these
// flags decide which operands may follow the clip. Execution then picks its call from the flags
// and from which operands are null, so a null pointer left by the parse is information, not merely
// a gap. Operands are evaluated at execution, and a failed evaluation ends the statement before
// the library call.
enum : uint16_t {
  kParseErrorClip = 274,
  kParseErrorLocation = 275,
  kParseErrorOptions = 276,
  kParseErrorTempo = 277,
  kParseErrorStack = 278,
  kParseErrorRecordFile = 314,
  kParseErrorReplyData = 343,
  kParseErrorReplyKeyword = 344,
  kParseErrorRequest = 345,
  kParseErrorRequestProgram = 346,
  kParseErrorEventField = 347,
  kParseErrorEventFieldWord = 348,
};

enum : uint16_t {
  kExecErrorPlay = 391,
  kExecErrorVideoLocation = 392,
  kExecErrorVideoOptions = 393,
  kExecErrorRecordFile = 480,
  kExecErrorReplyKeyword = 503,
  kExecErrorReplyData = 504,
  // This and the program code below cover the same member, programOrKeyword_, in the two forms of
  // request.
  kExecErrorRequestKeyword = 505,
  kExecErrorRequestWhat = 506,
  kExecErrorRequestProgram = 507,
};

// Replaces the default 46 of cardOrBackground_ when a background word is read; the value is passed
// on just in the player call.
constexpr uint32_t kCardOrBackgroundBackground = 45;
// The Apple event field rows below class (ae and appleevent) name the form, not a field.
constexpr uint16_t kFirstEventField = 2;

// After a failure r_expression may not be relied on. Callers that carry on regardless delete it
// and set it to null, since execution takes a non-null pointer as an operand that is present.
bool ParseExpression(QdScriptPoint &point, QdExpression *&r_expression) {
  return point.parseExpression(false, true, r_expression) == kQdParseStatusNormal;
}

// An expression the statement may go without: a line it does not parse is given back.
void TryExpression(QdScriptPoint &point, QdExpression *&r_expression) {
  // The copy is needed because a failed attempt has already consumed tokens. The error lock is a
  // counter, so it nests inside a caller's own lock, but each raise must be matched by one release
  // on every path.
  QdScriptPoint saved;
  saved.initCopy(point);
  ++gErrorLock;
  if (!ParseExpression(point, r_expression)) {
    delete r_expression;
    r_expression = nullptr;
    point.assign(saved);
  }
  --gErrorLock;
}

void SkipMessageWord(QdScriptPoint &point) {
  QdParseSkipAnyWord(point, {"message", "msg"});
}

}  // namespace

QdParseStatus QdPlayStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdScriptPoint before;
  before.initCopy(point);
  // Only prepare has image forms. With "file" the path goes into clip_; otherwise the point is
  // rewound to before the image word, so that the chunk parser reads the reference whole, as in:
  // image "logo".
  if (prepare_ && QdParseSkipAnyWord(point, {"image", "img"})) {
    if (QdParseSkipWord(point, "file")) {
      if (!ParseExpression(point, clip_)) return QdParseFail(point, kParseErrorClip);
      imageFile_ = true;
      return kQdParseStatusNormal;
    }
    // The word belongs to the image's own reference.
    point.assign(before);
    object_ = new QdChunk(false);
    if (object_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorStack);
    imageChunk_ = true;
    return kQdParseStatusNormal;
  }
  // This short form takes one expression and ends; looping, location and options are not read
  // after it.
  if (QdParseSkipWord(point, "video")) {
    if (!ParseExpression(point, clip_)) return QdParseFail(point, kParseErrorClip);
    video_ = true;
    return kQdParseStatusNormal;
  }
  if (parseOptions(point) != kQdParseStatusNormal) return kQdParseStatusError;
  // A bare "play stop" is complete here: it counts as audio and leaves clip_ null, which execution
  // takes as stopping the sound. "play stop videoClip" has video_ set and goes on to look for a
  // clip.
  if (stop_ && !video_ && !player_) {
    audio_ = true;
    return kQdParseStatusNormal;
  }
  // Without a kind word the clip is audio, as in: play "take.wav".
  if (!audio_ && !video_ && !player_) audio_ = true;
  return parseClip(point);
}

// The words are tried once each in a fixed order, and all but the word after "step" are optional.
// "pause videoClip" is thus read as two options, while in "videoClip pause" the second word is
// left for the clip expression. A step implies video.
QdParseStatus QdPlayStatement::parseOptions(QdScriptPoint &point) {
  if (QdParseSkipWord(point, "step")) {
    if (QdParseSkipWord(point, "forward")) {
      stepForward_ = true;
    } else if (QdParseSkipWord(point, "back")) {
      stepBack_ = true;
    } else {
      return QdParseFail(point, kParseErrorClip);
    }
    video_ = true;
  }
  pause_ = QdParseSkipWord(point, "pause");
  resume_ = QdParseSkipWord(point, "resume");
  stop_ = QdParseSkipWord(point, "stop");
  if (QdParseSkipAnyWord(point, {"ac", "audioclip"})) audio_ = true;
  if (QdParseSkipAnyWord(point, {"vc", "videoclip"})) video_ = true;
  if (QdParseSkipAnyWord(point, {"background", "bg", "bkgnd"}))
    cardOrBackground_ = kCardOrBackgroundBackground;
  // The card words are accepted without effect, because 46 is already the default.
  QdParseSkipAnyWord(point, {"card", "cards", "cd", "cds"});
  player_ = QdParseSkipWord(point, "player");
  if (QdParseSkipWord(point, "id")) reference_ = kQdClipReferenceById;
  return kQdParseStatusNormal;
}

// What may follow the clip depends on its kind: a location and options for video, a tempo and
// notes for anything else, player included.
QdParseStatus QdPlayStatement::parseClip(QdScriptPoint &point) {
  QdParseSkipWord(point, "url");
  // A missing clip is no error after the words that act on the playing clip.
  ++gErrorLock;
  const bool parsed = ParseExpression(point, clip_);
  --gErrorLock;
  if (!parsed) {
    delete clip_;
    // The null clip is what later sends execution to the calls that need no clip name.
    clip_ = nullptr;
    if (stepForward_ || stepBack_ || stop_) return kQdParseStatusNormal;
    return QdParseFail(point, kParseErrorClip);
  }
  if (QdParseSkipAnyWord(point, {"of", "on"})) {
    object_ = new QdChunk(false);
    if (object_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorStack);
  }
  looping_ = QdParseSkipWord(point, "looping");
  if (video_) {
    // Each expression is parsed only if its keyword was found, so both clauses may be missing, but
    // "at" must come before "options".
    if (QdParseSkipWord(point, "at") && !ParseExpression(point, location_))
      return QdParseFail(point, kParseErrorLocation);
    if (QdParseSkipWord(point, "options") && !ParseExpression(point, options_))
      return QdParseFail(point, kParseErrorOptions);
    return kQdParseStatusNormal;
  }
  if (QdParseSkipWord(point, "tempo") && !ParseExpression(point, tempo_))
    return QdParseFail(point, kParseErrorTempo);
  // The notes of an audio clip are read and kept, but nothing plays them.
  TryExpression(point, location_);
  return kQdParseStatusNormal;
}

// Several flags can be set at once, and the first one tested wins: "step forward pause" with a
// clip gives pause. Execution without a clip tests the steps itself before asking here.
QdPlayerOperation QdPlayStatement::operation() const {
  if (pause_) return kQdPlayerOperationPause;
  if (stepForward_) return kQdPlayerOperationStepForward;
  if (stepBack_) return kQdPlayerOperationStepBack;
  if (stop_) return kQdPlayerOperationStop;
  if (resume_) return kQdPlayerOperationResume;
  return kQdPlayerOperationPlay;
}

void QdPlayStatement::exec(QdExecContext &ctx) {
  QdResultClear();
  // The image forms must be tested before clip_, because "prepare image file" keeps its path in
  // clip_ and would otherwise be run as a clip.
  if (imageChunk_ || imageFile_) {
    execImage(ctx);
    return;
  }
  if (clip_ != nullptr) {
    execClip(ctx);
    return;
  }
  if (audio_) {
    QdExecMultimediaStopPlaying(ctx);
    return;
  }
  // With neither flag set, as after "play stop player" without a clip, nothing is done.
  if (!video_) return;
  // Without a clip the steps come before pause.
  QdPlayerOperation last = kQdPlayerOperationPlay;
  if (stepForward_) {
    last = kQdPlayerOperationStepForward;
  } else if (stepBack_) {
    last = kQdPlayerOperationStepBack;
  } else {
    last = operation();
  }
  QdExecMultimediaPlayLastVideoOperation(ctx, last);
}

void QdPlayStatement::execImage(QdExecContext &ctx) {
  if (imageFile_) {
    QdAutoRef<QdStringRef> path;
    if (!ctx.evalExprAsString(clip_, kExecErrorPlay, &path)) return;
    QdExecInterfacePrepareImageFile(ctx, path);
    return;
  }
  QdObjectPtr found;
  // The object is tested for null before its type is read; a failed lookup and an object that is
  // no image raise the same error.
  if (!object_->getObject(ctx, found) || found.object == nullptr ||
      found.object->getChunkType() != kQdChunkTypeImage) {
    ctx.throwError(kExecErrorPlay);
    return;
  }
  QdExecInterfacePrepareImage(ctx, found.object);
}

void QdPlayStatement::execClip(QdExecContext &ctx) {
  QdStack *stack = nullptr;
  if (object_ != nullptr) {
    QdObjectPtr found;
    // The cast gives null for an object that is not a stack, so one test covers both that and a
    // failed lookup. With no object named, stack stays null and is passed on so.
    if (object_->getObject(ctx, found)) stack = dynamic_cast<QdStack *>(found.object);
    if (stack == nullptr) {
      ctx.throwError(kExecErrorPlay);
      return;
    }
  }
  QdAutoRef<QdStringRef> clip;
  if (!ctx.evalExprAsString(clip_, kExecErrorPlay, &clip)) return;
  if (player_) {
    QdExecMultimediaPlayPlayerOperation(ctx, stack, reference_, clip, cardOrBackground_,
                                        operation());
    return;
  }
  if (!video_) {
    QdExecMultimediaPlayAudioClip(ctx, stack, reference_, clip, looping_);
    return;
  }
  // Pause, resume, the steps and stop return before the location and options are evaluated, so
  // expressions given there have no side effects for them.
  if (operation() != kQdPlayerOperationPlay) {
    QdExecMultimediaPlayVideoOperation(ctx, stack, reference_, clip, operation());
    return;
  }
  QdPoint location{};
  QdAutoRef<QdStringRef> options;
  if (!ctx.evalOptionalExprAsPoint(location_, nullptr, kExecErrorVideoLocation, &location) ||
      !ctx.evalOptionalExprAsStringOrNull(options_, kExecErrorVideoOptions, &options))
    return;
  // The pointer tells a missing location from the point 0,0, which location also holds when none
  // was given.
  const QdPoint *at = location_ != nullptr ? &location : nullptr;
  if (prepare_) {
    QdExecMultimediaPrepareVideoClip(ctx, stack, reference_, clip, looping_, at, options);
  } else {
    QdExecMultimediaPlayVideoClip(ctx, stack, reference_, clip, looping_, at, options);
  }
}

// Three outcomes are kept in two members: pause_ set is pause, a file is record, and neither is
// resume. "sound" and "file" are both optional before the name.
QdParseStatus QdRecordStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (QdParseSkipWord(point, "pause")) {
    pause_ = true;
    return kQdParseStatusNormal;
  }
  if (QdParseSkipWord(point, "resume")) return kQdParseStatusNormal;
  QdParseSkipWord(point, "sound");
  QdParseSkipWord(point, "file");
  if (!ParseExpression(point, file_)) return QdParseFail(point, kParseErrorRecordFile);
  return kQdParseStatusNormal;
}

void QdRecordStatement::exec(QdExecContext &ctx) {
  // This has to come before the file test, since file_ is null for pause as well as for resume.
  if (pause_) {
    QdExecMultimediaPauseRecording(ctx);
    return;
  }
  if (file_ == nullptr) {
    QdExecMultimediaResumeRecording(ctx);
    return;
  }
  QdAutoRef<QdStringRef> file;
  if (!ctx.evalExprAsString(file_, kExecErrorRecordFile, &file)) return;
  QdExecMultimediaRecord(ctx, file);
}

QdParseStatus QdReplyStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  error_ = QdParseSkipAnyWord(point, {"error", "dialog", "dialogs"});
  if (!ParseExpression(point, data_)) return QdParseFail(point, kParseErrorReplyData);
  if (!QdParseSkipWord(point, "with")) return kQdParseStatusNormal;
  SkipMessageWord(point);
  if (point.parseExpression(true, false, keyword_) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorReplyKeyword);
  return kQdParseStatusNormal;
}

void QdReplyStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> data;
  if (!ctx.evalExprAsString(data_, kExecErrorReplyData, &data)) return;
  // The error form ends before the keyword is evaluated, so a "with" clause is parsed but takes no
  // part in it.
  if (error_) {
    QdExecEngineReplyError(ctx, data);
    return;
  }
  QdAutoRef<QdStringRef> keyword;
  if (!ctx.evalOptionalExprAsStringOrNull(keyword_, kExecErrorReplyKeyword, &keyword)) return;
  QdExecEngineReply(ctx, data, keyword);
}

QdParseStatus QdRequestStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (QdParseSkipAnyWord(point, {"ae", "appleevent"})) {
    QdTokenClass token_class;
    if (point.next(token_class) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorEventField);
    const QdKeywordEntry *row = nullptr;
    if (point.lookup(kQdKeywordTableAppleEvent, row) != kQdParseStatusNormal || row == nullptr ||
        row->which < kFirstEventField)
      return QdParseFail(point, kParseErrorEventFieldWord);
    // The value is at least 2 after the test above, so execution can take 0 to mean the other form
    // of request.
    eventField_ = row->which;
    if (!QdParseSkipWord(point, "with")) return kQdParseStatusNormal;
    SkipMessageWord(point);
    if (!ParseExpression(point, programOrKeyword_)) return QdParseFail(point, kParseErrorRequest);
    return kQdParseStatusNormal;
  }
  if (!ParseExpression(point, what_)) return QdParseFail(point, kParseErrorRequest);
  // These words are all optional and none is kept; the two operands alone decide what is asked and
  // of whom.
  QdParseSkipWord(point, "from");
  QdParseSkipWord(point, "of");
  QdParseSkipAnyWord(point, {"program", "application", "process"});
  if (!ParseExpression(point, programOrKeyword_))
    return QdParseFail(point, kParseErrorRequestProgram);
  return kQdParseStatusNormal;
}

void QdRequestStatement::exec(QdExecContext &ctx) {
  if (eventField_ != 0) {
    QdAutoRef<QdStringRef> keyword;
    if (!ctx.evalOptionalExprAsStringOrNull(programOrKeyword_, kExecErrorRequestKeyword, &keyword))
      return;
    QdExecEngineRequestAppleEvent(ctx, eventField_, keyword);
    return;
  }
  // Both operands are required in this form. If the first fails, the program's name is not
  // evaluated.
  QdAutoRef<QdStringRef> what, program;
  if (!ctx.evalExprAsString(what_, kExecErrorRequestWhat, &what) ||
      !ctx.evalExprAsString(programOrKeyword_, kExecErrorRequestProgram, &program))
    return;
  QdExecEngineRequestFromProgram(ctx, what, program);
}

// Play and prepare share a class and differ in the flag given to the constructor.
void QdSyntaxRegisterMediaStatements() {
  QdSyntaxRegisterStatement(
      kQdCommandIdPlay, [](QdCommandId) -> QdStatement * { return new QdPlayStatement(false); });
  QdSyntaxRegisterStatement(kQdCommandIdPrepare,
                            [](QdCommandId) -> QdStatement * { return new QdPlayStatement(true); });
  QdSyntaxRegisterStatement(kQdCommandIdRecord,
                            [](QdCommandId) -> QdStatement * { return new QdRecordStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdReply,
                            [](QdCommandId) -> QdStatement * { return new QdReplyStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdRequest,
                            [](QdCommandId) -> QdStatement * { return new QdRequestStatement; });
}
