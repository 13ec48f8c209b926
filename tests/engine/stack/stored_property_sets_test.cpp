// Custom property sets loaded from a stack file read whole: kept as checked stored bytes until
// first used. They read back as the sets that were saved, changed sets are saved with their
// changes and untouched ones byte for byte, and damaged bytes fail the load exactly where
// reading the same bytes from memory (which makes every set at once) fails.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "tests/engine/stack/stack_tree_support.h"
#include "tests/foundation/system/system_fixture.h"

namespace {

struct StackDeleter {
  void operator()(QdStack *stack) const { delete stack; }
};
using StackPtr = std::unique_ptr<QdStack, StackDeleter>;

class StoredPropertySets : public SystemFolderTest {
 protected:
  QdAutoRef<QdStringRef> Path(const char *name) const { return Text(at(name).c_str()); }

  Bytes Save(QdStack *stack, uint32_t version) {
    QdAutoRef<QdStringRef> message;
    EXPECT_EQ(QdStackFileSave(stack, Path("saved.qd"), version, &message), kQdIoStatusNormal)
        << (message ? Utf8(message) : "");
    std::ifstream in(at("saved.qd"), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // Reads the bytes as a file read whole, which keeps the sets as stored.
  StackPtr ReadFile(const Bytes &bytes) {
    {
      std::ofstream out(at("read.qd"), std::ios::binary);
      out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    HandlePtr stream(QdOsOpenFile(Path("read.qd"), kQdOsOpenRead));
    EXPECT_NE(stream, nullptr);
    return Read(stream.get());
  }

  // Reads the bytes from memory, which makes every set as it reads.
  static StackPtr ReadMemory(const Bytes &bytes) {
    Reader in(bytes);
    return Read(in.get());
  }

  static StackPtr Read(QdFileHandle *stream) {
    QdStack *stack = nullptr;
    QdAutoRef<QdStringRef> message;
    QdStackFileReadStack(nullptr, stream, nullptr, &stack, &message);
    return StackPtr(stack);
  }

  static bool IsStored(const QdObjectPropertySet *set) {
    uint32_t count = 0;
    return set != nullptr && set->getStored(&count) != nullptr;
  }
};

TEST_F(StoredPropertySets, ReadBackIdenticalAndUntouchedSetsSaveTheirBytes) {
  for (uint32_t version : {8100u, 7000u}) {
    SCOPED_TRACE(version);
    StackPtr stack(MakeSampleStack(version));
    Bytes bytes = Save(stack.get(), version);
    StackPtr back = ReadFile(bytes);
    ASSERT_NE(back, nullptr);
    QdCard *two = back->findCardById(1003);
    ASSERT_NE(two, nullptr);
    QdObjectPropertySet *notes = two->findPropertySet(QdNAME("notes"), false);
    EXPECT_TRUE(IsStored(two->propertySets));
    EXPECT_TRUE(IsStored(notes));
    EXPECT_EQ(Save(back.get(), version), bytes) << "untouched sets are written back as read";
    EXPECT_TRUE(IsStored(notes)) << "saving in the same form leaves them stored";

    // A copy of a stored set shares its bytes and makes the same array.
    QdObjectPropertySet *copy = notes->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(IsStored(copy));
    QdValueRef value = nullptr;
    ASSERT_TRUE(QdArrayFetchValue(copy->getArray(), true, QdNAME("first"), &value));
    EXPECT_EQ(Utf8(QdStringRef(value)), "caf\xC3\xA9");
    EXPECT_FALSE(IsStored(copy));
    EXPECT_TRUE(IsStored(notes)) << "making the copy's array leaves the original stored";
    QdObjectPropertySetDestroy(copy);

    // The older forms write the arrays themselves, which makes them.
    Bytes old = Save(stack.get(), 2700);
    EXPECT_EQ(Save(back.get(), 2700), old);
    EXPECT_FALSE(IsStored(notes)) << "using a set makes its array";
    EXPECT_EQ(Dump(back.get()), Dump(stack.get()));
    EXPECT_EQ(Save(back.get(), version), bytes) << "made arrays are written as they were stored";
  }
}

TEST_F(StoredPropertySets, ChangedSetsAreSaved) {
  StackPtr stack(MakeSampleStack());
  Bytes bytes = Save(stack.get(), 8100);
  StackPtr back = ReadFile(bytes);
  ASSERT_NE(back, nullptr);
  // The same changes to the saved tree and to the one read, each through another entry point.
  for (QdStack *tree : {stack.get(), back.get()}) {
    SetProperty(tree->findCardById(1003), "", "visited", Text("twice"));
    QdObjectPropertySet *notes = tree->findCardById(1003)->findPropertySet(QdNAME("notes"), false);
    ASSERT_TRUE(notes->setKeys(Text("first\nthird")));
    QdObjectPropertySet *three = tree->findCardById(1004)->findPropertySet(kQdEmptyName, false);
    three->clear();
  }
  StackPtr again = ReadFile(Save(back.get(), 8100));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Dump(again.get()), Dump(stack.get()));
  QdValueRef value = nullptr;
  ASSERT_TRUE(QdArrayFetchValue(again->findCardById(1003)->propertySets->getArray(), true,
                                QdNAME("visited"), &value));
  EXPECT_EQ(Utf8(QdStringRef(value)), "twice");
  EXPECT_EQ(QdArrayGetCount(again->findCardById(1004)->propertySets->getArray()), 0u);
}

TEST_F(StoredPropertySets, DamagedFilesFailAsTheyDoFromMemory) {
  StackPtr stack(MakeSampleStack());
  Bytes bytes = Save(stack.get(), 8100);
  auto expectSameOutcome = [&](const Bytes &damaged, size_t where) {
    StackPtr eager = ReadMemory(damaged);
    StackPtr stored = ReadFile(damaged);
    ASSERT_EQ(eager == nullptr, stored == nullptr) << where;
    if (eager != nullptr) {
      EXPECT_EQ(Dump(stored.get()), Dump(eager.get())) << where;
    }
  };
  for (size_t length = 0; length < bytes.size(); ++length)
    expectSameOutcome(Bytes(bytes.begin(), bytes.begin() + length), length);
  for (size_t i = 8; i < bytes.size(); ++i)
    for (uint8_t flip : {uint8_t(0xA5), uint8_t(0x01)}) {
      Bytes damaged = bytes;
      damaged[i] ^= flip;
      expectSameOutcome(damaged, i);
    }
}

// The scan that checks stored arrays accepts and refuses exactly what the reader does, and
// steps over the same bytes.
TEST(StoredArrayScan, AgreesWithTheReader) {
  auto nest = [](int depth) {
    Bytes value;
    for (int i = 0; i < depth; ++i) value.insert(value.end(), {12, 0, 0, 0, 1});
    value.push_back(11);
    return value;
  };
  const Bytes cases[] = {
      {11},                                                        // empty array
      {13, 0, 0, 0, 1, 0, 1, 'k', 8, 0, 2, 'h', 'i'},              // keyed array of one text
      {13, 0, 0, 0, 1, 0, 1, 'k', 8, 0x80, 0, 0, 0},               // a compact length in two words
      {13, 0, 0, 0, 1, 0, 1, 'k', 8, 0x80, 0, 0, 1},               // a text longer than the stream
      {12, 0, 0, 0, 2, 3, 0, 0, 0, 7, 4, 0, 0, 0, 0, 0, 0, 0, 0},  // integer, real
      {12, 0, 0, 0, 2, 3, 0, 0, 0, 7, 4, 0, 0},                    // a real cut short
      {12, 0, 0, 0, 1, 10, 0, 0, 0, 2, 'a', 'b'},                  // data
      {12, 0, 0, 0, 1, 10, 0, 0, 0, 9, 'a', 'b'},                  // data longer than the stream
      {12, 0, 0, 0, 1, 15, 0, 0, 0, 2, 0, 2},                      // a proper list
      {12, 0, 0, 0, 3, 0, 1, 2},                                   // null, false, true
      {12, 0, 0, 0, 4, 5, 7, 9, 14},                               // the empty constants
      {12, 0x7F, 0xFF, 0xFF, 0xFF, 0},                             // a count past the stream
      {12, 0, 0, 0, 1, 16},                                        // an unknown type
      {13, 0, 0, 0, 1, 0, 5, 'k'},                                 // a key cut short
      {15, 0, 0, 0, 0},                   // a list is no array, yet a value
      {8, 0, 1, 'x'},                     // so is a text
      nest(int(kQdIoArrayMaxDepth)),      // as deep as arrays go
      nest(int(kQdIoArrayMaxDepth) + 1),  // one deeper
  };
  for (const Bytes &value : cases) {
    Bytes bytes = value;
    bytes.push_back(0xEE);  // what follows the value stays unread
    Reader read(bytes), scan(bytes);
    QdAutoRef<QdValueRef> made;
    QdIoStatus readStatus = QdIoReadArray(&made, read.get());
    bool isArray = false;
    QdIoStatus scanStatus = QdIoSkipArray(scan.get(), &isArray);
    SCOPED_TRACE(testing::PrintToString(value));
    EXPECT_EQ(scanStatus, readStatus);
    if (readStatus != kQdIoStatusNormal) continue;
    EXPECT_EQ(QdOsTell(scan.get()), QdOsTell(read.get()));
    EXPECT_EQ(isArray, QdValueIsArray(made));
  }
}

}  // namespace
