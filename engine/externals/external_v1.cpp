// Preparing first-interface libraries, listing their rows and calling their handlers with
// C-string arguments.
#include "engine/externals/external_v1.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "engine/externals/call_state.h"

namespace {

constexpr uint16_t kExecErrorExternalHandler = 634;

class QdExternalV1 final : public QdExternal {
 public:
  explicit QdExternalV1(QdSLibraryRef library) : QdExternal(library) {}

  const char *getName() const override { return name_ != nullptr ? name_ : ""; }
  QdExternalHandlerKind getHandlerType(uint32_t index) const override {
    return toupper(letter(index)) == 'C' ? kQdExternalCommand : kQdExternalFunction;
  }
  bool listHandlers(QdExternalListCallback callback, void *context) const override;
  QdExecStatus handle(QdObject *object, QdHandlerType type, uint32_t index,
                      QdParameter *parameters) override;
  bool prepare() override;
  bool initialize() override { return true; }
  void finalize() override {
    if (shutdown_ != nullptr) shutdown_();
  }

 private:
  unsigned char letter(uint32_t index) const {
    const char *type = rows_[index].type;
    return type != nullptr ? static_cast<unsigned char>(type[0]) : 0;
  }
  bool hasUtf8Twin(uint32_t index) const;
  void release(char *result) const {
    if (release_ != nullptr) release_(result);
  }

  const char *name_ = nullptr;
  const QdExternalV1Row *rows_ = nullptr;
  void (*release_)(void *) = nullptr;
  QdExternalV1Shutdown shutdown_ = nullptr;
};

bool RowEnds(const QdExternalV1Row &row) {
  return row.name == nullptr || row.name[0] == '\0';
}

bool QdExternalV1::prepare() {
  auto set_version = reinterpret_cast<QdExternalV1SetVersion>(
      QdLibraryLookupCSymbol(getLibrary(), "setExternalInterfaceVersion"));
  auto get_table =
      reinterpret_cast<QdExternalV1GetTable>(QdLibraryLookupCSymbol(getLibrary(), "getXtable"));
  auto configure = reinterpret_cast<QdExternalV1ConfigureSecurity>(
      QdLibraryLookupCSymbol(getLibrary(), "configureSecurity"));
  shutdown_ = reinterpret_cast<QdExternalV1Shutdown>(
      QdLibraryLookupCSymbol(getLibrary(), "shutdownXtable"));
  if (get_table == nullptr) return false;
  if (set_version != nullptr) set_version(QD_EXTERNAL_INTERFACE_V1);
  get_table(QdExternalV1GetCallbacks(), free, &name_, &rows_, &release_);
  if (configure != nullptr) configure(QdExternalV1GetSecurityCallbacks());
  // A library that gives no rows has nothing to call; one without a name is listed as "".
  return rows_ != nullptr;
}

// A native row whose exact name also has a UTF-8 row is replaced by that one.
bool QdExternalV1::hasUtf8Twin(uint32_t index) const {
  if (!isupper(letter(index))) return false;
  for (uint32_t j = 0; !RowEnds(rows_[j]); ++j)
    if (j != index && islower(letter(j)) && strcmp(rows_[j].name, rows_[index].name) == 0)
      return true;
  return false;
}

bool QdExternalV1::listHandlers(QdExternalListCallback callback, void *context) const {
  for (uint32_t i = 0; !RowEnds(rows_[i]); ++i) {
    if (hasUtf8Twin(i)) continue;
    if (!callback(context, getHandlerType(i), rows_[i].name, i)) return false;
  }
  return true;
}

// The arguments of one call, freed with it.
struct ArgumentStrings {
  std::vector<char *> strings;
  ~ArgumentStrings() {
    for (char *string : strings) QdMemoryDeallocate(string);
  }
};

bool ConvertArguments(QdExecContext &ctx, QdParameter *parameters, bool utf8,
                      ArgumentStrings &r_arguments) {
  for (QdParameter *p = parameters; p != nullptr; p = p->next) {
    QdAutoRef<QdValueRef> value;
    QdAutoRef<QdStringRef> text;
    char *string = nullptr;
    if (!p->copyValue(ctx, &value) || !ctx.convertToString(value, &text) ||
        !(utf8 ? QdStringConvertToUTF8String(text, &string)
               : QdStringNormalizeAndConvertToCString(text, &string))) {
      QdErrorReset();
      return false;
    }
    r_arguments.strings.push_back(string);
  }
  return true;
}

void StoreResult(const char *result, bool utf8) {
  if (result == nullptr) {
    QdResultClear();
  } else if (utf8) {
    QdAutoRef<QdStringRef> text;
    if (QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(result), strlen(result),
                                kQdStringEncodingUTF8, false, &text))
      QdResultSetValue(text);
    else
      QdErrorReset();
  } else {
    QdResultSetCStringCopy(result);
  }
}

QdExecStatus QdExternalV1::handle(QdObject *object, QdHandlerType type, uint32_t index,
                                  QdParameter *parameters) {
  const char wanted = type == kQdHandlerTypeFunction ? 'F' : 'C';
  if (toupper(letter(index)) != wanted || rows_[index].handler == nullptr)
    return kQdExecStatusNotHandled;
  const bool utf8 = islower(letter(index));
  QdExecContext ctx(object, nullptr, nullptr);
  ArgumentStrings arguments;
  if (!ConvertArguments(ctx, parameters, utf8, arguments)) return kQdExecStatusError;

  char *result = nullptr;
  int32_t pass = 0, error = 0;
  {
    QdExternalScratchList scratch;
    QdExternalScratchList *outer = gExternalScratchList;
    gExternalScratchList = &scratch;
    rows_[index].handler(arguments.strings.data(), static_cast<int32_t>(arguments.strings.size()),
                         &result, &pass, &error);
    gExternalScratchList = outer;
  }
  if (error != 0) {
    gExecErrors->addWithCString(kExecErrorExternalHandler, 0, 0, result != nullptr ? result : "");
    release(result);
    return kQdExecStatusError;
  }
  StoreResult(result, utf8);
  if (result != nullptr) release(result);
  return pass != 0 ? kQdExecStatusPass : kQdExecStatusNormal;
}

}  // namespace

QdExternal *QdExternalCreateV1(QdSLibraryRef library) {
  return new QdExternalV1(library);
}
