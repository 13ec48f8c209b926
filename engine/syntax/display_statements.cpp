// Parse and execution of show, hide, save and revert.
#include "engine/syntax/display_statements.h"

#include "engine/commands/commands.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"

namespace {

// ReadShowTarget copies these numbers straight from the keyword table, so they have to stay equal
// to the table's own.
enum : uint32_t {
  kTargetAll = 1,
  kTargetObject = 2,
  kTargetBackground = 3,
  kTargetCards = 5,
  kTargetGroups = 6,
  kTargetMarked = 7,
  kTargetMenuBar = 8,
  kTargetMessageBox = 9,
  kTargetPattern = 10,
  kTargetPicture = 11,
  kTargetTaskBar = 12,
  kTargetWindow = 14,
};

enum : uint16_t {
  kShowParseErrorEffect = 379,
  kShowParseErrorAt = 380,
  kShowParseErrorObject = 381,
  kHideParseErrorEffect = 178,
  kHideParseErrorObject = 179,
  kSaveParseErrorStack = 355,
  kSaveParseErrorFile = 356,
  kSaveParseErrorFormat = 569,
  kRevertParseErrorStack = 571,
  kExecErrorEffectAborted = 240,
  kHideExecErrorEffect = 245,
  kHideExecErrorObject = 246,
  kShowExecErrorEffect = 543,
  kShowExecErrorCount = 545,
  kShowExecErrorAt = 546,
  kShowExecErrorObject = 547,
  kSaveExecErrorFile = 517,
  kSaveExecErrorObject = 519,
  kSaveExecErrorNotStack = 520,
  kSaveExecErrorFormat = 883,
};

bool ReadShowTarget(QdScriptPoint &point, uint32_t &r_target) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return false;
  const QdKeywordEntry *row;
  if (point.lookup(kQdKeywordTableShowTargets, row) != kQdParseStatusNormal) {
    // Returns a word that is no target, so the caller can read it as the start of an object. At
    // the end of the line there is nothing to put back.
    point.backup();
    return false;
  }
  r_target = row->which;
  return true;
}

}  // namespace

QdParseStatus QdShowStatement::parseObject(QdScriptPoint &point) {
  const uint16_t object_code = show_ ? kShowParseErrorObject : kHideParseErrorObject;
  object_ = new QdChunk(false);
  if (object_->parse(point, false) != kQdParseStatusNormal) return QdParseFail(point, object_code);
  // A place or a card count applies to showing a plain object. Hiding, and the picture form, go
  // straight to the effect.
  if (show_ && target_ == kTargetObject) {
    if (QdParseSkipWord(point, "at")) {
      if (point.parseExpression(false, true, at_) != kQdParseStatusNormal)
        return QdParseFail(point, kShowParseErrorAt);
    } else if (QdParseSkipAnyWord(point, {"card", "cards"})) {
      // "show 3 cards": the chunk read is the number of cards.
      target_ = kTargetCards;
      return kQdParseStatusNormal;
    }
  }
  return parseEffect(point);
}

// "with visual effect dissolve ...": any repeat-form word may stand for "with".
QdParseStatus QdShowStatement::parseEffect(QdScriptPoint &point) {
  const uint16_t code = show_ ? kShowParseErrorEffect : kHideParseErrorEffect;
  if (QdParseAtLineEnd(point)) return kQdParseStatusNormal;
  // The effect is optional, but once something follows the object it has to begin with one of
  // these words.
  if (point.skipToken(kQdKeywordTableRepeatForms, kQdSymbolTypeUndefined, 0) !=
      kQdParseStatusNormal)
    return QdParseFail(point, code);
  QdParseSkipWord(point, "visual");
  // "with visual" and nothing more is accepted and leaves effect_ null, so the change is made
  // without an effect.
  if (QdParseAtLineEnd(point)) return kQdParseStatusNormal;
  effect_ = new QdVisualStatement;
  if (effect_->parse(point) != kQdParseStatusNormal) return QdParseFail(point, code);
  return kQdParseStatusNormal;
}

QdParseStatus QdShowStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  const uint16_t object_code = show_ ? kShowParseErrorObject : kHideParseErrorObject;
  if (QdParseAtLineEnd(point)) return QdParseFail(point, object_code);
  if (!ReadShowTarget(point, target_)) {
    target_ = kTargetObject;
    return parseObject(point);
  }
  switch (target_) {
    case kTargetAll:
    case kTargetMarked:
      // "hide all" and "hide marked" don't ask for "cards". They parse, and exec then does nothing
      // for them.
      if (!show_) break;
      if (!QdParseSkipWord(point, "cards")) return QdParseFail(point, kShowParseErrorObject);
      return kQdParseStatusNormal;
    case kTargetBackground:
    case kTargetCards:
      if (QdParseSkipWord(point, "picture")) {
        // Taken before target_ is overwritten on the next line, as it records which of the two
        // words led here.
        cardPicture_ = target_ == kTargetCards;
        target_ = kTargetPicture;
        return kQdParseStatusNormal;
      }
      if (QdParseSkipWord(point, "window")) {
        target_ = kTargetPattern;
        return kQdParseStatusNormal;
      }
      // "show card 2" names an object.
      point.backup();
      // The word has been put back, so the chunk parser sees the full "card 2" and not just "2".
      target_ = kTargetObject;
      return parseObject(point);
    case kTargetGroups:
      return kQdParseStatusNormal;
    case kTargetPicture:
      // The object after "picture" is parsed, so a bad one is still an error, though exec does
      // nothing with this target.
      QdParseSkipAnyWord(point, {"of", "on"});
      return parseObject(point);
    case kTargetWindow:
      // "window" begins the name of an object here, so it is returned and read again as part of
      // the chunk.
      point.backup();
      target_ = kTargetObject;
      return parseObject(point);
    default:
      break;
  }
  // "show message box at 10,10": the words of the target, then a place that is not used.
  uint32_t further;
  // Skips the rest of a target made of several words. The empty body is enough, as each successful
  // read consumes a word and the first that doesn't fit is put back.
  while (ReadShowTarget(point, further)) {
  }
  if (show_ && QdParseSkipWord(point, "at") &&
      point.parseExpression(false, true, at_) != kQdParseStatusNormal)
    return QdParseFail(point, kShowParseErrorAt);
  return kQdParseStatusNormal;
}

void QdShowStatement::changeWithEffect(QdExecContext &ctx, QdObject *object,
                                       const std::function<void()> &change) {
  // Runs the visual statement to set up the effect before anything on screen changes. If that
  // fails, the object is neither shown nor hidden.
  effect_->exec(ctx);
  if (ctx.getStatus() != kQdExecStatusNormal) {
    ctx.throwError(show_ ? kShowExecErrorEffect : kHideExecErrorEffect);
    return;
  }
  QdStack *stack = QdObjectFindStack(object);
  QdControl *control = object->asControl();
  // The effects play over card coordinates: a whole stack plays over the card its window shows.
  const bool whole_stack = stack != nullptr && object == stack;
  // Picks the area to animate: the visible card for a whole stack, the visible rectangle for a
  // control, the plain rectangle for anything else. It is measured before the change.
  const QdRectangle area = whole_stack          ? stack->getVisibleCardRect()
                           : control != nullptr ? control->getVisibleRectangle()
                                                : object->rect;
  // Has to come before the change, because the effect needs the old picture to start from.
  if (stack != nullptr) stack->snapshotForEffect(area);
  // A stack being hidden plays its effect while its window still shows.
  const bool effect_first = whole_stack && !show_;
  // Evaluated after the stack is known to exist, since effect_first implies whole_stack, which
  // includes the null check.
  bool aborted = effect_first && stack->runVisualEffects(area);
  // Holds drawing while the change is made, so the new state isn't shown ahead of the effect.
  QdRedrawLockScreen();
  change();
  QdRedrawUnlockScreen();
  // A change that failed, or an object outside a stack, shows no effect.
  if (!effect_first && (ctx.getStatus() != kQdExecStatusNormal || stack == nullptr)) {
    // The effect was set up but won't play; emptying the queue keeps it from appearing with some
    // later change.
    QdVisualEffectQueueDiscard();
    return;
  }
  if (!effect_first) aborted = stack->runVisualEffects(area);
  // Raised after the change has been made, so an aborted effect doesn't undo the show or hide.
  if (aborted) ctx.throwError(kExecErrorEffectAborted);
}

void QdShowStatement::exec(QdExecContext &ctx) {
  switch (target_) {
    case kTargetAll:
      if (show_) QdExecInterfaceShowAllCards(ctx);
      return;
    case kTargetMarked:
      if (show_) QdExecInterfaceShowMarkedCards(ctx);
      return;
    case kTargetCards: {
      // This target reaches exec through "show 3 cards", where parse left the number in object_.
      // Hiding a count of cards does nothing.
      if (!show_) return;
      uint32_t count = 0;
      if (object_ == nullptr) {
        ctx.throwError(kShowExecErrorCount);
        return;
      }
      // The count is an ordinary expression node here, as the chunk stands for a number; 0 is the
      // default handed to the evaluator.
      if (!ctx.evalOptionalExprAsUInt(object_, 0, kShowExecErrorCount, &count)) return;
      QdExecInterfaceShowCards(ctx, count);
      return;
    }
    case kTargetObject: {
      QdObjectPtr object;
      if (!object_->getObject(ctx, object) || object.object == nullptr) {
        ctx.throwError(show_ ? kShowExecErrorObject : kHideExecErrorObject);
        return;
      }
      QdPoint location;
      const bool placed = at_ != nullptr;
      // The place is evaluated before the change, so a bad point leaves the object as it was.
      if (placed && !ctx.evalExprAsPoint(at_, kShowExecErrorAt, &location)) return;
      // Wrapped in a closure so that the same change can run directly or between the steps of an
      // effect. It refers to locals of this case, which is sound because it is called before they
      // go out of scope.
      auto change = [&]() {
        if (show_)
          QdExecInterfaceShowObject(ctx, object, placed ? &location : nullptr);
        else
          QdExecInterfaceHideObject(ctx, object);
      };
      // A held screen shows the change with its own unlock.
      if (effect_ == nullptr || QdRedrawIsScreenLocked()) {
        // With the screen already held, effect_ isn't executed at all, so nothing is added to the
        // effect queue.
        change();
        return;
      }
      // Takes the bare object for finding the stack and area, while the closure keeps the full
      // reference with its part.
      changeWithEffect(ctx, object.object, change);
      return;
    }
    case kTargetGroups:
      if (show_) {
        QdExecInterfaceShowGroups(ctx);
      } else {
        QdExecInterfaceHideGroups(ctx);
      }
      return;
    case kTargetMenuBar:
      if (show_) {
        QdExecInterfaceShowMenuBar(ctx);
      } else {
        QdExecInterfaceHideMenuBar(ctx);
      }
      return;
    case kTargetMessageBox:
      if (show_) {
        QdExecInterfaceShowMessageBox(ctx);
      } else {
        QdExecInterfaceHideMessageBox(ctx);
      }
      return;
    case kTargetTaskBar:
      if (show_) {
        QdExecInterfaceShowTaskBar(ctx);
      } else {
        QdExecInterfaceHideTaskBar(ctx);
      }
      return;
    default:
      // Backgrounds, pages, patterns, pictures, title bars and windows: nothing to show.
      return;
  }
}

QdParseStatus QdSaveStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  stack_ = new QdChunk(false);
  if (stack_->parse(point, false) != kQdParseStatusNormal)
    return QdParseFail(point, kSaveParseErrorStack);
  // "as" is optional; without it file_ stays null and exec uses the forms that take no file.
  if (QdParseSkipWord(point, "as") &&
      point.parseExpression(false, true, file_) != kQdParseStatusNormal)
    return QdParseFail(point, kSaveParseErrorFile);
  if (!QdParseSkipWord(point, "with")) return kQdParseStatusNormal;
  // "newest" and a format expression exclude each other: this branch returns before format_ could
  // be set.
  if (QdParseSkipWord(point, "newest")) {
    if (!QdParseSkipWord(point, "format")) return QdParseFail(point, kSaveParseErrorFormat);
    newest_ = true;
    return kQdParseStatusNormal;
  }
  if (!QdParseSkipWord(point, "format") ||
      point.parseExpression(false, true, format_) != kQdParseStatusNormal)
    return QdParseFail(point, kSaveParseErrorFormat);
  return kQdParseStatusNormal;
}

void QdSaveStatement::exec(QdExecContext &ctx) {
  QdObjectPtr object;
  if (!stack_->getObject(ctx, object) || object.object == nullptr) {
    ctx.throwError(kSaveExecErrorObject);
    return;
  }
  // Has to precede the cast below, which doesn't check the type itself.
  if (object.object->getChunkType() != kQdChunkTypeStack) {
    ctx.throwError(kSaveExecErrorNotStack);
    return;
  }
  auto *stack = static_cast<QdStack *>(object.object);
  QdAutoRef<QdStringRef> file, format;
  // File and format are both evaluated before any save begins, so a failure in either writes
  // nothing.
  if (file_ != nullptr && !ctx.evalExprAsString(file_, kSaveExecErrorFile, &file)) return;
  if (format_ != nullptr && !ctx.evalExprAsString(format_, kSaveExecErrorFormat, &format)) return;
  // Picks among six saves by which references were filled: "as" with a format, "as" with the
  // newest, "as" alone, then the same three without a file. The format is tested ahead of newest_,
  // but parse doesn't set both.
  if (file && format) {
    QdExecInterfaceSaveStackAsWithFormat(ctx, stack, file, format);
  } else if (file && newest_) {
    QdExecInterfaceSaveStackAsWithNewestFormat(ctx, stack, file);
  } else if (file) {
    QdExecInterfaceSaveStackAs(ctx, stack, file);
  } else if (format) {
    QdExecInterfaceSaveStackWithFormat(ctx, stack, format);
  } else if (newest_) {
    QdExecInterfaceSaveStackWithNewestFormat(ctx, stack);
  } else {
    QdExecInterfaceSaveStack(ctx, stack);
  }
}

QdParseStatus QdRevertStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  // "revert" alone is complete; stack_ stays null, and exec then reverts the top stack.
  if (QdParseAtLineEnd(point)) return kQdParseStatusNormal;
  stack_ = new QdChunk(false);
  if (stack_->parse(point, false) != kQdParseStatusNormal)
    return QdParseFail(point, kRevertParseErrorStack);
  return kQdParseStatusNormal;
}

void QdRevertStatement::exec(QdExecContext &ctx) {
  if (stack_ == nullptr) {
    QdExecInterfaceRevertTopStack(ctx);
    return;
  }
  QdObjectPtr object;
  if (!stack_->getObject(ctx, object) || object.object == nullptr) {
    // Raises the general error when the lookup gave no reason of its own, so a more exact one
    // isn't replaced.
    if (!ctx.hasError()) ctx.throwError(kQdExecErrorRevertNotStack);
    return;
  }
  QdExecInterfaceRevertStack(ctx, object.object);
}

void QdSyntaxRegisterDisplayStatements() {
  // Show and hide share one class; the flag given here is what separates them in parsing, error
  // codes and execution.
  QdSyntaxRegisterStatement(kQdCommandIdShow,
                            [](QdCommandId) -> QdStatement * { return new QdShowStatement(true); });
  QdSyntaxRegisterStatement(
      kQdCommandIdHide, [](QdCommandId) -> QdStatement * { return new QdShowStatement(false); });
  QdSyntaxRegisterStatement(kQdCommandIdSave,
                            [](QdCommandId) -> QdStatement * { return new QdSaveStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdRevert,
                            [](QdCommandId) -> QdStatement * { return new QdRevertStatement; });
}
