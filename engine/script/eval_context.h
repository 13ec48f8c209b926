// The state of one running script: the object it runs for, the running handler and its
// script, the text delimiters, number format and comparison options the script has set, the
// position of the statement being run and the execution status through which statements
// report failure and control flow.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "engine/script/eval_value.h"
#include "engine/script/script_point.h"
#include "foundation/foundation.h"

class QdCallArguments;
class QdContainer;
class QdExpression;
class QdStatement;
class QdObject;
class QdParameter;
class QdVarRef;
class QdHandlerList;
class QdHandler;
class QdParentScriptUse;

// Set by the "-ui" option: the engine runs without a user interface, so message box texts
// that no script takes are printed on the standard output.
extern bool gNoUserInterface;

class QdExecContext {
 public:
  // Any argument may be null; the options start at their defaults and the status is Normal.
  // Inline: every handler call makes one.
  QdExecContext(QdObject *object, QdHandlerList *handler_list, QdHandler *handler)
      : object_(object), handlerList_(handler_list), handler_(handler) {}
  // The context of a nested run in the same setting: every field and option, with new
  // references to the delimiters, so options the nested text changes last only for its run.
  QdExecContext(const QdExecContext &other);
  QdExecContext &operator=(const QdExecContext &) = delete;
  // Always inline, like the constructor: a context that kept its default delimiters has
  // nothing to release.
  [[gnu::always_inline]] ~QdExecContext() {}

  QdExecStatus getStatus() const { return status_; }
  void setStatus(QdExecStatus status) { status_ = status; }
  // Error, NotHandled and NotFound all mean the run failed.
  bool hasError() const {
    return status_ == kQdExecStatusError || status_ == kQdExecStatusNotHandled ||
           status_ == kQdExecStatusNotFound;
  }

  QdObject *getObject() const { return object_; }
  uint32_t getPartId() const { return partId_; }
  // Points a copy at another object, as evaluating text in that object needs.
  void setObject(QdObject *object, uint32_t part_id);
  QdParentScriptUse *getParentScript() const { return parentScript_; }
  void setParentScript(QdParentScriptUse *use) { parentScript_ = use; }
  QdHandlerList *getHandlerList() const { return handlerList_; }
  QdHandler *getHandler() const { return handler_; }

  uint16_t getLine() const { return line_; }
  uint16_t getColumn() const { return column_; }
  void setLineAndColumn(uint16_t line, uint16_t column) {
    line_ = line;
    column_ = column;
  }

  // Errors, at the statement's line and column. Each sets the status Error, even when the
  // execution error list ignores the entry.
  void throwError(uint16_t code, QdValueRef hint = nullptr);
  // The message box now holds `text`: "msgchanged" (handler name, line) goes to the context's
  // object, else the default stack; unless a handler takes it the text is printed.
  void sendMsgChanged(QdStringRef text);
  void throwErrorWithNumber(uint16_t code, uint32_t number);
  // The thrown value becomes the whole execution error list, locked while it travels up.
  void throwUserError(QdValueRef value);

  // Secure-mode refusals: the category's error at the statement's line and column and the
  // status Error.
  bool ensurePrintingAllowed();
  bool ensureDiskAllowed();
  bool ensureProcessAllowed();
  bool ensureNetworkAllowed();
  bool ensurePrivacyAllowed();

  // "It", the implicit local of the running handler; without a handler there is none and
  // the setters do nothing.
  QdVarRef *getItVarRef() const;
  void setItToEmpty();
  void setIt(QdValueRef value);
  // The value is taken over.
  void setItToExecValue(QdExecValue &value);

  // The options, read and written as the script's global properties see them.
  QdStringRef getItemDelimiter() const { return delimiters_.get(Delimiters::kItem); }
  QdStringRef getColumnDelimiter() const { return delimiters_.get(Delimiters::kColumn); }
  QdStringRef getLineDelimiter() const { return delimiters_.get(Delimiters::kLine); }
  QdStringRef getRowDelimiter() const { return delimiters_.get(Delimiters::kRow); }
  void setItemDelimiter(QdStringRef delimiter) { delimiters_.set(Delimiters::kItem, delimiter); }
  void setColumnDelimiter(QdStringRef delimiter) {
    delimiters_.set(Delimiters::kColumn, delimiter);
  }
  void setLineDelimiter(QdStringRef delimiter) { delimiters_.set(Delimiters::kLine, delimiter); }
  void setRowDelimiter(QdStringRef delimiter) { delimiters_.set(Delimiters::kRow, delimiter); }
  QdNumberFormat getNumberFormat() const { return numberFormat_; }
  void setNumberFormat(QdNumberFormat format) { numberFormat_ = format; }
  uint16_t getCenturyCutoff() const { return centuryCutoff_; }
  void setCenturyCutoff(uint16_t cutoff) { centuryCutoff_ = cutoff; }
  // The foundation's comparison options: bit 0 ignores the normalisation form, bit 1 case.
  QdStringOptions getStringOptions() const { return stringOptions_; }
  bool getCaseSensitive() const { return (stringOptions_ & kCaselessBit) == 0; }
  void setCaseSensitive(bool sensitive) { setOption(kCaselessBit, !sensitive); }
  bool getFormSensitive() const { return (stringOptions_ & kFormlessBit) == 0; }
  void setFormSensitive(bool sensitive) { setOption(kFormlessBit, !sensitive); }
  bool getConvertOctals() const { return (flags_ & kConvertOctals) != 0; }
  void setConvertOctals(bool on) { setFlag(kConvertOctals, on); }
  bool getWholeMatches() const { return (flags_ & kWholeMatches) != 0; }
  void setWholeMatches(bool on) { setFlag(kWholeMatches, on); }
  bool getUseSystemDate() const { return (flags_ & kUseSystemDate) != 0; }
  void setUseSystemDate(bool on) { setFlag(kUseSystemDate, on); }
  bool getUseUnicode() const { return (flags_ & kUseUnicode) != 0; }
  void setUseUnicode(bool on) { setFlag(kUseUnicode, on); }

  // The number written with the context's number format.
  bool formatNumber(double value, QdStringRef *r_string) const;

  // Conversions that turn failure into status Error (without an error line). The input
  // reference or payload is consumed.
  bool convertValueRefToType(QdValueRef value, QdExecValueType type, QdExecPayload &r_payload);
  bool convertToType(QdExecValueType from_type, QdExecPayload &payload, QdExecValueType to_type,
                     QdExecPayload &r_payload);
  bool convertStringToNumber(QdStringRef string, QdExecValueType type, QdExecPayload &r_payload);

  // The single converters under the context's options: the input is borrowed, the status is
  // left alone and false means the value has no such form.
  bool convertToString(QdValueRef value, QdStringRef *r_string);
  bool convertToName(QdValueRef value, QdNameRef *r_name);
  // Null is the integer 0, the empty string the real 0; text is read (in octal too when
  // convertOctals is set) and the value cached on the string unless octal reading is on.
  bool convertToNumber(QdValueRef value, QdNumberRef *r_number);
  // Empty values and arrays; without `strict` any other value with a text gives the empty
  // array.
  bool convertToArray(QdValueRef value, bool strict, QdArrayRef *r_array);
  // Reals are rounded half away from zero.
  bool convertToInt(QdValueRef value, int32_t *r_value);
  // Negative values give 0, reals are rounded half up.
  bool convertToUInt(QdValueRef value, uint32_t *r_value);
  bool convertToDouble(QdValueRef value, double *r_value);
  // A text of at most one character; the empty text gives 0.
  bool convertToChar(QdValueRef value, char *r_char);
  bool convertToPoint(QdValueRef value, QdPoint *r_point);
  // "left,top,right,bottom", width and height at least 1.
  bool convertToRectangle(QdValueRef value, QdRectangle *r_rectangle);
  bool convertToColor(QdValueRef value, QdColor *r_color);

  // The same, reporting through the flag.
  void tryConvertToUInt(QdValueRef value, uint32_t *r_value, bool &r_success);
  void tryConvertToDouble(QdValueRef value, double *r_value, bool &r_success);
  void tryConvertToPoint(QdValueRef value, QdPoint *r_point, bool &r_success);
  // Width and height are the plain differences, even when 0 or negative.
  void tryConvertToRectangle(QdValueRef value, QdRectangle *r_rectangle, bool &r_success);
  void tryConvertToColor(QdValueRef value, QdColor *r_color, bool &r_success);

  // An operand of arithmetic that accepts arrays becomes a Double or an ArrayRef, in place.
  bool convertToNumberOrArray(QdExecValue &value);

  // The first visible entry whose tag equals the text ignoring case and form; error 855 when
  // none does.
  bool parseEnum(const QdExecEnumTypeInfo &type, QdValueRef value, uint32_t *r_value);

  // Typed evaluation of operands: evaluate, convert, and on failure raise the caller's code
  // at the statement's position (after any entry the operand's own failure added). Optional
  // forms give the default for a missing expression; OrNull forms give null.
  // Defined inline in syntax_node.h.
  inline bool evalExprAsExecValue(QdExpression *expression, uint16_t code, QdExecValue &r_value);
  bool evalExprAsValue(QdExpression *expression, uint16_t code, QdValueRef *r_value);
  bool evalOptionalExprAsValue(QdExpression *expression, QdValueRef fallback, uint16_t code,
                               QdValueRef *r_value);
  bool evalExprAsBoolean(QdExpression *expression, uint16_t code, QdBooleanRef *r_value);
  bool evalExprAsString(QdExpression *expression, uint16_t code, QdStringRef *r_value);
  bool evalOptionalExprAsString(QdExpression *expression, QdStringRef fallback, uint16_t code,
                                QdStringRef *r_value);
  bool evalOptionalExprAsStringOrNull(QdExpression *expression, uint16_t code,
                                      QdStringRef *r_value);
  bool evalExprAsName(QdExpression *expression, uint16_t code, QdNameRef *r_value);
  bool evalOptionalExprAsName(QdExpression *expression, QdNameRef fallback, uint16_t code,
                              QdNameRef *r_value);
  bool evalOptionalExprAsNameOrNull(QdExpression *expression, uint16_t code, QdNameRef *r_value);
  bool evalExprAsData(QdExpression *expression, uint16_t code, QdDataRef *r_value);
  bool evalExprAsArray(QdExpression *expression, uint16_t code, QdArrayRef *r_value);
  bool evalOptionalExprAsArray(QdExpression *expression, QdArrayRef fallback, uint16_t code,
                               QdArrayRef *r_value);
  bool evalOptionalExprAsArrayOrNull(QdExpression *expression, uint16_t code, QdArrayRef *r_value);
  bool evalExprAsUInt(QdExpression *expression, uint16_t code, uint32_t *r_value);
  bool evalOptionalExprAsUInt(QdExpression *expression, uint32_t fallback, uint16_t code,
                              uint32_t *r_value);
  bool evalExprAsInt(QdExpression *expression, uint16_t code, int32_t *r_value);
  bool evalOptionalExprAsInt(QdExpression *expression, int32_t fallback, uint16_t code,
                             int32_t *r_value);
  bool evalExprAsDouble(QdExpression *expression, uint16_t code, double *r_value);
  bool evalOptionalExprAsDouble(QdExpression *expression, double fallback, uint16_t code,
                                double *r_value);
  bool evalExprAsBool(QdExpression *expression, uint16_t code, bool *r_value);
  bool evalExprAsPoint(QdExpression *expression, uint16_t code, QdPoint *r_value);
  bool evalOptionalExprAsPoint(QdExpression *expression, const QdPoint *fallback, uint16_t code,
                               QdPoint *r_value);
  bool evalExprAsRectangle(QdExpression *expression, uint16_t code, QdRectangle *r_value);
  bool evalOptionalExprAsRectangle(QdExpression *expression, const QdRectangle *fallback,
                                   uint16_t code, QdRectangle *r_value);
  // UInt, Int or Double.
  bool evalExprAsNumeric(QdExpression *expression, uint16_t code, QdExecValueType type,
                         QdExecPayload &r_value);
  // As above, but an empty result raises the code too.
  bool evalNonEmptyExprAsNumeric(QdExpression *expression, uint16_t code, QdExecValueType type,
                                 QdExecPayload &r_value);
  bool evalNonEmptyExprAsUInt(QdExpression *expression, uint16_t code, uint32_t *r_value);
  bool evalExprAsMutableString(QdExpression *expression, uint16_t code, QdStringRef *r_value);
  // True exactly for the text "true" in any case; other texts are false without an error.
  bool evalExprIsTrue(QdExpression *expression, uint16_t code, bool *r_value);
  // A failure gives the empty array and the status Normal; its entries stay in the list.
  void evalExprAsArrayOrEmpty(QdExpression *expression, QdArrayRef *r_value);
  // A failure gives null and the status Normal; the raised entry stays in the list.
  bool evalOptionalExprAsColorOrNull(QdExpression *expression, const QdColor *fallback,
                                     uint16_t code, QdColor *x_color, const QdColor **r_color);

  // The control statements' forms, which first offer a failure to the debugger.
  bool tryEvalExprAsValue(QdExpression *expression, uint16_t line, uint16_t column, uint16_t code,
                          QdValueRef *r_value);
  bool tryEvalParameter(QdParameter *parameter, uint16_t line, uint16_t column, uint16_t code,
                        QdExecValue &r_value);
  bool tryEvalExprAsBool(QdExpression *expression, uint16_t line, uint16_t column, uint16_t code,
                         bool *r_value);
  bool tryEvalVarRefAsNumber(QdExpression *expression, uint16_t line, uint16_t column,
                             uint16_t code, double *r_value);
  bool trySetVarRefExecValue(QdVarRef *reference, uint16_t line, uint16_t column, uint16_t code,
                             QdExecValue &value);

  // The name as a variable of the running handler; Error without a handler.
  QdParseStatus findVariable(QdNameRef name, QdVarRef *&r_reference);

  // Handler calls (the execution library's message routines): the private handler of the
  // running script with that name; the actual parameters evaluated, variables bound to the
  // given containers; the call itself, whose outcome becomes the status. `own` is the
  // running script's public handler of that name, when the caller knows it: a message whose
  // path starts at that script then runs it without looking it up.
  QdHandler *findPrivateHandler(QdNameRef name, bool is_function);
  bool evalParameterList(QdParameter *first, QdContainer *containers, uint16_t line,
                         uint16_t column, bool is_function);
  // `arguments`, when given, are those the call evaluated itself: a handler they can bind runs
  // from them, and the chain is filled from them wherever the message needs it.
  void callHandler(QdHandler *handler, QdParameter *parameters, QdNameRef name, uint16_t line,
                   uint16_t column, bool is_function, QdHandler *own = nullptr,
                   QdCallArguments *arguments = nullptr);

  // Control structures (the execution library's control routines). Each leaves its outcome
  // in the status; a failing statement of a chain raises the chain's code.
  QdExecStatus execStatementList(QdStatement *first, uint16_t code);
  void execIf(QdExpression *condition, QdStatement *then_statements, QdStatement *else_statements,
              uint16_t line, uint16_t column);
  void execSwitch(QdExpression *value, QdExpression *const *cases, const uint16_t *case_starts,
                  uint16_t case_count, int32_t default_start, QdStatement *statements,
                  uint16_t line, uint16_t column);
  void execRepeatTimes(QdStatement *body, QdExpression *count, uint16_t line, uint16_t column);
  void execRepeatForEach(QdStatement *body, QdExpression *container, QdVarRef *variable,
                         uint32_t unit, uint16_t line, uint16_t column);
  void execRepeatWithCounter(QdStatement *body, QdExpression *step, QdExpression *start,
                             QdExpression *end, QdVarRef *variable, double direction, uint16_t line,
                             uint16_t column);
  void execRepeatForever(QdStatement *body, uint16_t line, uint16_t column);
  void execRepeatUntil(QdStatement *body, QdExpression *condition, uint16_t line, uint16_t column);
  void execRepeatWhile(QdStatement *body, QdExpression *condition, uint16_t line, uint16_t column);
  void execTry(QdStatement *try_statements, QdStatement *catch_statements,
               QdStatement *finally_statements, QdVarRef *catch_variable, uint16_t line,
               uint16_t column);
  void execThrow(QdValueRef value) { throwUserError(value); }
  // ExitAll asks for an abort and leaves the status Normal; any other becomes the status.
  void execExit(QdExecStatus target);
  void execBreak() { status_ = kQdExecStatusExitSwitch; }

  // The debugger hooks (debugger.cpp). debugTrace runs before statements while tracing or
  // with breakpoints set; debugError offers a failure ("traceError"), false when one is
  // already being offered; runDebuggerMessage sends a debugger message to the context's
  // object and keeps the context suspended until the debugger lets it go on.
  void debugTrace(uint16_t line, uint16_t column);
  void debugBreak(uint16_t line, uint16_t column);
  bool debugError(uint16_t line, uint16_t column, uint16_t code);
  void runDebuggerMessage(QdNameRef message, QdParameter *parameters);
  void sendTraceDone();
  void sendUpdateVariableExecValue(QdValueRef value, QdNameRef name);

  // Elements of settings arrays: false when the key is absent (nothing raised).
  bool copyElementAsString(QdArrayRef array, QdNameRef key, bool case_sensitive,
                           QdStringRef *r_value);
  bool copyElementAsInt(QdArrayRef array, QdNameRef key, bool case_sensitive, int32_t *r_value);
  bool copyElementAsUInt(QdArrayRef array, QdNameRef key, bool case_sensitive, uint32_t *r_value);
  bool copyElementAsEnum(QdArrayRef array, QdNameRef key, bool case_sensitive,
                         const QdExecEnumTypeInfo &type, uint32_t *r_value);

 private:
  static constexpr QdStringOptions kFormlessBit = 1;
  static constexpr QdStringOptions kCaselessBit = 2;
  static constexpr uint8_t kConvertOctals = 1;
  static constexpr uint8_t kWholeMatches = 2;
  static constexpr uint8_t kUseSystemDate = 4;
  static constexpr uint8_t kUseUnicode = 8;

  // The item, column, line and row delimiters. The defaults are the foundation's constant
  // strings, borrowed; a text a script sets is held with a reference, its slot's bit set in
  // owned_. A context made for every handler call thus costs no reference counting for its
  // delimiters, and one test when it ends.
  class Delimiters {
   public:
    enum Slot : uint8_t { kItem, kColumn, kLine, kRow, kSlotCount };
    Delimiters() : values_{kQdCommaString, kQdTabString, kQdLineEndString, kQdLineEndString} {}
    Delimiters(const Delimiters &other) : owned_(other.owned_) {
      for (uint8_t slot = 0; slot < kSlotCount; ++slot) {
        values_[slot] = other.values_[slot];
        if (owns(slot)) QdValueRetain(values_[slot]);
      }
    }
    Delimiters &operator=(const Delimiters &) = delete;
    [[gnu::always_inline]] ~Delimiters() {
      if (owned_ != 0) [[unlikely]]
        for (uint8_t slot = 0; slot < kSlotCount; ++slot)
          if (owns(slot)) QdValueRelease(values_[slot]);
    }
    QdStringRef get(Slot slot) const { return values_[slot]; }
    void set(Slot slot, QdStringRef delimiter) {
      if (delimiter == values_[slot]) return;
      QdValueRetain(delimiter);
      if (owns(slot)) QdValueRelease(values_[slot]);
      values_[slot] = delimiter;
      owned_ = static_cast<uint8_t>(owned_ | (1u << slot));
    }

   private:
    bool owns(uint8_t slot) const { return (owned_ & (1u << slot)) != 0; }

    QdStringRef values_[kSlotCount];
    uint8_t owned_ = 0;
  };
  void setOption(QdStringOptions bit, bool on) {
    stringOptions_ = on ? (stringOptions_ | bit) : (stringOptions_ & ~bit);
  }
  void setFlag(uint8_t bit, bool on) {
    flags_ = static_cast<uint8_t>(on ? (flags_ | bit) : (flags_ & ~bit));
  }

  QdExecStatus status_ = kQdExecStatusNormal;
  QdObject *object_;
  uint32_t partId_ = 0;
  QdParentScriptUse *parentScript_ = nullptr;
  QdHandlerList *handlerList_;
  QdHandler *handler_;
  Delimiters delimiters_;
  QdNumberFormat numberFormat_ = kQdDefaultNumberFormat;
  uint16_t centuryCutoff_ = 35;
  uint16_t line_ = 0;
  uint16_t column_ = 0;
  QdStringOptions stringOptions_ = kQdStringOptionCompareCaselessNormalized;
  uint8_t flags_ = 0;
};

// Run-time state every handler reads: the depth of running try statements (failures inside
// are caught, not reported) and the lockErrorDialogs setting. An "exit to top" or interrupt
// that unwinds the running handlers is the engine's abort flag, read through the message
// settings.
extern int32_t gTryDepth;
extern bool gLockErrorDialogs;

// Empties every parameter of the chain after a call.
void QdParameterListClear(QdParameter *first);

// The chain one call from a call site evaluates its arguments into. The site's own chain holds
// the arguments of its running call, which a pass in the called handler hands on; a call made
// from the site again before that one ends (a recursion) takes a copy of its own, so the
// earlier call's arguments stay its own. Null (error 1 thrown) when the copy cannot be had.
class QdCallChain {
 public:
  // Inline: every call from a site makes one, and most take the site's chain.
  QdCallChain(QdExecContext &ctx, QdParameter *site, uint32_t &depth)
      : depth_(depth), chain_(site) {
    if (++depth_ != 1 && site != nullptr) copySite(ctx, site);
  }
  QdCallChain(const QdCallChain &) = delete;
  QdCallChain &operator=(const QdCallChain &) = delete;
  ~QdCallChain() {
    --depth_;
    if (copies_ != nullptr) dropCopies();
  }
  QdParameter *get() const { return chain_; }
  bool failed() const { return count_ > 0 && copies_ == nullptr; }

 private:
  void copySite(QdExecContext &ctx, QdParameter *site);
  void dropCopies();

  uint32_t &depth_;
  QdParameter *chain_;
  QdParameter *copies_ = nullptr;
  uint32_t count_ = 0;
};
// Inline: every statement asks.
inline bool QdExecAbortPending() {
  return gEngineSettings.abortPending;
}
inline void QdExecSetAbortPending(bool pending) {
  gEngineSettings.abortPending = pending;
}
