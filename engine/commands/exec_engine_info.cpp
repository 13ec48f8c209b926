// The engine's description functions (see exec_engine_info.h). The machine's names come from
// uname; the words of the language from the keyword tables.
#include "engine/commands/exec_engine_info.h"

#include <errno.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "engine/app/app.h"
#include "engine/stack/stack.h"

namespace {

constexpr int32_t kBuildNumber = 15505;

// A text made of lines, grown one line at a time.
class Lines {
 public:
  Lines() { QdStringCreateMutable(0, &text_); }
  bool add(QdStringRef line) {
    return text_ && (QdStringIsEmpty(text_) || QdStringAppendChar(text_, '\n')) &&
           QdStringAppend(text_, line);
  }
  bool addCString(const char *line) {
    QdAutoRef<QdStringRef> string;
    return QdStringCreateWithCString(line, &string) && add(string);
  }
  bool finish(QdExecContext &ctx, QdStringRef *r_string) {
    if (!text_) {
      ctx.setStatus(kQdExecStatusError);
      return false;
    }
    *r_string = text_.take();
    return true;
  }

 private:
  QdAutoRef<QdStringRef> text_;
};

// The words of a keyword table of one symbol type, in table order.
void ListWords(QdExecContext &ctx, QdKeywordTableId table, QdSymbolType type,
               QdStringRef *r_string) {
  Lines lines;
  const QdKeywordEntry *rows = kQdKeywordTables[table];
  for (uint16_t i = 0; i < kQdKeywordTableSizes[table]; ++i) {
    if (rows[i].type == type && !lines.addCString(rows[i].token)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
  }
  lines.finish(ctx, r_string);
}

// One field of uname; failure leaves the status Error.
template <size_t N>
void UnameField(QdExecContext &ctx, char (utsname::*field)[N], QdStringRef *r_string) {
  struct utsname names;
  if (uname(&names) != 0 || !QdStringCreateWithCString(names.*field, r_string))
    ctx.setStatus(kQdExecStatusError);
}

// An object's name, or its text when it is a field or button and `text` is asked for; a class
// of this build without a text property gives its name.
void NameOrText(QdExecContext &ctx, QdObject *object, uint32_t part, bool text,
                QdStringRef *r_string) {
  uint32_t type = object->getChunkType();
  if (text && (type == kQdChunkTypeField || type == kQdChunkTypeButton)) {
    ++gErrorLock;
    bool read = object->getPropertyAsString(&ctx, part, kQdPropertyIdText, false, r_string);
    --gErrorLock;
    if (read) return;
    ctx.setStatus(kQdExecStatusNormal);
  }
  if (!object->formatNameProperty(kQdPropertyName, part, r_string))
    ctx.setStatus(kQdExecStatusError);
}

void SetEmpty(QdStringRef *r_string) {
  *r_string = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
}

}  // namespace

void QdExecEngineEvalVersion(QdExecContext &ctx, QdNameRef *r_name) {
  *r_name = static_cast<QdNameRef>(QdValueRetain(QdNAME("9.5.1")));
}

// This engine runs on Linux, and scripts that choose paths and commands by platform must
// see that.
void QdExecEngineEvalPlatform(QdExecContext &ctx, QdNameRef *r_name) {
  *r_name = static_cast<QdNameRef>(QdValueRetain(QdNAME("Linux")));
}

void QdExecEngineEvalBuildnumber(QdExecContext &ctx, int32_t *r_number) {
  *r_number = kBuildNumber;
}

void QdExecEngineEvalMachine(QdExecContext &ctx, QdStringRef *r_string) {
  UnameField(ctx, &utsname::machine, r_string);
}

void QdExecEngineEvalProcessor(QdExecContext &ctx, QdStringRef *r_string) {
  UnameField(ctx, &utsname::machine, r_string);
}

void QdExecEngineEvalSystemversion(QdExecContext &ctx, QdStringRef *r_string) {
  UnameField(ctx, &utsname::release, r_string);
}

void QdExecEngineEvalSyserror(QdExecContext &ctx, int32_t *r_number) {
  *r_number = errno;
}

// No interrupt key reaches a run without a display.
void QdExecEngineEvalInterrupt(QdExecContext &ctx, bool *r_interrupted) {
  *r_interrupted = false;
}

// A fixed answer: scripts test it against a threshold, and the process's free memory on a
// machine with virtual memory tells them nothing they could act on.
void QdExecEngineEvalHeapspace(QdExecContext &ctx, int32_t *r_bytes) {
  *r_bytes = 1000000;
}

void QdExecEngineEvalCommandname(QdExecContext &ctx, QdStringRef *r_string) {
  if (gCommandName == nullptr) {
    SetEmpty(r_string);
    return;
  }
  *r_string = static_cast<QdStringRef>(QdValueRetain(gCommandName));
}

void QdExecEngineEvalCommandnames(QdExecContext &ctx, QdStringRef *r_string) {
  ListWords(ctx, kQdKeywordTableCommands, kQdSymbolTypeCommand, r_string);
}

void QdExecEngineEvalFunctionnames(QdExecContext &ctx, QdStringRef *r_string) {
  ListWords(ctx, kQdKeywordTableFactors, kQdSymbolTypeFunction, r_string);
}

void QdExecEngineEvalPropertynames(QdExecContext &ctx, QdStringRef *r_string) {
  ListWords(ctx, kQdKeywordTableFactors, kQdSymbolTypeProperty, r_string);
}

void QdExecEngineEvalConstantnames(QdExecContext &ctx, QdStringRef *r_string) {
  Lines lines;
  for (const QdScriptConstant &constant : kQdScriptConstants) {
    if (!lines.addCString(constant.name)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
  }
  lines.finish(ctx, r_string);
}

void QdExecEngineEvalPendingmessages(QdExecContext &ctx, QdStringRef *r_string) {
  if (gScreen == nullptr) {
    SetEmpty(r_string);
    return;
  }
  if (!gScreen->listPendingMessages(ctx, r_string)) ctx.setStatus(kQdExecStatusError);
}

void QdExecEngineEvalMe(QdExecContext &ctx, QdStringRef *r_string) {
  QdObject *object = ctx.getObject();
  if (object == nullptr) {
    SetEmpty(r_string);
    return;
  }
  NameOrText(ctx, object, 0, true, r_string);
}

void QdExecEngineEvalTarget(QdExecContext &ctx, bool contents, QdStringRef *r_string) {
  QdObjectPart target = gTarget.read();
  if (target.object == nullptr) {
    SetEmpty(r_string);
    return;
  }
  NameOrText(ctx, target.object, target.part, contents, r_string);
}

void QdExecInterfaceEvalWaitdepth(QdExecContext &ctx, int32_t *r_depth) {
  *r_depth = gWaitDepth;
}

void QdExecInterfaceEvalMainstacks(QdExecContext &ctx, QdStringRef *r_string) {
  Lines lines;
  QdStack *first = gDispatch != nullptr ? gDispatch->getStacks() : nullptr;
  QdStack *stack = first;
  while (stack != nullptr) {
    QdAutoRef<QdStringRef> name;
    if (!stack->getShortName(&name) || !lines.add(name)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    stack = static_cast<QdStack *>(stack->getNext());
    if (stack == first) break;
  }
  lines.finish(ctx, r_string);
}

void QdExecInterfaceEvalOpenstacks(QdExecContext &ctx, QdStringRef *r_string) {
  if (!gOpenStacks.listStacks(&ctx, kQdPropertyShortName, r_string))
    ctx.setStatus(kQdExecStatusError);
}

void QdExecInterfaceEvalStacks(QdExecContext &ctx, QdStringRef *r_string) {
  if (!gOpenStacks.listStacks(&ctx, kQdPropertyIdFilename, r_string))
    ctx.setStatus(kQdExecStatusError);
}
