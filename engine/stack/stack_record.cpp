// The stack record: the object record, the stack's own fields by version, the logical font
// table, custom property sets, then the records of everything the stack owns, and for the main
// stack its substacks. Also the record classes of stacks, cards and groups.
#include <memory>

#include "engine/stack/logical_font_table.h"
#include "engine/stack/object_record.h"
#include "engine/stack/record_class.h"
#include "engine/stack/stack_file_header.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_mode.h"

namespace {

// The string form of items 9, 11 and 12: Unicode from 7000, native before.
QdIoStatus WriteField(QdStringRef string, uint32_t version, QdFileHandle *stream) {
  return QdIoWriteString(string, version >= kQdStackFileVersion7000, 2, stream);
}
// Counterpart of WriteField. Both switch form at the same version, so the boundary must be changed
// in both or strings written by one can't be read by the other. Reading also passes on the
// reader's charsetMapped.
QdIoStatus ReadField(QdStringRef *r_string, const QdStackFileReader &reader,
                     QdFileHandle *stream) {
  return QdIoReadString(r_string, reader.version >= kQdStackFileVersion7000, 2,
                        reader.charsetMapped, stream);
}

// These factories hand back a plain heap object through the base pointer, and the record class
// passes it on to the matching load function.
QdObject *CreateCard() {
  return new QdCard;
}
QdObject *CreateGroup() {
  return new QdGroup;
}

// The downcast in each of these wrappers relies on the registration below: a tag, its factory and
// its load and save functions must all belong to the same class, as nothing here checks the
// object's type.
QdIoStatus LoadCard(QdObject *object, QdFileHandle *stream, QdStackFileReader &reader) {
  return static_cast<QdCard *>(object)->load(stream, reader);
}
QdIoStatus SaveCard(QdObject *object, QdFileHandle *stream, uint32_t part, bool force,
                    uint32_t version) {
  return static_cast<QdCard *>(object)->save(stream, part, force, version);
}
QdIoStatus LoadGroup(QdObject *object, QdFileHandle *stream, QdStackFileReader &reader) {
  return static_cast<QdGroup *>(object)->load(stream, reader);
}
QdIoStatus SaveGroup(QdObject *object, QdFileHandle *stream, uint32_t part, bool force,
                     uint32_t version) {
  return static_cast<QdGroup *>(object)->save(stream, part, force, version);
}
QdIoStatus SaveStack(QdObject *object, QdFileHandle *stream, uint32_t part, bool force,
                     uint32_t version) {
  return static_cast<QdStack *>(object)->save(stream, part, force, version);
}

// The registration runs as the initialiser of this variable, during static initialisation. The
// order of that between source files is not fixed, so QdRecordClassRegister has to work however
// early it is called.
bool gRegistered = [] {
  QdRecordClassRegister(
      QdRecordClass{kQdObjectTagCard, kQdChunkTypeCard, CreateCard, LoadCard, SaveCard});
  QdRecordClassRegister(
      QdRecordClass{kQdObjectTagGroup, kQdChunkTypeGroup, CreateGroup, LoadGroup, SaveGroup});
  // A stack's record is read only through loadStackRecord, never as a child.
  QdRecordClassRegister(
      QdRecordClass{kQdObjectTagStack, kQdChunkTypeStack, nullptr, nullptr, SaveStack});
  return true;
}();

}  // namespace

// Does no work itself, because the classes are registered by gRegistered's initialiser. A call
// from elsewhere gives the linker a reference to this object file, which keeps it, and so its
// initialiser, when it comes from a static library.
void QdStackRegisterRecordClasses() {
  (void)gRegistered;
}

// Writes fields in exactly the order loadStackRecord reads them, with the flags word telling the
// loader which optional ones are present. Each step runs only while status is normal, so the first
// failure stops the output and is returned. The flags and rectangle are changed for the file and
// put back before any later field is written.
QdIoStatus QdStack::save(QdFileHandle *stream, uint32_t part, bool force, uint32_t version) {
  // The table has to exist before the object record, which carries a font index into it.
  // QdLogicalFontTableSave takes no stack, so it writes whatever was built last; a substack's save
  // builds the table anew, which is why substacks are written after all of this stack's own
  // children.
  QdLogicalFontTableBuild(this, part);
  // The file holds the stack's own cards, with the edited group's children back in it.
  stopEditingGroup();
  // These bits are recomputed from the fields so that the file's flags match what follows: an
  // empty title, for example, clears its bit and no title is written. The bits for decorations and
  // sizes are used as they stand.
  setFlag(linkAttributes != nullptr, kQdStackFlagLinkAttributes);
  setFlag(title && !QdStringIsEmpty(title), kQdStackFlagTitle);
  flags &= ~0x40000000u;
  setFlag(!stackFiles.empty(), kQdStackFlagStackFiles);
  setFlag(menuBar && !QdNameIsEmpty(menuBar), kQdStackFlagMenuBar);
  // Taken after the bits above are updated, so the restored word still has them and the getFlag
  // tests further down agree with the flags in the file.
  uint32_t saved_flags = flags;
  if (version < kQdStackFileVersion2700) flags |= kQdStackFlagOpaque;
  QdRectangle saved_rect = rect;
  // A fullscreen stack is stored with lastRectangle instead of its present one. The scrolled
  // distance is then added to the height, so 400 with a verticalScroll of 20 is stored as 420.
  rect = (stackFlags & kQdStackStateFullscreen) != 0 ? lastRectangle : rect;
  rect.height = uint16_t(rect.height + verticalScroll);

  QdIoStatus status = QdIoWriteUInt8(kQdObjectTagStack, stream);
  if (status == kQdIoStatusNormal)
    status = QdObjectRecordSave(this, stream, part, true, version, QdObjectRecordClassPart{0});
  // Restored even if the object record failed, so a failed save leaves the stack with its own
  // rectangle.
  rect = saved_rect;
  // Drops the opaque bit that was forced for old versions, unless the stack had it already, but
  // keeps a script bit that saving the object record may have turned on.
  flags = saved_flags | (flags & kQdObjectFlagHasScript);
  // A placeholder word: loadStackRecord reads four bytes here and ignores them, so it has to stay
  // to keep later fields in place.
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt32(0, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt32(iconId, stream);
  // Version 1000 itself gets no title even when the bit is set. Later versions have three forms:
  // 5499 uses the encoded string, 5500 to 6999 the UTF-8 C string, and 7000 onwards the Unicode
  // string. LoadWindowFields must make the same split.
  if (status == kQdIoStatusNormal && getFlag(kQdStackFlagTitle) && version > kQdStackFileVersion1000) {
    if (version >= kQdStackFileVersion7000)
      status = QdIoWriteString(title, true, 2, stream);
    else if (version >= kQdStackFileVersion5500)
      status = QdIoWriteStringAsUtf8CString(title, 2, stream);
    else
      status = QdIoWriteStringWithEncoding(title, false, 2, stream);
  }
  if (status == kQdIoStatusNormal && getFlag(kQdStackFlagDecorations) &&
      version > kQdStackFileVersion1000) {
    status = QdIoWriteUInt16(decorations, stream);
    // The shape id follows only when bit 0x20 is set and 0x8000 is clear: decorations of 0x0020
    // are followed by an id, 0x8020 are not. The loader repeats this test on the value it has just
    // read.
    if (status == kQdIoStatusNormal && (decorations & 0x8000) == 0 && (decorations & 0x20) != 0)
      status = QdIoWriteUInt32(windowShapeId, stream);
  }
  if (status == kQdIoStatusNormal && getFlag(kQdStackFlagSizes)) {
    for (uint16_t size : {minWidth, minHeight, maxWidth, maxHeight})
      if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(size, stream);
  }
  if (status == kQdIoStatusNormal) status = WriteField(externals, version, stream);
  if (status == kQdIoStatusNormal && version > 1300)
    status = QdLogicalFontTableSave(stream, version);
  if (status == kQdIoStatusNormal && getFlag(kQdStackFlagStackFiles))
    status = WriteField(getStackFilesText(), version, stream);
  if (status == kQdIoStatusNormal && getFlag(kQdStackFlagMenuBar))
    status = QdIoWriteName(menuBar, version >= kQdStackFileVersion7000, 2, stream);
  if (status == kQdIoStatusNormal && linkAttributes != nullptr) {
    const QdLinkAttributes &link = *linkAttributes;
    status = QdIoWriteColor(link.linkColor, stream);
    if (status == kQdIoStatusNormal) status = WriteField(link.linkColorName, version, stream);
    if (status == kQdIoStatusNormal) status = QdIoWriteColor(link.linkHiliteColor, stream);
    if (status == kQdIoStatusNormal) status = WriteField(link.linkHiliteColorName, version, stream);
    if (status == kQdIoStatusNormal) status = QdIoWriteColor(link.linkVisitedColor, stream);
    if (status == kQdIoStatusNormal)
      status = WriteField(link.linkVisitedColorName, version, stream);
    if (status == kQdIoStatusNormal) status = QdIoWriteUInt8(link.underlineLinks ? 1 : 0, stream);
  }
  if (status == kQdIoStatusNormal) status = savePropertySets(stream, version);
  // Children have no count in front of them. The loader recognises each by its tag and stops at
  // the first tag that is not a card, clip or control.
  for (QdCard *card : QdListRange<QdCard>(cards)) {
    if (status != kQdIoStatusNormal) break;
    status = card->save(stream, part, force, version);
  }
  for (QdObject *control : QdListRange<QdObject>(controls)) {
    if (status != kQdIoStatusNormal) break;
    status = QdRecordSave(control, stream, part, force, version);
  }
  for (QdObject *clip : QdListRange<QdObject>(audioClips)) {
    if (status != kQdIoStatusNormal) break;
    status = QdRecordSave(clip, stream, part, force, version);
  }
  for (QdObject *clip : QdListRange<QdObject>(videoClips)) {
    if (status != kQdIoStatusNormal) break;
    status = QdRecordSave(clip, stream, part, force, version);
  }
  // Substacks must come last, since a stack tag ends the list of this stack's children when it is
  // read back.
  for (QdStack *substack : QdListRange<QdStack>(substacks)) {
    if (status != kQdIoStatusNormal) break;
    status = substack->save(stream, part, force, version);
  }
  return status;
}

namespace {

// The title and the decorations with the window shape, which files of version 1.0 do not hold.
QdIoStatus LoadWindowFields(QdStack &stack, QdFileHandle *stream,
                            const QdStackFileReader &reader) {
  const uint32_t version = reader.version;
  // The flags word of such a file can still have these bits set although the fields are absent.
  // Clearing them keeps the rest of the program from relying on a title or decorations that were
  // not read.
  if (version <= kQdStackFileVersion1000) {
    stack.flags &= ~(kQdStackFlagTitle | kQdStackFlagDecorations);
    return kQdIoStatusNormal;
  }
  QdIoStatus status = kQdIoStatusNormal;
  if (stack.getFlag(kQdStackFlagTitle)) {
    if (version >= kQdStackFileVersion7000)
      status = QdIoReadString(&stack.title, true, 2, false, stream);
    else if (version >= kQdStackFileVersion5500)
      status = QdIoReadCStringUtf8(&stack.title, 2, stream);
    else
      status = QdIoReadStringWithEncoding(&stack.title, false, 2, reader.charsetMapped, stream);
  }
  if (status == kQdIoStatusNormal && stack.getFlag(kQdStackFlagDecorations)) {
    status = QdIoReadUInt16(&stack.decorations, stream);
    if (status == kQdIoStatusNormal && (stack.decorations & 0x8000) == 0 &&
        (stack.decorations & 0x20) != 0)
      status = QdIoReadUInt32(&stack.windowShapeId, stream);
  }
  return status;
}

// The colours and names of links, and whether links are underlined.
QdIoStatus LoadLinkAttributes(QdStack &stack, QdFileHandle *stream,
                              const QdStackFileReader &reader) {
  // Frees attributes left from before, so loading into a stack that already has some does not leak
  // them. If a later read fails, the stack keeps the partly filled new ones, which still belong to
  // it.
  delete stack.linkAttributes;
  stack.linkAttributes = new QdLinkAttributes;
  QdLinkAttributes &link = *stack.linkAttributes;
  uint8_t underline = 0;
  QdIoStatus status = QdIoReadColor(&link.linkColor, stream);
  if (status == kQdIoStatusNormal) status = ReadField(&link.linkColorName, reader, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadColor(&link.linkHiliteColor, stream);
  if (status == kQdIoStatusNormal) status = ReadField(&link.linkHiliteColorName, reader, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadColor(&link.linkVisitedColor, stream);
  if (status == kQdIoStatusNormal) status = ReadField(&link.linkVisitedColorName, reader, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadUInt8(&underline, stream);
  link.underlineLinks = underline != 0;
  // An empty name is stored as no name.
  for (QdAutoRef<QdStringRef> *text :
       {std::addressof(link.linkColorName), std::addressof(link.linkHiliteColorName),
        std::addressof(link.linkVisitedColorName)})
    if (*text && QdStringIsEmpty(*text)) text->reset();
  return status;
}

// The fields after the window fields: sizes, externals, the font table (which resolves the
// font index the stack's own record carried), stack files, menu bar and link attributes.
QdIoStatus LoadStackFields(QdStack &stack, QdFileHandle *stream, QdStackFileReader &reader,
                           int32_t font_index) {
  const uint32_t version = reader.version;
  QdIoStatus status = kQdIoStatusNormal;
  if (stack.getFlag(kQdStackFlagSizes)) {
    for (uint16_t *size : {&stack.minWidth, &stack.minHeight, &stack.maxWidth, &stack.maxHeight})
      if (status == kQdIoStatusNormal) status = QdIoReadUInt16(size, stream);
    if (status != kQdIoStatusNormal) return status;
    // A maximum of exactly 1280 by 1024 is widened to 65535 each way, the largest value the fields
    // hold. Both must match: 1280 by 1000 is kept as read.
    if (stack.maxWidth == 1280 && stack.maxHeight == 1024)
      stack.maxWidth = stack.maxHeight = 65535;
  }
  status = ReadField(&stack.externals, reader, stream);
  if (status == kQdIoStatusNormal && version > 1300) {
    status = reader.fonts.load(stream, version, reader.charsetMapped);
    if (status == kQdIoStatusNormal && stack.getFlag(kQdObjectFlagFontInfo)) {
      // The bit is cleared before the index is looked at, so a stack whose record left the index
      // at -1 ends up without it and no font is set from the table.
      stack.flags &= ~kQdObjectFlagFontInfo;
      if (font_index >= 0) QdObjectSetFontFromIndex(&stack, reader.fonts, uint32_t(font_index));
    }
  }
  if (status == kQdIoStatusNormal && stack.getFlag(kQdStackFlagStackFiles)) {
    QdAutoRef<QdStringRef> text;
    status = ReadField(&text, reader, stream);
    // Text that setStackFilesText does not accept fails the whole load, just as a read error does.
    if (status == kQdIoStatusNormal && !stack.setStackFilesText(text)) status = kQdIoStatusError;
  }
  if (status == kQdIoStatusNormal && stack.getFlag(kQdStackFlagMenuBar))
    status = QdIoReadName(&stack.menuBar, version >= kQdStackFileVersion7000, 2,
                          reader.charsetMapped, stream);
  if (status == kQdIoStatusNormal && stack.getFlag(kQdStackFlagLinkAttributes))
    status = LoadLinkAttributes(stack, stream, reader);
  return status;
}

}  // namespace

// The caller has already consumed the tag byte and passes it in. On success the stream stands at
// the first tag that is not a child of this stack, ready for loadSubstacks. On failure the stack
// may be partly filled, and the caller has to dispose of it.
QdIoStatus QdStack::loadStackRecord(QdFileHandle *stream, QdStackFileReader &reader,
                                    uint8_t tag) {
  if (tag != kQdObjectTagStack) return kQdIoStatusError;
  const uint32_t version = reader.version;
  // One reader serves the main stack and its substacks, so the index is reset here; otherwise a
  // stack without a font index could take over the one left by the stack before it.
  reader.pendingStackFontIndex = -1;
  QdObjectRecordClassPart class_part;
  QdIoStatus status = QdObjectRecordLoad(this, stream, reader, &class_part);
  uint32_t ignored;
  if (status == kQdIoStatusNormal) status = QdIoReadUInt32(&ignored, stream);
  if (status != kQdIoStatusNormal) return status;
  // The index can't be resolved yet because the font table comes later in the stream, so it is
  // carried to LoadStackFields.
  int32_t font_index = reader.pendingStackFontIndex;
  if (version < kQdStackFileVersion2700) flags |= kQdStackFlagOpaque;
  if (reader.charsetMapped) state |= 0x10000000;
  status = QdIoReadUInt32(&iconId, stream);
  if (status == kQdIoStatusNormal) status = LoadWindowFields(*this, stream, reader);
  if (status != kQdIoStatusNormal) return status;
  // Done before LoadStackFields, so the flag tests there see the reduced word.
  if (version < 2300) flags &= ~(0x8000000u | 0x100u | 0x40u | 0x20u);
  status = LoadStackFields(*this, stream, reader, font_index);
  if (status == kQdIoStatusNormal)
    status = loadPropertySets(stream, version, reader.charsetMapped);
  // Only a tag that belongs to no child ends this loop normally. If the stream ends where a tag is
  // expected, the failed read's status is returned, so something must follow the last child in the
  // file.
  while (status == kQdIoStatusNormal) {
    uint8_t child_tag;
    status = QdIoReadUInt8(&child_tag, stream);
    if (status != kQdIoStatusNormal) break;
    bool is_card = child_tag == kQdObjectTagCard;
    bool is_clip = child_tag == kQdObjectTagAudioClip || child_tag == kQdObjectTagVideoClip;
    if (!is_card && !is_clip && !QdRecordTagIsControl(child_tag)) {
      // The tag belongs to whatever comes next, so it is put back for the next reader to fetch.
      if (!QdOsSeekRelative(stream, -1)) return kQdIoStatusError;
      // Gives the save of a fullscreen stack a rectangle to use from the start, and is set only
      // when the whole record has loaded.
      lastRectangle = rect;
      return kQdIoStatusNormal;
    }
    QdObject *child = nullptr;
    status = QdRecordLoadChild(child_tag, this, stream, reader, &child);
    if (status != kQdIoStatusNormal) break;
    // A child is linked into its list only after its record has loaded completely, and appending
    // keeps the file's order.
    if (is_card)
      appendCard(static_cast<QdCard *>(child));
    else if (child_tag == kQdObjectTagAudioClip)
      child->appendTo(reinterpret_cast<QdListNode **>(&audioClips));
    else if (child_tag == kQdObjectTagVideoClip)
      child->appendTo(reinterpret_cast<QdListNode **>(&videoClips));
    else
      appendControl(child);
  }
  return status;
}

// Reads stack records one after another until another tag turns up, which it puts back. A file
// without substacks is therefore normal and leaves the stream where it was. After a failure,
// substacks already appended stay with this stack.
QdIoStatus QdStack::loadSubstacks(QdFileHandle *stream, QdStackFileReader &reader) {
  for (;;) {
    uint8_t tag;
    QdIoStatus status = QdIoReadUInt8(&tag, stream);
    if (status != kQdIoStatusNormal) return status;
    if (tag != kQdObjectTagStack)
      return QdOsSeekRelative(stream, -1) ? kQdIoStatusNormal : kQdIoStatusError;
    QdStack *substack = QdModeCreateStack();
    if (substack == nullptr) return kQdIoStatusError;
    // The parent is set before loading, but the substack joins the list only afterwards, so a
    // failed one can be deleted without being unlinked.
    substack->parent = this;
    status = substack->loadStackRecord(stream, reader, tag);
    if (status != kQdIoStatusNormal) {
      delete substack;
      return status;
    }
    appendSubstack(substack);
    // Runs once the substack's cards and controls are all in place and it is on the main stack's
    // list.
    substack->markSharedGroups();
  }
}
