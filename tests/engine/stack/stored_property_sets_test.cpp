// Custom property sets loaded from a stack file read whole: kept as checked stored bytes until
// first used. They read back as the sets that were saved, changed sets are saved with their
// changes and untouched ones byte for byte, and damaged bytes fail the load exactly where
// reading the same bytes from memory (which makes every set at once) fails.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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

  // Reads the bytes through calls, without a view of them in memory.
  static StackPtr ReadStreamed(const Bytes &bytes) {
    StreamedHandle in(bytes);
    return Read(&in);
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

// Each set's entries in iteration order, nested arrays included, for every card.
std::string Entries(QdStack *stack) {
  std::string text;
  std::function<void(QdArrayRef)> list = [&](QdArrayRef array) {
    uintptr_t iterator = 0;
    QdNameRef key;
    QdValueRef value;
    while (QdArrayIterate(array, &iterator, &key, &value)) {
      text += " " + Utf8(QdNameGetString(key)) + "=";
      if (QdValueIsArray(value)) {
        text += "[";
        list(QdArrayRef(value));
        text += " ]";
      } else {
        text += Utf8(QdStringRef(value));
      }
    }
  };
  for (QdCard *card : QdListRange<QdCard>(stack->cards)) {
    for (QdObjectPropertySet *set = card->propertySets; set != nullptr; set = set->next)
      list(set->getArray());
    text += "\n";
  }
  return text;
}

// Sets whose keys repeat those of the set before are made from its table; sets that differ
// from it in a key, a key's case, the keys' order or count, and sets holding keyed arrays of
// their own (with the same keys or others), read back as saved all the same.
TEST_F(StoredPropertySets, SetsSharingKeysReadBackInOrder) {
  StackPtr stack(new QdStack);
  stack->setNameFromCString("Shared");
  // Keys of each width the comparison of stored bytes takes apart, and sets that leave the
  // model's keys only at their last key, or in one byte inside a key.
  std::vector<std::string> wide = {"four", "seven-b", "twelve-bytes", "a-key-of-twenty-bytes"};
  std::vector<std::string> last = wide, inner = wide, longer = wide;
  last.back() = "a-key-of-twenty-byteZ";
  inner[2] = "twelve_bytes";
  longer[1] = "seven-bb";
  std::vector<std::vector<std::string>> layouts = {
      {"a", "b", "c"}, {"a", "b", "c"},      {"a", "B", "c"}, {"a", "b", "c"},
      {"c", "b", "a"}, {"a", "b"},           {"a", "b", "c"}, {"a", "b", "c"},
      {"a", "b", "c"}, {"a", "b", "c", "d"}, {"a", "b", "c"}, {"a", "b", "x"}};
  for (const auto *keys : {&wide, &wide, &last, &wide, &inner, &wide, &longer, &wide})
    layouts.push_back(*keys);
  for (size_t i = 0; i < layouts.size(); ++i) {
    QdCard *card = NewCard(stack.get(), ("Card" + std::to_string(i)).c_str());
    for (const std::string &key : layouts[i]) {
      std::string value = key + std::to_string(i);
      if (i == 7 && key == "b") {
        // A nested array with the same keys, and then one with others.
        QdAutoRef<QdArrayRef> nested;
        ASSERT_TRUE(QdArrayCreateMutable(&nested));
        for (const char *inner : {"a", "b", "c"})
          ASSERT_TRUE(QdArrayStoreValue(nested, true, QdNAME(inner), Text(inner)));
        SetProperty(card, "", key.c_str(), nested);
      } else if (i == 8 && key == "a") {
        QdAutoRef<QdArrayRef> nested;
        ASSERT_TRUE(QdArrayCreateMutable(&nested));
        ASSERT_TRUE(QdArrayStoreValue(nested, true, QdNAME("x"), Text("x")));
        SetProperty(card, "", key.c_str(), nested);
      } else {
        SetProperty(card, "", key.c_str(), Text(value.c_str()));
      }
    }
  }
  Bytes bytes = Save(stack.get(), 8100);
  // Read through calls, each array is stored key by key: the order every reading must give.
  StackPtr streamed = ReadStreamed(bytes), back = ReadFile(bytes), eager = ReadMemory(bytes);
  ASSERT_NE(streamed, nullptr);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(eager, nullptr);
  EXPECT_EQ(Entries(back.get()), Entries(streamed.get()));
  EXPECT_EQ(Entries(eager.get()), Entries(streamed.get()));
  EXPECT_EQ(Dump(back.get()), Dump(streamed.get()));
  EXPECT_EQ(Save(back.get(), 8100), Save(streamed.get(), 8100));
  // Changing the first set before the others are made leaves them as saved.
  StackPtr again = ReadFile(bytes);
  ASSERT_NE(again, nullptr);
  for (QdStack *tree : {again.get(), streamed.get()}) {
    SetProperty(tree->cards, "", "b", Text("changed"));
    SetProperty(tree->cards, "", "e", Text("added"));
  }
  EXPECT_EQ(Entries(again.get()), Entries(streamed.get()));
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

// The scan that checks stored arrays accepts and refuses exactly what the readers do, over
// memory and through calls, with and without the load's key cache; all step over the same
// bytes and make the same values.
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
      {13, 0, 0, 0, 1, 0x80, 1, 0, 0, 'k', 8, 0, 1, 'v'},          // a key's length in two words
      {13, 0, 0, 0, 1, 0, 1, 'k', 8, 0, 5, 'v'},                   // a text cut short
      {15, 0, 0, 0, 0},                   // a list is no array, yet a value
      {8, 0, 1, 'x'},                     // so is a text
      nest(int(kQdIoArrayMaxDepth)),      // as deep as arrays go
      nest(int(kQdIoArrayMaxDepth) + 1),  // one deeper
  };
  for (bool cached : {false, true}) {
    std::optional<QdIoKeyCacheScope> scope;
    if (cached) scope.emplace();
    for (const Bytes &value : cases) {
      Bytes bytes = value;
      bytes.push_back(0xEE);  // what follows the value stays unread
      Reader read(bytes), scan(bytes);
      StreamedHandle streamed(bytes);
      QdAutoRef<QdValueRef> made, through;
      QdIoStatus readStatus = QdIoReadArray(&made, read.get());
      QdIoStatus streamedStatus = QdIoReadArray(&through, &streamed);
      bool isArray = false;
      QdIoStatus scanStatus = QdIoSkipArray(scan.get(), &isArray);
      SCOPED_TRACE(testing::PrintToString(value));
      EXPECT_EQ(scanStatus, readStatus);
      EXPECT_EQ(streamedStatus, readStatus);
      if (readStatus != kQdIoStatusNormal) continue;
      EXPECT_EQ(QdOsTell(scan.get()), QdOsTell(read.get()));
      EXPECT_EQ(QdOsTell(&streamed), QdOsTell(read.get()));
      EXPECT_EQ(isArray, QdValueIsArray(made));
      EXPECT_TRUE(QdValueIsEqualTo(made, through));
    }
  }
}

}  // namespace
