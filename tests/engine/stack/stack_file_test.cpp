// Whole stack files: a tree of cards, groups, a substack, scripts and custom properties saved
// in each version and read back identical; damaged and truncated files failing cleanly; saves
// that fail leaving the old file whole; and the rules of ids, shared groups and deletion.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "engine/stack/parent_script.h"
#include "tests/engine/stack/stack_tree_support.h"
#include "tests/foundation/system/system_fixture.h"

namespace {

// Saves stacks to real files in a temporary folder and reads them back from memory, comparing the
// two trees by their Dump text. Save returns the bytes that reached the disk, so a test can
// damage, cut or extend them before Read parses them. StackPtr owns the main stacks made or read;
// the other pointers into a tree are borrowed and end with it. The sample tree has fixed ids which
// the tests rely on, among them cards 1003 and 1004 and groups 1005 to 1007.
struct StackDeleter {
  void operator()(QdStack *stack) const { delete stack; }
};
using StackPtr = std::unique_ptr<QdStack, StackDeleter>;

class StackFile : public SystemFolderTest {
 protected:
  std::string PathText(const char *name) const { return at(name); }
  QdAutoRef<QdStringRef> Path(const char *name) const { return Text(at(name).c_str()); }

  // Each call writes the same saved.qd and replaces the earlier bytes. It also sets the stack's
  // fileName, as a save to a path does.
  Bytes Save(QdStack *stack, uint32_t version) {
    QdAutoRef<QdStringRef> message;
    EXPECT_EQ(QdStackFileSave(stack, Path("saved.qd"), version, &message), kQdIoStatusNormal)
        << (message ? Utf8(message) : "");
    std::ifstream in(PathText("saved.qd"), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // The fuzz target's seeds are the files the tests write: QD_WRITE_SEEDS names the folder.
  static void WriteSeed(const std::string &name, const Bytes &bytes) {
    // Without the variable nothing is written, so a plain test run leaves no seeds.
    const char *seeds = getenv("QD_WRITE_SEEDS");
    if (seeds == nullptr) return;
    std::ofstream seed(std::string(seeds) + "/" + name + ".qd", std::ios::binary);
    seed.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  }

  // Reads the bytes; the message of a failure goes to *r_message.
  StackPtr Read(const Bytes &bytes, std::string *r_message = nullptr) {
    // The status is not returned: a null result means a refused file, or one that is not a binary
    // stack and reads as normal with no stack.
    Reader in(bytes);
    QdStack *stack = nullptr;
    QdAutoRef<QdStringRef> message;
    QdIoStatus status = QdStackFileReadStack(nullptr, in.get(), nullptr, &stack, &message);
    if (r_message != nullptr) *r_message = message ? Utf8(message) : "";
    if (status != kQdIoStatusNormal) {
      EXPECT_TRUE(message) << "a failure says why";
    }
    return StackPtr(stack);
  }
};

// The version is the test parameter, so the round trip runs once for every version in the list
// below.
class StackFileVersions : public StackFile, public testing::WithParamInterface<uint32_t> {};

TEST_P(StackFileVersions, TreeReadsBackIdentical) {
  uint32_t version = GetParam();
  StackPtr stack(MakeSampleStack(version));
  Bytes bytes = Save(stack.get(), version);
  // Dumped after the save, so what a save changes in the stack is part of the expected text.
  std::string expected = Dump(stack.get());
  StackPtr back = Read(bytes);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Dump(back.get()), expected);
  WriteSeed("sample_" + std::to_string(version), bytes);
  ASSERT_NE(back->currentCard, nullptr);
  EXPECT_EQ(back->countCards(), 3u);
  EXPECT_EQ(back->id, stack->id) << "the id counter survives";
  // Saving what was read gives the same bytes again.
  EXPECT_EQ(Save(back.get(), version), bytes);
}

INSTANTIATE_TEST_SUITE_P(EveryWrittenVersion, StackFileVersions,
                         testing::Values(8100u, 8000u, 7000u, 5500u, 2700u, 2400u));

TEST_F(StackFile, ModernValuesAndLayout) {
  StackPtr stack(MakeSampleStack());
  Bytes bytes = Save(stack.get(), 8100);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "QUAV8100");
  // After the eight-byte tag come the charset, the prologue byte and two more bytes, so the
  // stack's record starts at 8 + 1 + 1 + 2 = 12.
  EXPECT_EQ(bytes[8], 0);  // charset
  EXPECT_EQ(bytes[9], 2);  // prologue byte
  EXPECT_EQ(bytes[12], kQdObjectTagStack);
  EXPECT_EQ(bytes.back(), kQdObjectTagEnd);
  StackPtr back = Read(bytes);
  ASSERT_NE(back, nullptr);
  QdCard *three = back->findCardById(1004);
  ASSERT_NE(three, nullptr);
  QdObjectPropertySet *set = three->findPropertySet(kQdEmptyName, false);
  ASSERT_NE(set, nullptr);
  QdValueRef nested = nullptr, flag = nullptr;
  ASSERT_TRUE(QdArrayFetchValue(set->getArray(), true, QdNAME("nested"), &nested));
  ASSERT_TRUE(QdArrayFetchValue(set->getArray(), true, QdNAME("flag"), &flag));
  EXPECT_EQ(QdValueGetTypeCode(nested), kQdValueTypeCodeArray);
  // Compared by address: the flag comes back as the boolean value itself, not as the text true.
  EXPECT_EQ(flag, kQdTrue);
  // The background stands on two cards and stays shared; the card group does not.
  QdObject *background = back->findControlById(1005);
  QdObject *local = back->findControlById(1007);
  ASSERT_NE(background, nullptr);
  ASSERT_NE(local, nullptr);
  EXPECT_TRUE(static_cast<QdGroup *>(background)->isShared());
  EXPECT_FALSE(static_cast<QdGroup *>(local)->isShared());
  EXPECT_NE(back->findControlById(1006), nullptr) << "the nested group is found inside";
}

TEST_F(StackFile, TruncatedAndCorruptedFilesFailCleanly) {
  StackPtr stack(MakeSampleStack());
  Bytes bytes = Save(stack.get(), 8100);
  // Each shorter length is tried, from 0 bytes to all but the last. Without the full eight-byte
  // tag the file cannot be told to be a stack, so the message is checked from 8 on.
  for (size_t length = 0; length < bytes.size(); ++length) {
    std::string message;
    StackPtr back = Read(Bytes(bytes.begin(), bytes.begin() + length), &message);
    EXPECT_EQ(back, nullptr) << length;
    if (length >= 8) {
      EXPECT_EQ(message, "stack is corrupted, check for ~ backup file") << length;
    }
  }
  // Every single damaged byte either still reads or fails; none may crash or leak.
  for (size_t i = 8; i < bytes.size(); ++i) {
    // The damage starts after the tag, so the bytes are still taken for a stack file. XOR with
    // 0xA5 flips four bits and so always changes the byte. The result of Read is dropped, since
    // either outcome is allowed.
    Bytes damaged = bytes;
    damaged[i] ^= 0xA5;
    Read(damaged);
  }
}

TEST_F(StackFile, NewerVersionsAndOtherFilesAreRefused) {
  StackPtr stack(MakeSampleStack());
  Bytes bytes = Save(stack.get(), 8100);
  bytes[7] = '1';  // QUAV8101
  std::string message;
  EXPECT_EQ(Read(bytes, &message), nullptr);
  EXPECT_EQ(message, "stack was produced by a newer version");
  Bytes text{'s', 'c', 'r', 'i', 'p', 't', ' ', '"', 'x', '"', '\n'};
  // Read is not used here because it hides the status: this file gives a normal status with a null
  // stack.
  Reader in(text);
  QdStack *none = nullptr;
  QdAutoRef<QdStringRef> no_message;
  EXPECT_EQ(QdStackFileReadStack(nullptr, in.get(), nullptr, &none, &no_message),
            kQdIoStatusNormal);
  EXPECT_EQ(none, nullptr) << "not a binary stack: the caller tries other formats";
}

TEST_F(StackFile, ControlsNoLibraryCanReadNameTheirKind) {
  StackPtr stack(MakeSampleStack());
  Bytes bytes = Save(stack.get(), 8100);
  bytes.back() = kQdObjectTagButton;  // a button record where the end marker stood
  // Four bytes follow the tag, so the reader fails on the kind of control and not on the end of
  // the file.
  bytes.insert(bytes.end(), {0, 0, 0, 1});
  std::string message;
  EXPECT_EQ(Read(bytes, &message), nullptr);
  EXPECT_EQ(message, "stack holds a button, which this engine cannot read yet");
}

TEST_F(StackFile, FailedSavesLeaveTheOldFileWhole) {
  StackPtr stack(MakeSampleStack());
  Bytes original = Save(stack.get(), 8100);
  // The new name makes this stack differ from the saved one, so a file that was overwritten by
  // mistake would not match original.
  stack->setNameFromCString("Renamed");

  // A read-only file is refused before anything is written.
  ASSERT_EQ(chmod(PathText("saved.qd").c_str(), 0444), 0);
  QdAutoRef<QdStringRef> message;
  EXPECT_EQ(QdStackFileSave(stack.get(), Path("saved.qd"), 8100, &message), kQdIoStatusError);
  EXPECT_EQ(Utf8(message), "can't open stack file, no permission");
  std::ifstream in(PathText("saved.qd"), std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), original);
  // A folder as the target is refused with the same words as a read-only file.
  EXPECT_EQ(QdStackFileSave(stack.get(), Text(root_.c_str()), 8100, &message), kQdIoStatusError);
  EXPECT_EQ(Utf8(message), "can't open stack file, no permission");

  // A folder that does not exist cannot take the new file.
  EXPECT_EQ(QdStackFileSave(stack.get(), Path("missing/x.qd"), 8100, &message), kQdIoStatusError);
  EXPECT_EQ(Utf8(message), "can't open stack file");

  // A write that fails part-way leaves the old file and no temporary beside it.
  ASSERT_EQ(chmod(PathText("saved.qd").c_str(), 0644), 0);
  QdGroup *local = static_cast<QdGroup *>(stack->findControlById(1007));
  QdAutoRef<QdSetRef> set;  // a value no stack file can hold
  ASSERT_TRUE(QdSetCreateSingleton(1, &set));
  // The save gets past the permission check and starts writing, then fails on this value in the
  // middle of the tree.
  SetProperty(local, "", "unwritable", set);
  EXPECT_EQ(QdStackFileSave(stack.get(), Path("saved.qd"), 8100, &message), kQdIoStatusError);
  QdAutoRef<QdArrayRef> properties;
  ASSERT_TRUE(local->propertySets->getMutableArray(&properties));
  QdArrayRemoveValue(properties, true, QdNAME("unwritable"));
  EXPECT_EQ(Utf8(message), "Error writing stack (disk full?)");
  std::ifstream again(PathText("saved.qd"), std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(again), {}), original);
  QdAutoRef<QdProperListRef> entries;
  ASSERT_TRUE(QdSFileGetDirectoryEntries(Text(root_.c_str()), &entries));
  // The one entry is saved.qd itself.
  EXPECT_EQ(QdProperListGetLength(entries), 1u) << "no temporary file is left";

  // Without a path or a file name there is nowhere to save.
  StackPtr unnamed(new QdStack);
  EXPECT_EQ(QdStackFileSave(unnamed.get(), nullptr, 8100, &message), kQdIoStatusError);
  EXPECT_EQ(Utf8(message), "stack does not have a filename");
}

TEST_F(StackFile, SavedFilesAreNotExecutable) {
  StackPtr stack(MakeSampleStack());
  // With mask 022 a file made with 0666 ends as 0644. The mask belongs to the whole process, so it
  // is put back right after the save.
  mode_t old_mask = umask(022);
  Save(stack.get(), 8100);
  umask(old_mask);
  struct stat info;
  ASSERT_EQ(stat(PathText("saved.qd").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_EQ(Utf8(stack->fileName), PathText("saved.qd"));
  // Saving again with no path goes to the file name.
  QdAutoRef<QdStringRef> message;
  EXPECT_EQ(QdStackFileSave(stack.get(), nullptr, 8100, &message), kQdIoStatusNormal);
  StackPtr back;
  QdStack *loaded = nullptr;
  ASSERT_EQ(QdStackFileLoad(Path("saved.qd"), &loaded, &message), kQdIoStatusNormal);
  back.reset(loaded);
  EXPECT_EQ(Utf8(back->fileName), PathText("saved.qd"));
}

TEST_F(StackFile, OldFormatsKeepTheCardInkAndLongScripts) {
  StackPtr stack(MakeSampleStack(5500));
  // A value other than 3 shows both halves of the rule: the file gets 3 while the stack in memory
  // keeps its 5.
  stack->cards->ink = 5;
  Bytes bytes = Save(stack.get(), 2400);
  EXPECT_EQ(stack->cards->ink, 5) << "the save leaves the card as it was";
  StackPtr back = Read(bytes);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->cards->ink, 3) << "old files know only ink 3 for cards";

  // 70000 characters are more than the 65535 that a 16-bit length can count.
  std::string long_script(70000, 'x');
  stack->cards->setScriptRef(Text(long_script.c_str()));
  for (uint32_t version : {5500u, 7000u}) {
    back = Read(Save(stack.get(), version));
    ASSERT_NE(back, nullptr) << version;
    EXPECT_EQ(QdStringGetLength(back->cards->script), 70000u) << version;
  }
}

TEST_F(StackFile, OldFormatsKeepNestedCustomProperties) {
  StackPtr stack(MakeSampleStack(5500));
  QdCard *two = stack->findCardById(1003);
  QdAutoRef<QdArrayRef> inner, deeper;
  ASSERT_TRUE(QdArrayCreateMutable(&inner));
  ASSERT_TRUE(QdArrayCreateMutable(&deeper));
  QdArrayStoreValue(deeper, true, QdNAME("z"), Text("deep"));
  QdArrayStoreValue(inner, true, QdNAME("x"), Text("1"));
  QdArrayStoreValue(inner, true, QdNAME("y"), deeper);
  QdArrayStoreValue(inner, true, QdNAME("empty"), kQdEmptyArray);
  // The same array goes into a named set and into the unnamed one, and the dump below is searched
  // for both.
  SetProperty(two, "notes", "nested", inner);
  SetProperty(two, "", "plainNested", inner);
  for (uint32_t version : {5500u, 2700u}) {
    Bytes bytes = Save(stack.get(), version);
    WriteSeed("nested_" + std::to_string(version), bytes);
    StackPtr back = Read(bytes);
    ASSERT_NE(back, nullptr) << version;
    // An empty nested array comes back as empty text; everything else as it was.
    std::string dump = Dump(back.get());
    EXPECT_NE(dump.find("nested={empty: , x: 1, y: {z: deep}} second=''"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("plainNested={empty: , x: 1, y: {z: deep}} visited='yes'"),
              std::string::npos)
        << dump;
    QdCard *card = back->findCardById(1003);
    QdObjectPropertySet *notes = card->findPropertySet(QdNAME("notes"), false);
    ASSERT_NE(notes, nullptr);
    // propertySets is the head of the list and holds the unnamed set, so finding notes in second
    // place shows that the order of the list survived.
    EXPECT_EQ(notes, card->propertySets->next) << "the named set keeps its place";
    QdValueRef value = nullptr;
    ASSERT_TRUE(QdArrayFetchValue(notes->getArray(), true, QdNAME("first"), &value));
    ASSERT_TRUE(QdArrayFetchValue(notes->getArray(), true, QdNAME("nested"), &value));
    ASSERT_EQ(QdValueGetTypeCode(value), kQdValueTypeCodeArray);
    QdValueRef y = nullptr;
    ASSERT_TRUE(QdArrayFetchValue(static_cast<QdArrayRef>(value), true, QdNAME("y"), &y));
    EXPECT_EQ(QdValueGetTypeCode(y), kQdValueTypeCodeArray);
  }
}

// A zero inside a card's name, script or custom properties leaves the rest of an old file in
// step: counted texts come back whole, and every object after the card reads back as saved.
TEST_F(StackFile, OldFormatsKeepTextsHoldingAZeroInStep) {
  // The length is passed because these texts hold a zero, at which a C string would end.
  auto native = [](const char *chars, uint32_t length) {
    QdAutoRef<QdStringRef> string;
    EXPECT_TRUE(QdStringCreateWithNativeChars(chars, length, &string));
    return string;
  };
  StackPtr stack(MakeSampleStack(5500));
  QdCard *two = stack->findCardById(1003);
  ASSERT_NE(two, nullptr);
  QdAutoRef<QdNameRef> name;
  ASSERT_TRUE(QdNameCreateWithNativeChars("Tw\0o", 4, &name));
  two->setNameRef(name);
  two->setScriptRef(native("on a\0b\nend a", 13));
  QdAutoRef<QdArrayRef> inner;
  ASSERT_TRUE(QdArrayCreateMutable(&inner));
  // The escape \000 takes three octal digits, so the text is the three characters 1, zero and 2.
  QdArrayStoreValue(inner, true, QdNAME("x"), native("1\0002", 3));
  SetProperty(two, "", "zero", native("v\0w", 3));
  SetProperty(two, "notes", "nested", inner);
  for (uint32_t version : {5500u, 2700u}) {
    SCOPED_TRACE(version);
    Bytes bytes = Save(stack.get(), version);
    std::string saved = Dump(stack.get());
    // From the third card on nothing was changed. If a length in the card before it were
    // miscounted, the reader would start the next record at the wrong byte and this part of the
    // dump would differ.
    std::string third = saved.substr(saved.find("card id=1004"));
    StackPtr back = Read(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->countCards(), 3u);
    QdCard *card = back->findCardById(1003);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->name, nullptr);
    EXPECT_EQ(QdStringGetLength(QdNameGetString(card->name)), 4u);
    // A card's script sits in its zero-terminated extended block, and keeps the text before
    // the zero.
    ASSERT_NE(card->script, nullptr);
    EXPECT_EQ(Utf8(card->script), "on a");
    QdValueRef value = nullptr;
    ASSERT_TRUE(QdArrayFetchValue(card->propertySets->getArray(), true, QdNAME("zero"), &value));
    EXPECT_EQ(QdStringGetLength(static_cast<QdStringRef>(value)), 3u);
    QdObjectPropertySet *notes = card->findPropertySet(QdNAME("notes"), false);
    ASSERT_NE(notes, nullptr);
    QdValueRef x = nullptr;
    QdNameRef path[] = {QdNAME("nested"), QdNAME("x")};
    ASSERT_TRUE(QdArrayFetchValueOnPath(notes->getArray(), true, path, 2, &x));
    EXPECT_EQ(QdStringGetLength(static_cast<QdStringRef>(x)), 3u);
    std::string dump = Dump(back.get());
    EXPECT_EQ(dump.substr(dump.find("card id=1004")), third) << "everything after is in step";
  }
}

TEST_F(StackFile, GroupsNestOnlySoDeep) {
  // The groups hang one inside another under group 1007. The limit is checked on reading: Save
  // must succeed for both depths, then the chain one below the limit reads back and the one above
  // it is refused as corrupted.
  for (uint32_t depth : {kQdGroupMaxNesting - 1, kQdGroupMaxNesting + 1}) {
    StackPtr stack(MakeSampleStack());
    QdGroup *outer = static_cast<QdGroup *>(stack->findControlById(1007));
    for (uint32_t i = 0; i < depth; ++i) {
      QdGroup *inner = NewGroup(stack.get(), "nest");
      inner->flags |= kQdGroupFlagNotBackground;
      outer->appendChild(inner);
      outer = inner;
    }
    std::string message;
    StackPtr back = Read(Save(stack.get(), 8100), &message);
    EXPECT_EQ(back != nullptr, depth < kQdGroupMaxNesting) << depth;
    if (back == nullptr) {
      EXPECT_EQ(message, "stack is corrupted, check for ~ backup file");
    }
  }
}

TEST_F(StackFile, BehaviorReferencesReadBack) {
  StackPtr stack(MakeSampleStack(5500));
  QdObject *local = stack->findControlById(1007);
  // No stack named Library is there to resolve to, so the reference keeps its id and name and
  // stays pending after the read.
  ASSERT_TRUE(local->setParentScriptRef(1234, QdNAME("Library")));
  for (uint32_t version : {8100u, 5500u}) {
    Bytes bytes = Save(stack.get(), version);
    WriteSeed("behavior_" + std::to_string(version), bytes);
    StackPtr back = Read(bytes);
    ASSERT_NE(back, nullptr) << version;
    EXPECT_NE(back->stackFlags & kQdStackStateBehaviorsPending, 0u) << "resolved once registered";
    QdParentScript *record = back->findControlById(1007)->getParentScript();
    ASSERT_NE(record, nullptr) << version;
    EXPECT_EQ(record->getId(), 1234u);
    EXPECT_EQ(record->getStackName(), QdNAME("Library"));
    // Equal references share one record across both stacks: the use by local and the use by back
    // make 2. back is freed at the end of each pass, so the count is 2 again in the next and 1
    // after the loop.
    EXPECT_EQ(record, local->getParentScript()) << "one record per reference";
    EXPECT_EQ(record->countUses(), 2u);
  }
  EXPECT_EQ(local->getParentScript()->countUses(), 1u) << "uses leave with their objects";
}

TEST_F(StackFile, StackRectanglesAndSizes) {
  StackPtr stack(MakeSampleStack());
  stack->rect.height = 300;
  // The scroll is added to the height in the file: 300 + 20 = 320.
  stack->verticalScroll = 20;
  stack->flags |= kQdStackFlagSizes;
  // 1280 by 1024 comes back as 65535 both ways, while the width of 1000 set further down comes
  // back as it is.
  stack->maxWidth = 1280;
  stack->maxHeight = 1024;
  StackPtr back = Read(Save(stack.get(), 8100));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(stack->rect.height, 300) << "the stack in memory keeps its rectangle";
  EXPECT_EQ(back->rect.height, 320) << "stored with its scroll";
  EXPECT_EQ(back->maxWidth, 65535);
  EXPECT_EQ(back->maxHeight, 65535);

  // In full screen the rectangle to come back to is stored.
  stack->verticalScroll = 0;
  stack->maxWidth = 1000;
  stack->stackFlags |= kQdStackStateFullscreen;
  // The file gets this rectangle in place of rect, whose width in memory is still 640 after the
  // save.
  stack->lastRectangle = QdRectangle{5, 6, 700, 500};
  back = Read(Save(stack.get(), 8100));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->rect.width, 700);
  EXPECT_EQ(back->maxWidth, 1000);
  EXPECT_EQ(stack->rect.width, 640);
}

TEST_F(StackFile, SharedGroupsAndIds) {
  QdStackLibraryInitialize();
  StackPtr stack(new QdStack);
  // A new stack has the id 1001, and the first id it hands out is the one after its own.
  EXPECT_EQ(stack->id, 1001u);
  EXPECT_EQ(stack->allocateObjectId(), 1002u);
  QdCard *card = NewCard(stack.get(), "c");
  QdGroup *on_one = NewGroup(stack.get(), "one");
  QdGroup *on_none = NewGroup(stack.get(), "none");
  for (QdGroup *group : {on_one, on_none}) {
    group->flags |= kQdGroupFlagNotBackground;
    stack->appendControl(group);
  }
  card->appendEntry(on_one->id);
  // Only on_one is entered on a card. Standing on one card leaves a group unshared; a group on no
  // card counts as shared, although both carry the not-background flag.
  stack->markSharedGroups();
  EXPECT_FALSE(on_one->isShared());
  EXPECT_TRUE(on_none->isShared());
}

TEST_F(StackFile, DeletingSubstacksIsAllOrNothing) {
  StackPtr stack(new QdStack);
  QdStack owner;
  // A stack without an owner refuses to be deleted, so a parent is set; otherwise the refusal
  // below would prove nothing about second.
  stack->parent = &owner;
  QdStack *first = new QdStack, *second = new QdStack;
  stack->appendSubstack(first);
  stack->appendSubstack(second);
  second->scriptDepth = 1;  // running a handler: it refuses to be deleted
  EXPECT_FALSE(stack->deleteObject(true));
  EXPECT_EQ(stack->substacks, first);
  EXPECT_EQ(first->getNext(), second) << "no substack was deleted";
  second->scriptDepth = 0;
  // With the handler gone the same call deletes both substacks. The main stack object itself stays
  // and is freed by StackPtr.
  EXPECT_TRUE(stack->deleteObject(true));
  EXPECT_EQ(stack->substacks, nullptr);
}

}  // namespace
