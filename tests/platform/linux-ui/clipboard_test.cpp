// The clipboard model over raw clipboards kept in the process: which formats each kind is
// offered as and in what order, what each read prefers, locking and publishing, private data
// and another program's data.
#include "platform/linux-ui/linux_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/foundation.h"
#include "tests/platform/linux-ui/clipboard_support.h"

namespace {

// A system clipboard that counts its publications and can be taken over by another program.
class CountingRawClipboard : public QdRawClipboardBase {
 public:
  // The tests set these directly: owned = false plays another program taking over, and next_offer
  // is what that program then offers.
  int pushes = 0;
  bool owned = true;
  QdClipboardForeignSource *next_offer = nullptr;

  bool isOwned() const override { return owned; }
  // Takes the pending changes as a real publication would; if they stayed, the next unlock would
  // publish the same contents again and the counts would be off.
  bool pushUpdates() override {
    ++pushes;
    takeDirty();
    return true;
  }
  bool pullUpdates() override {
    // An offer is handed over once, and only while the clipboard is not ours; the exchange empties
    // next_offer, so later pulls leave the foreign source in place.
    if (!owned && next_offer != nullptr) setForeignSource(std::exchange(next_offer, nullptr));
    return true;
  }
  bool flushData() override { return true; }
};

class TextOffer : public QdClipboardForeignSource {
 public:
  bool listTypes(std::vector<std::string> *r_types) override {
    *r_types = {"CF_UNICODETEXT"};
    return true;
  }
  // The type is ignored because only one is listed. The ten bytes are "out" and a CR LF in
  // two-byte units, with no closing NUL.
  bool fetch(const std::string &, std::string *r_bytes) override {
    *r_bytes = std::string("o\0u\0t\0\r\0\n\0", 10);
    return true;
  }
};

struct ClipboardTest : testing::Test {
  // The raw clipboard is swapped right after creation, so ownership, foreign data and the
  // publication count are under the test's control.
  ClipboardTest() : raw(new CountingRawClipboard), board(QdClipboardCreateSystem()) {
    board->setRawClipboard(raw);
  }

  // Lists the first item's types in the order they are offered, which the tests compare exactly.
  // No item gives an empty list; otherwise the item fetched here has to be released.
  std::vector<std::string> types() {
    std::vector<std::string> found;
    QdRawClipboardItem *item = raw->getItemAtIndex(0);
    if (item == nullptr) return found;
    for (uint32_t i = 0; i < item->getRepresentationCount(); ++i)
      found.push_back(item->fetchRepresentationAtIndex(i)->getTypeString());
    item->release();
    return found;
  }

  CountingRawClipboard *raw;
  std::unique_ptr<QdClipboard> board;
};

TEST_F(ClipboardTest, TextIsOfferedInOrderAndReplacesStyledForms) {
  ASSERT_TRUE(board->addRtf(ClipData("{\\rtf1 x}")));
  ASSERT_TRUE(board->addObjects(ClipData("blob")));
  EXPECT_EQ(types(), (std::vector<std::string>{"Rich Text Format",
                                               "com.harlix.quaverline.objects/1"}));
  EXPECT_TRUE(board->hasRtf());
  EXPECT_TRUE(board->hasStyledTextCompatible());

  // Plain text starts the contents afresh: the RTF and the objects, which had joined each other,
  // are both gone afterwards.
  ASSERT_TRUE(board->addText(ClipString("caf\xc3\xa9")));
  EXPECT_EQ(types(), (std::vector<std::string>{"CF_UNICODETEXT", "CF_TEXT", "CF_LOCALE"}));
  EXPECT_FALSE(board->hasRtf());
  EXPECT_FALSE(board->hasObjects());
  QdAutoRef<QdDataRef> native;
  ASSERT_TRUE(board->copyRawRepresentation(kQdClipboardTypeNativeText, &native));
  // The native form has é as the single byte E9, where UTF-8 has C3 A9.
  EXPECT_EQ(ClipBytes(native), "caf\xe9");
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(board->copyText(&text));
  EXPECT_EQ(ClipText(text), "caf\xc3\xa9");
  EXPECT_EQ(board->getPreferredKind(), -1);
}

TEST_F(ClipboardTest, FileListsOfferTheirPathsAsTextUnlessTextIsThere) {
  ASSERT_TRUE(board->addFileList(ClipString("/a\n/b")));
  EXPECT_EQ(types(), (std::vector<std::string>{"CF_HDROP", "Preferred DropEffect",
                                               "CF_UNICODETEXT", "CF_TEXT", "CF_LOCALE"}));
  EXPECT_TRUE(board->hasFileList());
  QdAutoRef<QdStringRef> paths;
  ASSERT_TRUE(board->copyFileList(&paths));
  EXPECT_EQ(ClipText(paths), "/a\n/b");

  // Now the text goes in first: the list must not replace it with its own path, so the read gives
  // "kept" and not "/c".
  ASSERT_TRUE(board->clear());
  ASSERT_TRUE(board->addText(ClipString("kept")));
  ASSERT_TRUE(board->addFileList(ClipString("/c")));
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(board->copyText(&text));
  EXPECT_EQ(ClipText(text), "kept");

  // With only the list, the text read is the paths.
  ASSERT_TRUE(board->clear());
  QdAutoRef<QdDataRef> list;
  // The list is put on the raw clipboard because addFileList would add the text forms as well;
  // this way copyText has only CF_HDROP to work from.
  ASSERT_TRUE(raw->encodeFileListForTransfer(ClipString("/x\n/y"), &list));
  QdRawClipboardItem *item = raw->createNewItem();
  ASSERT_TRUE(item->addRepresentation("CF_HDROP", list));
  item->release();
  ASSERT_TRUE(board->copyText(&text));
  EXPECT_EQ(ClipText(text), "/x\n/y");
}

TEST_F(ClipboardTest, ImagesAreSniffedAndReadInTheirOrderOfPreference) {
  // Bytes with no known image signature are refused and leave nothing behind.
  EXPECT_FALSE(board->addImage(ClipData("plain bytes")));
  EXPECT_TRUE(board->isEmpty());

  // A header of 124 bytes that states its own size in the first byte. Behind "BM" and 12 more
  // bytes it forms a BMP file.
  std::string dib(124, '\0');
  dib[0] = 124;
  ASSERT_TRUE(board->addImage(ClipData("BM" + std::string(12, '\0') + dib)));
  EXPECT_EQ(types(), (std::vector<std::string>{"CF_DIBV5"}));
  QdAutoRef<QdDataRef> image;
  ASSERT_TRUE(board->copyImage(&image));
  EXPECT_EQ(ClipBytes(image).substr(0, 2), "BM");
  // The DIB is stored without its file header and gets one back when read: 14 + 124 = 138.
  EXPECT_EQ(QdDataGetLength(image), 138u);

  // Image files that do not decode are kept without their DIB.
  EXPECT_FALSE(board->addImage(ClipData("GIF89a not really")));
  EXPECT_FALSE(board->addImage(ClipData("\xFF\xD8 jpeg")));
  EXPECT_TRUE(board->hasGif());
  EXPECT_TRUE(board->hasImage());
  ASSERT_TRUE(board->copyImage(&image));
  // The JPEG bytes are returned although the GIF is still held.
  EXPECT_EQ(ClipBytes(image), "\xFF\xD8 jpeg");
  EXPECT_EQ(board->getPreferredKind(), 1);
}

TEST_F(ClipboardTest, NestedLocksPublishOnceAtTheLastUnlock) {
  // The adds take place inside this outer lock, so neither publishes by itself; the count goes
  // from 0 to 1 at the unlock.
  ASSERT_TRUE(board->lock());
  ASSERT_TRUE(board->addText(ClipString("one")));
  ASSERT_TRUE(board->addObjects(ClipData("two")));
  EXPECT_EQ(raw->pushes, 0);
  ASSERT_TRUE(board->unlock());
  EXPECT_EQ(raw->pushes, 1);
  EXPECT_FALSE(board->isLocked());
  // Nothing changed: nothing to publish unless forced.
  ASSERT_TRUE(board->lock());
  ASSERT_TRUE(board->unlock());
  EXPECT_EQ(raw->pushes, 1);
  ASSERT_TRUE(board->pushUpdates(true));
  EXPECT_EQ(raw->pushes, 2);
  // A representation added on the raw clipboard under the lock is published with it.
  ASSERT_TRUE(board->lock());
  QdRawClipboardItem *item = raw->getItemAtIndex(0);
  // Goes past the board, so the unlock can learn of the change only from the raw clipboard's own
  // state.
  ASSERT_TRUE(item->addRepresentation("x-custom", ClipData("raw")));
  item->release();
  EXPECT_EQ(raw->pushes, 2);
  ASSERT_TRUE(board->unlock());
  EXPECT_EQ(raw->pushes, 3);
}

TEST_F(ClipboardTest, PrivateDataLastsUntilAnotherProgramTakesTheClipboard) {
  ASSERT_TRUE(board->setPrivateData(ClipData("mine")));
  // Private data counts as content but is not a representation, so the board is not empty while
  // the list of types is.
  EXPECT_FALSE(board->isEmpty());
  EXPECT_TRUE(types().empty());
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(board->copyPrivateData(&data));
  EXPECT_EQ(ClipBytes(data), "mine");

  TextOffer *offer = new TextOffer;
  // Both are set before the lock so that the pull finds them together; while owned is true,
  // pullUpdates ignores the offer.
  raw->owned = false;
  raw->next_offer = offer;
  ASSERT_TRUE(board->lock());
  EXPECT_FALSE(board->hasPrivateData());
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(board->copyText(&text));
  // The foreign CR LF comes back as a single newline.
  EXPECT_EQ(ClipText(text), "out\n");
  board->unlock();
  // The test's own reference is dropped only after the last read through the offer.
  offer->release();

  // Our next add replaces the foreign data instead of joining it.
  raw->owned = true;
  ASSERT_TRUE(board->addObjects(ClipData("blob")));
  EXPECT_FALSE(raw->holdsExternalData());
  EXPECT_EQ(types(), (std::vector<std::string>{"com.harlix.quaverline.objects/1"}));
}

TEST_F(ClipboardTest, StyledFormsWaitForTheFieldTextServices) {
  // The private styled form is stored as given; its converted forms are not made yet.
  ASSERT_TRUE(board->addStyledText(ClipData("styled")));
  EXPECT_EQ(types(), (std::vector<std::string>{"com.harlix.quaverline.text/styled/1"}));
  QdAutoRef<QdDataRef> styled;
  ASSERT_TRUE(board->copyStyledText(&styled));
  EXPECT_EQ(ClipBytes(styled), "styled");
  EXPECT_FALSE(board->addHtmlText(ClipString("<b>x</b>")));

  ASSERT_TRUE(board->addHtml(ClipString("<b>x</b>")));
  QdAutoRef<QdStringRef> html;
  // The fragment comes back inside the whole document with its markers, not as it was given.
  ASSERT_TRUE(board->copyHtml(&html));
  EXPECT_EQ(ClipText(html),
            "<html><body><!--StartFragment --><b>x</b><!--EndFragment --></body></html>");
}

TEST(ClipboardBoardsTest, TheDragBoardStartsLockedAndEmpty) {
  // A fresh board, apart from the global gDragBoard, so its starting state is not touched by other
  // tests.
  std::unique_ptr<QdClipboard> drag(QdClipboardCreateDrag());
  EXPECT_TRUE(drag->isDragBoard());
  EXPECT_TRUE(drag->isLocked());
  EXPECT_TRUE(drag->isEmpty());
  // The globals are not set up here, so they must exist before this test runs.
  EXPECT_FALSE(gClipboard->isDragBoard());
  EXPECT_TRUE(gDragBoard->isDragBoard());
  EXPECT_FALSE(gSelectionClipboard->isOwned());
}

}  // namespace
