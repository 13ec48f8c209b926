// The "com.zortavel.foreign" module: its shims hand the module's types their type information
// (the foundation's numeric and pointer types, and the three C string types defined here).
// A C string value holds one pointer to a zero-terminated buffer it owns; null means the value
// is not defined and imports as the empty string.
#include "vm/stdlib/foreign.h"

#include <string.h>

#include "vm/stdlib/stdlib_shim.h"

extern "C" const uint8_t kQdStdlibForeignModuleImage[];
extern "C" const size_t kQdStdlibForeignModuleImageSize;

// Null until QdForeignModuleInitialize creates it as its last step. RefuseNul raises it, so
// exports depend on the module having been initialised.
QdTypeInfoRef kQdForeignNullInZStringErrorTypeInfo = nullptr;

namespace {

// Each variable owns one reference from initialisation until QdForeignModuleFinalize releases it
// and sets it back to null.
QdTypeInfoRef gNativeCStringType = nullptr;
QdTypeInfoRef gWStringType = nullptr;
QdTypeInfoRef gUTF8StringType = nullptr;

// Shared by all three descriptors, which keep its address; as a namespace constant it outlives
// them.
const QdForeignLayoutCode kPointerLayout[] = {kQdForeignLayoutPointer};

// What differs between the three kinds: the width of a unit and the conversions.
template <typename Unit>
struct CString {
  // Returns the slot itself by reference, so callers can replace the pointer; the const overload
  // below hands out only its value.
  static Unit *&PointerOf(void *contents) { return *static_cast<Unit **>(contents); }
  static Unit *PointerOf(const void *contents) { return *static_cast<Unit *const *>(contents); }

  // Counts units, not bytes, and leaves out the terminator. The pointer must not be null, so the
  // callers test for that first.
  static size_t Length(const Unit *units) {
    size_t length = 0;
    while (units[length] != 0) length++;
    return length;
  }

  // A new value starts undefined, and the null keeps Finalize from freeing an indeterminate
  // pointer.
  static bool Initialize(void *contents) {
    PointerOf(contents) = nullptr;
    return true;
  }
  // Clearing the slot after freeing makes the value read as undefined and keeps the old buffer
  // from being freed twice.
  static void Finalize(void *contents) {
    QdMemoryDeallocate(PointerOf(contents));
    PointerOf(contents) = nullptr;
  }
  static bool IsDefined(const void *contents) { return PointerOf(contents) != nullptr; }
  // The buffer changes hands without a copy, and clearing the source keeps one owner. Whatever the
  // target held is overwritten and not freed, so it must not own a buffer at this point.
  static bool Move(const QdForeignTypeDescriptor *, void *source, void *target) {
    PointerOf(target) = PointerOf(source);
    PointerOf(source) = nullptr;
    return true;
  }
  static bool Copy(const QdForeignTypeDescriptor *, const void *source, void *target) {
    const Unit *units = PointerOf(source);
    // An undefined value copies as undefined, with no allocation; Length could not read a null
    // pointer.
    if (units == nullptr) {
      PointerOf(target) = nullptr;
      return true;
    }
    void *copy = nullptr;
    // The extra unit carries the terminator along: three char16_t units take (3 + 1) * 2 = 8
    // bytes. If the allocation fails, the target is left unwritten.
    if (!QdMemoryAllocateCopy(units, (Length(units) + 1) * sizeof(Unit), &copy)) return false;
    PointerOf(target) = static_cast<Unit *>(copy);
    return true;
  }
  // Two values holding null are equal only when they are the same storage.
  static bool Equal(const QdForeignTypeDescriptor *, const void *left, const void *right,
                    bool *r_equal) {
    const Unit *a = PointerOf(left), *b = PointerOf(right);
    if (a == nullptr || b == nullptr) {
      *r_equal = left == right;
      return true;
    }
    // The walk stops at the first difference or at a shared terminator, so neither buffer is read
    // past its end. For "ab" and "abc" it stops at index 2, where 0 differs from "c", and they are
    // unequal. Units are compared as they are, with no folding of case or form.
    size_t i = 0;
    while (a[i] == b[i] && a[i] != 0) i++;
    *r_equal = a[i] == b[i];
    return true;
  }
  // Agrees with Equal: buffers with the same units hash the same bytes, terminator left out, and
  // null hashes to 0 because no contents can be read.
  static bool Hash(const QdForeignTypeDescriptor *, const void *contents, uint32_t *r_hash) {
    const Unit *units = PointerOf(contents);
    *r_hash = units == nullptr ? 0 : QdHashBytes(units, Length(units) * sizeof(Unit));
    return true;
  }
};

// Gives the UTF-8 conversion the two-argument shape that Import takes as a template parameter. The
// length stops short of the terminator, which is not part of the text.
bool CreateWithUTF8(const char *chars, QdStringRef *r_string) {
  return QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(chars),
                                 static_cast<uint32_t>(strlen(chars)), kQdStringEncodingUTF8, false,
                                 r_string);
}

// As above, but the string creation takes the buffer over, so the caller must not use or free it
// after success.
bool CreateWithUTF8AndRelease(char *chars, QdStringRef *r_string) {
  return QdStringCreateWithBytesAndRelease(reinterpret_cast<uint8_t *>(chars),
                                           static_cast<uint32_t>(strlen(chars)),
                                           kQdStringEncodingUTF8, false, r_string);
}

// Null imports as the empty string; a buffer handed over passes to the new string.
template <typename Unit, bool (*Create)(const Unit *, QdStringRef *),
          bool (*CreateAndRelease)(Unit *, QdStringRef *)>
bool Import(const QdForeignTypeDescriptor *, void *contents, bool take_over, QdValueRef *r_value) {
  Unit *units = CString<Unit>::PointerOf(contents);
  // The bridge type is the string type, so the result slot can be filled as a string reference
  // directly.
  auto *r_string = reinterpret_cast<QdStringRef *>(r_value);
  // Tested before take_over is looked at, because both creation functions read units up to a
  // terminator and null has none.
  if (units == nullptr) return QdStringCreateWithCString("", r_string);
  // Without take_over the value keeps its buffer and stays defined; the string is made from its
  // contents.
  if (!take_over) return Create(units, r_string);
  // The slot is emptied before the hand-over, so a later Finalize of this value cannot free a
  // buffer that now belongs to the string.
  CString<Unit>::PointerOf(contents) = nullptr;
  return CreateAndRelease(units, r_string);
}

// A zero-terminated buffer cannot carry U+0000: it would end the text early.
bool RefuseNul(QdStringRef string) {
  uint32_t at;
  if (!QdStringFirstIndexOfChar(string, 0, 0, kQdStringOptionCompareExact, &at)) return true;
  return QdErrorCreateAndThrow(kQdForeignNullInZStringErrorTypeInfo, nullptr);
}

template <typename Unit, bool (*Convert)(QdStringRef, Unit **)>
bool Export(const QdForeignTypeDescriptor *, QdValueRef value, bool release, void *contents) {
  auto string = static_cast<QdStringRef>(value);
  Unit *units = nullptr;
  // The check comes before the conversion, so a refused string never has a buffer allocated for
  // it.
  if (!RefuseNul(string) || !Convert(string, &units)) return false;
  // Written only once the conversion has succeeded. The value now owns the buffer, and Finalize
  // frees it; an earlier pointer in the slot is overwritten, not freed.
  CString<Unit>::PointerOf(contents) = units;
  // The caller's reference is given up only on success, so after a failure the caller still holds
  // the string and must release it.
  if (release) QdValueRelease(value);
  return true;
}

template <typename Unit>
QdForeignTypeDescriptor DescriptorOf(bool (*import_value)(const QdForeignTypeDescriptor *, void *,
                                                          bool, QdValueRef *),
                                     bool (*export_value)(const QdForeignTypeDescriptor *,
                                                          QdValueRef, bool, void *)) {
  using Ops = CString<Unit>;
  // Starting from a zeroed descriptor leaves any field not set below as null or zero.
  QdForeignTypeDescriptor descriptor = {};
  // The size is that of the pointer, not of the text, which lives in its own buffer.
  descriptor.size = sizeof(Unit *);
  descriptor.baseType = kQdNullTypeInfo;
  descriptor.bridgeType = kQdStringTypeInfo;
  descriptor.layout = kPointerLayout;
  descriptor.layoutLength = 1;
  descriptor.initialize = Ops::Initialize;
  descriptor.finalize = Ops::Finalize;
  descriptor.isDefined = Ops::IsDefined;
  descriptor.move = Ops::Move;
  descriptor.copy = Ops::Copy;
  descriptor.equal = Ops::Equal;
  descriptor.hash = Ops::Hash;
  descriptor.importValue = import_value;
  descriptor.exportValue = export_value;
  descriptor.promotedType = kQdNullTypeInfo;
  return descriptor;
}

bool CreateType(const char *name, const QdForeignTypeDescriptor &descriptor,
                QdTypeInfoRef *r_type) {
  return QdNamedForeignTypeInfoCreate(QdNAME(name), &descriptor, r_type);
}

// Holds the addresses of the variables, not their values: they are still null when this table is
// built, and the finaliser has to write null back through them.
QdTypeInfoRef *const kOwnedTypes[] = {&gNativeCStringType, &gWStringType, &gUTF8StringType,
                                      &kQdForeignNullInZStringErrorTypeInfo};

}  // namespace

// Like the two accessors below, returns the stored reference without adding one, and gives null
// before initialisation and after finalisation.
QdTypeInfoRef QdNativeCStringTypeInfo(void) {
  return gNativeCStringType;
}

QdTypeInfoRef QdWStringTypeInfo(void) {
  return gWStringType;
}

QdTypeInfoRef QdUTF8StringTypeInfo(void) {
  return gUTF8StringType;
}

// The chain stops at the first failure and leaves the types made so far in their variables. The
// native and UTF-8 types share the char operations for copying, comparing and freeing, and differ
// only in name and in the conversions given to Import and Export.
bool QdForeignModuleInitialize(void) {
  return CreateType(
             "com.zortavel.foreign.NativeCString",
             DescriptorOf<char>(
                 Import<char, QdStringCreateWithCString, QdStringCreateWithCStringAndRelease>,
                 Export<char, QdStringConvertToCString>),
             &gNativeCStringType) &&
         CreateType(
             "com.zortavel.foreign.WString",
             DescriptorOf<char16_t>(
                 Import<char16_t, QdStringCreateWithWString, QdStringCreateWithWStringAndRelease>,
                 Export<char16_t, QdStringConvertToWString>),
             &gWStringType) &&
         CreateType("com.zortavel.foreign.UTF8String",
                    DescriptorOf<char>(Import<char, CreateWithUTF8, CreateWithUTF8AndRelease>,
                                       Export<char, QdStringConvertToUTF8String>),
                    &gUTF8StringType) &&
         QdNamedErrorTypeInfoCreate(
             QdNAME("com.zortavel.foreign.NullInZStringError"), QdNAME("foreign"),
             QdSTR("cannot export char U+0000 in nul-terminated string buffer"),
             &kQdForeignNullInZStringErrorTypeInfo);
}

// Copes with a start-up that stopped halfway, since a type never created is not unbound. The error
// type is released like the others but skips the unbinding.
void QdForeignModuleFinalize(void) {
  for (QdTypeInfoRef *type : kOwnedTypes) {
    // The names are free again for the next start-up.
    if (*type != nullptr && type != &kQdForeignNullInZStringErrorTypeInfo)
      QdNamedTypeInfoUnbind(*type);
    QdValueRelease(*type);
    *type = nullptr;
  }
}

// The module's types in the order of their shim numbers.
#define QD_FOREIGN_TYPES(X)        \
  X(QdForeignBoolTypeInfo)         \
  X(QdForeignUInt8TypeInfo)        \
  X(QdForeignSInt8TypeInfo)        \
  X(QdForeignUInt16TypeInfo)       \
  X(QdForeignSInt16TypeInfo)       \
  X(QdForeignUInt32TypeInfo)       \
  X(QdForeignSInt32TypeInfo)       \
  X(QdForeignUInt64TypeInfo)       \
  X(QdForeignSInt64TypeInfo)       \
  X(QdForeignFloatTypeInfo)        \
  X(QdForeignDoubleTypeInfo)       \
  X(QdForeignPointerTypeInfo)      \
  X(QdForeignUIntSizeTypeInfo)     \
  X(QdForeignSIntSizeTypeInfo)     \
  X(QdForeignUIntPtrTypeInfo)      \
  X(QdForeignSIntPtrTypeInfo)      \
  X(QdForeignNaturalUIntTypeInfo)  \
  X(QdForeignNaturalSIntTypeInfo)  \
  X(QdForeignNaturalFloatTypeInfo) \
  X(QdForeignCBoolTypeInfo)        \
  X(QdForeignCCharTypeInfo)        \
  X(QdForeignCUCharTypeInfo)       \
  X(QdForeignCSCharTypeInfo)       \
  X(QdForeignCUShortTypeInfo)      \
  X(QdForeignCSShortTypeInfo)      \
  X(QdForeignCUIntTypeInfo)        \
  X(QdForeignCSIntTypeInfo)        \
  X(QdForeignCULongTypeInfo)       \
  X(QdForeignCSLongTypeInfo)       \
  X(QdForeignCULongLongTypeInfo)   \
  X(QdForeignCSLongLongTypeInfo)   \
  X(QdForeignSIntTypeInfo)         \
  X(QdForeignUIntTypeInfo)         \
  X(QdNativeCStringTypeInfo)       \
  X(QdWStringTypeInfo)             \
  X(QdUTF8StringTypeInfo)

// The list's order gives the shim numbers, so inserting or moving an entry renumbers those after
// it. Its last three entries return the variables that the initialiser named here fills.
QD_STDLIB_DEFINE_MODULE("com.zortavel.foreign", kQdStdlibForeignModuleImage, QD_FOREIGN_TYPES,
                        QdForeignModuleInitialize, QdForeignModuleFinalize)
