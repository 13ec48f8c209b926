// QdField, the text field control: styled text kept per card or shared by every card, shown
// between open and close with its own embedded scroll bars. The object, its per-card texts and
// its stack-file record (tag 10) are field.cpp and field_record.cpp; the text area, cursor and
// mouse selection field_text_area.cpp; drawing and scrolling field_draw.cpp. The other files
// named in the class below add the ranges, export walk, properties, cursor moves, input and
// editing.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/object/object.h"
#include "engine/stack/stack.h"
#include "engine/text/card_data.h"
#include "engine/text/paragraph.h"
#include "engine/text/paragraph_owner.h"
#include "engine/text/text_export.h"

class QdDrawContext;

// Persistent flags of fields, beside the common ones (show border 0x20, opaque 0x40, shadow
// 0x80, threeD 0x100, traversal 0x2000).
enum : uint32_t {
  kQdFieldFlagVGrid = 0x1,
  kQdFieldFlagHGrid = 0x2,
  kQdFieldFlagTextAlignMask = 0x600,
  kQdFieldFlagTextAlignCenter = 0x200,
  kQdFieldFlagTextAlignRight = 0x400,
  kQdFieldFlagTextAlignJustify = 0x600,
  kQdFieldFlagAutoTab = 0x4000,
  kQdFieldFlagDontSearch = 0x8000,
  kQdFieldFlagDontWrap = 0x10000,
  kQdFieldFlagFixedLineHeight = 0x20000,
  kQdFieldFlagLockText = 0x40000,
  kQdFieldFlagShowLines = 0x80000,
  // kQdFieldFlagSharedText (0x100000) is the stack library's, which rekeys copies by it.
  kQdFieldFlagListBehavior = 0x200000,
  kQdFieldFlagHScrollbar = 0x400000,
  kQdFieldFlagVScrollbar = 0x800000,
  kQdFieldFlagMultipleHilites = 0x1000000,
  kQdFieldFlagNoncontiguousHilites = 0x2000000,
  kQdFieldFlagHasTabStops = 0x4000000,
  // Stored inverted: set means autoHilite is off.
  kQdFieldFlagNoAutoHilite = 0x10000000,
  kQdFieldFlagToggleHilites = 0x20000000,
  kQdFieldFlagThreeDHilite = 0x40000000,
  kQdFieldFlagAutoArm = 0x80000000,
};

// Runtime state bits of fields, beside the common ones.
enum : uint32_t {
  kQdFieldStateImporting = 0x2,
  kQdFieldStateSelecting = 0x2000,
  kQdFieldStateTrackingVScrollbar = 0x4000,
  kQdFieldStateTrackingHScrollbar = 0x8000,
  kQdFieldStateIBeam = 0x10000,
  kQdFieldStateChangedSinceFocus = 0x20000,
  kQdFieldStateDragging = 0x100000,
  kQdFieldStatePressInSelection = 0x200000,
  kQdFieldStateKeysWithoutCursor = 0x1000000,
  kQdFieldStateFocusByPress = 0x2000000,
  kQdFieldStateSendingTextChanged = 0x4000000,
  kQdFieldStateOwedMouseUp = 0x40000000,
};

// The field styles scripts name.
enum : uint32_t {
  kQdFieldStyleScrolling = 0,
  kQdFieldStyleRectangle = 1,
  kQdFieldStyleTransparent = 2,
  kQdFieldStyleShadow = 3,
  kQdFieldStyleOpaque = 4,
};

// Cursor movement: 0 default, 1 visual, 2 logical.
enum : int32_t {
  kQdFieldCursorMovementDefault = 0,
  kQdFieldCursorMovementVisual = 1,
  kQdFieldCursorMovementLogical = 2,
};

// Text direction as the field keeps it: -1 automatic, 0 left to right, 1 right to left.
enum : int32_t {
  kQdFieldDirectionAutomatic = -1,
  kQdFieldDirectionLeftToRight = 0,
  kQdFieldDirectionRightToLeft = 1,
};

// The theme control types of a field.
enum : uint32_t {
  kQdFieldThemeLabel = 6,
  kQdFieldThemeInputField = 7,
  kQdFieldThemeList = 8,
};

constexpr uint16_t kQdFieldDefaultScrollbarWidth = 20;
constexpr int16_t kQdFieldDefaultMargin = 8;

// One card's vertical scroll, kept for a field with a vertical scroll bar.
struct QdFieldSavedScroll {
  uint32_t cardId;
  int32_t vScroll;
};

// The field's embedded scroll bars, reached as the group's are.
using QdFieldScrollbarServices = QdEmbeddedScrollbarServices;
void QdFieldSetScrollbarServices(QdFieldScrollbarServices *services);
// Null until the controls library starts.
QdFieldScrollbarServices *QdFieldGetScrollbarServices();

// Makes fields take dropped text (field_drop.cpp), at start-up.
void QdFieldInstallDropServices();

// The start-up template every new field is copied from.
class QdField;
QdField *QdFieldGetTemplate();
// The field record class, registered at start-up.
void QdFieldRegisterRecordClass();

// The field whose text cursor is drawn, and whether it shows; the field that holds the
// selection is gActiveField; the field a press went to and the field of the last find.
extern QdObjectHandle gCursorField;
extern bool gCursorShown;
extern QdRectangle gCursorRects[2];
extern int16_t gCursorGoalX;
extern QdObjectHandle gClickField;
extern QdObjectHandle gActiveField;
// One stop every this many pixels for a field without a font; the default is eight spaces.
extern uint16_t gDefaultTabStop;

class QdField : public QdControl, public QdParagraphOwner {
 public:
  QdField();
  // The copy of initCopy: the text, tabs, scroll bars and label; no layout and no scroll.
  QdField(const QdField &source);
  ~QdField() override;

  // --- Identity and visiting ---
  QdChunkType getChunkType() const override { return kQdChunkTypeField; }
  const char *getTypeName() const override { return "field"; }
  bool acceptVisitor(QdObjectVisitor *visitor) override;
  bool visitChildren(uint32_t options, uint32_t part, QdObjectVisitor *visitor) override;
  // The newest version any card's text needs: blocks past 16-bit offsets need 8100.
  uint32_t getMinimumFileVersion() const override;
  QdControl *clone(bool place, uint32_t placement, bool offset) override;

  // --- Per-card texts (field.cpp) ---
  // The card's entry: a copy, or the entry itself taken out of the field, or a new empty one.
  QdCardData *getCardData(uint32_t cardId, bool copy);
  void setCardData(QdCardData *entries, uint32_t cardId);
  void pruneCardData() override;
  void resetCardData();
  void rekeyCardData(uint32_t cardId) override;
  QdParagraph *getParagraphsForCard(uint32_t cardId);
  // The entry of the card id (0 with shared text), made and appended when asked.
  QdCardData *findCardData(uint32_t cardId, bool create);
  bool hasSharedText() const { return getFlag(kQdFieldFlagSharedText); }
  // The id of the card whose text the field shows: 0 with shared text.
  uint32_t getShownCardId();

  // --- Open, close and layout (field.cpp) ---
  uint32_t open() override;
  uint32_t close() override;
  void relayoutAll(bool force);
  void notifyTextChanged();
  void fontsChanged() override;
  bool recomputeFonts(QdFont *parentFont, bool force) override;
  bool imageChanged(QdObject *image, bool deleted) override;
  // Rebinds and reopens every shown paragraph with the field's font, then resets the cursor.
  void reopenParagraphs();
  // Characters between two code-unit indices of the card's text (paragraph breaks count one).
  int32_t countChars(uint32_t cardId, int32_t from, int32_t to);
  void indicesToChars(uint32_t cardId, int32_t *io_from, int32_t *io_to);
  void charsToIndices(uint32_t cardId, int32_t charStart, int32_t charCount, int32_t *r_start,
                      int32_t *r_end);
  bool usesVisualCursorMovement() const { return cursorMovement == kQdFieldCursorMovementVisual; }
  bool isOpen() const { return openCount != 0; }

  // --- Stack-file record (field_record.cpp) ---
  QdIoStatus save(QdFileHandle *stream, uint32_t part, bool forceExtension, uint32_t version);
  QdIoStatus load(QdFileHandle *stream, QdStackFileReader &reader);
  // The field's entry of the extension block: its flags and its data bytes.
  std::vector<uint8_t> saveExtendedAttributes(uint32_t *r_flags) const;
  // Reads the entry's data; false when the data is shorter than its flags and counts say.
  bool loadExtendedAttributes(uint32_t entryFlags, const std::vector<uint8_t> &bytes);
  bool needsExtension() const;

  // --- Text area and cursor (field_text_area.cpp) ---
  QdRectangle getTextRect() const;
  int32_t getTextAreaWidth() const;
  int32_t getTextAreaHeight() const;
  int32_t getWrapWidth() const;
  int32_t getTextOriginX() const;
  int32_t getTextOriginY() const;
  int32_t currentVScroll() const { return vScroll; }
  int16_t currentFirstIndent() const { return firstIndent; }
  // The field's stops, else one of eight space widths (64 while closed); whether they are
  // grid columns.
  std::vector<uint16_t> getEffectiveTabStops(bool *r_grid) const;
  std::vector<uint32_t> getTabAligns() const;
  void getFirstTabStops(int32_t *r_first, int32_t *r_second) const;
  void resetCursor();
  void showCursor(bool scroll, bool setGoal);
  void placeCursor(bool scroll, bool setGoal, QdRectangle rectangle, int32_t paragraphTop,
                   int half);
  void eraseCursor();
  void drawCursor(QdDrawContext *context, const QdRectangle &area);
  void showDropCursor();
  void updateCursorShape();
  // True when the point (field coordinates) lies on selected text.
  bool isPointInSelection(int32_t x, int32_t y);
  void setCursorFromPoint(int32_t x, int32_t y);
  void startSelection(int32_t x, int32_t y, int unit);
  void extendSelection(int32_t x, int32_t y);
  void endSelection();
  void unselect(bool dropFocus, bool releaseClipboard);
  bool deleteSelection(bool force);
  int32_t unhiliteAllLines();
  void markSelectionLines();
  void relayoutFocused(bool layout, bool changed, bool redraw);
  void joinFocusedWithNext();
  void showFound();
  void clearFound();
  void drawText(QdDrawContext *context, const QdRectangle &area);
  void drawThreeDHilite(QdDrawContext *context, const QdRectangle &rectangle);
  void configureAsButtonMenu(QdStringRef text, uint16_t lineHeight, bool withScrollbar);
  void configureForComboBox(QdControl *button, QdStringRef text);
  // The top of a paragraph in field coordinates, walking from the first paragraph.
  int32_t getParagraphTop(const QdParagraph *paragraph) const;
  // The cursor of a paragraph at an index: x from the paragraph's line start, y from its top,
  // one pixel wide and as high as its line.
  bool getCursorRectangle(QdParagraph *paragraph, int32_t index, QdRectangle *r_rect);
  // The shown paragraph under a card point, its top and the index nearest the point.
  bool hitTest(int32_t x, int32_t y, QdParagraph **r_paragraph, int32_t *r_top, int32_t *r_index);
  // Replaces the shown card's text by plain text, one paragraph per line; no edit, so no
  // "textChanged".
  void setPlainText(QdStringRef text);

  // --- Drawing and scrolling (field_draw.cpp) ---
  bool draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) override;
  bool scrollHorizontally(int32_t delta, bool redraw) override;
  bool scrollVertically(int32_t delta, bool redraw) override;
  void readScrollbars() override;
  void layoutScrollbars();
  void resetScrollbars(bool moveThumbOnly);
  void forgetScrollbar(QdControl *scrollbar) override;
  void setRectangle(const QdRectangle &rectangle) override;
  void redrawTextRect(const QdRectangle &rectangle);
  uint32_t getThemeControlType() const override;
  uint32_t getThemeControlPart() const override { return 0; }
  uint32_t getThemeInfo() const;
  // The largest offsets the text scrolls to; never negative.
  int32_t getHScrollLimit() const;
  int32_t getVScrollLimit() const;
  QdRectangle getScrollViewRect(bool vertical) const;

  // --- What paragraphs ask of the field ---
  uint8_t getTextAlign() const override;
  int16_t getFirstIndent() const override { return firstIndent; }
  std::vector<uint16_t> getTabStops() const override;
  std::vector<uint32_t> getTabAlignments() const override { return getTabAligns(); }
  bool getHGrid() const override { return getFlag(kQdFieldFlagHGrid); }
  bool getVGrid() const override { return getFlag(kQdFieldFlagVGrid); }
  bool getDontWrap() const override { return getFlag(kQdFieldFlagDontWrap); }
  bool hasFixedLineHeight() const override { return getFlag(kQdFieldFlagFixedLineHeight); }
  QdTextDirection getTextDirection() const override;
  QdFont *getFieldFont() const override { return getFont(); }
  void getEffectiveFontAttributes(QdNameRef *r_name, uint16_t *r_size,
                                  uint16_t *r_style) const override;
  int32_t getContentWidth() const override { return getWrapWidth(); }
  int32_t getLeftMargin() const override { return leftMargin; }
  bool getLinkColors(QdColor *r_link, QdColor *r_hilite, QdColor *r_visited,
                     bool *r_underline) const override;
  void setDrawColor(QdDrawContext *context, uint32_t slot) const override;
  void drawBevel(QdDrawContext *context, const QdRectangle &rect, uint32_t width) const override;
  void drawSelectionBevel(QdDrawContext *context, const QdRectangle &rect) const override;
  uint32_t getSelectedTextSlot() const override;
  bool keepsSelectedListLabel() const override;
  QdParagraph *getFirstParagraph() const override { return paragraphs; }
  uint16_t findFontIndex(QdNameRef name, uint16_t size, uint16_t style) const override;
  bool getFontOfIndex(uint16_t index, QdNameRef *r_name, uint16_t *r_size,
                      uint16_t *r_style) const override;
  // Inline images: a whole number names an image by id, other text by name (field.cpp).
  QdObject *openImage(QdStringRef source) override;
  void closeImage(QdObject *image) override;
  void getImageSize(QdObject *image, int32_t *r_width, int32_t *r_height) const override;
  void drawImage(QdDrawContext *context, QdObject *image, int32_t x, int32_t y) const override;

  // Text ranges, find, sort, clipboard (field_ranges.cpp)
  // Indices count UTF-16 code units across the card's text, one for each paragraph break; card
  // id 0 is the current card (or the shared text).
  static int32_t getTextLength(QdParagraph *first);
  int32_t getParagraphOffset(const QdParagraph *paragraph) const;
  // Replaces the card's whole text: one paragraph a line, or, formatted, a paragraph at each
  // blank line with the single line feeds as spaces.
  bool setText(uint32_t cardId, QdStringRef text, bool formatted);
  // Replaces [from, to) by plain text (line feeds split paragraphs); from = INT32_MAX appends.
  bool replaceTextRange(uint32_t cardId, int32_t from, int32_t to, QdStringRef text, bool keepUndo,
                        int mode);
  // Takes the ring as the card's text, whole (from = INT32_MIN) or in place of [from, to);
  // with merge the joined paragraphs keep the ring's attributes.
  void setParagraphs(QdParagraph *ring, uint32_t cardId, int32_t from, int32_t to, bool merge);
  void replaceParagraphs(QdParagraph *ring, uint32_t cardId, bool merge);
  // Copies the ring in at the cursor of the open field.
  void insertParagraphs(QdParagraph *ring);
  int32_t getParagraphY(const QdParagraph *paragraph) const;
  int32_t getOffsetAtHeight(int32_t height) const;
  bool setSelection(int32_t from, int32_t to, bool takeFocus, bool redraw);
  bool getSelectionRange(bool wholeLines, int32_t *r_start, int32_t *r_end, bool anyField,
                         bool inCharacters);
  uint32_t getFirstHilitedLine();
  std::vector<uint32_t> getHilitedLines();
  void setHilitedLines(const uint32_t *numbers, uint32_t count, bool scroll);
  // A menu list hilites the line under a point inside its text area, and only that line.
  void hiliteLineAtPoint(int32_t x, int32_t y);

  // Under the last click or the pointer (field_pointer.cpp).
  enum PointerForm {
    kPointerCharText,
    kPointerCharChunk,
    kPointerWordText,
    kPointerWordChunk,
    kPointerLineChunk,
  };
  // The character, word (or link) or line at a card point, in code units; a point below the
  // last paragraph misses when asked.
  bool locateAtPoint(int32_t x, int32_t y, bool wholeLine, bool words, bool belowCheck,
                     bool includeBreak, int32_t *r_start, int32_t *r_end);
  bool locateCharAtPointer(bool line, bool word, bool click, int32_t *r_start, int32_t *r_end);
  // A new string: the text or chunk there, empty when nothing is there.
  QdStringRef describePointer(PointerForm form, bool click);
  // Chunk descriptions, each a new string (empty when there is nothing to describe).
  QdStringRef formatCharChunk(int32_t from, int32_t to, bool inCharacters);
  QdStringRef formatLineChunk(int32_t from, int32_t to);
  // The first and last lines (paragraphs) a range touches, as the line descriptions count them.
  struct LineSpan {
    QdParagraph *first = nullptr, *last = nullptr;
    int32_t firstLine = 0, lastLine = 0;
  };
  bool findLineSpan(int32_t from, int32_t to, LineSpan *r_span);
  QdStringRef formatLoc(int32_t index);
  bool getFoundRange(bool wholeLine, bool includeBreak, int32_t *r_start, int32_t *r_end);
  QdStringRef getFoundChunk();
  QdStringRef getFoundLine();
  QdStringRef getFoundLoc();
  QdStringRef getFoundText();
  QdStringRef getSelectedChunk();
  QdStringRef getSelectedLine();
  QdStringRef getSelectedLoc();
  QdStringRef getSelectedText();
  // The code-unit range a text function ("the selection", "the foundLine") names in the
  // field: its line forms span whole lines, without the last one's break.
  bool getFunctionRange(uint16_t functionId, int32_t *r_start, int32_t *r_end);
  // Widens a range to the lines it touches, as the line descriptions count them.
  bool spanLines(int32_t *io_start, int32_t *io_end);
  bool copyText(int32_t from, int32_t to, QdStringRef *r_text);
  // Searches the card's text on from the last found range (with record), never wrapping.
  bool find(QdStringOptions options, uint32_t cardId, uint32_t mode, QdStringRef text, bool record);
  // Lines and paragraphs keep their styles; any other unit sorts the plain text.
  bool sort(QdExecContext &ctx, uint32_t cardId, uint32_t chunkType, uint32_t order,
            uint32_t sortType, QdExpression *key);
  QdParagraph *copySelectedParagraphs();
  QdParagraph *copyRangeAsParagraphs(int32_t from, int32_t to);
  bool copySelectionAsStyledData(QdDataRef *r_data);
  void copySelection();
  void cutSelection();
  void copyRange(uint32_t cardId, int32_t from, int32_t to);
  void cutRange(uint32_t cardId, int32_t from, int32_t to);
  // One undo removes the paste and gives back the selection it replaced.
  QdParagraph *pasteParagraphs(QdParagraph *ring, bool free);
  void dropParagraphs(QdParagraph *ring, int32_t index);
  void deleteRangeWithUndo(int32_t from, int32_t to);
  bool getLinkRunAt(int32_t *io_start, int32_t *io_end, QdRectangle *r_rectangle, QdBlock **r_first,
                    QdBlock **r_last);
  bool getIndexLocation(int32_t index, int32_t *r_x, int32_t *r_y);
  // The ring of the card's text and its entry; the shown ring while the field shows that card.
  QdParagraph *getRingForCard(uint32_t cardId, QdCardData **r_entry);
  bool isShowing(const QdCardData *entry) const;
  void clearUndoOfField();
  void removeSelection();
  bool usesCardFieldForms();
  // Locked, closed or in a stack that cannot be changed.
  bool refusesEdits();
  // Undo entries of the field's edits; saved is the ring the edit removed (taken).
  void addTypingUndo(int32_t index, int32_t length, QdParagraph *saved);
  void addMoveUndo(int32_t index, int32_t oldIndex, int32_t length, QdParagraph *saved);
  void addDeleteUndo(int32_t index, QdParagraph *saved);
  uint32_t getShownCardIdIgnoringShare();

  // Export walk (field_export.cpp)
  QdFieldExportDefaults getExportDefaults() const;
  bool exportParagraphs(uint32_t flags, QdParagraph *first, int32_t start, int32_t end,
                        QdFieldExportCallback callback, void *context);
  bool exportParagraphsOfPart(uint32_t cardId, uint32_t flags, int32_t start, int32_t end,
                              QdFieldExportCallback callback, void *context);
  bool setPlainText(uint32_t cardId, QdStringRef text);

  // Properties (field_properties.cpp)
  const QdPropertyTable *getPropertyTable() const override;
  void setLeftMargin(int16_t margin) override;
  void setRightMargin(int16_t margin) override;
  void setTopMargin(int16_t margin) override;
  void setBottomMargin(int16_t margin) override;
  void setMargins(const QdControlMargins &margins) override;
  // Lays the text out again (forced) and scrolls back where it was; or from the top.
  void refreshKeepingScroll();
  void refreshFromTop();
  void refreshRecomputingFonts();
  void scrollTo(int32_t h, int32_t v);
  void setScrollValue(bool horizontal, int32_t value);
  void setLockOrTraversal(uint32_t bit, bool on);
  void setTraversalOn(bool on) override;
  void setSharedText(bool on);
  void setListBehavior(bool on);
  // Makes or removes a scroll bar; whether anything changed.
  bool setScrollbar(bool horizontal, bool on);
  uint32_t getStyle() const;
  void setStyle(uint32_t style);
  int32_t getAvailableWidth() const;
  int32_t getAvailableHeight() const;
  int32_t getFormattedWidth() const;
  int32_t getFormattedHeight() const;
  // 0 native, 1 UTF-16, 2 when the paragraphs differ.
  uint32_t getEncoding() const;
  bool copyTextOfRange(uint32_t cardId, int32_t start, int32_t end, QdStringRef *r_text);
  bool copyPlainTextOfRange(uint32_t cardId, int32_t start, int32_t end, QdStringRef *r_text);
  bool copyFormattedTextOfRange(uint32_t cardId, int32_t start, int32_t end, QdStringRef *r_text);
  // 1-based first and last characters.
  std::vector<QdFieldRange> getFlaggedRanges(uint32_t cardId);
  void setFlaggedRanges(uint32_t cardId, const std::vector<QdFieldRange> &ranges);
  void computePages(std::vector<uint32_t> *r_heights, std::vector<QdFieldRange> *r_ranges);

  // Cursor moves (field_cursor.cpp)
  bool hasVisualCursorMovement() const override { return usesVisualCursorMovement(); }
  // The move functions 23-46, 48 and 57: the cursor moves (or, with shift, the selection
  // grows), is shown, and "selectionChanged" follows; list fields move their hilite.
  void moveForKey(uint8_t code);
  // Scrolls so that the cursor's top stands at the middle of the text area.
  void centerCursor();
  // The scroll functions 49-56; the wheel does nothing without its scroll bar.
  void scrollForKey(uint8_t code);
  // The shown paragraph holding the field-wide index (paragraph breaks count one), the
  // offset inside it and its top; the last paragraph's end past the text.
  QdParagraph *findParagraphOfIndex(int32_t index, int32_t *r_offset, int32_t *r_top);
  // The field-wide index of a paragraph's offset.
  int32_t getIndexOfParagraph(const QdParagraph *paragraph, int32_t offset) const;
  // The selection (or the cursor, start = end) as field-wide indices; false without focus.
  bool getSelectionIndices(int32_t *r_start, int32_t *r_end);
  // Selects [start, end) of the shown text with the cursor at end, the focused paragraph
  // being the one holding end.
  void selectIndices(int32_t start, int32_t end);

  // Input and focus (field_input.cpp)
  bool keyDown(QdStringRef text, uint32_t key) override;
  bool mouseDown(uint16_t button) override;
  bool mouseUp(uint16_t button, bool release) override;
  bool doubleDown(uint16_t button) override;
  bool doubleUp(uint16_t button) override;
  bool mouseMove(int32_t x, int32_t y) override;
  void releaseMouseFocus() override;
  void trackTextDrop(int32_t x, int32_t y);
  void startDrag() override;
  // "internal" blinks the cursor, "internal2" scrolls while selecting or dragging.
  bool takeTimerMessage(QdNameRef message, QdAutoRef<QdProperListRef> &x_parameters) override;
  void takeKeyFocus() override;
  void releaseKeyFocus() override;
  int32_t getFocusBorderWidth() const override;
  void select() override;
  void undo(QdUndoRecord *record) override;
  bool hasKeyFocus() const { return (state & kQdObjectStateFocused) != 0; }

  // Editing by key maps (field_editing.cpp)
  // Runs the field function for a key; whether the key was consumed.
  bool runFunction(uint8_t code, QdStringRef text, uint32_t key);
  void insertTypedText(QdStringRef text);
  void deleteForKey(uint8_t code);
  void sendHelp();
  void undoKey();
  void cutKey();
  void copyKey();
  void pasteKey();
  // The clipboard's text in place of the selection, as one undo; false when the field refuses
  // edits or the clipboard holds no text.
  bool pasteFromClipboard();
  void tabKey(QdStringRef keyText);
  void focusKey(uint8_t code);
  void returnKey(uint8_t code);
  // Types the text at the cursor: a short string key by key with "keyDown" and "keyUp", a
  // long one whole.
  void insertKeyedString(QdStringRef text);
  // Input-method composition of the active field.
  void startComposition();
  void stopComposition(bool redraw, bool cancel);
  void setCompositionCursor(int32_t offset);
  void setCompositionHilite(int32_t start, int32_t length);
  bool getCompositionRange(int32_t *r_start, int32_t *r_end);
  void deleteCompositionText();
  bool getCompositionRect(QdRectangle *r_rect, int32_t index);
  // The text of the field-wide range as a new ring of paragraph copies (null when empty).
  QdParagraph *copyParagraphsOfRange(int32_t start, int32_t end);
  // Deletes the field-wide range, joining the paragraphs it spans.
  void deleteIndexRange(int32_t start, int32_t end);
  // Puts copies of the ring's paragraphs in at the field-wide index; the index after them.
  int32_t insertParagraphCopies(int32_t index, const QdParagraph *ring);

  // --- Members ---
  QdCardData *cardTexts = nullptr;
  QdCardData *currentCardText = nullptr;
  std::vector<QdFieldSavedScroll> savedScrolls;
  QdParagraph *paragraphs = nullptr;
  QdParagraph *previousParagraphs = nullptr;
  int32_t hScroll = 0;
  int32_t vScroll = 0;
  int32_t contentHeight = 0;
  uint16_t contentWidth = 0;
  int16_t firstIndent = 0;
  uint16_t maxAscent = 0;
  uint16_t maxDescent = 0;
  uint16_t fixedLineSpacing = 0;
  int32_t foundLength = 0;
  uint16_t scrollbarWidth = kQdFieldDefaultScrollbarWidth;
  std::vector<uint16_t> tabStops;
  std::vector<int32_t> tabAligns;
  QdParagraph *topParagraph = nullptr;
  int32_t topParagraphY = 0;
  QdParagraph *focusedParagraph = nullptr;
  int32_t focusedParagraphY = 0;
  QdParagraph *selectionFirstParagraph = nullptr;
  int32_t selectionFirstParagraphY = 0;
  QdParagraph *selectionLastParagraph = nullptr;
  int32_t foundStart = 0;
  // Owned child controls, present while their flags are set.
  QdControl *vScrollbar = nullptr;
  QdControl *hScrollbar = nullptr;
  QdAutoRef<QdStringRef> label;
  int32_t textDirection = kQdFieldDirectionAutomatic;
  int32_t cursorMovement = kQdFieldCursorMovementDefault;
  // Bits 0-3 keyboard type, 4-7 return-key type.
  uint8_t keyboardTypes = 0;
  bool pendingLayout = false;

  uint16_t tabStopCount() const { return uint16_t(tabStops.size()); }
  uint16_t tabAlignCount() const { return uint16_t(tabAligns.size()); }
  uint8_t getKeyboardType() const { return keyboardTypes & 0xF; }
  uint8_t getReturnKeyType() const { return keyboardTypes >> 4; }
  void setKeyboardType(uint8_t type) {
    keyboardTypes = uint8_t((keyboardTypes & 0xF0) | (type & 0xF));
  }
  void setReturnKeyType(uint8_t type) {
    keyboardTypes = uint8_t((keyboardTypes & 0x0F) | ((type & 0xF) << 4));
  }

 private:
  // Stores the shown paragraphs back into the head entry and forgets them.
  void storeShownParagraphs();
  // Deletes every entry but the head, which it returns.
  QdCardData *keepOnlyHeadEntry();
  void storeScroll(uint32_t cardId);
  void restoreScroll(uint32_t cardId);
  void adoptScrollbar(QdControl *bar);

  bool getExtraFlagNoFocusBorder() const { return (extraFlags & kQdExtraFlagNoFocusBorder) != 0; }

  // Where a mouse selection started, and the unit the press selects by.
  struct Anchor {
    QdParagraph *paragraph;
    int32_t index;
  };
  Anchor selectionAnchor_ = {nullptr, 0};
  // The fixed end of the current selection (the cursor when nothing is selected), which a
  // shift-press extends from; text may have changed since the last press.
  Anchor currentSelectionAnchor() const;
  int selectionUnit_ = 0;
  // A list's press that toggles its line, and the lines hilited when the press came, which a
  // run dragged or shift-pressed from the anchor adds to.
  bool listToggles_ = false;
  std::vector<QdParagraph *> listHilitesAtPress_;
  // Hilites the lines of a list from the anchor's to the paragraph's, in either order, and of
  // the others only those hilited at the press.
  void hiliteListRun(QdParagraph *anchor, QdParagraph *to);
  void setListCursorFromPoint(QdParagraph *hit, int32_t top);
  bool holdsParagraph(const QdParagraph *paragraph) const;
  // The name getEffectiveFontAttributes lends.
  mutable QdAutoRef<QdNameRef> effectiveFontName_;
};

// Closes every paragraph of a ring.
void QdFieldCloseParagraphs(QdParagraph *ring);
