// The name, id and long-name forms of objects, as scripts write object references: formatted
// recursively up the owner chain.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <charconv>

#include "engine/object/object_base.h"
#include "engine/object/object_services.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/string_format.h"
#include "foundation/api/value.h"

namespace {

bool IsLongForm(uint32_t propertyId) {
  return propertyId == kQdPropertyLongName || propertyId == kQdPropertyLongId ||
         propertyId == kQdPropertyLongNameForDescription;
}

bool IsEmptyString(QdStringRef string) {
  return string == nullptr || QdStringIsEmpty(string);
}

// The type word: controls of stacks with card and background addressing say which layer holds
// them. `adjusted` holds the word when it is made here.
const char *TypeWord(QdObject *object, char (&adjusted)[64]) {
  const char *typeName = object->getTypeName();
  QdObject *owner = object->parent.get();
  if (object->getChunkType() >= kQdChunkTypeButton && owner != nullptr) {
    QdObject *stack = object->getStack().get();
    if (stack != nullptr && gStackServices->getHcAddressing(stack)) {
      snprintf(adjusted, sizeof adjusted, "%s %s",
               owner->getChunkType() == kQdChunkTypeGroup ? "bkgnd" : "card", typeName);
      return adjusted;
    }
  }
  return typeName;
}

// Where a long form is written. The native sink is a buffer on the machine stack: a long form
// of native text that fits becomes one string at the end, with no growing and no copying. It
// refuses other text and text past its room, and the long form is then written again into the
// string sink, which takes any text.
class NativeSink {
 public:
  bool append(const char *chars, uint32_t count) {
    if (count > sizeof chars_ - length_) return false;
    memcpy(chars_ + length_, chars, count);
    length_ += count;
    return true;
  }
  bool appendString(QdStringRef string) {
    uint32_t length = 0;
    const char *chars =
        QdStringIsNative(string) ? QdStringGetNativeCharPtrAndLength(string, &length) : nullptr;
    return chars != nullptr && append(chars, length);
  }
  bool create(QdStringRef *r_string) const {
    return QdStringCreateWithNativeChars(chars_, length_, r_string);
  }

 private:
  char chars_[256];
  uint32_t length_ = 0;
};

class StringSink {
 public:
  explicit StringSink(QdStringRef text) : text_(text) {}
  bool append(const char *chars, uint32_t count) {
    return QdStringAppendNativeChars(text_, chars, count);
  }
  bool appendString(QdStringRef string) { return QdStringAppend(text_, string); }

 private:
  QdStringRef text_;
};

template <typename Sink>
bool AppendCString(Sink &sink, const char *chars) {
  return sink.append(chars, uint32_t(strlen(chars)));
}

// Appends `word "name"`.
template <typename Sink>
bool AppendQuoted(Sink &sink, const char *word, QdStringRef name) {
  return AppendCString(sink, word) && sink.append(" \"", 2) && sink.appendString(name) &&
         sink.append("\"", 1);
}

// Appends the long form of the object and, after " of ", those of its owners up to the stack;
// the pieces go straight into one sink, so a long id costs no formatting per owner.
template <typename Sink>
bool AppendLongForm(QdObject *object, uint32_t propertyId, Sink &sink) {
  char adjusted[64];
  const char *typeName = object->getTypeName();
  const char *typeWord = TypeWord(object, adjusted);
  // An object read from a stack file without a name holds none at all.
  const bool unnamed = object->name.get() == nullptr || QdNameIsEmpty(object->name);
  QdStringRef nameString = unnamed ? kQdEmptyString : QdNameGetString(object->name);

  // The form of this object itself: the long-id form, or the name form.
  bool idForm = propertyId == kQdPropertyLongId || unnamed;
  if (object->getChunkType() == kQdChunkTypeStack) {
    QdStringRef fileName = gStackServices->getFileName(object);
    if (!IsEmptyString(fileName) && propertyId != kQdPropertyLongNameForDescription)
      return AppendQuoted(sink, "stack", fileName);
    if (gStackServices->isMainStack(object) || unnamed)
      return unnamed || AppendQuoted(sink, "stack", nameString);
    // A named substack is named by its name, above its owner's form.
    idForm = false;
  }
  QdObject *owner = object->parent.get();
  if (owner == nullptr) {
    const char first = static_cast<char>(toupper(static_cast<unsigned char>(typeName[0])));
    return AppendCString(sink, "the template") && sink.append(&first, 1) &&
           AppendCString(sink, typeName[0] != 0 ? typeName + 1 : "");
  }
  if (object->getChunkType() == kQdChunkTypeGroup && owner->getChunkType() == kQdChunkTypeStack)
    typeWord = "bkgnd";
  if (idForm) {
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, object->id);
    if (!AppendCString(sink, typeWord) || !sink.append(" id ", 4) ||
        !sink.append(digits, uint32_t(end.ptr - digits)))
      return false;
  } else if (!AppendQuoted(sink, typeWord, nameString)) {
    return false;
  }
  return sink.append(" of ", 4) && AppendLongForm(owner, propertyId, sink);
}

}  // namespace

bool QdObject::formatNameProperty(uint32_t propertyId, uint32_t part, QdStringRef *r_string) {
  char adjusted[64];
  const char *typeWord = TypeWord(this, adjusted);
  // An object read from a stack file without a name holds none at all.
  bool unnamed = name.get() == nullptr || QdNameIsEmpty(name);
  QdStringRef nameString = unnamed ? kQdEmptyString : QdNameGetString(name);

  switch (propertyId) {
    case kQdPropertyName:
    case kQdPropertyAbbrevName:
      if (unnamed) return formatNameProperty(kQdPropertyAbbrevId, part, r_string);
      return QdStringFormat(r_string, "%s \"%@\"", typeWord, nameString);
    case kQdPropertyShortName:
      if (unnamed) return formatNameProperty(kQdPropertyAbbrevId, part, r_string);
      *r_string = static_cast<QdStringRef>(QdValueRetain(nameString));
      return true;
    case kQdPropertyId:
    case kQdPropertyShortId:
      return QdStringFormat(r_string, "%u", id);
    case kQdPropertyAbbrevId:
      return QdStringFormat(r_string, "%s id %u", typeWord, id);
    default:
      if (!IsLongForm(propertyId)) return false;
      break;
  }
  NativeSink native;
  if (AppendLongForm(this, propertyId, native)) return native.create(r_string);
  QdAutoRef<QdStringRef> text;
  // Room for a control's long id on a card of a named stack, so that appending seldom grows.
  if (!QdStringCreateMutable(64, &text)) return false;
  StringSink sink(text.get());
  if (!AppendLongForm(this, propertyId, sink)) return false;
  return QdStringCopyAndRelease(text.take(), r_string);
}
