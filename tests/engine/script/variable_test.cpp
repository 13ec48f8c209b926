// Variables: stores on key paths, appends as text or bytes, range edits, removal, the own-name
// state of unassigned locals, the environment of "$" globals under secure mode, and the result.
#include "engine/script/variable.h"

#include <stdlib.h>

#include "script_fixture.h"

namespace {

// Drives variables directly, with a context that has no handler, since no script runs here. Stores
// and edits take a key path, with kQdNoPath for the whole variable, and results are read back as
// text through TextOf and AsString. That reading is not neutral: it turns a native number in the
// variable into a value, so tests look at the native type before they read the text. Environment
// variables and the secure-mode mask are shared by the process, and the tests that use them tidy
// up by hand.
class VariableTest : public ScriptTest {
 protected:
  QdExecContext ctx{nullptr, nullptr, nullptr};

  // Works on the whole variable. An array comes out as empty text, so elements must be read with
  // copyElement and AsString instead.
  std::string TextOf(QdVariable &variable) { return Text(AsString(variable.getValueRef())); }

  QdAutoRef<QdStringRef> AsString(QdValueRef value) {
    QdAutoRef<QdStringRef> text;
    EXPECT_TRUE(ctx.convertToString(value, &text));
    return text;
  }

  // The length comes from strlen, so the bytes passed in cannot include a zero.
  static QdAutoRef<QdDataRef> Bytes(const char *bytes) {
    QdAutoRef<QdDataRef> data;
    EXPECT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes),
                                      static_cast<uint32_t>(strlen(bytes)), &data));
    return data;
  }
};

TEST_F(VariableTest, StoringAtAKeyTurnsTheValueIntoAnArray) {
  QdVariable x(QdNAME("x"));
  ASSERT_TRUE(x.set(ctx, Utf8("hello"), kQdPutInto));
  QdNameRef key = QdNAME("1");
  // A path is a pointer to names and a count, here a single key. The old text "hello" is dropped,
  // not kept as an element, so the count below is 1.
  ASSERT_TRUE(x.setElement(ctx, Utf8("one"), {&key, 1}, kQdPutInto));
  ASSERT_TRUE(x.isArray());
  EXPECT_EQ(QdArrayGetCount(static_cast<QdArrayRef>(x.getValueRef())), 1u);
  QdAutoRef<QdValueRef> element;
  ASSERT_TRUE(x.copyElement(ctx, {&key, 1}, &element));
  EXPECT_EQ(Text(AsString(element)), "one");

  QdNameRef missing[2] = {QdNAME("2"), QdNAME("a")};
  // A path that leads nowhere is no failure: the copy succeeds and gives empty.
  ASSERT_TRUE(x.copyElement(ctx, {missing, 2}, &element));
  EXPECT_EQ(Text(AsString(element)), "");
  // Key 2 does not exist yet, so the store has to make the array in between before it can set "a"
  // inside it.
  ASSERT_TRUE(x.setElement(ctx, Utf8("deep"), {missing, 2}, kQdPutInto));
  ASSERT_TRUE(x.copyElement(ctx, {missing, 2}, &element));
  EXPECT_EQ(Text(AsString(element)), "deep");
}

TEST_F(VariableTest, AppendsAndPrependsEditInPlace) {
  QdVariable x(QdNAME("x"));
  // Appending to a variable that was never set acts like a plain store.
  ASSERT_TRUE(x.set(ctx, Utf8("b"), kQdPutAfter));
  ASSERT_TRUE(x.set(ctx, Utf8("c"), kQdPutAfter));
  ASSERT_TRUE(x.set(ctx, Utf8("a"), kQdPutBefore));
  EXPECT_EQ(TextOf(x), "abc");
  // A range is an offset from 0 and a length, so 1,1 is the "b" of "abc". In the delete below, 0,2
  // covers "aX" of "aXYc" and leaves "Yc".
  ASSERT_TRUE(x.replaceRange(ctx, Utf8("XY"), QdRangeMake(1, 1), kQdNoPath));
  EXPECT_EQ(TextOf(x), "aXYc");
  ASSERT_TRUE(x.deleteRange(ctx, QdRangeMake(0, 2), kQdNoPath));
  EXPECT_EQ(TextOf(x), "Yc");

  QdNameRef key = QdNAME("k");
  // Appending at a key turns the text "Yc" into an array and starts the missing element from
  // empty.
  ASSERT_TRUE(x.setElement(ctx, Utf8("1"), {&key, 1}, kQdPutAfter));
  ASSERT_TRUE(x.setElement(ctx, Utf8("2"), {&key, 1}, kQdPutAfter));
  // A range of length 0 replaces nothing and so inserts: "-" at offset 1 of "12" gives "1-2".
  ASSERT_TRUE(x.replaceRange(ctx, Utf8("-"), QdRangeMake(1, 0), {&key, 1}));
  QdAutoRef<QdValueRef> element;
  ASSERT_TRUE(x.copyElement(ctx, {&key, 1}, &element));
  EXPECT_EQ(Text(AsString(element)), "1-2");
}

TEST_F(VariableTest, AppendedBytesStayBytesOnlyWhereTheTextIsNative) {
  QdVariable native(QdNAME("n"));
  ASSERT_TRUE(native.set(ctx, Utf8("abc"), kQdPutInto));
  // "abc" fits in the native one-byte encoding, so text and byte can be joined as data, 3 + 1 = 4
  // bytes.
  ASSERT_TRUE(native.set(ctx, Bytes("\xE9"), kQdPutAfter));
  ASSERT_EQ(QdValueGetTypeCode(native.getValueRef()), kQdValueTypeCodeData);
  EXPECT_EQ(QdDataGetLength(static_cast<QdDataRef>(native.getValueRef())), 4u);

  QdVariable wide(QdNAME("w"));
  ASSERT_TRUE(wide.set(ctx, Utf8("\xCE\xB1\xCE\xB2"), kQdPutInto));
  // The two Greek letters have no native byte, so the variable must stay text. The added byte is
  // converted to the character it stands for, which is C3 A9 in UTF-8.
  ASSERT_TRUE(wide.set(ctx, Bytes("\xE9"), kQdPutAfter));
  ASSERT_EQ(QdValueGetTypeCode(wide.getValueRef()), kQdValueTypeCodeString);
  EXPECT_EQ(TextOf(wide), "\xCE\xB1\xCE\xB2\xC3\xA9");
}

TEST_F(VariableTest, RemovingAnElementOfANonArrayChangesNothing) {
  QdVariable x(QdNAME("x"));
  ASSERT_TRUE(x.set(ctx, Utf8("text"), kQdPutInto));
  QdNameRef key = QdNAME("2");
  // Succeeds although there is no element to remove, and must not turn the text into an array.
  ASSERT_TRUE(x.remove(ctx, {&key, 1}));
  EXPECT_EQ(TextOf(x), "text");
  ASSERT_TRUE(x.setElement(ctx, Utf8("v"), {&key, 1}, kQdPutInto));
  ASSERT_TRUE(x.remove(ctx, {&key, 1}));
  EXPECT_TRUE(x.isArray());
  // Removing the last element leaves an empty array, which is still an array; only removing the
  // whole variable, below, makes it empty.
  EXPECT_EQ(QdArrayGetCount(static_cast<QdArrayRef>(x.getValueRef())), 0u);
  ASSERT_TRUE(x.remove(ctx, kQdNoPath));
  EXPECT_TRUE(x.isEmpty());
}

TEST_F(VariableTest, NativeValuesStayNativeUntilRead) {
  QdVariable counter(QdNAME("i"));
  QdExecValue value;
  value.type = kQdExecValueTypeDouble;
  value.payload.doubleValue = 2.5;
  ASSERT_TRUE(counter.setExecValueWhole(ctx, value, kQdPutInto));
  // Has to be checked before TextOf, because reading the text replaces the stored double, as the
  // last check shows.
  EXPECT_EQ(counter.getExecValue().type, kQdExecValueTypeDouble);
  EXPECT_EQ(TextOf(counter), "2.5");
  EXPECT_EQ(counter.getExecValue().type, kQdExecValueTypeValueRef);
}

TEST_F(VariableTest, EveryStoreEndsTheOwnNameState) {
  QdVariable local(QdNAME("tName"));
  // In this state the variable reads as its own name, the way an unassigned local does.
  local.setOwnName();
  EXPECT_EQ(TextOf(local), "tName");

  // Each writer, not only put and give, makes the stored value the one read back.
  struct Writer {
    const char *what;
    bool (*write)(QdExecContext &, QdVariable &);
    const char *read;
  };
  // Each text expected here shows that the old name did not leak in: appending "x" gives "x" and
  // not "tOwnx", and inserting "y" at offset 0 gives "y" alone. The element case reads as empty
  // because its value is now an array.
  const Writer kWriters[] = {
      {"append", [](QdExecContext &c, QdVariable &v) { return v.set(c, Utf8("x"), kQdPutAfter); },
       "x"},
      {"replace range",
       [](QdExecContext &c, QdVariable &v) {
         return v.replaceRange(c, Utf8("y"), QdRangeMake(0, 0), kQdNoPath);
       },
       "y"},
      {"double",
       [](QdExecContext &, QdVariable &v) {
         v.setDouble(4);
         return true;
       },
       "4"},
      {"element",
       [](QdExecContext &c, QdVariable &v) {
         QdNameRef key = QdNAME("k");
         return v.setElement(c, Utf8("z"), {&key, 1}, kQdPutInto);
       },
       ""},
  };
  for (const Writer &w : kWriters) {
    QdVariable v(QdNAME("tOwn"));
    v.setOwnName();
    ASSERT_TRUE(w.write(ctx, v)) << w.what;
    // Checked before the text is read, so that the write alone must have ended the state.
    EXPECT_FALSE(v.holdsOwnName()) << w.what;
    EXPECT_EQ(TextOf(v), w.read) << w.what;
  }
}

TEST_F(VariableTest, DollarGlobalsMirrorTheEnvironment) {
  // Set before the global is made, so that the new global can take up its value.
  setenv("QD_TEST_VAR", "from env", 1);
  QdVariable *global;
  ASSERT_TRUE(QdVariableEnsureGlobal(QdNAME("$QD_TEST_VAR"), &global));
  EXPECT_TRUE(global->isEnvironment);
  EXPECT_EQ(TextOf(*global), "from env");
  QdVariable *again;
  // Global names ignore case, so this finds the same variable and makes no second one.
  ASSERT_TRUE(QdVariableEnsureGlobal(QdNAME("$qd_test_var"), &again));
  EXPECT_EQ(again, global);

  ASSERT_TRUE(global->set(ctx, Utf8("changed"), kQdPutInto));
  EXPECT_STREQ(getenv("QD_TEST_VAR"), "changed");
  // Removing the value also unsets the environment variable, but the global itself stays and can
  // still be found by name below.
  ASSERT_TRUE(global->remove(ctx, kQdNoPath));
  EXPECT_EQ(getenv("QD_TEST_VAR"), nullptr);

  QdVariable *argument;
  // "$1" is a "$" name too, but it is not tied to the environment: the store must leave a real
  // variable called "1" alone.
  setenv("1", "untouched", 1);
  ASSERT_TRUE(QdVariableEnsureGlobal(QdNAME("$1"), &argument));
  ASSERT_TRUE(argument->set(ctx, Utf8("x"), kQdPutInto));
  EXPECT_STREQ(getenv("1"), "untouched");
  unsetenv("1");
  EXPECT_EQ(QdVariableFindGlobalByCString("$QD_TEST_VAR"), global);
  // Finding never creates, so an unknown name gives null.
  EXPECT_EQ(QdVariableFindGlobalByCString("$never made"), nullptr);
}

TEST_F(VariableTest, SecureModeRefusesEnvironmentWrites) {
  setenv("QD_SECURE_VAR", "kept", 1);
  QdVariable *global;
  ASSERT_TRUE(QdVariableEnsureGlobal(QdNAME("$QD_SECURE_VAR"), &global));
  // Changing the environment counts as process access, so that bit alone must stop it.
  gSecurityDenied = kQdSecureProcess;
  // The refusal is read from the status, the error list and the environment, so the return value
  // is not used.
  global->set(ctx, Utf8("attack"), kQdPutInto);
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusError);
  EXPECT_EQ(ListText(gExecErrors), "681,0,0");
  EXPECT_STREQ(getenv("QD_SECURE_VAR"), "kept");
  // Cleared so that the removal starts from a normal status and is refused on its own account.
  ctx.setStatus(kQdExecStatusNormal);
  EXPECT_FALSE(global->remove(ctx, kQdNoPath));
  EXPECT_STREQ(getenv("QD_SECURE_VAR"), "kept");
  // The mask is global and this fixture does not reset it, so it is lifted here to keep it from
  // reaching later tests.
  gSecurityDenied = 0;
  unsetenv("QD_SECURE_VAR");
}

TEST_F(VariableTest, ResultRemembersHowItWasSet) {
  // Three setters store the same way but leave a different kind in gReturnKind: value, plain or
  // error.
  QdResultSetForValue(Utf8("v"));
  EXPECT_EQ(gReturnKind, kQdReturnKindValue);
  QdResultSetValue(Utf8("plain"));
  EXPECT_EQ(gReturnKind, kQdReturnKindPlain);
  EXPECT_EQ(TextOf(*gResult), "plain");
  QdResultSetForError(Utf8("bad"));
  EXPECT_EQ(gReturnKind, kQdReturnKindError);
  QdResultSetCString("file is not open");
  EXPECT_EQ(TextOf(*gResult), "file is not open");
  QdResultSetDouble(0.5);
  // The type is read without going through TextOf, which would turn the double into a value first.
  EXPECT_EQ(gResult->getExecValue().type, kQdExecValueTypeDouble);
  QdResultClear();
  EXPECT_TRUE(gResult->isEmpty());
}

}  // namespace
