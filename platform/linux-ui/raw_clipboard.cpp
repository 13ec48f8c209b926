// Items, representations and the one-item raw clipboards (see raw_clipboard.h).
#include "platform/linux-ui/raw_clipboard.h"

#include <strings.h>

#include <utility>

#include "foundation/foundation.h"
#include "platform/linux-ui/clipboard_codecs.h"
#include "platform/linux-ui/clipboard_images.h"

namespace {

// Keeps one clipboard item whose representations are either written by the engine or read from a
// foreign source on demand. Adding to an own item marks the clipboard dirty, stores the bytes both
// in the representation and in the item's data provider, and may add a companion type. A foreign
// item lists its types at the first count or lookup and fetches bytes at the first copy. The
// clipboard holds one reference to its item, and callers receive references of their own.
constexpr char kLocaleType[] = "CF_LOCALE";
constexpr char kDropEffectType[] = "Preferred DropEffect";
constexpr char kDibV5Type[] = "CF_DIBV5";
constexpr uint32_t kEnglishUnitedStates = 1033;
constexpr uint32_t kDropEffectCopy = 1;

bool SameCaseless(const std::string &left, const std::string &right) {
  return left.size() == right.size() && strcasecmp(left.c_str(), right.c_str()) == 0;
}

std::string U32Bytes(uint32_t value) {
  std::string bytes(4, '\0');
  // Lowest byte first whatever the machine's byte order: 1033 (0x409) becomes 09 04 00 00.
  for (int i = 0; i < 4; ++i) bytes[i] = char((value >> (8 * i)) & 0xFF);
  return bytes;
}

bool MakeData(const std::string &bytes, QdDataRef *r_data) {
  return QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes.data()),
                               uint32_t(bytes.size()), r_data);
}

// The version-5 DIB of an image file that decoded when it was added.
bool MakeDibV5(QdDataRef image_file, QdDataRef *r_dib) {
  std::string dib;
  return QdClipboardImageFileToDibV5(QdDataGetBytePtr(image_file), QdDataGetLength(image_file),
                                     &dib) &&
         MakeData(dib, r_dib);
}

bool IsImageFileFormat(uint32_t id) {
  // An id of 0 is ruled out first, so it cannot match a name whose own registration gave 0.
  return id != 0 && (id == QdClipboardRegisterFormat("PNG") ||
                     id == QdClipboardRegisterFormat("GIF") ||
                     id == QdClipboardRegisterFormat("JFIF"));
}

}  // namespace

void QdClipboardStripTerminator(const std::string &type, std::string *bytes) {
  const uint32_t id = QdClipboardRegisterFormat(type);
  if (id == kQdClipboardFormatUnicodeText) {
    // Only one terminator goes, even if more zeros precede it: 41 00 00 00 becomes 41 00. The size
    // test keeps the two index expressions inside the string.
    if (bytes->size() >= 2 && (*bytes)[bytes->size() - 1] == 0 && (*bytes)[bytes->size() - 2] == 0)
      bytes->resize(bytes->size() - 2);
  } else if (id == kQdClipboardFormatText || id == kQdClipboardFormatOemText) {
    if (!bytes->empty() && bytes->back() == 0) bytes->pop_back();
  }
}

QdDataRef QdRawClipboardItemRep::copyData() {
  if (deferred_) {
    // Cleared before the lookup, so the provider is asked once and a null result is remembered
    // too.
    deferred_ = false;
    QdClipboardDataProvider *provider = item_->provider_;
    data_ = QdAutoRef<QdDataRef>::Retained(provider != nullptr ? provider->lookup(type_) : nullptr);
  }
  if (!fetched_ && item_->source_ != nullptr) {
    // Set before the fetch, so a failed or oversized one is not repeated; data_ then stays null
    // and later calls return null.
    fetched_ = true;
    std::string bytes;
    if (item_->source_->fetch(type_, &bytes) && bytes.size() <= kQdClipboardForeignDataLimit) {
      QdClipboardStripTerminator(type_, &bytes);
      if (!MakeData(bytes, &data_)) QdErrorReset();
    }
  }
  // The caller owns this reference and must release it; the representation keeps its own for later
  // calls.
  return data_ ? static_cast<QdDataRef>(QdValueRetain(data_.get())) : nullptr;
}

QdRawClipboardItem::QdRawClipboardItem(QdRawClipboard *owner, QdClipboardForeignSource *source)
    : owner_(owner), source_(source) {
  // Balanced by the release in the destructor, so the source lives at least as long as the item.
  if (source_ != nullptr) source_->retain();
}

QdRawClipboardItem::~QdRawClipboardItem() {
  for (QdRawClipboardItemRep *rep : reps_) delete rep;
  if (provider_ != nullptr) provider_->release();
  if (source_ != nullptr) source_->release();
}

// Needs a source, which the caller checks. On failure reps_ stays empty, and clearing the owner
// gives up the clipboard's reference to this item.
bool QdRawClipboardItem::enumerate() {
  std::vector<std::string> types;
  if (!source_->listTypes(&types)) {
    // An offer that cannot even be listed is dropped; this item goes with it.
    owner_->clear();
    return false;
  }
  for (const std::string &type : types) {
    QdRawClipboardItemRep *rep = new QdRawClipboardItemRep;
    rep->item_ = this;
    rep->type_ = type;
    reps_.push_back(rep);
  }
  return true;
}

uint32_t QdRawClipboardItem::getRepresentationCount() {
  // Empty reps_ stands for "not listed yet", so an offer that lists no types is asked again at
  // each call.
  if (source_ != nullptr && reps_.empty()) {
    // Listing may clear the owner and with it drop this item; hold it meanwhile.
    retain();
    enumerate();
    // Read before the release, which may destroy this item.
    const uint32_t count = uint32_t(reps_.size());
    release();
    return count;
  }
  return uint32_t(reps_.size());
}

QdRawClipboardItemRep *QdRawClipboardItem::fetchRepresentationAtIndex(uint32_t index) {
  // The count comes first because it fills reps_ for a foreign item. If listing failed it is 0, so
  // reps_ is not touched even when the item is already gone.
  return index < getRepresentationCount() ? reps_[index] : nullptr;
}

QdRawClipboardItemRep *QdRawClipboardItem::fetchRepresentationByType(const std::string &type) {
  const uint32_t count = getRepresentationCount();
  for (uint32_t i = 0; i < count; ++i)
    if (reps_[i]->type_ == type) return reps_[i];
  return nullptr;
}

QdClipboardDataProvider *QdRawClipboardItem::getDataProvider() {
  // This null is what makes a foreign item read-only: both ways of adding a representation stop
  // when they get it.
  if (source_ != nullptr) return nullptr;
  if (provider_ == nullptr) provider_ = new QdClipboardDataProvider;
  return provider_;
}

QdRawClipboardItemRep *QdRawClipboardItem::representationFor(const std::string &type) {
  // Searches reps_ without listing a source, which suits its callers, as they have already
  // established that the item is an own one.
  for (QdRawClipboardItemRep *rep : reps_)
    if (SameCaseless(rep->type_, type)) return rep;
  QdRawClipboardItemRep *rep = new QdRawClipboardItemRep;
  rep->item_ = this;
  rep->type_ = type;
  reps_.push_back(rep);
  return rep;
}

bool QdRawClipboardItem::addCompanion(const std::string &type, const std::string &bytes) {
  QdAutoRef<QdDataRef> data;
  return MakeData(bytes, &data) && addRepresentation(type, data);
}

bool QdRawClipboardItem::addDibCompanion(QdDataRef image_file) {
  QdClipboardDataProvider *provider = getDataProvider();
  if (provider == nullptr) return false;
  owner_->markDirty();
  QdRawClipboardItemRep *rep = representationFor(kDibV5Type);
  // Bytes from an earlier image are dropped and the deferred flag set again, so the next copy asks
  // the provider for a bitmap of the new image.
  rep->data_.reset();
  rep->deferred_ = true;
  return provider->setDeferredRepresentation(kDibV5Type, image_file, MakeDibV5);
}

bool QdRawClipboardItem::addRepresentation(const std::string &type, QdDataRef data) {
  QdClipboardDataProvider *provider = getDataProvider();
  if (provider == nullptr) return false;
  owner_->markDirty();
  QdRawClipboardItemRep *rep = representationFor(type);
  rep->data_ = QdAutoRef<QdDataRef>::Retained(data);
  // Explicit bytes override a pending deferred bitmap; otherwise the next copy would replace them
  // with the provider's lookup.
  rep->deferred_ = false;
  if (!provider->setRepresentation(type, data)) return false;

  const uint32_t id = QdClipboardRegisterFormat(type);
  // A locale already present is kept. The companion is added through this same method, but its
  // type triggers no further companion, so the recursion ends after one step.
  if (id == kQdClipboardFormatText && !hasRepresentation(kLocaleType))
    return addCompanion(kLocaleType, U32Bytes(kEnglishUnitedStates));
  if (id == kQdClipboardFormatFileList && !hasRepresentation(kDropEffectType))
    return addCompanion(kDropEffectType, U32Bytes(kDropEffectCopy));
  if (IsImageFileFormat(id)) {
    // The bitmap is made later from these bytes, so they are held as they are now.
    QdAutoRef<QdDataRef> image;
    // Null data, a failed copy or an undecodable image returns false here, though the image
    // representation stored above remains.
    return data != nullptr && QdDataCopy(data, &image) && owner_->imageFileDecodes(image) &&
           addDibCompanion(image);
  }
  return true;
}

std::string QdRawClipboard::getKnownTypeString(uint32_t known_type) const {
  // Guards the table row lookup against an index past the known types.
  if (known_type >= kQdClipboardKnownTypeCount) return std::string();
  const char *type = QdClipboardFormatGetRow(known_type).type;
  return type != nullptr ? type : std::string();
}

bool QdRawClipboard::encodeFileListForTransfer(QdStringRef paths, QdDataRef *r_data) const {
  return QdClipboardEncodeFileList(paths, r_data);
}

bool QdRawClipboard::decodeFileListFromTransfer(QdDataRef data, QdStringRef *r_paths) const {
  return QdClipboardDecodeFileList(QdDataGetBytePtr(data), QdDataGetLength(data), r_paths);
}

bool QdRawClipboard::encodeHTMLForTransfer(QdDataRef html, QdDataRef *r_block) const {
  std::string block;
  return QdClipboardEncodeHtmlBlock(QdDataGetBytePtr(html), QdDataGetLength(html), &block) &&
         MakeData(block, r_block);
}

bool QdRawClipboard::decodeHTMLFromTransfer(QdDataRef block, QdDataRef *r_html) const {
  return MakeData(QdClipboardDecodeHtmlBlock(QdDataGetBytePtr(block), QdDataGetLength(block)),
                  r_html);
}

bool QdRawClipboard::decodeBMPFromTransfer(QdDataRef bmp, QdDataRef *r_dib) const {
  return MakeData(QdClipboardDecodeBmpFile(QdDataGetBytePtr(bmp), QdDataGetLength(bmp)), r_dib);
}

bool QdRawClipboard::encodeBMPForTransfer(QdDataRef dib, QdDataRef *r_bmp) const {
  std::string bmp;
  return QdClipboardEncodeBmpFile(QdDataGetBytePtr(dib), QdDataGetLength(dib), &bmp) &&
         MakeData(bmp, r_bmp);
}

bool QdRawClipboard::imageFileDecodes(QdDataRef image_file) {
  // The same value is recognised by pointer, and equal bytes in another value by comparison. The
  // held reference keeps the address from being reused, so a pointer match is reliable.
  if (checkedImage_ &&
      (checkedImage_.get() == image_file || QdDataIsEqualTo(checkedImage_, image_file)))
    return checkedImageDecodes_;
  checkedImageDecodes_ =
      QdClipboardImageFileDecodes(QdDataGetBytePtr(image_file), QdDataGetLength(image_file));
  checkedImage_ = QdAutoRef<QdDataRef>::Retained(image_file);
  return checkedImageDecodes_;
}

QdRawClipboardBase::~QdRawClipboardBase() {
  if (item_ != nullptr) item_->release();
}

QdRawClipboardItem *QdRawClipboardBase::getItemAtIndex(uint32_t index) {
  return getItemAtIndexConst(index);
}

QdRawClipboardItem *QdRawClipboardBase::getItemAtIndexConst(uint32_t index) const {
  // With at most one item, only index 0 can succeed.
  if (index != 0 || item_ == nullptr) return nullptr;
  item_->retain();
  return item_;
}

void QdRawClipboardBase::clear() {
  dirty_ = true;
  external_ = false;
  // item_ is nulled before the release, so code run by the item's destruction already sees an
  // empty clipboard.
  if (item_ != nullptr) std::exchange(item_, nullptr)->release();
}

QdRawClipboardItem *QdRawClipboardBase::createNewItem() {
  if (item_ != nullptr) return nullptr;
  item_ = new QdRawClipboardItem(this, nullptr);
  didCreateItem(item_);
  // The reference from construction stays with item_; this second one is the caller's to release.
  item_->retain();
  return item_;
}

bool QdRawClipboardBase::addItem(QdRawClipboardItem *item) {
  // Accepts only the item already held, as createNewItem installed it; there is nothing to insert,
  // only a change to record.
  if (item == nullptr || item != item_) return false;
  dirty_ = true;
  return true;
}

bool QdRawClipboardBase::setForeignSource(QdClipboardForeignSource *source) {
  if (item_ != nullptr && item_->source_ == source && source != nullptr) return true;
  if (source == nullptr) {
    // Null removes a foreign item only; an own item stays.
    if (external_) clear();
    return true;
  }
  // Must come before external_ is set, because clearing resets that flag. It also marks the
  // clipboard dirty.
  clear();
  external_ = true;
  item_ = new QdRawClipboardItem(this, source);
  return true;
}
