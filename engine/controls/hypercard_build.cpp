// The build of an imported HyperCard stack: the parsed records (engine/stack/hypercard/) become
// a stack with HyperCard addressing, its cards in page order, a shared background group per
// background, buttons and fields with their per-card contents and style runs, images for the
// pictures, icons and cursors, and audio clips for the sounds. The controls library installs it
// at start-up, as it stands above the fields and images it makes.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/controls/audio_clip.h"
#include "engine/controls/button.h"
#include "engine/controls/hypercard_build.h"
#include "engine/controls/standard_icons.h"
#include "engine/image/image.h"
#include "engine/object/object.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"

namespace {

constexpr uint32_t kStackFlagHcAddressing = 0x400000;
constexpr uint32_t kStackFlagHcStack = 0x800000;
// Set for alignment 1, as kRightText is for 255, on fields and buttons alike; other alignments set
// neither.
constexpr uint32_t kCenteredText = 0x200;
constexpr uint32_t kRightText = 0x400;
// A style equal to this value counts as no styling: applyFont() and makeParagraphs() test for it
// before they set anything.
constexpr uint16_t kPlainStyle = 0x55;
// The images of imported pictures carry this bit of the display's constants.
constexpr uint32_t kImageFlagImported = 32 >> 3;

// Text that can't be converted doesn't stop the import: the error is reset and the string is
// returned as it stands.
QdAutoRef<QdStringRef> Native(const std::string &text) {
  QdAutoRef<QdStringRef> string;
  if (!QdStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), &string))
    QdErrorReset();
  return string;
}

QdAutoRef<QdNameRef> NativeName(const std::string &text) {
  QdAutoRef<QdNameRef> name;
  if (!QdNameCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), &name))
    QdErrorReset();
  return name;
}

// Used for cards and backgrounds. An empty name or script leaves the object untouched, and the
// script flag is set only together with a script.
void Describe(QdObject *object, const std::string &name, const std::string &script) {
  if (!name.empty()) object->setNameRef(NativeName(name));
  if (!script.empty()) {
    object->setScriptRef(Native(script));
    object->setFlag(true, kQdObjectFlagHasScript);
  }
}

// Turns one importer's records into a stack. The order of work matters: cards come first, because
// building a card hands its contents records on to the parts of its background and sets whether
// its picture is visible. Backgrounds follow and take their pictures out of the bitmap list, and
// the bitmaps left over then go to the stack. Icons and cursors come next, then the standard icons
// the buttons asked for, and last the sounds.
class Builder {
 public:
  explicit Builder(QdHyperCardImporter &importer) : hc_(importer) {}
  QdStack *build();

 private:
  // New ids continue from the importer's highest id, which is raised in place, so each call gives
  // a different one.
  uint32_t nextId() { return ++hc_.maxId; }
  const QdHcCardRecord *findBackground(uint32_t id) const {
    for (const QdHcCardRecord &background : hc_.backgrounds)
      if (background.id == id) return &background;
    return nullptr;
  }
  QdHcImageRecord *findBitmap(uint32_t id) {
    for (QdHcImageRecord &bitmap : hc_.bitmaps)
      if (bitmap.id == id) return &bitmap;
    return nullptr;
  }
  // Entries with an empty name are passed over, so a later entry with the same id can still match.
  // Null means the file gives no usable name for the font.
  const std::string *fontName(int32_t fontId) const {
    for (const QdHcFontEntry &font : hc_.fonts)
      if (font.id == fontId && !font.name.empty()) return &font.name;
    return nullptr;
  }
  void distribute(QdHcCardRecord &owner, std::vector<QdHcContentsRecord> &contents, bool cardParts);
  QdCard *buildCard(QdHcCardRecord &record, uint8_t marked);
  QdGroup *buildBackground(QdHcCardRecord &record);
  QdControl *buildPart(QdHcPartRecord &part);
  void describePart(QdControl *control, const QdHcPartRecord &part);
  void applyFont(QdObject *object, const QdHcPartRecord &part);
  QdField *buildField(QdHcPartRecord &part);
  QdButton *buildButton(QdHcPartRecord &part);
  QdParagraph *makeParagraphs(const QdHcContentsRecord &contents, QdField *field);
  QdImage *makeImage(const QdHcImageRecord &record);

  bool fileHasId(uint32_t id) const;
  void addStandardIcons();

  // Held by reference and changed during the build: ids are drawn from maxId, contents are copied
  // into parts and background pictures are removed from bitmaps. The records therefore serve for
  // one build.
  QdHyperCardImporter &hc_;
  // Set at the start of build(); the methods that append cards, groups or controls need it in
  // place.
  QdStack *stack_ = nullptr;
  // The engine's standard icons the buttons show, in the order they were first used.
  std::vector<uint32_t> standardIcons_;
};

// Contents records go to the part of the owner with their part id, a field first.
void Builder::distribute(QdHcCardRecord &owner, std::vector<QdHcContentsRecord> &contents,
                         bool cardParts) {
  for (QdHcContentsRecord &record : contents) {
    // A card's list mixes contents for its own parts with contents for its background's parts. The
    // same part id can occur in both, so this flag decides which owner a record belongs to.
    if (record.cardPart != cardParts) continue;
    QdHcPartRecord *target = nullptr;
    // Looks through the fields (type 2) before the buttons (type 1), so a field wins if both have
    // the part id. A record that matches neither is dropped.
    for (int type : {2, 1}) {
      for (QdHcPartRecord &part : owner.parts)
        if (part.type == type && part.partId == record.partId) {
          target = &part;
          break;
        }
      if (target != nullptr) break;
    }
    // A copy is stored, so later changes to the owner's list, such as the card ids that
    // buildBackground() zeroes, don't reach records already handed out.
    if (target != nullptr) target->contents.push_back(record);
  }
}

// Sets what fields and buttons have in common. The number from the file is kept in altId, while id
// is a new one, since part ids are only looked up within one card or background.
void Builder::describePart(QdControl *control, const QdHcPartRecord &part) {
  control->setNameRef(NativeName(part.name));
  control->altId = part.partId;
  control->id = nextId();
  control->rect = QdRectangle{part.left, part.top, part.width, part.height};
  if (!part.script.empty()) {
    control->setScriptRef(Native(part.script));
    control->setFlag(true, kQdObjectFlagHasScript);
  }
  if ((part.hcStyle & 0x800) != 0) control->setColorSlot(0, QdColor{65535, 65535, 65535}, nullptr);
}

void Builder::applyFont(QdObject *object, const QdHcPartRecord &part) {
  // A font named in the file is applied with its size and style. Without a name, 12 point plain
  // text sets nothing on the object, because the stack itself is given helvetica 12 plain; another
  // size or style needs helvetica set explicitly.
  if (const std::string *name = fontName(part.fontId)) {
    object->setFontAttributes(NativeName(*name), part.textSize, part.textStyle);
  } else if (part.textSize != 12 || part.textStyle != kPlainStyle) {
    object->setFontAttributes(NativeName("helvetica"), part.textSize, part.textStyle);
  }
}

// Splits the text at newlines into a ring of paragraphs and gives each stretch the attributes of
// its style run. Empty text still yields one empty paragraph, and a newline at the end yields an
// empty last one.
QdParagraph *Builder::makeParagraphs(const QdHcContentsRecord &contents, QdField *field) {
  struct Run {
    size_t start;
    const QdHcStyleEntry *style;
  };
  std::vector<Run> runs;
  // The runs are stored flat, as pairs of start offset and style id: {0, 3, 6, 5} means style 3
  // from offset 0 and style 5 from offset 6. An odd value at the end is ignored, and an unknown
  // style id gives a run without attributes.
  for (size_t i = 0; i + 1 < contents.styleRuns.size(); i += 2) {
    const QdHcStyleEntry *style = nullptr;
    for (const QdHcStyleEntry &entry : hc_.styles)
      if (entry.id == contents.styleRuns[i + 1]) style = &entry;
    runs.push_back(Run{contents.styleRuns[i], style});
  }
  const std::string &text = contents.text;
  QdParagraph *ring = nullptr;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    QdParagraph *paragraph = new QdParagraph;
    paragraph->setField(field);
    if (runs.empty()) {
      paragraph->setText(Native(text.substr(start, end - start)));
    } else {
      // Pieces of the paragraph between run boundaries, each with its run's attributes.
      size_t at = start;
      while (at < end) {
        const QdHcStyleEntry *style = nullptr;
        size_t next = end;
        // Finds the run covering at and the nearest boundary after it. For "Hello world" with runs
        // at 0 and 6, the first pass takes "Hello " up to 6 and the second takes "world" up to 11,
        // as the last run has no end. Text before the first run becomes a piece without a style.
        for (size_t r = 0; r < runs.size(); r++) {
          size_t runEnd = r + 1 < runs.size() ? runs[r + 1].start : SIZE_MAX;
          if (runs[r].start <= at && at < runEnd) {
            style = runs[r].style;
            next = std::min(end, runEnd);
          } else if (runs[r].start > at) {
            next = std::min(next, runs[r].start);
          }
        }
        if (next <= at) next = end;
        QdBlock *block = paragraph->appendRun(Native(text.substr(at, next - at)));
        if (block != nullptr && style != nullptr) {
          // A negative font id, a size of 0xFFFF and the plain style each set nothing on the
          // block.
          if (style->fontId >= 0)
            if (const std::string *name = fontName(style->fontId))
              block->setTextFont(NativeName(*name));
          if (style->size != 0xFFFF) block->setTextSize(style->size);
          if (style->textStyle != kPlainStyle) block->setTextStyle(style->textStyle);
        }
        at = next;
      }
    }
    paragraph->appendTo(reinterpret_cast<QdListNode **>(&ring));
    // Tested after the paragraph is appended, so the last stretch of text, even an empty one, is
    // kept.
    if (end >= text.size()) break;
    start = end + 1;
  }
  return ring;
}

QdField *Builder::buildField(QdHcPartRecord &part) {
  QdField *field = new QdField;
  describePart(field, part);
  field->textHeight = part.lineHeight;
  const uint8_t high = static_cast<uint8_t>(part.flags >> 8),
                low = static_cast<uint8_t>(part.flags);
  // Clears these flags in one go, so that what a new field starts with doesn't mix with the file's
  // settings. It has to stay ahead of the bits and styles applied below.
  field->setFlag(false, kQdFieldFlagVGrid | kQdFieldFlagHGrid | 0x4 | kQdObjectFlagShowBorder |
                            kQdObjectFlagOpaque | kQdObjectFlagShadow | kQdFieldFlagAutoTab |
                            kQdFieldFlagDontSearch | kQdFieldFlagDontWrap | kQdFieldFlagLockText |
                            kQdFieldFlagShowLines | kQdFieldFlagSharedText);
  const int16_t margin = (low & 0x20) != 0 ? 14 : 8;
  field->leftMargin = field->rightMargin = field->topMargin = field->bottomMargin = margin;
  if ((low & 0x10) != 0) field->setFlag(true, kQdFieldFlagMultipleHilites);
  if ((low & 0x80) != 0) field->setFlag(true, kQdFieldFlagListBehavior | kQdObjectFlagTraversalOn);
  if ((low & 0x40) != 0) field->setFlag(true, kQdFieldFlagShowLines);
  if ((high & 0x01) != 0) {
    field->setFlag(true, kQdFieldFlagLockText);
    // A locked field leaves the tab order unless it behaves as a list, for which traversal was
    // switched on just above.
    if ((low & 0x80) == 0) field->setFlag(false, kQdObjectFlagTraversalOn);
  }
  if ((high & 0x02) != 0) field->setFlag(true, kQdFieldFlagAutoTab);
  if ((high & 0x04) != 0) field->setFlag(false, kQdFieldFlagFixedLineHeight);
  // Shared text is locked as well, whatever the file's own lock bit says.
  if ((high & 0x08) != 0) field->setFlag(true, kQdFieldFlagSharedText | kQdFieldFlagLockText);
  if ((high & 0x10) != 0) field->setFlag(true, kQdFieldFlagDontSearch);
  if ((high & 0x20) != 0) field->setFlag(true, kQdFieldFlagDontWrap);
  if ((high & 0x80) != 0) field->setFlag(false, kQdObjectFlagVisible);
  if (part.alignment == 1) field->setFlag(true, kCenteredText);
  if (part.alignment == 255) field->setFlag(true, kRightText);
  // The style comes after the single bits because style 7 overrides one of them: it takes
  // ShowLines off again even when the file asks for it.
  switch (part.style) {
    case 0:
      field->setFlag(true, kQdObjectFlagThreeD);
      break;
    case 1:
      field->setFlag(true, kQdObjectFlagThreeD | kQdObjectFlagOpaque);
      break;
    case 2:
      field->setFlag(true, kQdObjectFlagThreeD | kQdObjectFlagOpaque | kQdObjectFlagShowBorder);
      break;
    case 4:
      field->setFlag(true, kQdObjectFlagOpaque | kQdObjectFlagShowBorder | kQdObjectFlagShadow);
      break;
    case 7:
      field->setFlag(false, kQdFieldFlagShowLines);
      field->setFlag(true, kQdObjectFlagThreeD | kQdObjectFlagOpaque | kQdObjectFlagShowBorder);
      if (field->vScrollbar == nullptr) field->setScrollbar(false, true);
      break;
    default:
      break;
  }
  applyFont(field, part);
  // One text is stored per contents record, under its card id. Contents that come from the
  // background itself have card id 0.
  for (const QdHcContentsRecord &contents : part.contents) {
    QdCardData *data = new QdCardData(contents.cardId);
    data->setParagraphs(makeParagraphs(contents, field));
    data->appendTo(reinterpret_cast<QdListNode **>(&field->cardTexts));
  }
  return field;
}

QdButton *Builder::buildButton(QdHcPartRecord &part) {
  QdButton *button = new QdButton;
  describePart(button, part);
  const uint8_t high = static_cast<uint8_t>(part.flags >> 8),
                low = static_cast<uint8_t>(part.flags);
  // As with fields, the defaults are cleared first; the style bits in particular must be gone
  // before a style below adds its own.
  button->setFlag(false, kQdButtonFlagStyleMask | kQdObjectFlagShowBorder | kQdObjectFlagOpaque |
                             kQdObjectFlagShadow | kQdButtonFlagAlignMask |
                             kQdObjectFlagTraversalOn | kQdButtonFlagAutoHilite |
                             kQdButtonFlagSharedHilite | kQdButtonFlagShowIcon |
                             kQdButtonFlagShowName | kQdButtonFlagArmFill | kQdButtonFlagArmBorder |
                             kQdButtonFlagHiliteFill | kQdButtonFlagHiliteBorder);
  button->family = low & 0x0F;
  // This bit works in reverse: when it is clear, the highlight is shared between cards.
  if ((low & 0x10) == 0) button->setFlag(true, kQdButtonFlagSharedHilite);
  if ((low & 0x80) != 0) button->setFlag(true, kQdButtonFlagShowName);
  // A button in a family highlights by itself even if the file doesn't ask for it.
  if ((low & 0x20) != 0 || button->family != 0) button->setFlag(true, kQdButtonFlagAutoHilite);
  if ((high & 0x80) != 0) button->setFlag(false, kQdObjectFlagVisible);
  if ((high & 0x01) != 0) button->setFlag(true, kQdObjectFlagDisabled);
  const uint32_t threeD = kQdObjectFlagThreeD, opaque = kQdObjectFlagOpaque,
                 border = kQdObjectFlagShowBorder, fill = kQdButtonFlagHiliteFill,
                 hiliteBorder = kQdButtonFlagHiliteBorder, arm = kQdButtonFlagArmBorder;
  // Check boxes, radio buttons and menus turn these off, so for them the icon and the alignment in
  // the record are not applied.
  bool useIcon = true, useAlignment = true;
  switch (part.style) {
    case 0:
      button->setFlag(true, kQdButtonBitsRectangle | threeD);
      break;
    case 1:
      button->setFlag(true, kQdButtonBitsRectangle | threeD | opaque | fill);
      break;
    case 2:
      button->setFlag(
          true, kQdButtonBitsRectangle | threeD | opaque | border | arm | fill | hiliteBorder);
      break;
    case 3:
      button->setFlag(true, kQdButtonBitsRoundRect | opaque | border | fill);
      break;
    case 4:
      button->setFlag(true, kQdButtonBitsRectangle | opaque | border | kQdObjectFlagShadow | fill |
                                hiliteBorder);
      break;
    case 5:
    case 6:
      button->setFlag(true,
                      (part.style == 5 ? kQdButtonBitsCheckBox : kQdButtonBitsRadio) | threeD);
      useIcon = useAlignment = false;
      break;
    case 8:
    case 9:
      button->setFlag(true, threeD | opaque | border | arm | fill | hiliteBorder);
      if (part.style == 9) button->setFlag(true, kQdButtonFlagDefault);
      break;
    case 10:
      button->setFlag(true, kQdButtonBitsOval | fill);
      break;
    case 11:
      button->setFlag(true, kQdButtonBitsMenu | threeD | opaque | border | kCenteredText | arm);
      button->menuMode = kQdButtonMenuOption;
      // For a menu the icon field of the record holds the chosen line instead, which is why
      // useIcon is turned off below.
      button->menuHistory = part.iconId;
      button->labelWidth = part.titleWidth;
      button->setFlag(true, kQdButtonFlagLabelWidthSet);
      useIcon = useAlignment = false;
      break;
    default:
      break;  // 7 and above 11: standard
  }
  if (useAlignment && part.alignment == 1) button->setFlag(true, kCenteredText);
  if (useAlignment && part.alignment == 255) button->setFlag(true, kRightText);
  const bool shared = button->getFlag(kQdButtonFlagSharedHilite);
  // Contents mean two things. With card id 0 or a shared highlight they are the button's text;
  // otherwise they give the highlight on one card. On a button that isn't shared, "1" for card 12
  // highlights it there, while "0" or empty text does not.
  for (const QdHcContentsRecord &contents : part.contents) {
    if (contents.cardId == 0 || shared)
      button->text = Native(contents.text);
    else
      button->getCardDataFor(contents.cardId).hilite =
          !contents.text.empty() && contents.text[0] == '1';
  }
  if (button->text.get() != nullptr) button->setFlag(true, kQdButtonFlagHasText);
  // A shared highlight has a single state, taken from the part's flags and kept under card id 0.
  if (shared) button->getCardDataFor(0).hilite = (low & 0x40) != 0;
  // Waits until the contents are in, as both the text and the menu history have to be set by now.
  if (part.style == 11) button->updateLabelFromMenuHistory();
  const uint32_t icon = useIcon ? hc_.resolveIconId(part.iconId) : 0;
  if (icon != 0) {
    // A resolved id that differs from the one in the file is noted once for addStandardIcons(),
    // however many buttons show it.
    if (icon != part.iconId &&
        std::find(standardIcons_.begin(), standardIcons_.end(), icon) == standardIcons_.end())
      standardIcons_.push_back(icon);
    button->setIconId(kQdButtonIconNormal, icon);
    button->setFlag(true, kQdButtonFlagShowIcon);
    button->setFontAttributes(NativeName("textfont"), 9, kPlainStyle);
    button->textHeight = 12;
  } else {
    // Line height is four thirds of the text size in whole numbers: 12 gives 16, and 14 gives 18.
    // The fixed 9 and 12 used with an icon keep the same ratio.
    button->textHeight = static_cast<uint16_t>(part.textSize * 4 / 3);
    applyFont(button, part);
  }
  return button;
}

QdControl *Builder::buildPart(QdHcPartRecord &part) {
  if (part.type == 2) return buildField(part);
  return buildButton(part);
}

QdCard *Builder::buildCard(QdHcCardRecord &record, uint8_t marked) {
  QdCard *card = new QdCard;
  card->id = record.id;
  Describe(card, record.name, record.script);
  card->rect = QdRectangle{0, 0, hc_.cardWidth, hc_.cardHeight};
  if ((record.flags & 0x08) != 0) card->setFlag(true, kQdCardFlagDontSearch);
  if ((record.flags & 0x40) != 0) card->setFlag(true, kQdCardFlagCantDelete);
  card->setMark(marked != 0);
  // Entries refer to objects by id, so the background can be named here although its group is
  // built later. The order is background, picture, then the card's parts.
  card->appendEntry(record.backgroundId);
  if (record.bitmapId != 0) {
    card->appendEntry(record.bitmapId);
    if (QdHcImageRecord *bitmap = findBitmap(record.bitmapId))
      bitmap->visible = (record.flags & 0x20) != 0 ? 0 : 1;
  }
  // Contents have to be handed out before the parts are built, since buildField() and
  // buildButton() read them from the part.
  distribute(record, record.contents, true);
  for (QdHcCardRecord &background : hc_.backgrounds)
    if (background.id == record.backgroundId) distribute(background, record.contents, false);
  stack_->appendCard(card);
  for (QdHcPartRecord &part : record.parts) {
    QdControl *control = buildPart(part);
    stack_->appendControl(control);
    card->appendEntry(control->id);
  }
  return card;
}

// Expects the cards to be built already, so that the parts hold the contents of each card before
// they become controls.
QdGroup *Builder::buildBackground(QdHcCardRecord &record) {
  QdGroup *group = new QdGroup;
  group->setFlag(false, kQdGroupFlagNotBackground);
  group->setFlag(true, kQdGroupFlagShared);
  group->id = record.id;
  Describe(group, record.name, record.script);
  if ((record.flags & 0x08) != 0) group->setFlag(true, kQdGroupFlagDontSearch);
  if ((record.flags & 0x40) != 0) group->setFlag(true, kQdGroupFlagCantDelete);
  stack_->appendControl(group);
  if (record.bitmapId != 0) {
    for (size_t i = 0; i < hc_.bitmaps.size(); i++) {
      if (hc_.bitmaps[i].id != record.bitmapId) continue;
      // The picture is moved out of the list and belongs to this group from here on; left in, it
      // would be built a second time as a control of the stack. The erase shifts the later
      // entries, so the loop ends after it.
      QdHcImageRecord bitmap = std::move(hc_.bitmaps[i]);
      hc_.bitmaps.erase(hc_.bitmaps.begin() + static_cast<ptrdiff_t>(i));
      bitmap.visible = (record.flags & 0x20) != 0 ? 0 : 1;
      if (QdImage *image = makeImage(bitmap)) group->appendControl(image);
      break;
    }
  }
  // The background's own contents belong to no single card. With id 0, buttons take them as text
  // and fields keep them as the entry for card 0.
  for (QdHcContentsRecord &contents : record.contents) contents.cardId = 0;
  distribute(record, record.contents, false);
  for (QdHcPartRecord &part : record.parts) group->appendControl(buildPart(part));
  group->rect = QdRectangle{0, 0, hc_.cardWidth, hc_.cardHeight};
  return group;
}

// Returns null when the record's pixels can't be made, and callers then leave the picture out. A
// picture with no width or height still becomes an image, with its id and name but without a
// bitmap.
QdImage *Builder::makeImage(const QdHcImageRecord &record) {
  QdHcRect rect;
  std::vector<uint32_t> pixels;
  if (!QdHcImageRecordMakePixels(record, &rect, &pixels)) return nullptr;
  QdImage *image = new QdImage;
  image->id = record.id;
  image->rect = QdRectangle{rect.left, rect.top, rect.width, rect.height};
  if (record.visible == 0) image->setFlag(false, kQdObjectFlagVisible);
  image->flags |= kImageFlagImported;
  QdImageBitmap *bitmap = nullptr;
  if (rect.width != 0 && rect.height != 0 &&
      QdImageBitmapCreate(rect.width, rect.height, &bitmap)) {
    // The stride counts bytes and the pixels are 32 bits wide, hence the division by 4. Rows are
    // copied one by one because the bitmap's rows may be longer than the packed source rows.
    for (uint32_t y = 0; y < rect.height; y++)
      for (uint32_t x = 0; x < rect.width; x++)
        bitmap->pixels[y * (bitmap->stride / 4) + x] = pixels[size_t(y) * rect.width + x];
    QdImageBitmapCheckTransparency(bitmap);
    image->setBitmap(bitmap, false);
    QdImageBitmapDestroy(bitmap);
  }
  if (!record.name.empty()) image->setNameRef(NativeName(record.name));
  image->setHotSpotX(record.xHot);
  image->setHotSpotY(record.yHot);
  return image;
}

bool Builder::fileHasId(uint32_t id) const {
  for (const std::vector<QdHcCardRecord> *records : {&hc_.cards, &hc_.backgrounds})
    for (const QdHcCardRecord &record : *records)
      if (record.id == id) return true;
  for (const std::vector<QdHcImageRecord> *records : {&hc_.bitmaps, &hc_.icons, &hc_.cursors})
    for (const QdHcImageRecord &record : *records)
      if (record.id == id) return true;
  return false;
}

// The standard icons the buttons show become images of a group of their own, kept off the
// cards, so that the buttons find them by id; an id the file itself uses keeps its object.
void Builder::addStandardIcons() {
  // The group is made when the first icon needs it, so a stack whose buttons use none gets no
  // empty group.
  QdGroup *group = nullptr;
  uint32_t slot = 0;
  for (uint32_t id : standardIcons_) {
    const QdStandardIcon *icon = QdStandardIconFind(id);
    if (icon == nullptr || fileHasId(id)) continue;
    if (group == nullptr) {
      group = new QdGroup;
      group->id = nextId();
      group->setFlag(false, kQdGroupFlagNotBackground);
      group->setFlag(true, kQdGroupFlagShared);
      group->setNameRef(NativeName("Standard Icons"));
      stack_->appendControl(group);
    }
    QdImage *image = new QdImage;
    image->id = id;
    image->setNameRef(NativeName("icon " + std::to_string(id)));
    // Icons are laid out in a grid of 32 pixel cells, 16 to a row: slot 17 lands at x 32, y 32.
    // Skipped ids take no slot.
    image->rect = QdRectangle{int16_t(slot % 16 * 32), int16_t(slot / 16 * 32), 32, 32};
    image->setEncodedBytes(icon->png, static_cast<uint32_t>(icon->size));
    group->appendControl(image);
    slot++;
  }
}

QdStack *Builder::build() {
  stack_ = QdModeCreateStack();
  if (stack_ == nullptr) return nullptr;
  stack_->setFlag(true, kStackFlagHcAddressing | kStackFlagHcStack | kQdStackFlagDynamicPaths);
  // The stack is named after the last part of the path: "disk/Home" gives "Home", and a name
  // without a slash is used whole.
  const size_t slash = hc_.fileName.rfind('/');
  stack_->setNameRef(
      NativeName(slash == std::string::npos ? hc_.fileName : hc_.fileName.substr(slash + 1)));
  if (!hc_.stackScript.empty()) {
    stack_->setScriptRef(Native(hc_.stackScript));
    stack_->setFlag(true, kQdObjectFlagHasScript);
  }
  stack_->rect = QdRectangle{0, 0, hc_.cardWidth, hc_.cardHeight};
  stack_->setFontAttributes(NativeName("helvetica"), 12, kPlainStyle);
  stack_->textHeight = 16;
  // Must run before pages is tested; the card order and the marks below depend on it.
  hc_.readPages();
  if (!hc_.pages.empty()) {
    // Cards follow the order of cardIds, whose index also picks the mark. Each record is built at
    // most once, so a repeated id moves on to the next card with that id or builds nothing. Cards
    // missing from the list are left out.
    std::vector<bool> built(hc_.cards.size(), false);
    for (size_t i = 0; i < hc_.cardIds.size(); i++)
      for (size_t c = 0; c < hc_.cards.size(); c++)
        if (!built[c] && hc_.cards[c].id == hc_.cardIds[i]) {
          built[c] = true;
          buildCard(hc_.cards[c], hc_.markedFlags[i]);
          break;
        }
  } else {
    // Without pages there is no order and there are no marks, so the cards keep the order of their
    // records, unmarked.
    for (QdHcCardRecord &card : hc_.cards) buildCard(card, 0);
  }
  for (QdHcCardRecord &background : hc_.backgrounds) buildBackground(background);
  // By now the background pictures are gone from this list and the cards have set the visibility
  // of theirs.
  for (const QdHcImageRecord &bitmap : hc_.bitmaps)
    if (QdImage *image = makeImage(bitmap)) stack_->appendControl(image);
  // Icons and cursors each get a shared group that no card lists, and neither gets one when it has
  // no records.
  for (auto [records, name] :
       {std::pair{&hc_.icons, "HC Icons"}, std::pair{&hc_.cursors, "HC cursors"}}) {
    if (records->empty()) continue;
    QdGroup *group = new QdGroup;
    group->id = nextId();
    group->setFlag(false, kQdGroupFlagNotBackground);
    group->setFlag(true, kQdGroupFlagShared);
    group->setNameRef(NativeName(name));
    stack_->appendControl(group);
    for (const QdHcImageRecord &record : *records)
      if (QdImage *image = makeImage(record)) group->appendControl(image);
  }
  addStandardIcons();
  for (QdHcSoundRecord &sound : hc_.sounds) {
    QdAudioClip *clip = new QdAudioClip;
    clip->id = nextId();
    clip->setNameRef(NativeName(sound.name));
    clip->samples.assign(sound.samples.begin(), sound.samples.end());
    clip->format = kQdAudioClipFormatLinear;
    clip->channels = 1;
    clip->sampleSize = 1;
    clip->sampleRate = sound.sampleRate;
    clip->parent = stack_;
    clip->appendTo(reinterpret_cast<QdListNode **>(&stack_->audioClips));
  }
  stack_->id = hc_.maxId;
  // The stack opens on the first card, if there is one.
  if (stack_->cards != nullptr) stack_->currentCard = stack_->cards;
  return stack_;
}

QdStack *Build(QdHyperCardImporter &importer) {
  return Builder(importer).build();
}

}  // namespace

void QdHyperCardInstallBuild() {
  QdHyperCardSetBuildFunction(Build);
}
