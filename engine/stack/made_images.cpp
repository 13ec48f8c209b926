// Image controls made from the template image: the picture a paint tool starts on, a picture
// pasted from the clipboard, and the dispatcher's URL images. An image named by a URL that no
// stack holds is made from the bytes the URL reader fetches, owned by the dispatcher and kept in
// one list, so that the next look-up of the same name finds it without a second fetch. An image
// nobody holds open is freed at the next look-up, as the picture can be fetched again.
#include "engine/stack/made_images.h"

#include <vector>

#include "engine/script/script.h"
#include "engine/stack/template_objects.h"

namespace {

std::vector<QdObject *> gUrlImages;

bool HoldsColon(QdStringRef name) {
  const uint32_t length = QdStringGetLength(name);
  for (uint32_t i = 0; i < length; ++i)
    if (QdStringGetCharAtIndex(name, i) == u':') return true;
  return false;
}

bool SameName(QdObject *image, QdStringRef name) {
  QdNameRef own = image->getName();
  return own != nullptr &&
         QdStringIsEqualTo(QdNameGetString(own), name, kQdStringOptionCompareCaseless);
}

// "The result" as a fetch leaves it when all went well: no value, or an empty name or string.
bool ResultIsEmpty() {
  if (gResult == nullptr) return true;
  QdAutoRef<QdValueRef> value;
  if (!gResult->copyValue(&value)) {
    QdErrorReset();
    return false;
  }
  if (value.get() == nullptr || value.get() == kQdNull) return true;
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeName:
      return QdNameIsEmpty(QdNameRef(value.get()));
    case kQdValueTypeCodeString:
      return QdStringIsEmpty(QdStringRef(value.get()));
    default:
      return false;
  }
}

// A string's characters as bytes: native strings one byte a character, others two.
bool ContentBytes(QdExecContext &ctx, QdValueRef content, QdDataRef *r_bytes) {
  if (QdValueGetTypeCode(content) == kQdValueTypeCodeData) {
    *r_bytes = QdDataRef(QdValueRetain(content));
    return true;
  }
  QdAutoRef<QdStringRef> text;
  if (QdValueGetTypeCode(content) == kQdValueTypeCodeString)
    text = QdAutoRef<QdStringRef>::Retained(QdStringRef(content));
  else if (!QdExecConvertToString(ctx, content, &text))
    return false;
  if (QdStringIsNative(text)) return QdStringEncode(text, kQdStringEncodingNative, false, r_bytes);
  return QdStringEncode(text, kQdStringEncodingUTF16, false, r_bytes);
}

void DropClosedImages() {
  for (size_t i = gUrlImages.size(); i > 0; --i) {
    QdObject *image = gUrlImages[i - 1];
    if (image->getOpenCount() != 0) continue;
    gUrlImages.erase(gUrlImages.begin() + ptrdiff_t(i - 1));
    image->scheduleDeletion(false);
  }
}

// A name is any text a script or a stack file gives: in secure mode it reaches the disk only
// when disk access is allowed, and the network only when that is.
bool MayFetch(QdStringRef url) {
  for (const char *scheme : {"file:", "binfile:", "resfile:"})
    if (QdStringBeginsWithCString(url, scheme, kQdStringOptionCompareCaseless))
      return QdSecureAllowsDisk();
  return QdSecureAllowsNetwork();
}

QdObject *MakeFromUrl(QdObject *owner, QdStringRef url) {
  if (gChunkUrlFetcher == nullptr || !MayFetch(url)) return nullptr;
  QdExecContext ctx(gDefaultStack.get(), nullptr, nullptr);
  QdAutoRef<QdValueRef> content;
  const bool fetched = gChunkUrlFetcher(ctx, url, &content);
  if (!fetched || ctx.hasError() || !ResultIsEmpty() || content.get() == nullptr) {
    QdErrorReset();
    return nullptr;
  }
  QdAutoRef<QdDataRef> bytes;
  if (!ContentBytes(ctx, content, &bytes) || QdDataGetLength(bytes) == 0) {
    QdErrorReset();
    return nullptr;
  }
  QdControl *image = QdImageCreateFromPicture(owner, bytes);
  if (image == nullptr) return nullptr;
  QdAutoRef<QdNameRef> name;
  if (!QdNameCreate(url, &name)) {
    QdErrorReset();
    delete image;
    return nullptr;
  }
  image->setNameRef(name);
  gUrlImages.push_back(image);
  return image;
}

}  // namespace

QdControl *QdImageCreateFromTemplate(QdObject *owner) {
  QdObject *pattern = QdTemplateObjectGet(kQdChunkTypeImage);
  QdControl *pattern_control = pattern != nullptr ? pattern->asControl() : nullptr;
  QdControl *image = pattern_control != nullptr ? pattern_control->clone(false, 0, false) : nullptr;
  if (image != nullptr) image->parent = owner;
  return image;
}

QdControl *QdImageCreateFromPicture(QdObject *owner, QdDataRef picture) {
  QdControl *image = QdImageCreateFromTemplate(owner);
  if (image == nullptr) return nullptr;
  QdExecContext ctx(owner, nullptr, nullptr);
  image->setPropertyToData(&ctx, 0, kQdPropertyIdText, false, picture);
  // Bytes that hold no picture make no image.
  uint32_t width = 0;
  if (ctx.hasError() ||
      !image->getPropertyAsUInt(&ctx, 0, kQdPropertyIdFormattedwidth, false, &width) ||
      width == 0) {
    QdErrorReset();
    delete image;
    return nullptr;
  }
  return image;
}

QdObject *QdUrlImagesFind(QdObject *owner, QdStringRef url) {
  if (url == nullptr || !HoldsColon(url)) return nullptr;
  DropClosedImages();
  for (QdObject *image : gUrlImages)
    if (SameName(image, url)) return image;
  return MakeFromUrl(owner, url);
}

void QdUrlImagesClear() {
  std::vector<QdObject *> images;
  images.swap(gUrlImages);
  for (QdObject *image : images) delete image;
}
