// Field text layout and records against their peers in the same run: laying out mixed text
// (tabs, one right-to-left paragraph) at 400 pixels, cold and warm, against Pango wrapping the
// same paragraphs; re-laying one long paragraph after each appended character against Pango
// re-laying it; and loading and saving a field's paragraphs at 7000 and 8100 against plain
// reads and writes of the same bytes through the project's file handles.
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/text/text.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"
#include "platform/linux-system/linux_system.h"

namespace {

// Both sides wrap at this one width: BenchField returns it as the content width, and PangoPeer
// scales it to Pango units. Changing it for one side alone would make the line breaking, and so
// the times, incomparable.
constexpr int32_t kWidth = 400;

// Stands in for a field: it gives paragraphs the font and width they ask their owner for, so
// layout can run without a stack or a window.
class BenchField : public QdParagraphOwner {
 public:
  QdFont *font = nullptr;
  QdFont *getFieldFont() const override { return font; }
  int32_t getContentWidth() const override { return kWidth; }
};

// The static initialiser runs the library start-up once, on the first call, and the font is
// created only after it. The object is never freed, so the owner pointer given to each paragraph
// stays valid for the whole run.
BenchField &Field() {
  static BenchField *field = [] {
    QdInitialize();
    QdScriptStateInitialize();
    QdGInitialize();
    QdGPlatformInitialize();
    QdTextLibraryInitialize();
    auto *made = new BenchField;
    QdFontCreate(QdNAME("DejaVu Sans"), 0, 12, &made->font);
    return made;
  }();
  return *field;
}

// Paragraphs of about 400 characters of words, some with tabs, one in Hebrew; salt makes the
// words of one run differ from another's.
std::vector<std::u16string> MixedText(int64_t bytes, int64_t salt) {
  std::vector<std::u16string> paragraphs;
  int64_t total = 0;
  // Length is counted in UTF-16 units and only whole paragraphs are added, so the total can pass
  // the request. Paragraphs end between 400 and 407 units, so a request for 20000 gives 50 of
  // them, while 400 gives just one.
  for (int64_t p = 0; total < bytes; p++) {
    std::u16string text;
    for (int w = 0; text.size() < 400; w++) {
      // Only the fourth paragraph is right-to-left, so a request small enough to stop earlier has
      // none. The phrase is 10 units long, and 40 repeats reach 400 exactly.
      if (p == 3) {
        text += u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ";
        continue;
      }
      // With p and w both 0, salt 1000 gives "word3" and salt 2000 gives "word6", so each further
      // 1000 moves the numbers on by 3, modulo 997.
      const std::string word = "word" + std::to_string((p * 31 + w * 7 + salt) % 997);
      text.append(word.begin(), word.end());
      text += (w % 9 == 8) ? u'\t' : u' ';
    }
    total += int64_t(text.size());
    paragraphs.push_back(std::move(text));
  }
  return paragraphs;
}

// The returned vector owns the paragraphs. Each one gets its owner and text before it is opened
// with the font, and is not laid out yet, which leaves the first layout for the caller to time.
std::vector<std::unique_ptr<QdParagraph>> Paragraphs(const std::vector<std::u16string> &texts) {
  std::vector<std::unique_ptr<QdParagraph>> paragraphs;
  for (const std::u16string &text : texts) {
    QdAutoRef<QdStringRef> string;
    QdStringCreateWithChars(text.data(), uint32_t(text.size()), &string);
    auto paragraph = std::make_unique<QdParagraph>();
    paragraph->setField(&Field());
    paragraph->setText(string);
    paragraph->open(Field().font);
    paragraphs.push_back(std::move(paragraph));
  }
  return paragraphs;
}

// The line total gives callers a result to keep alive, so the compiler cannot drop the work.
// Calling this twice on the same paragraphs is what separates the cold figure from the warm one.
int64_t LayOut(std::vector<std::unique_ptr<QdParagraph>> &paragraphs) {
  int64_t lines = 0;
  for (auto &paragraph : paragraphs) {
    paragraph->layout(true, false);
    lines += paragraph->countLines();
  }
  return lines;
}

// Members are initialised in the order they are declared, so the map must stay above the context
// made from it. Each instance makes its own font map instead of using Pango's shared default one.
struct PangoPeer {
  PangoFontMap *map = pango_cairo_font_map_new();
  PangoContext *context = pango_font_map_create_context(map);
  PangoFontDescription *description = pango_font_description_from_string("DejaVu Sans");
  PangoPeer() { pango_font_description_set_absolute_size(description, 15 * PANGO_SCALE); }
  ~PangoPeer() {
    pango_font_description_free(description);
    g_object_unref(context);
    g_object_unref(map);
  }
  // The caller owns the returned layout and must unref it.
  PangoLayout *Layout() {
    PangoLayout *layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_width(layout, kWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    return layout;
  }
  // Setting the text only stores a copy, which is why the UTF-8 buffer can be freed at once;
  // asking for the line count is what forces Pango to wrap. The conversion from UTF-16 is part of
  // the measured time.
  static int64_t Wrap(PangoLayout *layout, const std::u16string &text) {
    gchar *utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2 *>(text.data()),
                                  glong(text.size()), nullptr, nullptr, nullptr);
    pango_layout_set_text(layout, utf8, -1);
    g_free(utf8);
    return pango_layout_get_line_count(layout);
  }
};

void BM_LayOutMixedText(benchmark::State &state) {
  BenchField &field = Field();
  if (field.font == nullptr) state.SkipWithError("no font");
  double cold = 0, warm = 0, theirs = 0;
  int64_t round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new salt each round changes the words, so the cold pass does not meet the previous round's
    // text again.
    const std::vector<std::u16string> texts = MixedText(state.range(0), ++round * 1000);
    std::vector<std::unique_ptr<QdParagraph>> paragraphs = Paragraphs(texts);
    state.ResumeTiming();
    // The order matters: this pass must be the first over these new paragraphs, as the next line
    // repeats it for the warm time.
    cold += qd_bench::Seconds([&] { benchmark::DoNotOptimize(LayOut(paragraphs)); });
    warm += qd_bench::Seconds([&] { benchmark::DoNotOptimize(LayOut(paragraphs)); });
    PangoPeer peer;
    theirs += qd_bench::Seconds([&] {
      int64_t lines = 0;
      for (const std::u16string &text : texts) {
        PangoLayout *layout = peer.Layout();
        lines += PangoPeer::Wrap(layout, text);
        g_object_unref(layout);
      }
      benchmark::DoNotOptimize(lines);
    });
  }
  const double rounds = double(state.iterations());
  state.counters["warm_s"] = warm / rounds;
  state.counters["warm_ratio"] = theirs > 0 ? warm / theirs : 0;
  qd_bench::ReportPeer(state, "pango", cold / rounds, theirs / rounds);
}

void BM_RelayOutWhileTyping(benchmark::State &state) {
  BenchField &field = Field();
  double ours = 0, theirs = 0;
  // One tenth of the starting length is typed: 100 characters for a paragraph of 1000.
  const int64_t appended = state.range(0) / 10;
  for (auto _ : state) {
    state.PauseTiming();
    // Only the first generated paragraph is taken, about 400 units, so the next line keeps adding
    // others, salted by the current length, until the resize can cut the text to the exact length.
    std::u16string text = MixedText(state.range(0), 5)[0];
    while (int64_t(text.size()) < state.range(0)) text += MixedText(400, int64_t(text.size()))[0];
    text.resize(size_t(state.range(0)));
    std::vector<std::unique_ptr<QdParagraph>> paragraphs = Paragraphs({text});
    QdParagraph &paragraph = *paragraphs[0];
    // The full first layout and the move of the cursor to the end stay outside the timed part, so
    // the loop measures only appending and re-laying.
    paragraph.layout(true, false);
    paragraph.setCursor(paragraph.getTextLength());
    state.ResumeTiming();
    ours += qd_bench::Seconds([&] {
      for (int64_t i = 0; i < appended; i++) {
        // Every sixth character is a space, giving words of five letters that can wrap.
        paragraph.insertText(QdSTR(i % 6 == 5 ? " " : "x"));
        paragraph.layout(false, false);
      }
    });
    PangoPeer peer;
    // One layout serves all steps here, but each step hands it the whole grown text again.
    PangoLayout *layout = peer.Layout();
    theirs += qd_bench::Seconds([&] {
      for (int64_t i = 0; i < appended; i++) {
        text += i % 6 == 5 ? u' ' : u'x';
        benchmark::DoNotOptimize(PangoPeer::Wrap(layout, text));
      }
    });
    g_object_unref(layout);
  }
  (void)field;
  const double rounds = double(state.iterations());
  qd_bench::ReportPeer(state, "pango", ours / rounds, theirs / rounds);
}

void BM_LoadAndSaveField(benchmark::State &state) {
  Field();
  const uint32_t version = uint32_t(state.range(1));
  std::vector<std::u16string> texts;
  for (int64_t i = 0; i < state.range(0); i++) {
    const std::string line = "line " + std::to_string(i) + " of the field\tand a tab";
    texts.emplace_back(line.begin(), line.end());
  }
  std::vector<std::unique_ptr<QdParagraph>> paragraphs = Paragraphs(texts);
  // The first round also touches the loaded records' memory for the first time; it is
  // reported on its own beside the warm rounds.
  double ours = 0, theirs = 0, cold_ours = 0, cold_theirs = 0;
  for (auto _ : state) {
    // The running totals are kept so that the first round's share can be taken out below.
    const double ours_before = ours, theirs_before = theirs;
    QdFileHandle *out = QdMemoryFileHandleCreate();
    // The loaded paragraphs are linked into a ring, as a field's loader links them.
    QdParagraph *loaded = nullptr;
    size_t loadedCount = 0;
    ours += qd_bench::Seconds([&] {
      // As a field saves its paragraphs: the font index they inherit is found once.
      QdInheritedFontIndex fonts;
      for (auto &paragraph : paragraphs) paragraph->save(out, version, &fonts);
      // Saving leaves the position at the end of the data, so loading needs this rewind.
      QdOsSeekSet(out, 0);
      for (size_t i = 0; i < paragraphs.size(); i++) {
        uint8_t tag = 0;
        // The tag byte is consumed here, and the loader learns of it only through the comparison
        // with 26.
        if (QdIoReadUInt8(&tag, out) != kQdIoStatusNormal) break;
        QdIoStatus status = kQdIoStatusNormal;
        QdParagraph *paragraph =
            QdParagraph::CreateByLoading(out, version, tag == 26, false, &Field(), &status);
        // The list call works on a base-class pointer, so the head goes through a local and is
        // cast back. The first paragraph starts from a null head.
        QdListNode *head = loaded;
        paragraph->appendTo(&head);
        loaded = static_cast<QdParagraph *>(head);
        if (status != kQdIoStatusNormal) break;
        loadedCount++;
      }
    });
    // Copying the saved bytes out is not timed; it gives the peer exactly the data that was just
    // written.
    const uint64_t size = QdOsGetFileSize(out);
    std::vector<uint8_t> bytes(size);
    QdOsSeekSet(out, 0);
    QdOsReadFixed(bytes.data(), size, out);
    QdOsCloseFile(out);
    theirs += qd_bench::Seconds([&] {
      QdFileHandle *plain = QdMemoryFileHandleCreate();
      // The same bytes written and read back in pieces of a paragraph's size.
      const uint64_t piece = size / std::max<uint64_t>(paragraphs.size(), 1) + 1;
      for (uint64_t at = 0; at < size; at += piece)
        QdOsWrite(bytes.data() + at, 1, std::min(piece, size - at), plain);
      QdOsSeekSet(plain, 0);
      std::vector<uint8_t> back(piece);
      for (uint64_t at = 0; at < size; at += piece)
        QdOsReadFixed(back.data(), std::min(piece, size - at), plain);
      QdOsCloseFile(plain);
    });
    QdParagraphDeleteRing(loaded);
    // A load that stopped early shows up as a lower count, so a partial load is not reported as a
    // fast one.
    if (loadedCount != paragraphs.size()) state.SkipWithError("paragraphs lost");
    // Zero marks that no round has been recorded yet, so later rounds leave the cold figures
    // alone.
    if (cold_ours == 0) cold_ours = ours - ours_before, cold_theirs = theirs - theirs_before;
  }
  const double rounds = double(state.iterations());
  state.counters["cold_ratio"] = cold_theirs > 0 ? cold_ours / cold_theirs : 0;
  // With six iterations this leaves five warm rounds; the ReportPeer averages below still include
  // the first.
  const double warm_theirs = theirs - cold_theirs;
  state.counters["warm_ratio"] = warm_theirs > 0 ? (ours - cold_ours) / warm_theirs : 0;
  qd_bench::ReportPeer(state, "file_handles", ours / rounds, theirs / rounds);
}

BENCHMARK(BM_LayOutMixedText)
    ->Arg(qd_bench::Size(20000, 1 << 20))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_RelayOutWhileTyping)
    ->Arg(qd_bench::Size(1000, 10000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// The first argument is the number of paragraphs and the second the file version passed to saving
// and loading.
BENCHMARK(BM_LoadAndSaveField)
    ->Args({qd_bench::Size(1000, 100000), 7000})
    ->Args({qd_bench::Size(1000, 100000), 8100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

}  // namespace
