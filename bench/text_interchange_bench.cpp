// Speed of the styled-text converters against peers, in the same run: reading RTF against
// unrtf converting the same file to text, reading HTML against libxml2's HTML parser, and
// writing styled paragraphs as HTML against libxml2 serialising an equivalent tree.
#include <benchmark/benchmark.h>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "bench/bench_support.h"
#include "engine/script/script.h"
#include "engine/text/html.h"
#include "engine/text/rtf.h"
#include "engine/text/text.h"

namespace {

// Builds documents by repeating one paragraph up to a requested size and measures reading and
// writing them. The library and libxml2 take turns within each iteration, so both means divide by
// the same count, while unrtf is a separate process and runs in a few rounds after the loop. The
// reading tests include freeing the result on both sides; the writing test makes its paragraphs
// and its tree once and reuses them. Every benchmark must call this first: it starts the library
// and script state once and aborts if either fails.
void Start() {
  static bool started = QdInitialize() && QdScriptStateInitialize();
  if (!started) abort();
}

std::string RtfDocument(size_t size) {
  // The header gives the paragraphs what they refer to: font 1 with the Cyrillic character set
  // 204, and a colour table whose empty first entry is the default, so \cf1 is red and \cf0 goes
  // back to the default.
  std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0 Serif;}{\\f1\\fnil\\fcharset204 Cyr;}}\n"
      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n";
  // Covers the main ways a reader has to decode text: a hex byte in the default code page, a
  // Unicode escape with '?' as its fallback, hex bytes whose meaning depends on the current font,
  // and a field with an instruction and a result.
  const std::string paragraph =
      "\\pard\\qc Some \\b bold\\b0  and \\i italic\\i0  text with \\cf1 colour\\cf0 , caf\\'e9 "
      "\\u945? and {\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}{\\fldrslt a link}}, "
      "{\\f1 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2} and \\super 2\\nosupersub .\\par\n";
  while (rtf.size() + paragraph.size() < size) rtf += paragraph;
  // Closes the group opened by the header. The loop stops before a paragraph would reach the size,
  // so this brace still fits within it.
  return rtf + "}";
}

std::string HtmlDocument(size_t size) {
  std::string html;
  // Pure ASCII, with the accented and Greek letters written as entities, so the encoding named to
  // a parser does not change the text.
  const std::string paragraph =
      "<p align=\"center\">Some <b>bold</b> and <i>italic</i> text with <font "
      "color=\"#FF0000\">colour</font>, caf&eacute; &alpha; and <a href=\"http://example.com/\">"
      "a link</a>, <font face=\"Serif\" size=\"14\">sized</font> and <sup shift=\"-4\">2</sup>."
      "</p>\n";
  while (html.size() + paragraph.size() < size) html += paragraph;
  // Empty when the size is no larger than one paragraph, as there is no header to fall back on.
  return html;
}

void BM_ReadRtf(benchmark::State &state) {
  Start();
  const std::string rtf = RtfDocument(size_t(state.range(0)));
  double ours = 0;
  for (auto _ : state) {
    const double seconds = qd_bench::Seconds([&] {
      QdParagraph *paragraphs =
          QdFieldParagraphsFromRtf(QdParagraphOwnerGetDefault(), rtf.data(), rtf.size());
      // Freed inside the measured section, so the time covers the whole life of the paragraphs.
      QdParagraphDeleteRing(paragraphs);
    });
    // The benchmark is registered with manual time, so this value is what gets reported; it has to
    // be set in every iteration.
    state.SetIterationTime(seconds);
    ours += seconds;
  }
  // unrtf converting the same file to text, with its output thrown away.
  double theirs = 0;
  const std::string path = qd_bench::TempFile(rtf);
  // The shell's command -v succeeds only when unrtf is installed. Otherwise the peer time stays 0,
  // and the printed comparison below, which divides by it, is skipped.
  if (!path.empty() && system("command -v unrtf >/dev/null 2>&1") == 0) {
    const std::string command = "unrtf --text --nopict " + path + " >/dev/null 2>&1";
    // Each round includes starting the process and reading the file, which the library's time does
    // not.
    for (int round = 0; round < qd_bench::kPeerRounds; round++)
      qd_bench::KeepBest(&theirs, qd_bench::Seconds([&] {
                           if (system(command.c_str()) != 0) abort();
                         }));
  }
  // Removed whether or not unrtf ran.
  if (!path.empty()) unlink(path.c_str());
  const double mean = ours / double(state.iterations());
  qd_bench::ReportPeer(state, "unrtf", mean, theirs);
  if (theirs > 0) printf("read RTF %zu bytes: %.3f s; unrtf %.3f s; ratio %.2f\n", rtf.size(), mean, theirs, mean / theirs);
  state.SetBytesProcessed(state.iterations() * int64_t(rtf.size()));
}
BENCHMARK(BM_ReadRtf)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {64 << 10, 10 << 20});
})->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadHtml(benchmark::State &state) {
  Start();
  const std::string html = HtmlDocument(size_t(state.range(0)));
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const double seconds = qd_bench::Seconds([&] {
      QdParagraph *paragraphs =
          QdFieldParagraphsFromHtml(QdParagraphOwnerGetDefault(), html.data(), html.size(), false);
      QdParagraphDeleteRing(paragraphs);
    });
    state.SetIterationTime(seconds);
    ours += seconds;
    // Measured separately and not passed to SetIterationTime, so the peer's work lengthens the run
    // but not the reported time.
    theirs += qd_bench::Seconds([&] {
      // The flags stop libxml2 from printing its complaints about the markup and from using the
      // network.
      htmlDocPtr doc = htmlReadMemory(html.data(), int(html.size()), nullptr, "windows-1252",
                                      HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                          HTML_PARSE_NONET);
      if (doc == nullptr) abort();
      xmlFreeDoc(doc);
    });
  }
  const double mean = ours / double(state.iterations());
  const double peer = theirs / double(state.iterations());
  qd_bench::ReportPeer(state, "libxml2", mean, peer);
  printf("read HTML %zu bytes: %.3f s; libxml2 %.3f s; ratio %.2f\n", html.size(), mean, peer,
         mean / peer);
  state.SetBytesProcessed(state.iterations() * int64_t(html.size()));
}
BENCHMARK(BM_ReadHtml)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {64 << 10, 10 << 20});
})->UseManualTime()->Unit(benchmark::kMillisecond);

// The tree libxml2 serialises: the same paragraphs with the same inline elements and text.
htmlDocPtr EquivalentTree(size_t size) {
  htmlDocPtr doc = htmlNewDocNoDtD(nullptr, nullptr);
  // The body element is the root itself, with no html element around it, since the source text is
  // a bare run of paragraphs.
  xmlNodePtr body = xmlNewDocNode(doc, nullptr, BAD_CAST "body", nullptr);
  xmlDocSetRootElement(doc, body);
  size_t written = 0;
  // A fixed estimate of one paragraph's markup; nothing is measured while building. For 64 KB the
  // loop makes 284 paragraphs, because 284 times 230 is 65320 and one more would pass 65536.
  const size_t perParagraph = 230;
  while (written + perParagraph < size) {
    xmlNodePtr p = xmlNewChild(body, nullptr, BAD_CAST "p", nullptr);
    xmlNewProp(p, BAD_CAST "align", BAD_CAST "center");
    // Children are written out in the order they are added, so text and elements must alternate
    // here just as they do in the paragraph.
    xmlAddChild(p, xmlNewText(BAD_CAST "Some "));
    xmlNewTextChild(p, nullptr, BAD_CAST "b", BAD_CAST "bold");
    xmlAddChild(p, xmlNewText(BAD_CAST " and "));
    xmlNewTextChild(p, nullptr, BAD_CAST "i", BAD_CAST "italic");
    xmlAddChild(p, xmlNewText(BAD_CAST " text with "));
    xmlNodePtr font = xmlNewTextChild(p, nullptr, BAD_CAST "font", BAD_CAST "colour");
    xmlNewProp(font, BAD_CAST "color", BAD_CAST "#FF0000");
    // libxml2 keeps its strings in UTF-8, so the two letters are given as byte pairs. The space
    // after each pair also ends the hex escape.
    xmlAddChild(p, xmlNewText(BAD_CAST ", caf\xC3\xA9 \xCE\xB1 and "));
    xmlNodePtr a = xmlNewTextChild(p, nullptr, BAD_CAST "a", BAD_CAST "a link");
    xmlNewProp(a, BAD_CAST "href", BAD_CAST "http://example.com/");
    xmlAddChild(p, xmlNewText(BAD_CAST ", "));
    xmlNodePtr sized = xmlNewTextChild(p, nullptr, BAD_CAST "font", BAD_CAST "sized");
    xmlNewProp(sized, BAD_CAST "face", BAD_CAST "Serif");
    xmlNewProp(sized, BAD_CAST "size", BAD_CAST "14");
    xmlAddChild(p, xmlNewText(BAD_CAST " and "));
    xmlNodePtr sup = xmlNewTextChild(p, nullptr, BAD_CAST "sup", BAD_CAST "2");
    xmlNewProp(sup, BAD_CAST "shift", BAD_CAST "-4");
    xmlAddChild(p, xmlNewText(BAD_CAST "."));
    written += perParagraph;
  }
  return doc;
}

void BM_WriteHtml(benchmark::State &state) {
  Start();
  const std::string source = HtmlDocument(size_t(state.range(0)));
  // The paragraphs come from the HTML reader, outside the measured section, so this test also
  // depends on that reader.
  QdParagraph *paragraphs =
      QdFieldParagraphsFromHtml(QdParagraphOwnerGetDefault(), source.data(), source.size(), false);
  htmlDocPtr doc = EquivalentTree(size_t(state.range(0)));
  double ours = 0, theirs = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const double seconds = qd_bench::Seconds([&] {
      // A new string each time, so the cost of growing it is counted, as libxml2's buffer is also
      // allocated anew.
      std::string html;
      if (!QdTextExportHtml(paragraphs, 0, INT32_MAX, false, &html)) abort();
      // The rate below uses the size really written, not the size asked for.
      bytes = html.size();
      benchmark::DoNotOptimize(html.data());
    });
    state.SetIterationTime(seconds);
    ours += seconds;
    theirs += qd_bench::Seconds([&] {
      xmlChar *memory = nullptr;
      int size = 0;
      // Format 0 adds no indentation. The buffer belongs to the caller and must go back through
      // xmlFree.
      htmlDocDumpMemoryFormat(doc, &memory, &size, 0);
      benchmark::DoNotOptimize(memory);
      xmlFree(memory);
    });
  }
  // Released only now because every iteration writes from the same tree and paragraphs.
  xmlFreeDoc(doc);
  QdParagraphDeleteRing(paragraphs);
  const double mean = ours / double(state.iterations());
  const double peer = theirs / double(state.iterations());
  qd_bench::ReportPeer(state, "libxml2", mean, peer);
  printf("write HTML %zu bytes: %.4f s; libxml2 %.4f s; ratio %.2f\n", bytes, mean, peer,
         mean / peer);
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_WriteHtml)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {64 << 10, 1 << 20});
})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
