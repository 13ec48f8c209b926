// Lists and arrays through the machine: positions and ranges by the library's rules, changes
// that leave the target alone when they fail, searches before and after a position, push and
// pop, iteration, and caseless array keys.
#include "tests/vm/stdlib/stdlib_fixture.h"

namespace {

// Each test binds one handler of the list or array module, passes it newly made or retained values
// and compares the text of what comes back. An out parameter gets nothing as a placeholder, and
// where it or the changed target comes last, Outcome reads it directly. Tests that need the
// handler's return value, or a parameter that is not last, use Run and then look at the result or
// at arguments_. Bind has to come before the calls it serves, and every Run discards the values
// kept from the one before, so a value needed later has to be retained first.
class ListTest : public StdlibTest {};

constexpr const char *kList = "com.zortavel.list";

// The new elements belong to QdTestList, which releases them once the list holds them, so the
// caller owns only the returned list. An empty vector gives an empty list.
QdValueRef Ints(std::vector<int32_t> values) {
  std::vector<QdValueRef> elements;
  for (int32_t value : values) elements.push_back(QdTestInt(value));
  return QdTestList(elements);
}

TEST_F(ListTest, RangesAndElements) {
  Bind(kList, "QdListFetchElementRangeOf", "in in in out");
  // Positions count from 1, and negative ones count back from the end: in five elements -2 is
  // position 4, so -2 to 5 gives [4, 5]. Zero and 6 are refused. The two reversed rows differ, as
  // 3 to 1 gives an empty list but 2 to 1 an error, so they must not be treated alike.
  const struct {
    int32_t first, last;
    const char *expected;
  } ranges[] = {
      {3, 1, "[]"},
      {2, 1, "error: chunk index out of range"},
      {-1, -1, "[5]"},
      {0, 1, "error: chunk index out of range"},
      {1, 6, "error: chunk index out of range"},
      {2, 4, "[2, 3, 4]"},
      {-2, 5, "[4, 5]"},
  };
  for (const auto &c : ranges)
    EXPECT_EQ(
        Outcome({QdTestInt(c.first), QdTestInt(c.last), Ints({1, 2, 3, 4, 5}), QdTestNothing()}),
        c.expected)
        << c.first << " to " << c.last;
  Bind(kList, "QdListFetchElementOf", "in in out");
  // Counting back from the end of three elements, -1 is 3 and -2 is 2.
  EXPECT_EQ(Outcome({QdTestInt(-2), Ints({1, 2, 3}), QdTestNothing()}), "2");
  EXPECT_EQ(Outcome({QdTestInt(0), Ints({1, 2, 3}), QdTestNothing()}),
            "error: chunk index out of range");
  Bind(kList, "QdListEvalHeadOf", "in out");
  // An empty list has no head, and that is reported as an index error rather than as nothing.
  EXPECT_EQ(Outcome({Ints({}), QdTestNothing()}), "error: chunk index out of range");
}

TEST_F(ListTest, ChangesReplaceTheTargetOnlyWhenTheySucceed) {
  // Inserting accepts one position beyond each end of the four elements: after 0 puts the value
  // first and before 5 puts it last, while before 6 is refused. The reversed range 3 to 1 deletes
  // nothing and still succeeds.
  const struct {
    const char *handler, *modes;
    std::vector<int32_t> before_target;  // index arguments before the target
    // With value_first a new value leads the arguments. With source that value is the list ["x",
    // "y"], whose elements go in one by one; otherwise it is the single string "x".
    bool value_first, source;
    const char *expected;
  } cases[] = {
      {"QdListStoreElementRangeOf", "in in in inout", {2, 3}, true, false, "[1, \"x\", 4]"},
      {"QdListSpliceIntoElementRangeOf",
       "in in in inout",
       {2, 3},
       true,
       true,
       "[1, \"x\", \"y\", 4]"},
      {"QdListExecDeleteElementRangeOf", "in in inout", {3, 1}, false, false, "[1, 2, 3, 4]"},
      {"QdListExecDeleteElementOf",
       "in inout",
       {5},
       false,
       false,
       "error: chunk index out of range"},
      {"QdListExecDeleteElementOf", "in inout", {-1}, false, false, "[1, 2, 3]"},
      {"QdListStoreAfterElementOf", "in in inout", {0}, true, false, "[\"x\", 1, 2, 3, 4]"},
      {"QdListStoreBeforeElementOf", "in in inout", {5}, true, false, "[1, 2, 3, 4, \"x\"]"},
      {"QdListStoreBeforeElementOf",
       "in in inout",
       {6},
       true,
       false,
       "error: chunk index out of range"},
      {"QdListSpliceAfterElementOf", "in in inout", {2}, true, true, "[1, 2, \"x\", \"y\", 3, 4]"},
      {"QdListSpliceIntoElementOf", "in in inout", {1}, true, true, "[\"x\", \"y\", 2, 3, 4]"},
      {"QdListStoreElementOf", "in in inout", {4}, true, false, "[1, 2, 3, \"x\"]"},
      {"QdListSpliceBefore", "in inout", {}, true, true, "[\"x\", \"y\", 1, 2, 3, 4]"},
      {"QdListSpliceAfter", "in inout", {}, true, true, "[1, 2, 3, 4, \"x\", \"y\"]"},
      {"QdListExecReverseElementsOf", "inout", {}, false, false, "[4, 3, 2, 1]"},
      {"QdListExecDeleteFirstElementOf", "inout", {}, false, false, "[2, 3, 4]"},
  };
  for (const auto &c : cases) {
    Bind(kList, c.handler, c.modes);
    std::vector<QdValueRef> arguments;
    if (c.value_first)
      arguments.push_back(c.source ? QdTestList({QdTestStr("x"), QdTestStr("y")}) : QdTestStr("x"));
    // The order has to match the modes: value, positions, target. The first row passes "x", 2, 3
    // and the list, so elements 2 and 3 give way to one "x" and [1, "x", 4] remains.
    for (int32_t index : c.before_target) arguments.push_back(QdTestInt(index));
    // The target goes last because Outcome shows the last argument, which for an inout parameter
    // is the list after the call.
    arguments.push_back(Ints({1, 2, 3, 4}));
    // Run takes over the references, so the pointers left in the local vector are not owned here
    // and must not be released.
    std::string outcome = Outcome(arguments);
    EXPECT_EQ(outcome, c.expected) << c.handler;
    // A refused change leaves the list as it was.
    if (outcome.rfind("error", 0) == 0) {
      // This reads the fixture's arguments_, not the local vector. Run stores the slots back even
      // when the call fails, so the target can still be inspected after an error.
      EXPECT_EQ(Shown(arguments_.size() - 1), "[1, 2, 3, 4]");
    }
  }
}

TEST_F(ListTest, PushAndPop) {
  Bind(kList, "QdListExecPopElement", "in inout");
  // The flag picks the end: true pops from the front, so 1 comes out and [2, 3] stays, and false
  // pops from the back. The popped element is the handler's return value, so ShownResult is needed
  // beside the shown target.
  ASSERT_TRUE(Run({QdValueRetain(kQdTrue), Ints({1, 2, 3})})) << QdTestCaughtMessage();
  EXPECT_EQ(ShownResult(), "1");
  EXPECT_EQ(Shown(1), "[2, 3]");
  ASSERT_TRUE(Run({QdValueRetain(kQdFalse), Ints({1, 2, 3})}));
  EXPECT_EQ(ShownResult(), "3");
  // Popping from an empty list fails with its own message instead of returning nothing.
  EXPECT_FALSE(Run({QdValueRetain(kQdFalse), Ints({})}));
  EXPECT_EQ(QdTestCaughtMessage(), "pop from empty list");
  Bind(kList, "QdListExecPushSingleElementOnto", "in in inout");
  // Nothing is a real element here and not a missing argument. The true flag pushes it to the
  // front, giving [nothing, 1].
  EXPECT_EQ(Outcome({QdTestNothing(), QdValueRetain(kQdTrue), Ints({1})}), "[nothing, 1]");
}

TEST_F(ListTest, SearchesBeforeAndAfterAPosition) {
  // The element searched for is 2 in every row. A search before a position walks backwards, so in
  // [2, 2, 2] before 3 the first match is at 2 and the last at 1. Results count from the start of
  // the list, not from the given position. A position past the end is an error, except that an
  // empty list gives 0 even for position 5.
  const struct {
    const char *handler;
    bool last;
    int32_t position;  // 0: the whole-list form
    std::vector<int32_t> haystack;
    const char *expected;
  } cases[] = {
      {"QdListEvalIndexOfElementBefore", false, 3, {2, 2, 2}, "2"},
      {"QdListEvalIndexOfElementBefore", true, 3, {2, 2, 2}, "1"},
      {"QdListEvalIndexOfElementBefore", false, 0, {2, 2, 2}, "3"},
      {"QdListEvalIndexOfElementAfter", false, 1, {2, 1, 2, 1}, "3"},
      {"QdListEvalIndexOfElementAfter", true, 0, {2, 1, 2, 1}, "3"},
      {"QdListEvalIndexOfElementAfter", false, 5, {2, 1}, "error: chunk index out of range"},
      {"QdListEvalIndexOfElementAfter", false, 5, {}, "0"},
  };
  for (const auto &c : cases) {
    Bind(kList, c.handler, "in in in in out");
    EXPECT_EQ(Outcome({QdValueRetain(c.last ? kQdTrue : kQdFalse), QdTestInt(2),
                       QdTestInt(c.position), Ints(c.haystack), QdTestNothing()}),
              c.expected)
        << c.handler << " " << c.position;
  }
  Bind(kList, "QdListEvalIndexOfElement", "in in in out");
  EXPECT_EQ(Outcome({QdValueRetain(kQdTrue), QdTestInt(2), Ints({2, 1, 2}), QdTestNothing()}), "3");
  // Since positions start at 1, 0 is free to mean not found.
  EXPECT_EQ(Outcome({QdValueRetain(kQdFalse), QdTestInt(7), Ints({2, 1, 2}), QdTestNothing()}),
            "0");
  Bind(kList, "QdListEvalOffsetOfListAfter", "in in in in out");
  // The match that starts at position 1 is passed over, and the next [1, 2] begins at 3, again
  // counted from the start of the whole list.
  EXPECT_EQ(Outcome({QdValueRetain(kQdFalse), Ints({1, 2}), QdTestInt(1), Ints({1, 2, 1, 2}),
                     QdTestNothing()}),
            "3");
  Bind(kList, "QdListEvalOffsetOfList", "in in in out");
  // An empty list is not found anywhere, so its offset is 0 and not 1.
  EXPECT_EQ(Outcome({QdValueRetain(kQdFalse), Ints({}), Ints({1, 2}), QdTestNothing()}), "0");
}

TEST_F(ListTest, ComparisonsAndConcatenation) {
  // The needle must appear as an unbroken run in the same order: [1, 2, 3] contains [2, 3] but not
  // [3, 2].
  const struct {
    const char *handler;
    std::vector<int32_t> target, needle;
    const char *expected;
  } cases[] = {
      {"QdListEvalContainsElements", {1, 2, 3}, {2, 3}, "true"},
      {"QdListEvalContainsElements", {1, 2, 3}, {3, 2}, "false"},
      {"QdListEvalBeginsWith", {1, 2, 3}, {1, 2}, "true"},
      {"QdListEvalEndsWith", {1, 2, 3}, {1, 2}, "false"},
      {"QdListEvalIsEqualTo", {1, 2}, {1, 2}, "true"},
      {"QdListEvalIsNotEqualTo", {1, 2}, {1, 2}, "false"},
      {"QdListEvalConcatenate", {1}, {2, 3}, "[1, 2, 3]"},
  };
  for (const auto &c : cases) {
    Bind(kList, c.handler, "in in out");
    EXPECT_EQ(Outcome({Ints(c.target), Ints(c.needle), QdTestNothing()}), c.expected) << c.handler;
  }
  Bind(kList, "QdListEvalIsAmongTheElementsOf", "in in out");
  // Nothing compares equal to nothing, so it can be found as an element.
  EXPECT_EQ(Outcome({QdTestNothing(), QdTestList({QdTestNothing()}), QdTestNothing()}), "true");
}

TEST_F(ListTest, IterationWalksEveryElement) {
  Bind(kList, "QdListRepeatForEachElement", "inout:pointer out in");
  // The iterator starts as nothing and is carried from call to call by the test. The list is made
  // anew for each step, so the place reached has to travel in the iterator alone.
  QdAutoRef<QdValueRef> iterator(QdTestNothing());
  std::vector<std::string> seen;
  // Two elements need three calls, the last of which reports the end. The limit of five stops the
  // loop if the end is never reported.
  for (int step = 0; step < 5; step++) {
    ASSERT_TRUE(Run({QdValueRetain(iterator), QdTestNothing(), Ints({4, 5})}))
        << QdTestCaughtMessage();
    // The out parameter counts as an element only when the handler returns true, so the end is
    // tested before it is read.
    if (ShownResult() != "true") break;
    seen.push_back(Shown(1));
    // The next Run clears arguments_, so the iterator needs a reference of its own.
    iterator.reset(QdValueRetain(arguments_[0].get()));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"4", "5"}));
}

TEST_F(ListTest, ArraysKeyCaselessly) {
  QdAutoRef<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  QdAutoRef<QdValueRef> one(QdTestInt(1));
  ASSERT_TRUE(QdArrayStoreValue(array, false, QdNAME("name"), one));
  Bind("com.zortavel.array", "QdArrayFetchElementOfCaseless", "in in out");
  // Run takes over the references it is given, so the array is retained for each call and the
  // test's own reference stays valid.
  EXPECT_EQ(Outcome({QdValueRetain(array), QdTestStr("NAME"), QdTestNothing()}), "1");
  EXPECT_EQ(Outcome({QdValueRetain(array), QdTestStr("other"), QdTestNothing()}),
            "error: array key does not exist");
  Bind("com.zortavel.array", "QdArrayStoreElementOfCaseless", "in inout in");
  // The changed array is the middle parameter, so it is read from arguments_[1] rather than
  // through Outcome.
  ASSERT_TRUE(Run({QdTestInt(2), QdValueRetain(array), QdTestStr("Name")}));
  // Retained because the calls below replace arguments_ and would drop the changed array.
  QdAutoRef<QdValueRef> stored = QdAutoRef<QdValueRef>::Retained(arguments_[1].get());
  Bind("com.zortavel.array", "QdArrayEvalNumberOfElementsIn", "in out");
  // Storing under "Name" replaced the entry made as "name", so the count stays 1 and the only
  // element is now 2.
  EXPECT_EQ(Outcome({QdValueRetain(stored), QdTestNothing()}), "1");
  Bind("com.zortavel.array", "QdArrayEvalElementsOf", "in out");
  EXPECT_EQ(Outcome({QdValueRetain(stored), QdTestNothing()}), "[2]");
  Bind("com.zortavel.array", "QdArrayEvalIsAmongTheKeysOfCaseless", "in in in out");
  // The second argument negates the question: for a key that is present, false gives true and true
  // gives false.
  EXPECT_EQ(
      Outcome({QdTestStr("NAME"), QdValueRetain(kQdFalse), QdValueRetain(array), QdTestNothing()}),
      "true");
  EXPECT_EQ(
      Outcome({QdTestStr("NAME"), QdValueRetain(kQdTrue), QdValueRetain(array), QdTestNothing()}),
      "false");
  Bind("com.zortavel.array", "QdArrayEvalIsAmongTheElementsOf", "in in in out");
  // With the negating flag, false means that 1 is still an element. Storing 2 above changed only
  // the handler's copy and left this array as it was.
  EXPECT_EQ(Outcome({QdTestInt(1), QdValueRetain(kQdTrue), QdValueRetain(array), QdTestNothing()}),
            "false");
  Bind("com.zortavel.array", "QdArrayDeleteElementOfCaseless", "inout in");
  // Deleting an absent key succeeds and leaves the entry in place, while fetching an absent key is
  // an error.
  ASSERT_TRUE(Run({QdValueRetain(array), QdTestStr("missing")})) << QdTestCaughtMessage();
  EXPECT_EQ(QdArrayGetCount(static_cast<QdArrayRef>(arguments_[0].get())), 1u);
  ASSERT_TRUE(Run({QdValueRetain(array), QdTestStr("NAME")}));
  EXPECT_EQ(QdArrayGetCount(static_cast<QdArrayRef>(arguments_[0].get())), 0u);
}

}  // namespace
