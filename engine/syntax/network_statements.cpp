// Parse and execution of accept, secure, post, load and unload.
#include "engine/syntax/network_statements.h"

#include "engine/commands/commands.h"
#include "engine/extensions/extensions.h"
#include "engine/properties/properties.h"
#include "engine/script/script.h"

namespace {

bool ParseExpression(QdScriptPoint &point, QdExpression *&r_expression) {
  return point.parseExpression(false, true, r_expression) == kQdParseStatusNormal;
}

}  // namespace

QdAcceptStatement::~QdAcceptStatement() {
  delete port_;
  delete message_;
}

QdParseStatus QdAcceptStatement::parse(QdScriptPoint &point) {
  constexpr uint16_t kError = 4, kErrorVerification = 259;
  initPoint(point);
  if (QdParseSkipWord(point, "secure"))
    secure_ = true;
  else if (QdParseSkipAnyWord(point, {"datagram", "datagrams"}))
    datagram_ = true;
  if (QdParseSkipAnyWord(point, {"datagram", "datagrams"}))
    datagram_ = true;
  else
    QdParseSkipWord(point, "connections");
  if (!QdParseSkipWord(point, "on") || !QdParseSkipWord(point, "port") ||
      point.parseExpression(false, false, port_) != kQdParseStatusNormal ||
      !QdParseSkipWord(point, "with"))
    return QdParseFail(point, kError);
  QdParseSkipAnyWord(point, {"message", "msg"});
  if (!ParseExpression(point, message_)) return QdParseFail(point, kError);
  if (QdParseSkipWord(point, "with")) {
    if (!QdParseSkipWord(point, "verification")) return QdParseFail(point, kErrorVerification);
    verify_ = true;
  }
  if (QdParseSkipWord(point, "without") && QdParseSkipWord(point, "verification"))
    verify_ = false;
  return kQdParseStatusNormal;
}

void QdAcceptStatement::exec(QdExecContext &ctx) {
  constexpr uint16_t kError = 4;
  uint32_t port = 0;
  if (!ctx.evalExprAsUInt(port_, kError, &port)) return;
  if (port >= 65536) {
    ctx.throwError(kError);
    return;
  }
  QdAutoRef<QdNameRef> message;
  if (!ctx.evalExprAsName(message_, kError, &message)) return;
  ctx.setLineAndColumn(line, column);
  const uint16_t number = static_cast<uint16_t>(port);
  if (datagram_)
    QdExecNetworkAcceptDatagrams(ctx, number, message);
  else if (secure_)
    QdExecNetworkAcceptSecureConnections(ctx, number, message, verify_);
  else
    QdExecNetworkAcceptConnections(ctx, number, message);
}

QdSecureStatement::~QdSecureStatement() {
  delete socket_;
  delete host_;
}

QdParseStatus QdSecureStatement::parse(QdScriptPoint &point) {
  constexpr uint16_t kErrorSocketWord = 539, kErrorSocket = 540, kErrorVerification = 541;
  constexpr uint16_t kErrorHost = 548, kErrorHostWord = 549;
  initPoint(point);
  if (!QdParseSkipWord(point, "socket")) return QdParseFail(point, kErrorSocketWord);
  if (point.parseExpression(false, false, socket_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorSocket);
  if (QdParseSkipWord(point, "with")) {
    if (!QdParseSkipWord(point, "verification")) return QdParseFail(point, kErrorVerification);
    if (QdParseSkipWord(point, "for")) {
      if (!QdParseSkipWord(point, "host")) return QdParseFail(point, kErrorHostWord);
      if (!ParseExpression(point, host_)) return QdParseFail(point, kErrorHost);
    }
  }
  if (QdParseSkipWord(point, "without")) {
    if (!QdParseSkipWord(point, "verification")) return QdParseFail(point, kErrorVerification);
    verify_ = false;
  }
  return kQdParseStatusNormal;
}

void QdSecureStatement::exec(QdExecContext &ctx) {
  constexpr uint16_t kErrorSocket = 805, kErrorHost = 808;
  QdAutoRef<QdNameRef> socket, host;
  if (!ctx.evalExprAsName(socket_, kErrorSocket, &socket)) return;
  if (!ctx.evalOptionalExprAsName(host_, kQdEmptyName, kErrorHost, &host)) return;
  QdExecNetworkSecure(ctx, socket, verify_, host);
}

QdPostStatement::~QdPostStatement() {
  delete data_;
  delete url_;
}

QdParseStatus QdPostStatement::parse(QdScriptPoint &point) {
  constexpr uint16_t kErrorData = 282, kErrorTo = 283, kErrorUrl = 284;
  initPoint(point);
  if (point.parseExpression(false, true, data_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorData);
  if (!QdParseSkipAnyWord(point, {"to", "into"})) return QdParseFail(point, kErrorTo);
  QdParseSkipWord(point, "url");
  if (!ParseExpression(point, url_)) return QdParseFail(point, kErrorUrl);
  return kQdParseStatusNormal;
}

void QdPostStatement::exec(QdExecContext &ctx) {
  constexpr uint16_t kErrorUrl = 398, kErrorData = 399;
  QdAutoRef<QdValueRef> data;
  QdAutoRef<QdStringRef> url;
  if (!ctx.evalExprAsValue(data_, kErrorData, &data)) return;
  if (!ctx.evalExprAsString(url_, kErrorUrl, &url)) return;
  ctx.setLineAndColumn(line, column);
  QdExecNetworkPostUrl(ctx, data, url);
}

QdLoadStatement::~QdLoadStatement() {
  delete url_;
  delete message_;
}

QdParseStatus QdLoadStatement::parse(QdScriptPoint &point) {
  constexpr uint16_t kErrorUrl = 216, kErrorMessage = 217, kErrorUnload = 433;
  constexpr uint16_t kErrorFrom = 561, kErrorSource = 560, kErrorExtension = 556;
  constexpr uint16_t kErrorResource = 557, kErrorPath = 558, kErrorPathExpression = 559;
  initPoint(point);
  if (!load_) {
    extension_ = QdParseSkipWord(point, "extension");
    if (!extension_) QdParseSkipWord(point, "url");
    if (!ParseExpression(point, url_)) return QdParseFail(point, kErrorUnload);
    return kQdParseStatusNormal;
  }
  if (QdParseSkipWord(point, "extension")) {
    extension_ = true;
    if (!QdParseSkipWord(point, "from")) return QdParseFail(point, kErrorFrom);
    fromData_ = QdParseSkipWord(point, "data");
    if (!fromData_ && !QdParseSkipWord(point, "file")) return QdParseFail(point, kErrorSource);
    if (!ParseExpression(point, url_)) return QdParseFail(point, kErrorExtension);
    if (QdParseSkipWord(point, "with")) {
      if (!QdParseSkipWord(point, "resource")) return QdParseFail(point, kErrorResource);
      if (!QdParseSkipWord(point, "path")) return QdParseFail(point, kErrorPath);
      if (!ParseExpression(point, message_)) return QdParseFail(point, kErrorPathExpression);
    }
    return kQdParseStatusNormal;
  }
  QdParseSkipWord(point, "url");
  if (!ParseExpression(point, url_)) return QdParseFail(point, kErrorUrl);
  if (QdParseSkipWord(point, "with")) {
    QdParseSkipAnyWord(point, {"message", "msg"});
    if (!ParseExpression(point, message_)) return QdParseFail(point, kErrorMessage);
  }
  return kQdParseStatusNormal;
}

void QdLoadStatement::exec(QdExecContext &ctx) {
  constexpr uint16_t kErrorUrl = 288, kErrorMessage = 289;
  if (extension_) {
    execExtension(ctx);
    return;
  }
  QdAutoRef<QdStringRef> url;
  QdAutoRef<QdNameRef> message;
  if (load_ && !ctx.evalOptionalExprAsName(message_, kQdEmptyName, kErrorMessage, &message))
    return;
  if (!ctx.evalExprAsString(url_, kErrorUrl, &url)) return;
  ctx.setLineAndColumn(line, column);
  if (load_)
    QdExecNetworkLoadUrl(ctx, url, message);
  else
    QdExecNetworkUnloadUrl(ctx, url);
}

void QdLoadStatement::execExtension(QdExecContext &ctx) {
  constexpr uint16_t kErrorExtension = 288, kErrorResourcePath = 289;
  QdAutoRef<QdStringRef> resource_path;
  if (load_ && !ctx.evalOptionalExprAsStringOrNull(message_, kErrorResourcePath, &resource_path))
    return;
  if (load_ && fromData_) {
    QdAutoRef<QdDataRef> data;
    if (!ctx.evalExprAsData(url_, kErrorExtension, &data)) return;
    ctx.setLineAndColumn(line, column);
    QdExtensionLoadFromData(ctx, data, resource_path);
    return;
  }
  QdAutoRef<QdStringRef> text;
  if (!ctx.evalExprAsString(url_, kErrorExtension, &text)) return;
  ctx.setLineAndColumn(line, column);
  if (load_)
    QdExtensionLoadFromFile(ctx, text, resource_path);
  else
    QdExtensionUnload(ctx, text);
}

void QdSyntaxRegisterNetworkStatements() {
  QdSyntaxRegisterStatement(kQdCommandIdAccept,
                            [](QdCommandId) -> QdStatement * { return new QdAcceptStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdSecure,
                            [](QdCommandId) -> QdStatement * { return new QdSecureStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdPost,
                            [](QdCommandId) -> QdStatement * { return new QdPostStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdLoad,
                            [](QdCommandId) -> QdStatement * { return new QdLoadStatement(true); });
  QdSyntaxRegisterStatement(
      kQdCommandIdUnload, [](QdCommandId) -> QdStatement * { return new QdLoadStatement(false); });
}
