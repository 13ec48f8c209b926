// The format table, the data provider and the raw clipboards: companions of own items, and
// another program's offer read lazily, capped and dropped when it cannot be listed.
#include "platform/linux-ui/clipboard_codecs.h"
#include "platform/linux-ui/clipboard_images.h"
#include "platform/linux-ui/linux_ui.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "tests/platform/linux-ui/clipboard_support.h"

namespace {

// Lists the type names in index order, so a comparison with the result checks the order of the
// representations as well as their presence.
std::vector<std::string> Types(QdRawClipboardItem *item) {
  std::vector<std::string> types;
  for (uint32_t i = 0; i < item->getRepresentationCount(); ++i)
    types.push_back(item->fetchRepresentationAtIndex(i)->getTypeString());
  return types;
}

std::string RepData(QdRawClipboardItem *item, const std::string &type) {
  QdRawClipboardItemRep *rep = item->fetchRepresentationByType(type);
  if (rep == nullptr) return "<none>";
  QdAutoRef<QdDataRef> data(rep->copyData());
  return ClipBytes(data);
}

// A 2 x 2 PNG: an opaque red pixel and a transparent one above half-transparent white and
// opaque blue.
std::string TinyPng() {
  GdkPixbuf *pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, true, 8, 2, 2);
  guchar *pixels = gdk_pixbuf_get_pixels(pixbuf);
  const guchar top[8] = {255, 0, 0, 255, 0, 0, 0, 0};
  const guchar bottom[8] = {255, 255, 255, 128, 0, 0, 255, 255};
  memcpy(pixels, top, 8);
  memcpy(pixels + gdk_pixbuf_get_rowstride(pixbuf), bottom, 8);
  gchar *buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr));
  std::string png(buffer, size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return png;
}

// Another program's offer, counting the fetches it answers.
class FakeSource : public QdClipboardForeignSource {
 public:
  bool listable = true;
  std::vector<std::string> types;
  std::map<std::string, std::string> bytes;
  int fetches = 0;

  bool listTypes(std::vector<std::string> *r_types) override {
    if (!listable) return false;
    *r_types = types;
    return true;
  }
  bool fetch(const std::string &type, std::string *r_bytes) override {
    // Counted before the lookup, so refused and oversized fetches show up in the total too.
    ++fetches;
    if (type == "huge") {
      // One byte over the limit: the fetch itself succeeds, and it is the size that must get it
      // refused.
      r_bytes->resize(size_t(kQdClipboardForeignDataLimit) + 1);
      return true;
    }
    auto found = bytes.find(type);
    if (found == bytes.end()) return false;
    *r_bytes = found->second;
    return true;
  }
};

// Owns one reference to an item and gives it back at the end of the scope; a copy would release
// the same reference again, so pass it by reference. Where a test releases the clipboard first,
// the item has to outlive it.
struct Held {
  explicit Held(QdRawClipboardItem *held) : item(held) {}
  ~Held() {
    if (item != nullptr) item->release();
  }
  QdRawClipboardItem *item;
};

TEST(ClipboardFormatsTest, TableMapsNamesIdsAndMimeTypes) {
  // Rows are positions in the table, not format ids: CF_UNICODETEXT is in row 1 but has id 13, as
  // the name lookup below shows.
  EXPECT_STREQ(QdClipboardFormatGetRow(1).type, "CF_UNICODETEXT");
  EXPECT_EQ(QdClipboardFormatGetRow(0).type, nullptr);
  EXPECT_STREQ(QdClipboardFormatGetRow(18).type, "CF_HDROP");
  EXPECT_STREQ(QdClipboardFormatGetRow(34).type, "CF_WAVE");

  EXPECT_EQ(QdClipboardFormatFindRow("png"), 7);
  // Registering PNG gives the id that row 7 carries, and another spelling of the name gets the
  // same one.
  const uint32_t png = QdClipboardRegisterFormat("PNG");
  EXPECT_NE(png, 0u);
  EXPECT_EQ(QdClipboardFormatGetRow(7).id, png);
  EXPECT_EQ(QdClipboardRegisterFormat("png"), png);
  // A predefined name answers its fixed id, here 1 for CF_TEXT, instead of taking a new one.
  EXPECT_EQ(QdClipboardRegisterFormat("CF_TEXT"), 1u);
  EXPECT_EQ(QdClipboardRegisterFormat(""), 0u);
  const uint32_t custom = QdClipboardRegisterFormat("application/x-other");
  EXPECT_EQ(QdClipboardRegisterFormat("APPLICATION/X-OTHER"), custom);

  std::string name;
  EXPECT_FALSE(QdClipboardFormatName(0, &name));
  ASSERT_TRUE(QdClipboardFormatName(13, &name));
  EXPECT_EQ(name, "CF_UNICODETEXT");
  ASSERT_TRUE(QdClipboardFormatName(custom, &name));
  EXPECT_EQ(name, "application/x-other");
  // An id that was not registered is still named, by its decimal digits; of the ids tried here
  // only 0 fails.
  ASSERT_TRUE(QdClipboardFormatName(999, &name));
  EXPECT_EQ(name, "999");

  EXPECT_STREQ(QdClipboardFormatGetMimeType("html format"), "text/html");
  EXPECT_STREQ(QdClipboardFormatGetMimeType("CF_HDROP"), "text/uri-list");
  EXPECT_EQ(QdClipboardFormatGetMimeType("CF_LOCALE"), nullptr);
  EXPECT_EQ(QdClipboardFormatTypeForMime("image/png"), "PNG");
  EXPECT_EQ(QdClipboardFormatTypeForMime("text/x-moz-url"), "text/x-moz-url");
}

TEST(ClipboardFormatsTest, ProviderReplacesCaselesslyAndKeepsInsertionOrder) {
  QdClipboardDataProvider *provider = new QdClipboardDataProvider;
  provider->setRepresentation("PNG", ClipData("one"));
  provider->setRepresentation("CF_TEXT", ClipData("two"));
  // Matches the first entry without regard to case, so the data changes while its place and its
  // first spelling stay: two entries, with "PNG" still at 0.
  provider->setRepresentation("png", ClipData("three"));
  ASSERT_EQ(provider->getCount(), 2u);
  EXPECT_EQ(provider->getTypeAt(0), "PNG");
  EXPECT_EQ(ClipBytes(provider->lookup("Png")), "three");
  EXPECT_EQ(ClipBytes(provider->lookupFormat(1)), "two");
  EXPECT_EQ(provider->lookup("GIF"), nullptr);
  provider->release();
}

TEST(RawClipboardTest, OwnItemsOfferCompanionsOnceAfterTheirFormat) {
  QdRawClipboardBase *raw = new QdDetachedRawClipboard;
  Held item(raw->createNewItem());
  ASSERT_NE(item.item, nullptr);
  EXPECT_EQ(raw->createNewItem(), nullptr);
  ASSERT_TRUE(raw->addItem(item.item));

  ASSERT_TRUE(item.item->addRepresentation("CF_TEXT", ClipData("hi")));
  // Replaces the data under the first spelling and adds no second CF_LOCALE. The four types are
  // thus CF_TEXT with its companion, then CF_HDROP with its own.
  ASSERT_TRUE(item.item->addRepresentation("cf_text", ClipData("ho")));
  ASSERT_TRUE(item.item->addRepresentation("CF_HDROP", ClipData("list")));
  EXPECT_EQ(Types(item.item),
            (std::vector<std::string>{"CF_TEXT", "CF_LOCALE", "CF_HDROP", "Preferred DropEffect"}));
  EXPECT_EQ(RepData(item.item, "CF_TEXT"), "ho");
  // Both companions are four-byte little-endian numbers, 0x0409 here and 1 below. The length is
  // given because a plain C string would end at the first zero byte.
  EXPECT_EQ(RepData(item.item, "CF_LOCALE"), std::string("\x09\x04\0\0", 4));
  EXPECT_EQ(RepData(item.item, "Preferred DropEffect"), std::string("\x01\0\0\0", 4));
  EXPECT_EQ(item.item->fetchRepresentationByType("cf_locale"), nullptr);  // exact match
  EXPECT_FALSE(item.item->addRepresentationCopy("X", ClipData("x")));
  raw->release();
}

TEST(RawClipboardTest, ImageFilesAlsoOfferABottomUpVersion5Dib) {
  QdRawClipboardBase *raw = new QdDetachedRawClipboard;
  Held item(raw->createNewItem());
  // The item was not put on the clipboard first; companions are made when a representation is
  // added, not when the item is.
  ASSERT_TRUE(item.item->addRepresentation("PNG", ClipData(TinyPng())));
  EXPECT_EQ(Types(item.item), (std::vector<std::string>{"PNG", "CF_DIBV5"}));
  const std::string dib = RepData(item.item, "CF_DIBV5");
  // A version 5 header takes 124 bytes and 2 x 2 pixels of 4 bytes take 16. White at alpha 128
  // becomes 255 * 128 / 255 = 0x80 in all four bytes, and the transparent pixel, last in the top
  // row, is all zeros.
  ASSERT_EQ(dib.size(), 124u + 16);
  // Rows bottom-up, each pixel premultiplied blue, green, red, alpha.
  EXPECT_EQ(dib.substr(124), std::string("\x80\x80\x80\x80\xFF\0\0\xFF"
                                         "\0\0\xFF\xFF\0\0\0\0",
                                         16));

  // Bytes that do not decode are stored, but the answer is false and no DIB follows.
  ASSERT_FALSE(item.item->addRepresentation("GIF", ClipData("GIF89a broken")));
  EXPECT_EQ(Types(item.item), (std::vector<std::string>{"PNG", "CF_DIBV5", "GIF"}));
  raw->release();
}

TEST(RawClipboardTest, APictureWhoseDibWouldPass256MiBIsRefusedBeforeItsPixels) {
  // A GIF of one pixel on a screen of 8193 x 8193, one row and column past the largest DIB.
  const std::string gif("GIF89a\x01\x20\x01\x20\x80\0\0\0\0\0\xff\xff\xff"
                        "\x2c\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3b",
                        36);
  // The 36 bytes of the file say nothing of the memory it needs: 8193 * 8193 * 4 is 268,500,996
  // bytes, more than the 268,435,456 of 256 MiB, so it is the screen size that decides.
  std::string dib;
  EXPECT_FALSE(QdClipboardImageFileToDibV5(reinterpret_cast<const uint8_t *>(gif.data()),
                                           gif.size(), &dib));
  // The same picture on a screen of 8192 x 8192 is made.
  std::string fits = gif;
  // Width and height are little-endian 16-bit numbers at offsets 6 and 8; clearing their low bytes
  // turns 0x2001, or 8193, into 0x2000, or 8192.
  fits[6] = fits[8] = '\0';
  ASSERT_TRUE(QdClipboardImageFileToDibV5(reinterpret_cast<const uint8_t *>(fits.data()),
                                          fits.size(), &dib));
  // The pixels alone are exactly 256 MiB, so the limit leaves out the 124 bytes of header.
  EXPECT_EQ(dib.size(), 124u + 8192u * 8192 * 4);
}

TEST(RawClipboardTest, ForeignOffersAreListedAndFetchedOnceAndReadOnly) {
  QdRawClipboardBase *raw = new QdDetachedRawClipboard;
  FakeSource *source = new FakeSource;
  // The last two fail in different ways: "huge" is answered with too many bytes, and "missing" has
  // none to give, so its fetch returns false.
  source->types = {"CF_UNICODETEXT", "CF_TEXT", "huge", "missing"};
  source->bytes["CF_UNICODETEXT"] = std::string("h\0i\0\0\0", 6);
  source->bytes["CF_TEXT"] = std::string("hi\0\0", 4);
  ASSERT_TRUE(raw->setForeignSource(source));
  EXPECT_TRUE(raw->holdsExternalData());
  {
    Held item(raw->getItemAtIndex(0));
    ASSERT_NE(item.item, nullptr);
    EXPECT_TRUE(item.item->isExternal());
    EXPECT_EQ(Types(item.item), source->types);
    // One terminator goes; a second stays part of the text.
    EXPECT_EQ(RepData(item.item, "CF_UNICODETEXT"), std::string("h\0i\0", 4));
    EXPECT_EQ(RepData(item.item, "CF_TEXT"), std::string("hi\0", 3));
    EXPECT_EQ(RepData(item.item, "huge"), "<null>");
    EXPECT_EQ(RepData(item.item, "missing"), "<null>");
    // Read a second time, this comes from what was kept: the count stays at 4, one fetch for each
    // listed type, the two failures included.
    EXPECT_EQ(RepData(item.item, "CF_TEXT"), std::string("hi\0", 3));
    EXPECT_EQ(source->fetches, 4);
    EXPECT_FALSE(item.item->addRepresentation("CF_TEXT", ClipData("x")));
    EXPECT_EQ(item.item->getDataProvider(), nullptr);
  }
  // The same offer again keeps what was read; none drops it.
  ASSERT_TRUE(raw->setForeignSource(source));
  {
    Held item(raw->getItemAtIndex(0));
    EXPECT_EQ(RepData(item.item, "CF_TEXT"), std::string("hi\0", 3));
    EXPECT_EQ(source->fetches, 4);
  }
  ASSERT_TRUE(raw->setForeignSource(nullptr));
  EXPECT_FALSE(raw->hasItems());
  EXPECT_FALSE(raw->holdsExternalData());
  source->release();
  raw->release();
}

TEST(RawClipboardTest, AnOfferThatCannotBeListedClearsTheClipboard) {
  QdRawClipboardBase *raw = new QdDetachedRawClipboard;
  FakeSource *source = new FakeSource;
  source->listable = false;
  raw->setForeignSource(source);
  source->release();
  Held item(raw->getItemAtIndex(0));
  // Index 0 still gives an item, but an empty one, so a non-null item does not mean that there is
  // content; hasItems tells that.
  EXPECT_EQ(item.item->getRepresentationCount(), 0u);
  EXPECT_FALSE(raw->hasItems());
  EXPECT_FALSE(raw->holdsExternalData());
  raw->release();
}

TEST(RawClipboardTest, KnownTypesAndIndexesOfTheOneItemClipboard) {
  QdRawClipboardBase *raw = new QdDetachedRawClipboard;
  EXPECT_EQ(raw->getMaximumItemCount(), 1u);
  EXPECT_EQ(raw->getKnownTypeString(kQdClipboardTypeUtf8Text), "");
  EXPECT_EQ(raw->getKnownTypeString(kQdClipboardTypeUtf16Text), "CF_UNICODETEXT");
  EXPECT_EQ(raw->getKnownTypeString(kQdClipboardTypeFileUrl), "");
  EXPECT_EQ(raw->getKnownTypeString(kQdClipboardTypeStyledText),
            "com.harlix.quaverline.text/styled/1");
  EXPECT_EQ(raw->getKnownTypeString(21), "");
  Held item(raw->createNewItem());
  // An item exists at this point, yet with a maximum of one only index 0 can be valid.
  EXPECT_EQ(raw->getItemAtIndex(1), nullptr);
  EXPECT_FALSE(raw->addItem(nullptr));
  EXPECT_FALSE(raw->isOwned());
  raw->release();
}

}  // namespace
