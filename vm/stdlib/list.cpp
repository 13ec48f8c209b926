// Lists of "com.zortavel.list". Reads resolve positions by the library's rules; changes work
// on a mutable copy that replaces the target only when every step succeeded.
#include "vm/stdlib/list.h"

#include <string.h>

#include "vm/stdlib/chunk_address.h"
#include "vm/stdlib/stdlib_errors.h"
#include "vm/stdlib/stdlib_shim.h"

namespace {

// Absent values become kQdNull before they reach a list call, so a stored or searched element is a
// real value reference. Nothing is retained here; the result is borrowed just as the argument was.
QdValueRef Stored(QdValueRef value) {
  return value != nullptr ? value : kQdNull;
}

// Runs the change on a mutable copy of the target and puts the result in its place.
template <typename Change>
bool Mutate(QdProperListRef *x_target, Change change) {
  // The target is read once here and stays untouched until the swap at the end. This also lets a
  // caller pass the same list as source and target, because the source keeps its old contents
  // while the copy changes.
  QdProperListRef copy;
  if (!QdProperListMutableCopy(*x_target, &copy)) return false;
  // After the change, the copy is turned back into an immutable list held in the same variable. If
  // either step fails, the copy is still owned here and has to be released, while the caller's
  // reference still names the old list.
  if (!change(copy) || !QdProperListCopyAndRelease(copy, &copy)) {
    QdValueRelease(copy);
    return false;
  }
  // The old reference is given up only now, when nothing further can fail. Releasing it earlier
  // would leave the caller with a dead reference on a failed change.
  QdValueRelease(*x_target);
  *x_target = copy;
  return true;
}

// The range's elements replaced by the source's.
bool Splice(QdProperListRef *x_target, QdRange range, QdProperListRef source) {
  // Removal comes first, so the insertion offset is the start of the gap. With [a, b, c, d],
  // offset 1 and length 2, the copy becomes [a, d], and inserting [x] at 1 gives [a, x, d]. An
  // empty source makes this a deletion; a range of length 0 makes it an insertion.
  return Mutate(x_target, [&](QdProperListRef list) {
    return QdProperListRemoveElements(list, range.offset, range.length) &&
           QdProperListInsertList(list, source, range.offset);
  });
}

bool ReplaceWithValue(QdProperListRef *x_target, QdRange range, QdValueRef value) {
  // Unlike Splice, this puts the value in as one element, so a value that is itself a list ends up
  // nested. The whole range collapses to that element: a range of three leaves the list two
  // shorter.
  return Mutate(x_target, [&](QdProperListRef list) {
    return QdProperListRemoveElements(list, range.offset, range.length) &&
           QdProperListInsertElement(list, Stored(value), range.offset);
  });
}

// Shared by the handlers that read one element. The caller receives its own reference and must
// release it; when the index does not resolve, the output is not written.
bool FetchElement(QdProperListRef target, int32_t index, QdValueRef *r_value) {
  QdRange range;
  // The resolver turns the script's index, which may be negative to count from the end, into an
  // offset. There is no separate check for an empty list, so the resolver's answer decides that
  // case too.
  if (!QdStdlibResolveElement(target, kQdStdlibUnitElement, index, &range)) return false;
  *r_value = QdValueRetain(QdProperListFetchElementAtIndex(target, range.offset));
  return true;
}

// Resolves against the current list and then replaces, so the list keeps its length. An index that
// fails to resolve ends the call before any copy is made.
bool StoreElement(QdProperListRef *x_target, int32_t index, QdValueRef value) {
  QdRange range;
  return QdStdlibResolveElement(*x_target, kQdStdlibUnitElement, index, &range) &&
         ReplaceWithValue(x_target, range, value);
}

// Both ends are inclusive: passing the same index twice deletes one element. The deletion is a
// splice of the empty list over the resolved range.
bool DeleteRange(QdProperListRef *x_target, int32_t first, int32_t last) {
  QdRange range;
  return QdStdlibResolveRange(*x_target, kQdStdlibUnitElement, first, last, &range) &&
         Splice(x_target, range, kQdEmptyProperList);
}

// The position is a 0-based offset, the number of elements that stay in front: 0 inserts at the
// front and the list's length appends. The zero-length range means that nothing is removed.
bool InsertAt(QdProperListRef *x_target, uint32_t position, QdProperListRef source) {
  return Splice(x_target, QdRangeMake(position, 0), source);
}

// One element as a list of one, so inserting a value and splicing a list share a path.
bool SingletonOf(QdValueRef value, QdProperListRef *r_list) {
  // A named local is needed because the list is created from an array of elements, here the
  // address of this one variable with a count of 1.
  QdValueRef element = Stored(value);
  return QdProperListCreate(&element, 1, r_list);
}

// Resolves the position first, so a bad index fails before the one-element list is built. The
// insertion then goes the same way as splicing a whole list.
bool InsertValueAfter(QdProperListRef *x_target, int32_t index, QdValueRef value) {
  uint32_t position;
  // The wrapper holds the temporary list, which is why no return path releases it by hand.
  QdAutoRef<QdProperListRef> single;
  return QdStdlibResolveAfter(*x_target, kQdStdlibUnitElement, index, &position) &&
         SingletonOf(value, &single) && InsertAt(x_target, position, single);
}

// The counterpart of InsertValueAfter; the two differ only in which resolver turns the index into
// an insertion offset.
bool InsertValueBefore(QdProperListRef *x_target, int32_t index, QdValueRef value) {
  uint32_t position;
  QdAutoRef<QdProperListRef> single;
  return QdStdlibResolveBefore(*x_target, kQdStdlibUnitElement, index, &position) &&
         SingletonOf(value, &single) && InsertAt(x_target, position, single);
}

// A search of the range; first or last match as asked. The position counts from the start of
// the whole list, 0 when nothing matches.
template <typename Needle>
bool FindIn(QdProperListRef haystack, Needle needle, QdRange range, bool last, uint32_t *r_index) {
  // The offset found is relative to the range, not to the list. For a range starting at offset 3
  // and a match at 1 within it, the result is 3 + 1 + 1 = 5. It is read only when something was
  // found, so it may stay unset otherwise.
  uint32_t offset;
  bool found;
  // The static type of the needle picks the search. A list typed QdProperListRef is looked for as
  // a sub-list, whereas one passed as a QdValueRef is looked for as a single nested element.
  if constexpr (std::is_same_v<Needle, QdProperListRef>) {
    // An empty needle counts as not found and gives 0, although QdListEvalContainsElements answers
    // true for it.
    found = QdProperListGetLength(needle) != 0 &&
            (last ? QdProperListLastOffsetOfListInRange(haystack, needle, range, &offset)
                  : QdProperListFirstOffsetOfListInRange(haystack, needle, range, &offset));
  } else {
    // Finding nothing is an ordinary answer, not a failure: the index becomes 0 and the function
    // still returns true.
    found = last ? QdProperListLastIndexOfElementInRange(haystack, needle, range, &offset)
                 : QdProperListFirstIndexOfElementInRange(haystack, needle, range, &offset);
  }
  *r_index = found ? range.offset + offset + 1 : 0;
  return true;
}

template <typename Needle>
bool FindAfter(QdProperListRef haystack, Needle needle, int32_t after, bool last,
               uint32_t *r_index) {
  QdRange range;
  // An empty list answers 0 before the position is resolved, so no value of the position can make
  // the call fail. The comma expression sets the output and returns true.
  if (QdProperListIsEmpty(haystack)) return (*r_index = 0, true);
  return QdStdlibSearchAfter(haystack, kQdStdlibUnitElement, after, &range) &&
         FindIn(haystack, needle, range, last, r_index);
}

template <typename Needle>
bool FindBefore(QdProperListRef haystack, Needle needle, int32_t before, bool last,
                uint32_t *r_index) {
  QdRange range;
  // As in FindAfter, the empty list is answered before the resolver sees the position.
  if (QdProperListIsEmpty(haystack)) return (*r_index = 0, true);
  // The direction is inverted because a search before a position runs backwards: its first match
  // is the nearest one, with the highest offset. If the range covers the first four elements of
  // [a, b, a, b, c], the first "a" is at 3 and the last is at 1.
  return QdStdlibSearchBefore(haystack, kQdStdlibUnitElement, before, true, &range) &&
         FindIn(haystack, needle, range, !last, r_index);
}

}  // namespace

extern "C" {

bool QdListEvalHeadOf(QdProperListRef target, QdValueRef *r_value) {
  return FetchElement(target, 1, r_value);
}

bool QdListEvalTailOf(QdProperListRef target, QdValueRef *r_value) {
  return FetchElement(target, -1, r_value);
}

// The value goes in as one element even when it is a list; QdListSpliceBefore and
// QdListSpliceAfter add the elements of a list instead.
bool QdListExecPushSingleElementOnto(QdValueRef value, bool is_front, QdProperListRef *x_target) {
  return Mutate(x_target, [&](QdProperListRef list) {
    return is_front ? QdProperListPushElementOntoFront(list, Stored(value))
                    : QdProperListPushElementOntoBack(list, Stored(value));
  });
}

// Returns the element itself rather than a success flag, so a null result is the sign of failure.
// An element that was popped belongs to the caller.
QdValueRef QdListExecPopElement(bool is_front, QdProperListRef *x_source) {
  // Checked before any copying so that an empty list raises its own error and stays as it is.
  if (QdProperListIsEmpty(*x_source)) {
    QdStdlibThrow("pop from empty list");
    return nullptr;
  }
  // Starts as null because the failure path below releases it whether or not the pop got far
  // enough to set it.
  QdValueRef element = nullptr;
  bool popped = Mutate(x_source, [&](QdProperListRef list) {
    return is_front ? QdProperListPopFront(list, &element) : QdProperListPopBack(list, &element);
  });
  if (popped) return element;
  // The pop may work on the copy and the final conversion in Mutate still fail. The list then
  // keeps the element, and the reference taken out of the copy has to be dropped.
  QdValueRelease(element);
  return nullptr;
}

bool QdListEvalNumberOfElementsIn(QdProperListRef target, uint32_t *r_count) {
  *r_count = QdProperListGetLength(target);
  return true;
}

bool QdListEvalIsAmongTheElementsOf(QdValueRef needle, QdProperListRef target, bool *r_result) {
  // The search demands somewhere to put the offset, but only whether it found anything matters
  // here.
  uint32_t offset;
  *r_result = QdProperListFirstIndexOfElementInRange(target, Stored(needle), kQdRangeAll, &offset);
  return true;
}

// Looks for the needle as a sub-list, not for its elements one by one. An empty needle is
// contained in every list, and that test comes first, so the search does not run for it.
bool QdListEvalContainsElements(QdProperListRef target, QdProperListRef needle, bool *r_result) {
  uint32_t offset;
  *r_result = QdProperListIsEmpty(needle) ||
              QdProperListFirstOffsetOfListInRange(target, needle, kQdRangeAll, &offset);
  return true;
}

bool QdListEvalBeginsWith(QdProperListRef target, QdProperListRef needle, bool *r_result) {
  *r_result = QdProperListBeginsWithList(target, needle);
  return true;
}

bool QdListEvalEndsWith(QdProperListRef target, QdProperListRef needle, bool *r_result) {
  *r_result = QdProperListEndsWithList(target, needle);
  return true;
}

bool QdListEvalIsEqualTo(QdProperListRef target, QdProperListRef needle, bool *r_result) {
  *r_result = QdProperListIsEqualTo(target, needle);
  return true;
}

// Negates the same comparison that QdListEvalIsEqualTo uses, so the two answers stay opposite.
bool QdListEvalIsNotEqualTo(QdProperListRef target, QdProperListRef needle, bool *r_result) {
  *r_result = !QdProperListIsEqualTo(target, needle);
  return true;
}

bool QdListFetchElementOf(int32_t index, QdProperListRef target, QdValueRef *r_value) {
  return FetchElement(target, index, r_value);
}

bool QdListStoreElementOf(QdValueRef value, int32_t index, QdProperListRef *x_target) {
  return StoreElement(x_target, index, value);
}

// The result is a separate list owned by the caller. Nothing is copied when the range does not
// resolve.
bool QdListFetchElementRangeOf(int32_t start, int32_t finish, QdProperListRef target,
                               QdProperListRef *r_value) {
  QdRange range;
  return QdStdlibResolveRange(target, kQdStdlibUnitElement, start, finish, &range) &&
         QdProperListCopySublist(target, range, r_value);
}

// The range shrinks to a single element: storing x over elements 2 to 3 of [a, b, c, d] gives [a,
// x, d]. QdListSpliceIntoElementRangeOf is the form that spreads a list over the range.
bool QdListStoreElementRangeOf(QdValueRef value, int32_t start, int32_t finish,
                               QdProperListRef *x_target) {
  QdRange range;
  return QdStdlibResolveRange(*x_target, kQdStdlibUnitElement, start, finish, &range) &&
         ReplaceWithValue(x_target, range, value);
}

bool QdListFetchIndexOf(QdProperListRef target, int32_t index, QdValueRef *r_value) {
  return FetchElement(target, index, r_value);
}

bool QdListStoreIndexOf(QdValueRef value, QdProperListRef *x_target, int32_t index) {
  return StoreElement(x_target, index, value);
}

bool QdListStoreBeforeElementOf(QdValueRef value, int32_t index, QdProperListRef *x_target) {
  return InsertValueBefore(x_target, index, value);
}

bool QdListStoreAfterElementOf(QdValueRef value, int32_t index, QdProperListRef *x_target) {
  return InsertValueAfter(x_target, index, value);
}

bool QdListSpliceIntoElementRangeOf(QdProperListRef source, int32_t start, int32_t finish,
                                    QdProperListRef *x_target) {
  QdRange range;
  return QdStdlibResolveRange(*x_target, kQdStdlibUnitElement, start, finish, &range) &&
         Splice(x_target, range, source);
}

// The element gives way to all the elements of the source: splicing [x, y] into element 2 of [a,
// b, c] gives [a, x, y, c]. An empty source therefore deletes the element.
bool QdListSpliceIntoElementOf(QdProperListRef source, int32_t index, QdProperListRef *x_target) {
  QdRange range;
  return QdStdlibResolveElement(*x_target, kQdStdlibUnitElement, index, &range) &&
         Splice(x_target, range, source);
}

bool QdListSpliceBeforeElementOf(QdProperListRef source, int32_t index, QdProperListRef *x_target) {
  uint32_t position;
  return QdStdlibResolveBefore(*x_target, kQdStdlibUnitElement, index, &position) &&
         InsertAt(x_target, position, source);
}

bool QdListSpliceAfterElementOf(QdProperListRef source, int32_t index, QdProperListRef *x_target) {
  uint32_t position;
  return QdStdlibResolveAfter(*x_target, kQdStdlibUnitElement, index, &position) &&
         InsertAt(x_target, position, source);
}

// No index is resolved, so this also works on an empty list.
bool QdListSpliceBefore(QdProperListRef source, QdProperListRef *x_target) {
  return InsertAt(x_target, 0, source);
}

// The length is taken from the list before the change, which is the offset just past its last
// element.
bool QdListSpliceAfter(QdProperListRef source, QdProperListRef *x_target) {
  return InsertAt(x_target, QdProperListGetLength(*x_target), source);
}

bool QdListSpliceIntoFirstElementOf(QdProperListRef source, QdProperListRef *x_target) {
  return QdListSpliceIntoElementOf(source, 1, x_target);
}

bool QdListSpliceIntoLastElementOf(QdProperListRef source, QdProperListRef *x_target) {
  return QdListSpliceIntoElementOf(source, -1, x_target);
}

// Hands out another reference to the shared empty list. Later changes by these handlers do not
// touch it, since Mutate works on a copy.
bool QdListEvalEmpty(QdProperListRef *r_value) {
  *r_value = static_cast<QdProperListRef>(QdValueRetain(kQdEmptyProperList));
  return true;
}

// The loop's state is just a number kept in the iterator pointer, so there is nothing to allocate
// or free. A null iterator reads as index 0. For [a, b] the calls give a and leave 1, give b and
// leave 2, and then return false.
bool QdListRepeatForEachElement(void **x_iterator, QdValueRef *r_iterand,
                                QdProperListRef container) {
  uint32_t length;
  const QdValueRef *elements = QdProperListGetElements(container, &length);
  auto index = reinterpret_cast<uintptr_t>(*x_iterator);
  // At the end both outputs keep their values, so a further call with the same list returns false
  // again.
  if (index >= length) return false;
  *r_iterand = QdValueRetain(elements[index]);
  *x_iterator = reinterpret_cast<void *>(index + 1);
  return true;
}

bool QdListFetchFirstElementOf(QdProperListRef target, QdValueRef *r_value) {
  return FetchElement(target, 1, r_value);
}

bool QdListFetchLastElementOf(QdProperListRef target, QdValueRef *r_value) {
  return FetchElement(target, -1, r_value);
}

bool QdListStoreFirstElementOf(QdValueRef value, QdProperListRef *x_target) {
  return StoreElement(x_target, 1, value);
}

bool QdListStoreLastElementOf(QdValueRef value, QdProperListRef *x_target) {
  return StoreElement(x_target, -1, value);
}

// The same index for both ends makes a range of one element.
bool QdListExecDeleteElementOf(int32_t index, QdProperListRef *x_target) {
  return DeleteRange(x_target, index, index);
}

bool QdListExecDeleteElementRangeOf(int32_t start, int32_t finish, QdProperListRef *x_target) {
  return DeleteRange(x_target, start, finish);
}

bool QdListExecDeleteFirstElementOf(QdProperListRef *x_target) {
  return DeleteRange(x_target, 1, 1);
}

// Index -1 at both ends names the last element without reading the length.
bool QdListExecDeleteLastElementOf(QdProperListRef *x_target) {
  return DeleteRange(x_target, -1, -1);
}

bool QdListEvalIndexOfElement(bool is_last, QdValueRef needle, QdProperListRef haystack,
                              uint32_t *r_index) {
  return FindIn(haystack, Stored(needle), kQdRangeAll, is_last, r_index);
}

bool QdListEvalIndexOfElementAfter(bool is_last, QdValueRef needle, int32_t after,
                                   QdProperListRef haystack, uint32_t *r_index) {
  return FindAfter(haystack, Stored(needle), after, is_last, r_index);
}

// With is_last false this gives the match nearest to the position, since FindBefore searches
// backwards.
bool QdListEvalIndexOfElementBefore(bool is_last, QdValueRef needle, int32_t before,
                                    QdProperListRef haystack, uint32_t *r_index) {
  return FindBefore(haystack, Stored(needle), before, is_last, r_index);
}

bool QdListEvalOffsetOfList(bool is_last, QdProperListRef needle, QdProperListRef haystack,
                            uint32_t *r_index) {
  return FindIn(haystack, needle, kQdRangeAll, is_last, r_index);
}

bool QdListEvalOffsetOfListAfter(bool is_last, QdProperListRef needle, int32_t after,
                                 QdProperListRef haystack, uint32_t *r_index) {
  return FindAfter(haystack, needle, after, is_last, r_index);
}

bool QdListEvalOffsetOfListBefore(bool is_last, QdProperListRef needle, int32_t before,
                                  QdProperListRef haystack, uint32_t *r_index) {
  return FindBefore(haystack, needle, before, is_last, r_index);
}

bool QdListEvalConcatenate(QdProperListRef left, QdProperListRef right, QdProperListRef *r_result) {
  // Starts as a second reference to the left list, which InsertAt then exchanges for the joined
  // one. The swap releases only this extra reference, so the caller's own reference to the left
  // list is unaffected.
  QdProperListRef joined = static_cast<QdProperListRef>(QdValueRetain(left));
  if (!InsertAt(&joined, QdProperListGetLength(left), right)) {
    // A failed insertion leaves the extra reference to the left list in place, so it must be given
    // back here.
    QdValueRelease(joined);
    return false;
  }
  *r_result = joined;
  return true;
}

bool QdListExecReverseElementsOf(QdProperListRef *x_target) {
  return Mutate(x_target, [](QdProperListRef list) { return QdProperListReverse(list); });
}

}  // extern "C"

// An array of unknown bound carries no size, so the length comes as a separate symbol.
extern "C" const uint8_t kQdStdlibListModuleImage[];
extern "C" const size_t kQdStdlibListModuleImageSize;

// The list takes a macro and applies it to each handler name, so the module definition below can
// generate its entries from one place. A handler has to be entered here for that definition to see
// it.
#define QD_LIST_HANDLERS(X)          \
  X(QdListEvalHeadOf)                \
  X(QdListEvalTailOf)                \
  X(QdListExecPushSingleElementOnto) \
  X(QdListExecPopElement)            \
  X(QdListEvalNumberOfElementsIn)    \
  X(QdListEvalIsAmongTheElementsOf)  \
  X(QdListEvalContainsElements)      \
  X(QdListEvalBeginsWith)            \
  X(QdListEvalEndsWith)              \
  X(QdListEvalIsEqualTo)             \
  X(QdListEvalIsNotEqualTo)          \
  X(QdListFetchElementOf)            \
  X(QdListStoreElementOf)            \
  X(QdListFetchElementRangeOf)       \
  X(QdListStoreElementRangeOf)       \
  X(QdListFetchIndexOf)              \
  X(QdListStoreIndexOf)              \
  X(QdListStoreBeforeElementOf)      \
  X(QdListStoreAfterElementOf)       \
  X(QdListSpliceIntoElementRangeOf)  \
  X(QdListSpliceIntoElementOf)       \
  X(QdListSpliceBeforeElementOf)     \
  X(QdListSpliceAfterElementOf)      \
  X(QdListSpliceBefore)              \
  X(QdListSpliceAfter)               \
  X(QdListEvalEmpty)                 \
  X(QdListRepeatForEachElement)      \
  X(QdListFetchFirstElementOf)       \
  X(QdListFetchLastElementOf)        \
  X(QdListStoreFirstElementOf)       \
  X(QdListStoreLastElementOf)        \
  X(QdListExecDeleteElementOf)       \
  X(QdListExecDeleteElementRangeOf)  \
  X(QdListExecDeleteFirstElementOf)  \
  X(QdListExecDeleteLastElementOf)   \
  X(QdListEvalIndexOfElement)        \
  X(QdListEvalIndexOfElementAfter)   \
  X(QdListEvalIndexOfElementBefore)  \
  X(QdListEvalOffsetOfList)          \
  X(QdListEvalOffsetOfListAfter)     \
  X(QdListEvalOffsetOfListBefore)    \
  X(QdListEvalConcatenate)           \
  X(QdListExecReverseElementsOf)

// The iteration of a repeat over a list's elements runs once an element.
namespace {

using EachElementSteps = QdStdlibSiteCall<QdListRepeatForEachElement, qd_shim_site::kForeignInOut,
                                          qd_shim_site::kReferenceOut, qd_shim_site::kReferenceIn>;

// Out of line, so the shorter way below needs no frame of its own.
[[gnu::noinline]] bool EachElementGeneralCall(QdScriptExecution *execution,
                                              const QdScriptShimSite *site) {
  // Goes through the full argument steps and calls QdListRepeatForEachElement, with the boolean as
  // the result that tells the loop whether to go on.
  return EachElementSteps::call<qd_shim_site::kBooleanResult>(execution, site);
}

// The steady call of the site; the interpreter's loop takes its step without calling it.
bool EachElementSteadyCall(QdScriptExecution *execution, const QdScriptShimSite *site) {
  // A false from the quick step does not by itself end the loop; the general call then decides the
  // result. The quick step must therefore leave the iterator unmoved when it declines, or an
  // element would be skipped.
  return qd_shim_site::StepListElement(execution, site) || EachElementGeneralCall(execution, site);
}

// The site's call until the conditions on the site alone hold, when the steady call takes its
// place.
bool EachElementSiteCall(QdScriptExecution *execution, const QdScriptShimSite *site) {
  using namespace qd_shim_site;
  // The order follows the parameters of QdListRepeatForEachElement: iterator, iterand, container.
  const SiteArgument &iterator = site->arguments[0], &element = site->arguments[1],
                     &container = site->arguments[2];
  constexpr uint32_t kListBit = 1u << kQdValueTypeCodeProperList;
  // Any one of these conditions sends this call the general way and leaves the site's call as it
  // is, so the test runs again next time. The container must admit a proper list, and an element
  // with a record must take plain values.
  if (((site->outputs & 1u) != 0 && !iterator.defined_when_not_null) || iterator.type == nullptr ||
      (container.codes & kListBit) == 0 || (element.record != nullptr && !element.takes_plain))
    return EachElementGeneralCall(execution, site);
  // The conditions depend on the site and not on the values passed, so they need no second test.
  // Later calls through the site go straight to the steady call.
  site->call = EachElementSteadyCall;
  return EachElementSteadyCall(execution, site);
}

// The argument kinds must match those of EachElementSteps, in the same order. The four calls are
// chosen by the kind of result; only the boolean one, in third place, has the faster way.
QdScriptShimSiteCompiled gEachElementSite = {
    QdStdlibShim<QdListRepeatForEachElement>,
    3,
    {qd_shim_site::kForeignInOut, qd_shim_site::kReferenceOut, qd_shim_site::kReferenceIn},
    {EachElementSteps::call<qd_shim_site::kNoResult>,
     EachElementSteps::call<qd_shim_site::kPlainResult>, EachElementSiteCall,
     EachElementSteps::call<qd_shim_site::kReferenceResult>},
    nullptr};
// The constant exists for its initializer, which registers the site when the program's statics are
// set up. It must stay below gEachElementSite, whose address it passes on. The second registration
// runs only if the first succeeded.
const bool gEachElementSiteRegistered = QdScriptRegisterShimSiteCall(&gEachElementSite) &&
                                        QdScriptSetListElementSiteCall(EachElementSteadyCall);

}  // namespace

QD_STDLIB_DEFINE_MODULE("com.zortavel.list", kQdStdlibListModuleImage, QD_LIST_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
