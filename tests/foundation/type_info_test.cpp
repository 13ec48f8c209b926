// Type information: the builtin named types, creation and interning of each kind, binding and
// resolution, conformance, defaults and the libffi call layouts of handler types.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

// Takes the pending error, which clears it, and returns its type, or null when nothing could be
// caught. The error is released before the return and the type is not retained, so the result is
// for comparing with a type that something else keeps alive, such as kQdUnboundTypeErrorTypeInfo.
QdTypeInfoRef CaughtType() {
  QdErrorRef error = nullptr;
  if (!QdErrorCatch(&error)) return nullptr;
  QdTypeInfoRef type = QdValueGetTypeInfo(error);
  QdValueRelease(error);
  return type;
}

// The caller owns the returned reference; the tests hand it to a QdAutoRef.
QdNameRef MakeName(const char *text) {
  QdNameRef name = nullptr;
  EXPECT_TRUE(QdNameCreateWithNativeChars(text, static_cast<uint32_t>(strlen(text)), &name));
  return name;
}

// The local name reference is dropped on return, so the type must hold on to the name by itself.
// The caller owns the returned type. An empty text gives a new anonymous type on each call, while
// other texts lead to the shared record of that name.
QdTypeInfoRef MakeNamed(const char *text) {
  QdAutoRef name(MakeName(text));
  QdTypeInfoRef type = nullptr;
  EXPECT_TRUE(QdNamedTypeInfoCreate(name.get(), &type));
  return type;
}

// The callbacks are zeroed and live on this stack frame, which works because the type makes its
// own copy of them. The base may be a named type, and that is how the conformance tests build
// chains.
QdTypeInfoRef MakeCustom(QdTypeInfoRef base) {
  QdValueCustomCallbacks callbacks = {};
  QdTypeInfoRef type = nullptr;
  EXPECT_TRUE(QdCustomTypeInfoCreate(base, &callbacks, &type));
  return type;
}

// The count is passed explicitly, so the list needs no empty entry at its end. The list's storage
// lasts just until the end of the calling expression; the types read back later depend on the
// parameters having been copied.
QdTypeInfoRef MakeHandler(std::initializer_list<QdHandlerTypeFieldInfo> parameters,
                          QdTypeInfoRef return_type) {
  QdTypeInfoRef type = nullptr;
  EXPECT_TRUE(QdHandlerTypeInfoCreate(parameters.begin(), static_cast<int32_t>(parameters.size()),
                                      return_type, &type));
  return type;
}

void NoFinalize(void *contents) {}
// Contents of the test types are plain bytes that own nothing, so a copy of descriptor->size bytes
// is complete and NoFinalize has nothing to release.
bool CopyBytes(const QdForeignTypeDescriptor *descriptor, const void *source, void *target) {
  memcpy(target, source, descriptor->size);
  return true;
}
// A move may leave the source as it is, because finalizing the source afterwards does nothing.
bool MoveBytes(const QdForeignTypeDescriptor *descriptor, void *source, void *target) {
  return CopyBytes(descriptor, source, target);
}
// Compares the full size, padding included. HashBytes covers the same bytes, so contents that are
// equal here also hash alike.
bool EqualBytes(const QdForeignTypeDescriptor *descriptor, const void *left, const void *right,
                bool *r_equal) {
  *r_equal = memcmp(left, right, descriptor->size) == 0;
  return true;
}
bool HashBytes(const QdForeignTypeDescriptor *descriptor, const void *contents, uint32_t *r_hash) {
  *r_hash = QdHashBytes(contents, descriptor->size);
  return true;
}

// The result points at the caller's layout codes and borrows both types, so they must stay alive
// until the type has been created from it. Passing kQdNullTypeInfo as bridge or base means that
// there is none.
QdForeignTypeDescriptor MakeDescriptor(const QdForeignLayoutCode *codes, uint32_t count,
                                       uint64_t size, QdTypeInfoRef bridge, QdTypeInfoRef base) {
  QdForeignTypeDescriptor descriptor = {};
  descriptor.size = size;
  descriptor.baseType = base;
  descriptor.bridgeType = bridge;
  descriptor.layout = codes;
  descriptor.layoutLength = count;
  descriptor.finalize = NoFinalize;
  descriptor.move = MoveBytes;
  descriptor.copy = CopyBytes;
  descriptor.equal = EqualBytes;
  descriptor.hash = HashBytes;
  // Together with a null bridge and a null base this makes three mentions of kQdNullTypeInfo,
  // which is the number of references ForeignTypesCopyTheirDescriptor counts.
  descriptor.promotedType = kQdNullTypeInfo;
  return descriptor;
}

// Builds a type with a single layout code. The descriptor points at the parameter itself, whose
// life ends with this call, so the type has to keep its own copy of the code.
QdTypeInfoRef MakeForeign(QdForeignLayoutCode code, uint64_t size, QdTypeInfoRef bridge,
                          QdTypeInfoRef base) {
  QdForeignTypeDescriptor descriptor = MakeDescriptor(&code, 1, size, bridge, base);
  QdTypeInfoRef type = nullptr;
  EXPECT_TRUE(QdForeignTypeInfoCreate(&descriptor, &type));
  return type;
}

// Named types are shared process-wide by name; each test binds names of its own.
QdTypeInfoRef MakeNamedBound(const char *text, QdTypeInfoRef target) {
  // Binding is refused for a name that is already bound, so a name used twice while its first
  // binding stands would fail here. The binding holds a reference to the target until it is
  // undone.
  QdTypeInfoRef named = MakeNamed(text);
  EXPECT_TRUE(QdNamedTypeInfoBind(named, target));
  return named;
}

// Requires that no error is pending before and after each test. A test that provokes a failure
// must therefore consume the error, through QdTestCaughtMessage or CaughtType, before it ends.
class TypeInfoTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(QdErrorIsPending()); }
  void TearDown() override {
    // The message is fetched just when the check fails, since googletest evaluates the streamed
    // part in the failure branch. The reset that follows keeps a leftover error from failing the
    // next test's SetUp.
    EXPECT_FALSE(QdErrorIsPending()) << QdTestCaughtMessage();
    QdErrorReset();
  }
};

TEST_F(TypeInfoTest, BuiltinNamedTypes) {
  struct Case {
    QdTypeInfoRef type;
    QdTypeInfoRef (*getter)(void);
    const char *name;
    QdTypeInfoKind kind;
  };
  // Each row ties together four views of one builtin: the global variable, the getter function,
  // the public name and the kind it is bound to. A builtin type that is added needs all four to
  // agree.
  const Case cases[] = {
      {kQdNullTypeInfo, QdNullTypeInfo, "zortavel.lang.undefined", kQdTypeInfoKindNull},
      {kQdBooleanTypeInfo, QdBooleanTypeInfo, "zortavel.lang.boolean", kQdTypeInfoKindBoolean},
      {kQdNumberTypeInfo, QdNumberTypeInfo, "zortavel.lang.number", kQdTypeInfoKindNumber},
      {kQdStringTypeInfo, QdStringTypeInfo, "zortavel.lang.string", kQdTypeInfoKindString},
      {kQdNameTypeInfo, QdNameTypeInfo, "zortavel.lang.name", kQdTypeInfoKindName},
      {kQdDataTypeInfo, QdDataTypeInfo, "zortavel.lang.data", kQdTypeInfoKindData},
      {kQdArrayTypeInfo, QdArrayTypeInfo, "zortavel.lang.array", kQdTypeInfoKindArray},
      {kQdListTypeInfo, QdListTypeInfo, "zortavel.lang.stringlist", kQdTypeInfoKindList},
      {kQdSetTypeInfo, QdSetTypeInfo, "zortavel.lang.set", kQdTypeInfoKindSet},
      {kQdProperListTypeInfo, QdProperListTypeInfo, "zortavel.lang.list",
       kQdTypeInfoKindProperList},
      {kQdAnyTypeInfo, QdAnyTypeInfo, "zortavel.lang.any", kQdTypeInfoKindAny},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.type, nullptr);
    // Compares pointers: the getter must return the very record in the global, because other code
    // tells types apart by identity.
    EXPECT_EQ(c.getter(), c.type);
    EXPECT_EQ(QdValueGetTypeCode(c.type), kQdValueTypeCodeTypeInfo);
    EXPECT_TRUE(QdTypeInfoIsNamed(c.type));
    EXPECT_TRUE(QdValueIsUnique(c.type));
    EXPECT_EQ(QdTestText(QdNameGetString(QdNamedTypeInfoGetName(c.type))), c.name);
    EXPECT_EQ(QdTestDescription(c.type), std::string("<type: ") + c.name + ">");
    QdTypeInfoRef created = nullptr;
    ASSERT_TRUE(QdBuiltinTypeInfoCreate(c.kind, &created));
    QdAutoRef hold(created);
    // The public type is a name bound to an unnamed builtin record. Creating the builtin by kind
    // must give that same record, so builtins are shared by kind just as named types are shared by
    // name.
    EXPECT_EQ(QdNamedTypeInfoGetBoundTypeInfo(c.type), created);
    // Every creation of a named type with this name is the published record.
    QdAutoRef again(MakeNamed(c.name));
    EXPECT_EQ(again.get(), c.type);
  }
}

TEST_F(TypeInfoTest, SharedKindsAreInterned) {
  QdAutoRef first_named(MakeNamed("test.Interned.Shape"));
  // The spelling differs in case alone, and names of types are matched without regard to case.
  QdAutoRef second_named(MakeNamed("TEST.interned.SHAPE"));
  EXPECT_EQ(first_named.get(), second_named.get());

  // An empty name stands outside the sharing, so two anonymous types can be bound to different
  // things.
  QdAutoRef anonymous_one(MakeNamed(""));
  QdAutoRef anonymous_two(MakeNamed(""));
  EXPECT_NE(anonymous_one.get(), anonymous_two.get());

  QdTypeInfoRef optional = nullptr, optional_again = nullptr, optional_of_optional = nullptr;
  ASSERT_TRUE(QdOptionalTypeInfoCreate(kQdStringTypeInfo, &optional));
  QdAutoRef hold_optional(optional);
  ASSERT_TRUE(QdOptionalTypeInfoCreate(kQdStringTypeInfo, &optional_again));
  // Both creations hand out a reference of their own although the record is the same, so both have
  // to be released.
  QdAutoRef hold_optional_again(optional_again);
  EXPECT_EQ(optional, optional_again);
  // Making an optional type optional again adds nothing: the existing optional type comes back
  // instead of a second layer.
  ASSERT_TRUE(QdOptionalTypeInfoCreate(optional, &optional_of_optional));
  QdAutoRef hold_optional_of_optional(optional_of_optional);
  EXPECT_EQ(optional_of_optional, optional);
  EXPECT_TRUE(QdTypeInfoIsOptional(optional));
  EXPECT_EQ(QdOptionalTypeInfoGetBaseTypeInfo(optional), kQdStringTypeInfo);

  QdAutoRef alias_name(MakeName("Distance"));
  // Aliases are shared by name and target, with the name compared caselessly, so "distance" finds
  // the alias made for "Distance".
  QdAutoRef alias_name_lower(MakeName("distance"));
  QdTypeInfoRef alias = nullptr, alias_again = nullptr;
  ASSERT_TRUE(QdAliasTypeInfoCreate(alias_name.get(), kQdNumberTypeInfo, &alias));
  QdAutoRef hold_alias(alias);
  ASSERT_TRUE(QdAliasTypeInfoCreate(alias_name_lower.get(), kQdNumberTypeInfo, &alias_again));
  QdAutoRef hold_alias_again(alias_again);
  EXPECT_EQ(alias, alias_again);
  EXPECT_TRUE(QdTypeInfoIsAlias(alias));
  // The alias keeps the name it was first created with, even after it was asked for with the other
  // spelling.
  EXPECT_EQ(QdAliasTypeInfoGetName(alias), alias_name.get());
  EXPECT_EQ(QdAliasTypeInfoGetTarget(alias), kQdNumberTypeInfo);

  QdAutoRef handler(
      MakeHandler({{kQdNumberTypeInfo, kQdHandlerTypeFieldModeIn}}, kQdStringTypeInfo));
  QdAutoRef same_handler(
      MakeHandler({{kQdNumberTypeInfo, kQdHandlerTypeFieldModeIn}}, kQdStringTypeInfo));
  // The parameter mode is part of a handler type's identity: changing In to InOut gives a
  // different record.
  QdAutoRef other_mode(
      MakeHandler({{kQdNumberTypeInfo, kQdHandlerTypeFieldModeInOut}}, kQdStringTypeInfo));
  EXPECT_EQ(handler.get(), same_handler.get());
  EXPECT_NE(handler.get(), other_mode.get());
  QdHandlerTypeFieldInfo parameter = {kQdNumberTypeInfo, kQdHandlerTypeFieldModeIn};
  QdTypeInfoRef foreign_handler = nullptr;
  // A foreign handler type with the same parameters and return type must not be merged with the
  // ordinary one, so the foreign mark also takes part in the sharing.
  ASSERT_TRUE(QdForeignHandlerTypeInfoCreate(&parameter, 1, kQdStringTypeInfo, &foreign_handler));
  QdAutoRef hold_foreign_handler(foreign_handler);
  EXPECT_NE(foreign_handler, handler.get());
  EXPECT_TRUE(QdHandlerTypeInfoIsForeign(foreign_handler));
  EXPECT_FALSE(QdHandlerTypeInfoIsForeign(handler));
}

// These kinds are told apart by identity, not by content: equal arguments still give separate
// records. ConformanceTable depends on this when a record type does not conform to its twin.
TEST_F(TypeInfoTest, CustomRecordAndForeignTypesAreAlwaysNew) {
  QdAutoRef custom(MakeCustom(kQdStringTypeInfo));
  QdAutoRef other_custom(MakeCustom(kQdStringTypeInfo));
  EXPECT_NE(custom.get(), other_custom.get());
  EXPECT_TRUE(QdTypeInfoIsCustom(custom));

  QdAutoRef field_name(MakeName("x"));
  QdRecordTypeFieldInfo fields[] = {{field_name.get(), kQdNumberTypeInfo}};
  QdTypeInfoRef record = nullptr, other_record = nullptr;
  ASSERT_TRUE(QdRecordTypeInfoCreate(fields, 1, &record));
  QdAutoRef hold_record(record);
  ASSERT_TRUE(QdRecordTypeInfoCreate(fields, 1, &other_record));
  QdAutoRef hold_other_record(other_record);
  EXPECT_NE(record, other_record);

  QdAutoRef foreign(MakeForeign(kQdForeignLayoutSInt32, 4, kQdNumberTypeInfo, kQdNullTypeInfo));
  QdAutoRef other_foreign(
      MakeForeign(kQdForeignLayoutSInt32, 4, kQdNumberTypeInfo, kQdNullTypeInfo));
  EXPECT_NE(foreign.get(), other_foreign.get());
  EXPECT_TRUE(QdTypeInfoIsForeign(foreign));
}

TEST_F(TypeInfoTest, CustomCallbacksAreCopiedAndFoundThroughNames) {
  QdValueCustomCallbacks callbacks = {};
  callbacks.flags = kQdValueCustomFlagIsUnique;
  QdTypeInfoRef custom = nullptr;
  ASSERT_TRUE(QdCustomTypeInfoCreate(kQdStringTypeInfo, &callbacks, &custom));
  QdAutoRef hold_custom(custom);
  // Changing the caller's structure after the creation must not reach the type. If the type had
  // kept the pointer, the flags read below would be 0.
  callbacks.flags = 0;
  const QdValueCustomCallbacks *copied = QdCustomTypeInfoGetCallbacks(custom);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, &callbacks);
  EXPECT_EQ(copied->flags, kQdValueCustomFlagIsUnique);

  QdAutoRef name(MakeName("test.Callbacks.Custom"));
  QdTypeInfoRef named = nullptr;
  // One call creates the custom type and binds the name to it, which is why a second call with the
  // same name meets a bound name.
  ASSERT_TRUE(QdNamedCustomTypeInfoCreate(name.get(), kQdStringTypeInfo,
                                          QdCustomTypeInfoGetCallbacks(custom), &named));
  QdAutoRef hold_named(named);
  EXPECT_TRUE(QdTypeInfoIsNamed(named));
  ASSERT_NE(QdCustomTypeInfoGetCallbacks(named), nullptr);
  // The callbacks are found by going through the name to the custom type bound to it; the named
  // record is not itself custom.
  EXPECT_EQ(QdCustomTypeInfoGetCallbacks(named)->flags, kQdValueCustomFlagIsUnique);

  // The name is bound now: a second named creation fails.
  QdTypeInfoRef again = nullptr;
  EXPECT_FALSE(QdNamedCustomTypeInfoCreate(name.get(), kQdStringTypeInfo, &callbacks, &again));
  // A refused creation leaves the output as it was, so the caller has nothing to release.
  EXPECT_EQ(again, nullptr);
  // The text after "unnamed[" differs between records, so just the start of the message is
  // compared. rfind with position 0 succeeds if the text begins with the given prefix.
  EXPECT_EQ(
      QdTestCaughtMessage().rfind("Can't bind typeinfo test.Callbacks.Custom: already bound to "
                                  "<type: unnamed[",
                                  0),
      0u);
}

TEST_F(TypeInfoTest, BindingUnbindingAndResolvingNamedTypes) {
  QdAutoRef named(MakeNamed("test.Binding.Point"));
  EXPECT_FALSE(QdNamedTypeInfoIsBound(named));
  EXPECT_EQ(QdNamedTypeInfoGetBoundTypeInfo(named), nullptr);

  QdTypeInfoRef bound = nullptr;
  // Asking for the bound type of an unbound name gives null, but resolving it is a failure with an
  // error. The error must be caught here, or it would still be pending at the end of the test.
  EXPECT_FALSE(QdNamedTypeInfoResolve(named, &bound));
  EXPECT_EQ(QdTestCaughtMessage(), "Can't resolve typeinfo: not bound");
  EXPECT_FALSE(QdNamedTypeInfoUnbind(named));
  EXPECT_EQ(QdTestCaughtMessage(), "Can't unbind typeinfo: not bound");

  ASSERT_TRUE(QdNamedTypeInfoBind(named, kQdNumberTypeInfo));
  // Binding is seen through every creation of the (caselessly) same name.
  QdAutoRef same(MakeNamed("TEST.BINDING.POINT"));
  EXPECT_TRUE(QdNamedTypeInfoIsBound(same));
  ASSERT_TRUE(QdNamedTypeInfoResolve(same, &bound));
  EXPECT_EQ(bound, kQdNumberTypeInfo);

  // A bound name must be unbound before it can be bound to something else. The refusal keeps the
  // first binding, as the check after the message shows.
  EXPECT_FALSE(QdNamedTypeInfoBind(named, kQdStringTypeInfo));
  EXPECT_EQ(
      QdTestCaughtMessage(),
      "Can't bind typeinfo test.Binding.Point: already bound to <type: zortavel.lang.number>");
  EXPECT_EQ(QdNamedTypeInfoGetBoundTypeInfo(named), kQdNumberTypeInfo);

  // Counted after the refused bind, while the name is still bound. The drop by exactly one is
  // therefore the reference that the binding held.
  uint32_t references = QdValueGetRetainCount(kQdNumberTypeInfo);
  ASSERT_TRUE(QdNamedTypeInfoUnbind(named));
  EXPECT_EQ(QdValueGetRetainCount(kQdNumberTypeInfo), references - 1);
  EXPECT_FALSE(QdNamedTypeInfoIsBound(named));
}

TEST_F(TypeInfoTest, ResolutionFollowsAliasesNamesAndOptionals) {
  QdAutoRef alias_name(MakeName("Count"));
  QdTypeInfoRef alias = nullptr, optional = nullptr;
  ASSERT_TRUE(QdAliasTypeInfoCreate(alias_name.get(), kQdNumberTypeInfo, &alias));
  QdAutoRef hold_alias(alias);
  // Builds the chain optional, alias, named number, builtin number, so one resolution has to pass
  // through each kind of wrapper.
  ASSERT_TRUE(QdOptionalTypeInfoCreate(alias, &optional));
  QdAutoRef hold_optional(optional);

  QdResolvedTypeInfo resolved = {};
  ASSERT_TRUE(QdTypeInfoResolve(optional, &resolved));
  EXPECT_TRUE(resolved.is_optional);
  // named_type reports the last name met on the way, here the public number type, and type is the
  // unnamed record behind it. The optional wrapper survives as the flag alone.
  EXPECT_EQ(resolved.named_type, kQdNumberTypeInfo);
  EXPECT_EQ(resolved.type, QdNamedTypeInfoGetBoundTypeInfo(kQdNumberTypeInfo));

  // A custom type is where resolution ends: it is not followed to its base, and with no name on
  // the way named_type is null. Reusing the same structure also shows that the earlier flag and
  // name are overwritten.
  QdAutoRef custom(MakeCustom(kQdNullTypeInfo));
  ASSERT_TRUE(QdTypeInfoResolve(custom, &resolved));
  EXPECT_FALSE(resolved.is_optional);
  EXPECT_EQ(resolved.named_type, nullptr);
  EXPECT_EQ(resolved.type, custom.get());

  QdAutoRef unbound(MakeNamed("test.Resolution.Unbound"));
  QdTypeInfoRef unbound_optional = nullptr;
  ASSERT_TRUE(QdOptionalTypeInfoCreate(unbound, &unbound_optional));
  QdAutoRef hold_unbound_optional(unbound_optional);
  // The optional wrapper itself can be created around an unbound name; the failure appears when it
  // is resolved.
  EXPECT_FALSE(QdTypeInfoResolve(unbound_optional, &resolved));
  EXPECT_EQ(QdTestCaughtMessage(), "Can't resolve typeinfo: not bound");
}

TEST_F(TypeInfoTest, RecordTypes) {
  QdAutoRef x(MakeName("x"));
  QdAutoRef y(MakeName("y"));
  // The empty last entry marks the end for a count of -1, so two fields are found. With an
  // explicit count no such entry is needed.
  QdRecordTypeFieldInfo fields[] = {{x.get(), kQdNumberTypeInfo}, {y.get(), kQdStringTypeInfo}, {}};
  QdTypeInfoRef record = nullptr;
  ASSERT_TRUE(QdRecordTypeInfoCreate(fields, -1, &record));
  QdAutoRef hold_record(record);
  EXPECT_TRUE(QdTypeInfoIsRecord(record));
  EXPECT_EQ(QdRecordTypeInfoGetFieldCount(record), 2u);
  EXPECT_EQ(QdRecordTypeInfoGetFieldName(record, 1), y.get());
  EXPECT_EQ(QdRecordTypeInfoGetFieldType(record, 1), kQdStringTypeInfo);

  QdAutoRef named(MakeNamedBound("test.Record.Point", record));
  // The kind test looks at the record it is given, and this one is a name, so it answers false.
  // The field accessors go through the name to the bound record.
  EXPECT_FALSE(QdTypeInfoIsRecord(named));
  EXPECT_EQ(QdRecordTypeInfoGetFieldCount(named), 2u);
  EXPECT_EQ(QdRecordTypeInfoGetFieldName(named, 0), x.get());

  QdTypeInfoRef empty = nullptr;
  // A count of 0 is taken literally even though the array has entries: just a negative count
  // searches for the end.
  ASSERT_TRUE(QdRecordTypeInfoCreate(fields, 0, &empty));
  QdAutoRef hold_empty(empty);
  EXPECT_EQ(QdRecordTypeInfoGetFieldCount(empty), 0u);
}

TEST_F(TypeInfoTest, HandlerTypesAndVariadicParameters) {
  QdHandlerTypeFieldInfo parameters[] = {
      {kQdNumberTypeInfo, kQdHandlerTypeFieldModeIn},
      {kQdStringTypeInfo, kQdHandlerTypeFieldModeOut},
      {kQdAnyTypeInfo, kQdHandlerTypeFieldModeVariadic},
      {},
  };
  QdTypeInfoRef handler = nullptr;
  // With -1 the list ends at the empty entry. The variadic entry is recorded as a property of the
  // handler and not as a parameter, so three entries give a parameter count of 2.
  ASSERT_TRUE(QdHandlerTypeInfoCreate(parameters, -1, kQdNullTypeInfo, &handler));
  QdAutoRef hold_handler(handler);
  EXPECT_TRUE(QdTypeInfoIsHandler(handler));
  EXPECT_TRUE(QdHandlerTypeInfoIsVariadic(handler));
  EXPECT_FALSE(QdHandlerTypeInfoIsForeign(handler));
  EXPECT_EQ(QdHandlerTypeInfoGetParameterCount(handler), 2u);
  EXPECT_EQ(QdHandlerTypeInfoGetParameterType(handler, 1), kQdStringTypeInfo);
  EXPECT_EQ(QdHandlerTypeInfoGetParameterMode(handler, 1), kQdHandlerTypeFieldModeOut);
  EXPECT_EQ(QdHandlerTypeInfoGetReturnType(handler), kQdNullTypeInfo);

  // The same handler without the variadic tail is a different type.
  QdTypeInfoRef fixed = nullptr;
  // The count of 2 cuts the same array off before the variadic entry, leaving the two fixed
  // parameters.
  ASSERT_TRUE(QdHandlerTypeInfoCreate(parameters, 2, kQdNullTypeInfo, &fixed));
  QdAutoRef hold_fixed(fixed);
  EXPECT_NE(fixed, handler);
  EXPECT_FALSE(QdHandlerTypeInfoIsVariadic(fixed));

  QdAutoRef named(MakeNamedBound("test.Handler.Callback", handler));
  // As with records, the kind test does not look through a name, while the parameter and variadic
  // queries do.
  EXPECT_FALSE(QdTypeInfoIsHandler(named));
  EXPECT_EQ(QdHandlerTypeInfoGetParameterCount(named), 2u);
  EXPECT_TRUE(QdHandlerTypeInfoIsVariadic(named));

  // The first row has a variadic entry in front of another parameter. The second has it alone, so
  // it is last but also first, and a variadic handler needs at least one fixed parameter.
  const QdHandlerTypeFieldInfo misplaced[][2] = {
      {{kQdAnyTypeInfo, kQdHandlerTypeFieldModeVariadic}, {kQdNumberTypeInfo, 0}},
      {{kQdNumberTypeInfo, kQdHandlerTypeFieldModeVariadic}, {}},
  };
  const int32_t counts[] = {2, 1};
  for (int i = 0; i < 2; i++) {
    QdTypeInfoRef refused = nullptr;
    EXPECT_FALSE(QdHandlerTypeInfoCreate(misplaced[i], counts[i], kQdNullTypeInfo, &refused));
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(QdTestCaughtMessage(), "Variadic parameter cannot be first, and must be last");
  }
  // Here the variadic entry has a parameter before it, so it passes the first half of the rule and
  // fails because it is not the last.
  QdHandlerTypeFieldInfo middle[] = {
      {kQdNumberTypeInfo, kQdHandlerTypeFieldModeIn},
      {kQdAnyTypeInfo, kQdHandlerTypeFieldModeVariadic},
      {kQdNumberTypeInfo, kQdHandlerTypeFieldModeIn},
  };
  QdTypeInfoRef refused = nullptr;
  EXPECT_FALSE(QdHandlerTypeInfoCreate(middle, 3, kQdNullTypeInfo, &refused));
  EXPECT_EQ(QdTestCaughtMessage(), "Variadic parameter cannot be first, and must be last");
}

TEST_F(TypeInfoTest, Descriptions) {
  QdTypeInfoRef optional_named = nullptr;
  ASSERT_TRUE(QdOptionalTypeInfoCreate(kQdStringTypeInfo, &optional_named));
  QdAutoRef hold_optional_named(optional_named);
  EXPECT_EQ(QdTestDescription(optional_named), "<type: optional zortavel.lang.string>");

  QdAutoRef custom(MakeCustom(kQdStringTypeInfo));
  // The part inside the brackets is not fixed, so just the beginning is compared, and for the
  // optional form also the closing bracket.
  EXPECT_EQ(QdTestDescription(custom.get()).rfind("<type: unnamed[", 0), 0u);
  QdTypeInfoRef optional_unnamed = nullptr;
  ASSERT_TRUE(QdOptionalTypeInfoCreate(custom, &optional_unnamed));
  QdAutoRef hold_optional_unnamed(optional_unnamed);
  std::string description = QdTestDescription(optional_unnamed);
  EXPECT_EQ(description.rfind("<type: optional unnamed[", 0), 0u) << description;
  EXPECT_EQ(description.back(), '>');
}

// One question for QdTypeInfoConforms: whether a value of the source type can go where the target
// type is expected. The label is printed when the answer is wrong, as the types alone would not
// tell the rows apart.
struct ConformanceCase {
  const char *label;
  QdTypeInfoRef source;
  QdTypeInfoRef target;
  bool conforms;
};

TEST_F(TypeInfoTest, ConformanceTable) {
  QdTypeInfoRef optional_string = nullptr, optional_number = nullptr;
  ASSERT_TRUE(QdOptionalTypeInfoCreate(kQdStringTypeInfo, &optional_string));
  QdAutoRef hold_optional_string(optional_string);
  ASSERT_TRUE(QdOptionalTypeInfoCreate(kQdNumberTypeInfo, &optional_number));
  QdAutoRef hold_optional_number(optional_number);

  // A chain of named custom types: derived -> base -> string.
  QdAutoRef base_custom(MakeCustom(kQdStringTypeInfo));
  QdAutoRef base_named(MakeNamedBound("test.Conform.Base", base_custom));
  // The base is the name and not the custom type behind it, so walking the chain has to resolve a
  // name at each step: derived name, derived custom, base name, base custom, string.
  QdAutoRef derived_custom(MakeCustom(base_named));
  QdAutoRef derived_named(MakeNamedBound("test.Conform.Derived", derived_custom));

  QdAutoRef x(MakeName("x"));
  QdRecordTypeFieldInfo fields[] = {{x.get(), kQdNumberTypeInfo}};
  QdTypeInfoRef record = nullptr, twin_record = nullptr;
  ASSERT_TRUE(QdRecordTypeInfoCreate(fields, 1, &record));
  QdAutoRef hold_record(record);
  ASSERT_TRUE(QdRecordTypeInfoCreate(fields, 1, &twin_record));
  QdAutoRef hold_twin_record(twin_record);
  QdAutoRef named_record(MakeNamedBound("test.Conform.Record", record));
  // Never bound here: the caseless name leads to the record that was bound one line above.
  QdAutoRef named_record_again(MakeNamed("test.conform.record"));

  // Foreign types: a number-bridged scalar, one derived from it, and one with no bridge.
  QdAutoRef scalar(MakeForeign(kQdForeignLayoutSInt32, 4, kQdNumberTypeInfo, kQdNullTypeInfo));
  QdAutoRef scalar_named(MakeNamedBound("test.Conform.Scalar", scalar));
  QdAutoRef other_scalar(
      MakeForeign(kQdForeignLayoutUInt16, 2, kQdNumberTypeInfo, kQdNullTypeInfo));
  // Has no bridge of its own. Its way to conform is through its base, which is given by name.
  QdAutoRef derived_scalar(MakeForeign(kQdForeignLayoutSInt32, 4, kQdNullTypeInfo, scalar_named));
  QdAutoRef derived_scalar_named(MakeNamedBound("test.Conform.DerivedScalar", derived_scalar));
  QdAutoRef pointer(MakeForeign(kQdForeignLayoutPointer, 8, kQdNullTypeInfo, kQdNullTypeInfo));

  // Several answers depend on direction. Undefined fits an optional string but not a string, while
  // an optional string is accepted as a string. A custom type fits its bases but not the reverse.
  // Foreign types fit their bridge both ways, and two that share a bridge fit each other. Record
  // types match by identity, and a name and the record behind it count as different.
  const ConformanceCase cases[] = {
      {"same record", kQdStringTypeInfo, kQdStringTypeInfo, true},
      {"string to number", kQdStringTypeInfo, kQdNumberTypeInfo, false},
      {"undefined to optional string", kQdNullTypeInfo, optional_string, true},
      {"undefined to string", kQdNullTypeInfo, kQdStringTypeInfo, false},
      {"undefined to any", kQdNullTypeInfo, kQdAnyTypeInfo, true},
      {"string to any", kQdStringTypeInfo, kQdAnyTypeInfo, true},
      {"record to any", record, kQdAnyTypeInfo, true},
      {"custom to any", derived_custom, kQdAnyTypeInfo, true},
      {"string to optional string", kQdStringTypeInfo, optional_string, true},
      {"optional string to string", optional_string, kQdStringTypeInfo, true},
      {"string to optional number", kQdStringTypeInfo, optional_number, false},
      {"any to string", kQdAnyTypeInfo, kQdStringTypeInfo, false},
      {"named custom to its base", derived_named, base_named, true},
      {"named custom to the end of its chain", derived_named, kQdStringTypeInfo, true},
      {"plain custom to its chain", derived_custom, kQdStringTypeInfo, true},
      {"named custom to an unrelated type", derived_named, kQdNumberTypeInfo, false},
      {"base custom to its derived type", base_named, derived_named, false},
      {"record to itself", record, record, true},
      {"record to its twin", record, twin_record, false},
      {"named record by either spelling", named_record, named_record_again, true},
      {"record to its named type", record, named_record, false},
      {"foreign to its bridge", scalar, kQdNumberTypeInfo, true},
      {"bridge to foreign", kQdNumberTypeInfo, scalar, true},
      {"foreign to another foreign of the same bridge", scalar, other_scalar, true},
      {"foreign to a type that is not its bridge", scalar, kQdStringTypeInfo, false},
      {"derived foreign to its named base", derived_scalar, scalar_named, true},
      {"named derived foreign to its named base", derived_scalar_named, scalar_named, true},
      {"unbridged foreign to number", pointer, kQdNumberTypeInfo, false},
      {"number to unbridged foreign", kQdNumberTypeInfo, pointer, false},
  };
  for (const ConformanceCase &c : cases) {
    EXPECT_EQ(QdTypeInfoConforms(c.source, c.target), c.conforms) << c.label;
    // An answer of false is a plain result, not a failure. A pending error would mean that a type
    // could not be resolved.
    EXPECT_FALSE(QdErrorIsPending()) << c.label;
  }
}

TEST_F(TypeInfoTest, HandlerConformance) {
  // Conforms to number, but number does not conform to it. This one-way pair makes the direction
  // of each parameter check visible in the table.
  QdAutoRef number_custom(MakeCustom(kQdNumberTypeInfo));
  QdAutoRef takes_number(
      MakeHandler({{kQdNumberTypeInfo, kQdHandlerTypeFieldModeIn}}, kQdNullTypeInfo));
  QdAutoRef takes_string(
      MakeHandler({{kQdStringTypeInfo, kQdHandlerTypeFieldModeIn}}, kQdNullTypeInfo));
  QdAutoRef takes_custom(
      MakeHandler({{number_custom, kQdHandlerTypeFieldModeIn}}, kQdNullTypeInfo));
  QdAutoRef gives_number(
      MakeHandler({{kQdNumberTypeInfo, kQdHandlerTypeFieldModeOut}}, kQdNullTypeInfo));
  QdAutoRef gives_custom(
      MakeHandler({{number_custom, kQdHandlerTypeFieldModeOut}}, kQdNullTypeInfo));
  QdAutoRef swaps_number(
      MakeHandler({{kQdNumberTypeInfo, kQdHandlerTypeFieldModeInOut}}, kQdNullTypeInfo));
  QdAutoRef swaps_custom(
      MakeHandler({{number_custom, kQdHandlerTypeFieldModeInOut}}, kQdNullTypeInfo));
  QdAutoRef returns_custom(MakeHandler({}, number_custom));
  QdAutoRef returns_number(MakeHandler({}, kQdNumberTypeInfo));
  QdAutoRef takes_two(MakeHandler({{kQdNumberTypeInfo, kQdHandlerTypeFieldModeIn},
                                   {kQdNumberTypeInfo, kQdHandlerTypeFieldModeIn}},
                                  kQdNullTypeInfo));

  // In parameters are checked from source to target, so custom to number passes. Out parameters
  // are checked from target to source: for "out number to out custom" the question is whether
  // custom conforms to number, which it does. InOut needs both directions, so it fails either way
  // round, and return types are checked from source to target.
  const ConformanceCase cases[] = {
      {"in number to in string", takes_number, takes_string, false},
      {"in string to in number", takes_string, takes_number, false},
      {"in custom to in number", takes_custom, takes_number, true},
      {"in number to in custom", takes_number, takes_custom, false},
      {"out custom to out number: checked the other way", gives_custom, gives_number, false},
      {"out number to out custom: checked the other way", gives_number, gives_custom, true},
      {"inout checks both ways", swaps_custom, swaps_number, false},
      {"inout checks both ways, reversed", swaps_number, swaps_custom, false},
      {"modes must be equal", takes_number, gives_number, false},
      {"returns conform", returns_custom, returns_number, true},
      {"returns do not conform", returns_number, returns_custom, false},
      {"parameter counts differ", takes_number, takes_two, false},
  };
  for (const ConformanceCase &c : cases)
    EXPECT_EQ(QdTypeInfoConforms(c.source, c.target), c.conforms) << c.label;
}

TEST_F(TypeInfoTest, ConformanceOfAnUnboundTypeFailsWithTheErrorPending) {
  QdAutoRef unbound(MakeNamed("test.Conform.Unbound"));
  // Even the target that accepts everything else in the conformance table needs a source that can
  // be resolved first.
  EXPECT_FALSE(QdTypeInfoConforms(unbound, kQdAnyTypeInfo));
  EXPECT_EQ(QdTestCaughtMessage(), "Can't resolve typeinfo: not bound");
  // The same record conforms to itself without being resolved.
  EXPECT_TRUE(QdTypeInfoConforms(unbound, unbound));
}

TEST_F(TypeInfoTest, ABaseChainThatLoopsEndsTheWalk) {
  QdAutoRef looping(MakeNamed("test.Conform.Loop"));
  // Its base is the name it is about to be bound to. After the next line the chain runs from the
  // name to the custom type and back to the name, without reaching a builtin type.
  QdAutoRef custom(MakeCustom(looping));
  ASSERT_TRUE(QdNamedTypeInfoBind(looping, custom));
  // The walk has to notice that it makes no progress, or this call would not return. The outcome
  // is a plain false: TearDown would report an error left pending by it.
  EXPECT_FALSE(QdTypeInfoConforms(looping, kQdStringTypeInfo));
  EXPECT_FALSE(QdTypeInfoConforms(custom, kQdNumberTypeInfo));
  // Break the cycle so both records can be freed.
  ASSERT_TRUE(QdNamedTypeInfoUnbind(looping));
}

TEST_F(TypeInfoTest, ForeignTypesCopyTheirDescriptor) {
  QdForeignLayoutCode codes[] = {kQdForeignLayoutSInt32, kQdForeignLayoutDouble};
  // The size of 16 matches the C layout of the two codes: 4 bytes for the integer, 4 of padding to
  // align the double, and 8 for the double itself.
  QdForeignTypeDescriptor descriptor =
      MakeDescriptor(codes, 2, 16, kQdNullTypeInfo, kQdNullTypeInfo);
  uint32_t null_references = QdValueGetRetainCount(kQdNullTypeInfo);
  QdTypeInfoRef pair = nullptr;
  ASSERT_TRUE(QdForeignTypeInfoCreate(&descriptor, &pair));
  // The type retains its bridge, its base and its promoted type, and MakeDescriptor's arguments
  // make each of them kQdNullTypeInfo: three references to one record.
  EXPECT_EQ(QdValueGetRetainCount(kQdNullTypeInfo), null_references + 3);
  codes[0] = kQdForeignLayoutUInt8;  // the type keeps its own copy
  {
    // Takes over the reference from the creation. The inner scope ends before the last count, so
    // the type can be gone by then.
    QdAutoRef hold_pair(pair);
    QdAutoRef named(MakeNamedBound("test.Foreign.Pair", pair));
    // The descriptor is reached through the name, and both it and its layout array must be copies
    // at other addresses than the caller's.
    const QdForeignTypeDescriptor *copied = QdForeignTypeInfoGetDescriptor(named);
    EXPECT_NE(copied, &descriptor);
    EXPECT_EQ(copied->size, 16u);
    ASSERT_EQ(copied->layoutLength, 2u);
    EXPECT_NE(copied->layout, codes);
    EXPECT_EQ(copied->layout[0], kQdForeignLayoutSInt32);
    EXPECT_EQ(copied->copy, CopyBytes);

    // Two codes are described to libffi as a structure, whose element array ends with a null
    // pointer as libffi requires.
    ffi_type *layout = QdForeignTypeInfoGetLayoutType(named);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->type, FFI_TYPE_STRUCT);
    EXPECT_EQ(layout->elements[0], &ffi_type_sint32);
    EXPECT_EQ(layout->elements[1], &ffi_type_double);
    EXPECT_EQ(layout->elements[2], nullptr);
    // The binding holds a reference to the type. Left in place it could keep the type alive past
    // this scope, and the count below would not return to its starting value.
    ASSERT_TRUE(QdNamedTypeInfoUnbind(named));
  }
  EXPECT_EQ(QdValueGetRetainCount(kQdNullTypeInfo), null_references);

  QdAutoRef scalar(MakeForeign(kQdForeignLayoutFloat, 4, kQdNumberTypeInfo, kQdNullTypeInfo));
  // A single code needs no structure around it: the layout is libffi's own scalar type.
  EXPECT_EQ(QdForeignTypeInfoGetLayoutType(scalar), &ffi_type_float);
  QdAutoRef unknown(MakeForeign(13, 1, kQdNullTypeInfo, kQdNullTypeInfo));
  // A code without a libffi counterpart does not stop the type from being created; its layout is
  // null, and the failure comes when a handler type tries to pass such a value.
  EXPECT_EQ(QdForeignTypeInfoGetLayoutType(unknown), nullptr);
}

TEST_F(TypeInfoTest, Defaults) {
  QdTypeInfoRef optional = nullptr, alias = nullptr;
  ASSERT_TRUE(QdOptionalTypeInfoCreate(kQdNumberTypeInfo, &optional));
  QdAutoRef hold_optional(optional);
  QdAutoRef alias_name(MakeName("Label"));
  ASSERT_TRUE(QdAliasTypeInfoCreate(alias_name.get(), kQdStringTypeInfo, &alias));
  QdAutoRef hold_alias(alias);
  // Puts a name in front of an alias, so the default for this row is found two steps away, at
  // string.
  QdAutoRef named_alias(MakeNamedBound("test.Default.Label", alias));
  QdAutoRef custom(MakeCustom(kQdStringTypeInfo));
  QdAutoRef x(MakeName("x"));
  QdRecordTypeFieldInfo fields[] = {{x.get(), kQdNumberTypeInfo}};
  QdTypeInfoRef record_type = nullptr;
  ASSERT_TRUE(QdRecordTypeInfoCreate(fields, 1, &record_type));
  QdAutoRef hold_record(record_type);
  QdAutoRef unbound(MakeNamed("test.Default.Unbound"));
  QdAutoRef handler(MakeHandler({}, kQdNullTypeInfo));

  // A null value means that the type has no default. The rows for undefined and the optional
  // number instead expect the value kQdNull, which is a real value.
  const struct {
    const char *label;
    QdTypeInfoRef type;
    QdValueRef value;
  } cases[] = {
      {"undefined", kQdNullTypeInfo, kQdNull},
      {"optional number", optional, kQdNull},
      {"boolean", kQdBooleanTypeInfo, kQdFalse},
      {"number", kQdNumberTypeInfo, kQdZero},
      {"name", kQdNameTypeInfo, kQdEmptyName},
      {"string", kQdStringTypeInfo, kQdEmptyString},
      {"string through a named alias", named_alias, kQdEmptyString},
      {"data", kQdDataTypeInfo, kQdEmptyData},
      {"array", kQdArrayTypeInfo, kQdEmptyArray},
      {"list", kQdListTypeInfo, kQdEmptyList},
      {"set", kQdSetTypeInfo, kQdEmptySet},
      {"proper list", kQdProperListTypeInfo, kQdEmptyProperList},
      {"any", kQdAnyTypeInfo, nullptr},
      {"custom", custom, nullptr},
      {"record", record_type, nullptr},
      {"handler", handler, nullptr},
      {"unbound named type", unbound, nullptr},
  };
  // Being optional takes precedence over the type inside: an optional number defaults to kQdNull
  // and not to kQdZero. The unbound name gives null too, and the check after the loop shows that
  // this leaves no error behind.
  for (const auto &c : cases) EXPECT_EQ(QdTypeInfoGetDefault(c.type), c.value) << c.label;
  EXPECT_FALSE(QdErrorIsPending());
  // The shared empty containers exist once the foundation is up, so these defaults are values.
  EXPECT_NE(kQdEmptyList, nullptr);
  EXPECT_NE(kQdEmptySet, nullptr);
  EXPECT_NE(kQdEmptyProperList, nullptr);
}

// A plain C function whose signature matches the handler type below: two 32-bit integers in, one
// out.
extern "C" int32_t AddInts(int32_t left, int32_t right) {
  return left + right;
}

TEST_F(TypeInfoTest, HandlerCallLayoutsArePreparedAndCached) {
  QdAutoRef sint32(MakeForeign(kQdForeignLayoutSInt32, 4, kQdNumberTypeInfo, kQdNullTypeInfo));
  QdAutoRef sint32_named(MakeNamedBound("test.Layout.SInt32", sint32));
  // One parameter is given by name and the other directly. Both must end as libffi's 32-bit
  // integer, so names are resolved when the layout is prepared.
  QdAutoRef adder(
      MakeHandler({{sint32_named, kQdHandlerTypeFieldModeIn}, {sint32, kQdHandlerTypeFieldModeIn}},
                  sint32_named));
  ffi_cif *cif = nullptr;
  ASSERT_TRUE(QdHandlerTypeInfoGetLayoutType(adder, FFI_DEFAULT_ABI, &cif));
  ASSERT_NE(cif, nullptr);
  EXPECT_EQ(cif->nargs, 2u);
  EXPECT_EQ(cif->rtype, &ffi_type_sint32);
  EXPECT_EQ(cif->arg_types[0], &ffi_type_sint32);
  EXPECT_EQ(cif->arg_types[1], &ffi_type_sint32);

  // The prepared interface really calls machine code.
  int32_t left = 40, right = 2;
  // libffi takes an array of pointers to the argument values, not the values themselves.
  void *arguments[] = {&left, &right};
  // libffi widens integer results that are narrower than a register to ffi_arg. A plain int32_t
  // here could be written past its end, so the result is received wide and narrowed afterwards.
  ffi_arg result = 0;
  ffi_call(cif, FFI_FN(AddInts), &result, arguments);
  EXPECT_EQ(static_cast<int32_t>(result), 42);

  ffi_cif *again = nullptr;
  QdAutoRef named_adder(MakeNamedBound("test.Layout.Adder", adder));
  ASSERT_TRUE(QdHandlerTypeInfoGetLayoutType(named_adder, FFI_DEFAULT_ABI, &again));
  // The same pointer comes back through the name, so the prepared interface belongs to the handler
  // type behind it and is not prepared a second time.
  EXPECT_EQ(again, cif);

  // Out and inout parameters, and values that are not foreign, pass by pointer; returning
  // undefined is void.
  QdAutoRef mixed(MakeHandler({{sint32, kQdHandlerTypeFieldModeOut},
                               {sint32, kQdHandlerTypeFieldModeInOut},
                               {kQdStringTypeInfo, kQdHandlerTypeFieldModeIn}},
                              kQdNullTypeInfo));
  // From here cif points at the interface of another handler type; the adder's is not needed
  // again.
  ASSERT_TRUE(QdHandlerTypeInfoGetLayoutType(mixed, FFI_DEFAULT_ABI, &cif));
  EXPECT_EQ(cif->rtype, &ffi_type_void);
  for (unsigned i = 0; i < 3; i++) EXPECT_EQ(cif->arg_types[i], &ffi_type_pointer);
  // A string is not a foreign type, so as a return value it travels as a pointer, just as it does
  // as a parameter.
  QdAutoRef returns_string(MakeHandler({}, kQdStringTypeInfo));
  ASSERT_TRUE(QdHandlerTypeInfoGetLayoutType(returns_string, FFI_DEFAULT_ABI, &cif));
  EXPECT_EQ(cif->rtype, &ffi_type_pointer);
  EXPECT_EQ(cif->nargs, 0u);
}

TEST_F(TypeInfoTest, CallLayoutFailures) {
  QdAutoRef unbound(MakeNamed("test.Layout.Unbound"));
  QdAutoRef takes_unbound(MakeHandler({{unbound, kQdHandlerTypeFieldModeIn}}, kQdNullTypeInfo));
  ffi_cif *cif = nullptr;
  // Creating the handler type with an unbound parameter succeeded; the name has to be bound by the
  // time a call layout is asked for.
  EXPECT_FALSE(QdHandlerTypeInfoGetLayoutType(takes_unbound, FFI_DEFAULT_ABI, &cif));
  EXPECT_EQ(CaughtType(), kQdUnboundTypeErrorTypeInfo);
  QdAutoRef returns_unbound(MakeHandler({}, unbound));
  EXPECT_FALSE(QdHandlerTypeInfoGetLayoutType(returns_unbound, FFI_DEFAULT_ABI, &cif));
  // The return type is checked like the parameters. This message names the type, unlike the "not
  // bound" text that a plain resolution gives.
  EXPECT_EQ(QdTestCaughtMessage(), "attempt to use unbound named type test.Layout.Unbound");

  // An empty structure, and a field code without a libffi type, cannot be passed by value.
  QdForeignTypeDescriptor empty_descriptor =
      MakeDescriptor(nullptr, 0, 0, kQdNullTypeInfo, kQdNullTypeInfo);
  QdTypeInfoRef empty = nullptr;
  ASSERT_TRUE(QdForeignTypeInfoCreate(&empty_descriptor, &empty));
  QdAutoRef hold_empty(empty);
  QdAutoRef unknown(MakeForeign(200, 1, kQdNullTypeInfo, kQdNullTypeInfo));
  // The cast makes both elements the same type, which the braced list needs, since one is a plain
  // reference and the other a QdAutoRef.
  for (QdTypeInfoRef type : {empty, static_cast<QdTypeInfoRef>(unknown)}) {
    QdAutoRef takes(MakeHandler({{type, kQdHandlerTypeFieldModeIn}}, kQdNullTypeInfo));
    // Both types were created without complaint, and so is the handler type around them. The
    // refusal comes from preparing the interface, with one message for both causes.
    EXPECT_FALSE(QdHandlerTypeInfoGetLayoutType(takes, FFI_DEFAULT_ABI, &cif));
    EXPECT_EQ(QdTestCaughtMessage(), "unexpected libffi failure");
  }
}

}  // namespace
