// The URL operations of scripts: the three local schemes read and write files here, other
// schemes are answered by script handlers of the URL messages, and anything else is an
// invalid URL.
#include "engine/properties/local_url.h"

#include "engine/object/object.h"
#include "engine/properties/properties.h"
#include "engine/properties/property_services.h"
#include "engine/script/script.h"

namespace {

const uint32_t kFilePrefix = 5;     // "file:"
const uint32_t kBinFilePrefix = 8;  // "binfile:" and "resfile:"

bool HasPrefix(QdStringRef url, const char *prefix) {
  return QdStringBeginsWithCString(url, prefix, kQdStringOptionCompareCaseless);
}

// The path after the scheme; null when it cannot be made.
bool CopyPath(QdStringRef url, uint32_t prefix, QdStringRef *r_path) {
  return QdStringCopySubstring(url, QdRangeMake(prefix, QdStringGetLength(url) - prefix), r_path);
}

// Sends a URL message with message locking off for the duration. What the handler returns
// stays in the result for the script that asked for the URL.
QdExecStatus SendUrlMessage(QdObject *object, QdNameRef message, const QdValueRef *values,
                            uint32_t count) {
  const bool locked = gEngineSettings.lockMessages;
  gEngineSettings.lockMessages = false;
  const QdExecStatus status = QdObjectSendMessageKeepingResult(object, message, values, count);
  gEngineSettings.lockMessages = locked;
  return status;
}

// The result of a local file's read or write: empty when it worked, else the reason.
void SetFileResult(QdOsError error) {
  switch (error) {
    case kQdOsErrorNone:
      QdResultClear();
      break;
    case kQdOsErrorCantOpen:
      QdResultSetCString("can't open file");
      break;
    case kQdOsErrorReadFailed:
      QdResultSetCString("error reading file");
      break;
    case kQdOsErrorWriteFailed:
      QdResultSetCString("error writing file");
      break;
    default:
      QdResultSetCString("not supported");
      break;
  }
}

void SetInvalidUrl(QdStringRef url) {
  QdAutoRef<QdStringRef> text;
  if (QdStringFormat(&text, "invalid URL: %@", url)) QdResultSetValue(text.get());
}

}  // namespace

void QdUrlResultSet(QdValueRef value) {
  if (gUrlResult == nullptr) return;
  if (!gUrlResult->setValue(value != nullptr ? value : kQdEmptyString)) QdErrorReset();
}

namespace {

// What the last handler left in "Qdurlresult"; null when there is none.
QdValueRef UrlResult() {
  return gUrlResult != nullptr ? gUrlResult->getValueRef() : nullptr;
}

}  // namespace

void QdExecNetworkGetUrl(QdExecContext &ctx, QdStringRef url, QdValueRef *r_value) {
  QdAutoRef<QdValueRef> value;
  const uint32_t length = QdStringGetLength(url);
  QdAutoRef<QdStringRef> path;
  if (length > kFilePrefix && HasPrefix(url, "file:")) {
    if (CopyPath(url, kFilePrefix, &path)) SetFileResult(QdOsLoadTextFileUrl(path.get(), &value));
  } else if (length > kBinFilePrefix && HasPrefix(url, "binfile:")) {
    if (CopyPath(url, kBinFilePrefix, &path))
      SetFileResult(QdOsLoadBinaryFileUrl(path.get(), &value));
  } else if (length > kBinFilePrefix && HasPrefix(url, "resfile:")) {
    if (CopyPath(url, kBinFilePrefix, &path))
      SetFileResult(QdOsLoadResourceFileUrl(path.get(), &value));
  } else if (QdUrlHasScheme(url)) {
    QdObject *object = ctx.getObject();
    // A handler that fetches nothing must not hand back an earlier fetch, nor its result.
    QdUrlResultSet(nullptr);
    QdResultClear();
    if (object != nullptr) {
      QdObjectHandle savedDefault = gDefaultStack;
      gDefaultStack = object->getStack();
      QdValueRef parameter = url;
      const QdExecStatus status = SendUrlMessage(object, gNameGetURL, &parameter, 1);
      gDefaultStack = savedDefault;
      if (status == kQdExecStatusError) ctx.setStatus(kQdExecStatusError);
      // Pass and NotHandled would go to the engine's own URL loader, which does nothing in
      // this engine: the scripts' library answers every network URL.
    }
    if (UrlResult() != nullptr) value.reset(QdValueRetain(UrlResult()));
  } else {
    SetInvalidUrl(url);
  }
  *r_value = value.get() != nullptr ? value.take() : QdValueRetain(kQdEmptyString);
}

void QdExecNetworkPutUrl(QdExecContext &ctx, QdStringRef url, QdValueRef value) {
  QdAutoRef<QdStringRef> path;
  if (HasPrefix(url, "file:")) {
    QdAutoRef<QdStringRef> text;
    if (!CopyPath(url, kFilePrefix, &path) || !QdExecConvertToString(ctx, value, &text)) return;
    SetFileResult(QdOsSaveTextFileUrl(path.get(), text.get()));
  } else if (HasPrefix(url, "binfile:") || HasPrefix(url, "resfile:")) {
    QdAutoRef<QdDataRef> data;
    if (!CopyPath(url, kBinFilePrefix, &path) || !QdExecConvertToData(ctx, value, &data)) return;
    if (HasPrefix(url, "binfile:"))
      SetFileResult(QdOsSaveBinaryFileUrl(path.get(), data.get()));
    else
      SetFileResult(QdOsSaveResourceFileUrl(path.get(), data.get()));
  } else if (QdUrlHasScheme(url)) {
    QdObject *object = ctx.getObject();
    if (object == nullptr) return;
    QdValueRef parameters[2] = {value, url};
    const QdExecStatus status = SendUrlMessage(object, gNamePutURL, parameters, 2);
    if (status == kQdExecStatusError) ctx.setStatus(kQdExecStatusError);
    // The engine's own uploader, for Pass and NotHandled, does nothing in this engine.
  } else {
    SetInvalidUrl(url);
  }
}

void QdExecNetworkDeleteUrl(QdExecContext &ctx, QdStringRef url) {
  const uint32_t length = QdStringGetLength(url);
  QdAutoRef<QdStringRef> path;
  const bool file = length > kFilePrefix && HasPrefix(url, "file:");
  if (file || (length > kBinFilePrefix && HasPrefix(url, "binfile:"))) {
    if (!ctx.ensureDiskAllowed()) return;
    if (!CopyPath(url, file ? kFilePrefix : kBinFilePrefix, &path)) return;
    if (QdSFileDelete(path.get())) {
      QdResultClear();
    } else {
      QdErrorReset();
      QdResultSetCString("can't delete that file");
    }
  } else if (length > kBinFilePrefix && HasPrefix(url, "resfile:")) {
    if (CopyPath(url, kBinFilePrefix, &path))
      SetFileResult(QdOsSaveResourceFileUrl(path.get(), kQdEmptyData));
  } else if (QdUrlHasScheme(url)) {
    QdObject *object = ctx.getObject();
    QdValueRef parameter = url;
    if (object != nullptr &&
        SendUrlMessage(object, gNameDeleteURL, &parameter, 1) == kQdExecStatusError)
      ctx.setStatus(kQdExecStatusError);
  } else {
    SetInvalidUrl(url);
  }
}

void QdExecNetworkLoadUrl(QdExecContext &ctx, QdStringRef url, QdNameRef message) {
  QdObject *object = ctx.getObject();
  if (object == nullptr) return;
  const QdValueRef parameters[2] = {url, message != nullptr ? message : kQdEmptyName};
  // Not handled: there is no cache of the engine's own to load into.
  if (QdObjectSendMessage(object, gNameLoadURL, parameters, 2) == kQdExecStatusError)
    ctx.setStatus(kQdExecStatusError);
}

void QdExecNetworkUnloadUrl(QdExecContext &ctx, QdStringRef url) {
  QdObject *object = ctx.getObject();
  if (object == nullptr) return;
  QdValueRef parameter = url;
  if (QdObjectSendMessage(object, gNameUnloadURL, &parameter, 1) == kQdExecStatusError)
    ctx.setStatus(kQdExecStatusError);
}

void QdExecNetworkPostUrl(QdExecContext &ctx, QdValueRef data, QdStringRef url) {
  if (!QdUrlHasScheme(url)) {
    SetInvalidUrl(url);
    return;
  }
  QdObject *object = ctx.getObject();
  if (object == nullptr) return;
  QdUrlResultSet(nullptr);
  QdResultClear();
  const QdValueRef parameters[2] = {data, url};
  if (QdObjectSendMessageKeepingResult(object, gNamePostURL, parameters, 2) ==
      kQdExecStatusError) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  ctx.setIt(UrlResult() != nullptr ? UrlResult() : kQdEmptyString);
}

void QdExecNetworkPutIntoUrl(QdExecContext &ctx, QdValueRef value, uint16_t preposition,
                             QdStringRef url, const QdChunkUrlRange *range) {
  QdAutoRef<QdValueRef> content;
  if (range != nullptr) {
    QdAutoRef<QdStringRef> text, edited;
    if (!QdExecConvertToString(ctx, value, &text) ||
        !QdStringMutableCopy(range->text, &edited)) {
      QdErrorReset();
      return;
    }
    const uint32_t length = QdStringGetLength(edited.get());
    uint32_t start = std::min(range->start, length), end = std::min(range->end, length);
    if (preposition == kQdPrepositionBefore) end = start;
    if (preposition == kQdPrepositionAfter) start = end;
    // An end before the start is the empty range at the end, as in a variable's chunks.
    if (end < start) start = end;
    if (!QdStringReplace(edited.get(), QdRangeMake(start, end - start), text.get())) return;
    content.reset(edited.take());
  } else if (preposition == kQdPrepositionBefore || preposition == kQdPrepositionAfter) {
    QdAutoRef<QdValueRef> current;
    QdExecNetworkGetUrl(ctx, url, &current);
    if (ctx.hasError()) return;
    const bool after = preposition == kQdPrepositionAfter;
    if (QdValueGetTypeCode(value) == kQdValueTypeCodeString &&
        QdValueGetTypeCode(current.get()) == kQdValueTypeCodeString) {
      QdAutoRef<QdStringRef> joined;
      QdStringRef first = static_cast<QdStringRef>(after ? current.get() : value);
      QdStringRef second = static_cast<QdStringRef>(after ? value : current.get());
      if (!QdStringFormat(&joined, "%@%@", first, second)) return;
      content.reset(joined.take());
    } else {
      QdAutoRef<QdDataRef> old_bytes, new_bytes, joined;
      if (!QdExecConvertToData(ctx, current.get(), &old_bytes) ||
          !QdExecConvertToData(ctx, value, &new_bytes) ||
          !QdDataCreateWithData(&joined, after ? old_bytes.get() : new_bytes.get(),
                                after ? new_bytes.get() : old_bytes.get()))
        return;
      content.reset(joined.take());
    }
  } else {
    content.reset(QdValueRetain(value));
  }
  QdResultClear();
  QdExecNetworkPutUrl(ctx, url, content.get());
}

void QdUrlInstallChunkHooks() {
  gChunkUrlFetcher = [](QdExecContext &ctx, QdStringRef url, QdValueRef *r_content) {
    QdExecNetworkGetUrl(ctx, url, r_content);
    return !ctx.hasError();
  };
  gChunkUrlStorer = [](QdExecContext &ctx, QdValueRef value, uint16_t preposition,
                       QdStringRef url, const QdChunkUrlRange *range) {
    QdExecNetworkPutIntoUrl(ctx, value, preposition, url, range);
    return !ctx.hasError();
  };
}
