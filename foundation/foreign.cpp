// Foreign values (type code 15): creation, the value steps the value core dispatches to, and
// the builtin scalar foreign types with their copy, compare, hash, describe and promote
// operations, registered at start-up with the three foreign error types. Scalar conversion to
// and from script values is in foreign_scalar.cpp, aggregate types in foreign_aggregate.cpp.
#include <string.h>
#include <sys/types.h>

#include <array>
#include <utility>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/string_format.h"
#include "foundation/foreign.h"

// Defines the memory record for typed native data and fills the table of builtin scalar types it
// can hold. Start-up joins each row of the builtin table with the operations of its layout code
// into a descriptor, then stores the resulting named type in a global slot that the C accessors
// return. Creating a value resolves its type to a descriptor, allocates header plus contents and
// lets the descriptor's copy, move or export fill them. Finalising, comparing, hashing and
// describing resolve the type again and call through the same descriptor. The slots are shared
// state: they are null until QdForeignInitialize fills them and null again after
// QdForeignFinalize, and promoted types must be registered before the types that name them.
QdTypeInfoRef kQdBoolTypeInfo = nullptr;
QdTypeInfoRef kQdUInt8TypeInfo = nullptr;
QdTypeInfoRef kQdSInt8TypeInfo = nullptr;
QdTypeInfoRef kQdUInt16TypeInfo = nullptr;
QdTypeInfoRef kQdSInt16TypeInfo = nullptr;
QdTypeInfoRef kQdUInt32TypeInfo = nullptr;
QdTypeInfoRef kQdSInt32TypeInfo = nullptr;
QdTypeInfoRef kQdUInt64TypeInfo = nullptr;
QdTypeInfoRef kQdSInt64TypeInfo = nullptr;
QdTypeInfoRef kQdFloatTypeInfo = nullptr;
QdTypeInfoRef kQdDoubleTypeInfo = nullptr;
QdTypeInfoRef kQdPointerTypeInfo = nullptr;
QdTypeInfoRef kQdUIntSizeTypeInfo = nullptr;
QdTypeInfoRef kQdSIntSizeTypeInfo = nullptr;
QdTypeInfoRef kQdUIntPtrTypeInfo = nullptr;
QdTypeInfoRef kQdSIntPtrTypeInfo = nullptr;
QdTypeInfoRef kQdNaturalUIntTypeInfo = nullptr;
QdTypeInfoRef kQdNaturalSIntTypeInfo = nullptr;
QdTypeInfoRef kQdNaturalFloatTypeInfo = nullptr;
QdTypeInfoRef kQdCBoolTypeInfo = nullptr;
QdTypeInfoRef kQdCCharTypeInfo = nullptr;
QdTypeInfoRef kQdCUCharTypeInfo = nullptr;
QdTypeInfoRef kQdCSCharTypeInfo = nullptr;
QdTypeInfoRef kQdCUShortTypeInfo = nullptr;
QdTypeInfoRef kQdCSShortTypeInfo = nullptr;
QdTypeInfoRef kQdCUIntTypeInfo = nullptr;
QdTypeInfoRef kQdCSIntTypeInfo = nullptr;
QdTypeInfoRef kQdCULongTypeInfo = nullptr;
QdTypeInfoRef kQdCSLongTypeInfo = nullptr;
QdTypeInfoRef kQdCULongLongTypeInfo = nullptr;
QdTypeInfoRef kQdCSLongLongTypeInfo = nullptr;
QdTypeInfoRef kQdUIntTypeInfo = nullptr;
QdTypeInfoRef kQdSIntTypeInfo = nullptr;

// Filled by QdForeignRegisterErrorType after the builtin types exist, and released before them at
// shutdown.
QdTypeInfoRef kQdForeignImportErrorTypeInfo = nullptr;
QdTypeInfoRef kQdForeignExportErrorTypeInfo = nullptr;
QdTypeInfoRef kQdForeignAggregateExportErrorTypeInfo = nullptr;

namespace {

// The multiplier is odd, so multiplying modulo 2^32 maps distinct 32-bit words to distinct hashes.
// Collisions come only from folding wider values or from dropping the sign.
constexpr uint32_t kQdForeignHashMultiplier = 0x9E3779B1u;

// The operations every builtin shares.

void FinalizeNothing(void *contents) {}

// The width comes from the descriptor, so one function serves every builtin from 1 to 8 bytes. It
// cannot fail, but the bool result is part of the signature, since other types' copies may. Source
// and target must not overlap, as memcpy requires.
bool CopyBytes(const QdForeignTypeDescriptor *descriptor, const void *source, void *target) {
  memcpy(target, source, descriptor->size);
  return true;
}

// Same bytes as a copy, with the source left as it was. That is enough for the builtins because
// their finalize does nothing, so no resource ends up owned twice.
bool MoveBytes(const QdForeignTypeDescriptor *descriptor, void *source, void *target) {
  memcpy(target, source, descriptor->size);
  return true;
}

// Stores a null pointer, which PointerIsDefined then reports as undefined. The two must agree on
// null as the empty state.
bool InitializePointer(void *contents) {
  QdForeignStore<void *>(contents, nullptr);
  return true;
}

// Tests only for null; the pointer is not followed, so a dangling address still counts as defined.
bool PointerIsDefined(const void *contents) {
  return QdForeignLoad<void *>(contents) != nullptr;
}

// Equality: bit equality for integers, booleans and pointers; IEEE comparison for reals, so
// NaN is unequal to everything and 0 equals -0.
template <typename T>
bool EqualScalar(const QdForeignTypeDescriptor *descriptor, const void *left, const void *right,
                 bool *r_equal) {
  *r_equal = QdForeignLoad<T>(left) == QdForeignLoad<T>(right);
  // The return value says that the comparison ran, not that the operands were equal; the answer is
  // in *r_equal. Callers have to check both.
  return true;
}

// Hashes. Signed integers hash by magnitude, so v and -v hash alike.
uint32_t HashWord(uint32_t value) {
  // Unsigned multiplication wraps modulo 2^32, which is intended here. Narrower operands are
  // widened to 32 bits by the parameter, so 7 held in 8, 16 or 32 bits gives the same hash.
  return value * kQdForeignHashMultiplier;
}

uint32_t HashDoubleWord(uint64_t value) {
  // Hashes both halves and adds them, wrapping. A value below 2^32 has a zero upper half and so
  // hashes like the same 32-bit value. The sum ignores which half a word came from: 0x100000002
  // gives 1 * m + 2 * m, the same as the plain value 3.
  return HashWord(static_cast<uint32_t>(value)) + HashWord(static_cast<uint32_t>(value >> 32));
}

// Tests the byte against zero first, so every nonzero byte hashes as true. Reading a uint8_t
// rather than a bool avoids loading a bool from a byte that is neither 0 nor 1.
bool HashBoolean(const QdForeignTypeDescriptor *descriptor, const void *contents,
                 uint32_t *r_hash) {
  *r_hash = QdHashBool(QdForeignLoad<uint8_t>(contents) != 0);
  return true;
}

// For unsigned types of at most 32 bits; a wider T would lose its upper half in the conversion to
// HashWord's parameter, which is why 64-bit values have their own function.
template <typename T>
bool HashUnsigned(const QdForeignTypeDescriptor *descriptor, const void *contents,
                  uint32_t *r_hash) {
  *r_hash = HashWord(QdForeignLoad<T>(contents));
  return true;
}

// U must be the unsigned type of T's width, since the magnitude is formed and truncated in it.
template <typename T, typename U>
bool HashSigned(const QdForeignTypeDescriptor *descriptor, const void *contents, uint32_t *r_hash) {
  T value = QdForeignLoad<T>(contents);
  // Negating in unsigned arithmetic keeps the most negative value defined. For int8_t, -5 becomes
  // 251, 0 - 251 truncates to 5, and -128 becomes 128, which int8_t could not hold.
  U magnitude = value < 0 ? static_cast<U>(U{0} - static_cast<U>(value)) : static_cast<U>(value);
  *r_hash = HashWord(magnitude);
  return true;
}

bool HashUnsigned64(const QdForeignTypeDescriptor *descriptor, const void *contents,
                    uint32_t *r_hash) {
  *r_hash = HashDoubleWord(QdForeignLoad<uint64_t>(contents));
  return true;
}

bool HashSigned64(const QdForeignTypeDescriptor *descriptor, const void *contents,
                  uint32_t *r_hash) {
  int64_t value = QdForeignLoad<int64_t>(contents);
  // The subtraction is done modulo 2^64, so INT64_MIN yields 2^63 without signed overflow.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  *r_hash = HashDoubleWord(magnitude);
  return true;
}

// Widens to double first, so a float hashes like the double of the same value, for example 0.5 in
// either type.
bool HashFloat(const QdForeignTypeDescriptor *descriptor, const void *contents, uint32_t *r_hash) {
  *r_hash = QdHashDouble(static_cast<double>(QdForeignLoad<float>(contents)));
  return true;
}

bool HashDouble(const QdForeignTypeDescriptor *descriptor, const void *contents, uint32_t *r_hash) {
  *r_hash = QdHashDouble(QdForeignLoad<double>(contents));
  return true;
}

// Hashes the address itself and not what it points to, in line with equality, which compares the
// pointer's bits.
bool HashPointer(const QdForeignTypeDescriptor *descriptor, const void *contents,
                 uint32_t *r_hash) {
  *r_hash = QdHashPointer(QdForeignLoad<void *>(contents));
  return true;
}

// Promotion widens in place; the buffer is the promoted type's size.
template <typename From, typename To>
void Promote(void *contents) {
  // The load completes into a temporary before the store begins, so source and target can share
  // the buffer. Sign is kept: an int8_t of -1 becomes an int32_t of -1, and a uint8_t of 255
  // becomes 255. The caller's buffer must have room for To, such as 4 bytes for a bool and 8 for a
  // float.
  QdForeignStore<To>(contents, static_cast<To>(QdForeignLoad<From>(contents)));
}

// The operations that follow from a layout code, indexed by it (code 0 is unused).
struct QdForeignCodeOps {
  // Bytes of contents; must equal the size of the type that the same row's equal, hash and promote
  // functions load.
  uint64_t size;
  QdTypeInfoRef *bridge;  // null: the type has no script-side form
  // The address of a global slot, not its value, because the slots are still null when this
  // constant table is built. The slot is read when a descriptor is made. Null means the type is
  // passed as it is, and then promote is null too.
  QdTypeInfoRef *promoted;
  bool (*equal)(const QdForeignTypeDescriptor *, const void *, const void *, bool *);
  bool (*hash)(const QdForeignTypeDescriptor *, const void *, uint32_t *);
  void (*promote)(void *);
  bool (*importValue)(const QdForeignTypeDescriptor *, void *, bool, QdValueRef *);
  bool (*exportValue)(const QdForeignTypeDescriptor *, QdValueRef, bool, void *);
};

// Indexed directly by layout code, so the rows must stay in the numeric order of the
// QdForeignLayout constants; a row inserted or swapped would silently give types the wrong width
// and operations. Types narrower than 32 bits promote to a 32-bit integer of the same signedness,
// bool to uint32 and float to double, and the rest do not promote.
const QdForeignCodeOps kQdForeignCodeOps[] = {
    {},
    {1, &kQdBooleanTypeInfo, &kQdUInt32TypeInfo, EqualScalar<uint8_t>, HashBoolean,
     Promote<uint8_t, uint32_t>, QdForeignBooleanImport, QdForeignBooleanExport},
    {1, &kQdNumberTypeInfo, &kQdUInt32TypeInfo, EqualScalar<uint8_t>, HashUnsigned<uint8_t>,
     Promote<uint8_t, uint32_t>, QdForeignIntegerImport, QdForeignIntegerExport},
    {1, &kQdNumberTypeInfo, &kQdSInt32TypeInfo, EqualScalar<int8_t>, HashSigned<int8_t, uint8_t>,
     Promote<int8_t, int32_t>, QdForeignIntegerImport, QdForeignIntegerExport},
    {2, &kQdNumberTypeInfo, &kQdUInt32TypeInfo, EqualScalar<uint16_t>, HashUnsigned<uint16_t>,
     Promote<uint16_t, uint32_t>, QdForeignIntegerImport, QdForeignIntegerExport},
    {2, &kQdNumberTypeInfo, &kQdSInt32TypeInfo, EqualScalar<int16_t>, HashSigned<int16_t, uint16_t>,
     Promote<int16_t, int32_t>, QdForeignIntegerImport, QdForeignIntegerExport},
    {4, &kQdNumberTypeInfo, nullptr, EqualScalar<uint32_t>, HashUnsigned<uint32_t>, nullptr,
     QdForeignIntegerImport, QdForeignIntegerExport},
    {4, &kQdNumberTypeInfo, nullptr, EqualScalar<int32_t>, HashSigned<int32_t, uint32_t>, nullptr,
     QdForeignIntegerImport, QdForeignIntegerExport},
    {8, &kQdNumberTypeInfo, nullptr, EqualScalar<uint64_t>, HashUnsigned64, nullptr,
     QdForeignIntegerImport, QdForeignIntegerExport},
    {8, &kQdNumberTypeInfo, nullptr, EqualScalar<int64_t>, HashSigned64, nullptr,
     QdForeignIntegerImport, QdForeignIntegerExport},
    {4, &kQdNumberTypeInfo, &kQdDoubleTypeInfo, EqualScalar<float>, HashFloat,
     Promote<float, double>, QdForeignRealImport, QdForeignRealExport},
    {8, &kQdNumberTypeInfo, nullptr, EqualScalar<double>, HashDouble, nullptr, QdForeignRealImport,
     QdForeignRealExport},
    {8, nullptr, nullptr, EqualScalar<uint64_t>, HashPointer, nullptr, nullptr, nullptr},
};

// How a builtin's description passes its contents to the formatter.
enum class QdForeignDescribeAs {
  kBoolean,  // one of two fixed texts
  kUnsigned,
  kSigned,
  kUnsignedLongLong,
  kSignedLongLong,
  kUnsignedLong,
  kSignedLong,
  kSize,
  kSignedSize,
  // The contents are loaded as a signed byte and passed as int, which %c takes.
  kCharacter,
  kReal,
  kPointer,
};

struct QdForeignBuiltin {
  // The slot that registration writes and shutdown clears. The row itself is constant, but what it
  // points to changes.
  QdTypeInfoRef *global;
  const char *name;
  // Descriptors point at this field as their one-element layout array, so the table must outlive
  // every type made from it; static storage ensures that.
  QdForeignLayoutCode code;
  QdForeignDescribeAs describe_as;
  const char *format;                  // the text for true in the boolean types
  const char *false_format = nullptr;  // boolean types only
};

// In registration order: creation retains the promoted type, so uint32, sint32 and double
// come first. C long is 64 bits on this platform, so its types take the 64-bit layout.
const QdForeignBuiltin kQdForeignBuiltins[] = {
    {&kQdUInt32TypeInfo, "__builtin__.uint32", kQdForeignLayoutUInt32,
     QdForeignDescribeAs::kUnsigned, "<foreign 32-bit unsigned integer %u>"},
    {&kQdSInt32TypeInfo, "__builtin__.sint32", kQdForeignLayoutSInt32, QdForeignDescribeAs::kSigned,
     "<foreign 32-bit signed integer %d>"},
    {&kQdDoubleTypeInfo, "__builtin__.double", kQdForeignLayoutDouble, QdForeignDescribeAs::kReal,
     "<foreign double %lg>"},
    {&kQdBoolTypeInfo, "__builtin__.bool", kQdForeignLayoutBool, QdForeignDescribeAs::kBoolean,
     "<foreign bool true>", "<foreign bool false>"},
    {&kQdFloatTypeInfo, "__builtin__.float", kQdForeignLayoutFloat, QdForeignDescribeAs::kReal,
     "<foreign float %lg>"},
    {&kQdUInt8TypeInfo, "__builtin__.uint8", kQdForeignLayoutUInt8, QdForeignDescribeAs::kUnsigned,
     "<foreign 8-bit unsigned integer %u>"},
    {&kQdSInt8TypeInfo, "__builtin__.sint8", kQdForeignLayoutSInt8, QdForeignDescribeAs::kSigned,
     "<foreign 8-bit signed integer %d>"},
    {&kQdUInt16TypeInfo, "__builtin__.uint16", kQdForeignLayoutUInt16,
     QdForeignDescribeAs::kUnsigned, "<foreign 16-bit unsigned integer %u>"},
    {&kQdSInt16TypeInfo, "__builtin__.sint16", kQdForeignLayoutSInt16, QdForeignDescribeAs::kSigned,
     "<foreign 16-bit signed integer %d>"},
    {&kQdUInt64TypeInfo, "__builtin__.uint64", kQdForeignLayoutUInt64,
     QdForeignDescribeAs::kUnsignedLongLong, "<foreign 64-bit unsigned integer %llu>"},
    {&kQdSInt64TypeInfo, "__builtin__.sint64", kQdForeignLayoutSInt64,
     QdForeignDescribeAs::kSignedLongLong, "<foreign 64-bit signed integer %lld>"},
    {&kQdUIntSizeTypeInfo, "__builtin__.uintsize", kQdForeignLayoutUInt64,
     QdForeignDescribeAs::kSize, "<foreign unsigned size %zu>"},
    {&kQdSIntSizeTypeInfo, "__builtin__.sintsize", kQdForeignLayoutSInt64,
     QdForeignDescribeAs::kSignedSize, "<foreign signed size %zd>"},
    {&kQdUIntPtrTypeInfo, "__builtin__.uintptr", kQdForeignLayoutUInt64, QdForeignDescribeAs::kSize,
     "<foreign unsigned intptr %zu>"},
    {&kQdSIntPtrTypeInfo, "__builtin__.sintptr", kQdForeignLayoutSInt64,
     QdForeignDescribeAs::kSignedSize, "<foreign signed intptr %zd>"},
    {&kQdPointerTypeInfo, "__builtin__.pointer", kQdForeignLayoutPointer,
     QdForeignDescribeAs::kPointer, "<foreign pointer %p>"},
    {&kQdNaturalUIntTypeInfo, "__builtin__.naturaluint", kQdForeignLayoutUInt64,
     QdForeignDescribeAs::kSize, "<foreign natural unsigned integer %zu>"},
    {&kQdNaturalSIntTypeInfo, "__builtin__.naturalsint", kQdForeignLayoutSInt64,
     QdForeignDescribeAs::kSignedSize, "<foreign natural signed integer %zd>"},
    {&kQdNaturalFloatTypeInfo, "__builtin__.naturalfloat", kQdForeignLayoutDouble,
     QdForeignDescribeAs::kReal, "<foreign natural float %lg>"},
    {&kQdCBoolTypeInfo, "__builtin__.cbool", kQdForeignLayoutBool, QdForeignDescribeAs::kBoolean,
     "<foreign c bool true>", "<foreign c bool false>"},
    {&kQdCUCharTypeInfo, "__builtin__.cuchar", kQdForeignLayoutUInt8,
     QdForeignDescribeAs::kUnsigned, "<foreign c unsigned char %u>"},
    {&kQdCSCharTypeInfo, "__builtin__.cschar", kQdForeignLayoutSInt8, QdForeignDescribeAs::kSigned,
     "<foreign c signed char %d>"},
    {&kQdCCharTypeInfo, "__builtin__.cchar", kQdForeignLayoutSInt8, QdForeignDescribeAs::kCharacter,
     "<foreign c char '%c'>"},
    {&kQdCUShortTypeInfo, "__builtin__.cushort", kQdForeignLayoutUInt16,
     QdForeignDescribeAs::kUnsigned, "<foreign c unsigned short %u>"},
    {&kQdCSShortTypeInfo, "__builtin__.csshort", kQdForeignLayoutSInt16,
     QdForeignDescribeAs::kSigned, "<foreign c signed short %d>"},
    {&kQdCUIntTypeInfo, "__builtin__.cuint", kQdForeignLayoutUInt32, QdForeignDescribeAs::kUnsigned,
     "<foreign c unsigned int %u>"},
    {&kQdCSIntTypeInfo, "__builtin__.csint", kQdForeignLayoutSInt32, QdForeignDescribeAs::kSigned,
     "<foreign c signed int %d>"},
    {&kQdCULongTypeInfo, "__builtin__.culong", kQdForeignLayoutUInt64,
     QdForeignDescribeAs::kUnsignedLong, "<foreign c unsigned long %lu>"},
    {&kQdCSLongTypeInfo, "__builtin__.cslong", kQdForeignLayoutSInt64,
     QdForeignDescribeAs::kSignedLong, "<foreign c signed long %ld>"},
    {&kQdCULongLongTypeInfo, "__builtin__.culonglong", kQdForeignLayoutUInt64,
     QdForeignDescribeAs::kUnsignedLongLong, "<foreign c unsigned long long %llu>"},
    {&kQdCSLongLongTypeInfo, "__builtin__.cslonglong", kQdForeignLayoutSInt64,
     QdForeignDescribeAs::kSignedLongLong, "<foreign c signed long long %lld>"},
    {&kQdUIntTypeInfo, "__builtin__.uint", kQdForeignLayoutUInt32, QdForeignDescribeAs::kUnsigned,
     "<foreign unsigned integer %u>"},
    {&kQdSIntTypeInfo, "__builtin__.sint", kQdForeignLayoutSInt32, QdForeignDescribeAs::kSigned,
     "<foreign signed integer %d>"},
};

// The culong and cslong rows load 8 bytes and format them with %lu and %ld. Where long had 4
// bytes, both the load and the record size would be wrong, so such a build stops here.
static_assert(sizeof(long) == 8, "the C long types are laid out as 64-bit integers");

struct QdForeignErrorType {
  QdTypeInfoRef *global;
  const char *name;
  const char *message;
};

// The %{...} markers are named placeholders in the message handed to the error type; the code that
// throws the error has to supply values under these same names.
const QdForeignErrorType kQdForeignErrorTypes[] = {
    {&kQdForeignImportErrorTypeInfo, "zortavel.lang.ForeignTypeImportError",
     "error importing foreign '%{type}' value: %{reason}"},
    {&kQdForeignExportErrorTypeInfo, "zortavel.lang.ForeignTypeExportError",
     "error exporting foreign '%{type}' value: %{reason}"},
    {&kQdForeignAggregateExportErrorTypeInfo, "zortavel.lang.ForeignAggregateExportError",
     "error exporting aggregate field %{field}: %{reason}"},
};

// Looks the builtin up by the descriptor's address inside its type, not by comparing fields. A
// copy of a builtin descriptor, even with identical contents, therefore yields null. The scan is
// linear over the table.
const QdForeignBuiltin *QdForeignBuiltinOfDescriptor(const QdForeignTypeDescriptor *descriptor) {
  for (const QdForeignBuiltin &builtin : kQdForeignBuiltins) {
    // During start-up the later slots are still null, and after shutdown they all are; the type
    // lookup must not be given those.
    if (*builtin.global == nullptr) continue;
    QdTypeInfoRef foreign = QdTypeInfoBoundOrSelf(*builtin.global);
    if (foreign != nullptr && &foreign->foreign.descriptor == descriptor) return &builtin;
  }
  return nullptr;
}

// Zero-extends to 64 bits. Pass it only unsigned layout codes: anything not listed is read as 8
// bytes, which would run past narrower contents.
uint64_t LoadUnsigned(QdForeignLayoutCode code, const void *contents) {
  switch (code) {
    case kQdForeignLayoutUInt8:
      return QdForeignLoad<uint8_t>(contents);
    case kQdForeignLayoutUInt16:
      return QdForeignLoad<uint16_t>(contents);
    case kQdForeignLayoutUInt32:
      return QdForeignLoad<uint32_t>(contents);
    default:
      return QdForeignLoad<uint64_t>(contents);
  }
}

// Sign-extends to 64 bits, so an 8-bit -2 comes back as -2 and not 254. As with LoadUnsigned,
// codes not listed are read as 8 bytes.
int64_t LoadSigned(QdForeignLayoutCode code, const void *contents) {
  switch (code) {
    case kQdForeignLayoutSInt8:
      return QdForeignLoad<int8_t>(contents);
    case kQdForeignLayoutSInt16:
      return QdForeignLoad<int16_t>(contents);
    case kQdForeignLayoutSInt32:
      return QdForeignLoad<int32_t>(contents);
    default:
      return QdForeignLoad<int64_t>(contents);
  }
}

bool QdForeignDescribeBuiltin(const QdForeignBuiltin *builtin, const void *contents,
                              QdStringRef *r_description) {
  QdForeignLayoutCode code = builtin->code;
  const char *format = builtin->format;
  // Each cast makes the argument the exact type its format conversion expects, since a variadic
  // call does no such conversion. The value was widened to 64 bits by the loader, and narrowing it
  // again loses nothing because the rows pair each kind with a layout that fits.
  switch (builtin->describe_as) {
    case QdForeignDescribeAs::kBoolean:
      return QdStringCreateWithCString(
          QdForeignLoad<uint8_t>(contents) != 0 ? builtin->format : builtin->false_format,
          r_description);
    case QdForeignDescribeAs::kUnsigned:
      return QdStringFormat(r_description, format,
                            static_cast<unsigned int>(LoadUnsigned(code, contents)));
    case QdForeignDescribeAs::kSigned:
      return QdStringFormat(r_description, format, static_cast<int>(LoadSigned(code, contents)));
    case QdForeignDescribeAs::kUnsignedLongLong:
      return QdStringFormat(r_description, format,
                            static_cast<unsigned long long>(LoadUnsigned(code, contents)));
    case QdForeignDescribeAs::kSignedLongLong:
      return QdStringFormat(r_description, format,
                            static_cast<long long>(LoadSigned(code, contents)));
    case QdForeignDescribeAs::kUnsignedLong:
      return QdStringFormat(r_description, format,
                            static_cast<unsigned long>(LoadUnsigned(code, contents)));
    case QdForeignDescribeAs::kSignedLong:
      return QdStringFormat(r_description, format, static_cast<long>(LoadSigned(code, contents)));
    case QdForeignDescribeAs::kSize:
      return QdStringFormat(r_description, format,
                            static_cast<size_t>(LoadUnsigned(code, contents)));
    case QdForeignDescribeAs::kSignedSize:
      return QdStringFormat(r_description, format,
                            static_cast<ssize_t>(LoadSigned(code, contents)));
    case QdForeignDescribeAs::kCharacter:
      return QdStringFormat(r_description, format, static_cast<int>(LoadSigned(code, contents)));
    case QdForeignDescribeAs::kReal: {
      // Float contents are only 4 bytes, so they need their own load before widening; reading them
      // as a double would take in 4 bytes beyond them.
      double value = code == kQdForeignLayoutFloat
                         ? static_cast<double>(QdForeignLoad<float>(contents))
                         : QdForeignLoad<double>(contents);
      return QdStringFormat(r_description, format, value);
    }
    case QdForeignDescribeAs::kPointer:
      return QdStringFormat(r_description, format, QdForeignLoad<void *>(contents));
  }
  // Reached only if describe_as holds none of the enumerators; r_description is then left unset.
  return false;
}

// Each builtin's describe knows its own row, so a descriptor copied into another type still
// describes with the row's format.
using QdForeignDescribeFunction = bool (*)(const QdForeignTypeDescriptor *, const void *,
                                           QdStringRef *);

// A describe operation receives a descriptor but no row, and a descriptor does not say which
// builtin it came from. Making the row a template argument gives each row its own plain function
// pointer that carries it.
template <size_t Row>
bool QdForeignDescribeRow(const QdForeignTypeDescriptor *descriptor, const void *contents,
                          QdStringRef *r_description) {
  return QdForeignDescribeBuiltin(&kQdForeignBuiltins[Row], contents, r_description);
}

// Expands the index pack 0, 1, 2, ... into one QdForeignDescribeRow instance per index, so element
// i of the result describes row i.
template <size_t... Rows>
constexpr std::array<QdForeignDescribeFunction, sizeof...(Rows)> QdForeignDescribeRows(
    std::index_sequence<Rows...>) {
  return {QdForeignDescribeRow<Rows>...};
}

constexpr size_t kQdForeignBuiltinCount =
    sizeof(kQdForeignBuiltins) / sizeof(kQdForeignBuiltins[0]);
// Built at compile time with its length taken from the builtin table, so adding a row there adds
// its describer without a second list to maintain.
constexpr auto kQdForeignDescribers =
    QdForeignDescribeRows(std::make_index_sequence<kQdForeignBuiltinCount>{});

// Combines what is particular to the row with what follows from its layout code. It reads other
// types' global slots as they stand at the time of the call, so it must run only after those types
// exist.
QdForeignTypeDescriptor QdForeignBuiltinDescriptor(size_t row) {
  const QdForeignBuiltin &builtin = kQdForeignBuiltins[row];
  const QdForeignCodeOps &ops = kQdForeignCodeOps[builtin.code];
  bool is_pointer = builtin.code == kQdForeignLayoutPointer;
  QdForeignTypeDescriptor descriptor = {};
  descriptor.size = ops.size;
  descriptor.baseType = kQdNullTypeInfo;
  // The boolean and number types must be set up before the foreign types, because this takes the
  // slot's present value and is not updated later.
  descriptor.bridgeType = ops.bridge != nullptr ? *ops.bridge : kQdNullTypeInfo;
  // Points into the static table rather than at a local, so the layout remains valid after this
  // function returns.
  descriptor.layout = &builtin.code;
  descriptor.layoutLength = 1;
  // Only pointers have a ready-made initial value, null. The other builtins carry no initialize,
  // so code that calls it through a descriptor has to test for null first.
  descriptor.initialize = is_pointer ? InitializePointer : nullptr;
  descriptor.finalize = FinalizeNothing;
  descriptor.isDefined = is_pointer ? PointerIsDefined : nullptr;
  descriptor.move = MoveBytes;
  descriptor.copy = CopyBytes;
  descriptor.equal = ops.equal;
  descriptor.hash = ops.hash;
  descriptor.importValue = ops.importValue;
  descriptor.exportValue = ops.exportValue;
  descriptor.describe = kQdForeignDescribers[row];
  // Depends on the row order. Bool in row 3 reads the uint32 slot filled by row 0, and float in
  // row 4 reads the double slot filled by row 2; moved ahead of them, they would pick up a null
  // type.
  descriptor.promotedType = ops.promoted != nullptr ? *ops.promoted : kQdNullTypeInfo;
  descriptor.promote = ops.promote;
  return descriptor;
}

// Creates the row's named type and stores it in the row's slot. The local string and name
// references are released on success and on failure alike, so a false return leaks neither.
bool QdForeignRegisterBuiltin(size_t row) {
  const QdForeignBuiltin &builtin = kQdForeignBuiltins[row];
  QdForeignTypeDescriptor descriptor = QdForeignBuiltinDescriptor(row);
  QdStringRef string;
  if (!QdStringCreateWithCString(builtin.name, &string)) return false;
  QdNameRef name;
  bool made = QdNameCreate(string, &name);
  QdValueRelease(string);
  if (!made) return false;
  // The slot receives a named type, not the foreign type bound to it, which is why other code here
  // goes through QdTypeInfoBoundOrSelf before touching a descriptor.
  made = QdNamedForeignTypeInfoCreate(name, &descriptor, builtin.global);
  QdValueRelease(name);
  return made;
}

// Works like the builtin registration, with the name and message released on every path. The
// domain stays the caller's, as it is shared by all the error types.
bool QdForeignRegisterErrorType(const QdForeignErrorType &error_type, QdNameRef domain) {
  QdNameRef name;
  if (!QdNameCreateWithNativeChars(error_type.name, static_cast<uint32_t>(strlen(error_type.name)),
                                   &name))
    return false;
  QdStringRef message;
  if (!QdStringCreateWithCString(error_type.message, &message)) {
    QdValueRelease(name);
    return false;
  }
  bool made = QdNamedErrorTypeInfoCreate(name, domain, message, error_type.global);
  QdValueRelease(message);
  QdValueRelease(name);
  return made;
}

// The foreign type a value was made with, behind its stored (often named) type; null when a
// named type has since been unbound.
QdTypeInfoRef QdForeignValueTypeOf(QdValueRef value) {
  return QdTypeInfoBoundOrSelf(static_cast<__QdForeignValue *>(value)->type_info);
}

// The value steps of code 15.

void QdForeignValueFinalize(QdValueRef value) {
  // Order matters: the contents are finalised while the type is still held, because the finalize
  // function is read from the descriptor inside that type. Releasing the type first could free it.
  __QdForeignValue *record = static_cast<__QdForeignValue *>(value);
  // A value whose contents were never filled has no type yet and nothing to finalise.
  if (record->type_info == nullptr) return;
  QdTypeInfoRef foreign = QdForeignValueTypeOf(value);
  // With the named type unbound there is no descriptor to ask, so the contents are not finalised,
  // but the reference to the named type is still dropped.
  if (foreign != nullptr) foreign->foreign.descriptor.finalize(QdForeignValueContentsOf(value));
  QdValueRelease(record->type_info);
}

// Compares the resolved foreign types by identity, so values made through a named type and through
// its bound foreign type can be equal. Values of different foreign types are unequal even with the
// same bytes, and so are values whose type is unbound.
bool QdForeignValueIsEqual(QdValueRef left, QdValueRef right) {
  QdTypeInfoRef foreign = QdForeignValueTypeOf(left);
  if (foreign == nullptr || foreign != QdForeignValueTypeOf(right)) return false;
  const QdForeignTypeDescriptor *descriptor = &foreign->foreign.descriptor;
  bool equal = false;
  // A comparison that fails counts as unequal, since this step has no way to report an error.
  if (!descriptor->equal(descriptor, QdForeignValueContentsOf(left),
                         QdForeignValueContentsOf(right), &equal))
    return false;
  return equal;
}

// The type is not mixed in, so equal numbers in different types may collide, which is harmless as
// equality separates them. An unbound type or a failing hash operation gives 0.
uint32_t QdForeignValueHash(QdValueRef value) {
  QdTypeInfoRef foreign = QdForeignValueTypeOf(value);
  if (foreign == nullptr) return 0;
  const QdForeignTypeDescriptor *descriptor = &foreign->foreign.descriptor;
  uint32_t hash = 0;
  if (!descriptor->hash(descriptor, QdForeignValueContentsOf(value), &hash)) return 0;
  return hash;
}

bool QdForeignValueDescribe(QdValueRef value, QdStringRef *r_description) {
  QdTypeInfoRef foreign = QdForeignValueTypeOf(value);
  if (foreign != nullptr && foreign->foreign.descriptor.describe != nullptr) {
    const QdForeignTypeDescriptor *descriptor = &foreign->foreign.descriptor;
    // Passes the descriptor of the value's own type, so a type that reuses a builtin's describe
    // still gets that builtin's text.
    return descriptor->describe(descriptor, QdForeignValueContentsOf(value), r_description);
  }
  // The fallback for an unbound type or a type without describe prints the address of the value
  // record, not its contents.
  return QdStringFormat(r_description, "<foreign: %p>", value);
}

// The initialisers are positional, so their order must follow the fields of QdValueTypeOps.
const QdValueTypeOps kQdForeignValueTypeOps = {
    QdForeignValueFinalize, nullptr, QdForeignValueIsEqual, QdForeignValueHash,
    QdForeignValueDescribe,
};

// Allocates a value of the type and fills its contents with fill(descriptor, contents). The
// value takes the type only once its contents are filled, so a failed fill frees the record
// without finalising contents that were never made.
template <typename Fill>
bool QdForeignValueMake(QdTypeInfoRef type, Fill fill, QdForeignValueRef *r_value) {
  QdTypeInfoRef foreign = QdTypeInfoBoundOrSelf(type);
  // A named type with nothing bound to it has no size or operations, so this throws before
  // anything is allocated.
  if (foreign == nullptr) return QdErrorThrowUnboundType(type);
  const QdForeignTypeDescriptor *descriptor = &foreign->foreign.descriptor;
  // Keeps the addition below from wrapping. The contents start at offset 16, so a uint8 record
  // takes 17 bytes, while a size within 16 of SIZE_MAX would wrap round to a tiny allocation that
  // the fill would overrun.
  if (descriptor->size > SIZE_MAX - kQdForeignValueContentsOffset) return QdErrorThrowOutOfMemory();
  QdValueRef record;
  if (!QdValueCreateRaw(kQdValueTypeCodeForeignValue,
                        kQdForeignValueContentsOffset + static_cast<size_t>(descriptor->size),
                        &record))
    return false;
  if (!fill(descriptor, QdForeignValueContentsOf(record))) {
    // This release leads to QdForeignValueFinalize, which returns early because type_info is still
    // null. That relies on QdValueCreateRaw handing back a record with type_info clear.
    QdValueRelease(record);
    return false;
  }
  // Stores the type as the caller gave it, named or not, and not the resolved one, so the value
  // keeps its name. The reference taken here is the one QdForeignValueFinalize releases.
  static_cast<__QdForeignValue *>(record)->type_info =
      static_cast<QdTypeInfoRef>(QdValueRetain(type));
  *r_value = static_cast<QdForeignValueRef>(record);
  return true;
}

}  // namespace

extern "C" {

QdTypeInfoRef QdForeignBuiltinTypeOfDescriptor(const QdForeignTypeDescriptor *descriptor) {
  const QdForeignBuiltin *builtin = QdForeignBuiltinOfDescriptor(descriptor);
  // Returns the named type from the slot without retaining it.
  return builtin != nullptr ? *builtin->global : nullptr;
}

// Fills the record through the type's copy operation, so the caller keeps its own contents and
// still has to finalise them if the type needs it.
bool QdForeignValueCreate(QdTypeInfoRef type, const void *contents, QdForeignValueRef *r_value) {
  return QdForeignValueMake(
      type,
      [contents](const QdForeignTypeDescriptor *descriptor, void *target) {
        return descriptor->copy(descriptor, contents, target);
      },
      r_value);
}

// Fills the record through the type's move operation. If the type is unbound or the allocation
// fails, move is never called and the caller's contents are untouched.
bool QdForeignValueCreateAndRelease(QdTypeInfoRef type, void *contents,
                                    QdForeignValueRef *r_value) {
  return QdForeignValueMake(
      type,
      [contents](const QdForeignTypeDescriptor *descriptor, void *target) {
        return descriptor->move(descriptor, contents, target);
      },
      r_value);
}

// The public header repeats parts of the record layout as constants of its own; these checks stop
// the build if the record and those constants drift apart.
static_assert(kQdForeignValueHeaderContentsOffset == kQdForeignValueContentsOffset);
static_assert(kQdForeignValueHeaderTypeCodeShift == kQdValueTypeCodeShift &&
              kQdValueTypeCodeForeignValue == 15);
static_assert(kQdForeignValueHeaderInternedFlag == kQdValueFlagInterned);
// An 8-byte header plus the type pointer makes 16, already a multiple of 8, so contents follow the
// record without padding.
static_assert(sizeof(__QdValue) == 8 && sizeof(__QdTypedValue) == 16);

// Plain address arithmetic with no checks: the value must be non-null and a foreign value. The
// result points into the record and is valid only while the value is held.
void *QdForeignValueGetContentsPtr(QdValueRef value) {
  return QdForeignValueContentsOf(value);
}

// Gives access to the contents for changing them in place, only when no other holder could see the
// change. Null tells the caller to make a new value instead.
void *QdForeignValueGetContentsIfSoleHolder(QdValueRef value, QdTypeInfoRef type) {
  // The tests rely on short-circuit order: null comes before reading the header, and the type code
  // before the cast that reads type_info. The type is compared by identity, so a named type does
  // not match the foreign type bound to it. An interned value is refused even with a single
  // reference.
  if (value == nullptr || QdValueTypeCodeOf(value) != kQdValueTypeCodeForeignValue ||
      static_cast<__QdTypedValue *>(value)->type_info != type ||
      QdValueHeader(value)->references != 1 ||
      (QdValueGetFlagsOf(value) & kQdValueFlagInterned) != 0)
    return nullptr;
  return QdForeignValueContentsOf(value);
}

// Recognises the type by its import function, so it holds for bool and cbool and also for other
// descriptors that carry the same function. A null descriptor gives false.
bool QdForeignTypeDescriptorImportsBoolean(const QdForeignTypeDescriptor *descriptor) {
  return descriptor != nullptr && descriptor->importValue == QdForeignBooleanImport;
}

bool QdForeignValueExport(QdTypeInfoRef type, QdValueRef value, QdForeignValueRef *r_value) {
  QdTypeInfoRef foreign = QdTypeInfoBoundOrSelf(type);
  if (foreign == nullptr) return QdErrorThrowUnboundType(type);
  // The builtin pointer type has no export operation, so this has to be settled before the lambda
  // below calls through the field.
  if (foreign->foreign.descriptor.exportValue == nullptr) return false;
  return QdForeignValueMake(
      type,
      [value](const QdForeignTypeDescriptor *descriptor, void *target) {
        // The false is the release argument: the script value stays with the caller, whether or
        // not the export succeeds.
        return descriptor->exportValue(descriptor, value, false, target);
      },
      r_value);
}

// This and the accessors that follow return borrowed references straight from the slots, so a
// caller that keeps one must retain it. They give null before start-up has filled the slots and
// after shutdown.
QdTypeInfoRef QdForeignBoolTypeInfo(void) {
  return kQdBoolTypeInfo;
}
QdTypeInfoRef QdForeignUInt8TypeInfo(void) {
  return kQdUInt8TypeInfo;
}
QdTypeInfoRef QdForeignSInt8TypeInfo(void) {
  return kQdSInt8TypeInfo;
}
QdTypeInfoRef QdForeignUInt16TypeInfo(void) {
  return kQdUInt16TypeInfo;
}
QdTypeInfoRef QdForeignSInt16TypeInfo(void) {
  return kQdSInt16TypeInfo;
}
QdTypeInfoRef QdForeignUInt32TypeInfo(void) {
  return kQdUInt32TypeInfo;
}
QdTypeInfoRef QdForeignSInt32TypeInfo(void) {
  return kQdSInt32TypeInfo;
}
QdTypeInfoRef QdForeignUInt64TypeInfo(void) {
  return kQdUInt64TypeInfo;
}
QdTypeInfoRef QdForeignSInt64TypeInfo(void) {
  return kQdSInt64TypeInfo;
}
QdTypeInfoRef QdForeignFloatTypeInfo(void) {
  return kQdFloatTypeInfo;
}
QdTypeInfoRef QdForeignDoubleTypeInfo(void) {
  return kQdDoubleTypeInfo;
}
QdTypeInfoRef QdForeignPointerTypeInfo(void) {
  return kQdPointerTypeInfo;
}
QdTypeInfoRef QdForeignUIntSizeTypeInfo(void) {
  return kQdUIntSizeTypeInfo;
}
QdTypeInfoRef QdForeignSIntSizeTypeInfo(void) {
  return kQdSIntSizeTypeInfo;
}
QdTypeInfoRef QdForeignUIntPtrTypeInfo(void) {
  return kQdUIntPtrTypeInfo;
}
QdTypeInfoRef QdForeignSIntPtrTypeInfo(void) {
  return kQdSIntPtrTypeInfo;
}
QdTypeInfoRef QdForeignNaturalUIntTypeInfo(void) {
  return kQdNaturalUIntTypeInfo;
}
QdTypeInfoRef QdForeignNaturalSIntTypeInfo(void) {
  return kQdNaturalSIntTypeInfo;
}
QdTypeInfoRef QdForeignNaturalFloatTypeInfo(void) {
  return kQdNaturalFloatTypeInfo;
}
QdTypeInfoRef QdForeignCBoolTypeInfo(void) {
  return kQdCBoolTypeInfo;
}
QdTypeInfoRef QdForeignCUCharTypeInfo(void) {
  return kQdCUCharTypeInfo;
}
QdTypeInfoRef QdForeignCCharTypeInfo(void) {
  return kQdCSCharTypeInfo;
}
QdTypeInfoRef QdForeignCSCharTypeInfo(void) {
  return kQdCSCharTypeInfo;
}
QdTypeInfoRef QdForeignCUShortTypeInfo(void) {
  return kQdCUShortTypeInfo;
}
QdTypeInfoRef QdForeignCSShortTypeInfo(void) {
  return kQdCSShortTypeInfo;
}
QdTypeInfoRef QdForeignCUIntTypeInfo(void) {
  return kQdCUIntTypeInfo;
}
QdTypeInfoRef QdForeignCSIntTypeInfo(void) {
  return kQdCSIntTypeInfo;
}
QdTypeInfoRef QdForeignCULongTypeInfo(void) {
  return kQdCULongTypeInfo;
}
QdTypeInfoRef QdForeignCSLongTypeInfo(void) {
  return kQdCSLongTypeInfo;
}
QdTypeInfoRef QdForeignCULongLongTypeInfo(void) {
  return kQdCULongLongTypeInfo;
}
QdTypeInfoRef QdForeignCSLongLongTypeInfo(void) {
  return kQdCSLongLongTypeInfo;
}
QdTypeInfoRef QdForeignUIntTypeInfo(void) {
  return kQdUIntTypeInfo;
}
QdTypeInfoRef QdForeignSIntTypeInfo(void) {
  return kQdSIntTypeInfo;
}

bool QdForeignInitialize(void) {
  // The value steps go in first, so they are in place before any foreign value can be created.
  QdValueRegisterTypeOps(kQdValueTypeCodeForeignValue, &kQdForeignValueTypeOps);
  for (size_t row = 0; row < kQdForeignBuiltinCount; row++) {
    // Stops at the first failure without undoing earlier rows; their types stay in the slots.
    if (!QdForeignRegisterBuiltin(row)) return false;
  }
  QdNameRef domain;
  // The 7 is the length of "runtime" and must change with the text.
  if (!QdNameCreateWithNativeChars("runtime", 7, &domain)) return false;
  bool made = true;
  for (const QdForeignErrorType &error_type : kQdForeignErrorTypes) {
    made = QdForeignRegisterErrorType(error_type, domain);
    // Leaves the loop rather than returning, so the domain name is released on failure too.
    if (!made) break;
  }
  QdValueRelease(domain);
  return made;
}

// Clears each slot after releasing it, so the accessors return null and the builtin lookup skips
// the row instead of using a freed type.
void QdForeignFinalize(void) {
  for (const QdForeignErrorType &error_type : kQdForeignErrorTypes) {
    QdValueRelease(*error_type.global);
    *error_type.global = nullptr;
  }
  // Later builtins retain earlier ones as their promoted types, so release in reverse.
  for (size_t i = kQdForeignBuiltinCount; i-- > 0;) {
    // The loop tests i before decrementing it, so with 33 rows the body sees 32 down to 0 and ends
    // without the unsigned index wrapping inside it. Float is thus released before the double it
    // promotes to.
    QdValueRelease(*kQdForeignBuiltins[i].global);
    *kQdForeignBuiltins[i].global = nullptr;
  }
}

}  // extern "C"
