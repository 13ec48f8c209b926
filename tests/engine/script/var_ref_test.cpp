// Variable references, containers and parameters: keys in brackets and key arrays naming the
// same element, the key errors, long key paths, parameters bound by reference and by value,
// and typed evaluation of operands.
#include "engine/script/var_ref.h"

#include "engine/script/handler.h"
#include "script_fixture.h"
#include "tests/support/value_text.h"

namespace {

// Parses small expressions against a handler and evaluates them in a context bound to that same
// handler. Parsing resolves names to the handler's variables, and beginActivation gives those
// variables storage, so tests that use variables parse new names first, then activate, store and
// evaluate, and call endActivation before deleting the expressions. Containers and parameters are
// also tested directly on variables made outside the handler. The context points at the handler
// and is therefore declared after it.
class VarRefTest : public SyntaxTest {
 protected:
  QdHandler handler{kQdHandlerTypeMessage, false};
  QdExecContext ctx{nullptr, nullptr, &handler};

  // An expression parsed inside the handler; the test deletes it.
  QdExpression *Parse(const std::string &script) {
    // The point needs the handler to resolve variable names. A parse failure is recorded but does
    // not end the test, so the returned root may be null.
    QdScriptPoint point(nullptr, nullptr, Utf8(script));
    point.setHandler(&handler);
    QdExpression *root = nullptr;
    EXPECT_EQ(point.parseExpression(false, true, root), kQdParseStatusNormal) << script;
    return root;
  }

  // Gives "<fails>" when evaluation fails, so a failure cannot be mistaken for an empty value. The
  // text is copied before its reference is released.
  std::string Eval(QdExpression *expression) {
    QdStringRef text;
    if (!ctx.evalExprAsString(expression, 1, &text)) return "<fails>";
    std::string result = Text(text);
    QdValueRelease(text);
    return result;
  }

  // Meant for expressions that are a plain variable or element; the reference stays part of the
  // expression and must not be deleted apart from it.
  static QdVarRef *Ref(QdExpression *expression) { return expression->getRootVarRef(); }
};

TEST_F(VarRefTest, BracketedKeysAndKeyArraysNameTheSameElement) {
  QdExpression *nested = Parse("x[1][2]");
  QdExpression *keys = Parse("x[tKeys]");
  QdExpression *t_keys = Parse("tKeys");
  QdExpression *one_key = Parse("x[1,2]");
  ASSERT_TRUE(handler.beginActivation(ctx, nullptr));

  // Stores through two nested keys, so x holds an array at 1, which holds the text at 2.
  ASSERT_TRUE(Ref(nested)->set(ctx, Utf8("found"), kQdPutInto));
  QdAutoRef<QdArrayRef> sequence;
  ASSERT_TRUE(QdArrayCreateMutable(&sequence));
  QdAutoRef<QdNumberRef> one, two;
  ASSERT_TRUE(QdNumberCreateWithInteger(1, &one));
  ASSERT_TRUE(QdNumberCreateWithInteger(2, &two));
  // The positions in the key array give the order of the path: key 1 at index 1 and key 2 at index
  // 2 together stand for x[1][2].
  ASSERT_TRUE(QdArrayStoreValueAtIndex(sequence, 1, one));
  ASSERT_TRUE(QdArrayStoreValueAtIndex(sequence, 2, two));
  ASSERT_TRUE(Ref(t_keys)->set(ctx, sequence, kQdPutInto));
  EXPECT_EQ(Eval(keys), "found");
  EXPECT_EQ(Eval(one_key), "");  // one key, the text 1,2
  EXPECT_EQ(Ref(nested)->getDimensions(), 2);
  // The comma does not add a dimension: x[1,2] has one key, x[1][2] has two.
  EXPECT_EQ(Ref(one_key)->getDimensions(), 1);

  handler.endActivation();
  for (QdExpression *e : {nested, keys, t_keys, one_key}) delete e;
}

TEST_F(VarRefTest, KeysAreNamesOfTheirValues) {
  QdExpression *by_number = Parse("x[tNumber]");
  QdExpression *t_number = Parse("tNumber");
  QdExpression *by_text = Parse("x[\"2\"]");
  QdExpression *by_half_text = Parse("x[\"2.5\"]");
  QdExpression *gapped = Parse("x[tGaps]");
  QdExpression *t_gaps = Parse("tGaps");
  ASSERT_TRUE(handler.beginActivation(ctx, nullptr));
  // A computed 2.0 is the key 2; a computed 2.5 the key of its text.
  QdAutoRef<QdNumberRef> number;
  ASSERT_TRUE(QdNumberCreateWithReal(2.0, &number));
  ASSERT_TRUE(Ref(t_number)->set(ctx, number, kQdPutInto));
  ASSERT_TRUE(Ref(by_number)->set(ctx, Utf8("two"), kQdPutInto));
  EXPECT_EQ(Eval(by_text), "two");
  ASSERT_TRUE(QdNumberCreateWithReal(2.5, &number));
  ASSERT_TRUE(Ref(t_number)->set(ctx, number, kQdPutInto));
  ASSERT_TRUE(Ref(by_number)->set(ctx, Utf8("half"), kQdPutInto));
  EXPECT_EQ(Eval(by_half_text), "half");

  QdAutoRef<QdArrayRef> gaps;
  ASSERT_TRUE(QdArrayCreateMutable(&gaps));
  ASSERT_TRUE(QdArrayStoreValueAtIndex(gaps, 1, kQdTrue));
  // With index 2 left out the array is no unbroken sequence, so it cannot serve as a key path, and
  // evaluating x[tGaps] fails.
  ASSERT_TRUE(QdArrayStoreValueAtIndex(gaps, 3, kQdTrue));
  ASSERT_TRUE(Ref(t_gaps)->set(ctx, gaps, kQdPutInto));
  // Gives the context a position that can be recognized in the error text below.
  ctx.setLineAndColumn(9, 1);
  QdExecValue value;
  // Evaluated directly rather than through Eval, which passes an error number of its own, so the
  // list holds only the key error.
  gapped->eval(ctx, value);
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusError);
  EXPECT_EQ(ListText(gExecErrors), "620,9,1");
  handler.endActivation();
  for (QdExpression *e : {by_number, t_number, by_text, by_half_text, gapped, t_gaps}) delete e;
}

TEST_F(VarRefTest, KeyErrorsAreParseErrors442And443) {
  std::string many = "x";
  // Builds x followed by 256 bracketed keys, too many for one reference. The other two scripts
  // lack the closing bracket and the key itself.
  for (int i = 0; i < 256; ++i) many += "[1]";
  for (const std::string &script : {many, std::string("x[1"), std::string("x[)]")}) {
    QdScriptPoint point(nullptr, nullptr, Utf8(script));
    point.setHandler(&handler);
    QdExpression *root = nullptr;
    EXPECT_EQ(point.parseExpression(false, true, root), kQdParseStatusError) << script;
    // Deleted after a failed parse too; a root that is still null does no harm here.
    delete root;
  }
  std::string errors = ListText(gParseErrors);
  // The list is not cleared between the scripts, so its first number belongs to the script with
  // 256 keys, and 443 has to come from a later one.
  EXPECT_EQ(errors.substr(0, 3), "442");
  EXPECT_NE(errors.find("443"), std::string::npos);
}

TEST_F(VarRefTest, LongKeyPathsMoveToTheHeapAndReadLikeNestedKeys) {
  QdVariable variable(QdNAME("v"));
  QdContainer container;
  container.setVariable(&variable);
  QdNameRef names[9];
  for (int i = 0; i < 9; ++i) {
    char key[2] = {static_cast<char>('a' + i), 0};
    names[i] = QdNAME(key);
    ASSERT_TRUE(container.appendKey(names[i]));
    // Capacity 0 means the keys still fit inside the container. Six keys do; the seventh moves the
    // path to a heap block of 8, and the ninth doubles it to 16.
    EXPECT_EQ(container.getHeapCapacity(), i < 6 ? 0u : (i < 8 ? 8u : 16u)) << i;
  }
  ASSERT_TRUE(container.set(ctx, Utf8("deep"), kQdPutInto));
  QdAutoRef<QdValueRef> element;
  // Reads with the same nine names straight from the variable, which shows that the container's
  // store built ordinary nested arrays.
  ASSERT_TRUE(variable.copyElement(ctx, {names, 9}, &element));
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(element.get())), "deep");
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(container.getValueRef())), "deep");
}

TEST_F(VarRefTest, ContainersKeepNativeValuesOfWholeVariables) {
  QdVariable variable(QdNAME("n"));
  variable.setDouble(1.5);
  QdContainer whole;
  whole.setVariable(&variable);
  QdExecValue value;
  ASSERT_TRUE(whole.eval(ctx, value));
  // A container without keys hands on the variable's double as it is, not converted to text.
  EXPECT_EQ(value.type, kQdExecValueTypeDouble);

  QdVariable own(QdNAME("tOwn"));
  own.setOwnName();
  QdContainer given;
  given.setVariable(&own);
  // The variable stood for its own name until now; giving it a value through the container must
  // end that state as a direct store would.
  ASSERT_TRUE(given.give(Utf8("data")));
  EXPECT_FALSE(own.holdsOwnName());
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(own.getValueRef())), "data");
}

TEST_F(VarRefTest, ByReferenceParametersChangeTheCallersVariableAndByValueOnesDoNot) {
  QdVariable caller(QdNAME("tCaller"));
  ASSERT_TRUE(caller.set(ctx, Utf8("before"), kQdPutInto));

  ASSERT_TRUE(handler.declareParameter(QdNAME("pRef"), true));
  ASSERT_TRUE(handler.declareParameter(QdNAME("pValue"), false));
  // Names compare without regard to case, so PREF repeats pRef and is refused.
  EXPECT_FALSE(handler.declareParameter(QdNAME("PREF"), false));
  // Parsed after the declarations, so that both names resolve to the parameters and not to new
  // locals.
  QdExpression *by_reference = Parse("pRef");
  QdExpression *by_value = Parse("pValue");

  // The caller binds its variable to the first parameter and passes its value to the second.
  QdContainer bound;
  bound.setVariable(&caller);
  QdParameter first, second;
  first.setContainer(&bound);
  first.next = &second;
  // Only the value is handed over, with no container, so the handler has no way back to the
  // caller's variable.
  second.setValue(caller.getValueRef());
  QdExecContext call(nullptr, nullptr, &handler);
  ASSERT_TRUE(handler.beginActivation(call, &first));
  EXPECT_EQ(handler.getPassedCount(), 2);
  // The store changes the handler's own copy; the caller still reads "before". The same store
  // through pRef below reaches the caller's variable at once.
  ASSERT_TRUE(Ref(by_value)->set(call, Utf8("by value"), kQdPutInto));
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(caller.getValueRef())), "before");
  ASSERT_TRUE(Ref(by_reference)->set(call, Utf8("by reference"), kQdPutInto));
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(caller.getValueRef())), "by reference");
  handler.endActivation();
  // second is destroyed before first, so the link is cut to leave no pointer to a dead parameter.
  first.next = nullptr;

  // A by-reference parameter given no variable cannot be bound.
  QdParameter plain;
  plain.setValue(Utf8("text"));
  QdExecContext failing(nullptr, nullptr, &handler);
  // Binding fails with error 242 before the handler can run. Only an activation that succeeded is
  // paired with endActivation.
  EXPECT_FALSE(handler.beginActivation(failing, &plain));
  EXPECT_EQ(failing.getStatus(), kQdExecStatusError);
  EXPECT_EQ(ListText(gExecErrors).substr(0, 4), "242,");
  delete by_reference;
  delete by_value;
}

TEST_F(VarRefTest, ContextsFindTheRunningHandlersVariables) {
  ASSERT_TRUE(handler.declareParameter(QdNAME("pFirst"), false));
  QdVarRef *reference = nullptr;
  ASSERT_EQ(ctx.findVariable(QdNAME("PFIRST"), reference), kQdParseStatusNormal);
  // A successful lookup hands back a reference that the caller owns and must delete.
  delete reference;
  EXPECT_EQ(ctx.findVariable(QdNAME("tNone"), reference), kQdParseStatusNoMatch);
  QdExecContext outside(nullptr, nullptr, nullptr);
  // Without a handler the lookup is an error, not the mere lack of a match that an unknown name
  // gives inside one.
  EXPECT_EQ(outside.findVariable(QdNAME("pFirst"), reference), kQdParseStatusError);
}

TEST_F(VarRefTest, ItIsTheHandlersImplicitLocal) {
  // Must come before "it" is parsed, so that the word finds the handler's variable.
  handler.declareIt();
  ASSERT_NE(ctx.getItVarRef(), nullptr);
  ASSERT_TRUE(handler.beginActivation(ctx, nullptr));
  QdExpression *it = Parse("it");
  EXPECT_EQ(Eval(it), "");
  ctx.setIt(Utf8("data"));
  EXPECT_EQ(Eval(it), "data");
  QdExecValue number;
  number.type = kQdExecValueTypeInt;
  number.payload.intValue = 42;
  // A native integer is accepted as well and reads back as the text 42.
  ctx.setItToExecValue(number);
  EXPECT_EQ(Eval(it), "42");
  ctx.setItToEmpty();
  EXPECT_EQ(Eval(it), "");
  handler.endActivation();
  delete it;

  QdExecContext outside(nullptr, nullptr, nullptr);
  EXPECT_EQ(outside.getItVarRef(), nullptr);
  // With no handler there is no "it" to store in; the call does nothing and leaves the status
  // normal.
  outside.setIt(Utf8("ignored"));
  EXPECT_EQ(outside.getStatus(), kQdExecStatusNormal);
}

TEST_F(VarRefTest, TypedEvaluationGivesDefaultsAndTellsEmptyFromZero) {
  QdExpression *empty = Parse("empty");
  // Starts at 9 so that the 0 below must have been written by the evaluation.
  uint32_t number = 9;
  EXPECT_TRUE(ctx.evalExprAsUInt(empty, 200, &number));
  EXPECT_EQ(number, 0u);
  // The same empty text is refused here, under the number passed in, 201. The position is 0,0
  // because no line was set on this context.
  EXPECT_FALSE(ctx.evalNonEmptyExprAsUInt(empty, 201, &number));
  EXPECT_EQ(ListText(gExecErrors), "201,0,0");
  ctx.setStatus(kQdExecStatusNormal);

  // A null expression stands for an operand left out, so the default 7 is returned and 202 is not
  // reported.
  EXPECT_TRUE(ctx.evalOptionalExprAsUInt(nullptr, 7, 202, &number));
  EXPECT_EQ(number, 7u);
  bool truth = false;
  QdExpression *upper = Parse("\"TRUE\"");
  QdExpression *yes = Parse("\"yes\"");
  EXPECT_TRUE(ctx.evalExprIsTrue(upper, 203, &truth));
  EXPECT_TRUE(truth);
  // Text other than true is simply false: the evaluation succeeds and raises no error.
  EXPECT_TRUE(ctx.evalExprIsTrue(yes, 203, &truth));
  EXPECT_FALSE(truth);
  QdArrayRef array;
  // A value that is no array gives an empty one without an error. The caller owns it and releases
  // it.
  ctx.evalExprAsArrayOrEmpty(yes, &array);
  EXPECT_EQ(QdArrayGetCount(array), 0u);
  QdValueRelease(array);
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusNormal);
  double counter;
  QdExpression *text = Parse("\"2.5\"");
  EXPECT_TRUE(ctx.tryEvalVarRefAsNumber(text, 1, 1, 204, &counter));
  EXPECT_EQ(counter, 2.5);
  // "yes" is no number, so this fails under 205. The search looks anywhere in the list, which
  // still holds the 201 from above.
  EXPECT_FALSE(ctx.tryEvalVarRefAsNumber(yes, 3, 4, 205, &counter));
  EXPECT_NE(ListText(gExecErrors).find("205,0,0"), std::string::npos);
  for (QdExpression *e : {empty, upper, yes, text}) delete e;
}

}  // namespace
