// The type-information functions that foreign type records of modules from outside the program
// may name: the foundation's accessors of its builtin and foreign types and its aggregate type
// constructor. Such a module names a function of the program by text, so only these are looked
// up, never an arbitrary exported symbol.
#include "vm/machine/foreign_type_accessors.h"

#include "foundation/foundation.h"

namespace {

// Turns the textual name of a type-information function into its address by scanning one of two
// constant tables, without calling the function. Accessors take no arguments and return the type;
// constructors take a string and report success, with the type passed back through a pointer, so
// the two signatures need separate tables and separate lookups. Both lookups share one comparison
// and give null when no row matches. No lookup changes any state, so they can be made in any
// order.
struct Accessor {
  const char *name;
  QdScriptTypeAccessor function;
};

// A lookup returns whatever pointer stands beside the matched text, so the two halves of a row
// must change together. The names are distinct, so the order of the rows affects only how many
// comparisons a lookup makes.
const Accessor kAccessors[] = {
    {"QdAnyTypeInfo", QdAnyTypeInfo},
    {"QdNullTypeInfo", QdNullTypeInfo},
    {"QdBooleanTypeInfo", QdBooleanTypeInfo},
    {"QdNumberTypeInfo", QdNumberTypeInfo},
    {"QdStringTypeInfo", QdStringTypeInfo},
    {"QdNameTypeInfo", QdNameTypeInfo},
    {"QdDataTypeInfo", QdDataTypeInfo},
    {"QdArrayTypeInfo", QdArrayTypeInfo},
    {"QdListTypeInfo", QdListTypeInfo},
    {"QdSetTypeInfo", QdSetTypeInfo},
    {"QdProperListTypeInfo", QdProperListTypeInfo},
    {"QdStreamTypeInfo", QdStreamTypeInfo},
    {"QdJavaGetObjectTypeInfo", QdJavaGetObjectTypeInfo},
    {"QdForeignBoolTypeInfo", QdForeignBoolTypeInfo},
    {"QdForeignUInt8TypeInfo", QdForeignUInt8TypeInfo},
    {"QdForeignSInt8TypeInfo", QdForeignSInt8TypeInfo},
    {"QdForeignUInt16TypeInfo", QdForeignUInt16TypeInfo},
    {"QdForeignSInt16TypeInfo", QdForeignSInt16TypeInfo},
    {"QdForeignUInt32TypeInfo", QdForeignUInt32TypeInfo},
    {"QdForeignSInt32TypeInfo", QdForeignSInt32TypeInfo},
    {"QdForeignUInt64TypeInfo", QdForeignUInt64TypeInfo},
    {"QdForeignSInt64TypeInfo", QdForeignSInt64TypeInfo},
    {"QdForeignFloatTypeInfo", QdForeignFloatTypeInfo},
    {"QdForeignDoubleTypeInfo", QdForeignDoubleTypeInfo},
    {"QdForeignPointerTypeInfo", QdForeignPointerTypeInfo},
    {"QdForeignUIntSizeTypeInfo", QdForeignUIntSizeTypeInfo},
    {"QdForeignSIntSizeTypeInfo", QdForeignSIntSizeTypeInfo},
    {"QdForeignUIntPtrTypeInfo", QdForeignUIntPtrTypeInfo},
    {"QdForeignSIntPtrTypeInfo", QdForeignSIntPtrTypeInfo},
    {"QdForeignNaturalUIntTypeInfo", QdForeignNaturalUIntTypeInfo},
    {"QdForeignNaturalSIntTypeInfo", QdForeignNaturalSIntTypeInfo},
    {"QdForeignNaturalFloatTypeInfo", QdForeignNaturalFloatTypeInfo},
    {"QdForeignCBoolTypeInfo", QdForeignCBoolTypeInfo},
    {"QdForeignCUCharTypeInfo", QdForeignCUCharTypeInfo},
    {"QdForeignCCharTypeInfo", QdForeignCCharTypeInfo},
    {"QdForeignCSCharTypeInfo", QdForeignCSCharTypeInfo},
    {"QdForeignCUShortTypeInfo", QdForeignCUShortTypeInfo},
    {"QdForeignCSShortTypeInfo", QdForeignCSShortTypeInfo},
    {"QdForeignCUIntTypeInfo", QdForeignCUIntTypeInfo},
    {"QdForeignCSIntTypeInfo", QdForeignCSIntTypeInfo},
    {"QdForeignCULongTypeInfo", QdForeignCULongTypeInfo},
    {"QdForeignCSLongTypeInfo", QdForeignCSLongTypeInfo},
    {"QdForeignCULongLongTypeInfo", QdForeignCULongLongTypeInfo},
    {"QdForeignCSLongLongTypeInfo", QdForeignCSLongLongTypeInfo},
    {"QdForeignUIntTypeInfo", QdForeignUIntTypeInfo},
    {"QdForeignSIntTypeInfo", QdForeignSIntTypeInfo},
};

struct Constructor {
  const char *name;
  QdScriptTypeConstructor function;
};

// These names are unknown to the accessor lookup: "QdAggregateTypeInfo" gives null there and a
// function only here, so the caller must know which kind of function it wants.
const Constructor kConstructors[] = {
    {"QdAggregateTypeInfo", QdAggregateTypeInfo},
};

// Both tables are matched with this option, so changing it changes the names that either lookup
// accepts.
bool Is(QdStringRef text, const char *name) {
  return QdStringIsEqualToCString(text, name, kQdStringOptionCompareExact);
}

}  // namespace

QdScriptTypeAccessor QdScriptLookupForeignTypeAccessor(QdStringRef name) {
  // The first match ends the scan; a name that is not listed is compared with every row before the
  // null below.
  for (const Accessor &accessor : kAccessors)
    if (Is(name, accessor.name)) return accessor.function;
  return nullptr;
}

QdScriptTypeConstructor QdScriptLookupForeignTypeConstructor(QdStringRef name) {
  for (const Constructor &constructor : kConstructors)
    if (Is(name, constructor.name)) return constructor.function;
  return nullptr;
}
