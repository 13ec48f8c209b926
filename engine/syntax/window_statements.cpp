// Parse and execution of the window-mode commands: toplevel, modeless, palette, modal, sheet,
// drawer, pulldown, popup and option, with a stack (or its name), a button or a widget kind.
#include "engine/syntax/window_statements.h"

#include <stdio.h>

#include "engine/app/app.h"
#include "engine/commands/commands.h"
#include "engine/script/script.h"

namespace {

// Runs the commands that open a stack in a window mode or pop up a button's menu. The constructor
// turns the command word into a mode number, parse() fills the owned expression nodes, and exec()
// first tries the target as an object and otherwise evaluates it to a name. The mode then picks a
// QdExecInterface call, with one form for a found stack and another for a name. Clauses that were
// not written stay null nodes, and exec() tests for that.
constexpr uint16_t kParseError = 407;
constexpr uint16_t kExecError = 582;

struct ModeRow {
  QdCommandId command;
  uint32_t mode;
};
// The numbers are repeated as literals in exec()'s switch and in its popup test (8), so a changed
// or added row needs a matching case there.
const ModeRow kModes[] = {
    {kQdCommandIdToplevel, 1}, {kQdCommandIdModeless, 3}, {kQdCommandIdPalette, 4},
    {kQdCommandIdModal, 5},    {kQdCommandIdSheet, 6},    {kQdCommandIdPulldown, 7},
    {kQdCommandIdPopup, 8},    {kQdCommandIdOption, 9},   {kQdCommandIdDrawer, 13},
};

// The comparison ignores case and the first matching row wins, so "LEFT" and "left" give the same
// code; text that matches no row gives the fallback.
uint32_t WordCode(QdStringRef text, std::initializer_list<std::pair<const char *, uint32_t>> rows,
                  uint32_t fallback) {
  for (const auto &row : rows) {
    QdAutoRef<QdStringRef> word;
    if (QdStringCreateWithCString(row.first, &word) &&
        QdStringIsEqualTo(text, word, kQdStringOptionCompareCaseless))
      return row.second;
  }
  return fallback;
}

// The edge and alignment of a drawer from "edge[,alignment]" or the aligned text.
void DrawerPlacement(QdStringRef at, QdStringRef aligned, uint32_t &r_edge, uint32_t &r_align) {
  QdAutoRef<QdStringRef> edge, align;
  if (at != nullptr) {
    uint32_t comma = 0;
    if (aligned == nullptr &&
        QdStringFirstIndexOfChar(at, ',', 0, kQdStringOptionCompareExact, &comma)) {
      // For "left,top" the comma is at 4: the edge is the 4 characters from 0 and the alignment
      // the 8 - 4 - 1 = 3 characters from 5.
      QdStringCopySubstring(at, QdRange{0, comma}, &edge);
      QdStringCopySubstring(at, QdRange{comma + 1, QdStringGetLength(at) - comma - 1}, &align);
    } else {
      // A separate aligned text takes precedence, so the text is then the edge as a whole and is
      // not split at a comma.
      edge = QdAutoRef<QdStringRef>(static_cast<QdStringRef>(QdValueRetain(at)));
      if (aligned != nullptr)
        align = QdAutoRef<QdStringRef>(static_cast<QdStringRef>(QdValueRetain(aligned)));
    }
  }
  // The two lists number the same words differently: "top" is 7 as an edge but 6 as an alignment.
  // A missing or unknown edge gives 0, a missing or unknown alignment 3, the code of "center".
  r_edge = edge ? WordCode(edge, {{"right", 5}, {"left", 6}, {"top", 7}, {"bottom", 8}}, 0) : 0;
  r_align =
      align ? WordCode(align,
                       {{"right", 5}, {"bottom", 10}, {"top", 6}, {"left", 1}, {"center", 3}}, 3)
            : 3;
}

// What names the stack when no stack resolves: the name of a lone stack part ("stack x"),
// else the whole chunk's value.
QdExpression *NameOf(QdChunk *chunk) {
  const QdChunkPart *stack = chunk->stacks;
  // Any further part, such as a card or a second stack level, means the chunk must be evaluated as
  // a whole. The returned node still belongs to the chunk.
  if (stack != nullptr && stack->next == nullptr && stack->start != nullptr &&
      chunk->background == nullptr && chunk->card == nullptr && chunk->groups == nullptr &&
      chunk->objects == nullptr)
    return stack->start;
  return chunk;
}

}  // namespace

// A command that is not in the table leaves the mode at 0, which exec() reports on stderr without
// opening anything.
QdSubwindowStatement::QdSubwindowStatement(QdCommandId command) {
  for (const ModeRow &row : kModes)
    if (row.command == command) mode_ = row.mode;
}

// The optional clauses are read in a fixed order: at, in, aligned, with. Either widget_ or target_
// is set, never both, and exec() relies on that to choose its branch.
QdParseStatus QdSubwindowStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (QdParseSkipWord(point, "widget")) {
    if (point.parseExpression(false, true, widget_) != kQdParseStatusNormal)
      return QdParseFail(point, kParseError);
  } else {
    target_ = new QdChunk(false);
    if (target_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kParseError);
  }
  if (QdParseSkipWord(point, "at") &&
      point.parseExpression(false, true, at_) != kQdParseStatusNormal)
    return QdParseFail(point, kParseError);
  if (QdParseSkipWord(point, "in")) {
    if (QdParseSkipWord(point, "this")) {
      QdParseSkipWord(point, "stack");
      thisStack_ = true;
      return kQdParseStatusNormal;
    }
    if (QdParseSkipWord(point, "stack")) {
      QdParseSkipAnyWord(point, {"of", "on"});
      QdParseSkipWord(point, "stack");
      if (point.parseExpression(false, true, parent_) != kQdParseStatusNormal)
        return QdParseFail(point, kParseError);
    }
  }
  if (QdParseSkipWord(point, "aligned")) {
    QdParseSkipWord(point, "to");
    if (point.parseExpression(false, true, aligned_) != kQdParseStatusNormal)
      return QdParseFail(point, kParseError);
  }
  if (QdParseSkipWord(point, "with")) {
    QdParseSkipWord(point, "properties");
    if (point.parseExpression(false, true, properties_) != kQdParseStatusNormal)
      return QdParseFail(point, kParseError);
  }
  return kQdParseStatusNormal;
}

void QdSubwindowStatement::exec(QdExecContext &ctx) {
  if (widget_ != nullptr) {
    // A widget pops up over the stack under the mouse; headless there is none.
    QdAutoRef<QdNameRef> kind;
    // The kind is evaluated first, so an error in that expression is reported instead of the
    // missing mouse stack.
    if (!ctx.evalExprAsName(widget_, kExecError, &kind)) return;
    ctx.throwError(kQdExecErrorNoMouseStack);
    return;
  }
  QdResultClear();
  QdObjectPtr found;
  // A target that does not resolve is no error yet, since it may be the name of a stack; the lock
  // covers only this attempt and must be released on every path.
  ++gErrorLock;
  const bool resolved =
      target_->namesObject() && target_->getObject(ctx, found) && found.object != nullptr;
  --gErrorLock;
  // Clears the status a failed lookup may have left, so that evaluating the name below starts from
  // normal.
  ctx.setStatus(kQdExecStatusNormal);
  QdStack *stack = nullptr;
  QdAutoRef<QdStringRef> name;
  if (resolved && found.object->getChunkType() == kQdChunkTypeButton) {
    // Only popup shows a button's menu.
    if (mode_ != 8) {
      ctx.throwError(kQdExecErrorNoMouseStack);
      return;
    }
    QdPoint at;
    if (at_ != nullptr && !ctx.evalExprAsPoint(at_, kExecError, &at)) return;
    QdExecInterfacePopupButton(ctx, found.object, at_ != nullptr ? &at : nullptr);
    return;
  }
  // An object that is neither a button nor a stack also falls through to the name, just like a
  // target that did not resolve.
  if (resolved && found.object->getChunkType() == kQdChunkTypeStack) {
    stack = static_cast<QdStack *>(found.object);
  } else if (!ctx.evalExprAsString(NameOf(target_), kExecError, &name)) {
    return;
  }
  switch (mode_) {
    case 1:
    case 3:
    case 4:
    case 5:
      if (stack != nullptr) {
        QdExecInterfaceOpenStackInMode(ctx, stack, mode_);
      } else {
        QdExecInterfaceOpenStackByNameInMode(ctx, name, mode_);
      }
      return;
    case 6:
    case 13: {
      QdAutoRef<QdStringRef> parent, at, aligned;
      if (!ctx.evalOptionalExprAsStringOrNull(parent_, kExecError, &parent)) return;
      // A sheet takes only its parent, so the at and aligned expressions are not evaluated for it.
      if (mode_ == 6) {
        if (stack != nullptr) {
          QdExecInterfaceOpenStackAsSheet(ctx, stack, parent, thisStack_);
        } else {
          QdExecInterfaceOpenStackByNameAsSheet(ctx, name, parent, thisStack_);
        }
        return;
      }
      if (!ctx.evalOptionalExprAsStringOrNull(at_, kExecError, &at) ||
          !ctx.evalOptionalExprAsStringOrNull(aligned_, kExecError, &aligned))
        return;
      uint32_t edge = 0, alignment = 3;
      DrawerPlacement(at, aligned, edge, alignment);
      if (stack != nullptr) {
        QdExecInterfaceOpenStackAsDrawer(ctx, stack, parent, thisStack_, edge, alignment);
      } else {
        QdExecInterfaceOpenStackByNameAsDrawer(ctx, name, parent, thisStack_, edge, alignment);
      }
      return;
    }
    case 7:
    case 8:
    case 9: {
      QdPoint at;
      if (at_ != nullptr && !ctx.evalExprAsPoint(at_, kExecError, &at)) return;
      // Null tells the call that no position was given, as opposed to a point at 0,0.
      const QdPoint *point = at_ != nullptr ? &at : nullptr;
      if (stack != nullptr) {
        QdExecInterfaceOpenStackAsMenu(ctx, stack, point, mode_);
      } else {
        QdExecInterfaceOpenStackByNameAsMenu(ctx, name, point, mode_);
      }
      return;
    }
    default:
      fputs("Subwindow: ERROR bad mode\n", stderr);
      return;
  }
}

void QdSyntaxRegisterWindowStatements() {
  for (const ModeRow &row : kModes)
    QdSyntaxRegisterStatement(row.command, [](QdCommandId command) -> QdStatement * {
      // The factory passes the command back in, so the lambda needs no capture and one class
      // serves every row.
      return new QdSubwindowStatement(command);
    });
}
