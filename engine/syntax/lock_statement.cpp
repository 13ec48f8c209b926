// Parse and execution of lock and unlock.
#include "engine/syntax/lock_statement.h"

#include "engine/app/app.h"
#include "engine/commands/commands.h"
#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"

namespace {

// parse takes these from the lock-target table through row->which, so the numbers must agree with
// it. kTargetScreenForEffect is also set by parse itself, after the words "for visual effect".
enum : uint16_t {
  kTargetColormap = 1,
  kTargetCursor = 2,
  kTargetErrors = 3,
  kTargetMenus = 4,
  kTargetMessages = 5,
  kTargetMoves = 6,
  kTargetRecent = 7,
  kTargetScreen = 8,
  kTargetScreenForEffect = 9,
  kTargetClipboard = 10,
};

enum : uint16_t {
  kLockParseErrorNoTarget = 222,
  kLockParseErrorBadTarget = 223,
  kLockParseErrorRectangle = 517,
  kLockParseErrorRect = 518,
  kUnlockParseErrorEffect = 434,
  kUnlockParseErrorNoTarget = 435,
  kUnlockParseErrorBadTarget = 436,
  kExecErrorRectangle = 754,
  kExecErrorUnlockEffect = 613,
};

}  // namespace

// lock and unlock share the reading of the target and differ only in error codes until "screen",
// the one target that takes further clauses.
QdParseStatus QdLockStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  // The article is optional, so whether it was found does not matter.
  QdParseSkipWord(point, "the");
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal)
    return QdParseFail(point, lock_ ? kLockParseErrorNoTarget : kUnlockParseErrorNoTarget);
  const QdKeywordEntry *row;
  if (point.lookup(kQdKeywordTableLockTargets, row) != kQdParseStatusNormal)
    return QdParseFail(point, lock_ ? kLockParseErrorBadTarget : kUnlockParseErrorBadTarget);
  target_ = row->which;
  // "error dialogs": the second word is one more lock target.
  if (target_ == kTargetErrors)
    point.skipToken(kQdKeywordTableLockTargets, kQdSymbolTypeUndefined, 0);
  if (target_ != kTargetScreen) return kQdParseStatusNormal;
  if (!lock_) {
    // "unlock screen with visual effect dissolve": any repeat-form word may stand for "with".
    if (QdParseAtLineEnd(point)) return kQdParseStatusNormal;
    if (point.skipToken(kQdKeywordTableRepeatForms, kQdSymbolTypeUndefined, 0) !=
        kQdParseStatusNormal)
      return QdParseFail(point, kUnlockParseErrorEffect);
    // In "with visual effect dissolve", "with" and "visual" are skipped here and the visual
    // statement parses "effect dissolve" itself.
    QdParseSkipWord(point, "visual");
    effect_ = new QdVisualStatement;
    if (effect_->parse(point) != kQdParseStatusNormal)
      return QdParseFail(point, kUnlockParseErrorEffect);
    return kQdParseStatusNormal;
  }
  // Without "for" this is a plain screen lock. Once "for" is read, "visual" and "effect" are both
  // required, while the "in rect" clause stays optional.
  if (!QdParseSkipWord(point, "for")) return kQdParseStatusNormal;
  if (!QdParseSkipWord(point, "visual")) return QdParseFail(point, kLockParseErrorBadTarget);
  if (!QdParseSkipWord(point, "effect")) return QdParseFail(point, kLockParseErrorBadTarget);
  target_ = kTargetScreenForEffect;
  if (!QdParseSkipWord(point, "in")) return kQdParseStatusNormal;
  if (!QdParseSkipAnyWord(point, {"rect", "rectangle"}))
    return QdParseFail(point, kLockParseErrorRect);
  if (point.parseExpression(false, true, rectangle_) != kQdParseStatusNormal)
    return QdParseFail(point, kLockParseErrorRectangle);
  return kQdParseStatusNormal;
}

// lock_ gives the direction for each target. A target with neither a case nor an effect simply
// returns.
void QdLockStatement::exec(QdExecContext &ctx) {
  switch (target_) {
    case kTargetCursor:
      if (lock_)
        QdExecInterfaceLockCursor(ctx);
      else
        QdExecInterfaceUnlockCursor(ctx);
      return;
    case kTargetErrors:
      // The locking object hears the errors the dialog would have shown.
      if (lock_) gErrorDialogObject = ctx.getObject();
      // Unlocking clears the flag but leaves gErrorDialogObject as the last lock set it.
      gLockErrorDialogs = lock_;
      return;
    case kTargetMessages:
      if (lock_) {
        QdExecEngineLockMessages(ctx);
      } else {
        QdExecEngineUnlockMessages(ctx);
      }
      return;
    case kTargetMoves:
      // The lock on moves is kept by the screen object, so without a screen the statement does
      // nothing.
      if (gScreen != nullptr) gScreen->setLockMoves(lock_);
      return;
    case kTargetRecent:
      gLockRecent = lock_;
      return;
    case kTargetScreenForEffect: {
      // The rectangle is evaluated before anything is locked, so a failure here leaves the
      // screen's lock state unchanged.
      QdRectangle rectangle{0, 0, 0, 0};
      if (rectangle_ != nullptr &&
          !ctx.evalExprAsRectangle(rectangle_, kExecErrorRectangle, &rectangle))
        return;
      // Only the outermost lock takes the look the effects start from.
      QdObject *object = gDefaultStack.get();
      if (!QdRedrawIsScreenLocked() && object != nullptr &&
          object->getChunkType() == kQdChunkTypeStack) {
        QdStack *stack = static_cast<QdStack *>(object);
        // With no rectangle given, the effect covers the current card, or the stack's own rect
        // when it has no card.
        if (rectangle_ == nullptr)
          rectangle = stack->currentCard != nullptr ? stack->currentCard->rect : stack->rect;
        gVisualEffectRect = rectangle;
        stack->snapshotForEffect(rectangle);
      }
      // Must follow the snapshot: locking first would make the QdRedrawIsScreenLocked test above
      // skip it. The lock is taken even when no snapshot was made.
      QdRedrawLockScreen();
      return;
    }
    case kTargetScreen:
      if (lock_) {
        QdRedrawLockScreen();
        return;
      }
      // The effect is run before the unlock so that it is in place when the screen is released. If
      // it fails, the error is thrown and the unlock is not reached, so this statement leaves the
      // screen locked.
      if (effect_ != nullptr) {
        effect_->exec(ctx);
        if (ctx.getStatus() != kQdExecStatusNormal) {
          ctx.throwError(kExecErrorUnlockEffect);
          return;
        }
      }
      QdRedrawUnlockScreenWithEffects();
      return;
    case kTargetClipboard:
      if (lock_) {
        QdExecPasteboardExecLockClipboard(ctx);
      } else {
        QdExecPasteboardExecUnlockClipboard(ctx);
      }
      return;
    case kTargetColormap:
      if (lock_)
        QdExecInterfaceLockColormap(ctx);
      else
        QdExecInterfaceUnlockColormap(ctx);
      return;
    // Menus are accepted as a target, but locking or unlocking them has no effect.
    case kTargetMenus:
      return;
  }
}

// Both commands make the same statement class; the constructor's flag alone tells lock from
// unlock.
void QdSyntaxRegisterLockStatements() {
  QdSyntaxRegisterStatement(kQdCommandIdLock,
                            [](QdCommandId) -> QdStatement * { return new QdLockStatement(true); });
  QdSyntaxRegisterStatement(
      kQdCommandIdUnlock, [](QdCommandId) -> QdStatement * { return new QdLockStatement(false); });
}
