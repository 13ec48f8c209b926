// The clipboard function, clipboard locks and the clipboard and drag data properties (see
// exec_pasteboard_data.h).
#include "engine/commands/exec_pasteboard_data.h"

#include <string>

#include "engine/app/app.h"
#include "engine/commands/exec_drag_properties.h"
#include "engine/properties/properties.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

enum : uint16_t {
  kErrorFormat = 874,
  kErrorNoItem = 875,
  kErrorNotLocked = 876,
  kErrorForeignData = 878,
};

struct TypeName {
  const char *name;
  uint32_t legacy, full;
};

constexpr TypeName kTypeNames[] = {
    {"text", 1, 1},         {"unicode", 2, 2},
    {"styles", 3, 3},       {"styledtext", 4, 4},
    {"rtftext", 5, 5},      {"htmltext", 6, 6},
    {"rtf", 5, 11},         {"html", 6, 12},
    {"image", 7, 7},        {"files", 8, 8},
    {"private", 9, 9},      {"objects", 10, 10},
    {"png", 13, 13},        {"gif", 14, 14},
    {"jpeg", 15, 15},       {"windows bitmap", 16, 16},
    {"windows metafile", 17, 17}, {"windows enhanced metafile", 18, 18},
};

QdClipboard *Board(bool drag) {
  return drag ? gDragBoard : gClipboard;
}

// The value as bytes: data as it is, anything else through its text.
bool AsData(QdExecContext &ctx, QdValueRef value, QdDataRef *r_data) {
  QdExecPayload payload;
  if (!ctx.convertValueRefToType(QdValueRetain(value), kQdExecValueTypeDataRef, payload))
    return false;
  *r_data = payload.dataRef;
  return true;
}

bool AsString(QdExecContext &ctx, QdValueRef value, QdStringRef *r_string) {
  return ctx.convertToString(value, r_string);
}

bool IsEmptyValue(QdValueRef value) {
  if (value == nullptr) return true;
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNull:
      return true;
    case kQdValueTypeCodeString:
      return QdStringIsEmpty(static_cast<QdStringRef>(value));
    case kQdValueTypeCodeName:
      return QdNameIsEmpty(static_cast<QdNameRef>(value));
    case kQdValueTypeCodeData:
      return QdDataIsEmpty(static_cast<QdDataRef>(value));
    case kQdValueTypeCodeArray:
      return QdArrayIsEmpty(static_cast<QdArrayRef>(value));
    default:
      return false;
  }
}

std::string KeyText(QdNameRef key) {
  char *chars = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToUTF8(QdNameGetString(key), &chars, &count)) {
    QdErrorReset();
    return std::string();
  }
  std::string text(chars, count);
  QdMemoryDeallocate(chars);
  return text;
}

// The value an operation answered, or empty data.
void Answer(QdValueRef value, void *r_value) {
  *static_cast<QdValueRef *>(r_value) = value != nullptr ? value : QdValueRetain(kQdEmptyData);
}

// Reads one legacy form; null when the clipboard's kind has none for the type.
QdValueRef CopyLegacy(QdClipboard *board, uint32_t type) {
  QdValueRef value = nullptr;
  switch (QdExecPasteboardClipboardKind(board)) {
    case kQdPasteboardTypeText:
      switch (type) {
        case kQdPasteboardTypeText:
          board->copyText(reinterpret_cast<QdStringRef *>(&value));
          break;
        case kQdPasteboardTypeUnicode: {
          QdAutoRef<QdStringRef> text;
          if (board->copyText(&text))
            QdStringEncode(text, kQdStringEncodingUTF16LE, false, reinterpret_cast<QdDataRef *>(&value));
          break;
        }
        case kQdPasteboardTypeStyles:
          board->copyStyledText(reinterpret_cast<QdDataRef *>(&value));
          break;
        case kQdPasteboardTypeStyledText:
          board->copyStyledTextArray(reinterpret_cast<QdArrayRef *>(&value));
          break;
        case kQdPasteboardTypeRtfText:
          board->copyRtfText(reinterpret_cast<QdDataRef *>(&value));
          break;
        case kQdPasteboardTypeHtmlText:
          board->copyHtmlText(reinterpret_cast<QdStringRef *>(&value));
          break;
      }
      break;
    case kQdPasteboardTypeImage:
      if (type == kQdPasteboardTypeImage) board->copyImage(reinterpret_cast<QdDataRef *>(&value));
      break;
    case kQdPasteboardTypeFiles:
      if (type == kQdPasteboardTypeText || type == kQdPasteboardTypeFiles)
        board->copyFileList(reinterpret_cast<QdStringRef *>(&value));
      break;
    case kQdPasteboardTypePrivate:
      if (type == kQdPasteboardTypePrivate)
        board->copyPrivateData(reinterpret_cast<QdDataRef *>(&value));
      break;
    case kQdPasteboardTypeObjects:
      if (type == kQdPasteboardTypeObjects)
        board->copyObjects(reinterpret_cast<QdDataRef *>(&value));
      break;
  }
  return value;
}

void GetLegacy(QdExecContext *ctx, QdClipboard *board, QdNameRef key, void *r_value) {
  if (!board->lock()) {
    board->unlock();
    QdResultSetCString("unable to query clipboard");
    Answer(nullptr, r_value);
    return;
  }
  const uint32_t type = key != nullptr ? QdExecPasteboardTypeFromName(key, true)
                                       : uint32_t(kQdPasteboardTypeText);
  QdValueRef value = CopyLegacy(board, type);
  board->unlock();
  QdErrorReset();
  if (value == nullptr) QdResultSetCString("format not available");
  Answer(value, r_value);
}

// Adds one form by its legacy type; false when the value does not convert or the add fails.
bool AddLegacy(QdExecContext &ctx, QdClipboard *board, uint32_t type, QdValueRef value) {
  QdAutoRef<QdStringRef> string;
  QdAutoRef<QdDataRef> data;
  switch (type) {
    case kQdPasteboardTypeText:
      return AsString(ctx, value, &string) && board->addText(string);
    case kQdPasteboardTypeUnicode:
      return AsData(ctx, value, &data) &&
             QdStringDecode(data, kQdStringEncodingUTF16LE, false, &string) &&
             board->addText(string);
    case kQdPasteboardTypeStyles:
      return AsData(ctx, value, &data) && board->addStyledText(data);
    case kQdPasteboardTypeStyledText: {
      QdAutoRef<QdArrayRef> array;
      if (!ctx.convertToArray(value, false, &array))
        array.reset(static_cast<QdArrayRef>(QdValueRetain(kQdEmptyArray)));
      return board->addStyledTextFromArray(array);
    }
    case kQdPasteboardTypeRtfText:
      return AsData(ctx, value, &data) && board->addRtfText(data);
    case kQdPasteboardTypeHtmlText:
      return AsString(ctx, value, &string) && board->addHtmlText(string);
    case kQdPasteboardTypeImage:
      return AsData(ctx, value, &data) && board->addImage(data);
    case kQdPasteboardTypeFiles:
      return AsString(ctx, value, &string) && board->addFileList(string);
    case kQdPasteboardTypePrivate:
      return AsData(ctx, value, &data) && board->setPrivateData(data);
    case kQdPasteboardTypeObjects:
      return AsData(ctx, value, &data) && board->addObjects(data);
    default:
      return true;
  }
}

void SetLegacy(QdExecContext *ctx, QdClipboard *board, QdNameRef key, QdValueRef value) {
  const bool locked = board->lock();
  board->clear();
  const uint32_t type = key != nullptr ? QdExecPasteboardTypeFromName(key, true)
                                       : uint32_t(kQdPasteboardTypeText);
  bool added = true;
  const bool adding = type != kQdPasteboardTypeNone && !IsEmptyValue(value);
  if (adding) added = AddLegacy(*ctx, board, type, value);
  board->unlock();
  QdErrorReset();
  if (!added || (!adding && !locked)) ctx->setStatus(kQdExecStatusError);
}

QdValueRef CopyFull(QdClipboard *board, uint32_t type) {
  QdValueRef value = nullptr;
  QdStringRef *as_string = reinterpret_cast<QdStringRef *>(&value);
  QdDataRef *as_data = reinterpret_cast<QdDataRef *>(&value);
  switch (type) {
    case kQdPasteboardTypeText:
      board->copyText(as_string);
      break;
    case kQdPasteboardTypeStyles:
      board->copyStyledText(as_data);
      break;
    case kQdPasteboardTypeStyledText:
      board->copyStyledTextArray(reinterpret_cast<QdArrayRef *>(&value));
      break;
    case kQdPasteboardTypeRtfText:
      board->copyRtfText(as_data);
      break;
    case kQdPasteboardTypeHtmlText:
      board->copyHtmlText(as_string);
      break;
    case kQdPasteboardTypeImage:
      board->copyImage(as_data);
      break;
    case kQdPasteboardTypeFiles:
      board->copyFileList(as_string);
      break;
    case kQdPasteboardTypePrivate:
      board->copyPrivateData(as_data);
      break;
    case kQdPasteboardTypeObjects:
      board->copyObjects(as_data);
      break;
    case kQdPasteboardTypeRtf:
      board->copyRtf(as_data);
      break;
    case kQdPasteboardTypeHtml:
      board->copyHtml(as_string);
      break;
    case kQdPasteboardTypePng:
      board->copyPng(as_data);
      break;
    case kQdPasteboardTypeGif:
      board->copyGif(as_data);
      break;
    case kQdPasteboardTypeJpeg:
      board->copyJpeg(as_data);
      break;
    case kQdPasteboardTypeBmp:
      board->copyBmp(as_data);
      break;
    case kQdPasteboardTypeMetafile:
      board->copyWinMetafile(as_data);
      break;
    case kQdPasteboardTypeEnhMetafile:
      board->copyWinEnhMetafile(as_data);
      break;
  }
  return value;
}

void GetFull(QdExecContext *ctx, QdClipboard *board, QdNameRef key, void *r_value) {
  board->lock();
  QdValueRef value = CopyFull(board, QdExecPasteboardTypeFromName(key, false));
  board->unlock();
  QdErrorReset();
  if (value == nullptr) {
    ctx->throwError(kErrorFormat);
    return;
  }
  Answer(value, r_value);
}

bool AddFull(QdExecContext &ctx, QdClipboard *board, uint32_t type, QdValueRef value) {
  QdAutoRef<QdStringRef> string;
  QdAutoRef<QdDataRef> data;
  switch (type) {
    case kQdPasteboardTypeText:
      return AsString(ctx, value, &string) && board->addText(string);
    case kQdPasteboardTypeStyledText: {
      QdAutoRef<QdArrayRef> array;
      return ctx.convertToArray(value, true, &array) && board->addStyledTextFromArray(array);
    }
    case kQdPasteboardTypeHtmlText:
      return AsString(ctx, value, &string) && board->addHtmlText(string);
    case kQdPasteboardTypeFiles:
      return AsString(ctx, value, &string) && board->addFileList(string);
    case kQdPasteboardTypeHtml:
      return AsString(ctx, value, &string) && board->addHtml(string);
    case kQdPasteboardTypeNone:
    case kQdPasteboardTypeUnicode:
      return false;
    default:
      break;
  }
  if (!AsData(ctx, value, &data)) return false;
  switch (type) {
    case kQdPasteboardTypeStyles:
      return board->addStyledText(data);
    case kQdPasteboardTypeRtfText:
      return board->addRtfText(data);
    case kQdPasteboardTypeImage:
      return board->addImage(data);
    case kQdPasteboardTypePrivate:
      return board->setPrivateData(data);
    case kQdPasteboardTypeObjects:
      return board->addObjects(data);
    case kQdPasteboardTypeRtf:
      return board->addRtf(data);
    case kQdPasteboardTypePng:
      return board->addPng(data);
    case kQdPasteboardTypeGif:
      return board->addGif(data);
    case kQdPasteboardTypeJpeg:
      return board->addJpeg(data);
    case kQdPasteboardTypeBmp:
      return board->addBmp(data);
    case kQdPasteboardTypeMetafile:
      return board->addWinMetafile(data);
    case kQdPasteboardTypeEnhMetafile:
      return board->addWinEnhMetafile(data);
    default:
      return false;
  }
}

void SetFull(QdExecContext *ctx, QdClipboard *board, QdNameRef key, QdValueRef value) {
  board->lock();
  // Another program's data is replaced, not joined.
  if (board->getRawClipboard()->holdsExternalData()) board->clear();
  const bool added = AddFull(*ctx, board, QdExecPasteboardTypeFromName(key, false), value);
  board->unlock();
  QdErrorReset();
  if (!added) ctx->throwError(kErrorFormat);
}

void GetRaw(QdExecContext *ctx, QdClipboard *board, QdNameRef key, void *r_value) {
  if (!board->isLocked()) {
    ctx->throwError(kErrorNotLocked);
    return;
  }
  QdRawClipboardItem *item = board->getRawClipboard()->getItemAtIndex(0);
  QdRawClipboardItemRep *rep = item != nullptr ? item->fetchRepresentationByType(KeyText(key)) : nullptr;
  QdDataRef data = rep != nullptr ? rep->copyData() : nullptr;
  if (item != nullptr) item->release();
  if (data == nullptr) {
    ctx->throwError(kErrorFormat);
    return;
  }
  Answer(data, r_value);
}

void SetRaw(QdExecContext *ctx, QdClipboard *board, QdNameRef key, QdValueRef value) {
  if (!board->isLocked()) {
    ctx->throwError(kErrorNotLocked);
    return;
  }
  QdRawClipboard *raw = board->getRawClipboard();
  if (raw->holdsExternalData()) {
    ctx->throwError(kErrorForeignData);
    return;
  }
  QdRawClipboardItem *item = raw->getItemAtIndex(0);
  if (item == nullptr) {
    item = raw->createNewItem();
    if (item == nullptr || !raw->addItem(item)) {
      if (item != nullptr) item->release();
      ctx->throwError(kErrorNoItem);
      return;
    }
  }
  QdAutoRef<QdDataRef> data;
  const bool added = AsData(*ctx, value, &data) && item->addRepresentation(KeyText(key), data);
  item->release();
  QdErrorReset();
  if (!added) ctx->throwError(kErrorFormat);
}

// Setting the whole full or raw data from an array: one set per element, in the array's order;
// a failure leaves the clipboard empty.
void SetWhole(QdExecContext *ctx, QdClipboard *board, bool raw, QdValueRef value) {
  if (value == nullptr || QdValueGetTypeCode(value) != kQdValueTypeCodeArray) {
    ctx->throwError(kErrorFormat);
    return;
  }
  if (raw && !board->isLocked()) {
    ctx->throwError(kErrorNotLocked);
    return;
  }
  QdArrayRef array = static_cast<QdArrayRef>(value);
  board->lock();
  board->clear();
  uintptr_t iterator = 0;
  QdNameRef key = nullptr;
  QdValueRef element = nullptr;
  while (!ctx->hasError() && QdArrayIterate(array, &iterator, &key, &element)) {
    if (raw)
      SetRaw(ctx, board, key, element);
    else
      SetFull(ctx, board, key, element);
  }
  if (ctx->hasError()) board->clear();
  board->unlock();
}

template <QdPasteboardFamily kFamily, bool kDrag, bool kIndexed>
void Get(QdExecContext *ctx, void *reference, void *r_value) {
  QdNameRef key = static_cast<QdNameRef>(reference);
  QdClipboard *board = Board(kDrag);
  if (kFamily == kQdPasteboardFamilyLegacy) return GetLegacy(ctx, board, key, r_value);
  if (!kIndexed) {
    // Only the keyed forms have a value of their own.
    ctx->throwError(kFamily == kQdPasteboardFamilyRaw && !board->isLocked() ? kErrorNotLocked
                                                                           : kErrorFormat);
    return;
  }
  if (kFamily == kQdPasteboardFamilyFull) return GetFull(ctx, board, key, r_value);
  GetRaw(ctx, board, key, r_value);
}

template <QdPasteboardFamily kFamily, bool kDrag, bool kIndexed>
void Set(QdExecContext *ctx, void *reference, const void *value) {
  QdNameRef key = static_cast<QdNameRef>(reference);
  QdValueRef stored = *static_cast<const QdValueRef *>(value);
  QdClipboard *board = Board(kDrag);
  if (kFamily == kQdPasteboardFamilyLegacy) return SetLegacy(ctx, board, key, stored);
  if (!kIndexed) return SetWhole(ctx, board, kFamily == kQdPasteboardFamilyRaw, stored);
  if (kFamily == kQdPasteboardFamilyFull) return SetFull(ctx, board, key, stored);
  SetRaw(ctx, board, key, stored);
}

template <QdPasteboardFamily kFamily, bool kDrag>
void InstallFamily(uint32_t property) {
  QdGlobalPropertyInstall(property, false, false, Get<kFamily, kDrag, false>,
                          Set<kFamily, kDrag, false>, nullptr);
  QdGlobalPropertyInstall(property, false, true, Get<kFamily, kDrag, true>,
                          Set<kFamily, kDrag, true>, nullptr);
}

void AppendKey(QdListRef list, const char *key) {
  QdAutoRef<QdStringRef> string;
  if (QdStringCreateWithCString(key, &string)) QdListAppend(list, string);
}

}  // namespace

uint32_t QdExecPasteboardTypeFromName(QdNameRef key, bool legacy) {
  if (key == nullptr) return kQdPasteboardTypeNone;
  QdStringRef text = QdNameGetString(key);
  for (const TypeName &row : kTypeNames)
    if (QdStringIsEqualToCString(text, row.name, kQdStringOptionCompareCaseless))
      return legacy ? row.legacy : row.full;
  return kQdPasteboardTypeNone;
}

const char *QdExecPasteboardNameOfType(uint32_t type, bool legacy) {
  if (type == kQdPasteboardTypeRtfText) return legacy ? "rtf" : "rtftext";
  if (type == kQdPasteboardTypeHtmlText) return legacy ? "html" : "htmltext";
  for (const TypeName &row : kTypeNames)
    if (row.full == type && type != kQdPasteboardTypeNone) return row.name;
  return "";
}

uint32_t QdExecPasteboardClipboardKind(QdClipboard *board) {
  if (board->hasObjects()) return kQdPasteboardTypeObjects;
  if (board->hasFileList()) return kQdPasteboardTypeFiles;
  if (board->hasText() || board->hasStyledTextCompatible()) return kQdPasteboardTypeText;
  if (board->hasImage()) return kQdPasteboardTypeImage;
  if (board->hasPrivateData()) return kQdPasteboardTypePrivate;
  return kQdPasteboardTypeNone;
}

void QdExecPasteboardEvalClipboard(QdExecContext &ctx, QdStringRef *r_kind) {
  if (!gClipboard->lock()) {
    gClipboard->unlock();
    QdResultSetCString("unable to access clipboard");
    *r_kind = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return;
  }
  const uint32_t kind = QdExecPasteboardClipboardKind(gClipboard);
  gClipboard->unlock();
  const char *name = kind == kQdPasteboardTypeNone ? "empty" : QdExecPasteboardNameOfType(kind, true);
  if (!QdStringCreateWithCString(name, r_kind)) {
    ctx.setStatus(kQdExecStatusError);
    *r_kind = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  }
}

void QdExecPasteboardExecLockClipboard(QdExecContext &ctx) {
  // The lock counts also when the refresh failed; unlock gives it back.
  gClipboard->lock();
  ++gScriptClipboardLocks;
}

void QdExecPasteboardExecUnlockClipboard(QdExecContext &ctx) {
  if (gScriptClipboardLocks == 0) return;
  --gScriptClipboardLocks;
  gClipboard->unlock();
}

void QdExecPasteboardEvalKeys(QdExecContext &ctx, QdPasteboardFamily family, bool drag,
                              QdStringRef *r_keys) {
  QdClipboard *board = Board(drag);
  QdAutoRef<QdListRef> list;
  if (!QdListCreateWithDelimiterChar('\n', &list)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (family == kQdPasteboardFamilyRaw) {
    if (!board->isLocked()) {
      ctx.throwError(kErrorNotLocked);
      return;
    }
    QdRawClipboardItem *item = board->getRawClipboard()->getItemAtIndex(0);
    const uint32_t count = item != nullptr ? item->getRepresentationCount() : 0;
    for (uint32_t i = 0; i < count; ++i)
      AppendKey(list, item->fetchRepresentationAtIndex(i)->getTypeString().c_str());
    if (item != nullptr) item->release();
  } else if (family == kQdPasteboardFamilyFull) {
    board->lock();
    const bool styled = board->hasStyledTextCompatible();
    if (board->hasText() || styled || board->hasFileList()) AppendKey(list, "text");
    if (styled)
      for (const char *key : {"rtftext", "htmltext", "styles", "styledtext"}) AppendKey(list, key);
    if (board->hasImage()) AppendKey(list, "image");
    if (board->hasPng()) AppendKey(list, "png");
    if (board->hasGif()) AppendKey(list, "gif");
    if (board->hasJpeg()) AppendKey(list, "jpeg");
    if (board->hasBmp()) AppendKey(list, "windows bitmap");
    if (board->hasWinMetafile()) AppendKey(list, "windows metafile");
    if (board->hasWinEnhMetafile()) AppendKey(list, "windows enhanced metafile");
    if (board->hasRtf()) AppendKey(list, "rtf");
    if (board->hasHtml()) AppendKey(list, "html");
    if (board->hasObjects()) AppendKey(list, "objects");
    if (board->hasFileList()) AppendKey(list, "files");
    if (board->hasPrivateData()) AppendKey(list, "private");
    board->unlock();
  } else {
    if (!board->lock()) {
      board->unlock();
      QdResultSetCString("unable to query clipboard");
    } else {
      switch (QdExecPasteboardClipboardKind(board)) {
        case kQdPasteboardTypeText:
          for (const char *key : {"text", "unicode", "styles", "rtf", "html"}) AppendKey(list, key);
          break;
        case kQdPasteboardTypeImage:
          AppendKey(list, "image");
          break;
        case kQdPasteboardTypeFiles:
          AppendKey(list, "files");
          AppendKey(list, "text");
          break;
        case kQdPasteboardTypePrivate:
          AppendKey(list, "private");
          break;
        case kQdPasteboardTypeObjects:
          AppendKey(list, "objects");
          break;
      }
      board->unlock();
    }
  }
  if (!QdListCopyAsString(list, r_keys)) ctx.setStatus(kQdExecStatusError);
}

void QdExecPasteboardEvalIsAmongKeys(QdExecContext &ctx, QdPasteboardFamily family, bool drag,
                                     QdNameRef key, bool *r_among) {
  QdClipboard *board = Board(drag);
  *r_among = false;
  if (family == kQdPasteboardFamilyRaw) {
    if (!board->isLocked()) {
      ctx.throwError(kErrorNotLocked);
      return;
    }
    QdRawClipboardItem *item = board->getRawClipboard()->getItemAtIndex(0);
    *r_among = item != nullptr && item->hasRepresentation(KeyText(key));
    if (item != nullptr) item->release();
    return;
  }
  if (family == kQdPasteboardFamilyLegacy) {
    const uint32_t asked = QdExecPasteboardTypeFromName(key, true);
    board->lock();
    const uint32_t kind = QdExecPasteboardClipboardKind(board);
    board->unlock();
    if (asked == kQdPasteboardTypeNone || kind == kQdPasteboardTypeNone) return;
    *r_among = asked == kind || (asked == kQdPasteboardTypeText && kind == kQdPasteboardTypeFiles) ||
               (asked >= kQdPasteboardTypeUnicode && asked <= kQdPasteboardTypeHtmlText &&
                kind == kQdPasteboardTypeText);
    return;
  }
  board->lock();
  switch (QdExecPasteboardTypeFromName(key, false)) {
    case kQdPasteboardTypeText:
      *r_among = board->hasText() || board->hasStyledTextCompatible() || board->hasFileList();
      break;
    case kQdPasteboardTypeStyles:
    case kQdPasteboardTypeStyledText:
    case kQdPasteboardTypeRtfText:
    case kQdPasteboardTypeHtmlText:
      *r_among = board->hasStyledTextCompatible();
      break;
    case kQdPasteboardTypeImage:
      *r_among = board->hasImage();
      break;
    case kQdPasteboardTypeFiles:
      *r_among = board->hasFileList();
      break;
    case kQdPasteboardTypePrivate:
      *r_among = board->hasPrivateData();
      break;
    case kQdPasteboardTypeObjects:
      *r_among = board->hasObjects();
      break;
    case kQdPasteboardTypeRtf:
      *r_among = board->hasRtf();
      break;
    case kQdPasteboardTypeHtml:
      *r_among = board->hasHtml();
      break;
    case kQdPasteboardTypePng:
      *r_among = board->hasPng();
      break;
    case kQdPasteboardTypeGif:
      *r_among = board->hasGif();
      break;
    case kQdPasteboardTypeJpeg:
      *r_among = board->hasJpeg();
      break;
    case kQdPasteboardTypeBmp:
      *r_among = board->hasBmp();
      break;
    case kQdPasteboardTypeMetafile:
      *r_among = board->hasWinMetafile();
      break;
    case kQdPasteboardTypeEnhMetafile:
      *r_among = board->hasWinEnhMetafile();
      break;
  }
  board->unlock();
}

void QdExecPasteboardDataInstall() {
  InstallFamily<kQdPasteboardFamilyLegacy, false>(kQdPropertyIdClipboarddata);
  InstallFamily<kQdPasteboardFamilyLegacy, true>(kQdPropertyIdDragdata);
  InstallFamily<kQdPasteboardFamilyFull, false>(kQdPropertyIdFullclipboarddata);
  InstallFamily<kQdPasteboardFamilyFull, true>(kQdPropertyIdFulldragdata);
  InstallFamily<kQdPasteboardFamilyRaw, false>(kQdPropertyIdRawclipboarddata);
  InstallFamily<kQdPasteboardFamilyRaw, true>(kQdPropertyIdRawdragdata);
  QdExecDragPropertiesInstall();
}
