// Another program's clipboard data: the first byte picks the format it is offered under, the
// rest are its bytes, read through an external item of a raw clipboard as the clipboard model
// reads them (text, file lists, HTML, images), then offered back to the desktop.
#include <stdlib.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "platform/linux-ui/clipboard_transfer.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

const char *const kTypes[] = {"CF_UNICODETEXT", "HTML Format", "CF_HDROP", "CF_DIBV5",
                              "PNG",            "CF_TEXT",     "Rich Text Format"};

class Offer : public QdClipboardForeignSource {
 public:
  Offer(std::string type, std::string bytes) : type_(std::move(type)), bytes_(std::move(bytes)) {}
  bool listTypes(std::vector<std::string> *r_types) override {
    r_types->push_back(type_);
    return true;
  }
  bool fetch(const std::string &type, std::string *r_bytes) override {
    return QdClipboardImportFromDesktop(type, reinterpret_cast<const uint8_t *>(bytes_.data()),
                                        bytes_.size(), r_bytes);
  }

 private:
  std::string type_, bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize();
  if (!initialized) abort();
  if (count == 0 || count > (1 << 20)) return 0;
  const std::string type = kTypes[bytes[0] % (sizeof(kTypes) / sizeof(kTypes[0]))];

  QdClipboard *board = QdClipboardCreateSelection();
  QdRawClipboardBase *raw = new QdDetachedRawClipboard;
  board->setRawClipboard(raw);
  Offer *offer = new Offer(type, std::string(reinterpret_cast<const char *>(bytes + 1), count - 1));
  raw->setForeignSource(offer);
  offer->release();

  QdAutoRef<QdStringRef> text, paths, html;
  QdAutoRef<QdDataRef> image, rtf, stored;
  board->copyText(&text);
  board->copyFileList(&paths);
  board->copyHtml(&html);
  board->copyImage(&image);
  board->copyRtf(&rtf);
  board->getPreferredKind();
  QdRawClipboardItem *item = raw->getItemAtIndex(0);
  if (item != nullptr) {
    QdRawClipboardItemRep *rep = item->fetchRepresentationAtIndex(0);
    if (rep != nullptr) stored.reset(rep->copyData());
    item->release();
  }
  if (stored) {
    std::string out;
    QdClipboardExportForDesktop(type, QdDataGetBytePtr(stored), QdDataGetLength(stored), &out);
  }
  delete board;
  QdErrorReset();
  return 0;
}
