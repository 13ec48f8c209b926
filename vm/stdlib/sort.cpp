// Sorting of "com.zortavel.sort": the element types are checked, a mutable copy is sorted by
// the foundation's stable merge sort with the chosen comparison, and the sorted list replaces
// the target. Every comparison answers 0 for elements that are equal, so equal elements keep
// their order in both directions.
#include "vm/stdlib/stdlib_errors.h"
#include "vm/stdlib/stdlib_shim.h"
#include "vm/stdlib/type.h"

namespace {

// Routes the exported sorts to a few comparison callbacks, which cast their elements without
// checking them. The text, binary and numeric sorts therefore test the element types first, and
// the general sort picks the callback from the list's common type. SortWith does the copying and
// swapping for these; the handler sort has its own path because an error must be carried out of
// its callback. The caller's list is replaced as the last step, so a failed sort leaves it as it
// was.
int32_t CompareText(void *, QdValueRef left, QdValueRef right) {
  return QdStringCompareTo(static_cast<QdStringRef>(left), static_cast<QdStringRef>(right),
                           kQdStringOptionCompareExact);
}

int32_t CompareBinary(void *, QdValueRef left, QdValueRef right) {
  return QdDataCompareTo(static_cast<QdDataRef>(left), static_cast<QdDataRef>(right));
}

// Fetching as reals lets integers and reals mix in one list. The order comes from comparisons, not
// from a difference, which would turn 0.25 against 0.5 into 0 when cut to an integer.
int32_t CompareNumeric(void *, QdValueRef left, QdValueRef right) {
  double a = QdNumberFetchAsReal(static_cast<QdNumberRef>(left));
  double b = QdNumberFetchAsReal(static_cast<QdNumberRef>(right));
  return a < b ? -1 : a > b ? 1 : 0;
}

int32_t CompareNothing(void *, QdValueRef, QdValueRef) {
  return 0;
}

// The handler's first error is kept and later pairs answer 0, so the machine never runs a
// handler while an error is pending; the sort fails with it once done.
struct HandlerComparison {
  // Borrowed from the caller for the length of the sort; it is neither retained nor released here.
  QdHandlerRef handler;
  // Owned once set: the sort releases it on its failure paths. Being non-null is also the signal
  // that stops further handler calls.
  QdErrorRef error = nullptr;
};

int32_t CompareByHandler(void *context, QdValueRef left, QdValueRef right) {
  auto *comparison = static_cast<HandlerComparison *>(context);
  if (comparison->error != nullptr) return 0;
  // The call gets its own references, released from the same slots afterwards, so the list's
  // references stay balanced.
  QdValueRef arguments[] = {QdValueRetain(left), QdValueRetain(right)};
  QdValueRef result = nullptr;
  bool called = QdHandlerInvoke(comparison->handler, arguments, 2, &result);
  QdValueRelease(arguments[0]);
  QdValueRelease(arguments[1]);
  // A handler that gives no result or one that is not a number counts as answering equal, so the
  // pair keeps its order.
  int32_t order = 0;
  if (!called) {
    // Moves the error from pending into the context, where the sort finds it after the last
    // comparison.
    QdErrorCatch(&comparison->error);
  } else if (result != nullptr && QdValueGetTypeCode(result) == kQdValueTypeCodeNumber) {
    order = QdNumberFetchAsInteger(static_cast<QdNumberRef>(result));
  }
  QdValueRelease(result);
  return order;
}

bool SortWith(QdProperListRef *x_target, bool descending, QdProperListCompareCallback compare,
              void *context) {
  QdProperListRef sorted;
  if (!QdProperListMutableCopy(*x_target, &sorted)) return false;
  // The mutable copy is turned into the final list in the same variable, which from then on holds
  // the only reference this function has to give away.
  if (!QdProperListStableSort(sorted, descending, compare, context) ||
      !QdProperListCopyAndRelease(sorted, &sorted))
    return false;
  // The old list is let go only when its replacement is complete.
  QdValueRelease(*x_target);
  *x_target = sorted;
  return true;
}

// Lists of fewer than two elements are left as they are by every sort, so they pass.
bool RequireType(QdProperListRef list, uint32_t type_code, const char *refusal) {
  // The tests run left to right and stop at the first that holds; the throw returns false, so a
  // refusal makes the whole expression false with the error raised.
  return QdProperListGetLength(list) < 2 || QdProperListIsListOfType(list, type_code) ||
         QdStdlibThrow(refusal);
}

}  // namespace

extern "C" {

bool QdSortExecSortList(QdProperListRef *x_target, bool descending) {
  uint32_t type_code;
  // Tested before the common type, so an empty or one-element list succeeds whatever it holds,
  // even a type with no default comparison.
  if (QdProperListGetLength(*x_target) < 2) return true;
  if (!QdProperListIsHomogeneous(*x_target, &type_code))
    return QdStdlibThrow("list elements are not all of the same type");
  switch (type_code) {
    case kQdValueTypeCodeNumber:
      return SortWith(x_target, descending, CompareNumeric, nullptr);
    case kQdValueTypeCodeString:
      return SortWith(x_target, descending, CompareText, nullptr);
    case kQdValueTypeCodeData:
      return SortWith(x_target, descending, CompareBinary, nullptr);
    // A list can be uniform and still have no order here, for example a list of lists.
    default:
      return QdStdlibThrow("list type does not have default comparison operator");
  }
}

bool QdSortExecSortListText(QdProperListRef *x_target, bool descending) {
  // The type test must stay left of the &&, since CompareText casts the elements to strings.
  return RequireType(*x_target, kQdValueTypeCodeString, "list contains non-string element") &&
         SortWith(x_target, descending, CompareText, nullptr);
}

bool QdSortExecSortListBinary(QdProperListRef *x_target, bool descending) {
  return RequireType(*x_target, kQdValueTypeCodeData, "list contains non-data element") &&
         SortWith(x_target, descending, CompareBinary, nullptr);
}

bool QdSortExecSortListNumeric(QdProperListRef *x_target, bool descending) {
  return RequireType(*x_target, kQdValueTypeCodeNumber, "list contains non-numeric element") &&
         SortWith(x_target, descending, CompareNumeric, nullptr);
}

bool QdSortExecSortListAscending(QdProperListRef *x_target) {
  return QdSortExecSortList(x_target, false);
}
bool QdSortExecSortListDescending(QdProperListRef *x_target) {
  return QdSortExecSortList(x_target, true);
}
bool QdSortExecSortListAscendingText(QdProperListRef *x_target) {
  return QdSortExecSortListText(x_target, false);
}
bool QdSortExecSortListDescendingText(QdProperListRef *x_target) {
  return QdSortExecSortListText(x_target, true);
}
bool QdSortExecSortListAscendingBinary(QdProperListRef *x_target) {
  return QdSortExecSortListBinary(x_target, false);
}
bool QdSortExecSortListDescendingBinary(QdProperListRef *x_target) {
  return QdSortExecSortListBinary(x_target, true);
}
bool QdSortExecSortListAscendingNumeric(QdProperListRef *x_target) {
  return QdSortExecSortListNumeric(x_target, false);
}
bool QdSortExecSortListDescendingNumeric(QdProperListRef *x_target) {
  return QdSortExecSortListNumeric(x_target, true);
}
bool QdSortExecSortListAscendingDateTime(QdProperListRef *x_target) {
  return SortWith(x_target, false, CompareNothing, nullptr);
}
bool QdSortExecSortListDescendingDateTime(QdProperListRef *x_target) {
  return SortWith(x_target, true, CompareNothing, nullptr);
}

// Direction is left to the handler: the sort runs ascending, so a negative answer puts the left
// element first and a handler reverses the order by swapping its signs.
bool QdSortExecSortListUsingHandler(QdProperListRef *x_target, QdSortCompareHandler handler) {
  HandlerComparison comparison;
  comparison.handler = handler;
  QdProperListRef sorted;
  if (!QdProperListMutableCopy(*x_target, &sorted)) return false;
  bool done = QdProperListStableSort(sorted, false, CompareByHandler, &comparison) &&
              QdProperListCopyAndRelease(sorted, &sorted);
  if (!done) {
    QdValueRelease(comparison.error);
    return false;
  }
  // The sort can report success although the handler failed, because the callback answers 0 after
  // an error. Without this test a half-ordered list would replace the target.
  if (comparison.error != nullptr) {
    QdValueRelease(sorted);
    // Raised again only now that no more comparisons run; this function's own reference is dropped
    // after the throw has used it.
    QdErrorThrow(comparison.error);
    QdValueRelease(comparison.error);
    return false;
  }
  QdValueRelease(*x_target);
  *x_target = sorted;
  return true;
}

}  // extern "C"

extern "C" const uint8_t kQdStdlibSortModuleImage[];
extern "C" const size_t kQdStdlibSortModuleImageSize;

// Lists the forms with a fixed direction and the handler sort; those taking a descending flag are
// reached only through the wrappers.
#define QD_SORT_HANDLERS(X)               \
  X(QdSortExecSortListAscending)          \
  X(QdSortExecSortListDescending)         \
  X(QdSortExecSortListAscendingText)      \
  X(QdSortExecSortListDescendingText)     \
  X(QdSortExecSortListAscendingBinary)    \
  X(QdSortExecSortListDescendingBinary)   \
  X(QdSortExecSortListAscendingNumeric)   \
  X(QdSortExecSortListDescendingNumeric)  \
  X(QdSortExecSortListAscendingDateTime)  \
  X(QdSortExecSortListDescendingDateTime) \
  X(QdSortExecSortListUsingHandler)

QD_STDLIB_DEFINE_MODULE("com.zortavel.sort", kQdStdlibSortModuleImage, QD_SORT_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
