// Property tables and property access: the lookup rule, the type conversions on read and write,
// custom properties through getProp and setProp handlers and the custom property sets, and the
// properties every object answers (names, ids, script, custom property sets).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/message_path.h"
#include "engine/properties/card_list.h"
#include "engine/properties/message_path.h"
#include "engine/properties/properties.h"
#include "engine/properties/properties_list.h"
#include "engine/properties/property_services.h"
#include "engine/properties/property_table.h"
#include "engine/script/container.h"
#include "engine/script/eval_result.h"
#include "engine/script/handler.h"
#include "engine/script/script_error_list.h"
#include "engine/script/script_state.h"
#include "tests/engine/object/test_objects.h"
#include "tests/support/memory_handle.h"
#include "tests/support/value_text.h"

namespace {

// The entries of the execution error list as lines, and their codes; each read clears the list.
std::vector<std::string> ExecErrorLines() {
  // The text is split at line feeds, and a last line without one runs to the end of the text. An
  // empty error list gives an empty vector.
  std::vector<std::string> lines;
  QdAutoRef<QdStringRef> text;
  if (gExecErrors->getCount() > 0 && gExecErrors->copyText(&text)) {
    std::string all = QdTestText(text);
    size_t start = 0;
    while (start < all.size()) {
      size_t end = all.find('\n', start);
      if (end == std::string::npos) end = all.size();
      lines.push_back(all.substr(start, end - start));
      start = end + 1;
    }
  }
  // Cleared even when there was nothing to copy, so the next expectation sees only errors recorded
  // after this call.
  gExecErrors->clear();
  return lines;
}

std::vector<uint16_t> ExecErrorCodes() {
  std::vector<uint16_t> codes;
  // atoi stops at the first character that is no digit, so an entry such as "257,0,0,50" yields
  // the code 257.
  for (const std::string &line : ExecErrorLines()) codes.push_back(uint16_t(atoi(line.c_str())));
  return codes;
}

// Objects with the script core and the property access started.
class PropertyObjectTest : public ObjectTest {
 protected:
  // A failed ASSERT_TRUE returns from here at once, and GoogleTest then skips the test body but
  // still runs TearDown.
  void SetUp() override {
    ObjectTest::SetUp();
    ASSERT_TRUE(QdScriptStateInitialize());
    ASSERT_TRUE(QdPredefinedNamesCreate());
    QdObjectPropertiesInitialize();
  }
  void TearDown() override {
    // Fixtures and tests install services that live in the fixture or on the stack, so the global
    // must stop referring to them before they are destroyed.
    QdPropertyServicesReset();
    // This is a global setting that GetPropHandlerSuppliesTheValue leaves switched on. Without
    // this line later tests would get no getProp or setProp messages.
    gEngineSettings.lockMessages = false;
    QdScriptStateFinalize();
    ObjectTest::TearDown();
  }
};

// A message one of the test objects received, with its parameters as text.
struct Received {
  QdHandlerType kind;
  std::string message;
  std::vector<std::string> parameters;
};

// A value without a string form gives "<no text>", which a test can tell from an empty string. The
// UTF-8 buffer is freed here, after the result has taken its own copy.
std::string Describe(QdValueRef value) {
  QdAutoRef<QdStringRef> text;
  if (!QdValueCopyAsString(value, &text)) return "<no text>";
  char *utf8 = nullptr;
  std::string result;
  if (QdStringConvertToUTF8String(text, &utf8)) result = utf8;
  QdMemoryDeallocate(utf8);
  return result;
}

// Stands in for "the result" a handler leaves.
class TestPropertyServices : public QdPropertyServices {
 public:
  // The stack argument is ignored: one counter serves whatever stack is asked about, and a test
  // can read it directly as idCounter.
  uint32_t getStackIdCounter(QdObject *stack) override { return idCounter; }
  void setStackIdCounter(QdObject *stack, uint32_t id) override { idCounter = id; }
  bool isIdInUse(QdObject *stack, uint32_t id) override { return id == usedId; }
  // The id test works around these two numbers: 50 is refused as in use, 77 stays below the
  // counter, and 300 lies above it and raises it.
  uint32_t idCounter = 100, usedId = 50;
};

// Native values behind the rows of the test class's own table.
struct Natives {
  // The tests count on these starting values. A refused write is recognised by a field that still
  // holds its old number, such as small staying 5.
  int32_t small = 5;
  uint32_t unsignedSmall = 6;
  // Stored as x, y, width and height, while the property's text gives left, top, right and bottom:
  // 10,20,30,40 reads as "10,20,40,60".
  int32_t quad[4] = {10, 20, 30, 40};
  bool hasOptional = true;
  int32_t optional = 7;
  uint32_t style = 0;
  uint32_t align = 0;
  // Each getter of kForms raises its own counter, so the number read tells which row answered and
  // how often it has run.
  uint32_t plainReads = 0, effectiveReads = 0;
  bool mixed = false;
  bool flag = true;
  std::vector<uint32_t> numbers = {3, 1, 4};
  std::vector<QdPoint> points;
};

// A button whose scripts answer getProp and setProp for the properties it is told to, and whose
// class has a table of its own chained to the object table.
class ScriptedButton : public TestButton {
 public:
  using TestButton::TestButton;

  const QdPropertyTable *getPropertyTable() const override;
  const QdObjectPropertyList *getPropertiesList() const override;
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  // Every message is logged first and only then answered. A getProp or setProp counts as answered
  // when its name equals the one the test has set, in exact case; everything else is reported as
  // not handled.
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    Received received = {kind, Describe(message), {}};
    // The parameters are kept as text copies, so the log can be read after the caller's parameter
    // chain is gone.
    for (QdParameter *p = parameters; p != nullptr; p = p->next)
      received.parameters.push_back(Describe(p->ensureValueRef()));
    log.push_back(received);
    if (kind == kQdHandlerTypeGetprop && received.message == answeredGetProp) {
      if (readsOwnProperty) {
        // The handler reads its own property: the stored value comes back, no new message.
        QdHandler handler(kQdHandlerTypeGetprop, false);
        // The context has to look like this property's own getProp handler running on this object.
        // The nested read then returns the stored value instead of sending the message again,
        // which would lead straight back into this method.
        handler.setName(message);
        QdExecContext inner(this, nullptr, &handler);
        QdExecValue stored;
        EXPECT_TRUE(getCustomProperty(&inner, kQdEmptyName, message, 0, &stored));
        // The text is copied before the value is released, since the release may end the string it
        // refers to.
        innerRead = Describe(stored.payload.valueRef);
        QdExecValueRelease(stored);
      }
      // The handler's answer travels through the result; the status returned next only says that
      // the message was handled.
      QdResultSetCString("from the handler");
      return kQdExecStatusNormal;
    }
    // The test picks the outcome here. Normal means the handler took the value and nothing is
    // stored, pass lets it be stored as well, and error makes the whole write fail.
    if (kind == kQdHandlerTypeSetprop && received.message == answeredSetProp) return setPropStatus;
    // With this status a custom property is read from or written to the property set itself.
    return kQdExecStatusNotHandled;
  }

  std::vector<Received> log;
  std::string answeredGetProp, answeredSetProp;
  QdExecStatus setPropStatus = kQdExecStatusNormal;
  bool readsOwnProperty = false;
  std::string innerRead;
  TestPropertyServices *services = nullptr;
  Natives natives;
};

// The getters and setters are plain functions without state, so they reach the object through the
// reference they are handed. The cast holds only because this table is served by ScriptedButton
// alone.
Natives &N(void *reference) {
  return static_cast<ScriptedButton *>(static_cast<QdObjectPropertyRef *>(reference)->object)
      ->natives;
}

// Each entry is a tag, a number and a hidden mark. In a set the number is a bit position, so
// "italic" is stored as 1 << 1 = 2, and "bold,secret" as 1 + 4 = 5.
const QdExecEnumEntry kStyleEntries[] = {{"bold", 0, 0}, {"italic", 1, 0}, {"secret", 2, 1}};
const QdExecEnumTypeInfo kStyleType = {"Test.Style", 3, kStyleEntries};
// In an enumeration the number is the value itself. "center" and "middle" share 1, and a read
// reports the first, visible one.
const QdExecEnumEntry kAlignEntries[] = {{"left", 0, 0}, {"center", 1, 0}, {"middle", 1, 1}};
const QdExecEnumTypeInfo kAlignType = {"Test.Align", 3, kAlignEntries};

enum : uint32_t {
  kSmall = 9001,
  kUnsignedSmall,
  kQuad,
  kOptional,
  kStyle,
  kAlign,
  kForms,
  kMixed,
  kNumbers,
  kPoints,
};

// Copies a vector into the count and foundation-allocated array of a list property.
template <typename T>
void HandOut(const std::vector<T> &items, void *out) {
  QdPropertyList *list = (QdPropertyList *)out;
  // The count is in items, not bytes. The array is a fresh copy, so the vector may change while
  // the caller still holds the list.
  list->count = uint32_t(items.size());
  // One spare byte, so an empty list still has an array.
  EXPECT_TRUE(QdMemoryAllocate(items.size() * sizeof(T) + 1, &list->items));
  // The data pointer of an empty vector may be null, and memcpy must not be given a null pointer
  // even for zero bytes.
  if (!items.empty()) memcpy(list->items, items.data(), items.size() * sizeof(T));
}

template <typename T>
void TakeIn(const void *in, std::vector<T> *items) {
  // The items are copied out and replace the old contents, so nothing refers to the caller's array
  // afterwards. A count of 0 empties the vector.
  const QdPropertyList *list = (const QdPropertyList *)in;
  items->assign((const T *)list->items, (const T *)list->items + list->count);
}

// A row's type decides what the untyped pointers really refer to: both 16-bit types pass 32-bit
// integers, and the range check happens before the setter is called. A row with a null setter is
// read-only. A new row must cast to the form that its type uses.
const QdPropertyInfo kButtonRows[] = {
    {kSmall, 0, kQdPropertyTypeInt16, nullptr,
     [](QdExecContext *, void *r, void *out) { *(int32_t *)out = N(r).small; },
     [](QdExecContext *, void *r, const void *v) { N(r).small = *(const int32_t *)v; }, 0, 0, 0},
    {kUnsignedSmall, 0, kQdPropertyTypeUInt16, nullptr,
     [](QdExecContext *, void *r, void *out) { *(uint32_t *)out = N(r).unsignedSmall; },
     [](QdExecContext *, void *r, const void *v) { N(r).unsignedSmall = *(const uint32_t *)v; }, 0,
     0, 0},
    {kQuad, 0, kQdPropertyTypeRectangle32, nullptr,
     [](QdExecContext *, void *r, void *out) { memcpy(out, N(r).quad, sizeof(N(r).quad)); },
     [](QdExecContext *, void *r, const void *v) { memcpy(N(r).quad, v, sizeof(N(r).quad)); }, 0, 0,
     0},
    {kOptional, 0, kQdPropertyTypeOptionalInt16, nullptr,
     [](QdExecContext *, void *r, void *out) {
       // The output is a pointer to a pointer that already refers to storage. A value is written
       // through it, while setting the pointer itself to null reports that there is none.
       int32_t **pointer = (int32_t **)out;
       if (N(r).hasOptional)
         **pointer = N(r).optional;
       else
         *pointer = nullptr;
     },
     [](QdExecContext *, void *r, const void *v) {
       // A null input means that no value is set. The old number stays in the field, but
       // hasOptional keeps it from being read.
       N(r).hasOptional = v != nullptr;
       if (v != nullptr) N(r).optional = *(const int32_t *)v;
     },
     0, 0, 0},
    {kStyle, 0, kQdPropertyTypeSet, &kStyleType,
     [](QdExecContext *, void *r, void *out) { *(uint32_t *)out = N(r).style; },
     [](QdExecContext *, void *r, const void *v) { N(r).style = *(const uint32_t *)v; }, 0, 0, 0},
    {kAlign, 0, kQdPropertyTypeEnum, &kAlignType,
     [](QdExecContext *, void *r, void *out) { *(uint32_t *)out = N(r).align; },
     [](QdExecContext *, void *r, const void *v) { N(r).align = *(const uint32_t *)v; }, 0, 0, 0},
    // A plain and an effective row of one property, each answering only its own form.
    {kForms, 0, kQdPropertyTypeUInt32, nullptr,
     [](QdExecContext *, void *r, void *out) { *(uint32_t *)out = ++N(r).plainReads; }, nullptr, 1,
     0, 0},
    {kForms, 1, kQdPropertyTypeUInt32, nullptr,
     [](QdExecContext *, void *r, void *out) { *(uint32_t *)out = 100 + ++N(r).effectiveReads; },
     nullptr, 1, 0, 0},
    {kMixed, 0, kQdPropertyTypeMixedBool, nullptr,
     [](QdExecContext *, void *r, void *out) {
       // The getter fills in both the mixed mark and the plain flag. When the mark is set, the
       // reader reports "mixed" whatever the flag says.
       QdPropertyMixedOut *mixed = (QdPropertyMixedOut *)out;
       mixed->mixed = N(r).mixed;
       *(bool *)mixed->value = N(r).flag;
     },
     [](QdExecContext *, void *r, const void *v) { N(r).flag = *(const bool *)v; }, 0, 0, 0},
    {kNumbers, 0, kQdPropertyTypeUIntArrayOfItems, nullptr,
     [](QdExecContext *, void *r, void *out) { HandOut(N(r).numbers, out); },
     [](QdExecContext *, void *r, const void *v) { TakeIn(v, &N(r).numbers); }, 0, 0, 0},
    {kPoints, 0, kQdPropertyTypeLoosePointArray, nullptr,
     [](QdExecContext *, void *r, void *out) { HandOut(N(r).points, out); },
     [](QdExecContext *, void *r, const void *v) { TakeIn(v, &N(r).points); }, 0, 0, 0},
    // Hides the object table's "altid" row.
    {kQdPropertyIdAltid, 0, kQdPropertyTypeString, nullptr,
     [](QdExecContext *, void *, void *out) {
       // The getter creates a new string on each read and hands it over through the output
       // pointer.
       EXPECT_TRUE(QdStringCreateWithCString("hidden", (QdStringRef *)out));
     },
     nullptr, 0, 0, 0},
};

QdPropertyTable ButtonTable() {
  // A plain QdObject supplies the object table that this one is chained to. It is static, so it is
  // created once and lives on after the call.
  static QdObject base;
  return {base.getPropertyTable(), sizeof(kButtonRows) / sizeof(kButtonRows[0]), kButtonRows};
}

// The list deliberately mixes cases: "nothing" names a property without a row, so it cannot be
// read, and "altId" reaches the row that hides the object table's. Four of the five can therefore
// be read.
const QdObjectPropertyName kButtonProperties[] = {
    {"id", 221}, {"name", 217}, {"small", kSmall}, {"nothing", 424242}, {"altId", 225}};

const QdObjectPropertyList *ScriptedButton::getPropertiesList() const {
  // The count must match the number of entries in kButtonProperties.
  static const QdObjectPropertyList list = {5, kButtonProperties};
  return &list;
}

const QdPropertyTable *ScriptedButton::getPropertyTable() const {
  // Built on the first call and shared by all buttons of this class, which is why the rows hold no
  // state of their own. Being static, it keeps the returned pointer valid.
  static const QdPropertyTable table = ButtonTable();
  return &table;
}

// The new string's reference passes into the value, so whoever receives the value has to release
// it. Write and SetCustom do so for the tests.
QdExecValue TextValue(const char *text) {
  QdExecValue value;
  QdStringRef string;
  EXPECT_TRUE(QdStringCreateWithCString(text, &string));
  QdExecValueSetValueRef(value, string);
  return value;
}

QdExecValue Integer(int32_t number) {
  QdExecValue value;
  value.type = kQdExecValueTypeInt;
  value.payload.intValue = number;
  return value;
}

class PropertyTest : public PropertyObjectTest {
 protected:
  void SetUp() override {
    PropertyObjectTest::SetUp();
    gPropertyServices = &properties;
    button.services = &properties;
  }

  // Reads a property as text; "<failed>" when the read failed.
  std::string Read(uint32_t property, bool effective = false, QdNameRef index = nullptr) {
    QdExecValue value;
    if (!button.getProperty(&ctx, 0, property, index, effective, &value)) return "<failed>";
    QdAutoRef<QdStringRef> text;
    EXPECT_TRUE(QdExecValueCopyAsString(ctx, value, &text));
    QdExecValueRelease(value);
    return text ? ObjectTest::Text(text) : "<none>";
  }

  // Takes over the value and releases it whether or not the write succeeded, so callers can pass a
  // temporary. It writes only the plain form; the result tells whether the write was accepted.
  bool Write(uint32_t property, QdExecValue value, QdNameRef index = nullptr) {
    bool done = button.setProperty(&ctx, 0, property, index, false, value);
    QdExecValueRelease(value);
    return done;
  }

  // The empty set name stands for the current set, so the same call can reach a different set
  // after property 363 has been written.
  std::string Custom(QdNameRef set, const char *key) {
    QdExecValue value;
    if (!button.getCustomProperty(&ctx, set, QdNAME(key), 0, &value)) return "<failed>";
    std::string text = Describe(value.payload.valueRef);
    QdExecValueRelease(value);
    return text;
  }

  bool SetCustom(QdNameRef set, const char *key, const char *text) {
    QdExecValue value = TextValue(text);
    bool done = button.setCustomProperty(&ctx, set, QdNAME(key), 0, &value);
    QdExecValueRelease(value);
    return done;
  }

  std::vector<uint16_t> Codes() { return ExecErrorCodes(); }
  std::vector<uint16_t> UnusedCodes() {
    std::vector<uint16_t> codes;
    return codes;
  }

  TestPropertyServices properties;
  ScriptedButton button;
  // The context names no object and no running handler, so a read through it counts as coming from
  // outside the property's own handler and does send a message.
  QdExecContext ctx{nullptr, nullptr, nullptr};
};

TEST_F(PropertyTest, SixteenBitPropertiesRefuseValuesOutOfRange) {
  // 40000 is above 32767, the largest signed 16-bit number, so the write fails before the setter
  // runs.
  EXPECT_FALSE(Write(kSmall, Integer(40000)));
  EXPECT_EQ(Codes(), std::vector<uint16_t>{453});
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusError);
  EXPECT_EQ(button.natives.small, 5);

  // Emptying the error list does not touch the context, which keeps its error status until it is
  // set back by hand.
  ctx.setStatus(kQdExecStatusNormal);
  // The lowest signed 16-bit number is still accepted, and text is converted on the way in.
  EXPECT_TRUE(Write(kSmall, TextValue("-32768")));
  EXPECT_EQ(button.natives.small, -32768);
  // 65536 is one above the largest unsigned 16-bit number, and 65535 below just fits.
  EXPECT_FALSE(Write(kUnsignedSmall, Integer(65536)));
  EXPECT_EQ(button.natives.unsignedSmall, 6u);
  ctx.setStatus(kQdExecStatusNormal);
  EXPECT_TRUE(Write(kUnsignedSmall, TextValue("65535")));
  EXPECT_EQ(Read(kUnsignedSmall), "65535");
  // A text that is no number fails the conversion and calls no setter.
  EXPECT_FALSE(Write(kSmall, TextValue("many")));
  EXPECT_EQ(button.natives.small, -32768);
}

TEST_F(PropertyTest, LookupFollowsFormsAndTheParentChain) {
  // The plain row counts from 1 and the effective one from 101. The third read gives 2, not 3,
  // which shows that the effective read did not run the plain getter.
  EXPECT_EQ(Read(kForms, false), "1");
  EXPECT_EQ(Read(kForms, true), "101");
  EXPECT_EQ(Read(kForms, false), "2");
  // The class row hides the object table's; rows only the base serves are still found.
  EXPECT_EQ(Read(225), "hidden");
  // Property 221 has no row in the button's table, so it is found in the parent table, and there
  // it answers the plain and the effective form alike.
  button.id = 12;
  EXPECT_EQ(Read(221, true), "12");
  // An empty index counts as none.
  EXPECT_EQ(Read(221, false, kQdEmptyName), "12");

  // An unknown property and a write to a row without a setter each record a code, but both leave
  // the context's status normal, unlike a value that cannot be converted.
  EXPECT_EQ(Read(424242), "<failed>");
  EXPECT_FALSE(Write(kForms, Integer(1)));
  EXPECT_EQ(Codes(), (std::vector<uint16_t>{348, 361}));
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusNormal);
}

TEST_F(PropertyTest, CompositeAndOptionalTypes) {
  EXPECT_EQ(Read(kQuad), "10,20,40,60");
  // Right and bottom are turned back into sizes before the setter runs: 11 - 1 = 10 and 22 - 2 =
  // 20.
  EXPECT_TRUE(Write(kQuad, TextValue("1,2,11,22")));
  EXPECT_EQ(button.natives.quad[2], 10);
  EXPECT_EQ(button.natives.quad[3], 20);
  // Three numbers make no rectangle, so the write is refused as a whole.
  EXPECT_FALSE(Write(kQuad, TextValue("1,2,3")));
  EXPECT_EQ(Codes(), std::vector<uint16_t>{854});
  ctx.setStatus(kQdExecStatusNormal);

  EXPECT_EQ(Read(kOptional), "7");
  // The empty value passes no value at all.
  QdExecValue empty;
  // The extra reference is the one that Write releases, so the global empty string keeps its own.
  QdExecValueSetValueRef(empty, QdValueRetain(kQdEmptyString));
  empty.type = kQdExecValueTypeValueRef;
  EXPECT_TRUE(Write(kOptional, empty));
  EXPECT_FALSE(button.natives.hasOptional);
  EXPECT_EQ(Read(kOptional), "");
  // -40000 is below the 16-bit range. The refusal comes before the setter, so the property still
  // has no value.
  EXPECT_FALSE(Write(kOptional, Integer(-40000)));
  EXPECT_FALSE(button.natives.hasOptional);
}

TEST_F(PropertyTest, SetsAndEnumerations) {
  // A set skips a word it does not know: "underline" is no entry of kStyleType, which leaves only
  // the bit for "italic".
  EXPECT_TRUE(Write(kStyle, TextValue("italic,underline")));
  EXPECT_EQ(button.natives.style, 2u);
  // Unlike in an enumeration, a hidden tag is accepted here and reported again on reading.
  EXPECT_TRUE(Write(kStyle, TextValue("bold,secret")));
  EXPECT_EQ(Read(kStyle), "bold,secret");
  EXPECT_TRUE(Write(kStyle, TextValue("")));
  EXPECT_EQ(Read(kStyle), "");

  // Tags are matched without regard to case, but read back as the table spells them.
  EXPECT_TRUE(Write(kAlign, TextValue("CENTER")));
  EXPECT_EQ(button.natives.align, 1u);
  EXPECT_EQ(Read(kAlign), "center");
  // A hidden tag is reported but not accepted.
  EXPECT_FALSE(Write(kAlign, TextValue("middle")));
  EXPECT_EQ(Codes(), std::vector<uint16_t>{855});
  // No entry has the number 9. The read still succeeds and hands back a value of type none instead
  // of a tag.
  button.natives.align = 9;
  ctx.setStatus(kQdExecStatusNormal);
  QdExecValue none;
  ASSERT_TRUE(button.getProperty(&ctx, 0, kAlign, nullptr, false, &none));
  EXPECT_EQ(none.type, kQdExecValueTypeNone);
}

TEST_F(PropertyTest, MixedAndListTypes) {
  EXPECT_EQ(Read(kMixed), "true");
  button.natives.mixed = true;
  EXPECT_EQ(Read(kMixed), "mixed");
  // The setter changes the flag only, so the property would go on reading as "mixed" although the
  // flag is now false.
  EXPECT_TRUE(Write(kMixed, TextValue("false")));
  EXPECT_FALSE(button.natives.flag);

  EXPECT_EQ(Read(kNumbers), "3,1,4");
  // The empty item between the two commas is skipped and does not become a 0.
  EXPECT_TRUE(Write(kNumbers, TextValue("10,,20")));
  EXPECT_EQ(button.natives.numbers, (std::vector<uint32_t>{10, 20}));
  // One bad item refuses the whole list. The setter is never called with the items before it, so
  // the old numbers stay.
  EXPECT_FALSE(Write(kNumbers, TextValue("1,two")));
  EXPECT_EQ(Codes(), std::vector<uint16_t>{453});
  EXPECT_EQ(button.natives.numbers, (std::vector<uint32_t>{10, 20}));
  ctx.setStatus(kQdExecStatusNormal);
  EXPECT_TRUE(Write(kNumbers, TextValue("")));
  EXPECT_TRUE(button.natives.numbers.empty());

  // Point lists never refuse text; a blank line is a break, read back as an empty line.
  EXPECT_TRUE(Write(kPoints, TextValue("1,2\n\n3,4")));
  // The break takes up an item of its own between the two points.
  ASSERT_EQ(button.natives.points.size(), 3u);
  EXPECT_EQ(Read(kPoints), "1,2\n\n3,4");
}

TEST_F(PropertyTest, CustomPropertyWithoutHandlerIsStoredAndReadBack) {
  // Reading a key that was never stored succeeds with an empty value. This read and the write
  // after it produce the first two log entries checked below.
  EXPECT_EQ(Custom(kQdEmptyName, "color"), "");
  EXPECT_TRUE(SetCustom(kQdEmptyName, "color", "red"));
  EXPECT_EQ(Custom(kQdEmptyName, "COLOR"), "red");
  // The handler is named after the property, the key parameter is empty.
  ASSERT_GE(button.log.size(), 2u);
  EXPECT_EQ(button.log[0].kind, kQdHandlerTypeGetprop);
  EXPECT_EQ(button.log[0].message, "color");
  EXPECT_EQ(button.log[1].kind, kQdHandlerTypeSetprop);
  EXPECT_EQ(button.log[1].parameters, (std::vector<std::string>{"", "red"}));

  // In a named set the handler takes the set's name and the property is the key.
  EXPECT_TRUE(SetCustom(QdNAME("Prefs"), "size", "12"));
  EXPECT_EQ(button.log.back().message, "Prefs");
  EXPECT_EQ(button.log.back().parameters, (std::vector<std::string>{"size", "12"}));
  // Set names ignore case just as keys do, and the current set does not see what a named set
  // holds.
  EXPECT_EQ(Custom(QdNAME("prefs"), "size"), "12");
  EXPECT_EQ(Custom(kQdEmptyName, "size"), "");
  // Case-sensitive keys when the context asks for them.
  ctx.setCaseSensitive(true);
  EXPECT_EQ(Custom(kQdEmptyName, "COLOR"), "");
  EXPECT_FALSE(button.getCustomProperty(&ctx, kQdEmptyName, QdNAME("color"), 3, nullptr));
}

TEST_F(PropertyTest, GetPropHandlerSuppliesTheValue) {
  // No handler answers setProp here, so the text is stored and later differs from what the getProp
  // handler supplies.
  ASSERT_TRUE(SetCustom(kQdEmptyName, "title", "stored"));
  button.answeredGetProp = "title";
  EXPECT_EQ(Custom(kQdEmptyName, "title"), "from the handler");
  // The handler reading its own property reaches the stored value without a new message.
  button.readsOwnProperty = true;
  // The count taken here shows that the outer read adds exactly one message and the nested read
  // none.
  size_t before = button.log.size();
  EXPECT_EQ(Custom(kQdEmptyName, "title"), "from the handler");
  EXPECT_EQ(button.innerRead, "stored");
  EXPECT_EQ(button.log.size(), before + 1);
  // With messages locked the set answers directly.
  gEngineSettings.lockMessages = true;
  EXPECT_EQ(Custom(kQdEmptyName, "title"), "stored");
  EXPECT_EQ(button.log.size(), before + 1);
}

TEST_F(PropertyTest, SetPropHandlerDecidesWhetherTheValueIsStored) {
  // The handler reports the message as handled, so the write succeeds although nothing reaches the
  // set, and the read finds it empty.
  button.answeredSetProp = "mode";
  EXPECT_TRUE(SetCustom(kQdEmptyName, "mode", "fast"));
  EXPECT_EQ(Custom(kQdEmptyName, "mode"), "");
  button.setPropStatus = kQdExecStatusPass;
  EXPECT_TRUE(SetCustom(kQdEmptyName, "mode", "fast"));
  EXPECT_EQ(Custom(kQdEmptyName, "mode"), "fast");
  // An error from the handler fails the write and leaves the value stored before it.
  button.setPropStatus = kQdExecStatusError;
  EXPECT_FALSE(SetCustom(kQdEmptyName, "mode", "slow"));
  EXPECT_EQ(Custom(kQdEmptyName, "mode"), "fast");
}

TEST_F(PropertyTest, NamesWithReturnsAndNameChanged) {
  // Setting the name directly sends no message, so the log still starts empty for the write that
  // follows.
  button.setNameFromCString("old");
  EXPECT_TRUE(Write(217, TextValue("two\nline\nname")));
  EXPECT_EQ(Text(QdNameGetString(button.getName())), "two_line_name");
  ASSERT_EQ(button.log.size(), 1u);
  EXPECT_EQ(button.log[0].kind, kQdHandlerTypeMessage);
  EXPECT_EQ(button.log[0].message, "nameChanged");
  EXPECT_EQ(button.log[0].parameters, (std::vector<std::string>{"old", "two_line_name"}));
  // Writing the name the object already has succeeds without another nameChanged.
  EXPECT_TRUE(Write(217, TextValue("two_line_name")));
  EXPECT_EQ(button.log.size(), 1u);
  EXPECT_EQ(Read(218), "two_line_name");
}

TEST_F(PropertyTest, IdsAltIdsAndOwners) {
  TestStack stack(nullptr, "Main");
  TestCard card(&stack, "Home");
  // The id checks need a stack above the button, so it is placed on a card by setting its parent
  // directly.
  button.parent = &card;
  button.id = 5;
  // An id of 0 and the object's present id are both accepted without any change, so no idChanged
  // is sent.
  EXPECT_TRUE(Write(221, Integer(0)));
  EXPECT_TRUE(Write(221, Integer(5)));
  EXPECT_TRUE(button.log.empty());
  EXPECT_TRUE(Write(222, Integer(77)));
  EXPECT_EQ(button.id, 77u);
  ASSERT_EQ(button.log.size(), 1u);
  EXPECT_EQ(button.log[0].message, "idChanged");
  EXPECT_EQ(button.log[0].parameters, (std::vector<std::string>{"5", "77"}));
  // 77 lies below the counter, which therefore stays at 100.
  EXPECT_EQ(properties.idCounter, 100u);
  // An id above the stack's counter raises it; one in use is refused with the id as hint.
  EXPECT_TRUE(Write(221, Integer(300)));
  EXPECT_EQ(properties.idCounter, 300u);
  EXPECT_FALSE(Write(221, Integer(50)));
  EXPECT_EQ(ExecErrorLines(), std::vector<std::string>{"257,0,0,50"});
  EXPECT_EQ(button.id, 300u);
  gExecErrors->clear();
  ctx.setStatus(kQdExecStatusNormal);
  EXPECT_EQ(Read(357), "card \"Home\"");
  // Besides showing that an object without an owner reads as empty, this drops the pointer to the
  // local card, which is destroyed before the fixture's button.
  button.parent = nullptr;
  EXPECT_EQ(Read(357), "");
  // The alternate id keeps the low 16 bits (the scripted button's class hides this row).
  TestButton plain;
  // The value is built by hand as an unsigned integer: 0x12345 cut to its low 16 bits is 0x2345.
  QdExecValue big;
  big.type = kQdExecValueTypeUInt;
  big.payload.uintValue = 0x12345;
  EXPECT_TRUE(plain.setProperty(&ctx, 0, 225, nullptr, false, big));
  EXPECT_EQ(plain.altId, 0x2345);
  // A headless engine has no cards: an unowned object is on layer 0 and cannot move.
  EXPECT_EQ(Read(459), "0");
  // "top" is a known position that an unowned object cannot take, while "sideways" is no position
  // at all, so the two writes record different codes.
  EXPECT_FALSE(Write(459, TextValue("top")));
  EXPECT_FALSE(Write(459, TextValue("sideways")));
  EXPECT_EQ(Codes(), (std::vector<uint16_t>{345, 349}));
}

TEST_F(PropertyTest, ScriptGetsAFinalReturnAndRefusesWhileRunning) {
  // An object without a script already counts as compiled; a newly written script does not.
  EXPECT_EQ(Read(742), "compiled");
  EXPECT_TRUE(Write(319, TextValue("on mouseUp\nend mouseUp")));
  EXPECT_EQ(Text(button.getScript()), "on mouseUp\nend mouseUp\n");
  EXPECT_EQ(Read(742), "uncompiled");
  // A depth above 0 stands for a script that is running. The write is then refused and the old
  // text stays until the depth is back at 0.
  button.scriptDepth = 1;
  EXPECT_FALSE(Write(319, TextValue("")));
  EXPECT_EQ(Codes(), std::vector<uint16_t>{360});
  EXPECT_EQ(Text(button.getScript()), "on mouseUp\nend mouseUp\n");
  button.scriptDepth = 0;
  ctx.setStatus(kQdExecStatusNormal);
  // No return is added to an empty script, and the state goes back to "compiled".
  EXPECT_TRUE(Write(319, TextValue("")));
  EXPECT_EQ(Read(319), "");
  EXPECT_EQ(Read(742), "compiled");
}

TEST_F(PropertyTest, CustomPropertySetsAsProperties) {
  EXPECT_EQ(Read(363), "");
  // This creates the default set and stores "a" in it. The value is expected again near the end of
  // the test, after the named sets have been dropped.
  ASSERT_TRUE(SetCustom(kQdEmptyName, "a", "1"));
  // A name that no set has creates the set and makes it current, so the next store goes into it.
  EXPECT_TRUE(Write(363, TextValue("Second")));
  EXPECT_EQ(Read(363), "Second");
  ASSERT_TRUE(SetCustom(kQdEmptyName, "b", "2"));
  EXPECT_TRUE(Write(363, TextValue("Third")));
  // Only named sets are listed, in list order; the default set exists but does not appear.
  EXPECT_EQ(Read(364), "Third\nSecond");
  // Choosing an existing set moves it to the front, its contents kept.
  EXPECT_TRUE(Write(363, TextValue("second")));
  EXPECT_EQ(Read(363), "Second");
  EXPECT_EQ(Read(651), "b");
  EXPECT_EQ(Read(651, false, kQdEmptyName), "b");
  EXPECT_EQ(Read(651, false, QdNAME("nothing")), "");

  // Keys of a set by name: replaced by the lines, old values kept, new keys empty.
  EXPECT_TRUE(Write(651, TextValue("a\nz"), QdNAME("X")));
  EXPECT_EQ(Read(364), "Second\nX\nThird");
  // The current set held only "b" with the value 2, so "b" keeps that and "a" starts empty. The
  // return at the end adds no third key.
  EXPECT_TRUE(Write(651, TextValue("a\nb\n")));
  EXPECT_EQ(Custom(kQdEmptyName, "b"), "2");
  EXPECT_EQ(Custom(kQdEmptyName, "a"), "");

  // A whole array in and out; anything else clears the set.
  QdExecValue array;
  ASSERT_TRUE(button.getProperty(&ctx, 0, 652, nullptr, false, &array));
  ASSERT_EQ(array.type, kQdExecValueTypeValueRef);
  EXPECT_EQ(QdArrayGetCount(QdArrayRef(array.payload.valueRef)), 2u);
  // The write leaves the caller's reference alone, so the array is still released on the next
  // line. The index creates the set "Copy".
  EXPECT_TRUE(button.setProperty(&ctx, 0, 652, QdNAME("Copy"), false, array));
  QdExecValueRelease(array);
  EXPECT_EQ(Custom(QdNAME("copy"), "b"), "2");
  EXPECT_TRUE(Write(652, TextValue("no array"), QdNAME("Copy")));
  EXPECT_EQ(Read(651, false, QdNAME("Copy")), "");

  // Rebuilding the list keeps the default set in front and drops the rest.
  EXPECT_TRUE(Write(364, TextValue("Copy\nNew")));
  EXPECT_EQ(Read(364), "Copy\nNew");
  EXPECT_EQ(Read(363), "");
  EXPECT_EQ(Custom(kQdEmptyName, "a"), "1");
  // An empty list removes every set, the default one included.
  EXPECT_TRUE(Write(364, TextValue("")));
  EXPECT_EQ(button.propertySets, nullptr);
}

TEST_F(PropertyTest, PropertiesArrayReadsTheClassListAndAppliesWhatItCan) {
  button.id = 8;
  QdExecValue read;
  ASSERT_TRUE(button.getProperty(&ctx, 0, 365, nullptr, false, &read));
  ASSERT_EQ(read.type, kQdExecValueTypeArrayRef);
  QdArrayRef array = QdArrayRef(read.payload.valueRef);
  // Properties that cannot be read are left out, and record no error.
  EXPECT_EQ(QdArrayGetCount(array), 4u);
  QdValueRef value;
  ASSERT_TRUE(QdArrayFetchValue(array, true, QdNAME("name"), &value));
  EXPECT_EQ(Describe(value), "");
  ASSERT_TRUE(QdArrayFetchValue(array, true, QdNAME("small"), &value));
  EXPECT_EQ(Describe(value), "5");
  EXPECT_EQ(gExecErrors->getCount(), 0u);
  QdExecValueRelease(read);
  // An object whose class lists no properties reads as empty, not as a failure.
  QdObject plain;
  QdExecValue none;
  ASSERT_TRUE(plain.getProperty(&ctx, 0, 365, nullptr, false, &none));
  EXPECT_EQ(Describe(none.payload.valueRef), "");
  QdExecValueRelease(none);

  // Keys that name no property are ignored, a failing one does not stop the rest, and the id
  // is never set this way.
  // Keys are the language's property keywords: the test class's own rows have none.
  QdAutoRef<QdArrayRef> values;
  ASSERT_TRUE(QdArrayCreateMutable(&values));
  ASSERT_TRUE(QdArrayStoreValue(values, true, QdNAME("small"), QdTestString("99999")));
  ASSERT_TRUE(QdArrayStoreValue(values, true, QdNAME("Name"), QdTestString("Renamed")));
  ASSERT_TRUE(QdArrayStoreValue(values, true, QdNAME("id"), QdTestString("99")));
  ASSERT_TRUE(QdArrayStoreValue(values, true, QdNAME("bogus"), QdTestString("1")));
  // This value is refused, yet the write as a whole reports success, and the name and the custom
  // property set are still applied.
  ASSERT_TRUE(QdArrayStoreValue(values, true, QdNAME("layer"), QdTestString("sideways")));
  ASSERT_TRUE(QdArrayStoreValue(values, true, QdNAME("customPropertySet"), QdTestString("X")));
  QdExecValue written;
  // The value gets a reference of its own, so releasing it afterwards leaves the one that the
  // automatic reference holds.
  QdExecValueSetValueRef(written, QdValueRetain(values));
  EXPECT_TRUE(button.setProperty(&ctx, 0, 365, nullptr, false, written));
  QdExecValueRelease(written);
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusNormal);
  EXPECT_EQ(button.natives.small, 5);
  EXPECT_EQ(Text(QdNameGetString(button.getName())), "Renamed");
  EXPECT_EQ(Read(363), "X");
  EXPECT_EQ(button.id, 8u);
  // Every error lock taken while reading or writing the array has been undone.
  EXPECT_EQ(gErrorLock, 0);
}

TEST_F(PropertyTest, TypedWrappers) {
  button.id = 3;
  uint32_t id = 0;
  EXPECT_TRUE(button.getPropertyAsUInt(&ctx, 0, 221, false, &id));
  EXPECT_EQ(id, 3u);
  QdStringRef text = nullptr;
  EXPECT_TRUE(button.getPropertyAsString(&ctx, 0, 221, false, &text));
  EXPECT_EQ(Text(text), "3");
  // The string handed out belongs to the caller.
  QdValueRelease(text);
  button.setPropertyToInt(&ctx, 0, kSmall, false, 99);
  EXPECT_EQ(button.natives.small, 99);
  // This wrapper's result is not used here: the refusal shows in the context's status, and the
  // native value stays.
  button.setPropertyToInt(&ctx, 0, kSmall, false, 99999);
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusError);
  EXPECT_EQ(button.natives.small, 99);
  // A failed read must leave the output variable as it was, so it starts with a value that would
  // reveal a change.
  bool untouched = true;
  EXPECT_FALSE(button.getPropertyAsBool(&ctx, 0, 424242, false, &untouched));
  EXPECT_TRUE(untouched);
}

// Front and back scripts, libraries, behaviours and script listings as the script core will
// report them.
// The stacks in use and behaviour chains as the stack library will give them; the front and
// back scripts are the script core's own lists.
class PathServices : public QdPropertyServices {
 public:
  // The list handed in is replaced, not extended. The objects stay owned by the test.
  void collectStacksInUse(std::vector<QdObject *> *r) override { *r = libraries; }
  QdObject *getBehaviorObject(QdObject *object) override {
    // The first pair whose user matches gives the behaviour, and null ends the chain. Pairs may
    // form a loop, which the collecting code has to cope with.
    for (auto &[user, behavior] : behaviors)
      if (user == object) return behavior;
    return nullptr;
  }

  std::vector<QdObject *> libraries;
  std::vector<std::pair<QdObject *, QdObject *>> behaviors;
};

class MessagePathTest : public PropertyObjectTest {
 protected:
  void SetUp() override {
    PropertyObjectTest::SetUp();
    gPropertyServices = &paths;
  }
  void TearDown() override {
    // The test fills these global lists with handles to its own local objects, so they are emptied
    // for the tests that follow.
    gFrontScripts.clear();
    gBackScripts.clear();
    PropertyObjectTest::TearDown();
  }
  std::string Names(const std::vector<QdObject *> &objects) {
    std::string names;
    for (QdObject *object : objects)
      names += (names.empty() ? "" : " ") + Describe(object->getName());
    return names;
  }
  PathServices paths;
};

TEST_F(MessagePathTest, PathRunsFromFrontScriptsToLibrariesWithBehaviours) {
  TestStack stack(nullptr, "stack");
  TestCard card(&stack, "card");
  TestButton button(&card, "button"), front(nullptr, "front"), back(nullptr, "back");
  TestButton behavior(nullptr, "behavior"), deeper(nullptr, "deeper"), gone(nullptr, "gone");
  TestStack library(nullptr, "library");
  // The mark on the second entry makes the path skip it, so "gone" must not show up in the names.
  gFrontScripts = {{QdObjectHandle(&front)}, {QdObjectHandle(&gone), true}};
  // The card is listed a second time here, and the button again among the libraries. Each object
  // enters the path once, at its first place.
  gBackScripts = {{QdObjectHandle(&back)}, {QdObjectHandle(&card)}};
  paths.libraries = {&library, &button};
  // The button's behaviour has its own behaviour, which points back to it.
  paths.behaviors = {{&button, &behavior}, {&behavior, &deeper}, {&deeper, &button}};
  std::vector<QdObject *> path;
  // The walk goes from button to behavior to deeper and stops there, because deeper's behaviour is
  // the button, which is already in the path.
  ASSERT_TRUE(QdObjectCollectMessagePath(&button, &path));
  EXPECT_EQ(Names(path), "front button behavior deeper card stack back library");
}

TEST_F(MessagePathTest, IntrospectionProperties) {
  TestStack stack(nullptr, "stack");
  TestButton button(&stack, "button");
  button.id = 3;
  QdExecContext ctx(nullptr, nullptr, nullptr);
  auto read = [&](uint32_t property, bool effective, QdNameRef index) {
    QdExecValue value;
    if (!button.getProperty(&ctx, 0, property, index, effective, &value))
      return std::string("<failed>");
    QdAutoRef<QdStringRef> text;
    EXPECT_TRUE(QdExecValueCopyAsString(ctx, value, &text));
    QdExecValueRelease(value);
    return Describe(text);
  };
  // Without a parsed script there are no variables.
  EXPECT_EQ(read(653, false, nullptr), "");
  // The script and its flag are set directly on the object and not through property 319.
  button.setScriptRef(QdTestString("on mouseUp\nend mouseUp\nfunction addUp x, y\nend addUp\n"));
  button.setFlag(true, kQdObjectFlagHasScript);
  // The plain listing is the object's own; the path's names the object each script belongs to.
  EXPECT_EQ(read(615, false, nullptr), "M mouseUp 1 2\nF addUp 3 4");
  QdAutoRef<QdStringRef> buttonId;
  ASSERT_TRUE(button.formatName(224, &buttonId));
  EXPECT_EQ(read(615, true, nullptr), "M mouseUp 1 2 " + Describe(buttonId) + "\nF addUp 3 4");
  // With a parsed script but no index there are two lines, both empty here, so only the break
  // between them remains.
  EXPECT_EQ(read(653, false, nullptr), "\n");
  // Its parameters, locals ("it" is every handler's), script locals and globals, a line each.
  EXPECT_EQ(read(653, false, QdNAME("F,addUp")), "x,y\nit\n\n");
  // An index that names no handler gives an empty text and no failure: addUp is a function, so the
  // letter C does not match, and the next one lacks the comma.
  EXPECT_EQ(read(653, false, QdNAME("C,addUp")), "");
  EXPECT_EQ(read(653, false, QdNAME("FaddUp")), "");
  EXPECT_EQ(read(745, false, nullptr), "");

  // No script makes a script object without the extension-language library, so the path's
  // descriptions are empty.
  QdExecValue descriptions;
  ASSERT_TRUE(button.getProperty(&ctx, 0, 744, nullptr, true, &descriptions));
  QdArrayRef array = QdArrayRef(descriptions.payload.valueRef);
  ASSERT_EQ(QdArrayGetCount(array), 2u);
  QdValueRef element, id;
  // Places in the array count from 1. The path holds the button and then the stack, so the second
  // element must name the stack.
  ASSERT_TRUE(QdArrayFetchValueAtIndex(array, 2, &element));
  ASSERT_TRUE(QdArrayFetchValue(QdArrayRef(element), true, QdNAME("object"), &id));
  QdAutoRef<QdStringRef> stackId;
  ASSERT_TRUE(stack.formatName(224, &stackId));
  EXPECT_EQ(Describe(id), Describe(stackId));
  // Released only now, because the element and the id were read out of this array.
  QdExecValueRelease(descriptions);
}

// Cards 1-4 in a ring; cards 2 and 4 hold background 9.
class RingServices : public QdPropertyServices {
 public:
  bool cardHoldsBackground(QdObject *card, uint32_t backgroundId) override {
    // A background id of 0 never gets a yes here, and of cards 1 to 4 only 2 and 4 hold background
    // 9.
    return backgroundId == 9 && card->id % 2 == 0;
  }
};

TEST_F(PropertyObjectTest, CardListsWalkTheRingOnce) {
  RingServices ring;
  gPropertyServices = &ring;
  TestCard cards[4];
  QdListNode *head = nullptr;
  const char *names[] = {"one", "", "three", "four"};
  for (int i = 0; i < 4; i++) {
    cards[i].id = uint32_t(i + 1);
    // Card 2 is left without a name on purpose, to show the text that the name list uses in its
    // place.
    if (*names[i] != 0) cards[i].setNameFromCString(names[i]);
    cards[i].appendTo(&head);
  }
  uint32_t count, *ids;
  // The walk starts at the card it is given, here the third, and wraps round to the cards before
  // it. A background of 0 lets every card through.
  QdCardsCollectIds(&cards[2], true, 0, &count, &ids);
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), (std::vector<uint32_t>{3, 4, 1, 2}));
  QdMemoryDeallocate(ids);
  QdCardsCollectIds(&cards[0], false, 9, &count, &ids);
  EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), (std::vector<uint32_t>{2, 4}));
  QdMemoryDeallocate(ids);
  // Without a card the outputs are still written, as 0 and null, so the caller does not go on
  // using the array freed above.
  QdCardsCollectIds(nullptr, true, 0, &count, &ids);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(ids, nullptr);

  QdExecContext ctx(nullptr, nullptr, nullptr);
  QdStringRef *cardNames;
  QdCardsCollectNames(&ctx, &cards[0], false, 0, &count, &cardNames);
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(Text(cardNames[0]), "one");
  EXPECT_EQ(Text(cardNames[1]), "card id 2");
  // The caller owns each name as well as the array, so the names are released before the array is
  // freed.
  for (uint32_t i = 0; i < count; i++) QdValueRelease(cardNames[i]);
  QdMemoryDeallocate(cardNames);
  // The cards are linked to one another, so they are taken out of the list before the local array
  // is destroyed.
  for (TestCard &card : cards) card.removeFrom(&head);
  // The services are a local object that is gone by the time TearDown runs, so they are reset
  // here.
  QdPropertyServicesReset();
}

class PropertySetTest : public PropertyObjectTest {};

TEST_F(PropertySetTest, FindAndCreate) {
  TestButton button;
  EXPECT_TRUE(QdNameIsEmpty(button.getPropertySetName()));
  // Looking for a set does not create one, not even the default set.
  EXPECT_EQ(button.findPropertySet(kQdEmptyName, true), nullptr);
  QdObjectPropertySet *set;
  ASSERT_TRUE(button.findOrCreatePropertySet(kQdEmptyName, true, &set));
  EXPECT_EQ(set, button.propertySets);
  EXPECT_TRUE(QdNameIsEmpty(set->name));
  QdObjectPropertySet *a, *b;
  ASSERT_TRUE(button.findOrCreatePropertySet(QdNAME("a"), false, &a));
  ASSERT_TRUE(button.findOrCreatePropertySet(QdNAME("b"), false, &b));
  // A new set goes directly behind the first one, so the order is default, b, a, and not the order
  // in which they were made.
  EXPECT_EQ(button.propertySets->next, b);
  EXPECT_EQ(b->next, a);
  EXPECT_EQ(button.findPropertySet(QdNAME("A"), false), a);
}

TEST_F(PropertySetTest, LegacyFormKeepsNestedArraysAndSetOrder) {
  TestButton button;
  QdExecContext ctx(nullptr, nullptr, nullptr);
  QdObjectPropertySet *defaultSet, *named, *other;
  ASSERT_TRUE(button.findOrCreatePropertySet(kQdEmptyName, true, &defaultSet));
  // "Other" is made before "Named" and so ends up behind it, which is the order the loaded object
  // must show.
  ASSERT_TRUE(button.findOrCreatePropertySet(QdNAME("Other"), false, &other));
  ASSERT_TRUE(button.findOrCreatePropertySet(QdNAME("Named"), false, &named));
  QdAutoRef<QdArrayRef> inner;
  ASSERT_TRUE(QdArrayCreateMutable(&inner));
  ASSERT_TRUE(QdArrayStoreValue(inner, true, QdNAME("deep"), kQdTrue));
  ASSERT_TRUE(defaultSet->store(&ctx, QdNAME("plain"), kQdTrueString));
  ASSERT_TRUE(named->store(&ctx, QdNAME("flat"), kQdFalseString));
  ASSERT_TRUE(named->store(&ctx, QdNAME("tree"), inner));
  EXPECT_TRUE(button.hasNestedCustomArrays());

  // Field 13, the named sets after the record, and the extended attributes, as a record would.
  QdTestMemoryHandle out;
  ASSERT_EQ(button.saveDefaultPropertySet(out), kQdIoStatusNormal);
  ASSERT_EQ(button.savePropertySets(out, 5500), kQdIoStatusNormal);
  // A marker byte behind the named sets; reading it back shows that the loader stops exactly where
  // its own data ends.
  ASSERT_EQ(QdIoWriteUInt8(99, out), kQdIoStatusNormal);
  uint64_t nestedStart = out.size();
  QdObjectOutputStream writer(out);
  ASSERT_EQ(button.saveNestedPropertySets(&writer), kQdIoStatusNormal);
  // The size is compared only after the flush, since the stream may still hold bytes back before
  // it. The total is 4 bytes more than the measured size.
  ASSERT_EQ(writer.flush(), kQdIoStatusNormal);
  EXPECT_EQ(out.size() - nestedStart, button.measureNestedPropertySets() + 4);

  TestButton loaded;
  std::vector<uint8_t> written = out.bytes();
  QdTestMemoryHandle in(written.data(), written.size());
  // The parts must be read in the order they were written: default set, named sets, marker, nested
  // arrays.
  ASSERT_EQ(loaded.loadDefaultPropertySet(in, false), kQdIoStatusNormal);
  ASSERT_EQ(loaded.loadPropertySets(in, 5500, false), kQdIoStatusNormal);
  uint8_t next;
  ASSERT_EQ(QdIoReadUInt8(&next, in), kQdIoStatusNormal);
  EXPECT_EQ(next, 99);  // left for the next reader
  QdObjectInputStream reader(in, uint32_t(in.remaining()));
  ASSERT_EQ(loaded.loadNestedPropertySets(&reader), kQdIoStatusNormal);

  QdObjectPropertySet *first = loaded.propertySets;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(QdNameIsEmpty(first->name));
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(Text(QdNameGetString(first->next->name)), "Named");
  ASSERT_NE(first->next->next, nullptr);
  EXPECT_EQ(Text(QdNameGetString(first->next->next->name)), "Other");
  QdValueRef value;
  ASSERT_TRUE(first->next->fetch(&ctx, QdNAME("tree"), &value));
  // The array came back through the nested part and the flat value through the named sets, yet
  // both sit in the same set again.
  EXPECT_TRUE(QdValueIsArray(value));
  ASSERT_TRUE(first->next->fetch(&ctx, QdNAME("flat"), &value));
  EXPECT_EQ(Describe(value), "false");
  ASSERT_TRUE(first->fetch(&ctx, QdNAME("plain"), &value));
  EXPECT_EQ(Describe(value), "true");
}

// Before 7000 a load puts the default set first whatever was current, so the nested arrays
// number the default set 1 and the named sets from 2, not by their places in the list.
TEST_F(PropertySetTest, LegacyNestedArraysFollowTheirSetsWhenANamedSetIsCurrent) {
  TestButton button;
  QdExecContext ctx(nullptr, nullptr, nullptr);
  QdObjectPropertySet *defaultSet, *named;
  ASSERT_TRUE(button.findOrCreatePropertySet(kQdEmptyName, true, &defaultSet));
  ASSERT_TRUE(button.findOrCreatePropertySet(QdNAME("Named"), false, &named));
  // Puts the named set in front by relinking the list by hand. The default set pointed to it, so
  // that link has to be cut or the list would form a loop.
  button.propertySets = named;
  named->next = defaultSet;
  defaultSet->next = nullptr;
  QdAutoRef<QdArrayRef> ofDefault, ofNamed;
  ASSERT_TRUE(QdArrayCreateMutable(&ofDefault));
  ASSERT_TRUE(QdArrayCreateMutable(&ofNamed));
  ASSERT_TRUE(QdArrayStoreValue(ofDefault, true, QdNAME("d"), kQdTrue));
  ASSERT_TRUE(QdArrayStoreValue(ofNamed, true, QdNAME("n"), kQdTrue));
  // Both arrays are stored under the same key but hold different inner keys, so mixing up the sets
  // on loading shows below.
  ASSERT_TRUE(defaultSet->store(&ctx, QdNAME("tree"), ofDefault));
  ASSERT_TRUE(named->store(&ctx, QdNAME("tree"), ofNamed));

  QdTestMemoryHandle out;
  ASSERT_EQ(button.saveDefaultPropertySet(out), kQdIoStatusNormal);
  ASSERT_EQ(button.savePropertySets(out, 5500), kQdIoStatusNormal);
  QdObjectOutputStream writer(out);
  ASSERT_EQ(button.saveNestedPropertySets(&writer), kQdIoStatusNormal);
  ASSERT_EQ(writer.flush(), kQdIoStatusNormal);

  TestButton loaded;
  std::vector<uint8_t> written = out.bytes();
  QdTestMemoryHandle in(written.data(), written.size());
  ASSERT_EQ(loaded.loadDefaultPropertySet(in, false), kQdIoStatusNormal);
  ASSERT_EQ(loaded.loadPropertySets(in, 5500, false), kQdIoStatusNormal);
  QdObjectInputStream reader(in, uint32_t(in.remaining()));
  ASSERT_EQ(loaded.loadNestedPropertySets(&reader), kQdIoStatusNormal);
  ASSERT_NE(loaded.propertySets, nullptr);
  ASSERT_NE(loaded.propertySets->next, nullptr);
  // Exactly two sets may come back; a wrong number for a nested array could otherwise add one.
  EXPECT_EQ(loaded.propertySets->next->next, nullptr);
  // After loading, the default set is first again and must hold "d", with the named set second and
  // holding "n".
  for (auto [set, key] : {std::pair{loaded.propertySets, "d"}, {loaded.propertySets->next, "n"}}) {
    QdValueRef tree, leaf;
    ASSERT_TRUE(set->fetch(&ctx, QdNAME("tree"), &tree)) << key;
    ASSERT_TRUE(QdValueIsArray(tree)) << key;
    EXPECT_TRUE(QdArrayFetchValue(QdArrayRef(tree), true, QdNAME(key), &leaf)) << key;
  }
}

TEST_F(PropertySetTest, Version7000KeepsTheCurrentSetFirst) {
  TestButton button;
  QdExecContext ctx(nullptr, nullptr, nullptr);
  QdObjectPropertySet *set;
  // Making a named set on an object without sets also makes the default one, which comes first.
  ASSERT_TRUE(button.findOrCreatePropertySet(QdNAME("Current"), false, &set));
  // The named set was made after the default one; make it current.
  QdObjectPropertySet *defaultSet = button.propertySets;
  button.propertySets = set;
  defaultSet->next = nullptr;
  set->next = defaultSet;
  ASSERT_TRUE(set->store(&ctx, QdNAME("k"), kQdTrueString));
  QdTestMemoryHandle out;
  // In this form the default set is written along with the named ones, so there is no separate
  // call for it on saving or loading.
  ASSERT_EQ(button.savePropertySets(out, 7000), kQdIoStatusNormal);
  ASSERT_EQ(QdIoWriteUInt8(7, out), kQdIoStatusNormal);

  TestButton loaded;
  std::vector<uint8_t> written = out.bytes();
  QdTestMemoryHandle in(written.data(), written.size());
  ASSERT_EQ(loaded.loadPropertySets(in, 7000, false), kQdIoStatusNormal);
  EXPECT_EQ(Text(QdNameGetString(loaded.getPropertySetName())), "Current");
  ASSERT_NE(loaded.propertySets->next, nullptr);
  EXPECT_TRUE(QdNameIsEmpty(loaded.propertySets->next->name));
  QdValueRef value;
  ASSERT_TRUE(loaded.propertySets->fetch(&ctx, QdNAME("K"), &value));
  EXPECT_EQ(Describe(value), "true");
  // Only the byte written after the sets is left unread.
  EXPECT_EQ(in.remaining(), 1u);
}

TEST_F(PropertySetTest, NestedPositionsPastTheInputAreRefused) {
  const uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0, 0, 0};
  TestButton button;
  QdTestMemoryHandle in(bytes, sizeof(bytes));
  QdObjectInputStream reader(in, sizeof(bytes));
  // The load reports an error and must not leave a partly made set on the object.
  EXPECT_EQ(button.loadNestedPropertySets(&reader), kQdIoStatusError);
  EXPECT_EQ(button.propertySets, nullptr);
}

}  // namespace
