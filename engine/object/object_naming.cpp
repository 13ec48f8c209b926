// The name, id and long-name forms of objects, as scripts write object references: formatted
// recursively up the owner chain.
#include <ctype.h>
#include <stdio.h>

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

}  // namespace

bool QdObject::formatNameProperty(uint32_t propertyId, uint32_t part, QdStringRef *r_string) {
  QdObject *owner = parent.get();
  // The type word: controls of stacks with card and background addressing say which layer
  // holds them.
  const char *typeName = getTypeName();
  const char *typeWord = typeName;
  char adjusted[64];
  if (getChunkType() >= kQdChunkTypeButton && owner != nullptr) {
    QdObject *stack = getStack().get();
    if (stack != nullptr && gStackServices->getHcAddressing(stack)) {
      snprintf(adjusted, sizeof adjusted, "%s %s",
               owner->getChunkType() == kQdChunkTypeGroup ? "bkgnd" : "card", typeName);
      typeWord = adjusted;
    }
  }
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

  // The form of this object itself: the long-id form, or the name form.
  bool idForm = propertyId == kQdPropertyLongId || unnamed;
  if (getChunkType() == kQdChunkTypeStack) {
    QdStringRef fileName = gStackServices->getFileName(this);
    if (!IsEmptyString(fileName) && propertyId != kQdPropertyLongNameForDescription) {
      return QdStringFormat(r_string, "stack \"%@\"", fileName);
    }
    if (gStackServices->isMainStack(this) || unnamed) {
      if (unnamed) return QdStringCreateWithCString("", r_string);
      return QdStringFormat(r_string, "stack \"%@\"", nameString);
    }
    // A named substack is named by its name, above its owner's form.
    idForm = false;
  }
  if (owner == nullptr) {
    char first = static_cast<char>(toupper(static_cast<unsigned char>(typeName[0])));
    return QdStringFormat(r_string, "the template%c%s", first,
                          typeName[0] != 0 ? typeName + 1 : "");
  }
  QdAutoRef<QdStringRef> ownerForm;
  if (!owner->formatNameProperty(propertyId, part, &ownerForm)) return false;
  if (getChunkType() == kQdChunkTypeGroup && owner->getChunkType() == kQdChunkTypeStack) {
    typeWord = "bkgnd";
  }
  if (idForm) return QdStringFormat(r_string, "%s id %u of %@", typeWord, id, ownerForm.get());
  return QdStringFormat(r_string, "%s \"%@\" of %@", typeWord, nameString, ownerForm.get());
}
