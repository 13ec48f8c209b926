// Feeds arbitrary bytes to the paragraph and block record reader. The first byte picks the
// stack version and whether the record has attributes; every paragraph that loads must keep
// blocks that cover its text, and must save and load again. The same bytes go through the
// reader in place (a memory handle) and the field-by-field one (a handle without a view),
// which must agree on the status, the text, the blocks and where the record ends. A paragraph
// saves the same bytes before and after anything asks for its text and blocks.
#include <stdlib.h>

#include "engine/script/script.h"
#include "engine/text/text.h"
#include "graphics/graphics.h"
#include "platform/linux-system/linux_system.h"
#include "tests/engine/stack/stack_io_support.h"

namespace {

const uint32_t kVersions[] = {1300, 2000, 2400, 5500, 7000, 8100};

bool SameBlocks(const QdParagraph &one, const QdParagraph &other) {
  const std::vector<QdBlock *> mine = one.listBlocks(), theirs = other.listBlocks();
  if (mine.size() != theirs.size()) return false;
  for (size_t i = 0; i < mine.size(); i++)
    if (mine[i]->getIndex() != theirs[i]->getIndex() ||
        mine[i]->getLength() != theirs[i]->getLength() ||
        mine[i]->getFlags() != theirs[i]->getFlags())
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdScriptStateInitialize();
  if (!initialized) abort();
  if (count < 1 || count > (1 << 16)) return 0;
  const uint32_t version = kVersions[bytes[0] % 6];
  const bool hasAttributes = (bytes[0] & 0x80) != 0;
  QdFileHandle *stream = QdMemoryFileHandleCreateWithBuffer(bytes + 1, count - 1);
  if (stream == nullptr) abort();
  const bool mapped = (bytes[0] & 0x40) != 0;
  QdParagraph paragraph;
  const QdIoStatus status = paragraph.load(stream, version, hasAttributes, mapped);
  // The same record saved as loaded, with what the load leaves to make still unmade.
  QdFileHandle *asLoaded = QdMemoryFileHandleCreate();
  QdIoStatus asLoadedStatus = kQdIoStatusError;
  if (status == kQdIoStatusNormal) {
    QdFileHandle *again = QdMemoryFileHandleCreateWithBuffer(bytes + 1, count - 1);
    QdParagraph unmade;
    if (again == nullptr || unmade.load(again, version, hasAttributes, mapped) != status) abort();
    asLoadedStatus = unmade.save(asLoaded, 8100);
    QdOsCloseFile(again);
  }
  StreamedHandle stepwise(Bytes(bytes + 1, bytes + count));
  QdIoStatus stepwiseStatus = kQdIoStatusNormal;
  QdParagraph *other = QdParagraph::CreateByLoading(&stepwise, version, hasAttributes, mapped,
                                                    nullptr, &stepwiseStatus);
  if (stepwiseStatus != status || !other->blocksCoverText() ||
      !QdStringIsEqualTo(other->getText(), paragraph.getText(), kQdStringOptionCompareExact) ||
      !SameBlocks(paragraph, *other) ||
      (status == kQdIoStatusNormal && QdOsTell(&stepwise) != QdOsTell(stream)))
    abort();
  delete other;
  if (status == kQdIoStatusNormal) {
    if (!paragraph.blocksCoverText()) abort();
    QdFileHandle *copy = QdMemoryFileHandleCreate();
    const QdIoStatus copyStatus = paragraph.save(copy, 8100);
    if (copyStatus != asLoadedStatus || QdOsGetFileSize(copy) != QdOsGetFileSize(asLoaded)) abort();
    std::vector<uint8_t> made(QdOsGetFileSize(copy)), loaded(made.size());
    if (QdOsSeekSet(copy, 0) && QdOsSeekSet(asLoaded, 0) &&
        (QdOsReadFixed(made.data(), made.size(), copy) != kQdOsStatusNormal ||
         QdOsReadFixed(loaded.data(), loaded.size(), asLoaded) != kQdOsStatusNormal ||
         made != loaded))
      abort();
    if (copyStatus == kQdIoStatusNormal && QdOsSeekSet(copy, 1)) {
      QdParagraph again;
      if (again.load(copy, 8100, paragraph.hasAttributes()) != kQdIoStatusNormal ||
          !again.blocksCoverText() || again.getTextLength() != paragraph.getTextLength())
        abort();
    }
    QdOsCloseFile(copy);
  }
  if (!paragraph.blocksCoverText()) abort();
  QdOsCloseFile(asLoaded);
  QdOsCloseFile(stream);
  QdErrorReset();
  return 0;
}
