// The engine's view of a clipboard: typed contents (text, styled text, RTF, HTML, images, file
// lists, serialised objects and private data) written as, and read from, the representations of
// a raw clipboard. Locks nest: the first refreshes from the desktop, the last unlock publishes
// what changed. Three exist for the whole run: the system clipboard, the selection clipboard
// and the drag board. Styled text needs the field's text services, which install the styled
// conversions: until they do every styled conversion answers nothing, and the styled forms
// that depend on one are left out.
#pragma once

#include <stdint.h>

#include "foundation/api/auto_ref.h"
#include "foundation/api/base.h"
#include "platform/linux-ui/raw_clipboard.h"

class QdClipboard {
 public:
  // Owns the raw clipboard.
  explicit QdClipboard(QdRawClipboard *raw, bool drag_board = false);
  ~QdClipboard();

  bool lock(bool skip_refresh = false);
  // Locks with a refresh, for callers that read what other programs put there.
  bool lockAndPull() { return lock(false); }
  bool unlock();
  bool isLocked() const { return lockCount_ != 0; }
  bool pullUpdates();
  bool pushUpdates(bool force);
  bool flushData() { return raw_->flushData(); }
  bool isOwned() const { return raw_->isOwned(); }
  bool isEmpty() const { return !raw_->hasItems() && !privateData_; }
  bool clear();
  void forgetExternalData();
  QdRawClipboard *getRawClipboard() { return raw_; }
  const QdRawClipboard *getRawClipboardConst() const { return raw_; }
  // Takes over the reference and releases the raw clipboard held before.
  void setRawClipboard(QdRawClipboard *raw);
  bool isDragBoard() const { return isDragBoard_; }

  bool addText(QdStringRef text);
  bool addStyledText(QdDataRef styled);
  bool addStyledTextFromArray(QdArrayRef styled);
  bool addRtfText(QdDataRef rtf);
  bool addHtmlText(QdStringRef html);
  bool addFileList(QdStringRef paths);
  bool addObjects(QdDataRef objects);
  bool addRtf(QdDataRef rtf);
  bool addHtml(QdStringRef html);
  bool addPng(QdDataRef png);
  bool addGif(QdDataRef gif);
  bool addJpeg(QdDataRef jpeg);
  bool addBmp(QdDataRef bmp);
  bool addWinMetafile(QdDataRef metafile);
  bool addWinEnhMetafile(QdDataRef metafile);
  // PNG, GIF, JPEG or BMP as the bytes show; false for anything else.
  bool addImage(QdDataRef image);

  bool hasText();
  bool hasStyledText();
  bool hasStyledTextCompatible();
  bool hasTextOrStyledText();
  bool hasRtf();
  bool hasHtml();
  bool hasObjects();
  bool hasFileList();
  bool hasPng();
  bool hasGif();
  bool hasJpeg();
  bool hasBmp();
  bool hasWinMetafile();
  bool hasWinEnhMetafile();
  bool hasImage();
  bool hasPrivateData() const { return bool(privateData_); }

  bool copyText(QdStringRef *r_text);
  bool copyStyledText(QdDataRef *r_styled);
  bool copyStyledTextArray(QdArrayRef *r_styled);
  bool copyRtfText(QdDataRef *r_rtf);
  bool copyHtmlText(QdStringRef *r_html);
  bool copyRtf(QdDataRef *r_rtf);
  bool copyHtml(QdStringRef *r_html);
  bool copyFileList(QdStringRef *r_paths);
  bool copyObjects(QdDataRef *r_objects);
  bool copyPng(QdDataRef *r_png);
  bool copyGif(QdDataRef *r_gif);
  bool copyJpeg(QdDataRef *r_jpeg);
  bool copyBmp(QdDataRef *r_bmp);
  bool copyWinMetafile(QdDataRef *r_metafile);
  bool copyWinEnhMetafile(QdDataRef *r_metafile);
  // The first of PNG, JPEG, GIF and the bitmap (as a BMP file) present.
  bool copyImage(QdDataRef *r_image);
  bool copyPrivateData(QdDataRef *r_data);
  // The bytes of a known type on the first item, as stored.
  bool copyRawRepresentation(uint32_t known_type, QdDataRef *r_data);

  // Kept in this wrapper only, never published; dropped when the desktop clipboard changes.
  bool setPrivateData(QdDataRef data);
  void discardPrivateData() { privateData_.reset(); }

  // 1 when an image form comes first on the first item, -1 a text form, 0 neither.
  int32_t getPreferredKind();

 private:
  template <typename Adder>
  bool add(bool replace_styled, Adder &&adder);
  bool addKnown(QdRawClipboardItem *item, uint32_t known_type, QdDataRef data);
  bool addTextRepresentations(QdRawClipboardItem *item, QdStringRef text);
  bool hasKnown(std::initializer_list<uint32_t> known_types, bool locking = true);
  bool copyKnown(uint32_t known_type, QdDataRef *r_data);

  QdRawClipboard *raw_;  // owned
  uint32_t lockCount_ = 0;
  QdAutoRef<QdDataRef> privateData_;
  bool dirty_ = false;
  bool isDragBoard_;
};

// Each makes a wrapper over a new raw clipboard: the system one kept in the process until a
// desktop clipboard replaces it, and detached ones for the selection and the drag board. The
// drag board starts with one lock held and cleared.
QdClipboard *QdClipboardCreateSystem();
QdClipboard *QdClipboardCreateSelection();
QdClipboard *QdClipboardCreateDrag();

// The styled-text conversions; each answers a new value or false. The field's text services,
// which stand above this library, install them; until then none has anything to answer.
bool QdClipboardStyledTextToText(QdDataRef styled, QdStringRef *r_text);
bool QdClipboardStyledTextToRtf(QdDataRef styled, QdDataRef *r_rtf);
bool QdClipboardStyledTextToHtml(QdDataRef styled, QdStringRef *r_html);
bool QdClipboardStyledTextToArray(QdDataRef styled, QdArrayRef *r_array);
bool QdClipboardStyledTextFromRtf(QdDataRef rtf, QdDataRef *r_styled);
bool QdClipboardStyledTextFromHtml(QdStringRef html, QdDataRef *r_styled);
bool QdClipboardStyledTextFromArray(QdArrayRef array, QdDataRef *r_styled);
bool QdClipboardStyledTextFromText(QdStringRef text, QdDataRef *r_styled);

// The converters behind them; a null entry answers nothing.
struct QdClipboardStyledTextConverters {
  bool (*toText)(QdDataRef styled, QdStringRef *r_text);
  bool (*toRtf)(QdDataRef styled, QdDataRef *r_rtf);
  bool (*toHtml)(QdDataRef styled, QdStringRef *r_html);
  bool (*toArray)(QdDataRef styled, QdArrayRef *r_array);
  bool (*fromRtf)(QdDataRef rtf, QdDataRef *r_styled);
  bool (*fromHtml)(QdStringRef html, QdDataRef *r_styled);
  bool (*fromArray)(QdArrayRef array, QdDataRef *r_styled);
  bool (*fromText)(QdStringRef text, QdDataRef *r_styled);
};
// Installs the converters (copied); null removes them.
void QdClipboardSetStyledTextConverters(const QdClipboardStyledTextConverters *converters);

// The image file kind the bytes start with.
bool QdClipboardDataIsPng(QdDataRef data);
bool QdClipboardDataIsGif(QdDataRef data);
bool QdClipboardDataIsJpeg(QdDataRef data);
bool QdClipboardDataIsBmp(QdDataRef data);

// The system clipboard that copy, cut and paste use, the selection clipboard and the drag
// board.
extern QdClipboard *gClipboard;
extern QdClipboard *gSelectionClipboard;
extern QdClipboard *gDragBoard;
