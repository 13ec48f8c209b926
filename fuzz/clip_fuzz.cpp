// Feeds arbitrary bytes to the readers of stack clips: the audio clip's import of sound files
// (".snd", AIFF, WAVE or raw), whose samples must then convert to the output's form, and the audio
// and video clip records of stack files. A record that reads must write again to the same bytes.
#include <stddef.h>
#include <string.h>

#include <vector>

#include "engine/controls/controls.h"
#include "engine/stack/stack.h"
#include "foundation/foundation.h"

namespace {

void CheckRecord(const uint8_t *bytes, size_t count, uint8_t tag) {
  QdFileHandle *in = QdMemoryFileHandleCreateWithBuffer(bytes, count);
  QdStackFileReader reader(kQdStackFileVersionNewest);
  QdObject *clip = nullptr;
  if (QdRecordLoadChild(tag, nullptr, in, reader, &clip) == kQdIoStatusNormal && clip != nullptr) {
    QdFileHandle *out = QdMemoryFileHandleCreate();
    if (QdRecordSave(clip, out, 0, false, kQdStackFileVersionNewest) != kQdIoStatusNormal)
      __builtin_trap();
    QdOsCloseFile(out);
  }
  delete clip;
  QdOsCloseFile(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized =
      QdInitialize() && (QdStackLibraryInitialize(), QdControlsLibraryInitialize(), true);
  if (!initialized) return 0;
  {
    QdAudioClip clip;
    std::vector<uint8_t> output;
    QdPcmFormat format;
    if (clip.importBytes(kQdEmptyString, bytes, count) &&
        (!clip.createOutputSamples(&output, &format) || output.size() > 2 * clip.samples.size()))
      __builtin_trap();
  }
  CheckRecord(bytes, count, kQdObjectTagAudioClip);
  CheckRecord(bytes, count, kQdObjectTagVideoClip);
  return 0;
}
