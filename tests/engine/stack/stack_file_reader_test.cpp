// Reads that nest: a stack file read while another is being read, as a handler run during a
// load could do, leaves the outer read its own version, character set, font table and
// behaviour references, and gets its own.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/stack/stack_file_header.h"
#include "tests/engine/stack/stand_in_controls.h"

namespace {

// The whole file form of a stack at a version, with the charset byte given.
Bytes FileBytes(QdStack *stack, uint32_t version, uint8_t charset) {
  Bytes bytes = Written([&](QdFileHandle *h) {
    uint32_t size;
    const uint8_t *header = QdStackFileMakeHeader(version, &size);
    QdIoStatus status = QdIoWriteBytes(header, 1, size, h);
    if (status == kQdIoStatusNormal) status = QdIoWriteUInt8(charset, h);
    if (status == kQdIoStatusNormal) status = QdIoWriteUInt8(2, h);
    if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(0, h);
    if (status == kQdIoStatusNormal) status = stack->save(h, 0, false, version);
    if (status == kQdIoStatusNormal) status = QdIoWriteUInt8(kQdObjectTagEnd, h);
    return status;
  });
  QdLogicalFontTableClear();
  return bytes;
}

QdStack *ReadStack(const Bytes &bytes) {
  Reader in(bytes);
  QdStack *stack = nullptr;
  QdAutoRef<QdStringRef> message;
  EXPECT_EQ(QdStackFileReadStack(nullptr, in.get(), nullptr, &stack, &message), kQdIoStatusNormal);
  return stack;
}

// A stack whose first control is a button with its own font and a name of 8-bit text, and
// whose group after it has a font of its own too; a substack follows.
QdStack *MakeStack(const char *name, const char *button_name, const char *font) {
  QdStack *stack = new QdStack;
  stack->setNameFromCString(name);
  QdCard *card = NewCard(stack, "Card");
  auto *button = new StandInButton;
  button->id = stack->allocateObjectId();
  button->setNameFromCString(button_name);
  QdObjectSetOwnFont(button, QdNAME(font), 1, 9);
  stack->appendControl(button);
  card->appendEntry(button->id);
  QdGroup *group = NewGroup(stack, "After");
  group->flags |= kQdGroupFlagNotBackground;
  QdObjectSetOwnFont(group, QdNAME("Courier"), 2, 11);
  stack->appendControl(group);
  card->appendEntry(group->id);
  QdStack *sub = new QdStack;
  sub->setNameFromCString("Sub");
  sub->id = 2000;
  NewCard(sub, "Only");
  stack->appendSubstack(sub);
  return stack;
}

// The file the button's reader reads before its own record, once; and what it read.
const Bytes *gNestedFile = nullptr;
QdStack *gNestedStack = nullptr;

QdIoStatus LoadAfterNestedRead(QdObject *object, QdFileHandle *stream,
                               QdStackFileReader &reader) {
  if (const Bytes *nested = std::exchange(gNestedFile, nullptr)) gNestedStack = ReadStack(*nested);
  QdObjectRecordClassPart class_part;
  QdIoStatus status = QdObjectRecordLoad(object, stream, reader, &class_part);
  if (status == kQdIoStatusNormal)
    status = QdIoReadUInt32(&static_cast<StandInButton *>(object)->cardDataId, stream);
  return status;
}

class StackFileReader : public testing::Test {
 protected:
  void SetUp() override {
    QdStackLibraryInitialize();
    StandInButton::Register();
    QdRecordClass nesting = *QdRecordClassForTag(kQdObjectTagButton);
    nesting.load = LoadAfterNestedRead;
    QdRecordClassRegister(nesting);
  }
  void TearDown() override {
    StandInButton::Register();
    gNestedFile = nullptr;
    delete std::exchange(gNestedStack, nullptr);
  }
};

TEST_F(StackFileReader, ANestedReadKeepsEachReadsOwnState) {
  // The outer file is old, in the other platform's character set; the nested one is new and
  // native, with other fonts and a behaviour reference of its own.
  QdStack *outer_source = MakeStack("Outer", "caf\xE9", "Geneva");
  Bytes outer = FileBytes(outer_source, kQdStackFileVersion5500, 1);
  delete outer_source;
  QdStack *nested_source = MakeStack("Nested", "na\xEFve", "Palatino");
  ASSERT_TRUE(nested_source->controls->setParentScriptRef(1234, QdNAME("Library")));
  Bytes nested = FileBytes(nested_source, kQdStackFileVersion8100, 0);
  delete nested_source;

  // Each read alone, for what a read must give whatever else is read meanwhile.
  QdStack *outer_alone = ReadStack(outer);
  QdStack *nested_alone = ReadStack(nested);
  ASSERT_NE(outer_alone, nullptr);
  ASSERT_NE(nested_alone, nullptr);
  const std::string outer_expected = Dump(outer_alone);
  const std::string nested_expected = Dump(nested_alone);
  EXPECT_NE(Utf8(QdNameGetString(outer_alone->controls->name)), "caf\xC3\xA9")
      << "the outer file's names are mapped from the other character set";
  EXPECT_NE(outer_alone->substacks->state & 0x10000000, 0u);
  EXPECT_EQ(outer_alone->stackFlags & kQdStackStateBehaviorsPending, 0u);
  delete outer_alone;
  delete nested_alone;

  gNestedFile = &nested;
  QdStack *outer_read = ReadStack(outer);
  ASSERT_NE(outer_read, nullptr);
  ASSERT_NE(gNestedStack, nullptr) << "the nested file was read during the outer read";
  EXPECT_EQ(Dump(outer_read), outer_expected);
  EXPECT_EQ(Dump(gNestedStack), nested_expected);
  // The font the outer button read after the nested read came from the outer file's table.
  EXPECT_EQ(outer_read->controls->fontAttributes->name, QdNAME("Geneva"));
  EXPECT_NE(outer_read->substacks->state & 0x10000000, 0u) << "still the other character set";
  EXPECT_EQ(gNestedStack->state & 0x10000000, 0u);
  EXPECT_EQ(outer_read->stackFlags & kQdStackStateBehaviorsPending, 0u)
      << "the nested file's behaviour reference is not the outer's";
  EXPECT_NE(gNestedStack->stackFlags & kQdStackStateBehaviorsPending, 0u);
  delete outer_read;
}

}  // namespace
