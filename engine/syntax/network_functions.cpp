// Each network function evaluates its parameters as text and answers the routine's string.
#include "engine/syntax/network_functions.h"

#include "engine/commands/commands.h"
#include "engine/script/script.h"
#include "engine/syntax/clock_functions.h"

namespace {

void StoreString(QdStringRef value, QdExecValue &r_value) {
  r_value.payload.valueRef = value;
  r_value.type = kQdExecValueTypeStringRef;
}

// hostAddress and peerAddress of a socket name, hostAddressToName of an address.
template <typename Argument, void (*kRoutine)(QdExecContext &, Argument, QdStringRef &)>
class QdNetworkOneFunction : public QdExpression {
 public:
  ~QdNetworkOneFunction() override { delete parameter_; }
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    return parseOneParameter(point, the_form, parameter_);
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    constexpr uint16_t kErrorParameter = 250;
    QdAutoRef<Argument> argument;
    bool ok;
    if constexpr (std::is_same_v<Argument, QdNameRef>)
      ok = ctx.evalExprAsName(parameter_, kErrorParameter, &argument);
    else
      ok = ctx.evalExprAsString(parameter_, kErrorParameter, &argument);
    if (!ok) return;
    QdStringRef value = nullptr;
    kRoutine(ctx, argument.get(), value);
    if (ctx.hasError()) {
      if (value != nullptr) QdValueRelease(value);
      return;
    }
    StoreString(value, r_value);
  }

 private:
  QdExpression *parameter_ = nullptr;
};

class QdHostnametoaddressFunction : public QdExpression {
 public:
  ~QdHostnametoaddressFunction() override {
    delete host_;
    delete message_;
  }
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    constexpr uint16_t kParseError = 183;
    initPoint(point);
    if (parseOneOrTwoParameters(point, the_form, host_, message_) != kQdParseStatusNormal) {
      gParseErrors->addAt(kParseError, line, column);
      return kQdParseStatusError;
    }
    return kQdParseStatusNormal;
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    constexpr uint16_t kErrorHost = 250, kErrorMessage = 367;
    QdAutoRef<QdStringRef> host;
    QdAutoRef<QdNameRef> message;
    if (!ctx.evalExprAsString(host_, kErrorHost, &host)) return;
    if (!ctx.evalOptionalExprAsName(message_, kQdEmptyName, kErrorMessage, &message)) return;
    QdStringRef value = nullptr;
    QdExecNetworkEvalHostNameToAddress(ctx, host, message, value);
    if (ctx.hasError()) {
      if (value != nullptr) QdValueRelease(value);
      return;
    }
    StoreString(value, r_value);
  }

 private:
  QdExpression *host_ = nullptr;
  QdExpression *message_ = nullptr;
};

class QdHttpproxyforurlFunction : public QdExpression {
 public:
  ~QdHttpproxyforurlFunction() override {
    for (QdExpression *parameter : parameters_) delete parameter;
  }
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    constexpr uint16_t kParseError = 9;
    initPoint(point);
    if (parseCountedParameters(point, 2, 3, parameters_) != kQdParseStatusNormal) {
      gParseErrors->addAt(kParseError, line, column);
      return kQdParseStatusError;
    }
    return kQdParseStatusNormal;
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdAutoRef<QdStringRef> url, host, script;
    if (!ctx.evalExprAsString(parameters_[0], 0, &url) ||
        !ctx.evalExprAsString(parameters_[1], 0, &host) ||
        !ctx.evalOptionalExprAsStringOrNull(parameters_[2], 0, &script))
      return;
    QdStringRef value = nullptr;
    if (script.get() != nullptr)
      QdExecNetworkEvalHttpProxyForUrl(ctx, url, host, script, value);
    else
      QdExecNetworkCallFindProxyForUrl(ctx, url, host, value);
    if (ctx.hasError()) {
      if (value != nullptr) QdValueRelease(value);
      return;
    }
    StoreString(value, r_value);
  }

 private:
  QdExpression *parameters_[7] = {};
};

}  // namespace

void QdSyntaxRegisterNetworkFunctions() {
  QdSyntaxRegisterFunction(kQdFunctionIdHostname, [](QdFunctionId) -> QdExpression * {
    return new QdTextRoutineFunction<QdExecNetworkEvalHostName>;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdDnsservers, [](QdFunctionId) -> QdExpression * {
    return new QdTextRoutineFunction<QdExecNetworkEvalDnsservers>;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdCachedurls, [](QdFunctionId) -> QdExpression * {
    return new QdTextRoutineFunction<QdExecNetworkEvalCachedurls>;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdOpensockets, [](QdFunctionId) -> QdExpression * {
    return new QdTextRoutineFunction<QdExecNetworkEvalOpenSockets>;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdHostaddress, [](QdFunctionId) -> QdExpression * {
    return new QdNetworkOneFunction<QdNameRef, QdExecNetworkEvalHostAddress>;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdPeeraddress, [](QdFunctionId) -> QdExpression * {
    return new QdNetworkOneFunction<QdNameRef, QdExecNetworkEvalPeerAddress>;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdHostaddresstoname, [](QdFunctionId) -> QdExpression * {
    return new QdNetworkOneFunction<QdStringRef, QdExecNetworkEvalHostAddressToName>;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdHostnametoaddress, [](QdFunctionId) -> QdExpression * {
    return new QdHostnametoaddressFunction;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdHttpproxyforurl, [](QdFunctionId) -> QdExpression * {
    return new QdHttpproxyforurlFunction;
  });
}
