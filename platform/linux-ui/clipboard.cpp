// The clipboard model (see clipboard.h).
#include "platform/linux-ui/clipboard.h"

#include <string.h>

#include <initializer_list>
#include <utility>

#include "foundation/foundation.h"

namespace {

// Reads and writes typed clipboard contents through the first item of a raw clipboard, and holds
// the private data kept beside it. The typed writers go through add, which locks, drops foreign
// contents, finds or makes the item and hands it to a callback; typed reads end in copyKnown and
// typed presence tests in hasKnown. They share lockCount_ and dirty_: the outermost lock refreshes
// and its unlock publishes, so a run of calls that must see one state needs a lock around it.
// Styled conversions go through a table of function pointers that starts out empty.
constexpr uint32_t kTextTypes[] = {kQdClipboardTypeUtf8Text, kQdClipboardTypeUtf16Text,
                                   kQdClipboardTypeText2, kQdClipboardTypeText3,
                                   kQdClipboardTypeNativeText};

// The holder of the item the first item of the raw clipboard is, for the scope of one call.
struct HeldItem {
  // The reference is given back when the holder leaves scope. The item may be null, so users test
  // it first.
  explicit HeldItem(QdRawClipboard *raw) : item(raw->getItemAtIndex(0)) {}
  ~HeldItem() {
    if (item != nullptr) item->release();
  }
  QdRawClipboardItem *item;
};

bool StartsWith(QdDataRef data, const char *prefix, uint32_t count) {
  // The length is tested before the comparison, so short data is never read past its end; null
  // data matches nothing.
  return data != nullptr && QdDataGetLength(data) >= count &&
         memcmp(QdDataGetBytePtr(data), prefix, count) == 0;
}

// The encoding a text known type is written in; false for the two that name none here.
bool TextEncoding(uint32_t known_type, QdStringEncoding *r_encoding) {
  switch (known_type) {
    case kQdClipboardTypeUtf8Text:
      *r_encoding = kQdStringEncodingUTF8;
      return true;
    case kQdClipboardTypeUtf16Text:
      *r_encoding = kQdStringEncodingUTF16LE;
      return true;
    case kQdClipboardTypeNativeText:
      *r_encoding = kQdStringEncodingNative;
      return true;
    // kQdClipboardTypeText2 and kQdClipboardTypeText3 land here, so addTextRepresentations and
    // copyText pass over them although the list names them.
    default:
      return false;
  }
}

// Carriage returns, alone or before a line feed, become line feeds.
bool NormaliseLineEndings(QdStringRef text, QdStringRef *r_text) {
  // Rewrites the converted units in place, which works because out never gets ahead of i.
  // "a\r\nb\rc" comes out as "a\nb\nc".
  char16_t *units = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToUnicode(text, &units, &count)) return false;
  uint32_t out = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (units[i] == u'\r') {
      units[out++] = u'\n';
      if (i + 1 < count && units[i + 1] == u'\n') ++i;
    } else {
      units[out++] = units[i];
    }
  }
  const bool made = QdStringCreateWithChars(units, out, r_text);
  // The converted buffer is this function's to free, whether or not the string could be made.
  QdMemoryDeallocate(units);
  return made;
}

}  // namespace

QdClipboard::QdClipboard(QdRawClipboard *raw, bool drag_board)
    : raw_(raw), isDragBoard_(drag_board) {}

QdClipboard::~QdClipboard() {
  // Gives back the one reference the wrapper owns; privateData_ releases its own.
  raw_->release();
}

QdClipboard *QdClipboardCreateSystem() {
  return new QdClipboard(new QdProcessRawClipboard);
}

QdClipboard *QdClipboardCreateSelection() {
  return new QdClipboard(new QdDetachedRawClipboard);
}

QdClipboard *QdClipboardCreateDrag() {
  QdClipboard *board = new QdClipboard(new QdDetachedRawClipboard, true);
  // This lock stays held on return. It skips the refresh and makes the lock inside clear a nested
  // one, so clear neither pulls nor publishes: lockCount_ goes 1, 2, 1, and dirty_ stays set.
  board->lock(true);
  board->clear();
  return board;
}

void QdClipboard::setRawClipboard(QdRawClipboard *raw) {
  // Lock count, dirty_ and private data carry over, so a swap made under a lock publishes to the
  // new raw clipboard at the last unlock.
  std::exchange(raw_, raw)->release();
}

bool QdClipboard::pullUpdates() {
  // Private data belongs with contents of our own, so it goes once the raw clipboard is no longer
  // owned. The drag board is exempt and keeps its private data across refreshes.
  if (!isDragBoard_ && !raw_->isOwned()) privateData_.reset();
  return raw_->pullUpdates();
}

bool QdClipboard::lock(bool skip_refresh) {
  // The count rises even when the refresh fails, so a false answer still needs its unlock. Nested
  // calls skip the pull, which keeps the contents steady for the outer holder.
  if (lockCount_++ != 0 || skip_refresh) return true;
  return pullUpdates();
}

bool QdClipboard::unlock() {
  // An unlock with no lock held does nothing and succeeds; without this test the unsigned count
  // would wrap round.
  if (lockCount_ == 0) return true;
  // Changes made on the raw clipboard directly (the scripts' raw data) publish too.
  if (--lockCount_ != 0 || (!dirty_ && !raw_->isDirty())) return true;
  dirty_ = false;
  return raw_->pushUpdates();
}

bool QdClipboard::pushUpdates(bool force) {
  // Works at any lock depth, unlike unlock. Only dirty_ is consulted, so changes made directly on
  // the raw clipboard need force.
  if (!dirty_ && !force) return true;
  dirty_ = false;
  return raw_->pushUpdates();
}

bool QdClipboard::clear() {
  privateData_.reset();
  // The lock comes before the raw clear, since a refresh afterwards could bring the old contents
  // back. Setting dirty_ then makes the last unlock publish the emptiness itself.
  lock();
  raw_->clear();
  dirty_ = true;
  return unlock();
}

void QdClipboard::forgetExternalData() {
  // Contents of our own stay. This neither locks nor touches dirty_ or the private data.
  if (raw_->holdsExternalData()) raw_->clear();
}

// The callback gets the first item, made if there is none, and its answer becomes the result;
// whether publishing succeeded is not reported. Contents of our own stay in place, so successive
// calls gather several forms on one item.
template <typename Adder>
bool QdClipboard::add(bool replace_styled, Adder &&adder) {
  // Locked before holdsExternalData is asked, because the refresh of an outermost lock can change
  // the answer.
  lock();
  if (raw_->holdsExternalData()) {
    // Our own data never sits beside another program's.
    privateData_.reset();
    raw_->clear();
  }
  // Styled forms left from before would outlive the new plain text, and copyStyledText would
  // prefer them to it.
  if (replace_styled && hasStyledTextCompatible()) raw_->clear();
  QdRawClipboardItem *item = raw_->getItemAtIndex(0);
  if (item == nullptr) {
    item = raw_->createNewItem();
    if (item == nullptr || !raw_->addItem(item)) {
      // A newly made item carries a reference of ours, given back here on failure and after the
      // callback on success. The unlock is needed on this path too, or the lock would stay held.
      if (item != nullptr) item->release();
      unlock();
      return false;
    }
  }
  // Set before the callback runs, so forms written by one that later fails are still published.
  dirty_ = true;
  const bool added = adder(item);
  item->release();
  unlock();
  return added;
}

bool QdClipboard::addKnown(QdRawClipboardItem *item, uint32_t known_type, QdDataRef data) {
  const std::string type = raw_->getKnownTypeString(known_type);
  // A kind this desktop has no format for is skipped, not failed.
  return type.empty() || item->addRepresentation(type, data);
}

bool QdClipboard::addTextRepresentations(QdRawClipboardItem *item, QdStringRef text) {
  // The type name is tested before encoding, so a form the desktop has no name for costs no
  // conversion and cannot fail the call. A failed encoding stops the loop and leaves the forms
  // already written on the item.
  for (uint32_t known_type : kTextTypes) {
    QdStringEncoding encoding;
    if (raw_->getKnownTypeString(known_type).empty() || !TextEncoding(known_type, &encoding))
      continue;
    QdAutoRef<QdDataRef> bytes;
    if (!QdStringEncode(text, encoding, false, &bytes) || !addKnown(item, known_type, bytes))
      return false;
  }
  return true;
}

bool QdClipboard::addText(QdStringRef text) {
  return add(true, [&](QdRawClipboardItem *item) { return addTextRepresentations(item, text); });
}

bool QdClipboard::addStyledText(QdDataRef styled) {
  return add(false, [&](QdRawClipboardItem *item) {
    // The styled bytes go on first, then whatever the installed converters can derive. A
    // conversion that answers false is passed over, but failing to store a derived form fails the
    // call.
    if (!addKnown(item, kQdClipboardTypeStyledText, styled)) return false;
    // A conversion that gives nothing skips its form.
    QdAutoRef<QdDataRef> rtf;
    if (QdClipboardStyledTextToRtf(styled, &rtf) && !addKnown(item, kQdClipboardTypeRtf, rtf))
      return false;
    QdAutoRef<QdStringRef> html;
    if (QdClipboardStyledTextToHtml(styled, &html)) {
      QdAutoRef<QdDataRef> utf8, block;
      if (!QdStringEncode(html, kQdStringEncodingUTF8, false, &utf8) ||
          !raw_->encodeHTMLForTransfer(utf8, &block) ||
          !addKnown(item, kQdClipboardTypeHtml, block))
        return false;
    }
    QdAutoRef<QdStringRef> text;
    return !QdClipboardStyledTextToText(styled, &text) || addTextRepresentations(item, text);
  });
}

bool QdClipboard::addStyledTextFromArray(QdArrayRef styled) {
  QdAutoRef<QdDataRef> data;
  // Conversion comes before the clipboard is touched, so without a converter the old contents stay
  // as they were.
  return QdClipboardStyledTextFromArray(styled, &data) && addStyledText(data);
}

bool QdClipboard::addRtfText(QdDataRef rtf) {
  QdAutoRef<QdDataRef> data;
  return QdClipboardStyledTextFromRtf(rtf, &data) && addStyledText(data);
}

bool QdClipboard::addHtmlText(QdStringRef html) {
  QdAutoRef<QdDataRef> data;
  return QdClipboardStyledTextFromHtml(html, &data) && addStyledText(data);
}

bool QdClipboard::addFileList(QdStringRef paths) {
  // Asked before add changes anything. Only when no text form was found do the paths double as
  // plain text.
  const bool has_text = hasText();
  return add(false, [&](QdRawClipboardItem *item) {
    QdAutoRef<QdDataRef> list;
    if (!raw_->encodeFileListForTransfer(paths, &list) ||
        !addKnown(item, kQdClipboardTypeFileList, list))
      return false;
    return has_text || addTextRepresentations(item, paths);
  });
}

#define QD_CLIPBOARD_ADD_AS(name, known_type)                      \
  bool QdClipboard::name(QdDataRef data) {                         \
    return add(false, [&](QdRawClipboardItem *item) {              \
      return addKnown(item, known_type, data);                     \
    });                                                            \
  }
// Each stores the bytes under its type as they come, without checking that they match it.
QD_CLIPBOARD_ADD_AS(addObjects, kQdClipboardTypeObjects)
QD_CLIPBOARD_ADD_AS(addRtf, kQdClipboardTypeRtf)
QD_CLIPBOARD_ADD_AS(addPng, kQdClipboardTypePng)
QD_CLIPBOARD_ADD_AS(addGif, kQdClipboardTypeGif)
QD_CLIPBOARD_ADD_AS(addJpeg, kQdClipboardTypeJpeg)
QD_CLIPBOARD_ADD_AS(addWinMetafile, kQdClipboardTypeMetafile)
QD_CLIPBOARD_ADD_AS(addWinEnhMetafile, kQdClipboardTypeEnhMetafile)
#undef QD_CLIPBOARD_ADD_AS

bool QdClipboard::addHtml(QdStringRef html) {
  // Both encodings are done before add, so a failure leaves the clipboard untouched.
  QdAutoRef<QdDataRef> utf8, block;
  if (!QdStringEncode(html, kQdStringEncodingUTF8, false, &utf8) ||
      !raw_->encodeHTMLForTransfer(utf8, &block))
    return false;
  return add(false, [&](QdRawClipboardItem *item) {
    return addKnown(item, kQdClipboardTypeHtml, block);
  });
}

bool QdClipboard::addBmp(QdDataRef bmp) {
  QdAutoRef<QdDataRef> dib;
  // The raw clipboard holds the bitmap without its file header, so the file is unwrapped first and
  // copyBmp wraps it again.
  if (!raw_->decodeBMPFromTransfer(bmp, &dib)) return false;
  return add(false, [&](QdRawClipboardItem *item) {
    return addKnown(item, kQdClipboardTypeDibV5, dib);
  });
}

bool QdClipboard::addImage(QdDataRef image) {
  if (QdClipboardDataIsPng(image)) return addPng(image);
  if (QdClipboardDataIsGif(image)) return addGif(image);
  if (QdClipboardDataIsJpeg(image)) return addJpeg(image);
  if (QdClipboardDataIsBmp(image)) return addBmp(image);
  return false;
}

bool QdClipboard::hasKnown(std::initializer_list<uint32_t> known_types, bool locking) {
  // Without locking, the answer comes from what the raw clipboard holds now, with no refresh and
  // no publishing.
  if (locking) lock();
  bool found = false;
  {
    // The inner scope gives the item back before unlock, which may publish.
    HeldItem held(raw_);
    for (uint32_t known_type : known_types) {
      const std::string type = raw_->getKnownTypeString(known_type);
      if (held.item != nullptr && !type.empty() && held.item->hasRepresentation(type)) {
        found = true;
        break;
      }
    }
  }
  if (locking) unlock();
  return found;
}

bool QdClipboard::hasText() {
  return hasKnown({0, 1, 2, 3, 4});
}
bool QdClipboard::hasStyledText() {
  return hasKnown({kQdClipboardTypeStyledText});
}
bool QdClipboard::hasStyledTextCompatible() {
  // Each test locks by itself, so with no lock held outside, every one of them refreshes and they
  // may see different contents.
  return hasStyledText() || hasRtf() || hasHtml();
}
bool QdClipboard::hasTextOrStyledText() {
  return hasText() || hasStyledTextCompatible() || hasFileList();
}
bool QdClipboard::hasRtf() {
  return hasKnown({kQdClipboardTypeRtf});
}
bool QdClipboard::hasHtml() {
  return hasKnown({kQdClipboardTypeHtml});
}
bool QdClipboard::hasObjects() {
  return hasKnown({kQdClipboardTypeObjects});
}
bool QdClipboard::hasFileList() {
  // Asks without a lock, so contents another program has just placed are seen only after some
  // other call has refreshed.
  return hasKnown({kQdClipboardTypeFileUrl, kQdClipboardTypeFileList}, false);
}
bool QdClipboard::hasPng() {
  return hasKnown({kQdClipboardTypePng});
}
bool QdClipboard::hasGif() {
  return hasKnown({kQdClipboardTypeGif});
}
bool QdClipboard::hasJpeg() {
  return hasKnown({kQdClipboardTypeJpeg});
}
bool QdClipboard::hasBmp() {
  return hasKnown({kQdClipboardTypeDib, kQdClipboardTypeDibV5});
}
bool QdClipboard::hasWinMetafile() {
  return hasKnown({kQdClipboardTypeMetafile});
}
bool QdClipboard::hasWinEnhMetafile() {
  return hasKnown({kQdClipboardTypeEnhMetafile});
}
bool QdClipboard::hasImage() {
  return hasPng() || hasGif() || hasJpeg() || hasBmp();
}

bool QdClipboard::copyKnown(uint32_t known_type, QdDataRef *r_data) {
  const std::string type = raw_->getKnownTypeString(known_type);
  // A type without a name here fails before any lock is taken, and the output is written only on
  // success. That lets callers such as copyBmp try a second type with the same variable.
  if (type.empty()) return false;
  lock();
  QdDataRef data = nullptr;
  {
    HeldItem held(raw_);
    QdRawClipboardItemRep *rep =
        held.item != nullptr ? held.item->fetchRepresentationByType(type) : nullptr;
    // copyData gives a reference that outlives the item, and the caller takes it over. The
    // representation itself is only borrowed and is not released.
    if (rep != nullptr) data = rep->copyData();
  }
  unlock();
  if (data == nullptr) return false;
  *r_data = data;
  return true;
}

bool QdClipboard::copyRawRepresentation(uint32_t known_type, QdDataRef *r_data) {
  return copyKnown(known_type, r_data);
}

bool QdClipboard::copyText(QdStringRef *r_text) {
  // Held across the whole search, so the copyKnown calls and the file list fallback see one state.
  lock();
  bool found = false;
  for (uint32_t known_type : kTextTypes) {
    QdStringEncoding encoding;
    QdAutoRef<QdDataRef> bytes;
    if (!TextEncoding(known_type, &encoding) || !copyKnown(known_type, &bytes)) continue;
    QdAutoRef<QdStringRef> text;
    // The first form present decides: if it fails to decode, later text forms are not tried, and
    // only the file list remains.
    found = QdStringDecode(bytes, encoding, false, &text) && NormaliseLineEndings(text, r_text);
    break;
  }
  if (!found) found = copyFileList(r_text);
  unlock();
  return found;
}

bool QdClipboard::copyStyledText(QdDataRef *r_styled) {
  // Tries the richest form first. Once RTF or HTML is present its conversion is final: a failed
  // RTF conversion does not fall back to HTML or plain text.
  if (copyKnown(kQdClipboardTypeStyledText, r_styled)) return true;
  QdAutoRef<QdDataRef> rtf;
  if (copyRtf(&rtf)) return QdClipboardStyledTextFromRtf(rtf, r_styled);
  QdAutoRef<QdStringRef> text;
  if (copyHtml(&text)) return QdClipboardStyledTextFromHtml(text, r_styled);
  return copyText(&text) && QdClipboardStyledTextFromText(text, r_styled);
}

bool QdClipboard::copyStyledTextArray(QdArrayRef *r_styled) {
  QdAutoRef<QdDataRef> styled;
  return copyStyledText(&styled) && QdClipboardStyledTextToArray(styled, r_styled);
}

bool QdClipboard::copyRtfText(QdDataRef *r_rtf) {
  QdAutoRef<QdDataRef> styled;
  return copyStyledText(&styled) && QdClipboardStyledTextToRtf(styled, r_rtf);
}

bool QdClipboard::copyHtmlText(QdStringRef *r_html) {
  QdAutoRef<QdDataRef> styled;
  return copyStyledText(&styled) && QdClipboardStyledTextToHtml(styled, r_html);
}

bool QdClipboard::copyHtml(QdStringRef *r_html) {
  QdAutoRef<QdDataRef> block, html;
  // Unwraps in the reverse order of addHtml: the transfer block first, then UTF-8 to a string.
  return copyKnown(kQdClipboardTypeHtml, &block) && raw_->decodeHTMLFromTransfer(block, &html) &&
         QdStringDecode(html, kQdStringEncodingUTF8, false, r_html);
}

bool QdClipboard::copyFileList(QdStringRef *r_paths) {
  QdAutoRef<QdDataRef> list;
  return copyKnown(kQdClipboardTypeFileList, &list) &&
         raw_->decodeFileListFromTransfer(list, r_paths);
}

bool QdClipboard::copyRtf(QdDataRef *r_rtf) {
  return copyKnown(kQdClipboardTypeRtf, r_rtf);
}
bool QdClipboard::copyObjects(QdDataRef *r_objects) {
  return copyKnown(kQdClipboardTypeObjects, r_objects);
}
bool QdClipboard::copyPng(QdDataRef *r_png) {
  return copyKnown(kQdClipboardTypePng, r_png);
}
bool QdClipboard::copyGif(QdDataRef *r_gif) {
  return copyKnown(kQdClipboardTypeGif, r_gif);
}
bool QdClipboard::copyJpeg(QdDataRef *r_jpeg) {
  return copyKnown(kQdClipboardTypeJpeg, r_jpeg);
}
bool QdClipboard::copyWinMetafile(QdDataRef *r_metafile) {
  return copyKnown(kQdClipboardTypeMetafile, r_metafile);
}
bool QdClipboard::copyWinEnhMetafile(QdDataRef *r_metafile) {
  return copyKnown(kQdClipboardTypeEnhMetafile, r_metafile);
}

bool QdClipboard::copyBmp(QdDataRef *r_bmp) {
  QdAutoRef<QdDataRef> dib;
  // The V5 form is preferred, being the one addBmp writes; the plain one serves contents that lack
  // it.
  if (!copyKnown(kQdClipboardTypeDibV5, &dib) && !copyKnown(kQdClipboardTypeDib, &dib))
    return false;
  return raw_->encodeBMPForTransfer(dib, r_bmp);
}

bool QdClipboard::copyImage(QdDataRef *r_image) {
  return copyPng(r_image) || copyJpeg(r_image) || copyGif(r_image) || copyBmp(r_image);
}

bool QdClipboard::copyPrivateData(QdDataRef *r_data) {
  if (!privateData_) return false;
  *r_data = static_cast<QdDataRef>(QdValueRetain(privateData_.get()));
  return true;
}

bool QdClipboard::setPrivateData(QdDataRef data) {
  // The refresh must come before the new data is stored, since pullUpdates drops private data when
  // the raw clipboard is not owned.
  lock();
  if (raw_->holdsExternalData()) {
    privateData_.reset();
    raw_->clear();
  }
  privateData_ = QdAutoRef<QdDataRef>::Retained(data);
  bool made = true;
  if (!raw_->hasItems()) {
    // An empty item, so the clipboard counts as holding something of ours.
    QdRawClipboardItem *item = raw_->createNewItem();
    made = item != nullptr && raw_->addItem(item);
    if (item != nullptr) item->release();
    dirty_ = true;
  }
  // unlock stands first so that it runs even when no item could be made; the other way round, a
  // failure would leave the lock held.
  return unlock() && made;
}

int32_t QdClipboard::getPreferredKind() {
  static const char *const kImageTypes[] = {"PNG", "GIF", "JFIF"};
  // Reads the item as it stands, without a lock or refresh. The order of representations decides:
  // an item listing "PNG" before a text form gives 1, and the reverse gives -1.
  HeldItem held(raw_);
  if (held.item == nullptr) return 0;
  const uint32_t count = held.item->getRepresentationCount();
  for (uint32_t i = 0; i < count; ++i) {
    const std::string &type = held.item->fetchRepresentationAtIndex(i)->getTypeString();
    for (const char *image : kImageTypes)
      if (type == image) return 1;
    for (uint32_t known_type : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 16u}) {
      const std::string text = raw_->getKnownTypeString(known_type);
      // Types without a name here give an empty string, which must not match anything.
      if (!text.empty() && type == text) return -1;
    }
  }
  return 0;
}

namespace {

QdClipboardStyledTextConverters gStyledTextConverters = {};

}  // namespace

void QdClipboardSetStyledTextConverters(const QdClipboardStyledTextConverters *converters) {
  // The table is copied, so the caller's struct need not outlive the call. Entries may be null one
  // by one, and each wrapper below tests its own.
  gStyledTextConverters = converters != nullptr ? *converters : QdClipboardStyledTextConverters{};
}

bool QdClipboardStyledTextToText(QdDataRef styled, QdStringRef *r_text) {
  return gStyledTextConverters.toText != nullptr && gStyledTextConverters.toText(styled, r_text);
}
bool QdClipboardStyledTextToRtf(QdDataRef styled, QdDataRef *r_rtf) {
  return gStyledTextConverters.toRtf != nullptr && gStyledTextConverters.toRtf(styled, r_rtf);
}
bool QdClipboardStyledTextToHtml(QdDataRef styled, QdStringRef *r_html) {
  return gStyledTextConverters.toHtml != nullptr && gStyledTextConverters.toHtml(styled, r_html);
}
bool QdClipboardStyledTextToArray(QdDataRef styled, QdArrayRef *r_array) {
  return gStyledTextConverters.toArray != nullptr &&
         gStyledTextConverters.toArray(styled, r_array);
}
bool QdClipboardStyledTextFromRtf(QdDataRef rtf, QdDataRef *r_styled) {
  return gStyledTextConverters.fromRtf != nullptr && gStyledTextConverters.fromRtf(rtf, r_styled);
}
bool QdClipboardStyledTextFromHtml(QdStringRef html, QdDataRef *r_styled) {
  return gStyledTextConverters.fromHtml != nullptr &&
         gStyledTextConverters.fromHtml(html, r_styled);
}
bool QdClipboardStyledTextFromArray(QdArrayRef array, QdDataRef *r_styled) {
  return gStyledTextConverters.fromArray != nullptr &&
         gStyledTextConverters.fromArray(array, r_styled);
}
bool QdClipboardStyledTextFromText(QdStringRef text, QdDataRef *r_styled) {
  return gStyledTextConverters.fromText != nullptr &&
         gStyledTextConverters.fromText(text, r_styled);
}

bool QdClipboardDataIsPng(QdDataRef data) {
  // The literal is split by no terminator, so the count covers the full eight-byte signature, line
  // ends included.
  return StartsWith(data, "\x89PNG\r\n\x1a\n", 8);
}
bool QdClipboardDataIsGif(QdDataRef data) {
  return StartsWith(data, "GIF87a", 6) || StartsWith(data, "GIF89a", 6);
}
bool QdClipboardDataIsJpeg(QdDataRef data) {
  return StartsWith(data, "\xFF\xD8", 2);
}
bool QdClipboardDataIsBmp(QdDataRef data) {
  return StartsWith(data, "BM", 2);
}

// Made before any script runs and kept for the whole run.
QdClipboard *gClipboard = QdClipboardCreateSystem();
// Starts with the lock from QdClipboardCreateDrag held, so paired lock and unlock calls neither
// refresh nor publish it. C++ sets no order between these initialisers and those of other source
// files, which therefore must not rely on the three boards.
QdClipboard *gDragBoard = QdClipboardCreateDrag();
QdClipboard *gSelectionClipboard = QdClipboardCreateSelection();
