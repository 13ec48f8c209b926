// Reading and writing script-only stack files: the header line, the script after it, the
// byte-order mark and the line-ending style.
#include <utility>

#include "engine/stack/script_only_stack.h"

#include "engine/stack/parent_script.h"
#include "engine/stack/stack_file_header.h"
#include "engine/stack/stack_mode.h"

namespace {

// Reads the first line's tokens: spaces and tabs separate them, a quoted string runs to the
// next double quote on the same line.
class HeaderReader {
 public:
  HeaderReader(QdStringRef text) : text_(text), length_(QdStringGetLength(text)) {}

  // Accepts the next run of letters, digits and underscores only if the whole run equals the
  // expected lower-case word, ignoring ASCII case. On a mismatch the position returns to the start
  // of the run, so a caller can try an optional word and carry on.
  bool word(const char *expected) {
    skipBlanks();
    uint32_t start = position_;
    while (position_ < length_ && isWordChar(at(position_))) ++position_;
    uint32_t n = position_ - start;
    for (uint32_t i = 0; i < n; ++i) {
      // Setting bit 0x20 turns A to Z into a to z and leaves digits as they are. Against "script",
      // the run "scripts" fails here at index 6, where the expected word has ended, and "scr"
      // fails after the loop, where expected[3] is still 'i'.
      char16_t c = at(start + i);
      if (expected[i] == '\0' || (c | 0x20) != expected[i]) return reset(start);
    }
    return expected[n] == '\0' || reset(start);
  }
  // An empty string between the quotes is accepted. A failure does not put the position back, so
  // the caller has to give up the parse.
  bool quoted(QdStringRef *r_string) {
    skipBlanks();
    if (position_ >= length_ || at(position_) != '"') return false;
    uint32_t start = ++position_;
    while (position_ < length_ && at(position_) != '"' && at(position_) != '\n') ++position_;
    if (position_ >= length_ || at(position_) != '"') return false;
    bool ok = QdStringCopySubstring(text_, QdRange{start, position_ - start}, r_string);
    ++position_;
    return ok;
  }
  // The line ends here: the offset just past its line feed, or the text's length.
  bool lineEnd(uint32_t *r_script_start) {
    // Blanks may trail the header, but anything else before the line feed makes it invalid. A
    // header with no line feed after it gives the text's length, and so an empty script.
    skipBlanks();
    if (position_ < length_ && at(position_) != '\n') return false;
    *r_script_start = position_ < length_ ? position_ + 1 : length_;
    return true;
  }

 private:
  char16_t at(uint32_t i) const { return QdStringGetCharAtIndex(text_, i); }
  static bool isWordChar(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  void skipBlanks() {
    while (position_ < length_ && (at(position_) == ' ' || at(position_) == '\t')) ++position_;
  }
  bool reset(uint32_t start) {
    position_ = start;
    return false;
  }

  QdStringRef text_;
  uint32_t length_;
  uint32_t position_ = 0;
};

// Puts the message in place of the caller's old one, which is released, and returns the error
// status so that callers can return the call itself. The caller may pass null to get no message.
QdIoStatus Fail(const char *text, QdStringRef *r_message) {
  QdStringRef message = nullptr;
  if (r_message != nullptr && QdStringCreateWithCString(text, &message))
    QdValueRelease(std::exchange(*r_message, message));
  return kQdIoStatusError;
}

// Whether the folder that would hold the file at the path does not exist. A bare file name
// lives in the current folder, which does.
bool FolderIsMissing(QdStringRef path) {
  uint32_t slash = 0;
  if (!QdStringLastIndexOfChar(path, '/', UINT32_MAX, kQdStringOptionCompareExact, &slash))
    return false;
  // A slash at index 0 means the file lies in the root folder. For "/a/b" the last slash is at 2
  // and the folder tested is "/a".
  if (slash == 0) return false;
  QdAutoRef<QdStringRef> folder;
  if (!QdStringCopySubstring(path, QdRangeMake(0, slash), &folder)) {
    // If the folder's name cannot be made, the error is dropped and the folder counts as present,
    // which leaves it to the later opening of the file to fail.
    QdErrorReset();
    return false;
  }
  return !QdOsFileExists(folder, 0);
}

}  // namespace

// Everything that comes from the text alone is parsed and created before the stack exists, so
// those failures return null with nothing to destroy. The caller owns the stack it gets.
QdStack *QdParseScriptOnlyStack(const uint8_t *bytes, uint64_t length) {
  QdAutoRef<QdStringRef> text;
  uint32_t line_ending = 0;
  if (!QdScriptOnlyDecodeText(bytes, length, &text, &line_ending)) return nullptr;
  HeaderReader reader(text);
  QdAutoRef<QdStringRef> name, behavior;
  if (!reader.word("script") || !reader.quoted(&name)) return nullptr;
  // The behaviour clause is optional, but once the word "with" is there the rest of it must
  // follow.
  if (reader.word("with") && (!reader.word("behavior") || !reader.quoted(&behavior)))
    return nullptr;
  uint32_t script_start;
  if (!reader.lineEnd(&script_start)) return nullptr;
  QdAutoRef<QdStringRef> script;
  QdAutoRef<QdNameRef> stack_name;
  // For the header script "A" followed by the line put 1, the line feed is at index 10, so the
  // script starts at 11 and the range takes the remaining 5 of 16 characters.
  if (!QdStringCopySubstring(text, QdRange{script_start, QdStringGetLength(text) - script_start},
                             &script) ||
      !QdNameCreate(name, &stack_name))
    return nullptr;
  QdStack *stack = QdModeCreateStack();
  if (stack == nullptr) return nullptr;
  stack->setNameRef(stack_name);
  // The behaviour is a stack named by the header; it is resolved when the stack is registered.
  QdAutoRef<QdNameRef> behavior_name;
  if (behavior &&
      (!QdNameCreate(behavior, &behavior_name) || !stack->setParentScriptRef(0, behavior_name))) {
    // The stack has no other owner yet, so a failure from here on must delete it.
    delete stack;
    return nullptr;
  }
  if (behavior) stack->stackFlags |= kQdStackStateBehaviorsPending;
  // An empty script is stored as null and the flag is cleared with it, so the two agree. Saving
  // turns the null back into an empty string.
  stack->setScriptRef(QdStringIsEmpty(script) ? nullptr : script.get());
  stack->setFlag(!QdStringIsEmpty(script), kQdObjectFlagHasScript);
  stack->menuFlags |= kQdStackMenuFlagScriptOnly;
  // Kept for the save, which converts the whole text, header included, back to this style.
  stack->scriptLineEnding = line_ending;
  // A script-only stack still shows one card.
  QdCard *card = new QdCard;
  card->id = stack->allocateObjectId();
  stack->appendCard(card);
  return stack;
}

QdIoStatus QdStackFileReadScriptOnlyStack(QdStringRef file_name, QdFileHandle *stream,
                                          QdObject *parent, QdStack **r_stack) {
  *r_stack = nullptr;
  QdAutoRef<QdDataRef> data;
  // Parsing needs the file from its first byte, wherever earlier reads left the stream.
  if (!QdOsSeekSet(stream, 0) || QdIoReadRemainingData(&data, stream) != kQdIoStatusNormal)
    return kQdIoStatusError;
  QdStack *stack = QdParseScriptOnlyStack(QdDataGetBytePtr(data), QdDataGetLength(data));
  if (stack == nullptr) return kQdIoStatusNormal;
  if (parent != nullptr) stack->parent = parent;
  if (file_name != nullptr) stack->setFileName(file_name);
  stack->flags &= ~kQdObjectFlagVisible;
  *r_stack = stack;
  return kQdIoStatusNormal;
}

QdIoStatus QdStackFileSaveScriptOnlyStack(QdStack *stack, QdStringRef path,
                                          QdStringRef *r_message) {
  if (!QdModeCanSaveStack(stack, r_message)) return kQdIoStatusError;
  // The target holds its own reference because it may be the stack's own file name, which
  // setFileName replaces at the end.
  QdAutoRef<QdStringRef> target = QdAutoRef<QdStringRef>::Retained(
      path != nullptr && !QdStringIsEmpty(path) ? path : stack->fileName.get());
  if (!target || QdStringIsEmpty(target)) return Fail("stack does not have a filename", r_message);
  if (FolderIsMissing(target)) return Fail("can't open stack script file, bad path", r_message);
  if (QdOsIsHidden(target)) return Fail("can't open stack script file, no permission", r_message);

  QdAutoRef<QdStringRef> text, converted;
  QdStringRef script = stack->script ? stack->script.get() : kQdEmptyString;
  QdStringRef stack_name = stack->name ? QdNameGetString(stack->name) : kQdEmptyString;
  QdParentScript *behavior = stack->getParentScript();
  // Only a behaviour with id 0, the form the parser stores, is named in the header.
  bool formatted = behavior != nullptr && behavior->getId() == 0
                       ? QdStringFormat(&text, "script \"%@\" with behavior \"%@\"\n%@", stack_name,
                                        QdNameGetString(behavior->getStackName()), script)
                       : QdStringFormat(&text, "script \"%@\"\n%@", stack_name, script);
  if (!formatted ||
      !QdStringNormalizeLineEndings(text, stack->scriptLineEnding, 0, &converted, nullptr))
    return Fail("error writing stack script file", r_message);
  char *bytes = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToUTF8(converted, &bytes, &count))
    return Fail("error writing stack script file", r_message);

  // As with binary stacks, the old file is replaced only by a complete new one.
  QdFileHandle *stream = QdOsOpenReplacement(target);
  if (stream == nullptr) {
    QdMemoryDeallocate(bytes);
    return Fail("can't open stack script file", r_message);
  }
  bool ok = QdIoWriteBytes("\xEF\xBB\xBF", 1, 3, stream) == kQdIoStatusNormal &&
            QdIoWriteBytes(bytes, 1, count, stream) == kQdIoStatusNormal;
  QdMemoryDeallocate(bytes);
  // A failed write closes the stream without committing it, and the test below then skips the
  // commit, so a closed stream is not used again.
  if (!ok) QdOsCloseFile(stream);
  if (!ok || QdOsCommitReplacement(stream) != kQdOsReplaced)
    return Fail("error writing stack script file", r_message);
  // The stack takes the new file name only once the file is in place, so a failed save leaves it
  // with the old one.
  stack->setFileName(target);
  return kQdIoStatusNormal;
}
